// Opening with O_NONBLOCK and looking with fstat before anything is read or
// written, so that the kind of a file is known before it can hold the tool.
#include "poweroff/RegularFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace poweroff {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a fifo";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "a special file";
}

bool isLink(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string notRegular(const std::string& label, const std::string& path, mode_t mode)
{
    const std::string kind = kindOf(mode);
    return label + " " + path + " is " +
           (isLink(path) && !S_ISLNK(mode) ? "a symbolic link to " + kind : kind) +
           ", not a regular file";
}

// Why open() failed, in the terms of the file that is there.
std::string openProblem(const std::string& label, const std::string& path, int error)
{
    if (error == ENOENT && isLink(path))
        return label + " " + path + " is a symbolic link to nothing";
    if (error == ELOOP)
        return label + " " + path + " is a symbolic link loop";
    if (error == ENXIO) {
        // A socket, or a fifo that nobody reads.
        struct stat info {};
        if (stat(path.c_str(), &info) == 0)
            return notRegular(label, path, info.st_mode);
    }
    return label + " " + path + ": " + std::strerror(error);
}

void closeKeepingErrno(int fd)
{
    const int saved = errno;
    close(fd);
    errno = saved;
}

} // namespace

std::string openRegularFile(const std::string& label, const std::string& path, int* fd,
                            struct stat* info)
{
    // A device is not even opened (opening some has effects of its own); the
    // fstat after the open catches a file swapped in between.
    struct stat seen {};
    if (stat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode))
        return notRegular(label, path, seen.st_mode);
    const int opened = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return openProblem(label, path, errno);
    if (fstat(opened, &seen) != 0 || !S_ISREG(seen.st_mode)) {
        closeKeepingErrno(opened);
        return notRegular(label, path, seen.st_mode);
    }
    fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    if (info)
        *info = seen;
    if (fd)
        *fd = opened;
    else
        close(opened);
    return {};
}

FileText readRegularFile(const std::string& label, const std::string& path, std::size_t maxBytes)
{
    FileText result;
    struct stat seen {};
    if (lstat(path.c_str(), &seen) != 0 && errno == ENOENT) {
        result.missing = true;
        return result;
    }
    int fd = -1;
    result.problem = openRegularFile(label, path, &fd);
    if (!result.problem.empty())
        return result;
    char buffer[65536];
    while (result.text.size() <= maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - result.text.size());
        const ssize_t n = read(fd, buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.problem = "cannot read " + path + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        result.text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return result;
}

int openLogFile(const std::string& path, std::string& problem, const std::string& label,
                bool readToo)
{
    struct stat seen {};
    if (lstat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
        problem = notRegular(label, path, seen.st_mode);
        return -1;
    }
    const int fd = open(path.c_str(),
                        (readToo ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT | O_NOFOLLOW |
                            O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        0644);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENXIO || error == EISDIR) {
            // Swapped in since the look: a link (O_NOFOLLOW), a fifo nobody
            // reads or a socket, a directory.
            if (lstat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
                problem = notRegular(label, path, seen.st_mode);
                return -1;
            }
        }
        problem = "cannot open " + path + ": " + std::strerror(error);
        return -1;
    }
    if (fstat(fd, &seen) != 0 || !S_ISREG(seen.st_mode)) {
        close(fd);
        problem = notRegular(label, path, seen.st_mode);
        return -1;
    }
    if (seen.st_nlink > 1) {
        close(fd);
        problem = label + " " + path + " has other hard links, not a file of its own";
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace poweroff
