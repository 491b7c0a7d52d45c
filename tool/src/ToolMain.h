// The whole tool: read the command line and the settings, run the transport,
// report one results line.
#pragma once

#include "Arguments.h"
#include "Transports.h"
#include "poweroff/Settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

class ResolveBeside;

// The folder of the running binary, from /proc/self/exe; settings, the
// results log and macs.ini are found there.
std::string toolFolder();

// After a power-off that the PC accepted, its MAC address from the PC's
// answer goes into folder's macs.ini (best effort: only a macs.ini that
// cannot be written is told, at the end of the outcome's line). beside: the
// lookup the tool started beside the session, or none.
void learnAcceptedMac(const Request& request, const PcSettings& settings, const std::string& output,
                      const std::string& folder, Outcome& outcome, ResolveBeside* beside = nullptr);

// Runs the tool for arguments (without the program name) with its files in
// folder. Exit status: 0 done, 1 refused or not reachable, 2 refused input or
// settings.
int runTool(const std::vector<std::string_view>& arguments, const std::string& folder);

} // namespace poweroff
