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

// What a results line means, for the program that starts the tool, where its
// words alone would have to be read back: a field after the words, "TAB
// code=NAME". Only the lines below carry one; codedLine() adds it and makes
// sure that no other line ends as if it had one.
inline constexpr std::string_view kCodeField = "\tcode=";
// A wake-up (-w, status 0) whose PC answered before any packet was sent.
inline constexpr std::string_view kCodeAlreadyOn = "already-on";
// A wake-up (-w, status 1) whose ways were all tried without an answer.
inline constexpr std::string_view kCodeDidNotWake = "did-not-wake";

// A results line without its code field, and the code (empty when none).
struct CodedLine {
    std::string_view words;
    std::string_view code;
};
CodedLine splitCode(std::string_view line);

// A cleaned line with its code field (none when code is empty). A line whose
// own words end like a field (a PC's answer can) has that tab written as
// \x09, so that only the tool's own field reads as one.
std::string codedLine(std::string line, std::string_view code);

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
