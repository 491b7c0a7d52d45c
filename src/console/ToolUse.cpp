// The mark of use is a shared flock() on the tool file itself, which every
// console command holds while it may start the tool; the writer deletes the
// file only when it can turn its own lock into an exclusive one. A command
// that opened the file just as it was deleted sees that its file is no longer
// the one at data/poweroff and writes the tool again.
#include "console/ToolUse.h"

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

} // namespace

ToolUse::~ToolUse()
{
    end();
}

bool ToolUse::take(QString* reason)
{
    const QByteArray path = QFile::encodeName(DataPaths::tool());
    // Each pass loses only to another command that deleted the tool meanwhile.
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool written = false;
        if (!CarriedTool::writeIfMissing(reason, &written))
            return false;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            // A tool that may be run but not read is used as it is, unmarked,
            // and so never deleted.
            return true;
        }
        while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
        }
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_written = written;
        return true;
    }
    *reason = QStringLiteral("it was deleted again and again while it was being written");
    return false;
}

void ToolUse::end()
{
    if (m_fd < 0)
        return;
    const QByteArray path = QFile::encodeName(DataPaths::tool());
    if (m_written && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && sameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_written = false;
}
