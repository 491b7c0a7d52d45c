// Starting the carried shutdown tool for real, for the window's RunHost.
#pragma once

#include <QString>
#include <QStringList>

// Starts data/poweroff under the working directory with these arguments, each
// passed unchanged as its own argument (no shell), in the working directory,
// in a session of its own, its input and output on the null device, without
// waiting for it. False, with the reason, when the tool file is missing or
// not executable or the start failed.
bool startShutdownTool(const QStringList& arguments, QString* reason);

// Tools started and not yet seen to end. Ended tools are collected once a
// second while the event loop runs, and at every start.
int unreapedShutdownTools();
