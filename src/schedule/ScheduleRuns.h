// What a claimed slot does: a run over every PC of its group, with the
// options of data/options.ini (a power-off) or a Power On; and the report of
// a missed slot in log.txt.
#pragma once

#include "run/PowerDownRun.h"
#include "schedule/ScheduleSlots.h"
#include "schedule/ScheduleState.h"

class RunResults;

namespace ScheduleRuns {

// The due slots as runs: slots of one action in a row become one run over
// their groups, in firing order.
QList<QList<ScheduleSlot>> batches(const QList<ScheduleSlot>& due);

// The run of one batch: every PC of each group, ticked or not. Throws
// IoError when a group's list cannot be read.
RunRequest requestFor(const QList<ScheduleSlot>& batch);

// Adds the missed texts to the end of log.txt, for the caller who holds the
// run lock. Throws IoError.
void logMissed(const QList<ScheduleSlot>& missed);
// The same for a claim: a state that could not be read or a clock that was
// later than now, then the missed slots.
void logClaim(const ScheduleClaim& claimed);

// Results that show the missed slots, one row per slot, not to be retried.
RunResults* missedResults(const QList<ScheduleSlot>& missed, QObject* parent = nullptr);

} // namespace ScheduleRuns
