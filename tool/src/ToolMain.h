// The whole tool: read the command line and the settings, run the transport,
// report one results line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

// The folder of the running binary, from /proc/self/exe; settings, the
// results log and macs.ini are found there.
std::string toolFolder();

// Runs the tool for arguments (without the program name) with its files in
// folder. Exit status: 0 done, 1 refused or not reachable, 2 refused input or
// settings.
int runTool(const std::vector<std::string_view>& arguments, const std::string& folder);

} // namespace poweroff
