// What a power-down run would do now, PC by PC, found by walking the run
// itself: the same rows, files, options and checks, with no tool started, no
// pause waited for and log.txt left as it is.
#pragma once

#include "errors/UserError.h"
#include "run/PowerDownRun.h"
#include "targets/CheckList.h"

#include <QList>
#include <QString>
#include <QStringList>

// One PC that the run would act on.
struct PlannedPc {
    QString group;
    QString pc;
    QString action;        // as RunResults names it: "Power off in 90 s", "Abort"
    QStringList arguments; // the tool's arguments; empty when the run could not hand it the PC
    Reason reason;         // why not, then
    bool handedToTool() const { return !arguments.isEmpty(); }
    friend bool operator==(const PlannedPc&, const PlannedPc&) = default;
};

struct RunPlan {
    QList<PlannedPc> pcs; // in run order
    // The status the run would end with: "Complete.", "Select Group(s) Then
    // Click Halvern.", "Cannot Use Group : ...".
    QString status;
    // Whether the walk met a ticked row: without one, the status says to
    // tick some.
    bool ticked = false;
    // What ended the walk at a step, as the run would show it in the error
    // box (a file that cannot be read, a delay that is not a number:
    // UserError::withFile()); the PCs before that step stay planned. None
    // when the walk went to its end.
    Reason error;
    // A ticked group whose files cannot be named, which ended the walk with
    // the status that says so (DataPaths::checkUsableGroup()); none otherwise.
    Reason unusableGroup;
    // What every start of the run would share: its action and countdown.
    ToolCommandLine::Order order;
};

// Walks a run of request over the rows of list, as PowerDownRun does when
// it starts, and returns what it would do. The walk goes to its end before
// this returns, without the event loop. An error of the walk is returned in
// the plan, not shown.
RunPlan planRun(const CheckList& list, RunRequest request);
