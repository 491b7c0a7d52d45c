// The calendar module: the all-day events of an iCalendar text read through
// libical, built as a module of its own that the program loads at its first
// calendar import (CalendarModule), and the only code that links libical.
#include "schedule/CalendarEvents.h"

#include <QHash>
#include <QSet>

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// The steps of recurrences that lie before the days asked for, or that do
// not move on to a later day: of one rule, and of the whole file. A rule
// with COUNT is walked from its first occurrence (libical cannot start it
// later); one that needs more is refused.
constexpr int kStepsPerRule = 10000;
constexpr int kStepsPerFile = 1000000;

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Where the events stand in the text, which libical does not keep: for each
// event of the calendar in order, its bytes, the line of its BEGIN and those
// of its RRULE and EXRULE properties.
struct EventLines {
    int begin = 0;
    QList<int> rrules;
    QList<int> exrules;
    qsizetype from = 0; // its bytes, BEGIN:VEVENT to END:VEVENT
    qsizetype to = 0;
};

// The events of the calendar in text, and what the calendar itself says.
struct CalendarText {
    bool calendar = false;  // a BEGIN:VCALENDAR opens it
    bool cancelled = false; // METHOD:CANCEL
    QList<EventLines> events;
};

CalendarText eventLines(const QByteArray& text)
{
    CalendarText found;
    QList<EventLines>& events = found.events;
    QList<QByteArray> open; // the components around a line, outermost first
    int number = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const qsizetype lineStart = at;
        const QByteArrayView line(text.constData() + at, end - at);
        at = end + 1;
        ++number;
        // A line that begins with a blank goes on with the one before.
        if (line.isEmpty() || line.front() == ' ' || line.front() == '\t')
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        qsizetype nameEnd = line.indexOf(';');
        if (nameEnd < 0 || nameEnd > colon)
            nameEnd = colon;
        const QByteArray name = line.first(nameEnd).toByteArray().trimmed().toUpper();
        const bool inCalendar = open.size() == 1 && open.front() == "VCALENDAR";
        if (name == "BEGIN") {
            const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed().toUpper();
            if (value == "VEVENT" && inCalendar)
                events.append({number, {}, {}, lineStart, lineStart});
            if (value == "VCALENDAR" && open.isEmpty())
                found.calendar = true;
            open.append(value);
        } else if (name == "END") {
            if (open.size() == 2 && open[0] == "VCALENDAR" && open[1] == "VEVENT")
                events.back().to = std::min(at, text.size());
            if (!open.isEmpty())
                open.removeLast();
        } else if (inCalendar && name == "METHOD") {
            found.cancelled = line.sliced(colon + 1).toByteArray().trimmed().toUpper() == "CANCEL";
        } else if (open.size() == 2 && open[0] == "VCALENDAR" && open[1] == "VEVENT") {
            if (name == "RRULE")
                events.back().rrules.append(number);
            else if (name == "EXRULE")
                events.back().exrules.append(number);
        }
    }
    // An event the text ends inside of reaches to its end.
    if (!events.isEmpty() && events.back().to <= events.back().from)
        events.back().to = text.size();
    return found;
}

using Component = std::unique_ptr<icalcomponent, void (*)(icalcomponent*)>;

// One event parsed on its own, inside a calendar of its own, so that the
// memory an import takes is that of one event at a time, not of libical's
// tree of the whole file.
Component parseEvent(const QByteArray& text, const EventLines& at, icalcomponent** event)
{
    QByteArray wrapped = "BEGIN:VCALENDAR\r\n";
    wrapped += QByteArrayView(text.constData() + at.from, at.to - at.from);
    if (!wrapped.endsWith('\n'))
        wrapped += "\r\n";
    wrapped += "END:VCALENDAR\r\n";
    Component calendar(icalparser_parse_string(wrapped.constData()), icalcomponent_free);
    *event = calendar ? icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT)
                      : nullptr;
    return calendar;
}

QDate dateOf(const icaltimetype& time)
{
    return QDate(time.year, time.month, time.day);
}

icaltimetype dayOf(const QDate& date)
{
    icaltimetype day = icaltime_null_date();
    day.year = date.year();
    day.month = date.month();
    day.day = date.day();
    return day;
}

bool listed(const short* values)
{
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// Whether a rule repeats an event within a day: by its frequency, or, for an
// all-day event, by hours, minutes or seconds that libical would repeat the
// day at.
std::optional<ScheduleRules::RepeatUnit> repeatsWithinADay(const icalrecurrencetype& rule,
                                                           bool allDay)
{
    using ScheduleRules::RepeatUnit;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return RepeatUnit::Second;
    case ICAL_MINUTELY_RECURRENCE:
        return RepeatUnit::Minute;
    case ICAL_HOURLY_RECURRENCE:
        return RepeatUnit::Hour;
    default:
        break;
    }
    if (allDay && listed(rule.by_second))
        return RepeatUnit::Second;
    if (allDay && listed(rule.by_minute))
        return RepeatUnit::Minute;
    if (allDay && listed(rule.by_hour))
        return RepeatUnit::Hour;
    return std::nullopt;
}

struct Walk {
    QDate from; // occurrences that begin before it are stepped over
    QDate to;
    int* fileSteps;
    const std::atomic<bool>* stop;
};

enum class WalkEnd { Done, TooMany, Stopped };

// A rule of every n-th day with nothing but INTERVAL, COUNT or UNTIL, the
// most common of all-day events: its days are counted, not walked (libical
// takes microseconds a step).
bool everyNthDay(const icalrecurrencetype& rule)
{
    if (rule.freq != ICAL_DAILY_RECURRENCE || rule.interval < 1 || rule.rscale)
        return false;
    for (const short* values :
         {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
          rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (listed(values))
            return false;
    }
    return true;
}

void countDays(const icalrecurrencetype& rule, const QDate& first, const Walk& walk,
               QList<QDate>* days)
{
    const qint64 step = rule.interval;
    QDate last = walk.to;
    if (rule.count > 0)
        last = std::min(last, first.addDays((rule.count - 1) * step));
    if (!icaltime_is_null_time(rule.until))
        last = std::min(last, dateOf(rule.until));
    const qint64 skipped = first >= walk.from ? 0 : (first.daysTo(walk.from) + step - 1) / step;
    for (QDate day = first.addDays(skipped * step); day.isValid() && day <= last;
         day = day.addDays(step))
        days->append(day);
}

// The days within [walk.from, walk.to] on which the rule's occurrences
// begin, appended to days in order.
WalkEnd walkRule(const icalrecurrencetype& rule, const icaltimetype& start, const Walk& walk,
                 QList<QDate>* days)
{
    if (everyNthDay(rule)) {
        countDays(rule, dateOf(start), walk, days);
        return WalkEnd::Done;
    }
    const std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator*)> iterator(
        icalrecur_iterator_new(rule, start), icalrecur_iterator_free);
    if (!iterator)
        return WalkEnd::Done; // a rule that gives no day
    // Without COUNT the iterator starts at the first day asked for, not at
    // the event's first occurrence years before.
    if (rule.count == 0 && walk.from > dateOf(start))
        icalrecur_iterator_set_start(iterator.get(), dayOf(walk.from));
    int steps = 0;
    QDate last;
    for (;;) {
        const icaltimetype next = icalrecur_iterator_next(iterator.get());
        if (icaltime_is_null_time(next))
            return WalkEnd::Done;
        const QDate day = dateOf(next);
        if (!day.isValid() || day > walk.to)
            return WalkEnd::Done;
        if (day >= walk.from && (!last.isValid() || day > last)) {
            days->append(day);
            last = day;
            continue;
        }
        if (++steps > kStepsPerRule || --*walk.fileSteps < 0)
            return WalkEnd::TooMany;
        if (steps % 1024 == 0 && stopped(walk.stop))
            return WalkEnd::Stopped;
    }
}

QByteArray uidOf(icalcomponent* event)
{
    const char* uid = icalcomponent_get_uid(event);
    return QByteArray(uid ? uid : "");
}

bool isOverride(icalcomponent* event)
{
    return !icaltime_is_null_time(icalcomponent_get_recurrenceid(event));
}

void readEvents(const QByteArray& text, const QDate& from, const QDate& to,
                const std::atomic<bool>* stop, CalendarEvents& imported)
{
    const CalendarText calendar = eventLines(text);
    if (!calendar.calendar)
        return;
    imported.calendar = true;
    const QList<EventLines>& lines = calendar.events;
    const auto lineOf = [&](qsizetype event, icalproperty_kind kind, qsizetype index) {
        const EventLines& at = lines[event];
        const QList<int>& rules = kind == ICAL_EXRULE_PROPERTY ? at.exrules : at.rrules;
        return index < rules.size() ? rules[index] : at.begin;
    };

    // The occurrences that another event of the same UID stands for, moved,
    // changed or cancelled (its RECURRENCE-ID).
    // Only an event whose text names one is parsed for it.
    QHash<QByteArray, QSet<QDate>> replaced;
    for (const EventLines& at : lines) {
        if (!QByteArrayView(text.constData() + at.from, at.to - at.from)
                 .toByteArray()
                 .toUpper()
                 .contains("RECURRENCE-ID"))
            continue;
        icalcomponent* event = nullptr;
        const Component parsed = parseEvent(text, at, &event);
        const QByteArray uid = event ? uidOf(event) : QByteArray();
        if (event && isOverride(event) && !uid.isEmpty())
            replaced[uid].insert(dateOf(icalcomponent_get_recurrenceid(event)));
    }

    // A cancellation sent by mail (METHOD:CANCEL) calls off every event in it.
    const bool allCancelled = calendar.cancelled;
    int fileSteps = kStepsPerFile;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (stopped(stop)) {
            imported.stopped = true;
            return;
        }
        icalcomponent* event = nullptr;
        const Component parsed = parseEvent(text, lines[index], &event);
        if (!event)
            continue;
        if (allCancelled || icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
            ++imported.cancelledEvents;
            continue;
        }
        const icaltimetype start = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(start))
            continue;
        std::optional<CalendarEvents::Refusal> refusal;
        for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_EXRULE_PROPERTY}) {
            qsizetype ruleIndex = 0;
            for (icalproperty* rule = icalcomponent_get_first_property(event, kind);
                 rule && !refusal; rule = icalcomponent_get_next_property(event, kind)) {
                const icalrecurrencetype recurrence = kind == ICAL_RRULE_PROPERTY
                                                          ? icalproperty_get_rrule(rule)
                                                          : icalproperty_get_exrule(rule);
                if (const auto unit = repeatsWithinADay(recurrence, start.is_date))
                    refusal = CalendarEvents::Refusal{lineOf(index, kind, ruleIndex), unit};
                ++ruleIndex;
            }
        }
        if (refusal) {
            imported.refused.append(*refusal);
            continue;
        }
        if (!start.is_date) {
            ++imported.timedEvents;
            continue;
        }

        // DTEND is the day after the last; without one the event is a day.
        const icaltimetype end = icalcomponent_get_dtend(event);
        const QDate first = dateOf(start);
        const QDate after = icaltime_is_null_time(end) ? first.addDays(1) : dateOf(end);
        const int days = int(std::clamp<qint64>(first.daysTo(after), 1, 1000000));
        // An occurrence that began up to days - 1 before from still lasts.
        const Walk walk{from.addDays(1 - days), to, &fileSteps, stop};
        QList<QDate> starts;
        if (first >= walk.from && first <= to)
            starts.append(first); // DTSTART is always an occurrence
        // An event with a RECURRENCE-ID stands for that one occurrence.
        const bool single = isOverride(event);
        QSet<QDate> excluded;
        if (!single)
            excluded = replaced.value(uidOf(event));
        for (const icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_EXRULE_PROPERTY}) {
            if (single)
                break;
            qsizetype ruleIndex = 0;
            for (icalproperty* rule = icalcomponent_get_first_property(event, kind);
                 rule && !refusal; rule = icalcomponent_get_next_property(event, kind)) {
                QList<QDate> ruleDays;
                const WalkEnd ended =
                    walkRule(kind == ICAL_RRULE_PROPERTY ? icalproperty_get_rrule(rule)
                                                         : icalproperty_get_exrule(rule),
                             start, walk, &ruleDays);
                if (ended == WalkEnd::Stopped) {
                    imported.stopped = true;
                    return;
                }
                if (ended == WalkEnd::TooMany)
                    refusal = CalendarEvents::Refusal{lineOf(index, kind, ruleIndex), std::nullopt};
                if (kind == ICAL_RRULE_PROPERTY)
                    starts += ruleDays;
                else
                    for (const QDate& day : ruleDays)
                        excluded.insert(day);
                ++ruleIndex;
            }
        }
        if (refusal) {
            imported.refused.append(*refusal);
            continue;
        }
        for (icalproperty* date = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
             date && !single; date = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(date);
            const QDate day =
                dateOf(icaltime_is_null_time(value.time) ? value.period.start : value.time);
            if (day.isValid() && day >= walk.from && day <= to)
                starts.append(day);
        }
        for (icalproperty* date = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY);
             date; date = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
            excluded.insert(dateOf(icalproperty_get_exdate(date)));

        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        const char* summary = icalcomponent_get_summary(event);
        const QString label = QString::fromUtf8(summary ? summary : "").simplified();
        // Occurrences that meet or overlap make one range.
        const qsizetype firstSpan = imported.spans.size();
        for (const QDate& day : starts) {
            if (excluded.contains(day))
                continue;
            const QDate last = day.addDays(days - 1);
            if (last < from)
                continue;
            if (imported.spans.size() > firstSpan && day <= imported.spans.back().last.addDays(1))
                imported.spans.back().last = std::max(imported.spans.back().last, last);
            else
                imported.spans.append(NoRunSpan{0, day, last, label});
        }
    }
    // In date order; an event that a file holds twice is taken once.
    const auto key = [](const NoRunSpan& span) {
        return std::tie(span.first, span.last, span.label);
    };
    std::sort(imported.spans.begin(), imported.spans.end(),
              [&key](const NoRunSpan& a, const NoRunSpan& b) { return key(a) < key(b); });
    imported.spans.erase(std::unique(imported.spans.begin(), imported.spans.end()),
                         imported.spans.end());
}

} // namespace

extern "C" Q_DECL_EXPORT bool halvern_calendar_read_1(const QByteArray& text, const QDate& from,
                                                      const QDate& to,
                                                      const std::atomic<bool>* stop,
                                                      CalendarEvents* events, std::size_t size)
{
    if (size != sizeof(CalendarEvents))
        return false;
    *events = CalendarEvents();
    readEvents(text, from, to, stop, *events);
    return true;
}

// The entry as the program calls it, by the name kCalendarReadName.
[[maybe_unused]] static constexpr CalendarRead kEntry = &halvern_calendar_read_1;
