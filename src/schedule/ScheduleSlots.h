// When the rules fire: each rule's slot on each of its days, in local time,
// as an instant. A time that a clock change skips fires at the first minute
// after the change; a time that repeats fires at its first occurrence only.
// "Next runs" and the firing use this one computation.
#pragma once

#include "schedule/ScheduleRules.h"

#include <QDateTime>
#include <QTimeZone>

struct ScheduleSlot {
    QDate date; // the day and time of the rule, as written
    QTime time;
    QString group;
    ScheduleAction action = ScheduleAction::PowerOff;
    QDateTime fireAt; // the instant it fires, in UTC
    friend bool operator==(const ScheduleSlot&, const ScheduleSlot&) = default;
};

namespace ScheduleSlots {

// The instant at which a local date and time fires in zone.
QDateTime fireInstant(const QDate& date, const QTime& time, const QTimeZone& zone);

// The slots that fire after from and at or before to (UTC instants), in
// firing order (rules in file order at one instant). Days without runs fire
// nothing. At most kMaxDays are looked at.
QList<ScheduleSlot> between(const Schedule& schedule, const QDateTime& from, const QDateTime& to,
                            const QTimeZone& zone = QTimeZone::systemTimeZone());

// The next count slots after from, looking at most kMaxDays ahead; a
// stretch of days without runs is stepped over and does not count among
// them.
QList<ScheduleSlot> next(const Schedule& schedule, const QDateTime& from, int count = 20,
                         const QTimeZone& zone = QTimeZone::systemTimeZone());

constexpr int kMaxDays = 400;

// Why next() lists nothing after from: "No runs: data/schedule.ini holds
// no rule.", "No runs: every day from 2026-12-18 on is a day without runs."
// or "No runs within 400 days: each day of the rules is a day without runs.";
// english() for the console, shown() for the windows.
Reason noNextRunReason(const Schedule& schedule, const QDateTime& from,
                       const QTimeZone& zone = QTimeZone::systemTimeZone());

// "power-off" or "power-on": english() for log.txt and the console, shown()
// for a window.
Reason actionReason(ScheduleAction action);
QString actionName(ScheduleAction action);
QString shownActionName(ScheduleAction action);
// "Missed: Lab A power-off of Fri 18 Dec 22:00.", made of the slot's values:
// in a window with the day and month names of the user's locale, in
// log.txt and the console with the English ones.
Reason missedReason(const ScheduleSlot& slot);
QString missedText(const ScheduleSlot& slot);
// The local date and time at which the slot fires: its rule's, but for a
// time that a clock change skips (02:30 fires at 03:00).
QDateTime localFireTime(const ScheduleSlot& slot,
                        const QTimeZone& zone = QTimeZone::systemTimeZone());
// "2026-12-18\t22:00\tLab A\toff", the line of Halvern --schedule, at the
// local time the slot fires.
QString tabLine(const ScheduleSlot& slot, const QTimeZone& zone = QTimeZone::systemTimeZone());
// The same line's four fields, for a writer that cleans each one.
QStringList tabFields(const ScheduleSlot& slot,
                      const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace ScheduleSlots
