// The rule lines of data/schedule.ini and the dates of data/no-runs.ini.
#include "schedule/ScheduleRules.h"

#include "support/DataFolder.h"

#include <QTest>

// Checks the texts of the schedule in both directions: lines are parsed into rules and day spans,
// and these are written out and parsed again. Tables of good and bad lines fix the accepted forms
// and the exact reason for a refusal. One test reads both files from a data folder made for it,
// where bad lines have to be reported with their numbers while the good ones still take effect.
class TestScheduleRules : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void badRule_data();
    void badRule();
    void noRun_data();
    void noRun();
    void filesKeepEveryBadLineWithItsLine();
    void textsReadBack();
};

namespace {
// One bit per weekday, so a set of days is the sum of its bits: Mon-Fri is 31 and the whole week
// is 127.
constexpr int kMon = 1, kTue = 2, kWed = 4, kThu = 8, kFri = 16, kSat = 32, kSun = 64;
}

void TestScheduleRules::rule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("days");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("on");
    QTest::newRow("a range of weekdays")
        << "Lab A = Mon-Fri 22:00 off"
        << "Lab A" << (kMon | kTue | kWed | kThu | kFri) << QTime(22, 0) << false;
    // The blank after the comma still belongs to the days, so the line can't simply be cut at its
    // first blanks. An hour of one digit is accepted.
    QTest::newRow("a list with a blank after the comma")
        << "Lab B = Sat, Sun 7:05 on"
        << "Lab B" << (kSat | kSun) << QTime(7, 5) << true;
    // A range may run past the end of the week: Fri, Sat, Sun and Mon give 16 + 32 + 64 + 1 = 113.
    QTest::newRow("a range across Sunday")
        << "X=Fri-Mon 00:00 OFF"
        << "X" << (kFri | kSat | kSun | kMon) << QTime(0, 0) << false;
    QTest::newRow("lists and ranges mixed, any case")
        << "Y = mon,WED-thu 23:59 On"
        << "Y" << (kMon | kWed | kThu) << QTime(23, 59) << true;
    // The last '=' separates the group from the days here; cutting at the first one would give the
    // group "a".
    QTest::newRow("a group with '=' in its name") << "a=b = Tue 12:00 off"
                                                  << "a=b" << kTue << QTime(12, 0) << false;
}

void TestScheduleRules::rule()
{
    QFETCH(QString, line);
    QFETCH(QString, group);
    QFETCH(int, days);
    QFETCH(QTime, time);
    QFETCH(bool, on);
    const Expected<ScheduleRule> rule = ScheduleRules::parseRule(line);
    // Stops here with the parser's own reason, before value() is asked of a rule that isn't there.
    QVERIFY2(rule, qPrintable(rule.reason().english()));
    QCOMPARE(rule.value().group, group);
    QCOMPARE(rule.value().days, days);
    QCOMPARE(rule.value().time, time);
    QCOMPARE(rule.value().action, on ? ScheduleAction::PowerOn : ScheduleAction::PowerOff);
}

void TestScheduleRules::badRule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no equals") << "Lab A Mon 22:00 off"
                               << "no '=' between the group and its days";
    QTest::newRow("no group") << " = Mon 22:00 off"
                              << "no group before '='";
    QTest::newRow("no action") << "Lab A = Mon 22:00"
                               << "expected days, a time (HH:MM) and off or on";
    // The reason quotes only the end of the range that is wrong, not "Mon-Fry" as a whole.
    QTest::newRow("an unknown day") << "Lab A = Mon-Fry 22:00 off"
                                    << "'Fry' is not a day (Mon, Tue, Wed, Thu, Fri, Sat, Sun)";
    QTest::newRow("an empty day in the list") << "Lab A = Mon,,Tue 22:00 off"
                                              << "'' is not a day or a range of days";
    QTest::newRow("hour 24") << "Lab A = Mon 24:00 off"
                             << "'24:00' is not a time of day (HH:MM)";
    // Minutes need both digits, unlike the hour, which may have one.
    QTest::newRow("minutes missing a digit") << "Lab A = Mon 22:0 off"
                                             << "'22:0' is not a time of day (HH:MM)";
    QTest::newRow("an unknown action") << "Lab A = Mon 22:00 reboot"
                                       << "'reboot' is not an action (off or on)";
    // The line is well formed; only the list of groups makes it fail.
    QTest::newRow("a group not in the list") << "Lab Z = Mon 22:00 off"
                                             << "there is no group 'Lab Z'";
}

void TestScheduleRules::badRule()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const QStringList groups{QStringLiteral("Lab A")};
    // With a list of groups the name is checked as well. The table of good lines parses without
    // one, so any name passes there.
    const Expected<ScheduleRule> rule = ScheduleRules::parseRule(line, &groups);
    QVERIFY(!rule);
    QCOMPARE(rule.reason().english(), reason);
}

// A good row has an empty reason and a bad row has invalid dates, so one test function can serve
// both kinds.
void TestScheduleRules::noRun_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("reason");
    QTest::newRow("one date") << "2026-12-24" << QDate(2026, 12, 24) << QDate(2026, 12, 24)
                              << QString() << QString();
    QTest::newRow("a range across the year with a label")
        << "2026-12-21..2027-01-06 Christmas break" << QDate(2026, 12, 21) << QDate(2027, 1, 6)
        << "Christmas break" << QString();
    // 2027 is not a leap year: the form is right, but the day is missing from the calendar.
    QTest::newRow("a day that does not exist") << "2027-02-29" << QDate() << QDate() << QString()
                                               << "'2027-02-29' is not a date (YYYY-MM-DD)";
    QTest::newRow("a day-first date") << "24.12.2026" << QDate() << QDate() << QString()
                                      << "'24.12.2026' is not a date (YYYY-MM-DD)";
    QTest::newRow("a range backwards") << "2027-01-06..2026-12-21" << QDate() << QDate()
                                       << QString() << "the range ends before it begins";
}

void TestScheduleRules::noRun()
{
    QFETCH(QString, line);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, label);
    QFETCH(QString, reason);
    const Expected<NoRunSpan> span = ScheduleRules::parseNoRun(line);
    // Compared first, so that an unexpected refusal shows its text. A successful parse has to give
    // an empty reason.
    QCOMPARE(span.reason().english(), reason);
    QCOMPARE(bool(span), first.isValid());
    if (span) {
        QCOMPARE(span.value().first, first);
        QCOMPARE(span.value().last, last);
        QCOMPARE(span.value().label, label);
    }
}

void TestScheduleRules::filesKeepEveryBadLineWithItsLine()
{
    DataFolder folder;
    folder.addGroup(QStringLiteral("Lab A"), {QStringLiteral("pc1")});
    // Line numbers count comments and blank lines too. The good rules stand at 2 and 6, the
    // unknown group at 4 and the impossible hour at 5.
    folder.write(QStringLiteral("data/schedule.ini"),
                 {QStringLiteral("# evenings"), QStringLiteral("Lab A = Mon-Fri 22:00 off"),
                  QString(), QStringLiteral("Lab B = Sat 14:00 off"),
                  QStringLiteral("Lab A = Sat 25:00 off"), QStringLiteral("Lab A = Mon 06:30 on")});
    folder.write(
        QStringLiteral("data/no-runs.ini"),
        {QStringLiteral("; holidays"), QStringLiteral("2026-12-24"), QStringLiteral("next week")});
    // The call takes no path, so the folder object has to be in place before it and outlive it.
    const Schedule schedule = ScheduleRules::read();
    QCOMPARE(schedule.rules.size(), 2);
    QCOMPARE(schedule.rules[0].line, 2);
    QCOMPARE(schedule.rules[1].line, 6);
    QCOMPARE(schedule.rules[1].action, ScheduleAction::PowerOn);
    QCOMPARE(schedule.noRuns.size(), 1);
    QCOMPARE(schedule.noRuns[0].line, 2);
    QStringList problems;
    // The last two texts go into a single arg() call, so a '%' followed by a digit in the line
    // from the file is not taken for a placeholder.
    for (const ScheduleProblem& problem : schedule.problems)
        problems << QStringLiteral("%1:%2: %3: %4")
                        .arg(problem.file)
                        .arg(problem.line)
                        .arg(problem.text, problem.reason.english());
    // Problems of the rules come before those of the dates. In "next week" only the first word is
    // read as a date, which is why the reason quotes just 'next'.
    QCOMPARE(problems,
             (QStringList{"data/schedule.ini:4: Lab B = Sat 14:00 off: there is no group 'Lab B'",
                          "data/schedule.ini:5: Lab A = Sat 25:00 off: '25:00' is not a time of "
                          "day (HH:MM)",
                          "data/no-runs.ini:3: next week: 'next' is not a date (YYYY-MM-DD)"}));
    QVERIFY(schedule.noRunOn(QDate(2026, 12, 24)));
    QVERIFY(!schedule.noRunOn(QDate(2026, 12, 25)));
}

void TestScheduleRules::textsReadBack()
{
    // The sets include runs, gaps, single days, the whole week and Mon with Sun, which stand at
    // opposite ends of the bits. The written form may vary, but it has to read back as the same
    // set.
    for (const int days : {kMon | kTue | kWed | kThu | kFri, kSat | kSun, kMon | kWed | kThu | kFri,
                           kMon | kSun, 127, kWed}) {
        ScheduleRule rule{0, QStringLiteral("Lab A"), days, QTime(6, 5), ScheduleAction::PowerOn};
        const Expected<ScheduleRule> back = ScheduleRules::parseRule(ScheduleRules::ruleText(rule));
        QVERIFY(back);
        QCOMPARE(back.value().days, days);
        QCOMPARE(back.value(), rule);
    }
    QCOMPARE(ScheduleRules::daysText(kMon | kTue | kWed | kThu | kFri), QStringLiteral("Mon-Fri"));
    // Two days in a row stay a list; the five of the line above become a range.
    QCOMPARE(ScheduleRules::daysText(kMon | kTue | kSat), QStringLiteral("Mon,Tue,Sat"));
    const NoRunSpan span{0, QDate(2026, 12, 21), QDate(2027, 1, 6), QStringLiteral("Break")};
    QCOMPARE(ScheduleRules::noRunText(span), QStringLiteral("2026-12-21..2027-01-06 Break"));
    QCOMPARE(ScheduleRules::parseNoRun(ScheduleRules::noRunText(span)).value(), span);
}

QTEST_GUILESS_MAIN(TestScheduleRules)
#include "TestScheduleRules.moc"
