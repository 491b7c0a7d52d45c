// Reading the week's rules and the days without runs.
#include "schedule/ScheduleRules.h"

#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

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
            *reason = QStringLiteral("'%1' is not a day or a range of days").arg(item);
            return 0;
        }
        const int first = dayNumber(ends.front());
        const int last = dayNumber(ends.back());
        if (first == 0 || last == 0) {
            *reason = QStringLiteral("'%1' is not a day (Mon, Tue, Wed, Thu, Fri, Sat, Sun)")
                          .arg(first == 0 ? ends.front() : ends.back());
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
        *reason = QStringLiteral("no '=' between the group and its days");
        return std::nullopt;
    }
    ScheduleRule rule;
    rule.group = text.left(equals).trimmed();
    if (rule.group.isEmpty()) {
        *reason = QStringLiteral("no group before '='");
        return std::nullopt;
    }
    if (groups && !groups->contains(rule.group)) {
        *reason = QStringLiteral("there is no group '%1'").arg(rule.group);
        return std::nullopt;
    }
    QStringList words = text.mid(equals + 1).split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 3) {
        *reason = QStringLiteral("expected days, a time (HH:MM) and off or on");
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
        *reason = QStringLiteral("'%1' is not a time of day (HH:MM)").arg(time);
        return std::nullopt;
    }
    if (action.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0) {
        rule.action = ScheduleAction::PowerOff;
    } else if (action.compare(QStringLiteral("on"), Qt::CaseInsensitive) == 0) {
        rule.action = ScheduleAction::PowerOn;
    } else {
        *reason = QStringLiteral("'%1' is not an action (off or on)").arg(action);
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
        *reason = QStringLiteral("'%1' is not a date or a range of dates").arg(dates);
        return std::nullopt;
    }
    span.first = isoDate(ends.front());
    span.last = isoDate(ends.back());
    if (!span.first.isValid() || !span.last.isValid()) {
        *reason = QStringLiteral("'%1' is not a date (YYYY-MM-DD)")
                      .arg(span.first.isValid() ? ends.back() : ends.front());
        return std::nullopt;
    }
    if (span.last < span.first) {
        *reason = QStringLiteral("the range ends before it begins");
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

void appendLines(const QString& path, const QStringList& lines)
{
    QStringList all = QFileInfo::exists(path) ? LineFile::readLines(path) : QStringList();
    all += lines;
    LineFile::writeLines(path, all);
}

} // namespace ScheduleRules
