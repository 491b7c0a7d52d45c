// The same work in several processes at once: work(i) runs in child i of
// count, all started before any is waited for. What a child's work returns
// is its problem (empty when all went well); it is printed and the child
// ends with 1.
#pragma once

#include <QString>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What went wrong, one line a child; empty when every child ended with 0.
inline QString runInChildren(int count, const std::function<std::string(int)>& work)
{
    std::vector<pid_t> children;
    QString failures;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string problem = work(i);
            if (!problem.empty())
                std::fprintf(stderr, "%s\n", problem.c_str());
            _exit(problem.empty() ? 0 : 1);
        }
        if (pid < 0)
            failures += QStringLiteral("child %1 could not be started\n").arg(i);
        else
            children.push_back(pid);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        if (waitpid(children[i], &status, 0) != children[i])
            failures += QStringLiteral("child %1 could not be waited for\n").arg(i);
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failures += QStringLiteral("child %1 failed\n").arg(i);
    }
    return failures;
}
