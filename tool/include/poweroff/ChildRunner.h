// Runs one transport child (ssh, net) with an argument vector and a hard time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace poweroff {

struct ChildResult {
    bool started = false;
    std::string startError; // why it could not be started
    bool timedOut = false;  // killed at the time limit
    int exitCode = -1;      // -1 when ended by a signal
    int signal = 0;
    // Standard output and error together: the first 64 KiB and, after
    // droppedBytes left out, the whole lines of the last 64 KiB.
    std::string output;
    std::size_t droppedBytes = 0;
};

// Starts argv[0] through PATH with standard input from /dev/null, in a process
// group of its own so that a kill at the limit also reaches what it started.
ChildResult runChild(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// Where a spawned child starts: a process group of its own (a kill of the
// group reaches what it starts), or a session of its own (no terminal of its
// starter reaches it).
enum class OwnGroup { ProcessGroup, Session };

// The one child start of the tool and of the program that carries it:
// posix_spawn without copying the starter, standard input from /dev/null,
// output and errors into outFd, every signal's default handling and none
// blocked. program is searched in PATH when searchPath. Returns 0 with *pid,
// or the error number.
int spawnChild(const char* program, char* const argv[], int outFd, OwnGroup group, bool searchPath,
               pid_t* pid);

} // namespace poweroff
