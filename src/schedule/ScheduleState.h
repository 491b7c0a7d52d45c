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
    // The state lay further ahead of now than a clock set back explains: a
    // clock that was wrong wrote it, and the schedule goes on from now.
    bool clockWasLater = false;
    // The state file held no instant that could be read (a line mangled by
    // hand or by a broken disk): the schedule goes on from now.
    bool stateUnreadable = false;
    bool empty() const
    {
        return due.isEmpty() && missed.isEmpty() && !clockWasLater && !stateUnreadable;
    }
};

namespace ScheduleState {

// A slot this late fires no more.
constexpr int kLateLimitSeconds = 15 * 60;
// A state at most this far ahead of now is waited for, so that a clock set
// back a little fires nothing twice; one further ahead was written under a
// wrong clock (a flat CMOS battery, a bad time server) and is let go.
constexpr int kClockBackLimitSeconds = kLateLimitSeconds;

QString stateFile(); // "data/schedule-state.ini"

// The instant in the state file; nothing when there is none (or it cannot be
// read as one). Throws IoError.
std::optional<QDateTime> handledUntil();

// Whether a claim would take anything: a slot of schedule after the state's
// instant and at or before now, or a state too far ahead of now. A cheap
// look, taking nothing. Throws IoError.
bool anythingDue(const Schedule& schedule, const QDateTime& now,
                 const QTimeZone& zone = QTimeZone::systemTimeZone());

// Takes the slots up to now, for the caller who holds the run lock. Without
// a state file nothing before now is claimed: the schedule starts now; so
// it does after a state too far ahead (clockWasLater) and after one that
// cannot be read (stateUnreadable).
// Throws IoError; then nothing is claimed.
ScheduleClaim claim(const Schedule& schedule, const QDateTime& now,
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

// "The clock was later than now: the schedule goes on from now.", as log.txt
// and the console say it; the windows show it in the user's language.
QString clockWasLaterText();
QString shownClockWasLaterText();
// "The schedule's state could not be read: the schedule goes on from now.",
// the same for a state file without an instant that can be read.
QString stateUnreadableText();
QString shownStateUnreadableText();

} // namespace ScheduleState
