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
// The last day data/no-runs.ini can name: a stretch to it leaves no day after.
const QDate kLastDay(9999, 12, 31);

// The days without runs as stretches of days in date order, those that meet
// or overlap joined.
QList<std::pair<QDate, QDate>> stretchesWithoutRuns(const Schedule& schedule)
{
    QList<std::pair<QDate, QDate>> spans;
    spans.reserve(schedule.noRuns.size());
    for (const NoRunSpan& span : schedule.noRuns)
        spans.append({span.first, span.last});
    std::sort(spans.begin(), spans.end());
    QList<std::pair<QDate, QDate>> joined;
    for (const auto& span : spans) {
        if (!joined.isEmpty() && span.first <= joined.back().second.addDays(1))
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.append(span);
    }
    return joined;
}

// The first day on or after day that is no day without runs; an invalid
// date when every day from then on to kLastDay is one.
QDate firstDayWithRuns(const QList<std::pair<QDate, QDate>>& stretches, QDate day)
{
    for (const auto& [first, last] : stretches) {
        if (first > day)
            break;
        if (last >= day)
            day = last.addDays(1);
    }
    return day > kLastDay ? QDate() : day;
}

inline constexpr ReasonKind kNoRules{
    "ScheduleSlots",
    QT_TRANSLATE_NOOP("ScheduleSlots", "No runs: data/schedule.ini holds no rule.")};
inline constexpr ReasonKind kNoDaysWithRuns{
    "ScheduleSlots",
    QT_TRANSLATE_NOOP("ScheduleSlots", "No runs: every day from %1 on is a day without runs.")};
inline constexpr ReasonKind kNoneWithinLook{
    "ScheduleSlots",
    QT_TRANSLATE_NOOP("ScheduleSlots",
                      "No runs within %1 days: each day of the rules is a day without runs.")};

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
    // Two rules that give one group the same action at one instant are one
    // firing: a time that a clock change skips lands on the rule of the first
    // minute after (02:30 and 03:00 on the spring night), or a rule is
    // written twice. The rule whose own time it is stands for both.
    QList<ScheduleSlot> once;
    once.reserve(found.size());
    for (const ScheduleSlot& slot : found) {
        auto same = once.end();
        for (auto it = once.end(); it != once.begin() && (it - 1)->fireAt == slot.fireAt; --it) {
            if ((it - 1)->group == slot.group && (it - 1)->action == slot.action) {
                same = it - 1;
                break;
            }
        }
        if (same == once.end())
            once.append(slot);
        else if (localFireTime(*same, zone).time() != same->time &&
                 localFireTime(slot, zone).time() == slot.time)
            *same = slot;
    }
    return once;
}

QList<ScheduleSlot> next(const Schedule& schedule, const QDateTime& from, int count,
                         const QTimeZone& zone)
{
    QList<ScheduleSlot> found;
    if (schedule.rules.isEmpty())
        return found;
    const QList<std::pair<QDate, QDate>> breaks = stretchesWithoutRuns(schedule);
    // A week at a time, so that a long break without runs costs little; a
    // stretch of days without runs is stepped over at once and uses up none
    // of the days looked at, however long it lasts.
    QDateTime start = from;
    for (int days = 0; days < kMaxDays && found.size() < count; days += 7) {
        const QDate today = start.toTimeZone(zone).date();
        const QDate resume = firstDayWithRuns(breaks, today);
        if (!resume.isValid())
            break; // days without runs to the end of the calendar
        // Noon of the day before, itself without runs: no slot of the days
        // after fires before it, whatever the offset.
        if (resume > today)
            start = std::max(start, QDateTime(resume.addDays(-1), QTime(12, 0), zone).toUTC());
        const QDateTime end = start.addDays(7);
        found += between(schedule, start, end, zone);
        start = end;
    }
    found.resize(std::min<qsizetype>(found.size(), count));
    return found;
}

Reason noNextRunReason(const Schedule& schedule, const QDateTime& from, const QTimeZone& zone)
{
    if (schedule.rules.isEmpty())
        return Reason(kNoRules);
    const QList<std::pair<QDate, QDate>> stretches = stretchesWithoutRuns(schedule);
    if (!stretches.isEmpty() && stretches.back().second >= kLastDay)
        return Reason(
            kNoDaysWithRuns,
            std::max(from.toTimeZone(zone).date(), stretches.back().first).toString(Qt::ISODate));
    return Reason(kNoneWithinLook, QString::number(kMaxDays));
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

QStringList tabFields(const ScheduleSlot& slot, const QTimeZone& zone)
{
    const QDateTime fires = localFireTime(slot, zone);
    return QStringList{fires.date().toString(Qt::ISODate),
                       fires.time().toString(QStringLiteral("HH:mm")), slot.group,
                       ScheduleRules::actionWord(slot.action)};
}

QString tabLine(const ScheduleSlot& slot, const QTimeZone& zone)
{
    return tabFields(slot, zone).join(u'\t');
}

} // namespace ScheduleSlots
