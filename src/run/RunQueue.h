// Runs that come due by themselves (the week's schedule), first come first:
// the run controller starts the first when no other run is under way or
// asked for.
#pragma once

#include "run/PowerDownRun.h"

class RunQueue {
public:
    virtual ~RunQueue() = default;
    virtual bool hasPending() const = 0;
    // The first run waiting; it may read files (UserError).
    virtual RunRequest pendingRequest() const = 0;
    // The first run has started, or will never start.
    virtual void takePending() = 0;
};
