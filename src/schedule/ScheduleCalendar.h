// Days without runs from an iCalendar file (RFC 5545): each all-day event,
// one day or several, and each occurrence of a recurring one, becomes a date
// or a range of dates; events with a time of day are left out.
#pragma once

#include "schedule/ScheduleRules.h"

#include <QByteArray>

struct CalendarImport {
    QList<NoRunSpan> spans; // in date order
    int timedEvents = 0;    // events with a time of day, not taken
    QString problem;        // the file is no calendar: why
};

namespace ScheduleCalendar {

// The all-day events of text whose days lie in [from, to]; a recurring
// event's occurrences are expanded within those bounds.
CalendarImport read(const QByteArray& text, const QDate& from, const QDate& to);

// The same from a file. A file that cannot be read is a problem.
CalendarImport readFile(const QString& path, const QDate& from, const QDate& to);

} // namespace ScheduleCalendar
