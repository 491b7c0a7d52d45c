// Appending to the results log without a lock: O_APPEND and one write per line.
#include "ResultsLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace poweroff {

std::string isoStamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff / 60;
    const long hours = (offset < 0 ? -offset : offset) / 60;
    const long minutes = (offset < 0 ? -offset : offset) % 60;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', hours, minutes);
    return std::string(text) + zone;
}

std::string appendResultLine(const std::string& path, const std::string& line, std::time_t when)
{
    const std::string record = isoStamp(when) + " " + line + "\n";
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot open " + path + ": " + std::strerror(errno);
    ssize_t written;
    do {
        written = write(fd, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    const int writeErrno = errno;
    close(fd);
    if (written < 0)
        return "cannot write " + path + ": " + std::strerror(writeErrno);
    if (static_cast<std::size_t>(written) != record.size())
        return "cannot write " + path + ": short write";
    return {};
}

} // namespace poweroff
