// The file lock.
#include "store/FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Device and inode together identify a file, so this is false when the path names a new file or
// nothing.
bool sameFile(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FileLock::FileLock(const QString& path) : m_path(QFile::encodeName(path)) {}

FileLock::~FileLock()
{
    release();
}

FileLock::Result FileLock::take(int* error)
{
    // flock() belongs to one opening of the file, so a second open here would be refused by this
    // object's own lock.
    if (held())
        return Result::Taken;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (error)
                *error = errno;
            return Result::CannotMake;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved before close() can change errno.
            const int failure = errno;
            ::close(fd);
            if (failure == EWOULDBLOCK)
                return Result::HeldByAnother;
            if (error)
                *error = failure;
            return Result::CannotMake;
        }
        // If the holder unlinks the file between open() and flock() here, this lock is on a file
        // without a name, and another program could create and lock a new one. Both would then
        // hold "the" lock, so this one is dropped and tried again.
        if (sameFile(fd, m_path)) {
            const QByteArray holder = QByteArray::number(qint64(::getpid())) + '\n' +
                                      QCoreApplication::applicationName().toUtf8() + '\n' +
                                      QSysInfo::machineHostName().toUtf8() + '\n';
            // Written only once the lock is won, so a loser cannot wipe the holder's text. A
            // failed write is ignored: the lock itself does not depend on it.
            if (::ftruncate(fd, 0) == 0)
                (void)!::write(fd, holder.constData(), size_t(holder.size()));
            m_fd = fd;
            return Result::Taken;
        }
        // The holder removed the file after it was opened here.
        ::close(fd);
    }
    if (error)
        *error = EAGAIN;
    return Result::CannotMake;
}

void FileLock::release()
{
    // The unlink comes before the close: once unlocked, the file could already be another
    // program's lock, and its name would be removed.
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
}

std::optional<FileLock::Holder> FileLock::holder() const
{
    QFile file(QFile::decodeName(m_path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool number = false;
    Holder holder;
    // An empty file, as between the holder's truncate and write, fails the conversion and gives no
    // holder.
    holder.pid = lines.value(0).toLongLong(&number);
    if (!number || holder.pid <= 0)
        return std::nullopt;
    holder.program = QString::fromUtf8(lines.value(1));
    holder.host = QString::fromUtf8(lines.value(2));
    return holder;
}
