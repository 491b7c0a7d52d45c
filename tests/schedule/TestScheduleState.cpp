// Each slot fires once across the processes of a folder, a late one is
// reported and not run, and the window's watch waits for a run under way.
#include "schedule/ScheduleState.h"

#include "run/RunLock.h"
#include "run/RunResults.h"
#include "schedule/ScheduleRuns.h"
#include "schedule/ScheduleWatch.h"
#include "store/LineFile.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <QTest>

class TestScheduleState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstClaimStartsTheScheduleNow();
    void lateSlotIsMissedNotRun_data();
    void lateSlotIsMissedNotRun();
    void clockSetBackFiresNothingTwice();
    void clockSetBackFarGoesOnFromNow_data();
    void clockSetBackFarGoesOnFromNow();
    void watchGoesOnAfterAClockYearsAhead();
    void unreadableStateIsSaidOnce_data();
    void unreadableStateIsSaidOnce();
    void watchAndConsoleTogetherFireEachSlotOnce();
    void watchQueuesEveryPcOfTheGroup();
    void watchWaitsForTheRunLock();
    void missedGoesToLogAndSignal();

private:
    std::unique_ptr<DataFolder> m_folder;
};

namespace {

QDateTime at(int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(2026, 12, d), QTime(h, min, s));
}

} // namespace

void TestScheduleState::init()
{
    m_folder = std::make_unique<DataFolder>();
    m_folder->addGroup(QStringLiteral("Lab A"), {QStringLiteral("a1"), QStringLiteral("a2")},
                       {true, false});
    m_folder->addGroup(QStringLiteral("Lab B"), {QStringLiteral("b1")});
    m_folder->write(QStringLiteral("data/schedule.ini"),
                    {QStringLiteral("Lab A = Mon-Fri 22:00 off"),
                     QStringLiteral("Lab B = Fri 22:00 off"),
                     QStringLiteral("Lab A = Sat 07:00 on")});
}

void TestScheduleState::cleanup()
{
    m_folder.reset();
}

void TestScheduleState::firstClaimStartsTheScheduleNow()
{
    const Schedule schedule = ScheduleRules::read();
    QVERIFY(!ScheduleState::handledUntil());
    // Without a state every earlier slot is history, not missed.
    QVERIFY(ScheduleState::claim(schedule, at(18, 22, 5)).empty());
    QCOMPARE(*ScheduleState::handledUntil(), at(18, 22, 5).toUTC());
    QVERIFY(!ScheduleState::anythingDue(schedule, at(19, 6, 59)));
    QVERIFY(ScheduleState::anythingDue(schedule, at(19, 7, 0)));
}

void TestScheduleState::lateSlotIsMissedNotRun_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("due");
    QTest::addColumn<int>("missed");
    QTest::newRow("on the minute") << at(18, 22, 0) << 2 << 0;
    QTest::newRow("fifteen minutes late still fires") << at(18, 22, 15) << 2 << 0;
    QTest::newRow("a second more is missed") << at(18, 22, 15, 1) << 0 << 2;
    QTest::newRow("the next morning: the evening missed, the morning due")
        << at(19, 7, 10) << 1 << 2;
}

void TestScheduleState::lateSlotIsMissedNotRun()
{
    QFETCH(QDateTime, now);
    QFETCH(int, due);
    QFETCH(int, missed);
    const Schedule schedule = ScheduleRules::read();
    ScheduleState::claim(schedule, at(18, 21, 0));
    const ScheduleClaim claimed = ScheduleState::claim(schedule, now);
    QCOMPARE(claimed.due.size(), due);
    QCOMPARE(claimed.missed.size(), missed);
    if (missed > 0)
        QCOMPARE(ScheduleSlots::missedText(claimed.missed[0]),
                 QStringLiteral("Missed: Lab A power-off of Fri 18 Dec 22:00."));
    // Claimed once: nothing is left for anyone.
    QVERIFY(ScheduleState::claim(schedule, now).empty());
}

void TestScheduleState::clockSetBackFiresNothingTwice()
{
    const Schedule schedule = ScheduleRules::read();
    ScheduleState::claim(schedule, at(18, 21, 59));
    QCOMPARE(ScheduleState::claim(schedule, at(18, 22, 1)).due.size(), 2);
    QVERIFY(ScheduleState::claim(schedule, at(18, 21, 50)).empty());
    QVERIFY(ScheduleState::claim(schedule, at(18, 22, 2)).empty());
    QCOMPARE(*ScheduleState::handledUntil(), at(18, 22, 2).toUTC());
}

void TestScheduleState::clockSetBackFarGoesOnFromNow_data()
{
    QTest::addColumn<QDateTime>("handled");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("wasLater");
    QTest::newRow("a second back is waited for") << at(18, 21, 45, 1) << at(18, 21, 45) << false;
    QTest::newRow("fifteen minutes back are waited for")
        << at(18, 22, 0) << at(18, 21, 45) << false;
    QTest::newRow("a second more was a wrong clock") << at(18, 22, 0, 1) << at(18, 21, 45) << true;
    QTest::newRow("years ahead was a wrong clock")
        << QDateTime(QDate(2034, 5, 2), QTime(8, 0)) << at(18, 21, 45) << true;
}

void TestScheduleState::clockSetBackFarGoesOnFromNow()
{
    QFETCH(QDateTime, handled);
    QFETCH(QDateTime, now);
    QFETCH(bool, wasLater);
    const Schedule schedule = ScheduleRules::read();
    m_folder->write(QStringLiteral("data/schedule-state.ini"),
                    {QStringLiteral("handled-until=") + handled.toUTC().toString(Qt::ISODate)});
    QCOMPARE(ScheduleState::anythingDue(schedule, now), wasLater);
    const ScheduleClaim claimed = ScheduleState::claim(schedule, now);
    QCOMPARE(claimed.clockWasLater, wasLater);
    QVERIFY(claimed.due.isEmpty() && claimed.missed.isEmpty());
    QCOMPARE(*ScheduleState::handledUntil(), (wasLater ? now : handled).toUTC());
    // Said once: the next claim finds the state behind the clock again.
    QVERIFY(!ScheduleState::claim(schedule, now.addSecs(1)).clockWasLater);
    // The 22:00 slots fire when their time comes, unless a clock set back a
    // little had fired them already.
    const ScheduleClaim at22 = ScheduleState::claim(schedule, at(18, 22, 0, 30));
    QCOMPARE(at22.due.size(), wasLater || handled < at(18, 22, 0) ? 2 : 0);
}

void TestScheduleState::watchGoesOnAfterAClockYearsAhead()
{
    m_folder->write(QStringLiteral("log.txt"), {QStringLiteral("earlier run")});
    FakeClock clock(at(18, 21, 0));
    ScheduleWatch watch(clock.clock());
    QSignalSpy later(&watch, &ScheduleWatch::clockWasLater);
    QSignalSpy due(&watch, &ScheduleWatch::runsDue);
    watch.tick();
    // One look under a clock years ahead (a flat battery), then the time
    // server puts it right.
    clock.set(QDateTime(QDate(2034, 5, 2), QTime(8, 0)));
    watch.tick();
    clock.set(at(18, 21, 40));
    due.clear();
    while (watch.hasPending())
        watch.takePending();
    // Looks every ten seconds until past the next slot.
    while (clock.now() < at(18, 22, 1)) {
        watch.tick();
        clock.advanceSeconds(10);
    }
    QCOMPARE(later.size(), 1);
    const QStringList log = LineFile::readLines(m_folder->path(QStringLiteral("log.txt")));
    QCOMPARE(log.count(ScheduleState::clockWasLaterText()), 1);
    QCOMPARE(ScheduleState::clockWasLaterText(),
             QStringLiteral("The clock was later than now: the schedule goes on from now."));
    // The Fri 22:00 slot of Lab A and Lab B fires as if nothing had been.
    QCOMPARE(due.size(), 1);
    QVERIFY(watch.hasPending());
    QCOMPARE(watch.pendingRequest().retry->size(), 2);
}

void TestScheduleState::unreadableStateIsSaidOnce_data()
{
    QTest::addColumn<QStringList>("state");
    QTest::newRow("a value that is no instant") << QStringList{"handled-until=yesterday"};
    QTest::newRow("a date and time out of range")
        << QStringList{"handled-until=2026-13-45T99:99:99Z"};
    QTest::newRow("an empty value") << QStringList{"handled-until="};
    QTest::newRow("no handled-until line") << QStringList{"handled=2026-12-18T20:00:00Z"};
    QTest::newRow("an empty file") << QStringList{};
}

void TestScheduleState::unreadableStateIsSaidOnce()
{
    QFETCH(QStringList, state);
    m_folder->write(QStringLiteral("data/schedule-state.ini"), state);
    FakeClock clock(at(18, 21, 40));
    ScheduleWatch watch(clock.clock());
    QSignalSpy unreadable(&watch, &ScheduleWatch::stateUnreadable);
    QSignalSpy later(&watch, &ScheduleWatch::clockWasLater);
    QSignalSpy due(&watch, &ScheduleWatch::runsDue);
    while (clock.now() < at(18, 22, 1)) {
        watch.tick();
        clock.advanceSeconds(10);
    }
    QCOMPARE(unreadable.size(), 1);
    QCOMPARE(later.size(), 0);
    const QStringList log = LineFile::readLines(m_folder->path(QStringLiteral("log.txt")));
    QCOMPARE(log, QStringList{ScheduleState::stateUnreadableText()});
    QCOMPARE(
        ScheduleState::stateUnreadableText(),
        QStringLiteral("The schedule's state could not be read: the schedule goes on from now."));
    // The schedule goes on from the first look: the 22:00 slots fire.
    QCOMPARE(due.size(), 1);
    QCOMPARE(watch.pendingRequest().retry->size(), 2);
}

void TestScheduleState::watchAndConsoleTogetherFireEachSlotOnce()
{
    const Schedule schedule = ScheduleRules::read();
    FakeClock clock(at(18, 21, 0));
    ScheduleWatch watch(clock.clock());
    QSignalSpy due(&watch, &ScheduleWatch::runsDue);
    watch.tick();
    // The watch ticks every second; a timer's Halvern --due claims under
    // the run lock at every minute, as a second process of the folder
    // would: at 22:00 it comes just before the watch's tick, at other times
    // just after.
    QList<ScheduleSlot> byConsole;
    const auto console = [&] {
        RunLock lock;
        QVERIFY(lock.take());
        byConsole += ScheduleState::claim(schedule, clock.now()).due;
    };
    // Second by second around each slot, one jump through the night.
    while (clock.now() < at(19, 7, 2)) {
        clock.advanceSeconds(1);
        if (clock.now() == at(18, 22, 2))
            clock.set(at(19, 6, 58));
        const bool minute = clock.now().time().second() == 0;
        const bool consoleFirst = clock.now().time().hour() == 22;
        if (minute && consoleFirst)
            console();
        watch.tick();
        if (minute && !consoleFirst)
            console();
    }
    int byWatch = 0;
    while (watch.hasPending()) {
        byWatch += int(watch.pendingRequest().retry->size());
        watch.takePending();
    }
    // Fri 22:00 Lab A and Lab B by the console, Sat 07:00 Lab A by the
    // watch: each slot once.
    QCOMPARE(byConsole.size(), 2);
    QCOMPARE(byWatch, 1);
    QCOMPARE(due.size(), 1);
}

void TestScheduleState::watchQueuesEveryPcOfTheGroup()
{
    FakeClock clock(at(18, 21, 59, 59));
    ScheduleWatch watch(clock.clock());
    watch.tick();
    clock.advanceSeconds(1);
    QVERIFY(watch.tick());
    QVERIFY(watch.hasPending());
    const RunRequest request = watch.pendingRequest();
    // One run over both groups, every PC, ticked or not; options.ini's order.
    const QList<RetryGroup> groups{
        {QStringLiteral("Lab A"), {QStringLiteral("a1"), QStringLiteral("a2")}},
        {QStringLiteral("Lab B"), {QStringLiteral("b1")}}};
    QCOMPARE(*request.retry, groups);
    QVERIFY(!request.order);
    QVERIFY(!request.wakeUp);
    QVERIFY(!request.abort);
    watch.takePending();
    QVERIFY(!watch.hasPending());
    clock.set(at(19, 7, 0));
    QVERIFY(watch.tick());
    QVERIFY(watch.pendingRequest().wakeUp);
}

void TestScheduleState::watchWaitsForTheRunLock()
{
    FakeClock clock(at(18, 21, 50));
    ScheduleWatch watch(clock.clock());
    watch.tick();
    RunLock running;
    QVERIFY(running.take());
    clock.set(at(18, 22, 0));
    QVERIFY(!watch.tick());
    QVERIFY(!watch.hasPending());
    // The run ends ten minutes later: the slot fires then.
    running.release();
    clock.set(at(18, 22, 10));
    QVERIFY(watch.tick());
    QVERIFY(watch.hasPending());
}

void TestScheduleState::missedGoesToLogAndSignal()
{
    m_folder->write(QStringLiteral("log.txt"), {QStringLiteral("earlier run")});
    FakeClock clock(at(18, 21, 0));
    ScheduleWatch watch(clock.clock());
    QSignalSpy missed(&watch, &ScheduleWatch::slotsMissed);
    watch.tick();
    // The program was not running from 21:00 until the next morning.
    clock.set(at(19, 6, 0));
    QVERIFY(watch.tick());
    QVERIFY(!watch.hasPending());
    QCOMPARE(missed.size(), 1);
    QCOMPARE(missed[0][0].value<QList<ScheduleSlot>>().size(), 2);
    QCOMPARE(LineFile::readLines(m_folder->path(QStringLiteral("log.txt"))),
             QStringList({QStringLiteral("earlier run"),
                          QStringLiteral("Missed: Lab A power-off of Fri 18 Dec 22:00."),
                          QStringLiteral("Missed: Lab B power-off of Fri 18 Dec 22:00.")}));
    RunResults* results =
        ScheduleRuns::missedResults(missed[0][0].value<QList<ScheduleSlot>>(), this);
    QCOMPARE(results->total(), 2);
    QVERIFY(!results->retryable());
}

QTEST_GUILESS_MAIN(TestScheduleState)
#include "TestScheduleState.moc"
