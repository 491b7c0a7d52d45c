// The calendar import: the file's checks here, its events through the
// calendar module, which the first import loads.
#include "schedule/ScheduleCalendar.h"

#include "schedule/CalendarModule.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ScheduleCalendar {

namespace {

// The words of the schedule's own reasons, which the windows translate in
// the same context.
inline constexpr ReasonKind kNoCalendar{
    "ScheduleRules",
    QT_TRANSLATE_NOOP("ScheduleRules", "it is no iCalendar file (BEGIN:VCALENDAR)")};
inline constexpr ReasonKind kNotARegularFile{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "it is not a regular file")};
inline constexpr ReasonKind kTooLarge{
    "ScheduleRules",
    QT_TRANSLATE_NOOP("ScheduleRules",
                      "the file has %1 bytes, more than the 16 MiB a calendar may have")};
inline constexpr ReasonKind kOtherBuild{
    "ScheduleCalendar",
    QT_TRANSLATE_NOOP("ScheduleCalendar",
                      "the calendar reader of another build of the program is installed")};

QString refusalReason(const CalendarEvents::Refusal& refusal)
{
    if (refusal.repeatsWithinADay)
        return ScheduleRules::repeatsTooOftenReason(*refusal.repeatsWithinADay);
    return ScheduleRules::tooManyOccurrencesReason();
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
        imported.problem = Reason(kNoCalendar);
        return imported;
    }
    imported.spans = std::move(events.spans);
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
        failed.problem = Reason(kNotARegularFile);
        return failed;
    }
    if (info.size() > kMaxFileBytes) {
        failed.problem = Reason(kTooLarge, QString::number(info.size()));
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
            Reason(kTooLarge, QString::number(std::max<qint64>(file.size(), text.size())));
        return failed;
    }
    return read(text, from, to, stop);
}

} // namespace ScheduleCalendar
