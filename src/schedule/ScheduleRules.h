// The week's rules of data/schedule.ini ("Lab A = Mon-Fri 22:00 off") and the
// days without runs of data/no-runs.ini ("2026-12-21..2027-01-06"), read
// into one Schedule; a line that cannot be used is kept with its reason.
#pragma once

#include "errors/Expected.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

enum class ScheduleAction { PowerOff, PowerOn };

struct ScheduleRule {
    int line = 0; // 1-based line of data/schedule.ini
    QString group;
    int days = 0; // bit d-1 set for weekday d (1 Monday .. 7 Sunday)
    QTime time;
    ScheduleAction action = ScheduleAction::PowerOff;
    bool onDay(int dayOfWeek) const { return days & (1 << (dayOfWeek - 1)); }
    friend bool operator==(const ScheduleRule&, const ScheduleRule&) = default;
};

// A date, or a range of dates (first == last for one), on which no rule fires.
struct NoRunSpan {
    int line = 0;
    QDate first;
    QDate last;
    QString label; // the text after the dates, if any
    friend bool operator==(const NoRunSpan&, const NoRunSpan&) = default;
};

// A line that was not used, and why.
struct ScheduleProblem {
    QString file; // "data/schedule.ini" or "data/no-runs.ini"
    int line = 0;
    QString text;
    Reason reason;
    friend bool operator==(const ScheduleProblem&, const ScheduleProblem&) = default;
};

struct Schedule {
    QList<ScheduleRule> rules;
    QList<NoRunSpan> noRuns;
    QList<ScheduleProblem> problems;
    bool noRunOn(const QDate& date) const;
};

namespace ScheduleRules {

QString rulesFile();  // "data/schedule.ini"
QString noRunsFile(); // "data/no-runs.ini"

// One rule line, or why it is not a rule. groups, when given, are the
// groups of data/groups.ini: a rule for another group is refused.
Expected<ScheduleRule> parseRule(const QString& text, const QStringList* groups = nullptr);
Expected<NoRunSpan> parseNoRun(const QString& text);

// Blank lines and lines starting with '#' or ';' are comments.
Schedule parse(const QStringList& ruleLines, const QStringList& noRunLines,
               const QStringList* groups = nullptr);

// Both files of the working directory's data folder, checked against its
// group list; a missing file is an empty one. Throws IoError.
Schedule read();

// "Mon-Fri", "Sat,Sun", "Mon,Wed-Fri": the shortest text for a set of days.
QString daysText(int days);
// "off" or "on".
QString actionWord(ScheduleAction action);
// The line of data/schedule.ini for a rule.
QString ruleText(const ScheduleRule& rule);
// "2026-12-24" or "2026-12-21..2027-01-06", then the label after a blank.
QString noRunText(const NoRunSpan& span);

// The reasons of the calendar import, as parse reasons are: a file that is
// no iCalendar file, no regular file, or larger than a calendar may be; an
// event that repeats within a day, or whose occurrences before the days
// imported are too many to count.
Reason noCalendarReason();
Reason notARegularFileReason();
Reason calendarTooLargeReason(qint64 bytes);
enum class RepeatUnit { Second, Minute, Hour };
Reason repeatsTooOftenReason(RepeatUnit unit);
Reason tooManyOccurrencesReason();

// What the windows show, in the user's language (QCoreApplication::translate);
// what the console prints and the files hold stays English.
// "Mon" .. "Sun" for dayOfWeek 1 .. 7.
QString shownDayName(int dayOfWeek);
// "off" or "on".
QString shownActionWord(ScheduleAction action);

// Appends lines to a file of the data folder, made when missing (LineFile).
void appendLines(const QString& path, const QStringList& lines);

} // namespace ScheduleRules
