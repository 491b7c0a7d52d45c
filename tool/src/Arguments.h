// The tool's command lines: abort, power off, power off with a message,
// the check that a power-off would be allowed, the wake-up, and restart,
// sleep and log off with the power-off's countdown and message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

constexpr long kMaxCountdown = 315360000; // ten years in seconds

enum class Action { Abort, PowerOff, Check, Wake, Restart, Sleep, LogOff };

// The actions that take a countdown and a message: -k, -r, -s, -l.
bool timedAction(Action action);

struct Request {
    Action action = Action::PowerOff;
    std::string host;   // without the leading backslashes
    long countdown = 0; // seconds, timed actions only
    bool hasMessage = false;
    std::string message;
    // For a check: the timed action whose command line the check proves,
    // with countdown and message above (-c -k -t D [-m M]); a plain -c
    // proves a power-off in a minute without a message.
    Action checked = Action::PowerOff;
};

struct ParsedArguments {
    enum class Kind { Run, Help, Refused } kind = Kind::Refused;
    Request request;
    std::string problem; // one line, only for Refused; never echoes raw input
    std::string host;    // the PC name when it was readable, for the results line
};

// Reads "-a \\P", "-f -k -t D \\P", "-f -k -t D -m M \\P", "-c \\P",
// "-c -k -t D [-m M] \\P" (the check of that run's command line) or "-w \\P"
// (arguments without the program name), or "-h"; -r (restart), -s (sleep) or
// -l (log off) in place of -k.
ParsedArguments parseArguments(const std::vector<std::string_view>& arguments);

std::string usageText();

} // namespace poweroff
