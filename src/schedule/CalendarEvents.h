// What the calendar module makes of an iCalendar text (RFC 5545): the days
// of its all-day events and what it left out, as facts without words, which
// ScheduleCalendar turns into the import's reasons. The module, the only
// code that links libical, is loaded by CalendarModule at the first import,
// so that the program starts without it.
#pragma once

#include "schedule/ScheduleRules.h"

#include <QByteArray>
#include <QDate>
#include <QList>

#include <atomic>
#include <cstddef>
#include <optional>

struct CalendarEvents {
    // An event not taken: the line of the rule that refused it (or of its
    // BEGIN, or 0 when not known), and whether it repeats within a day (by
    // this unit) or has too many occurrences.
    struct Refusal {
        int line = 0;
        std::optional<ScheduleRules::RepeatUnit> repeatsWithinADay;
    };

    bool calendar = false;  // the text is a VCALENDAR
    QList<NoRunSpan> spans; // in date order, none twice
    int timedEvents = 0;    // events with a time of day, not taken
    int cancelledEvents = 0;
    QList<Refusal> refused; // in file order
    bool stopped = false;   // stop was set before the end
};

// The days of the all-day events of text whose days meet [from, to], and
// the occurrences of recurring ones within those bounds only. stop, when
// given, is looked at as the read goes on. size is sizeof(CalendarEvents) of
// the caller: a module built with another layout refuses (false).
using CalendarRead = bool (*)(const QByteArray& text, const QDate& from, const QDate& to,
                              const std::atomic<bool>* stop, CalendarEvents* events,
                              std::size_t size);

// The module's one exported function; the number changes whenever its
// arguments do, so that a module of another build is never called.
inline constexpr char kCalendarReadName[] = "halvern_calendar_read_1";
