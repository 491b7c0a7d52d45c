// How the store finds, reads and replaces a data file (only a regular file, or
// a link to one inside its folder), and the lock its writers take turns under.
// The store's own: LineFile.h, PairCommit.h and AppendFile.h are its faces.
#pragma once

#include "errors/UserError.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace FileAccess {

QByteArray nativePath(const QString& path);

// The folder that holds path, as bytes ("." for a bare name).
QByteArray folderOf(const QByteArray& path);

bool isFolder(const QByteArray& path);

// A missing folder reads as "Invalid filename", a missing file as "File not
// found".
[[noreturn]] void throwMissing(const QString& path, const QByteArray& native);

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Temporary files are "." + the file's name + ".halvern-" + six characters
// from mkstemp().
inline const QByteArray kTempMark = ".halvern-";
constexpr qsizetype kTempExtra = 1 + 9 + 6; // ".", ".halvern-", "XXXXXX"
// How long a write or a read of a pair waits for another commit of the folder.
constexpr int kLockWaitMilliseconds = 10000;

QByteArray baseName(const QByteArray& path);

// The folder with every link resolved, or empty when it cannot be resolved.
QByteArray canonical(const QByteArray& path);

bool liesInside(const QByteArray& path, const QByteArray& folder);

// A data file as found on disk: the regular file it is, or that its link
// names. Anything else in its place is refused before it is opened.
struct DataFile {
    QByteArray target; // the file to read or replace
    bool exists = false;
    struct stat st {};
};

DataFile locate(const QString& path, const QByteArray& native);

// Opens a regular file to read, of at most limit bytes; anything else in
// its place, and a larger file, is refused. Its size goes to size.
Fd openToRead(const QString& path, const QByteArray& native, qint64 limit, qint64* size);

// Reads into buffer what one read() gives, up to size bytes; 0 at the end.
qsizetype readSome(int fd, char* buffer, size_t size, const QString& path);

// Reads at most limit bytes of a regular file; a larger one is refused.
QByteArray readBounded(const QString& path, const QByteArray& native, qint64 limit);

// The whole file, of at most LineFile::kMaxFileBytes.
QByteArray readWhole(const QString& path);

// Refuses a target that may not be written: a folder, a file without write
// permission (also for root, who could write it all the same), a missing
// folder.
void checkWritable(const QString& path, const QByteArray& native, const DataFile& file);

// Refuses a file that may not be deleted: a folder, or a file that no one
// may write (a link may go). Nothing there is no fault, in a folder that is.
void checkDeletable(const QString& path, const QByteArray& native);

void writeAll(int fd, const QByteArray& data, const QString& path);

void syncFolder(const QByteArray& folder, const QString& path);

// The program's own lock on a folder while it commits or reads a pair there,
// so that a second instance (a console run beside the window) never sees a
// commit half done nor takes its temporary files for left-overs. It is
// advisory and best effort: a folder that cannot be opened or locked is left
// to the file operations that follow.
class FolderLock {
public:
    FolderLock(const QByteArray& folder, const QString& path);

private:
    Fd m_fd;
};

// A temporary file beside target holding data, synced and closed, with the
// mode, owner and group of the file it replaces.
QByteArray writeTemporary(const QString& path, const DataFile& file, const QByteArray& data);

// A failed allocation ends the operation as a failed file operation on its
// file, never as an abort of the program.
template <class F> auto guarded(const QString& path, F&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw IoError(ENOMEM, path);
    }
}

} // namespace FileAccess
