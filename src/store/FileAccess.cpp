// How the store finds, reads and replaces a data file, through POSIX calls so
// that every failure keeps its system error number.
#include "store/FileAccess.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace FileAccess {

// Bytes that LocalText::decode() kept as lone surrogates turn back into the same bytes here, so a
// name read from a data file still finds its file on disk.
QByteArray nativePath(const QString& path)
{
    return LocalText::encode(path);
}

QByteArray folderOf(const QByteArray& path)
{
    // "data/a.ini" gives "data", "/a.ini" gives "/" and a bare "a.ini" gives ".".
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    if (slash == 0)
        return "/";
    return path.left(slash);
}

bool isFolder(const QByteArray& path)
{
    struct stat st;
    // stat() follows links, so a link to a folder counts as a folder.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void throwMissing(const QString& path, const QByteArray& native)
{
    // ENOENT from the system covers both a missing file and a missing folder; a second look at the
    // folder tells them apart.
    throw IoError(isFolder(folderOf(native)) ? ENOENT : ENOTDIR, path);
}

QByteArray baseName(const QByteArray& path)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) returns the whole name.
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray canonical(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    // Copied first, because realpath() allocated the buffer and it is freed next.
    QByteArray result(resolved);
    ::free(resolved);
    return result;
}

bool liesInside(const QByteArray& path, const QByteArray& folder)
{
    // The root already ends in the slash that the general test looks for after the folder's name,
    // so it needs its own test.
    if (folder == "/")
        return path.size() > 1 && path.startsWith('/');
    // For the folder "/data", "/data/a" lies inside, while "/database/a" fails because a 'b'
    // stands where the slash must be. This compares text only, so both paths must be canonical.
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path[folder.size()] == '/';
}

DataFile locate(const QString& path, const QByteArray& native)
{
    DataFile file;
    file.target = native;
    // lstat() describes the link itself, so links can be told from regular files below.
    if (::lstat(native.constData(), &file.st) != 0) {
        // A missing file is a valid answer: target stays the path asked for, for a writer that
        // will create it.
        if (errno == ENOENT)
            return file;
        throw IoError(errno, path);
    }
    file.exists = true;
    if (S_ISREG(file.st.st_mode))
        return file;
    if (!S_ISLNK(file.st.st_mode))
        throw IoError(EACCES, path);
    // A link is followed only to a regular file inside the folder that holds
    // the link: a dangling link, a loop and a link out of the folder are
    // refused like a special file.
    const QByteArray resolved = canonical(native);
    // The folder is resolved too; otherwise a data folder that is itself reached through a link
    // would never match the resolved file.
    const QByteArray folder = canonical(folderOf(native));
    if (resolved.isEmpty() || folder.isEmpty() || !liesInside(resolved, folder) ||
        ::lstat(resolved.constData(), &file.st) != 0 || !S_ISREG(file.st.st_mode))
        throw IoError(EACCES, path);
    file.target = resolved;
    return file;
}

Fd openToRead(const QString& path, const QByteArray& native, qint64 limit, qint64* size)
{
    const DataFile file = locate(path, native);
    if (!file.exists)
        throwMissing(path, native);
    // Opened without waiting and without following a link, so that nothing
    // put in the file's place since it was looked at can hold the program.
    Fd fd(
        ::open(file.target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            throwMissing(path, native);
        // With O_NOFOLLOW, ELOOP means a link now stands where locate() saw a regular file; it is
        // refused as locate() refuses a bad link.
        if (errno == ELOOP)
            throw IoError(EACCES, path);
        throw IoError(errno, path);
    }
    struct stat st;
    // The checks are repeated on the open descriptor, which stays with one file whatever happens
    // to the name.
    if (::fstat(fd.get(), &st) != 0)
        throw IoError(errno, path);
    if (!S_ISREG(st.st_mode) || st.st_size > limit)
        throw IoError(EACCES, path);
    ::fcntl(fd.get(), F_SETFL, 0);
    *size = st.st_size;
    // Fd cannot be copied or moved, so the descriptor is handed to a new Fd, and the local one,
    // now at -1, closes nothing.
    return Fd(fd.release());
}

qsizetype readSome(int fd, char* buffer, size_t size, const QString& path)
{
    for (;;) {
        // A read interrupted by a signal is repeated; a short read is normal, so callers loop
        // until 0.
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            throw IoError(errno, path);
    }
}

QByteArray readBounded(const QString& path, const QByteArray& native, qint64 limit)
{
    qint64 size = 0;
    const Fd fd = openToRead(path, native, limit, &size);
    QByteArray data;
    // The size is only a hint for the allocation; the loop below reads to the real end of the
    // file.
    if (size > 0)
        data.reserve(size);
    char buffer[65536];
    for (;;) {
        const qsizetype n = readSome(fd.get(), buffer, sizeof buffer, path);
        if (n == 0)
            break;
        // A file that grows while it is read stops at the limit all the same.
        if (data.size() + n > limit)
            throw IoError(EACCES, path);
        data.append(buffer, n);
    }
    return data;
}

QByteArray readWhole(const QString& path)
{
    return readBounded(path, nativePath(path), LineFile::kMaxFileBytes);
}

void checkWritable(const QString& path, const QByteArray& native, const DataFile& file)
{
    if (!isFolder(folderOf(native)))
        throw IoError(ENOTDIR, path);
    // A file still to be created needs only its folder.
    if (!file.exists)
        return;
    // access() alone would let root write a file of mode 0444; the test of the write bits refuses
    // it first.
    if ((file.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(file.target.constData(), W_OK) != 0)
        throw IoError(EACCES, path);
}

void checkDeletable(const QString& path, const QByteArray& native)
{
    struct stat st;
    // lstat() judges the link rather than what it names, since deleting removes only the link.
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT && !isFolder(folderOf(native)))
            throw IoError(ENOTDIR, path);
        if (errno == ENOENT)
            return;
        throw IoError(errno, path);
    }
    if (S_ISDIR(st.st_mode))
        throw IoError(EISDIR, path);
    if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw IoError(EACCES, path);
}

void writeAll(int fd, const QByteArray& data, const QString& path)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // write() may take fewer bytes than asked, so the pointer and the rest advance by what it
        // took; after EINTR the same piece is tried again.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(errno, path);
        }
        p += n;
        left -= n;
    }
}

void syncFolder(const QByteArray& folder, const QString& path)
{
    Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        throw IoError(errno, path);
    // Syncing a folder makes changes to its names durable. EINVAL comes from file systems that
    // cannot sync a folder and is no failure.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        throw IoError(errno, path);
}

FolderLock::FolderLock(const QByteArray& folder, const QString& path)
    : m_fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd.get() < 0)
        return;
    // waited adds up the sleeps of 5 ms, so 2000 of them reach the limit of 10000 ms. The time
    // spent in the calls is not counted.
    for (int waited = 0;; waited += 5) {
        if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0)
            return;
        // Any other failure, such as a file system without flock(), goes on unlocked instead of
        // failing the operation.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        // Throwing from the constructor still closes the descriptor, because m_fd is already
        // built. In normal use the lock ends when m_fd closes it.
        if (waited >= kLockWaitMilliseconds)
            throw IoError(EWOULDBLOCK, path);
        ::usleep(5000);
    }
}

QByteArray writeTemporary(const QString& path, const DataFile& file, const QByteArray& data)
{
    const QByteArray& target = file.target;
    // The temporary name is cut so that it stays a valid file name when the
    // file's own name is as long as the file system allows.
    QByteArray temp = folderOf(target) + "/." +
                      baseName(target).left(DataPaths::kMaxFileNameBytes - kTempExtra) + kTempMark +
                      "XXXXXX";
    // mkstemp() puts the real characters over the X's in temp, so from here on temp holds the name
    // that exists on disk. For "a.ini" that is ".a.ini.halvern-" and six characters, in the
    // target's own folder, where a rename can replace the target in one step.
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        throw IoError(errno, path);
    try {
        // EPERM is accepted for the owner, since an ordinary user may not give a file away; the
        // mode is copied all the same.
        if (file.exists) {
            // The owner first: a change of owner clears the set-id bits.
            if (::fchown(fd.get(), file.st.st_uid, file.st.st_gid) != 0 && errno != EPERM)
                throw IoError(errno, path);
            if (::fchmod(fd.get(), file.st.st_mode & 07777) != 0)
                throw IoError(errno, path);
        } else {
            // umask() can only be read by setting it, so it is put back at once. mkstemp() made
            // the file 0600; with a mask of 022 it becomes 0644, like any new file.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd.get(), 0666 & ~mask);
        }
        writeAll(fd.get(), data, path);
        // The data must be on disk before the file takes the target's name, or a power loss could
        // leave that name on an incomplete file.
        if (::fsync(fd.get()) != 0)
            throw IoError(errno, path);
        // release() comes first so that the Fd does not close the number a second time. close() is
        // checked because some file systems report a failed write only here.
        if (::close(fd.release()) != 0)
            throw IoError(errno, path);
    } catch (...) {
        ::unlink(temp.constData());
        // The temporary file is gone by now and the target was not touched.
        throw;
    }
    return temp;
}

} // namespace FileAccess
