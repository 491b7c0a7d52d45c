// posix_spawnp with a pipe for the child's output and a deadline after which
// its whole process group is killed.
#include "poweroff/ChildRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace poweroff {

namespace {

// The first and the last 64 KiB of a child's output: a PC's report lines
// come at the end of what it says, and no amount of output before them may
// push them out.
constexpr std::size_t kKeptEnd = 64 * 1024;

class KeptOutput {
public:
    void append(const char* bytes, std::size_t size)
    {
        const std::size_t toHead = std::min(size, kKeptEnd - m_head.size());
        m_head.append(bytes, toHead);
        if (toHead == size)
            return;
        m_tail.append(bytes + toHead, size - toHead);
        // Trimmed in steps of a whole kKeptEnd, so that each byte moves once.
        if (m_tail.size() > 2 * kKeptEnd) {
            const std::size_t cut = m_tail.size() - kKeptEnd;
            m_tail.erase(0, cut);
            m_dropped += cut;
        }
    }

    // The head, then the tail's last 64 KiB from its first whole line on;
    // dropped counts what was left out between them.
    std::string take(std::size_t& dropped)
    {
        if (m_tail.size() > kKeptEnd) {
            m_dropped += m_tail.size() - kKeptEnd;
            m_tail.erase(0, m_tail.size() - kKeptEnd);
        }
        if (m_dropped > 0) {
            // A line cut at its front could read as another line.
            const std::size_t newline = m_tail.find('\n');
            const std::size_t cut = newline == std::string::npos ? m_tail.size() : newline + 1;
            m_tail.erase(0, cut);
            m_dropped += cut;
            if (!m_head.empty() && m_head.back() != '\n')
                m_head += '\n';
        }
        dropped = m_dropped;
        return m_head + m_tail;
    }

private:
    std::string m_head;
    std::string m_tail;
    std::size_t m_dropped = 0;
};

using Clock = std::chrono::steady_clock;

int msUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

void noteStatus(ChildResult& result, int status)
{
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitCode = -1;
        result.signal = WTERMSIG(status);
    }
}

} // namespace

int spawnChild(const char* program, char* const argv[], int outFd, OwnGroup group, bool searchPath,
               pid_t* pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (group == OwnGroup::Session) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    // The child starts with default signal handling whatever its starter had.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, flags);
    const int error = searchPath ? posix_spawnp(pid, program, &actions, &attributes, argv, environ)
                                 : posix_spawn(pid, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

ChildResult runChild(const std::vector<std::string>& argv, std::chrono::milliseconds limit)
{
    ChildResult result;
    if (argv.empty()) {
        result.startError = "no program";
        return result;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.startError = std::strerror(errno);
        return result;
    }

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const Clock::time_point deadline = Clock::now() + limit;
    pid_t pid = -1;
    const int spawnError =
        spawnChild(args[0], args.data(), fds[1], OwnGroup::ProcessGroup, true, &pid);
    close(fds[1]);
    if (spawnError != 0) {
        close(fds[0]);
        result.startError = std::strerror(spawnError);
        return result;
    }
    result.started = true;

    // Read until the child has ended; output that something it started
    // keeps writing after that is not waited for.
    KeptOutput kept;
    bool open = true;
    bool reaped = false;
    char buffer[4096];
    long pauseNs = 50'000;
    while (!reaped) {
        const int wait = msUntil(deadline);
        if (wait == 0) {
            kill(-pid, SIGKILL);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.timedOut = true;
            noteStatus(result, status);
            break;
        }
        if (open) {
            // Something the child started may hold the pipe open after the
            // child has ended: wait in short slices and look at the child.
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, std::min(wait, 50)) > 0) {
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n > 0) {
                    kept.append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    open = false;
                }
            }
        } else {
            // The pipe closes when the child ends, so its end is near: look
            // again soon, then less often, so that the tool adds no delay.
            const timespec pause{0, pauseNs};
            nanosleep(&pause, nullptr);
            pauseNs = std::min(pauseNs * 2, 5'000'000L);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            noteStatus(result, status);
            // What the child left running in its process group goes with it.
            kill(-pid, SIGKILL);
        }
    }
    // What the child wrote just before it ended is still in the pipe.
    if (open && !result.timedOut) {
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        ssize_t n;
        // What the pipe holds; a process that left the group and keeps
        // writing is not read for ever.
        std::size_t drained = 0;
        while (drained < 4 * kKeptEnd && (n = read(fds[0], buffer, sizeof buffer)) > 0) {
            kept.append(buffer, static_cast<std::size_t>(n));
            drained += static_cast<std::size_t>(n);
        }
    }
    close(fds[0]);
    result.output = kept.take(result.droppedBytes);
    return result;
}

} // namespace poweroff
