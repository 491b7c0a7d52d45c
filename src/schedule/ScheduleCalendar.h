// Days without runs from an iCalendar file (RFC 5545): each all-day event,
// one day or several, and each occurrence of a recurring one within the days
// asked for, becomes a date or a range of dates. Events with a time of day
// and cancelled ones are left out; events that repeat within a day are
// refused with their line. The work grows with the events and the days asked
// for, not with how long ago an event began.
#pragma once

#include "errors/Reason.h"
#include "schedule/ScheduleRules.h"

#include <QByteArray>

#include <atomic>

// An event that was not imported, and why.
struct CalendarRefusal {
    int line = 0;  // 1-based line of the file where it repeats (or begins); 0: not known
    Reason reason; // a reason of ScheduleRules (repeatsTooOftenReason, ...)
    friend bool operator==(const CalendarRefusal&, const CalendarRefusal&) = default;
};

struct CalendarImport {
    QList<NoRunSpan> spans;         // in date order, none twice
    int timedEvents = 0;            // events with a time of day, not taken
    int cancelledEvents = 0;        // events and occurrences marked cancelled, not taken
    QList<CalendarRefusal> refused; // in file order
    Reason problem;                 // the file is not read as a calendar: why
    bool stopped = false;           // the read was stopped before its end
};

namespace ScheduleCalendar {

// A calendar is small; a larger file is refused unread.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// The all-day events of text whose days meet [from, to]: an event that began
// before from and still lasts is among them. A recurring event's occurrences
// are expanded within those bounds only. stop, when given, is looked at as
// the read goes on: once it is true the read ends (stopped).
CalendarImport read(const QByteArray& text, const QDate& from, const QDate& to,
                    const std::atomic<bool>* stop = nullptr);

// The same from a file. A file that cannot be read, is not a regular file or
// is larger than kMaxFileBytes is a problem.
CalendarImport readFile(const QString& path, const QDate& from, const QDate& to,
                        const std::atomic<bool>* stop = nullptr);

} // namespace ScheduleCalendar
