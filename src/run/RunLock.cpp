// The run lock on FileLock: the file names its holder, and the lock is free
// once the holder's process has ended, however long a run takes.
#include "run/RunLock.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/FileLock.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>

namespace {

// Counts the RunLock objects of this process that hold the lock: take() adds one and release()
// takes it off, so heldHere() answers without touching the file.
int g_heldHere = 0;

inline constexpr ReasonKind kHeld{"RunLock",
                                  QT_TRANSLATE_NOOP("RunLock", "Another run is writing log.txt.")};
inline constexpr ReasonKind kHeldBy{
    "RunLock", QT_TRANSLATE_NOOP("RunLock", "Another run is writing log.txt (process %1 on %2).")};
// %1 the lock's file name, %2 the system's words.
inline constexpr ReasonKind kNotLockable{
    "RunLock", QT_TRANSLATE_NOOP("RunLock", "Cannot lock log.txt: %1: %2.")};
inline constexpr ReasonKind kNotMade{
    "RunLock", QT_TRANSLATE_NOOP("RunLock", "Cannot lock log.txt: %1 cannot be made.")};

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

Reason RunLock::heldStatus()
{
    return Reason(kHeld);
}

// Calling it again while the lock is held succeeds without counting twice. The new FileLock moves
// into m_file after it is taken; on a failure it is dropped here.
Expected<Done> RunLock::take()
{
    if (held())
        return Done{};
    // Made absolute now, so the path names the same file even if the working directory changes
    // later.
    auto file = std::make_unique<FileLock>(QDir::current().absoluteFilePath(fileName()));
    int error = 0;
    switch (file->take(&error)) {
    case FileLock::Result::Taken:
        m_file = std::move(file);
        ++g_heldHere;
        return Done{};
    case FileLock::Result::HeldByAnother:
        // The holder may be unknown; then the status goes without process and host.
        if (const std::optional<FileLock::Holder> holder = file->holder())
            return Expected<Done>::failure(
                Reason(kHeldBy, QString::number(holder->pid), holder->host));
        return Expected<Done>::failure(heldStatus());
    case FileLock::Result::CannotMake:
        break;
    }
    // These three errors share the words of EACCES; any other error becomes kNotMade.
    if (error == EACCES || error == EPERM || error == EROFS)
        return Expected<Done>::failure(
            Reason(kNotLockable, fileName()).with(IoError::reasonFor(EACCES)));
    return Expected<Done>::failure(Reason(kNotMade, fileName()));
}

void RunLock::release()
{
    // The count must drop before reset(), while held() can still be asked. A second release finds
    // no m_file and changes nothing.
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
