// The calendar import, through libical.
#include "schedule/ScheduleCalendar.h"

#include <QFile>

#include <libical/ical.h>

#include <algorithm>
#include <memory>

namespace ScheduleCalendar {

namespace {

struct Expansion {
    QList<NoRunSpan>* spans;
    QString label;
    int days; // of each occurrence
    QDate from;
    QDate to;
};

QDate utcDate(time_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC).date();
}

// One occurrence: it starts at its first day's midnight (UTC) and lasts as
// many days as the event.
void addOccurrence(icalcomponent*, icaltime_span* span, void* data)
{
    auto* expansion = static_cast<Expansion*>(data);
    NoRunSpan found;
    found.first = utcDate(span->start);
    found.last = found.first.addDays(expansion->days - 1);
    found.label = expansion->label;
    if (found.last < expansion->from || found.first > expansion->to)
        return;
    if (!expansion->spans->contains(found))
        expansion->spans->append(found);
}

icaltimetype dayOf(const QDate& date)
{
    icaltimetype day = icaltime_null_date();
    day.year = date.year();
    day.month = date.month();
    day.day = date.day();
    return day;
}

} // namespace

CalendarImport read(const QByteArray& text, const QDate& from, const QDate& to)
{
    CalendarImport imported;
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> calendar(
        icalparser_parse_string(text.constData()), icalcomponent_free);
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) {
        imported.problem = ScheduleRules::noCalendarReason();
        return imported;
    }
    for (icalcomponent* event =
             icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(start))
            continue;
        if (!start.is_date) {
            ++imported.timedEvents;
            continue;
        }
        // DTEND is the day after the last; without one the event is a day.
        const icaltimetype end = icalcomponent_get_dtend(event);
        const QDate first(start.year, start.month, start.day);
        const QDate after =
            icaltime_is_null_time(end) ? first.addDays(1) : QDate(end.year, end.month, end.day);
        const int days = std::max<int>(1, int(first.daysTo(after)));
        const char* summary = icalcomponent_get_summary(event);
        Expansion expansion{&imported.spans, QString::fromUtf8(summary ? summary : "").simplified(),
                            days, from, to};
        icalcomponent_foreach_recurrence(event, dayOf(from.addDays(-366)), dayOf(to.addDays(1)),
                                         addOccurrence, &expansion);
    }
    std::sort(imported.spans.begin(), imported.spans.end(),
              [](const NoRunSpan& a, const NoRunSpan& b) { return a.first < b.first; });
    return imported;
}

CalendarImport readFile(const QString& path, const QDate& from, const QDate& to)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CalendarImport failed;
        failed.problem = file.errorString();
        return failed;
    }
    // A calendar is small; a bound keeps a device or a huge file out.
    return read(file.read(16 * 1024 * 1024), from, to);
}

} // namespace ScheduleCalendar
