// What a power-down run needs from the window (or the console) it runs in:
// its list, gauge, status, clock watch and triggers. What it needs from
// outside the program is its RunWorld's.
#pragma once

#include "errors/Reason.h"
#include "targets/CheckList.h"

#include <QString>

class RunHost {
public:
    virtual ~RunHost() = default;
    // The main list: the run walks its rows in display order, as they are
    // when it starts.
    virtual const CheckList& checkList() const = 0;
    // Switches the host's triggers of a run off, so that each
    // trigger starts exactly one run.
    virtual void stopTriggers() = 0;
    // Switches the host's run trigger on, unless it is on: a moment later it
    // calls RunController::startRequested(). A host whose runs are started
    // by its own code (the console's) has none.
    virtual void startTrigger() = 0;
    virtual void setGauge(int position) = 0;         // clamped to 0..100, repainted at once
    virtual void setStatus(const QString& text) = 0; // repainted at once
    // A status that says why (a ticked group whose files cannot be named),
    // in the host's words for it.
    void setStatus(const Reason& status) { setStatus(statusText(status)); }
    // A window's words for a reason are its shown(); the console's, which
    // prints the status it ends with, its english().
    virtual QString statusText(const Reason& status) const { return status.shown(); }
    virtual bool clockWatchRunning() const = 0;
    virtual void setClockWatchRunning(bool running) = 0;
};
