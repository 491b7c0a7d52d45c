// The shared reading of what a transport's child answered: the tool's exit
// statuses and an outcome, the lines of an output, outside words made one
// results line, and the ends of a child that every transport reads alike.
#pragma once

#include "Arguments.h"
#include "poweroff/ChildRunner.h"

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

// The tool's exit statuses. A power-off, an abort or a wake-up ends with
// Done, Failed or Refused; a check with any of them.
enum ExitStatus {
    kDone = 0,     // the PC accepted; for a check: a power-off would be accepted now
    kFailed = 1,   // refused, not reachable, login refused, timed out
    kRefused = 2,  // the tool refused its input or its settings; nothing was contacted
    kNotReady = 3, // a check logged in, and a power-off would be refused
    kUnproven = 4, // a check logged in, and cannot prove whether a power-off would be accepted
    kSkipped = 5,  // skip-in-use: somebody uses the PC, which was left as it is
};

struct Outcome {
    int status = kFailed;
    std::string line;
};

// The lines of a remote script's output, each without its trailing CR and
// blanks.
std::vector<std::string> reportLines(std::string_view output);

// The lines of an output, each without its trailing CR and blanks; empty
// lines left out.
std::vector<std::string> lines(std::string_view text);

// A reason from outside output goes into one results line: control
// characters and bytes that are not UTF-8 shown as escapes, not too long.
std::string oneLine(const std::string& text);

bool contains(std::string_view text, std::string_view part);

// The last of lines(output); empty when there is none.
std::string lastLine(std::string_view output);

// The end of a child that never answered, the same for every transport
// (program: "ssh", "net"): not started, killed at the time limit, ended by a
// signal. An empty line otherwise, for the transport to read the answer.
Outcome common(const Request& request, const ChildResult& child, int timeLimit,
               const char* program);

} // namespace poweroff
