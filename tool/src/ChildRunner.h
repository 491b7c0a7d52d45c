// Runs one transport child (ssh, net) with an argument vector and a hard time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace poweroff {

struct ChildResult {
    bool started = false;
    std::string startError; // why it could not be started
    bool timedOut = false;  // killed at the time limit
    int exitCode = -1;      // -1 when ended by a signal
    int signal = 0;
    std::string output; // standard output and error together, at most 64 KiB
};

// Starts argv[0] through PATH with standard input from /dev/null, in a process
// group of its own so that a kill at the limit also reaches what it started.
ChildResult runChild(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

} // namespace poweroff
