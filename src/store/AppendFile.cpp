// Line files that only ever grow: whole lines appended, turned when large,
// and read back line by line in pieces.
#include "store/AppendFile.h"

#include "errors/UserError.h"
#include "store/FileAccess.h"
#include "store/LineFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace FileAccess;

namespace LineFile {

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

} // namespace LineFile
