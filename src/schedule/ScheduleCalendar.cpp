// The calendar import: the file's checks here, its events through the
// calendar module, which the first import loads.
#include "schedule/ScheduleCalendar.h"

#include "schedule/CalendarModule.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace ScheduleCalendar {

namespace {

inline constexpr ReasonKind kOtherBuild{
    "ScheduleCalendar",
    QT_TRANSLATE_NOOP("ScheduleCalendar",
                      "the calendar reader of another build of the program is installed")};

Reason refusalReason(const CalendarEvents::Refusal& refusal)
{
    if (refusal.repeatsWithinADay)
        return ScheduleRules::repeatsTooOftenReason(*refusal.repeatsWithinADay);
    return ScheduleRules::tooManyOccurrencesReason();
}

// The spans of one day or range each, in date order, as the fewest: those
// that meet or overlap become one, with the labels of the events in it (the
// first three by their days, then how many more), each once.
QList<NoRunSpan> joined(QList<NoRunSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const NoRunSpan& a, const NoRunSpan& b) {
        return std::tie(a.first, a.last, a.label) < std::tie(b.first, b.last, b.label);
    });
    constexpr qsizetype kLabels = 3;
    QList<NoRunSpan> out;
    QStringList labels;
    QSet<QString> seen;
    qsizetype more = 0;
    const auto close = [&] {
        if (out.isEmpty())
            return;
        QString label = labels.join(QStringLiteral(", "));
        if (more > 0)
            label += QStringLiteral(" and %1 more").arg(more);
        out.back().label = label;
    };
    for (const NoRunSpan& span : spans) {
        if (out.isEmpty() || span.first > out.back().last.addDays(1)) {
            close();
            out.append(span);
            labels.clear();
            seen.clear();
            more = 0;
        } else {
            out.back().last = std::max(out.back().last, span.last);
        }
        if (span.label.isEmpty() || seen.contains(span.label))
            continue;
        seen.insert(span.label);
        if (labels.size() < kLabels)
            labels.append(span.label);
        else
            ++more;
    }
    close();
    return out;
}

} // namespace

CalendarImport read(const QByteArray& text, const QDate& from, const QDate& to,
                    const std::atomic<bool>* stop)
{
    CalendarImport imported;
    const Expected<CalendarRead> module = CalendarModule::read();
    if (!module) {
        imported.problem = module.reason();
        return imported;
    }
    CalendarEvents events;
    if (!module.value()(text, from, to, stop, &events, sizeof(CalendarEvents))) {
        imported.problem = Reason(kOtherBuild);
        return imported;
    }
    if (!events.calendar) {
        imported.problem = ScheduleRules::noCalendarReason();
        return imported;
    }
    // The days of every event that meet or overlap as one.
    imported.spans = joined(std::move(events.spans));
    imported.timedEvents = events.timedEvents;
    imported.cancelledEvents = events.cancelledEvents;
    for (const CalendarEvents::Refusal& refusal : events.refused)
        imported.refused.append(CalendarRefusal{refusal.line, refusalReason(refusal)});
    imported.stopped = events.stopped;
    return imported;
}

CalendarImport readFile(const QString& path, const QDate& from, const QDate& to,
                        const std::atomic<bool>* stop)
{
    CalendarImport failed;
    // The size is looked at before a byte is read; a special file (a FIFO
    // would wait for a writer) is not opened at all.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failed.problem = ScheduleRules::notARegularFileReason();
        return failed;
    }
    if (info.size() > kMaxFileBytes) {
        failed.problem = ScheduleRules::calendarTooLargeReason(info.size());
        return failed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed.problem = Reason::verbatim(file.errorString());
        return failed;
    }
    const QByteArray text = file.read(kMaxFileBytes + 1);
    if (text.size() > kMaxFileBytes) { // it grew since
        failed.problem =
            ScheduleRules::calendarTooLargeReason(std::max<qint64>(file.size(), text.size()));
        return failed;
    }
    return read(text, from, to, stop);
}

} // namespace ScheduleCalendar
