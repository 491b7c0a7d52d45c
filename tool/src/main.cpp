// poweroff: powers off, or aborts the pending shutdown of, one remote PC.
#include "ToolMain.h"

#include <csignal>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    // A caller that went away must not end the tool before its results line
    // reaches the log.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return poweroff::runTool(arguments, poweroff::toolFolder());
}
