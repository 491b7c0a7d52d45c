// The run lock on FileLock: the file names its holder, and the lock is free
// once the holder's process has ended, however long a run takes.
#include "run/RunLock.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/FileLock.h"

#include <QDir>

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
    auto file = std::make_unique<FileLock>(QDir::current().absoluteFilePath(fileName()));
    int error = 0;
    switch (file->take(&error)) {
    case FileLock::Result::Taken:
        m_file = std::move(file);
        ++g_heldHere;
        return true;
    case FileLock::Result::HeldByAnother:
        if (problem) {
            const std::optional<FileLock::Holder> holder = file->holder();
            *problem = holder ? QStringLiteral("Another run is writing log.txt (process %1 on %2).")
                                    .arg(holder->pid)
                                    .arg(holder->host)
                              : heldStatusText();
        }
        return false;
    case FileLock::Result::CannotMake:
        if (problem)
            *problem =
                error == EACCES || error == EPERM || error == EROFS
                    ? QStringLiteral("Cannot lock log.txt: %1: %2.")
                          .arg(fileName(), IoError::textFor(EACCES))
                    : QStringLiteral("Cannot lock log.txt: %1 cannot be made.").arg(fileName());
        return false;
    }
    return false;
}

void RunLock::release()
{
    if (m_file && m_file->held())
        --g_heldHere;
    m_file.reset();
}

bool RunLock::held() const
{
    return m_file && m_file->held();
}

bool RunLock::heldHere()
{
    return g_heldHere > 0;
}
