// When the rules fire, in the local time of Europe/Berlin (TZ is set for
// this test), across a week, days without runs and both clock changes.
#include "schedule/ScheduleSlots.h"

#include <QTest>

// Checks the slots computed from schedule rules against fixed dates whose weekdays and offsets are
// known. Tests parse rule and no-run lines into a Schedule, ask ScheduleSlots for the slots of a
// window or for the next ones after an instant, and compare mainly the tab-separated lines.
// Instants go in as UTC made from Berlin wall time. initTestCase has to pass first, because calls
// that name no zone expect Berlin times. A function ending in _data fills the table for the test
// it is named after.
class TestScheduleSlots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aWeekOfRules();
    void daysWithoutRunsFireNothing();
    void clockChange_data();
    void clockChange();
    void skippedAndRepeatedHoursFireOnceAcrossTheNight();
    void nextTwentyLookPastALongBreak();
    void nextLooksPastYearsWithoutRuns_data();
    void nextLooksPastYearsWithoutRuns();
    void oneFiringPerGroupActionAndInstant();
    void listedAtTheTimeTheyFire_data();
    void listedAtTheTimeTheyFire();
    void texts();
};

namespace {

QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

// Turns Berlin wall time into a UTC instant: 14 Dec 00:00 becomes 13 Dec 23:00Z. Callers pass only
// times outside a skipped or repeated hour, where the wall time would not name exactly one
// instant.
QDateTime local(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), berlin()).toUTC();
}

Schedule scheduleOf(const QStringList& rules, const QStringList& noRuns = {})
{
    Schedule schedule = ScheduleRules::parse(rules, noRuns);
    // A rejected line could leave the schedule short of a rule and let a test pass for the wrong
    // reason, so it ends the whole program.
    if (!schedule.problems.isEmpty())
        qFatal("bad fixture line: %s", qPrintable(schedule.problems.front().reason.english()));
    return schedule;
}

// Appends the Berlin time and zone abbreviation of fireAt to each slot's line, so a wrong instant
// shows even if the line itself reads right.
QStringList lines(const QList<ScheduleSlot>& found)
{
    QStringList out;
    for (const ScheduleSlot& slot : found)
        out << ScheduleSlots::tabLine(slot) + u'\t' +
                   slot.fireAt.toTimeZone(berlin()).toString(QStringLiteral("HH:mm t"));
    return out;
}

} // namespace

// QTest runs this before the other tests and skips them when it fails, so a wrong TZ shows as one
// failure and not as shifted hours in many.
void TestScheduleSlots::initTestCase()
{
    // The system zone is what the program uses; the test runs with TZ set.
    QCOMPARE(QTimeZone::systemTimeZone().id(), QByteArray("Europe/Berlin"));
}

void TestScheduleSlots::aWeekOfRules()
{
    // Mon 14 Dec 2026 .. Sun 20 Dec 2026.
    const Schedule schedule = scheduleOf(
        {QStringLiteral("Lab A = Mon-Fri 22:00 off"), QStringLiteral("Lab A = Sat 14:00 off"),
         QStringLiteral("Lab B = Tue,Thu 06:30 on"), QStringLiteral("Lab B = Sun-Mon 22:00 off")});
    const QList<ScheduleSlot> week =
        ScheduleSlots::between(schedule, local(2026, 12, 14, 0, 0), local(2026, 12, 21, 0, 0),
                               QTimeZone::systemTimeZone());
    // Ten slots: five for Lab A's weekdays, one for its Saturday, two for Tue,Thu and two for
    // Sun-Mon. That last range runs over the end of the week, so it takes both the first and the
    // last day of this window.
    const QStringList expected{
        "2026-12-14\t22:00\tLab A\toff\t22:00 CET", "2026-12-14\t22:00\tLab B\toff\t22:00 CET",
        "2026-12-15\t06:30\tLab B\ton\t06:30 CET",  "2026-12-15\t22:00\tLab A\toff\t22:00 CET",
        "2026-12-16\t22:00\tLab A\toff\t22:00 CET", "2026-12-17\t06:30\tLab B\ton\t06:30 CET",
        "2026-12-17\t22:00\tLab A\toff\t22:00 CET", "2026-12-18\t22:00\tLab A\toff\t22:00 CET",
        "2026-12-19\t14:00\tLab A\toff\t14:00 CET", "2026-12-20\t22:00\tLab B\toff\t22:00 CET"};
    QCOMPARE(lines(week), expected);
    // The bounds: after from, up to and with to.
    QCOMPARE(
        ScheduleSlots::between(schedule, local(2026, 12, 18, 22, 0), local(2026, 12, 19, 14, 0))
            .size(),
        1);
    // Here Fri 22:00 is the upper bound and counts; above it was the lower bound and did not.
    // Windows that share a bound therefore neither lose a slot nor find it twice, which the
    // minute-by-minute tests rely on.
    QCOMPARE(
        ScheduleSlots::between(schedule, local(2026, 12, 18, 21, 59), local(2026, 12, 18, 22, 0))
            .size(),
        1);
}

void TestScheduleSlots::daysWithoutRunsFireNothing()
{
    const Schedule schedule =
        scheduleOf({QStringLiteral("Lab A = Mon-Sun 22:00 off")},
                   {QStringLiteral("2026-12-24"), QStringLiteral("2026-12-26..2027-01-01 break")});
    const QList<ScheduleSlot> found =
        ScheduleSlots::between(schedule, local(2026, 12, 22, 0, 0), local(2027, 1, 4, 0, 0));
    QStringList dates;
    for (const ScheduleSlot& slot : found)
        dates << slot.date.toString(Qt::ISODate);
    // Of 13 evenings, 24 Dec and the seven days of the range drop out, both ends of the range
    // included; 25 Dec between them still fires. The evening of 4 Jan lies after the window, which
    // ends at that day's midnight.
    QCOMPARE(dates,
             QStringList({"2026-12-22", "2026-12-23", "2026-12-25", "2027-01-02", "2027-01-03"}));
}

void TestScheduleSlots::clockChange_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("firesAtUtc");
    QTest::newRow("an hour before the skipped hour")
        << QDate(2026, 3, 29) << QTime(1, 30) << "2026-03-29T00:30:00Z";
    // Clocks jump from 02:00 to 03:00 at 01:00Z, so 02:30 does not exist on this day. It moves to
    // the jump itself, not 30 minutes past it.
    QTest::newRow("a skipped time fires at the first minute after")
        << QDate(2026, 3, 29) << QTime(2, 30) << "2026-03-29T01:00:00Z";
    QTest::newRow("the skipped hour's first minute")
        << QDate(2026, 3, 29) << QTime(2, 0) << "2026-03-29T01:00:00Z";
    // 03:00 CEST is the instant of the jump, so rules for 02:00, 02:30 and 03:00 all fire together
    // on this day.
    QTest::newRow("the first minute after the skip")
        << QDate(2026, 3, 29) << QTime(3, 0) << "2026-03-29T01:00:00Z";
    // 02:30 comes twice, at 00:30Z in summer time and at 01:30Z in winter time; the earlier one
    // counts.
    QTest::newRow("a repeated time fires at its first occurrence")
        << QDate(2026, 10, 25) << QTime(2, 30) << "2026-10-25T00:30:00Z";
    QTest::newRow("after the repeated hour")
        << QDate(2026, 10, 25) << QTime(3, 0) << "2026-10-25T02:00:00Z";
}

void TestScheduleSlots::clockChange()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, firesAtUtc);
    QCOMPARE(ScheduleSlots::fireInstant(date, time, berlin()).toString(Qt::ISODate), firesAtUtc);
}

void TestScheduleSlots::skippedAndRepeatedHoursFireOnceAcrossTheNight()
{
    const Schedule schedule = scheduleOf({QStringLiteral("Lab A = Sun 02:30 off")});
    // Minute by minute through each night, as the watch looks: one slot.
    for (const QDate night : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        // Steps are taken in UTC, so each is a real minute whatever the local clock does. Six
        // hours from 23:00 reach 06:00 in March and 04:00 in October, past both occurrences of
        // 02:30.
        QDateTime from = QDateTime(night.addDays(-1), QTime(23, 0), berlin()).toUTC();
        QList<ScheduleSlot> fired;
        for (int minute = 0; minute < 6 * 60; ++minute) {
            const QDateTime to = from.addSecs(60);
            fired += ScheduleSlots::between(schedule, from, to);
            from = to;
        }
        QCOMPARE(fired.size(), 1);
        QCOMPARE(fired[0].date, night);
        // The slot keeps the time of its rule even in March, when it fires at 03:00.
        QCOMPARE(fired[0].time, QTime(2, 30));
    }
}

void TestScheduleSlots::nextTwentyLookPastALongBreak()
{
    const Schedule schedule = scheduleOf(
        {QStringLiteral("Lab A = Mon-Fri 22:00 off"), QStringLiteral("Lab A = Mon-Fri 07:00 on")},
        {QStringLiteral("2026-12-19..2027-03-01")});
    // Called without a count, next gives twenty slots.
    const QList<ScheduleSlot> next = ScheduleSlots::next(schedule, local(2026, 12, 18, 21, 0));
    QCOMPARE(next.size(), 20);
    QCOMPARE(ScheduleSlots::tabLine(next[0]), QStringLiteral("2026-12-18\t22:00\tLab A\toff"));
    QCOMPARE(ScheduleSlots::tabLine(next[1]), QStringLiteral("2027-03-02\t07:00\tLab A\ton"));
    // 2 Mar 2027 is a Tuesday. With two slots a weekday, entries 1 to 8 run to Fri 5 Mar, 9 to 18
    // cover the week from 8 Mar, and 19 is the morning of Mon 15 Mar.
    QCOMPARE(ScheduleSlots::tabLine(next[19]), QStringLiteral("2027-03-15\t07:00\tLab A\ton"));
    // The order is by instant, not by rule: the 07:00 rule is written second but comes first on
    // each day. No two slots here share an instant, so the comparison can be strict.
    for (int i = 1; i < next.size(); ++i)
        QVERIFY(next[i - 1].fireAt < next[i].fireAt);
    // Without rules the search has to end with an empty list.
    QVERIFY(ScheduleSlots::next(scheduleOf({}), local(2026, 12, 18, 21, 0)).isEmpty());
}

void TestScheduleSlots::nextLooksPastYearsWithoutRuns_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("noRuns");
    // An empty first means that no run is expected, and why then holds the reason to compare.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("why");
    const QStringList weekdays{QStringLiteral("Lab A = Mon-Fri 22:00 off")};
    QStringList days;
    // This makes 731 closed days in a row, more than the 400 named in a reason below, yet the run
    // after them has to be found. A long closed stretch must not use up that limit.
    for (QDate day(2026, 12, 19); day <= QDate(2028, 12, 18); day = day.addDays(1))
        days << day.toString(Qt::ISODate);
    QTest::newRow("two years of days without runs, a line each")
        << weekdays << days << "2028-12-19\t22:00\tLab A\toff" << QString();
    QTest::newRow("five years without runs in one range")
        << weekdays << QStringList{"2026-12-19..2031-12-31 sabbatical"}
        << "2032-01-01\t22:00\tLab A\toff" << QString();
    // The two ranges overlap and together leave no open day up to the last date given.
    QTest::newRow("no run to the end of the calendar")
        << weekdays << QStringList{"2026-12-19..2030-01-01", "2029-06-01..9999-12-31"} << QString()
        << "No runs: every day from 2026-12-19 on is a day without runs.";
    QStringList mondays;
    // Only Mondays are closed, so open days without a rule lie between them. The list runs to the
    // end of 2031, well past 400 days, and the search gives up before it finds the first open
    // Monday.
    for (QDate day(2026, 12, 21); day.year() < 2032; day = day.addDays(7))
        mondays << day.toString(Qt::ISODate);
    QTest::newRow("every day of the rules without runs, as far as it looks")
        << QStringList{"Lab A = Mon 22:00 off"} << mondays << QString()
        << "No runs within 400 days: each day of the rules is a day without runs.";
    QTest::newRow("no rule") << QStringList{} << QStringList{} << QString()
                             << "No runs: data/schedule.ini holds no rule.";
}

void TestScheduleSlots::nextLooksPastYearsWithoutRuns()
{
    QFETCH(QStringList, rules);
    QFETCH(QStringList, noRuns);
    QFETCH(QString, first);
    QFETCH(QString, why);
    const Schedule schedule = scheduleOf(rules, noRuns);
    // An hour after Friday's 22:00 slot, so that slot is past and 19 Dec is the first day that
    // matters.
    const QDateTime from = local(2026, 12, 18, 23, 0);
    const QList<ScheduleSlot> next = ScheduleSlots::next(schedule, from);
    if (first.isEmpty()) {
        QVERIFY(next.isEmpty());
        QCOMPARE(ScheduleSlots::noNextRunReason(schedule, from).english(), why);
        return;
    }
    QCOMPARE(next.size(), 20);
    QCOMPARE(ScheduleSlots::tabLine(next.front()), first);
    for (const ScheduleSlot& slot : next)
        QVERIFY(!schedule.noRunOn(slot.date));
}

void TestScheduleSlots::oneFiringPerGroupActionAndInstant()
{
    // Lab B's 02:30 falls in the skipped hour and meets its own 03:00 rule, and both Lab C rules
    // name Monday 22:00. Each pair gives one slot, so the fifth entry is already Tuesday's. Slots
    // of one instant stay in the order of the rules, Lab B before Lab A.
    const Schedule schedule = scheduleOf(
        {QStringLiteral("Lab B = Sun 02:30 off"), QStringLiteral("Lab B = Sun 03:00 off"),
         QStringLiteral("Lab B = Sun 03:00 on"), QStringLiteral("Lab A = Sun 03:00 off"),
         QStringLiteral("Lab C = Mon 22:00 off"), QStringLiteral("Lab C = Mon-Fri 22:00 off")});
    QStringList texts;
    for (const ScheduleSlot& slot : ScheduleSlots::next(schedule, local(2026, 3, 28, 12, 0), 5))
        texts << ScheduleSlots::tabLine(slot);
    // Another action or another group at the same instant still fires.
    QCOMPARE(texts, QStringList({"2026-03-29\t03:00\tLab B\toff", "2026-03-29\t03:00\tLab B\ton",
                                 "2026-03-29\t03:00\tLab A\toff", "2026-03-30\t22:00\tLab C\toff",
                                 "2026-03-31\t22:00\tLab C\toff"}));
    // As the watch looks, minute by minute: Lab B's power-off fires once, as
    // its 03:00 rule, which is what a missed slot would name.
    const Schedule offOnly = scheduleOf(
        {QStringLiteral("Lab B = Sun 02:30 off"), QStringLiteral("Lab B = Sun 03:00 off")});
    QDateTime from = local(2026, 3, 29, 0, 0);
    QList<ScheduleSlot> fired;
    for (int minute = 0; minute < 4 * 60; ++minute, from = from.addSecs(60))
        fired += ScheduleSlots::between(offOnly, from, from.addSecs(60));
    QCOMPARE(fired.size(), 1);
    QCOMPARE(ScheduleSlots::missedText(fired.front()),
             QStringLiteral("Missed: Lab B power-off of Sun 29 Mar 03:00."));
}

void TestScheduleSlots::listedAtTheTimeTheyFire_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QStringList>("listed");
    // Lab A's 02:30 and Lab B's 02:00 both move to 03:00. Lab A then comes first because its rule
    // is written first, although its own time is later. In autumn the two instants differ and Lab
    // B leads.
    QTest::newRow("spring: the skipped hour at 03:00, in firing order")
        << local(2026, 3, 28, 12, 0)
        << QStringList{"2026-03-29\t01:30\tLab C\toff", "2026-03-29\t03:00\tLab A\toff",
                       "2026-03-29\t03:00\tLab B\toff", "2026-04-05\t01:30\tLab C\toff"};
    QTest::newRow("autumn: the repeated hour at its first occurrence")
        << local(2026, 10, 24, 12, 0)
        << QStringList{"2026-10-25\t01:30\tLab C\toff", "2026-10-25\t02:00\tLab B\toff",
                       "2026-10-25\t02:30\tLab A\toff", "2026-11-01\t01:30\tLab C\toff"};
}

void TestScheduleSlots::listedAtTheTimeTheyFire()
{
    QFETCH(QDateTime, from);
    QFETCH(QStringList, listed);
    const Schedule schedule = scheduleOf({QStringLiteral("Lab A = Sun 02:30 off"),
                                          QStringLiteral("Lab B = Sun 02:00 off"),
                                          QStringLiteral("Lab C = Sun 01:30 off")});
    QStringList texts;
    // Three slots fall on the Sunday of the change; the fourth shows that the next Sunday is back
    // to the plain times.
    for (const ScheduleSlot& slot : ScheduleSlots::next(schedule, from, 4))
        texts << ScheduleSlots::tabLine(slot);
    QCOMPARE(texts, listed);
}

void TestScheduleSlots::texts()
{
    // Built by hand, so the wording is checked apart from the search. The same action reads
    // power-off in the message and off in the tab line.
    const ScheduleSlot slot{QDate(2026, 12, 18), QTime(22, 0), QStringLiteral("Lab A"),
                            ScheduleAction::PowerOff, local(2026, 12, 18, 22, 0)};
    QCOMPARE(ScheduleSlots::missedText(slot),
             QStringLiteral("Missed: Lab A power-off of Fri 18 Dec 22:00."));
    QCOMPARE(ScheduleSlots::tabLine(slot), QStringLiteral("2026-12-18\t22:00\tLab A\toff"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestScheduleSlots)
#include "TestScheduleSlots.moc"
