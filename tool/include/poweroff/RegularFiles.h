// The tool's own files (poweroff.ini, the ssh_config, the authentication
// file, the results log) are used only as regular files: nothing blocks on a
// fifo, reads a device without end or writes through a planted link.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

namespace poweroff {

// Opens path for reading when it is a regular file or a symbolic link to
// one; a fifo, device, directory or socket is never read. Returns why it
// cannot be used, for example "ssh-config /d/c is a fifo, not a regular file"
// or "ssh-config /d/c: No such file or directory" (label names the file), or
// an empty text; then *fd (when fd is given) is open, blocking, and *info
// holds its fstat.
std::string openRegularFile(const std::string& label, const std::string& path, int* fd,
                            struct stat* info = nullptr);

struct FileText {
    bool missing = false; // no such entry at all (a dangling link is a problem)
    std::string text;
    std::string problem;
};

// Reads at most maxBytes + 1 bytes of a regular file, so that the caller sees
// that it is longer than maxBytes without reading it all.
FileText readRegularFile(const std::string& label, const std::string& path, std::size_t maxBytes);

// Opens path to append to it, created (0644) when missing: never through a
// symbolic link, and only a regular file of one link, so that a planted link
// cannot make the tool write into another file. Returns the descriptor, or
// -1 and the reason in problem, which names the file by label. With
// readToo the descriptor may also be read (pread).
int openLogFile(const std::string& path, std::string& problem, const std::string& label = "log",
                bool readToo = false);

} // namespace poweroff
