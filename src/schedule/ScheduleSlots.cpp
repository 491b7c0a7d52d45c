// The firing computation.
#include "schedule/ScheduleSlots.h"

#include "store/LocalText.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace ScheduleSlots {

namespace {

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

const char* const kNoRules =
    QT_TRANSLATE_NOOP("ScheduleSlots", "No runs: data/schedule.ini holds no rule.");
const char* const kNoDaysWithRuns =
    QT_TRANSLATE_NOOP("ScheduleSlots", "No runs: every day from %1 on is a day without runs.");
const char* const kNoneWithinLook = QT_TRANSLATE_NOOP(
    "ScheduleSlots", "No runs within %1 days: each day of the rules is a day without runs.");

// Why next() finds nothing: the text and its argument.
std::pair<const char*, QString> noNextRun(const Schedule& schedule, const QDateTime& from,
                                          const QTimeZone& zone)
{
    if (schedule.rules.isEmpty())
        return {kNoRules, QString()};
    const QList<std::pair<QDate, QDate>> stretches = stretchesWithoutRuns(schedule);
    if (!stretches.isEmpty() && stretches.back().second >= kLastDay)
        return {
            kNoDaysWithRuns,
            std::max(from.toTimeZone(zone).date(), stretches.back().first).toString(Qt::ISODate)};
    return {kNoneWithinLook, QString::number(kMaxDays)};
}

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

QString noNextRunText(const Schedule& schedule, const QDateTime& from, const QTimeZone& zone)
{
    const auto [text, argument] = noNextRun(schedule, from, zone);
    const QString english = QString::fromLatin1(text);
    return argument.isEmpty() ? english : english.arg(argument);
}

QString shownNoNextRunText(const Schedule& schedule, const QDateTime& from, const QTimeZone& zone)
{
    const auto [text, argument] = noNextRun(schedule, from, zone);
    const QString shown = QCoreApplication::translate("ScheduleSlots", text);
    return argument.isEmpty() ? shown : shown.arg(argument);
}

QString actionName(ScheduleAction action)
{
    return action == ScheduleAction::PowerOn ? QStringLiteral("power-on")
                                             : QStringLiteral("power-off");
}

QString missedText(const ScheduleSlot& slot)
{
    // English day and month names, as every text of log.txt.
    const QLocale c = QLocale::c();
    return QStringLiteral("Missed: %1 %2 of %3 %4.")
        .arg(slot.group, actionName(slot.action),
             c.toString(slot.date, QStringLiteral("ddd d MMM")),
             slot.time.toString(QStringLiteral("HH:mm")));
}

QString shownActionName(ScheduleAction action)
{
    return action == ScheduleAction::PowerOn
               ? QCoreApplication::translate("ScheduleSlots", "power-on")
               : QCoreApplication::translate("ScheduleSlots", "power-off");
}

QString shownMissedText(const ScheduleSlot& slot)
{
    // The names of the user's locale; under C and English ones the same
    // text as missedText().
    const QLocale locale = LocalText::shownLocale();
    return QCoreApplication::translate("ScheduleSlots", "Missed: %1 %2 of %3 %4.")
        .arg(slot.group, shownActionName(slot.action),
             locale.toString(slot.date, QCoreApplication::translate(
                                            "ScheduleSlots", "ddd d MMM",
                                            "the date of a missed slot, as QDate::toString")),
             slot.time.toString(QStringLiteral("HH:mm")));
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
