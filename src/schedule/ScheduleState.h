// Which slots of the schedule have been dealt with, for every Halvern process
// of the folder: data/schedule-state.ini holds the instant up to which they
// have fired or been reported missed. A claim reads it, takes the slots since,
// and writes the new instant (whole, through LineFile's replace) while the
// caller holds the run lock, so each slot is claimed by one process only.
#pragma once

#include "schedule/ScheduleSlots.h"

#include <optional>

struct ScheduleClaim {
    QList<ScheduleSlot> due;    // to run now
    QList<ScheduleSlot> missed; // more than kLateLimitSeconds late: reported, not run
    bool empty() const { return due.isEmpty() && missed.isEmpty(); }
};

namespace ScheduleState {

// A slot this late fires no more.
constexpr int kLateLimitSeconds = 15 * 60;

QString stateFile(); // "data/schedule-state.ini"

// The instant in the state file; nothing when there is none (or it cannot be
// read as one). Throws IoError.
std::optional<QDateTime> handledUntil();

// Whether a slot of schedule lies after the state's instant and at or before
// now: a cheap look, taking nothing. Throws IoError.
bool anythingDue(const Schedule& schedule, const QDateTime& now,
                 const QTimeZone& zone = QTimeZone::systemTimeZone());

// Takes the slots up to now, for the caller who holds the run lock. Without
// a state file nothing before now is claimed: the schedule starts now.
// Throws IoError; then nothing is claimed.
ScheduleClaim claim(const Schedule& schedule, const QDateTime& now,
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace ScheduleState
