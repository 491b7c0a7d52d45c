// Appending to the results log without a lock: O_APPEND and one write per line.
#include "poweroff/ResultsLog.h"

#include "poweroff/InputChecks.h"
#include "poweroff/RegularFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace poweroff {

std::string cleanLine(std::string_view line, std::size_t maxBytes)
{
    static const char hex[] = "0123456789abcdef";
    const std::size_t room = maxBytes > kCutMarker.size() ? maxBytes - kCutMarker.size() : 0;
    std::string clean;
    // The length of clean up to the last piece that leaves room for the marker.
    std::size_t fits = 0;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = line[i];
        const std::size_t length = utf8Length(line.substr(i));
        if (length == 0 || (length == 1 && ((c < 0x20 && c != '\t') || c == 0x7F))) {
            clean += "\\x";
            clean += hex[c >> 4];
            clean += hex[c & 0xF];
            i += 1;
        } else {
            const std::string_view piece = line.substr(i, length);
            const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(piece[1]) < 0xA0;
            const bool separator = piece == "\xe2\x80\xa8" || piece == "\xe2\x80\xa9";
            if (c1)
                clean += std::string("\\u00") + hex[static_cast<unsigned char>(piece[1]) >> 4] +
                         hex[piece[1] & 0xF];
            else if (separator)
                clean += piece[2] == '\xa8' ? "\\u2028" : "\\u2029";
            else
                clean += piece;
            i += length;
        }
        // Recorded only after a whole piece, so the later cut never splits an escape or a
        // multi-byte character.
        if (clean.size() <= room)
            fits = clean.size();
        if (clean.size() > maxBytes)
            break; // the rest is cut anyway
    }
    if (clean.size() > maxBytes) {
        clean.resize(fits);
        clean += kCutMarker;
    }
    return clean;
}

CodedLine splitCode(std::string_view line)
{
    const std::size_t field = line.rfind(kCodeField);
    if (field == std::string_view::npos)
        return {line, {}};
    const std::string_view code = line.substr(field + kCodeField.size());
    // Only these two codes count. Any other text after the last field stays part of the words.
    // Both returned views point into the caller's line, which must outlive them.
    if (code != kCodeAlreadyOn && code != kCodeDidNotWake)
        return {line, {}};
    return {line.substr(0, field), code};
}

std::string codedLine(std::string line, std::string_view code)
{
    // A line that already ends in something splitCode would take for a code gets the first
    // character of that field spelled out as \x09. This must come before the real code is
    // appended, or that one would be defused instead.
    if (const CodedLine look = splitCode(line); !look.code.empty())
        line.replace(look.words.size(), 1, "\\x09");
    if (!code.empty()) {
        line += kCodeField;
        line += code;
    }
    return line;
}

std::string isoStamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // The sign is kept apart from the digits: -12600 seconds gives -210 minutes, then 3 and 30, so
    // -03:30. An offset of -30 minutes still prints its minus, as -00:30.
    const long offset = local.tm_gmtoff / 60;
    const long hours = (offset < 0 ? -offset : offset) / 60;
    const long minutes = (offset < 0 ? -offset : offset) % 60;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', hours, minutes);
    return std::string(text) + zone;
}

std::string appendResultLine(const std::string& path, const std::string& line, std::time_t when)
{
    std::string problem;
    const int fd = openLogFile(path, problem);
    if (fd < 0)
        return problem;
    problem = appendResultLine(fd, path, line, when);
    close(fd);
    return problem;
}

// The caller keeps fd open and owns it; path serves only the error text.
std::string appendResultLine(int fd, const std::string& path, const std::string& line,
                             std::time_t when)
{
    const std::string record = isoStamp(when) + " " + line + "\n";
    ssize_t written;
    do {
        // A negative result means nothing was written, so trying again after EINTR cannot double
        // the line.
        written = write(fd, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        return "cannot write " + path + ": " + std::strerror(errno);
    // The rest is not sent in a second write, since another tool's line could have landed in
    // between.
    if (static_cast<std::size_t>(written) != record.size())
        return "cannot write " + path + ": short write";
    return {};
}

} // namespace poweroff
