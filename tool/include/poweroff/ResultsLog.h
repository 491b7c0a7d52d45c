// The results log poweroff.log: one time-stamped line per start of the tool.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace poweroff {

constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr std::string_view kCutMarker = " [cut]";

// A line as the tool prints and logs it, so that one line can never pose as
// two or rewrite a terminal: C0 controls but tab, DEL and every byte that is
// not part of valid UTF-8 as \xNN, the C1 controls and U+2028/U+2029 as
// \uNNNN; other text unchanged. Longer than maxBytes, it is cut at a
// character or escape and ends with " [cut]", maxBytes in all.
std::string cleanLine(std::string_view line, std::size_t maxBytes = kMaxLineBytes);

// Local time in ISO 8601 with its offset: 2026-12-18T10:40:05+01:00.
std::string isoStamp(std::time_t when);

// Appends "STAMP LINE\n" with a single write() on an O_APPEND file, so lines
// of tools that run at once never mix. Returns why it failed, or an empty text.
// The file is opened as openLogFile() opens it.
std::string appendResultLine(const std::string& path, const std::string& line, std::time_t when);

// The same on a log opened with openLogFile().
std::string appendResultLine(int fd, const std::string& path, const std::string& line,
                             std::time_t when);

} // namespace poweroff
