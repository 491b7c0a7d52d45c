// Tests of the clock watch with a clock the test sets.
#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "schedule/ClockWatch.h"
#include "support/DataFolder.h"
#include "support/DrivenTimers.h"
#include "support/ErrorRecorder.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>

// Drives a ClockWatch with a clock that the tests set, so no test waits for a set time to come.
// init() and cleanup() build and drop the folder and the watch around each test and each table
// row. The set time is a line in data/timer.ini, which tests also rewrite while the watch runs.
// They move the clock and then call tick(), onTimer() or trayCheck(), or fire the timer by hand. A
// tick looks at the stretch of time since the last look, and one set second may start one run at
// most, whether the watch or the tray sees it first.
class TestClockWatch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tickMatches_data();
    void tickMatches();
    void neverTwiceForOneSetSecond();
    void firesAgainNextDay();
    void aNewSetTimeCountsFromTheNextTick();
    void unreadableFileIsReportedOnceAndRecovers();
    void trayCheckOnlyWhileRunningAndNeverAddsASecondRun();
    void timedRunStartsOnceThroughTimer2();
    void pauseRestartsOnlyAWatchThatRan();
    void aSetSecondDuringAPauseStillMatches();

private:
    // The line end is added here, so the row with an empty line still writes a file, one that
    // holds a line end and no time.
    void setTime(const QByteArray& line) { m_folder->writeBytes("data/timer.ini", line + "\r\n"); }
    // Times fall on 18 December 2026 unless a test passes another day, such as 19 for the next
    // morning.
    QDateTime at(int h, int m, int s, int ms = 0, int day = 18) const
    {
        return QDateTime(QDate(2026, 12, day), QTime(h, m, s, ms));
    }

    std::unique_ptr<DataFolder> m_folder;
    FakeClock m_clock;
    std::unique_ptr<ClockWatch> m_watch;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestClockWatch::init()
{
    m_folder = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
    m_clock.set(at(9, 0, 0));
    m_watch = std::make_unique<ClockWatch>();
    // The watch needs the test's clock before start(), because the time at the start is where its
    // first stretch begins.
    m_watch->setClock(m_clock.clock());
    m_errors = std::make_unique<ErrorRecorder>();
}

void TestClockWatch::cleanup()
{
    m_errors.reset();
    m_watch.reset();
    m_folder.reset();
}

void TestClockWatch::tickMatches_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QDateTime>("previousTick");
    QTest::addColumn<QDateTime>("tick");
    QTest::addColumn<bool>("fires");
    // This lambda hides the member at() and is fixed to the 18th, so the rows that begin on the
    // 17th spell out their date.
    const auto at = [](int h, int m, int s, int ms = 0) {
        return QDateTime(QDate(2026, 12, 18), QTime(h, m, s, ms));
    };
    QTest::newRow("a tick within the set second")
        << QByteArray("9:05:00 AM") << at(9, 4, 59, 400) << at(9, 5, 0, 400) << true;
    QTest::newRow("a tick a second early")
        << QByteArray("9:05:00 AM") << at(9, 4, 58, 400) << at(9, 4, 59, 400) << false;
    // The second in which the watch starts counts in full: a start at 9:05:00.4 still matches
    // 9:05:00. A start at 9:05:01.0, as in the next row, is too late.
    QTest::newRow("a watch started within the set second fires at its first tick")
        << QByteArray("9:05:00 AM") << at(9, 5, 0, 400) << at(9, 5, 1, 400) << true;
    QTest::newRow("ticks after the set second have no match")
        << QByteArray("9:05:00 AM") << at(9, 5, 1, 0) << at(9, 5, 2, 0) << false;
    QTest::newRow("a late tick after a busy spell still fires")
        << QByteArray("9:05:00 AM") << at(9, 4, 58, 900) << at(9, 5, 3, 100) << true;
    // The stretch of 50 seconds holds 9:05:00, and the tick is only 20 seconds late.
    QTest::newRow("a late tick after a short sleep still fires")
        << QByteArray("9:05:00 AM") << at(9, 4, 30) << at(9, 5, 20) << true;
    // The stretch holds 9:05:00 here too, but the tick comes 25 minutes after it, so passing the
    // set second is not enough by itself.
    QTest::newRow("a long sleep does not start a run long after its time")
        << QByteArray("9:05:00 AM") << at(8, 0, 0) << at(9, 30, 0) << false;
    QTest::newRow("PM set time in the afternoon")
        << QByteArray("12:59:00 PM") << at(12, 58, 59, 500) << at(12, 59, 0, 500) << true;
    QTest::newRow("AM set time does not match the afternoon")
        << QByteArray("9:05:00 AM") << at(21, 4, 59, 500) << at(21, 5, 0, 500) << false;
    QTest::newRow("midnight is 12:00:00 AM")
        << QByteArray("12:00:00 AM") << QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59, 500))
        << at(0, 0, 0, 500) << true;
    // The set second lies on the 17th and the tick on the 18th. A comparison with the tick's own
    // date alone would look for 23:59:59 on the 18th and miss it.
    QTest::newRow("a late tick across midnight")
        << QByteArray("11:59:59 PM") << QDateTime(QDate(2026, 12, 17), QTime(23, 59, 58, 500))
        << at(0, 0, 1, 500) << true;
    QTest::newRow("an empty line never matches")
        << QByteArray("") << at(9, 4, 59, 400) << at(9, 5, 0, 400) << false;
    // The times are those of the first row, so it is the text alone that prevents the match.
    QTest::newRow("a 24-hour text never matches")
        << QByteArray("09:05:00") << at(9, 4, 59, 400) << at(9, 5, 0, 400) << false;
}

void TestClockWatch::tickMatches()
{
    QFETCH(QByteArray, line);
    QFETCH(QDateTime, previousTick);
    QFETCH(QDateTime, tick);
    QFETCH(bool, fires);
    setTime(line);
    m_clock.set(previousTick);
    // start() marks the beginning of the stretch, so no earlier tick is needed to set up the row.
    m_watch->start();
    m_clock.set(tick);
    QCOMPARE(m_watch->tick(), fires);
}

void TestClockWatch::neverTwiceForOneSetSecond()
{
    setTime("9:05:00 AM");
    m_clock.set(at(9, 4, 59, 100));
    m_watch->start();
    // tick() returns a bool that adds 0 or 1, and the comma operator makes sure the clock is set
    // before the tick reads it.
    int fired = 0;
    // Two ticks inside the set second (the period restarted by Open Set
    // Timer), then a stop and start inside it, then a late tick.
    for (const QDateTime& t : {at(9, 5, 0, 50), at(9, 5, 0, 900)})
        fired += (m_clock.set(t), m_watch->tick());
    // A start at 9:05:00.9 would by itself count this second again, so the memory of the match has
    // to outlive stop() and start().
    m_watch->stop();
    m_watch->start();
    fired += (m_clock.set(at(9, 5, 0, 950)), m_watch->tick());
    fired += (m_clock.set(at(9, 5, 1, 950)), m_watch->tick());
    QCOMPARE(fired, 1);
}

void TestClockWatch::firesAgainNextDay()
{
    setTime("9:05:00 AM");
    m_clock.set(at(9, 4, 59, 500));
    m_watch->start();
    m_clock.set(at(9, 5, 0, 500));
    QVERIFY(m_watch->tick());
    m_clock.set(at(9, 4, 59, 500, 19));
    QVERIFY(!m_watch->tick());
    // What is remembered of a match must include its date; with the time of day alone, 9:05:00 on
    // the 19th would pass for a repeat.
    m_clock.set(at(9, 5, 0, 500, 19));
    QVERIFY(m_watch->tick());
}

void TestClockWatch::aNewSetTimeCountsFromTheNextTick()
{
    setTime("9:05:00 AM");
    m_clock.set(at(9, 5, 59, 500));
    m_watch->start();
    // The file changes after start(), and the next tick must already go by the new time without a
    // restart of the watch.
    setTime("9:06:00 AM");
    m_clock.set(at(9, 6, 0, 500));
    QVERIFY(m_watch->tick());
    // A later time set the same day runs again at that time.
    setTime("9:10:00 AM");
    m_clock.set(at(9, 9, 59, 500));
    QVERIFY(!m_watch->tick());
    m_clock.set(at(9, 10, 0, 500));
    QVERIFY(m_watch->tick());
}

void TestClockWatch::unreadableFileIsReportedOnceAndRecovers()
{
    QFile::remove("data/timer.ini");
    m_watch->start();
    // Five failing ticks may add one report only, and the watch keeps running so that it can
    // recover by itself.
    for (int i = 0; i < 5; ++i) {
        m_clock.advanceSeconds(1);
        m_watch->onTimer();
    }
    QCOMPARE(m_errors->texts(), QStringList{"File not found."});
    QVERIFY(m_watch->isRunning());
    QVERIFY(m_watch->failing());

    // The file comes back: the next tick reads it and matches as usual.
    setTime("9:00:06 AM");
    // Five steps of a second from 9:00:00 left the clock at 9:00:05, so this tick is the first one
    // to reach 9:00:06.
    m_clock.set(at(9, 0, 6, 10));
    QVERIFY(m_watch->tick());
    QVERIFY(!m_watch->failing());

    // A new failure after that is reported again, once.
    QFile::remove("data/timer.ini");
    // The good tick in between ended the first failure, so these three add exactly one report,
    // which makes two.
    for (int i = 0; i < 3; ++i) {
        m_clock.advanceSeconds(1);
        m_watch->onTimer();
    }
    QCOMPARE(m_errors->texts().size(), 2);
}

void TestClockWatch::trayCheckOnlyWhileRunningAndNeverAddsASecondRun()
{
    setTime("9:05:00 AM");
    m_clock.set(at(9, 5, 0, 300));
    QVERIFY2(!m_watch->trayCheck("9:05:00 AM"), "the tray never starts a run with the timer off");

    m_clock.set(at(9, 4, 59, 800));
    m_watch->start();
    m_clock.set(at(9, 5, 0, 300));
    // A text that does not match must not use up the set second, or the correct text in the next
    // line would be turned down.
    QVERIFY(!m_watch->trayCheck("9:04:00 AM"));
    QVERIFY(m_watch->trayCheck("9:05:00 AM"));
    QVERIFY(!m_watch->trayCheck("9:05:00 AM"));
    // The stretch from 9:04:59.8 holds the set second, so only the match noted by trayCheck()
    // keeps this tick from starting another run.
    m_clock.set(at(9, 5, 0, 800));
    QVERIFY2(!m_watch->tick(), "the watch does not add a run to the tray's");

    // The other way round: after the watch's match the tray adds nothing.
    m_clock.set(at(9, 4, 59, 900, 19));
    // The watch is still running here; start() begins a new stretch at the present time of the
    // clock, now on the 19th.
    m_watch->start();
    m_clock.set(at(9, 5, 0, 100, 19));
    QVERIFY(m_watch->tick());
    QVERIFY(!m_watch->trayCheck("9:05:00 AM"));
}

void TestClockWatch::timedRunStartsOnceThroughTimer2()
{
    // Wired as the main window wires it: a match switches Timer2 on, whose
    // tick requests the run, which switches Timer2 off as it begins.
    QTimer timer2;
    timer2.setInterval(1000);
    int runs = 0;
    // QTimer::start has several overloads, and qOverload<>() picks the one without arguments,
    // which keeps the interval set above.
    connect(m_watch.get(), &ClockWatch::matched, &timer2, qOverload<>(&QTimer::start));
    connect(&timer2, &QTimer::timeout, this, [&] {
        // Timer2 repeats, so without this stop one match would request a run every second.
        timer2.stop();
        ++runs;
    });
    setTime("9:05:00 AM");
    m_clock.set(at(9, 4, 59, 500));
    m_watch->start();
    QCOMPARE(m_watch->timer()->objectName(), QStringLiteral("Timer1"));
    QCOMPARE(m_watch->timer()->interval(), 1000);
    QSignalSpy matched(m_watch.get(), &ClockWatch::matched);
    QSignalSpy ticks(m_watch->timer(), &QTimer::timeout);
    // The clock stands still in the set second: tick after tick sees it.
    m_clock.set(at(9, 5, 0, 500));
    QVERIFY(DrivenTimers::fire(m_watch->timer()));
    QCOMPARE(matched.size(), 1);
    QVERIFY(timer2.isActive());
    QVERIFY(DrivenTimers::fire(&timer2));
    QCOMPARE(runs, 1);
    QVERIFY(!timer2.isActive());
    // The clock still shows 9:05:00.5, so three more timeouts meet the second already used and
    // must not emit matched again.
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(DrivenTimers::fire(m_watch->timer()));
    QVERIFY(ticks.size() >= 4);
    QVERIFY(!timer2.isActive());
    QCOMPARE(runs, 1);
    QCOMPARE(matched.size(), 1);
    QVERIFY(m_watch->isRunning());
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestClockWatch::pauseRestartsOnlyAWatchThatRan()
{
    m_watch->start();
    try {
        ClockWatch::Pause pause(*m_watch);
        QVERIFY(!m_watch->isRunning());
        // The exception leaves the scope while the pause is held. Its destructor runs before the
        // handler is entered, and that has to bring the watch back.
        throw IoError(ENOENT, "data/timer.ini");
    } catch (const IoError&) {
    }
    QVERIFY(m_watch->isRunning());

    m_watch->stop();
    {
        // The watch was off before this pause, so the end of the pause must leave it off.
        ClockWatch::Pause pause(*m_watch);
    }
    QVERIFY(!m_watch->isRunning());
}

// A run with a delay pauses the watch; the set second passing meanwhile
// still starts its run at the next tick. A watch the user switched off and
// on again starts afresh.
void TestClockWatch::aSetSecondDuringAPauseStillMatches()
{
    setTime("9:05:00 AM");
    m_clock.set(at(9, 4, 58));
    m_watch->start();
    m_clock.set(at(9, 4, 59));
    QVERIFY(!m_watch->tick());
    m_watch->stop();
    m_clock.set(at(9, 5, 20));
    // resume() keeps the last look at 9:04:59, so the next tick covers 9:04:59 to 9:05:21 and
    // finds 9:05:00 in it.
    m_watch->resume();
    m_clock.set(at(9, 5, 21));
    QVERIFY(m_watch->tick());

    setTime("9:06:00 AM");
    m_clock.set(at(9, 5, 59));
    QVERIFY(!m_watch->tick());
    m_watch->stop();
    m_clock.set(at(9, 6, 20));
    // start() drops the time before it: the stretch begins at 9:06:20, and 9:06:00 is lost.
    m_watch->start();
    m_clock.set(at(9, 6, 21));
    QVERIFY(!m_watch->tick());

    // A run of many PCs rests the watch for minutes: the set second it
    // passed still counts once, at the first tick after it.
    setTime("9:10:00 AM");
    m_clock.set(at(9, 7, 0));
    QVERIFY(!m_watch->tick());
    m_watch->stop();
    m_clock.set(at(9, 14, 30));
    // The stretch now runs from 9:07:00 to 9:14:31, and the set second is over four minutes old at
    // the tick. It still counts, because the watch was resumed and not started afresh.
    m_watch->resume();
    m_clock.set(at(9, 14, 31));
    QVERIFY(m_watch->tick());
    m_clock.set(at(9, 14, 32));
    QVERIFY(!m_watch->tick());
}

QTEST_GUILESS_MAIN(TestClockWatch)
#include "TestClockWatch.moc"
