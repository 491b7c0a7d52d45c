// The console commands: a run, a listing and a check over the ticked groups
// of the working directory's data folder, without a window or a display.
#pragma once

#include "run/PowerAction.h"

#include <cstdio>

namespace Console {

enum class Command {
    Run,     // Halvern! in the group view; one line per PC as its outcome arrives
    List,    // the PCs a run would reach and the tool's command line for each
    Check,   // the tool's check of every PC a run would reach
    PowerOn, // Power On of the group view: wake-up packets, then a check of each PC

    // The week's schedule (data/schedule.ini):
    Due,      // the runs due since the last firing; the missed slots told
    Schedule, // the next firings, one TAB line each

    Import, // PCs from a file into the lists and macs.ini (ConsoleImport)
    Export, // the ticked groups' PCs on standard output (ConsoleImport)
    Report, // what the lab saved, from the power history (ConsoleReport)
};

// Exit statuses.
constexpr int kAllDone = 0;    // every PC accepted (ready), or listed
constexpr int kSomeFailed = 1; // a PC failed or was not started, or the command was stopped
constexpr int kRefused = 2;    // nothing done: bad data, a lock held, no tool

// Runs one command in the working directory and returns its exit status.
// The per-PC lines and the closing line go to out, errors to err. Needs a
// QCoreApplication (the run and the checks advance on its event loop).
int run(Command command, bool abort, FILE* out = stdout, FILE* err = stderr);
// The same with Restart, Sleep or Log Off in place of the power-off, for Run
// and List.
int run(Command command, bool abort, PowerAction action, FILE* out = stdout, FILE* err = stderr);

} // namespace Console
