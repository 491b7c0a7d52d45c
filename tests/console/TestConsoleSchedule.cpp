// Halvern --due through the built program after a clock that was years
// ahead or a state that cannot be read: said once on the console and in
// log.txt, and the schedule goes on from now; Halvern --schedule past years
// without runs.
#include "ConsoleProgram.h"
#include "support/DataFolder.h"

#include <QDateTime>
#include <QTest>

class TestConsoleSchedule : public QObject {
    Q_OBJECT
private slots:
    void dueAfterAClockYearsAheadGoesOnFromNow();
    void dueSaysOnceThatTheStateCouldNotBeRead();
    void scheduleLooksPastYearsWithoutRuns();
};

void TestConsoleSchedule::dueAfterAClockYearsAheadGoesOnFromNow()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {QStringLiteral("lab01")});
    data.write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab A = Mon-Sun 22:00 off")});
    // What a --due under a clock years ahead left behind.
    data.write(QStringLiteral("data/schedule-state.ini"),
               {QStringLiteral("handled-until=2034-05-02T08:00:00.000Z")});
    // A line already in the log shows that the message is added after it instead of replacing the
    // file.
    data.write(QStringLiteral("log.txt"), {QStringLiteral("earlier run")});
    const QString line =
        QStringLiteral("The clock was later than now: the schedule goes on from now.");

    // One second of slack lets a slightly earlier handled-until pass: for a start at 10:00:05.700
    // the bound is 10:00:04.700, so a value cut to 10:00:05.000 still counts as now.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const ConsoleResult first = runHalvern(data.folder(), {QStringLiteral("--due")});
    QCOMPARE(first.status, 0);
    QCOMPARE(first.outLines(), QStringList{line});
    QCOMPARE(first.err, QString());
    const QString state = QString::fromUtf8(data.read(QStringLiteral("data/schedule-state.ini")));
    // Everything after the first '=' has to parse as one time. Anything else gives an invalid
    // QDateTime, which sorts before valid ones and so fails the lower bound below.
    const QDateTime handled =
        QDateTime::fromString(state.trimmed().section(u'=', 1), Qt::ISODateWithMs);
    QVERIFY2(handled >= before && handled <= QDateTime::currentDateTimeUtc(), qPrintable(state));

    // Said once: the next look has nothing to say.
    const ConsoleResult second = runHalvern(data.folder(), {QStringLiteral("--due")});
    QCOMPARE(second.status, 0);
    QCOMPARE(second.outLines(), QStringList());
    // Comparing the whole log after both runs also proves that the second one logged nothing.
    QCOMPARE(QString::fromUtf8(data.read(QStringLiteral("log.txt")))
                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
             QStringList({QStringLiteral("earlier run"), line}));
}

void TestConsoleSchedule::dueSaysOnceThatTheStateCouldNotBeRead()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {QStringLiteral("lab01")});
    data.write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab A = Mon-Sun 22:00 off")});
    // The key is there, but month 13, day 45 and hour 99 make no time, so this is a parse failure
    // and not a clock that ran ahead.
    data.write(QStringLiteral("data/schedule-state.ini"),
               {QStringLiteral("handled-until=2026-13-45T99:99:99Z")});
    const QString line =
        QStringLiteral("The schedule's state could not be read: the schedule goes on from now.");
    const ConsoleResult first = runHalvern(data.folder(), {QStringLiteral("--due")});
    QCOMPARE(first.status, 0);
    QCOMPARE(first.outLines(), QStringList{line});
    QCOMPARE(QString::fromUtf8(data.read(QStringLiteral("log.txt")))
                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
             QStringList{line});
    const ConsoleResult second = runHalvern(data.folder(), {QStringLiteral("--due")});
    QCOMPARE(second.outLines(), QStringList());
}

void TestConsoleSchedule::scheduleLooksPastYearsWithoutRuns()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {QStringLiteral("lab01")});
    data.write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab A = Mon-Sun 22:00 off")});
    const QDate today = QDate::currentDate();
    const QDate after = today.addYears(3);
    // Both ends of the range count as days without runs: it stops the day before `after`, and the
    // first run listed must fall on `after` itself. The search therefore has to pass over more
    // than a thousand days.
    data.write(QStringLiteral("data/no-runs.ini"),
               {today.addDays(-1).toString(Qt::ISODate) + QStringLiteral("..") +
                after.addDays(-1).toString(Qt::ISODate)});
    const ConsoleResult listed = runHalvern(data.folder(), {QStringLiteral("--schedule")});
    QCOMPARE(listed.status, 0);
    // A schedule for every weekday never runs out, so 20 is where the listing stops by itself.
    QCOMPARE(listed.outLines().size(), 20);
    QCOMPARE(listed.outLines().front(),
             after.toString(Qt::ISODate) + QStringLiteral("\t22:00\tLab A\toff"));

    // None to list: standard output stays empty, standard error says why.
    data.write(QStringLiteral("data/no-runs.ini"),
               {today.addDays(-1).toString(Qt::ISODate) + QStringLiteral("..9999-12-31")});
    const ConsoleResult none = runHalvern(data.folder(), {QStringLiteral("--schedule")});
    QCOMPARE(none.status, 0);
    QCOMPARE(none.outLines(), QStringList());
    // The message names today, although the range already began yesterday.
    QCOMPARE(none.err.trimmed(),
             QStringLiteral("No runs: every day from %1 on is a day without runs.")
                 .arg(today.toString(Qt::ISODate)));
}

QTEST_GUILESS_MAIN(TestConsoleSchedule)
#include "TestConsoleSchedule.moc"
