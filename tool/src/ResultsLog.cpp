// Appending to the results log without a lock: O_APPEND and one write per line.
#include "poweroff/ResultsLog.h"

#include "poweroff/InputChecks.h"
#include "poweroff/RegularFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace poweroff {

namespace {

// The code point of a valid UTF-8 character of length bytes.
char32_t codePoint(std::string_view piece)
{
    const unsigned char lead = piece[0];
    char32_t point = piece.size() == 1   ? lead
                     : piece.size() == 2 ? lead & 0x1F
                     : piece.size() == 3 ? lead & 0x0F
                                         : lead & 0x07;
    for (std::size_t k = 1; k < piece.size(); ++k)
        point = (point << 6) | (static_cast<unsigned char>(piece[k]) & 0x3F);
    return point;
}

} // namespace

// The format characters of Unicode 15 (category Cf), and U+2028/U+2029.
bool invisibleCharacter(char32_t c)
{
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& [first, last] : kRanges) {
        if (c >= first && c <= last)
            return true;
    }
    return false;
}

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
            const char32_t point = codePoint(piece);
            if ((point >= 0x80 && point <= 0x9F) || invisibleCharacter(point)) {
                // \uNNNN, or \UNNNNNNNN beyond U+FFFF.
                const int digits = point > 0xFFFF ? 8 : 4;
                clean += point > 0xFFFF ? "\\U" : "\\u";
                for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
                    clean += hex[(point >> shift) & 0xF];
            } else {
                clean += piece;
            }
            i += length;
        }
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
    if (code != kCodeAlreadyOn && code != kCodeDidNotWake)
        return {line, {}};
    return {line.substr(0, field), code};
}

std::string codedLine(std::string line, std::string_view code)
{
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

std::string appendResultLine(int fd, const std::string& path, const std::string& line,
                             std::time_t when)
{
    const std::string record = isoStamp(when) + " " + line + "\n";
    ssize_t written;
    do {
        written = write(fd, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        return "cannot write " + path + ": " + std::strerror(errno);
    if (static_cast<std::size_t>(written) != record.size())
        return "cannot write " + path + ": short write";
    return {};
}

} // namespace poweroff
