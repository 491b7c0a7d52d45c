// Reading the week's rules and the days without runs.
#include "schedule/ScheduleRules.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Why a line is no rule. The English is what the console prints; the windows
// show it through shownReason(), which finds the text and its argument here.
const char* const kNotADayOrRange =
    QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a day or a range of days");
const char* const kNotADay =
    QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a day (Mon, Tue, Wed, Thu, Fri, Sat, Sun)");
const char* const kNoEquals =
    QT_TRANSLATE_NOOP("ScheduleRules", "no '=' between the group and its days");
const char* const kNoGroup = QT_TRANSLATE_NOOP("ScheduleRules", "no group before '='");
const char* const kUnknownGroup = QT_TRANSLATE_NOOP("ScheduleRules", "there is no group '%1'");
const char* const kTooFewWords =
    QT_TRANSLATE_NOOP("ScheduleRules", "expected days, a time (HH:MM) and off or on");
const char* const kNotATime =
    QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a time of day (HH:MM)");
const char* const kNotAnAction =
    QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not an action (off or on)");
const char* const kNotADateOrRange =
    QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a date or a range of dates");
const char* const kNotADate = QT_TRANSLATE_NOOP("ScheduleRules", "'%1' is not a date (YYYY-MM-DD)");
const char* const kEndsBeforeBegins =
    QT_TRANSLATE_NOOP("ScheduleRules", "the range ends before it begins");
const char* const kNoCalendar =
    QT_TRANSLATE_NOOP("ScheduleRules", "it is no iCalendar file (BEGIN:VCALENDAR)");
const char* const kNotARegularFile = QT_TRANSLATE_NOOP("ScheduleRules", "it is not a regular file");
const char* const kCalendarTooLarge = QT_TRANSLATE_NOOP(
    "ScheduleRules", "the file has %1 bytes, more than the 16 MiB a calendar may have");
const char* const kRepeatsBySecond =
    QT_TRANSLATE_NOOP("ScheduleRules", "the event repeats by the second");
const char* const kRepeatsByMinute =
    QT_TRANSLATE_NOOP("ScheduleRules", "the event repeats by the minute");
const char* const kRepeatsByHour =
    QT_TRANSLATE_NOOP("ScheduleRules", "the event repeats by the hour");
const char* const kTooManyOccurrences = QT_TRANSLATE_NOOP(
    "ScheduleRules", "the event has too many occurrences before the days imported");
const char* const kReasons[] = {
    kNotADayOrRange,   kNotADay,       kNoEquals,          kNoGroup,          kUnknownGroup,
    kTooFewWords,      kNotATime,      kNotAnAction,       kNotADateOrRange,  kNotADate,
    kEndsBeforeBegins, kNoCalendar,    kNotARegularFile,   kCalendarTooLarge, kRepeatsBySecond,
    kRepeatsByMinute,  kRepeatsByHour, kTooManyOccurrences};

// The day names in the user's language, for the windows.
const char* const kShownDayNames[] = {
    QT_TRANSLATE_NOOP("ScheduleRules", "Mon"), QT_TRANSLATE_NOOP("ScheduleRules", "Tue"),
    QT_TRANSLATE_NOOP("ScheduleRules", "Wed"), QT_TRANSLATE_NOOP("ScheduleRules", "Thu"),
    QT_TRANSLATE_NOOP("ScheduleRules", "Fri"), QT_TRANSLATE_NOOP("ScheduleRules", "Sat"),
    QT_TRANSLATE_NOOP("ScheduleRules", "Sun")};

const QStringList kDayNames{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                            QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                            QStringLiteral("Sun")};

int dayNumber(const QString& name)
{
    for (int day = 0; day < kDayNames.size(); ++day) {
        if (kDayNames[day].compare(name, Qt::CaseInsensitive) == 0)
            return day + 1;
    }
    return 0;
}

// "Mon-Fri,Sun" as a set of days; a range may wrap past Sunday (Fri-Mon).
int parseDays(const QString& text, QString* reason)
{
    int days = 0;
    for (const QString& item : text.split(u',')) {
        const QStringList ends = item.split(u'-');
        if (ends.size() > 2 || item.isEmpty()) {
            *reason = QString::fromLatin1(kNotADayOrRange).arg(item);
            return 0;
        }
        const int first = dayNumber(ends.front());
        const int last = dayNumber(ends.back());
        if (first == 0 || last == 0) {
            *reason = QString::fromLatin1(kNotADay).arg(first == 0 ? ends.front() : ends.back());
            return 0;
        }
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
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return {};
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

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

std::optional<ScheduleRule> parseRule(const QString& text, QString* reason,
                                      const QStringList* groups)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    // The group is everything before the last '=': the days, time and action
    // never hold one.
    const qsizetype equals = text.lastIndexOf(u'=');
    if (equals < 0) {
        *reason = QString::fromLatin1(kNoEquals);
        return std::nullopt;
    }
    ScheduleRule rule;
    rule.group = text.left(equals).trimmed();
    if (rule.group.isEmpty()) {
        *reason = QString::fromLatin1(kNoGroup);
        return std::nullopt;
    }
    if (groups && !groups->contains(rule.group)) {
        *reason = QString::fromLatin1(kUnknownGroup).arg(rule.group);
        return std::nullopt;
    }
    QStringList words = text.mid(equals + 1).split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 3) {
        *reason = QString::fromLatin1(kTooFewWords);
        return std::nullopt;
    }
    const QString action = words.takeLast();
    const QString time = words.takeLast();
    // "Sat, Sun" is "Sat,Sun".
    rule.days = parseDays(words.join(QString()), reason);
    if (rule.days == 0)
        return std::nullopt;
    static const QRegularExpression timeShape(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch match = timeShape.match(time);
    rule.time =
        match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt()) : QTime();
    if (!rule.time.isValid()) {
        *reason = QString::fromLatin1(kNotATime).arg(time);
        return std::nullopt;
    }
    if (action.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0) {
        rule.action = ScheduleAction::PowerOff;
    } else if (action.compare(QStringLiteral("on"), Qt::CaseInsensitive) == 0) {
        rule.action = ScheduleAction::PowerOn;
    } else {
        *reason = QString::fromLatin1(kNotAnAction).arg(action);
        return std::nullopt;
    }
    return rule;
}

std::optional<NoRunSpan> parseNoRun(const QString& text, QString* reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    const QString dates = blank < 0 ? trimmed : trimmed.left(blank);
    NoRunSpan span;
    span.label = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();
    const QStringList ends = dates.split(QStringLiteral(".."));
    if (ends.size() > 2) {
        *reason = QString::fromLatin1(kNotADateOrRange).arg(dates);
        return std::nullopt;
    }
    span.first = isoDate(ends.front());
    span.last = isoDate(ends.back());
    if (!span.first.isValid() || !span.last.isValid()) {
        *reason =
            QString::fromLatin1(kNotADate).arg(span.first.isValid() ? ends.back() : ends.front());
        return std::nullopt;
    }
    if (span.last < span.first) {
        *reason = QString::fromLatin1(kEndsBeforeBegins);
        return std::nullopt;
    }
    return span;
}

Schedule parse(const QStringList& ruleLines, const QStringList& noRunLines,
               const QStringList* groups)
{
    Schedule schedule;
    for (int i = 0; i < ruleLines.size(); ++i) {
        if (isComment(ruleLines[i]))
            continue;
        QString reason;
        if (std::optional<ScheduleRule> rule = parseRule(ruleLines[i], &reason, groups)) {
            rule->line = i + 1;
            schedule.rules.append(*rule);
        } else {
            schedule.problems.append({rulesFile(), i + 1, ruleLines[i], reason});
        }
    }
    for (int i = 0; i < noRunLines.size(); ++i) {
        if (isComment(noRunLines[i]))
            continue;
        QString reason;
        if (std::optional<NoRunSpan> span = parseNoRun(noRunLines[i], &reason)) {
            span->line = i + 1;
            schedule.noRuns.append(*span);
        } else {
            schedule.problems.append({noRunsFile(), i + 1, noRunLines[i], reason});
        }
    }
    return schedule;
}

Schedule read()
{
    const auto linesOf = [](const QString& path) {
        return QFileInfo::exists(path) ? LineFile::readLines(path) : QStringList();
    };
    const QStringList ruleLines = linesOf(rulesFile());
    const QStringList noRunLines = linesOf(noRunsFile());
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
        int last = day;
        while (last < 7 && (days & (1 << last)))
            ++last;
        if (last - day >= 2)
            parts << kDayNames[day - 1] + u'-' + kDayNames[last - 1];
        else
            for (int d = day; d <= last; ++d)
                parts << kDayNames[d - 1];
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
    return QStringLiteral("%1 = %2 %3 %4")
        .arg(rule.group, daysText(rule.days), rule.time.toString(QStringLiteral("HH:mm")),
             actionWord(rule.action));
}

QString noRunText(const NoRunSpan& span)
{
    QString text = span.first.toString(Qt::ISODate);
    if (span.last != span.first)
        text += QStringLiteral("..") + span.last.toString(Qt::ISODate);
    if (!span.label.isEmpty())
        text += u' ' + span.label;
    return text;
}

QString noCalendarReason()
{
    return QString::fromLatin1(kNoCalendar);
}

QString notARegularFileReason()
{
    return QString::fromLatin1(kNotARegularFile);
}

QString calendarTooLargeReason(qint64 bytes)
{
    return QString::fromLatin1(kCalendarTooLarge).arg(bytes);
}

QString repeatsTooOftenReason(RepeatUnit unit)
{
    switch (unit) {
    case RepeatUnit::Second:
        return QString::fromLatin1(kRepeatsBySecond);
    case RepeatUnit::Minute:
        return QString::fromLatin1(kRepeatsByMinute);
    case RepeatUnit::Hour:
        break;
    }
    return QString::fromLatin1(kRepeatsByHour);
}

QString tooManyOccurrencesReason()
{
    return QString::fromLatin1(kTooManyOccurrences);
}

QString shownReason(const QString& reason)
{
    for (const char* const english : kReasons) {
        const QString format = QString::fromLatin1(english);
        const QString shown = QCoreApplication::translate("ScheduleRules", english);
        const qsizetype hole = format.indexOf(QLatin1String("%1"));
        if (hole < 0) {
            if (reason == format)
                return shown;
            continue;
        }
        const QString before = format.left(hole);
        const QString after = format.mid(hole + 2);
        if (reason.size() >= before.size() + after.size() && reason.startsWith(before) &&
            reason.endsWith(after))
            return shown.arg(
                reason.mid(before.size(), reason.size() - before.size() - after.size()));
    }
    return reason;
}

QString shownDayName(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QCoreApplication::translate("ScheduleRules", kShownDayNames[dayOfWeek - 1]);
}

QString shownActionWord(ScheduleAction action)
{
    return action == ScheduleAction::PowerOn
               ? QCoreApplication::translate("ScheduleRules", "on", "a rule's action")
               : QCoreApplication::translate("ScheduleRules", "off", "a rule's action");
}

void appendLines(const QString& path, const QStringList& lines)
{
    QStringList all = QFileInfo::exists(path) ? LineFile::readLines(path) : QStringList();
    all += lines;
    LineFile::writeLines(path, all);
}

} // namespace ScheduleRules
