// Line files on disk, through POSIX calls so that every failure keeps its
// system error number.
#include "store/LineFile.h"

#include "store/DataPaths.h"
#include "store/LocalText.h"
#include "store/UserError.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString& path)
{
    return LocalText::encode(path);
}

// The folder that holds path, as bytes ("." for a bare name).
QByteArray folderOf(const QByteArray& path)
{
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
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing folder reads as "Invalid filename", a missing file as "File not
// found".
[[noreturn]] void throwMissing(const QString& path, const QByteArray& native)
{
    throw IoError(isFolder(folderOf(native)) ? ENOENT : ENOTDIR, path);
}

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

QByteArray readWhole(const QString& path)
{
    const QByteArray native = nativePath(path);
    // Opened without waiting, so that a pipe in place of a data file cannot
    // hold the program; only a plain file is read.
    Fd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            throwMissing(path, native);
        throw IoError(errno, path);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throw IoError(errno, path);
    if (S_ISDIR(st.st_mode))
        throw IoError(EISDIR, path);
    if (!S_ISREG(st.st_mode))
        throw IoError(EACCES, path);
    ::fcntl(fd.get(), F_SETFL, 0);
    QByteArray data;
    if (st.st_size > 0)
        data.reserve(st.st_size);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(errno, path);
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    return data;
}

// Refuses a target that may not be written: a folder, a file without write
// permission (also for root, who could write it all the same), a missing
// folder.
void checkWritable(const QString& path, const QByteArray& native)
{
    if (!isFolder(folderOf(native)))
        throw IoError(ENOTDIR, path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        throw IoError(EISDIR, path);
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(native.constData(), W_OK) != 0)
        throw IoError(EACCES, path);
}

void writeAll(int fd, const QByteArray& data, const QString& path)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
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

void replaceFile(const QString& path, const QByteArray& data)
{
    QByteArray native = nativePath(path);
    // Write through a link to the file it names, keeping the link.
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        native = nativePath(info.canonicalFilePath());
    checkWritable(path, native);

    mode_t mode = 0666;
    struct stat st;
    const bool existed = ::stat(native.constData(), &st) == 0;
    if (existed)
        mode = st.st_mode & 07777;

    // The temporary name is cut so that it stays a valid file name when the
    // file's own name is as long as the file system allows.
    const QByteArray folder = folderOf(native);
    const qsizetype slash = native.lastIndexOf('/');
    QByteArray temp =
        folder + "/." + native.mid(slash + 1).left(DataPaths::kMaxFileNameBytes - 8) + ".XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        throw IoError(errno, path);
    try {
        if (existed) {
            if (::fchmod(fd.get(), mode) != 0)
                throw IoError(errno, path);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd.get(), mode & ~mask);
        }
        writeAll(fd.get(), data, path);
        if (::fsync(fd.get()) != 0)
            throw IoError(errno, path);
        if (::close(fd.release()) != 0)
            throw IoError(errno, path);
        if (::rename(temp.constData(), native.constData()) != 0)
            throw IoError(errno, path);
    } catch (...) {
        ::unlink(temp.constData());
        throw;
    }
}

QStringList splitLines(const QByteArray& data)
{
    QStringList lines;
    const char* p = data.constData();
    const qsizetype n = data.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\r' && p[i] != '\n')
            continue;
        lines.append(LocalText::decode(QByteArrayView(p + start, i - start)));
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(LocalText::decode(QByteArrayView(p + start, n - start)));
    return lines;
}

QStringList namesOf(const QStringList& lines)
{
    const qsizetype eof = lines.indexOf(kEofLine);
    return eof < 0 ? lines : lines.first(eof);
}

} // namespace

namespace LineFile {

QStringList readLines(const QString& path)
{
    return splitLines(readWhole(path));
}

void writeLines(const QString& path, const QStringList& lines)
{
    QByteArray data;
    for (const QString& line : lines) {
        data += LocalText::encode(line);
        data += "\r\n";
    }
    replaceFile(path, data);
}

QByteArray readBytes(const QString& path)
{
    return readWhole(path);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    replaceFile(path, bytes);
}

QStringList readListFile(const QString& path)
{
    return namesOf(readLines(path));
}

void writeListFile(const QString& path, const QStringList& names)
{
    QStringList lines = names;
    lines.append(kEofLine);
    writeLines(path, lines);
}

QList<Row> readRows(const QString& listPath, const QString& statePath)
{
    const QStringList names = readListFile(listPath);
    const QStringList states = readLines(statePath);
    QList<Row> rows;
    rows.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        rows.append(Row{names[i], i < states.size() && states[i] == kChecked});
    return rows;
}

void writeCheckStateFile(const QString& path, const QList<bool>& ticks)
{
    QStringList lines;
    lines.reserve(ticks.size());
    for (const bool ticked : ticks)
        lines.append(ticked ? kChecked : kUnchecked);
    writeLines(path, lines);
}

void writeCheckStateFile(const QString& path, const QList<Row>& rows)
{
    QList<bool> ticks;
    ticks.reserve(rows.size());
    for (const Row& row : rows)
        ticks.append(row.ticked);
    writeCheckStateFile(path, ticks);
}

QStringList readSettings(const QString& path, int count)
{
    QStringList lines = readLines(path);
    if (lines.size() > count)
        lines.resize(count);
    while (lines.size() < count)
        lines.append(QString());
    return lines;
}

void deleteFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    struct stat st;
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
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw IoError(errno, path);
}

} // namespace LineFile
