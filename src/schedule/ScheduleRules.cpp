// Reading the week's rules and the days without runs.
#include "schedule/ScheduleRules.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Why a line is no rule.
inline constexpr ReasonKind kNotADayOrRange{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a day or a range of days")};
inline constexpr ReasonKind kNotADay{
    "ScheduleRules",
    QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a day (Mon, Tue, Wed, Thu, Fri, Sat, Sun)")};
inline constexpr ReasonKind kNoEquals{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "no '=' between the group and its days")};
inline constexpr ReasonKind kNoGroup{"ScheduleRules",
                                     QT_TRANSLATE_NOOP("ScheduleRules", "no group before '='")};
inline constexpr ReasonKind kUnknownGroup{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "there is no group '%1'")};
inline constexpr ReasonKind kTooFewWords{
    "ScheduleRules",
    QT_TRANSLATE_NOOP("ScheduleRules", "expected days, a time (HH:MM) and off or on")};
inline constexpr ReasonKind kNotATime{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a time of day (HH:MM)")};
inline constexpr ReasonKind kNotAnAction{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not an action (off or on)")};
inline constexpr ReasonKind kNotADateOrRange{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a date or a range of dates")};
inline constexpr ReasonKind kNotADate{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a date (YYYY-MM-DD)")};
inline constexpr ReasonKind kEndsBeforeBegins{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "the range ends before it begins")};
inline constexpr ReasonKind kNoCalendar{
    "ScheduleRules",
    QT_TRANSLATE_NOOP("ScheduleRules", "it is no iCalendar file (BEGIN:VCALENDAR)")};
inline constexpr ReasonKind kNotARegularFile{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "it is not a regular file")};
// The 16 MiB in this text repeats ScheduleCalendar::kMaxFileBytes, so the two must be changed
// together.
inline constexpr ReasonKind kCalendarTooLarge{
    "ScheduleRules",
    QT_TRANSLATE_NOOP("ScheduleRules",
                      "the file has %1 bytes, more than the 16 MiB a calendar may have")};
inline constexpr ReasonKind kRepeatsBySecond{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "the event repeats by the second")};
inline constexpr ReasonKind kRepeatsByMinute{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "the event repeats by the minute")};
inline constexpr ReasonKind kRepeatsByHour{
    "ScheduleRules", QT_TRANSLATE_NOOP("ScheduleRules", "the event repeats by the hour")};
inline constexpr ReasonKind kTooManyOccurrences{
    "ScheduleRules",
    QT_TRANSLATE_NOOP("ScheduleRules",
                      "the event has too many occurrences before the days imported")};

// T stands only in the return type, so a caller has to name it: notA<int>(...).
template <class T> Expected<T> notA(const ReasonKind& kind)
{
    return Expected<T>::failure(Reason(kind));
}

template <class T> Expected<T> notA(const ReasonKind& kind, const QString& what)
{
    return Expected<T>::failure(Reason(kind, what));
}

// The day names in the user's language, for the windows.
const char* const kShownDayNames[] = {
    QT_TRANSLATE_NOOP("ScheduleRules", "Mon"), QT_TRANSLATE_NOOP("ScheduleRules", "Tue"),
    QT_TRANSLATE_NOOP("ScheduleRules", "Wed"), QT_TRANSLATE_NOOP("ScheduleRules", "Thu"),
    QT_TRANSLATE_NOOP("ScheduleRules", "Fri"), QT_TRANSLATE_NOOP("ScheduleRules", "Sat"),
    QT_TRANSLATE_NOOP("ScheduleRules", "Sun")};

// The names as the files hold them, never translated, so that a file reads the same in every
// language. The order matters: index + 1 is the day's number, Monday 1 to Sunday 7, and daysText()
// writes from the same list.
const QStringList kDayNames{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                            QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                            QStringLiteral("Sun")};

// Case is ignored. An unknown or empty name gives 0, which parseDays() takes as the sign of a bad
// day.
int dayNumber(const QString& name)
{
    for (int day = 0; day < kDayNames.size(); ++day) {
        if (kDayNames[day].compare(name, Qt::CaseInsensitive) == 0)
            return day + 1;
    }
    return 0;
}

// "Mon-Fri,Sun" as a set of days; a range may wrap past Sunday (Fri-Mon).
Expected<int> parseDays(const QString& text)
{
    int days = 0;
    for (const QString& item : text.split(u',')) {
        const QStringList ends = item.split(u'-');
        if (ends.size() > 2 || item.isEmpty())
            return notA<int>(kNotADayOrRange, item);
        // Without a '-' the split gives one element, so front and back are the same name and a
        // single day is handled as a range of one.
        const int first = dayNumber(ends.front());
        const int last = dayNumber(ends.back());
        if (first == 0 || last == 0)
            return notA<int>(kNotADay, first == 0 ? ends.front() : ends.back());
        // Day n is bit n - 1. The step day % 7 + 1 leads from 7 back to 1, so Fri-Mon visits 5, 6,
        // 7, 1 and gives 16 + 32 + 64 + 1 = 113. The end is tested after the bit is set, so the
        // last day is included; the loop ends because both numbers are known to lie in 1 to 7.
        for (int day = first;; day = day % 7 + 1) {
            days |= 1 << (day - 1);
            if (day == last)
                break;
        }
    }
    return days;
}

bool isComment(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';');
}

QDate isoDate(const QString& text)
{
    // The pattern settles the number of digits and the separators; whether the day exists is left
    // to QDate, which gives an invalid date for 2025-02-30.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return {};
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

// Both ends of a span count as days without runs. The spans may overlap and stand in whatever
// order the file has them, so the search does not stop early at a later date.
bool Schedule::noRunOn(const QDate& date) const
{
    for (const NoRunSpan& span : noRuns) {
        if (date >= span.first && date <= span.last)
            return true;
    }
    return false;
}

namespace ScheduleRules {

QString rulesFile()
{
    return DataPaths::dataFolder() + QStringLiteral("/schedule.ini");
}

QString noRunsFile()
{
    return DataPaths::dataFolder() + QStringLiteral("/no-runs.ini");
}

Expected<ScheduleRule> parseRule(const QString& text, const QStringList* groups)
{
    // The group is everything before the last '=': the days, time and action
    // never hold one.
    const qsizetype equals = text.lastIndexOf(u'=');
    if (equals < 0)
        return notA<ScheduleRule>(kNoEquals);
    ScheduleRule rule;
    rule.group = text.left(equals).trimmed();
    if (rule.group.isEmpty())
        return notA<ScheduleRule>(kNoGroup);
    // A null groups means that the names are not checked. The comparison is case-sensitive.
    if (groups && !groups->contains(rule.group))
        return notA<ScheduleRule>(kUnknownGroup, rule.group);
    QStringList words = text.mid(equals + 1).split(u' ', Qt::SkipEmptyParts);
    // Three words leave at least one for the days after the two takeLast() calls below, which must
    // not meet an empty list.
    if (words.size() < 3)
        return notA<ScheduleRule>(kTooFewWords);
    // Action and time are taken from the end because the days may be spread over several words.
    // "Sat, Sun 22:30 off" splits into four: "off" and "22:30" are removed, and "Sat," and "Sun"
    // join to "Sat,Sun".
    const QString action = words.takeLast();
    const QString time = words.takeLast();
    // "Sat, Sun" is "Sat,Sun".
    const Expected<int> days = parseDays(words.join(QString()));
    // The reason of parseDays() is passed on as it is, since it names the item that failed.
    if (!days)
        return Expected<ScheduleRule>::failure(days.reason());
    rule.days = days.value();
    static const QRegularExpression timeShape(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = timeShape.match(time);
    // The pattern lets "7:05" through as well as "07:05", but also "24:00" and "12:75"; QTime
    // makes those invalid, so they are refused by the same test as a text of the wrong shape.
    rule.time =
        match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt()) : QTime();
    if (!rule.time.isValid())
        return notA<ScheduleRule>(kNotATime, time);
    if (action.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0)
        rule.action = ScheduleAction::PowerOff;
    else if (action.compare(QStringLiteral("on"), Qt::CaseInsensitive) == 0)
        rule.action = ScheduleAction::PowerOn;
    else
        return notA<ScheduleRule>(kNotAnAction, action);
    return rule;
}

Expected<NoRunSpan> parseNoRun(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The first blank ends the dates, and the rest is the label, which may hold blanks itself:
    // "2025-12-24..2026-01-01 Winter break" has the label "Winter break". Blanks around the ".."
    // would therefore cut the range short.
    const qsizetype blank = trimmed.indexOf(u' ');
    const QString dates = blank < 0 ? trimmed : trimmed.left(blank);
    NoRunSpan span;
    span.label = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();
    const QStringList ends = dates.split(QStringLiteral(".."));
    if (ends.size() > 2)
        return notA<NoRunSpan>(kNotADateOrRange, dates);
    // A single date is both front and back, which makes a span of one day.
    span.first = isoDate(ends.front());
    span.last = isoDate(ends.back());
    // When both ends are bad, the first is the one reported.
    if (!span.first.isValid() || !span.last.isValid())
        return notA<NoRunSpan>(kNotADate, span.first.isValid() ? ends.back() : ends.front());
    if (span.last < span.first)
        return notA<NoRunSpan>(kEndsBeforeBegins);
    return span;
}

Schedule parse(const QStringList& ruleLines, const QStringList& noRunLines,
               const QStringList* groups)
{
    // A bad line becomes a problem with its file, number and text, and the reading goes on, so one
    // mistake does not cost the other rules.
    Schedule schedule;
    for (int i = 0; i < ruleLines.size(); ++i) {
        if (isComment(ruleLines[i]))
            continue;
        if (Expected<ScheduleRule> rule = parseRule(ruleLines[i], groups)) {
            // Set here because parseRule() sees one text without its place. Comments and blank
            // lines are skipped but still counted, so the number is the one an editor shows, from
            // 1.
            rule.value().line = i + 1;
            schedule.rules.append(rule.value());
        } else {
            schedule.problems.append({rulesFile(), i + 1, ruleLines[i], rule.reason()});
        }
    }
    for (int i = 0; i < noRunLines.size(); ++i) {
        if (isComment(noRunLines[i]))
            continue;
        if (Expected<NoRunSpan> span = parseNoRun(noRunLines[i])) {
            span.value().line = i + 1;
            schedule.noRuns.append(span.value());
        } else {
            schedule.problems.append({noRunsFile(), i + 1, noRunLines[i], span.reason()});
        }
    }
    return schedule;
}

Schedule read()
{
    // A missing file counts as an empty one, so a program without a schedule has no rules and no
    // error.
    const auto linesOf = [](const QString& path) {
        return QFileInfo::exists(path) ? LineFile::readLines(path) : QStringList();
    };
    const QStringList ruleLines = linesOf(rulesFile());
    const QStringList noRunLines = linesOf(noRunsFile());
    // Without rule lines there are no group names to check, so the group list is not read and a
    // failure to read it cannot get in the way.
    if (ruleLines.isEmpty())
        return parse(ruleLines, noRunLines);
    const QStringList groups = LineFile::readListFile(DataPaths::groupList());
    return parse(ruleLines, noRunLines, &groups);
}

QString daysText(int days)
{
    QStringList parts;
    for (int day = 1; day <= 7; ++day) {
        if (!(days & (1 << (day - 1))))
            continue;
        // Finds the end of the run of set days that begins at day; bit number last belongs to day
        // last + 1. For 71 (1 + 2 + 4 + 64) the first run is 1 to 3 and the second is 7 alone,
        // which gives "Mon-Wed,Sun".
        int last = day;
        while (last < 7 && (days & (1 << last)))
            ++last;
        // A range is written from three days on; two neighbours are listed as "Mon,Tue". Runs do
        // not wrap past Sunday, so Fri-Mon comes out as "Mon,Fri-Sun", which parseDays() reads as
        // the same set.
        if (last - day >= 2)
            parts << kDayNames[day - 1] + u'-' + kDayNames[last - 1];
        else
            for (int d = day; d <= last; ++d)
                parts << kDayNames[d - 1];
        // The loop's own ++day then goes on after the run, so no day is written twice.
        day = last;
    }
    return parts.join(u',');
}

QString actionWord(ScheduleAction action)
{
    return action == ScheduleAction::PowerOn ? QStringLiteral("on") : QStringLiteral("off");
}

QString ruleText(const ScheduleRule& rule)
{
    // The four texts go into one arg() call, which replaces the markers in a single pass; in
    // chained calls a "%2" within a group name would be taken for a marker.
    return QStringLiteral("%1 = %2 %3 %4")
        .arg(rule.group, daysText(rule.days), rule.time.toString(QStringLiteral("HH:mm")),
             actionWord(rule.action));
}

QString noRunText(const NoRunSpan& span)
{
    // The form that parseNoRun() reads back: the ".." stands only between two different days, and
    // one blank comes before the label.
    QString text = span.first.toString(Qt::ISODate);
    if (span.last != span.first)
        text += QStringLiteral("..") + span.last.toString(Qt::ISODate);
    if (!span.label.isEmpty())
        text += u' ' + span.label;
    return text;
}

// The reason kinds are private to this file, so the calendar import gets its reasons through
// functions such as this one.
Reason noCalendarReason()
{
    return Reason(kNoCalendar);
}

Reason notARegularFileReason()
{
    return Reason(kNotARegularFile);
}

Reason calendarTooLargeReason(qint64 bytes)
{
    return Reason(kCalendarTooLarge, QString::number(bytes));
}

Reason repeatsTooOftenReason(RepeatUnit unit)
{
    switch (unit) {
    case RepeatUnit::Second:
        return Reason(kRepeatsBySecond);
    case RepeatUnit::Minute:
        return Reason(kRepeatsByMinute);
    // Hour leaves the switch for the return below it, so the function has a value on every path.
    case RepeatUnit::Hour:
        break;
    }
    return Reason(kRepeatsByHour);
}

Reason tooManyOccurrencesReason()
{
    return Reason(kTooManyOccurrences);
}

QString shownDayName(int dayOfWeek)
{
    // Guards the array index below; a number outside 1 to 7 gives an empty text.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QCoreApplication::translate("ScheduleRules", kShownDayNames[dayOfWeek - 1]);
}

QString shownActionWord(ScheduleAction action)
{
    // The third argument tells translators which "on" or "off" is meant. This word is for display;
    // the files take theirs from actionWord(), which parseRule() can read in every language.
    return action == ScheduleAction::PowerOn
               ? QCoreApplication::translate("ScheduleRules", "on", "a rule's action")
               : QCoreApplication::translate("ScheduleRules", "off", "a rule's action");
}

void appendLines(const QString& path, const QStringList& lines)
{
    // The file is read and written back whole, with the new lines at the end, so the lines already
    // there keep their numbers. A file that does not exist yet starts from an empty list.
    QStringList all = QFileInfo::exists(path) ? LineFile::readLines(path) : QStringList();
    all += lines;
    LineFile::writeLines(path, all);
}

} // namespace ScheduleRules
