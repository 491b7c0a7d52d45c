// The tool's five command lines: abort, power off, power off with a message,
// the check that a power-off would be allowed, and the wake-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

constexpr long kMaxCountdown = 315360000; // ten years in seconds

enum class Action { Abort, PowerOff, Check, Wake };

struct Request {
    Action action = Action::PowerOff;
    std::string host;   // without the leading backslashes
    long countdown = 0; // seconds, power off only
    bool hasMessage = false;
    std::string message;
};

struct ParsedArguments {
    enum class Kind { Run, Help, Refused } kind = Kind::Refused;
    Request request;
    std::string problem; // one line, only for Refused; never echoes raw input
    std::string host;    // the PC name when it was readable, for the results line
};

// Reads "-a \\P", "-f -k -t D \\P", "-f -k -t D -m M \\P", "-c \\P" or
// "-w \\P" (arguments without the program name), or "-h".
ParsedArguments parseArguments(const std::vector<std::string_view>& arguments);

std::string usageText();

} // namespace poweroff
