// The results log poweroff.log: one time-stamped line per start of the tool.
#pragma once

#include <ctime>
#include <string>

namespace poweroff {

// Local time in ISO 8601 with its offset: 2026-12-18T10:40:05+01:00.
std::string isoStamp(std::time_t when);

// Appends "STAMP LINE\n" with a single write() on an O_APPEND file, so lines
// of tools that run at once never mix. Returns why it failed, or an empty text.
std::string appendResultLine(const std::string& path, const std::string& line, std::time_t when);

} // namespace poweroff
