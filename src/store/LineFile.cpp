// Line files on disk, through POSIX calls so that every failure keeps its
// system error number; the pair commit and the recovery of interrupted ones.
#include "store/LineFile.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LocalText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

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

// Temporary files are "." + the file's name + ".halvern-" + six characters
// from mkstemp(); the intent of a pending commit is ".halvern-intent".
const QByteArray kTempMark = ".halvern-";
const QByteArray kIntentName = ".halvern-intent";
constexpr qsizetype kTempExtra = 1 + 9 + 6; // ".", ".halvern-", "XXXXXX"
// An intent names a few files; anything larger is not one of ours.
constexpr qint64 kMaxIntentBytes = 1024 * 1024;
// How long a write or a read of a pair waits for another commit of the folder.
constexpr int kLockWaitMilliseconds = 10000;

std::function<void(LineFile::CommitStep, int)>& commitStepHook()
{
    static std::function<void(LineFile::CommitStep, int)> hook;
    return hook;
}

void reachStep(LineFile::CommitStep step, int index = 0)
{
    if (commitStepHook())
        commitStepHook()(step, index);
}

QByteArray baseName(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool isTempName(const QByteArray& name)
{
    if (name.size() <= kTempExtra || !name.startsWith('.'))
        return false;
    if (name.mid(name.size() - 15, 9) != kTempMark)
        return false;
    for (const char c : name.right(6)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The temporary files of the program's versions before the pair commit:
// "." + name + "." + six characters as mkstemp() makes them (a digit or a
// capital among them, so that ".groups.ini.backup" is no temporary file), for
// names ending in ".ini" (or, in the working directory, log.txt and
// results.csv), and only beside that file.
bool isOldTempName(const QByteArray& folder, const QByteArray& name,
                   const QList<QByteArray>& ownNames)
{
    if (name.size() < 9 || !name.startsWith('.') || name[name.size() - 7] != '.')
        return false;
    bool random = false;
    for (const char c : name.right(6)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
        random = random || std::isdigit(static_cast<unsigned char>(c)) ||
                 std::isupper(static_cast<unsigned char>(c));
    }
    if (!random)
        return false;
    const QByteArray file = name.mid(1, name.size() - 8);
    if (ownNames.isEmpty() ? !(file.size() > 4 && file.endsWith(".ini")) : !ownNames.contains(file))
        return false;
    struct stat st;
    return ::lstat((folder + '/' + file).constData(), &st) == 0;
}

// The folder with every link resolved, or empty when it cannot be resolved.
QByteArray canonical(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    ::free(resolved);
    return result;
}

bool liesInside(const QByteArray& path, const QByteArray& folder)
{
    if (folder == "/")
        return path.size() > 1 && path.startsWith('/');
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path[folder.size()] == '/';
}

// A data file as found on disk: the regular file it is, or that its link
// names. Anything else in its place is refused before it is opened.
struct DataFile {
    QByteArray target; // the file to read or replace
    bool exists = false;
    struct stat st {};
};

DataFile locate(const QString& path, const QByteArray& native)
{
    DataFile file;
    file.target = native;
    if (::lstat(native.constData(), &file.st) != 0) {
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
    const QByteArray folder = canonical(folderOf(native));
    if (resolved.isEmpty() || folder.isEmpty() || !liesInside(resolved, folder) ||
        ::lstat(resolved.constData(), &file.st) != 0 || !S_ISREG(file.st.st_mode))
        throw IoError(EACCES, path);
    file.target = resolved;
    return file;
}

// Opens a regular file to read, of at most limit bytes; anything else in
// its place, and a larger file, is refused. Its size goes to size.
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
        if (errno == ELOOP)
            throw IoError(EACCES, path);
        throw IoError(errno, path);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throw IoError(errno, path);
    if (!S_ISREG(st.st_mode) || st.st_size > limit)
        throw IoError(EACCES, path);
    ::fcntl(fd.get(), F_SETFL, 0);
    *size = st.st_size;
    return Fd(fd.release());
}

// Reads into buffer what one read() gives, up to size bytes; 0 at the end.
qsizetype readSome(int fd, char* buffer, size_t size, const QString& path)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            throw IoError(errno, path);
    }
}

// Reads at most limit bytes of a regular file; a larger one is refused.
QByteArray readBounded(const QString& path, const QByteArray& native, qint64 limit)
{
    qint64 size = 0;
    const Fd fd = openToRead(path, native, limit, &size);
    QByteArray data;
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

// Refuses a target that may not be written: a folder, a file without write
// permission (also for root, who could write it all the same), a missing
// folder.
void checkWritable(const QString& path, const QByteArray& native, const DataFile& file)
{
    if (!isFolder(folderOf(native)))
        throw IoError(ENOTDIR, path);
    if (!file.exists)
        return;
    if ((file.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(file.target.constData(), W_OK) != 0)
        throw IoError(EACCES, path);
}

// Refuses a file that may not be deleted: a folder, or a file that no one
// may write (a link may go). Nothing there is no fault, in a folder that is.
void checkDeletable(const QString& path, const QByteArray& native)
{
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

void syncFolder(const QByteArray& folder, const QString& path)
{
    Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        throw IoError(errno, path);
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        throw IoError(errno, path);
}

// The program's own lock on a folder while it commits or reads a pair there,
// so that a second instance (a console run beside the window) never sees a
// commit half done nor takes its temporary files for left-overs. It is
// advisory and best effort: a folder that cannot be opened or locked is left
// to the file operations that follow.
class FolderLock {
public:
    FolderLock(const QByteArray& folder, const QString& path)
        : m_fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd.get() < 0)
            return;
        for (int waited = 0;; waited += 5) {
            if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (waited >= kLockWaitMilliseconds)
                throw IoError(EWOULDBLOCK, path);
            ::usleep(5000);
        }
    }

private:
    Fd m_fd;
};

// A temporary file beside target holding data, synced and closed, with the
// mode, owner and group of the file it replaces.
QByteArray writeTemporary(const QString& path, const DataFile& file, const QByteArray& data)
{
    const QByteArray& target = file.target;
    // The temporary name is cut so that it stays a valid file name when the
    // file's own name is as long as the file system allows.
    QByteArray temp = folderOf(target) + "/." +
                      baseName(target).left(DataPaths::kMaxFileNameBytes - kTempExtra) + kTempMark +
                      "XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0)
        throw IoError(errno, path);
    try {
        if (file.exists) {
            // The owner first: a change of owner clears the set-id bits.
            if (::fchown(fd.get(), file.st.st_uid, file.st.st_gid) != 0 && errno != EPERM)
                throw IoError(errno, path);
            if (::fchmod(fd.get(), file.st.st_mode & 07777) != 0)
                throw IoError(errno, path);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd.get(), 0666 & ~mask);
        }
        writeAll(fd.get(), data, path);
        if (::fsync(fd.get()) != 0)
            throw IoError(errno, path);
        if (::close(fd.release()) != 0)
            throw IoError(errno, path);
    } catch (...) {
        ::unlink(temp.constData());
        throw;
    }
    return temp;
}

// One line of an intent: a word, then percent-encoded paths relative to the
// folder.
QByteArray intentLine(const QByteArray& word, const QList<QByteArray>& paths)
{
    QByteArray line = word;
    for (const QByteArray& p : paths)
        line += ' ' + p.toPercentEncoding("/");
    return line + '\n';
}

// A path of an intent: relative, inside the folder, without "." or "..".
bool isIntentPath(const QByteArray& relative)
{
    if (relative.isEmpty() || relative.startsWith('/') || relative.contains('\0'))
        return false;
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

struct Intent {
    QList<std::pair<QByteArray, QByteArray>> renames; // temporary file, target
    QList<QByteArray> deletions;
};

std::optional<Intent> parseIntent(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines[0] != "halvern-intent 1" || !lines.last().isEmpty() ||
        lines[lines.size() - 2] != "end")
        return std::nullopt;
    Intent intent;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].split(' ');
        QList<QByteArray> paths;
        for (qsizetype w = 1; w < words.size(); ++w) {
            paths.append(QByteArray::fromPercentEncoding(words[w]));
            if (!isIntentPath(paths.last()))
                return std::nullopt;
        }
        if (words[0] == "rename" && paths.size() == 2 && isTempName(baseName(paths[0])))
            intent.renames.append({paths[0], paths[1]});
        else if (words[0] == "remove" && paths.size() == 1 && !paths[0].contains('/'))
            intent.deletions.append(paths[0]);
        else
            return std::nullopt;
    }
    return intent;
}

// Completes the commit that the folder's intent names, if there is one: the
// temporary files still there are renamed over their targets (each was
// written in full and synced before the intent existed), the files to delete
// are deleted, and the intent goes. Doing it twice is harmless. The caller
// holds the folder's lock.
bool completeIntent(const QByteArray& folder)
{
    const QByteArray intentPath = folder + '/' + kIntentName;
    const QString shown = LocalText::decode(intentPath);
    struct stat st;
    if (::lstat(intentPath.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw IoError(errno, shown);
    }
    if (!S_ISREG(st.st_mode))
        throw IoError(EACCES, shown);
    const std::optional<Intent> intent =
        parseIntent(readBounded(shown, intentPath, kMaxIntentBytes));
    // An intent is renamed into place whole, so one that does not read as
    // one was never written by this program; nothing it names is touched.
    if (intent) {
        QList<QByteArray> folders{folder};
        const QByteArray inside = canonical(folder);
        for (const auto& [temp, target] : intent->renames) {
            const QByteArray from = folder + '/' + temp;
            const QByteArray to = folder + '/' + target;
            // A file of a folder below this one stays there, also when that
            // folder became a link since, and none comes in from elsewhere.
            const QByteArray below = canonical(folderOf(to)), source = canonical(folderOf(from));
            if ((below != inside && !liesInside(below, inside)) ||
                (source != inside && !liesInside(source, inside)))
                throw IoError(EACCES, LocalText::decode(to));
            if (::lstat(from.constData(), &st) != 0) {
                if (errno == ENOENT)
                    continue; // renamed before the kill
                throw IoError(errno, LocalText::decode(to));
            }
            if (!S_ISREG(st.st_mode) || ::rename(from.constData(), to.constData()) != 0)
                throw IoError(S_ISREG(st.st_mode) ? errno : EACCES, LocalText::decode(to));
            if (!folders.contains(folderOf(to)))
                folders.append(folderOf(to));
        }
        for (const QByteArray& name : intent->deletions) {
            const QByteArray gone = folder + '/' + name;
            if (::lstat(gone.constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
                ::unlink(gone.constData()) != 0 && errno != ENOENT)
                throw IoError(errno, LocalText::decode(gone));
        }
        for (const QByteArray& f : folders)
            syncFolder(f, LocalText::decode(f));
    }
    if (::unlink(intentPath.constData()) != 0 && errno != ENOENT)
        throw IoError(errno, shown);
    return intent.has_value();
}

// Removes the temporary files of interrupted writes from a folder: regular
// files of the program's own pattern, and when ownNames is given only those
// of these names. The caller holds the folder's lock.
int removeTemporaries(const QByteArray& folder, const QList<QByteArray>& ownNames)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    QList<QByteArray> stray;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        bool ours = isOldTempName(folder, name, ownNames);
        if (!ours && isTempName(name)) {
            const QByteArray file = name.mid(1, name.size() - kTempExtra);
            ours = ownNames.isEmpty() || ownNames.contains(file);
        }
        if (ours)
            stray.append(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const QByteArray& name : stray) {
        const QByteArray path = folder + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

// A path of a file in the folder (as given, or as a link resolved it)
// relative to that folder.
QByteArray relativeTo(const QByteArray& folder, const QByteArray& path)
{
    if (path.startsWith(folder + '/'))
        return path.mid(folder.size() + 1);
    return path.mid(canonical(folder).size() + 1);
}

void commitFiles(const QList<std::pair<QString, QByteArray>>& files, const QStringList& deletions)
{
    if (files.isEmpty())
        return;
    const QString& firstPath = files.first().first;
    const QByteArray folder = folderOf(nativePath(firstPath));
    FolderLock lock(folder, firstPath);
    // A commit that a kill left pending is completed before this one looks
    // at the files and writes its own intent.
    completeIntent(folder);

    // Every file is looked at before anything is written.
    QList<DataFile> targets;
    for (const auto& [path, data] : files) {
        const QByteArray native = nativePath(path);
        if (folderOf(native) != folder)
            throw IoError(EINVAL, path);
        DataFile file = locate(path, native);
        checkWritable(path, native, file);
        // Two names for one file would commit only one of their contents.
        const QByteArray name = baseName(file.target);
        for (const DataFile& other : targets) {
            if (other.target == file.target ||
                (file.exists && other.exists && other.st.st_dev == file.st.st_dev &&
                 other.st.st_ino == file.st.st_ino))
                throw IoError(EACCES, path);
        }
        if (name == kIntentName || isTempName(name))
            throw IoError(EACCES, path);
        targets.append(file);
    }
    for (const QString& path : deletions) {
        const QByteArray native = nativePath(path);
        if (folderOf(native) != folder)
            throw IoError(EINVAL, path);
        checkDeletable(path, native);
    }

    QList<QByteArray> temps;
    try {
        for (qsizetype i = 0; i < files.size(); ++i)
            temps.append(writeTemporary(files[i].first, targets[i], files[i].second));
    } catch (...) {
        for (const QByteArray& temp : temps)
            ::unlink(temp.constData());
        throw;
    }
    reachStep(LineFile::CommitStep::TemporariesWritten);

    // One file alone is replaced whole by its rename; more than one need an
    // intent that a reader after a kill completes.
    const bool together = files.size() > 1 || !deletions.isEmpty();
    const QByteArray intentPath = folder + '/' + kIntentName;
    if (together) {
        QByteArray intent = "halvern-intent 1\n";
        for (qsizetype i = 0; i < files.size(); ++i)
            intent += intentLine(
                "rename", {relativeTo(folder, temps[i]), relativeTo(folder, targets[i].target)});
        for (const QString& path : deletions)
            intent += intentLine("remove", {baseName(nativePath(path))});
        intent += "end\n";
        const DataFile intentFile{intentPath, false, {}};
        QByteArray intentTemp;
        try {
            intentTemp = writeTemporary(LocalText::decode(intentPath), intentFile, intent);
            if (::rename(intentTemp.constData(), intentPath.constData()) != 0)
                throw IoError(errno, firstPath);
            syncFolder(folder, firstPath);
        } catch (...) {
            if (!intentTemp.isEmpty())
                ::unlink(intentTemp.constData());
            for (const QByteArray& temp : temps)
                ::unlink(temp.constData());
            throw;
        }
        reachStep(LineFile::CommitStep::IntentWritten);
    }

    // From here on the new files are the committed ones: a failure leaves
    // the intent, which the next reader completes.
    QList<QByteArray> folders{folder};
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (::rename(temps[i].constData(), targets[i].target.constData()) != 0) {
            const int error = errno;
            if (!together)
                ::unlink(temps[i].constData());
            throw IoError(error, files[i].first);
        }
        if (!folders.contains(folderOf(targets[i].target)))
            folders.append(folderOf(targets[i].target));
        reachStep(LineFile::CommitStep::FileRenamed, int(i));
    }
    for (const QString& path : deletions) {
        if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
            throw IoError(errno, path);
    }
    reachStep(LineFile::CommitStep::FilesDeleted);
    if (together) {
        for (const QByteArray& f : folders)
            syncFolder(f, firstPath);
        reachStep(LineFile::CommitStep::FolderSynced);
        if (::unlink(intentPath.constData()) != 0 && errno != ENOENT)
            throw IoError(errno, firstPath);
    }
}

void replaceFile(const QString& path, const QByteArray& data)
{
    commitFiles({{path, data}}, {});
}

QStringList stateLines(const QList<bool>& ticks)
{
    QStringList lines;
    lines.reserve(ticks.size());
    for (const bool ticked : ticks)
        lines.append(ticked ? kChecked : kUnchecked);
    return lines;
}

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

QByteArray linesToBytes(const QStringList& lines)
{
    QByteArray data;
    for (const QString& line : lines) {
        data += LocalText::encode(line);
        data += "\r\n";
    }
    return data;
}

QStringList readLines(const QString& path)
{
    return guarded(path, [&] { return splitLines(readWhole(path)); });
}

void writeLines(const QString& path, const QStringList& lines)
{
    guarded(path, [&] { replaceFile(path, linesToBytes(lines)); });
}

QByteArray readBytes(const QString& path)
{
    return guarded(path, [&] { return readWhole(path); });
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    guarded(path, [&] { replaceFile(path, bytes); });
}

QStringList readListFile(const QString& path)
{
    return guarded(path, [&] { return namesOf(readLines(path)); });
}

void writeListFile(const QString& path, const QStringList& names)
{
    guarded(path, [&] {
        QStringList lines = names;
        lines.append(kEofLine);
        writeLines(path, lines);
    });
}

QList<Row> readRows(const QString& listPath, const QString& statePath)
{
    return guarded(listPath, [&] {
        const QByteArray folder = folderOf(nativePath(listPath));
        FolderLock lock(folder, listPath);
        completeIntent(folder);
        const QStringList names = readListFile(listPath);
        const QStringList states = readLines(statePath);
        QList<Row> rows;
        rows.reserve(names.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            rows.append(Row{names[i], i < states.size() && states[i] == kChecked});
        return rows;
    });
}

void writeCheckStateFile(const QString& path, const QList<bool>& ticks)
{
    guarded(path, [&] { writeLines(path, stateLines(ticks)); });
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
    return guarded(path, [&] {
        QStringList lines = readLines(path);
        if (lines.size() > count)
            lines.resize(count);
        while (lines.size() < count)
            lines.append(QString());
        return lines;
    });
}

void deleteFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    checkDeletable(path, native);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw IoError(errno, path);
}

void commit(const QList<FileText>& files, const QStringList& deletions)
{
    const QString first = files.isEmpty() ? QString() : files.first().path;
    guarded(first, [&] {
        QList<std::pair<QString, QByteArray>> contents;
        for (const FileText& file : files)
            contents.append({file.path, linesToBytes(file.lines)});
        commitFiles(contents, deletions);
    });
}

void commitBytes(const QList<FileBytes>& files, const QStringList& deletions)
{
    const QString first = files.isEmpty() ? QString() : files.first().path;
    guarded(first, [&] {
        QList<std::pair<QString, QByteArray>> contents;
        for (const FileBytes& file : files)
            contents.append({file.path, file.bytes});
        commitFiles(contents, deletions);
    });
}

void writePair(const QString& listPath, const QStringList& names, const QString& statePath,
               const QList<bool>& ticks, const QStringList& deletions)
{
    guarded(listPath, [&] {
        QStringList lines = names;
        lines.append(kEofLine);
        commit({{listPath, lines}, {statePath, stateLines(ticks)}}, deletions);
    });
}

Recovery recoverPendingWrites(const QString& folder)
{
    const QByteArray native = nativePath(folder);
    return guarded(folder, [&] {
        Recovery done;
        if (!isFolder(native))
            return done;
        FolderLock lock(native, folder);
        done.completedCommits = completeIntent(native) ? 1 : 0;
        done.removedTemporaries = removeTemporaries(native, {});
        return done;
    });
}

Recovery recoverPendingWrites()
{
    Recovery done = recoverPendingWrites(DataPaths::dataFolder());
    // log.txt and results.csv are written beside the data folder.
    const QString working = QStringLiteral(".");
    guarded(working, [&] {
        FolderLock lock(".", working);
        done.removedTemporaries += removeTemporaries(
            ".", {nativePath(DataPaths::runLog()), nativePath(DataPaths::results())});
    });
    return done;
}

LineScan scanLines(const QStringList& paths, qsizetype maxLineBytes,
                   const std::function<void(int file, QByteArrayView line)>& line)
{
    LineScan scan;
    if (paths.isEmpty())
        return scan;
    const QByteArray folder = folderOf(nativePath(paths.first()));
    // The files are opened together while no append or commit of the folder
    // runs, so that a turn of the files between two opens loses no line.
    std::vector<std::pair<int, int>> open; // index in paths, descriptor
    const auto closeAll = [&open] {
        for (const auto& [index, fd] : open)
            ::close(fd);
    };
    try {
        const FolderLock lock(folder, paths.first());
        for (int i = 0; i < paths.size(); ++i) {
            const QByteArray native = nativePath(paths[i]);
            if (folderOf(native) != folder)
                throw IoError(EINVAL, paths[i]);
            struct stat st;
            if (::lstat(native.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
                continue;
            qint64 size = 0;
            Fd fd = openToRead(paths[i], native, kMaxFileBytes, &size);
            open.emplace_back(i, fd.release());
        }
    } catch (...) {
        closeAll();
        throw;
    }

    try {
        QByteArray buffer(1024 * 1024, Qt::Uninitialized);
        QByteArray carry;
        for (const auto& [index, fd] : open) {
            const QString& path = paths[index];
            qint64 total = 0;
            bool skipping = false; // in a line that is already too long
            carry.clear();
            const auto deliver = [&](QByteArrayView text) {
                if (text.endsWith('\r'))
                    text.chop(1);
                ++scan.lines;
                line(index, text);
            };
            for (;;) {
                const qsizetype n = readSome(fd, buffer.data(), size_t(buffer.size()), path);
                if (n == 0)
                    break;
                total += n;
                if (total > kMaxFileBytes)
                    throw IoError(EACCES, path);
                const char* p = buffer.constData();
                const char* const end = p + n;
                while (p < end) {
                    const char* const newline =
                        static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
                    const qsizetype length = (newline ? newline : end) - p;
                    if (!skipping && carry.size() + length > maxLineBytes) {
                        skipping = true;
                        carry.clear();
                        ++scan.tooLong;
                    }
                    if (!newline) {
                        if (!skipping)
                            carry.append(p, length);
                        break;
                    }
                    if (skipping)
                        skipping = false;
                    else if (carry.isEmpty())
                        deliver(QByteArrayView(p, length));
                    else {
                        carry.append(p, length);
                        deliver(carry);
                        carry.clear();
                    }
                    p = newline + 1;
                }
            }
            // Bytes after the last line end are a line that its writer never
            // finished (one too long is counted as that already).
            if (!carry.isEmpty())
                ++scan.tornEnds;
        }
    } catch (const std::bad_alloc&) {
        closeAll();
        throw IoError(ENOMEM, paths.first());
    } catch (...) {
        closeAll();
        throw;
    }
    closeAll();
    return scan;
}

void appendLines(const QString& path, const QByteArray& lines, const AppendRules& rules)
{
    if (lines.isEmpty())
        return;
    const QByteArray native = nativePath(path);
    const QByteArray folder = folderOf(native);
    guarded(path, [&] {
        const FolderLock lock(folder, path);
        DataFile file = locate(path, native);
        checkWritable(path, native, file);
        const auto openExisting = [&path](const QByteArray& target) {
            Fd fd(::open(target.constData(),
                         O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
            if (fd.get() < 0)
                throw IoError(errno == ELOOP ? EACCES : errno, path);
            struct stat st;
            if (::fstat(fd.get(), &st) != 0)
                throw IoError(errno, path);
            if (!S_ISREG(st.st_mode))
                throw IoError(EACCES, path);
            ::fcntl(fd.get(), F_SETFL, O_APPEND);
            return std::make_pair(fd.release(), st);
        };

        int descriptor = -1;
        struct stat st {};
        if (file.exists) {
            std::tie(descriptor, st) = openExisting(file.target);
            if (rules.turnAbove > 0 && st.st_size > rules.turnAbove) {
                // The full file becomes the one kept, and a new one with the
                // full one's owner and mode takes its place.
                Fd full(descriptor);
                const QByteArray turned = nativePath(rules.turnedPath);
                if (folderOf(turned) != folder)
                    throw IoError(EINVAL, rules.turnedPath);
                struct stat kept;
                if (::lstat(turned.constData(), &kept) == 0 && !S_ISREG(kept.st_mode))
                    throw IoError(EACCES, rules.turnedPath);
                file.st = st;
                const QByteArray fresh = writeTemporary(path, file, rules.header);
                if (::rename(file.target.constData(), turned.constData()) != 0) {
                    const int error = errno;
                    ::unlink(fresh.constData());
                    throw IoError(error, rules.turnedPath);
                }
                if (::rename(fresh.constData(), file.target.constData()) != 0) {
                    const int error = errno;
                    ::unlink(fresh.constData());
                    throw IoError(error, path);
                }
                syncFolder(folderOf(file.target), path);
                std::tie(descriptor, st) = openExisting(file.target);
            }
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            descriptor =
                ::open(file.target.constData(),
                       O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666 & ~mask);
            if (descriptor < 0)
                throw IoError(errno, path);
            st.st_size = 0;
        }
        const Fd fd(descriptor);

        QByteArray bytes;
        if (st.st_size == 0) {
            bytes = rules.header;
        } else {
            // A line that a crash cut short ends here, so that it never joins
            // the first new line.
            char last = '\n';
            if (::pread(fd.get(), &last, 1, st.st_size - 1) != 1)
                throw IoError(errno, path);
            if (last == '\r')
                bytes = "\n";
            else if (last != '\n')
                bytes = "\r\n";
        }
        bytes += lines;
        try {
            writeAll(fd.get(), bytes, path);
            if (::fdatasync(fd.get()) != 0)
                throw IoError(errno, path);
        } catch (...) {
            // What a failed write left is taken back, so that the file ends
            // with whole lines.
            // Should that fail too, the next append begins on a line of
            // its own all the same.
            [[maybe_unused]] const bool undone = ::ftruncate(fd.get(), st.st_size) == 0;
            throw;
        }
        if (!file.exists)
            syncFolder(folder, path);
    });
}

void setCommitStepHook(std::function<void(CommitStep, int)> hook)
{
    commitStepHook() = std::move(hook);
}

} // namespace LineFile
