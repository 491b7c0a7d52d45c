// The firing computation.
#include "schedule/ScheduleSlots.h"

#include "store/LocalText.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace ScheduleSlots {

namespace {

inline constexpr ReasonKind kPowerOff{"ScheduleSlots",
                                      QT_TRANSLATE_NOOP("ScheduleSlots", "power-off")};
inline constexpr ReasonKind kPowerOn{"ScheduleSlots",
                                     QT_TRANSLATE_NOOP("ScheduleSlots", "power-on")};
// %1 the group, %2 the action, %3 the date, %4 the time of day.
inline constexpr ReasonKind kMissed{"ScheduleSlots",
                                    QT_TRANSLATE_NOOP("ScheduleSlots", "Missed: %1 %2 of %3 %4.")};
inline constexpr ReasonKind kMissedDate{
    "ScheduleSlots", QT_TRANSLATE_NOOP3("ScheduleSlots", "ddd d MMM",
                                        "the date of a missed slot, as QDate::toString")};

} // namespace

QDateTime fireInstant(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    // The local reading taken as UTC, less each offset in force around it:
    // an offset that gives back the same local time is a true reading.
    const QDateTime naive(date, time, Qt::UTC);
    const int before = zone.offsetFromUtc(naive.addSecs(-14 * 3600));
    const int after = zone.offsetFromUtc(naive.addSecs(14 * 3600));
    std::optional<QDateTime> earliest;
    for (const int offset : {before, after}) {
        const QDateTime instant = naive.addSecs(-offset);
        if (zone.offsetFromUtc(instant) == offset && (!earliest || instant < *earliest))
            earliest = instant;
    }
    if (earliest)
        return *earliest;
    // Skipped by a change forward: the change itself, the first minute after.
    const QTimeZone::OffsetData change = zone.previousTransition(naive.addSecs(-before + 1));
    if (change.atUtc.isValid())
        return change.atUtc.toUTC();
    return naive.addSecs(-before);
}

QList<ScheduleSlot> between(const Schedule& schedule, const QDateTime& from, const QDateTime& to,
                            const QTimeZone& zone)
{
    QList<ScheduleSlot> found;
    if (!(from < to))
        return found;
    // A day before and after the local dates, for the instants that a change
    // of offset moves across midnight.
    QDate day = from.toTimeZone(zone).date().addDays(-1);
    const QDate lastDay = std::min(to.toTimeZone(zone).date().addDays(1), day.addDays(kMaxDays));
    for (; day <= lastDay; day = day.addDays(1)) {
        if (schedule.noRunOn(day))
            continue;
        for (const ScheduleRule& rule : schedule.rules) {
            if (!rule.onDay(day.dayOfWeek()))
                continue;
            const QDateTime at = fireInstant(day, rule.time, zone);
            if (at > from && at <= to)
                found.append({day, rule.time, rule.group, rule.action, at});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const ScheduleSlot& a, const ScheduleSlot& b) {
        return a.fireAt < b.fireAt;
    });
    return found;
}

QList<ScheduleSlot> next(const Schedule& schedule, const QDateTime& from, int count,
                         const QTimeZone& zone)
{
    QList<ScheduleSlot> found;
    if (schedule.rules.isEmpty())
        return found;
    // A week at a time, so that a long break without runs costs little.
    QDateTime start = from;
    for (int days = 0; days < kMaxDays && found.size() < count; days += 7) {
        const QDateTime end = start.addDays(7);
        found += between(schedule, start, end, zone);
        start = end;
    }
    found.resize(std::min<qsizetype>(found.size(), count));
    return found;
}

Reason actionReason(ScheduleAction action)
{
    return Reason(action == ScheduleAction::PowerOn ? kPowerOn : kPowerOff);
}

QString actionName(ScheduleAction action)
{
    return actionReason(action).english();
}

QString shownActionName(ScheduleAction action)
{
    return actionReason(action).shown();
}

Reason missedReason(const ScheduleSlot& slot)
{
    return Reason(kMissed, slot.group)
        .with(actionReason(slot.action))
        .withDate(slot.date, kMissedDate)
        .with(slot.time.toString(QStringLiteral("HH:mm")));
}

QString missedText(const ScheduleSlot& slot)
{
    return missedReason(slot).english();
}

QDateTime localFireTime(const ScheduleSlot& slot, const QTimeZone& zone)
{
    if (!slot.fireAt.isValid())
        return QDateTime(slot.date, slot.time, zone);
    return slot.fireAt.toTimeZone(zone);
}

QString tabLine(const ScheduleSlot& slot, const QTimeZone& zone)
{
    const QDateTime fires = localFireTime(slot, zone);
    return QStringList{fires.date().toString(Qt::ISODate),
                       fires.time().toString(QStringLiteral("HH:mm")), slot.group,
                       ScheduleRules::actionWord(slot.action)}
        .join(u'\t');
}

} // namespace ScheduleSlots
