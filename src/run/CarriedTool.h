// The shutdown tool the program carries, the resource ":/poweroff", written
// out as data/poweroff under the working directory for the runs to start.
#pragma once

#include "errors/Expected.h"

#include <QString>

namespace CarriedTool {

// Writes the carried tool to data/poweroff when no file is there, with its
// run permission; a file already there is used unchanged, but for an empty
// one, which is written afresh. The tool appears
// whole or not at all: it is written beside its place and moved there only
// while that place is still free, so another program's start never runs half
// a file and a tool written meanwhile is never replaced. The value says
// whether this call wrote it; the problem, why it cannot be written.
Expected<bool> writeIfMissing();

// Makes ":/poweroff" readable (the resource lives in a static library);
// writeIfMissing() does it itself.
void registerResource();

} // namespace CarriedTool
