// Starting the carried shutdown tool for real, and reading how it ended.
#pragma once

#include "errors/Expected.h"
#include "run/Outcome.h"

#include <QString>
#include <QStringList>

#include <functional>

// Starts data/poweroff under the working directory with these arguments, each
// passed unchanged as its own argument (no shell), in the working directory,
// in a session of its own, its input on the null device, without waiting for
// it. Its standard output and error come back through one pipe that the event
// loop watches; when the tool has ended, done() gets its exit status (or the
// signal that ended it) and its first line, on the event loop. The reason
// when the tool file is missing or not executable or the start failed;
// done() is then never called. RunWorld::real() starts tools through this.
Expected<Done> startShutdownTool(const QStringList& arguments,
                                 std::function<void(const ToolEnd&)> done = {});

// Whether data/poweroff may be started, or why not: it must be a plain file
// that belongs to this user or root, and neither it nor the data folder nor
// the working directory may be writable by group or others.
Expected<Done> checkToolTrusted();

// Tools started and not yet seen to end.
int unreapedShutdownTools();

// The program's end: every tool still running is ended with what it started
// (ssh, net and their children, each in a process group of its own within
// the tool's session), and its done() is never called. A tool's watch that
// goes with the application object does the same for its tool.
void endShutdownTools();
