// The lease is a shared flock() on the tool file itself; the last holder is
// the one that can turn its own lock into an exclusive one, and only it
// deletes the file. A program that opened the file just as it was deleted
// sees that its file is no longer the one at data/poweroff and writes the
// tool again.
#include "run/ToolUse.h"

#include "run/CarriedTool.h"
#include "store/DataPaths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether the file open at fd holds exactly the carried tool's bytes.
bool isCarriedTool(int fd)
{
    CarriedTool::registerResource();
    QFile carried(QStringLiteral(":/poweroff"));
    if (!carried.open(QIODevice::ReadOnly))
        return false;
    QFile opened;
    if (!opened.open(::dup(fd), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    opened.seek(0);
    if (opened.size() != carried.size())
        return false;
    while (!carried.atEnd()) {
        if (carried.read(64 * 1024) != opened.read(64 * 1024))
            return false;
    }
    return true;
}

} // namespace

ToolUse::~ToolUse()
{
    end();
}

Expected<Done> ToolUse::take()
{
    if (m_fd >= 0) {
        if (sameFile(m_fd, QFile::encodeName(DataPaths::tool())))
            return Done{};
        // Gone or replaced while held: the lease moves to the new file.
        ::close(m_fd);
        m_fd = -1;
    }
    return lease();
}

Expected<Done> ToolUse::lease()
{
    static constexpr ReasonKind kDeletedWhileWritten{
        "ToolUse",
        QT_TRANSLATE_NOOP("ToolUse", "it was deleted again and again while it was being written")};
    const QByteArray path = QFile::encodeName(DataPaths::tool());
    // Each pass loses only to another program that deleted the tool meanwhile.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const Expected<bool> write = CarriedTool::writeIfMissing();
        if (!write)
            return Expected<Done>::failure(write.reason());
        const bool written = write.value();
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            // A tool that may be run but not read is used as it is, unleased,
            // and so never deleted.
            return Done{};
        }
        while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
        }
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_written = m_written || written;
        return Done{};
    }
    return Expected<Done>::failure(Reason(kDeletedWhileWritten));
}

bool ToolUse::deletable() const
{
    return m_written || isCarriedTool(m_fd);
}

void ToolUse::end()
{
    const QByteArray path = QFile::encodeName(DataPaths::tool());
    // A window that never took the lease (the tool was written before it
    // was made) still removes the carried tool at its close, when nobody
    // holds it.
    if (m_fd < 0 && m_holder == Holder::Window) {
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {
            }
    }
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && sameFile(m_fd, path) && deletable())
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_written = false;
}
