// The schedule's state file and its claims.
#include "schedule/ScheduleState.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ScheduleState {

namespace {

// Written by claim() and matched by readState(), so both sides of the state file depend on this
// one spelling.
const QString kKey = QStringLiteral("handled-until=");

// Only marked for translation here; the shown functions look it up under the same context, which
// must stay "ScheduleState" for the lookup to match.
const char* const kClockWasLater = QT_TRANSLATE_NOOP(
    "ScheduleState", "The clock was later than now: the schedule goes on from now.");

const char* const kStateUnreadable = QT_TRANSLATE_NOOP(
    "ScheduleState", "The schedule's state could not be read: the schedule goes on from now.");

// Keeps a missing file apart from one without a usable instant: claim() reports only the second as
// unreadable.
struct StateRead {
    bool present = false; // the state file exists
    std::optional<QDateTime> instant;
};

// The first handled-until line that reads as an instant: a date and time
// out of range (month 13, 99:99) is no instant.
StateRead readState()
{
    StateRead state;
    if (!QFileInfo::exists(stateFile()))
        return state;
    state.present = true;
    for (const QString& line : LineFile::readLines(stateFile())) {
        if (!line.startsWith(kKey))
            continue;
        const QDateTime instant = QDateTime::fromString(line.mid(kKey.size()), Qt::ISODate);
        if (instant.isValid()) {
            state.instant = instant.toUTC();
            break;
        }
    }
    return state;
}

bool tooFarAhead(const QDateTime& handled, const QDateTime& now)
{
    // Positive only when the handled instant lies after now, so an old state never counts as too
    // far ahead.
    return now.secsTo(handled) > kClockBackLimitSeconds;
}

} // namespace

QString stateFile()
{
    return DataPaths::dataFolder() + QStringLiteral("/schedule-state.ini");
}

std::optional<QDateTime> handledUntil()
{
    return readState().instant;
}

bool anythingDue(const Schedule& schedule, const QDateTime& now, const QTimeZone& zone)
{
    const std::optional<QDateTime> from = handledUntil();
    // With no usable instant there is no window to search, so a claim is asked for even if no slot
    // is due.
    if (!from || tooFarAhead(*from, now.toUTC()))
        return true; // the claim writes the state anew
    return !ScheduleSlots::between(schedule, *from, now.toUTC(), zone).isEmpty();
}

ScheduleClaim claim(const Schedule& schedule, const QDateTime& now, const QTimeZone& zone)
{
    ScheduleClaim claimed;
    // One instant ends this window and starts the next. between() leaves out its start and
    // includes its end, so a slot at exactly 22:00:00 claimed at 22:00:00 is not found again.
    const QDateTime until = now.toUTC();
    const StateRead state = readState();
    std::optional<QDateTime> from = state.instant;
    claimed.stateUnreadable = state.present && !from;
    if (from && tooFarAhead(*from, until)) {
        claimed.clockWasLater = true;
        from.reset();
    }
    // A clock set back a little leaves the state where it was: nothing fires
    // twice.
    if (from && *from >= until)
        return claimed;
    // Without a start nothing is due or missed: a first claim at 22:05 passes over a 22:00 rule
    // and only records 22:05.
    if (from) {
        for (const ScheduleSlot& slot : ScheduleSlots::between(schedule, *from, until, zone)) {
            if (slot.fireAt.secsTo(until) > kLateLimitSeconds)
                claimed.missed.append(slot);
            else
                claimed.due.append(slot);
        }
    }
    // Stored before the caller receives the slots, so a run that fails afterwards is not claimed
    // again.
    LineFile::writeLines(stateFile(), {kKey + until.toString(Qt::ISODateWithMs)});
    return claimed;
}

QString clockWasLaterText()
{
    return QString::fromLatin1(kClockWasLater);
}

QString shownClockWasLaterText()
{
    return QCoreApplication::translate("ScheduleState", kClockWasLater);
}

QString stateUnreadableText()
{
    return QString::fromLatin1(kStateUnreadable);
}

QString shownStateUnreadableText()
{
    return QCoreApplication::translate("ScheduleState", kStateUnreadable);
}

} // namespace ScheduleState
