// The run lock on QLockFile: it holds the owner's process id, and a lock
// whose owner is no longer running counts as stale. A run may take as long
// as it likes, so a lock never goes stale by its age alone.
#include "run/RunLock.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"

#include <QDir>
#include <QLockFile>

#include <cerrno>

namespace {

int g_heldHere = 0;

} // namespace

RunLock::RunLock() = default;

RunLock::~RunLock()
{
    release();
}

QString RunLock::fileName()
{
    return DataPaths::runLog() + QStringLiteral(".lock");
}

QString RunLock::heldStatusText()
{
    return QStringLiteral("Another run is writing log.txt.");
}

bool RunLock::tryTake(QString* problem)
{
    if (held())
        return true;
    auto file = std::make_unique<QLockFile>(QDir::current().absoluteFilePath(fileName()));
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        m_file = std::move(file);
        ++g_heldHere;
        return true;
    }
    if (problem) {
        qint64 pid = 0;
        QString host;
        QString program;
        switch (file->error()) {
        case QLockFile::LockFailedError:
            *problem = file->getLockInfo(&pid, &host, &program)
                           ? QStringLiteral("Another run is writing log.txt (process %1 on %2).")
                                 .arg(pid)
                                 .arg(host)
                           : heldStatusText();
            break;
        case QLockFile::PermissionError:
            *problem = QStringLiteral("Cannot lock log.txt: %1: %2.")
                           .arg(fileName(), IoError::textFor(EACCES));
            break;
        default:
            *problem = QStringLiteral("Cannot lock log.txt: %1 cannot be made.").arg(fileName());
            break;
        }
    }
    return false;
}

void RunLock::release()
{
    if (m_file) {
        m_file->unlock();
        --g_heldHere;
    }
    m_file.reset();
}

bool RunLock::held() const
{
    return m_file && m_file->isLocked();
}

bool RunLock::heldHere()
{
    return g_heldHere > 0;
}
