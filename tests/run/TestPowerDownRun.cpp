// Tests of the power-down run against a host that records every call, in a
// temporary working folder with its own data folder.
#include "run/PowerDownRun.h"
#include "run/RunLock.h"
#include "run/RunPlan.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/TestWorld.h"
#include "targets/PlainCheckList.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The line of forty dashes that stands above and below each heading in log.txt.
const QByteArray kRule(40, '-');

// A window stand-in: the rows of the main list, Timer1's state, and a record
// of everything the run did, in order, the world's starts and pauses among
// them. Nothing sleeps.
class RecordingHost : public RunHost {
public:
    // The tests fill in these rows and their ticks before a run, and the run reads them through
    // checkList().
    PlainCheckList rows;
    bool clockWatch = false;
    // The world writes its "start" and "pause" entries into this list too, through the journal
    // pointer set in init(). One comparison can therefore check the order of steps across both
    // objects.
    QStringList calls;

    const CheckList& checkList() const override { return rows; }
    void stopTriggers() override { calls << QStringLiteral("stop triggers"); }
    void startTrigger() override { calls << QStringLiteral("start trigger"); }
    void setGauge(int position) override { calls << QStringLiteral("gauge %1").arg(position); }
    void setStatus(const QString& text) override { calls << QStringLiteral("status ") + text; }
    bool clockWatchRunning() const override { return clockWatch; }
    // Keeps the state as well as the record: clockWatchRunning() reports the state back to the
    // run, while the entry shows when the change came.
    void setClockWatchRunning(bool running) override
    {
        clockWatch = running;
        calls << (running ? QStringLiteral("clock on") : QStringLiteral("clock off"));
    }

    // Takes the numbers out of the record in order: from "gauge 50", mid(6) skips the word and the
    // blank and leaves 50.
    QList<int> gauges() const
    {
        QList<int> values;
        for (const QString& call : calls) {
            if (call.startsWith(u"gauge "))
                values << call.mid(6).toInt();
        }
        return values;
    }
    // The entries keep their "status " prefix, so the expected texts must carry it too.
    QStringList statuses() const { return calls.filter(QRegularExpression("^status ")); }
};

// The last line gets its line end too, and an empty list gives no bytes at all: {"a", "b"} becomes
// a, CR LF, b, CR LF.
QByteArray crlf(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Relative paths go to the working folder of the test. A failed QVERIFY2 leaves this helper and
// not the test that called it: the failure is recorded and the caller goes on. The file is closed,
// and its bytes written out, when the function returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// The marker tells a file that cannot be opened from an empty one, a difference that
// nothingTicked() needs for its empty log.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A group's two files: the names, "EOF", and one state line per name.
void writeGroup(const QString& group, const QList<QByteArray>& names,
                const QList<QByteArray>& states)
{
    writeFile("data/" + group + ".ini", crlf(names) + "EOF\r\n");
    // State lines belong to names by position and get no "EOF" of their own. Tests may pass fewer
    // states than names, or none, where the rows on screen decide.
    writeFile("data/" + group + "config.ini", crlf(states));
}

// The order of the four lines is fixed: delay switch, message switch, delay text, message. A
// switch is on when its line reads "checked".
void writeOptions(const QByteArray& delayOn, const QByteArray& messageOn,
                  const QByteArray& delayText, const QByteArray& message)
{
    writeFile("data/options.ini", crlf({delayOn, messageOn, delayText, message}));
}

// The calls of one PC acted on: start, gauge, pause.
QStringList pcCalls(const QString& arguments, int gauge)
{
    // The journal joins the arguments of a start with "|". The gauge moves after the start and
    // before the pause of 100 ms.
    return {"start " + arguments, QStringLiteral("gauge %1").arg(gauge), "pause 100"};
}

// The end of a gauge pass: full, held for one pause, then back to 0.
const QStringList kFlash{"gauge 100", "pause 100", "gauge 0"};

} // namespace

// Each test writes its options, group files and rows, then drives one run or more through run() or
// runRequest(). These end all pauses by draining the world, without sleeping. The tools' ends are
// a separate matter: no outcome arrives until a test calls an entry of m_world.endings, in start
// order.
class TestPowerDownRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void groupViewPowersOffCheckedPcsOfTickedGroups();
    void pcViewAbortRunActsOnTickedPcs();
    void optionsShapeEveryCommandLine_data();
    void optionsShapeEveryCommandLine();
    void optionsAreReadAfreshAndAbortLastsOneRun();
    void nothingTicked_data();
    void nothingTicked();
    void tickedGroupWithNothingToActOn_data();
    void tickedGroupWithNothingToActOn();
    void gaugeRoundsHalfToEvenAndCarriesForward_data();
    void gaugeRoundsHalfToEvenAndCarriesForward();
    void noToolWithoutShutDownOrWithCleanProfiles_data();
    void noToolWithoutShutDownOrWithCleanProfiles();
    void pcsNotHandedToTheToolAreLoggedAndCounted_data();
    void pcsNotHandedToTheToolAreLoggedAndCounted();
    void errorEndsTheRunButClearsAbortAndResumesClock_data();
    void errorEndsTheRunButClearsAbortAndResumesClock();
    void aLogThatCannotBeWrittenIsSaidAndTheRunEndsAsAlways();
    void requestTexts();
    void outcomesArriveAfterTheWalk();
    void retryStartsExactlyTheFailedWithTheirRunsOptions();
    void retryKeepsTheRunWhole();
    void otherActionsWalkAsAPowerOffAndRetryTheSameAction_data();
    void otherActionsWalkAsAPowerOffAndRetryTheSameAction();
    void pausesEndAtDeadlinesFromTheRunsStart_data();
    void pausesEndAtDeadlinesFromTheRunsStart();
    void stopEndsBeforeTheNextPcAndLogsWhatWasDone();
    void aToolEndedBySignalIsLoggedAsNotPoweredDown();
    void aLateSignalCorrectsTheLogOnlyWhileItIsTheRunsOwn_data();
    void aLateSignalCorrectsTheLogOnlyWhileItIsTheRunsOwn();
    void powerOnSaysWhyMacsIniIsRefused();
    void powerOnWakesThePcsWithAMacAndChecksThemUntilTheyAnswer();
    void powerOnGoesByTheToolsReportNotItsWords_data();
    void powerOnGoesByTheToolsReportNotItsWords();

private:
    // Runs once with the given view; returns the host for inspection.
    void run(View view = View::Groups, const QString& currentGroup = {}, bool shutDownOn = true,
             bool cleanProfilesOn = false);

    std::unique_ptr<DataFolder> m_data;
    // Deletes the results of the run in m_run first. A test that still needs them must move m_run
    // into m_earlierRuns before calling this.
    void runRequest(RunRequest request);

    std::unique_ptr<ErrorRecorder> m_errors;
    RecordingHost m_host;
    TestWorld m_world;
    // Built on m_host and m_world and declared after them, so it is destroyed before them. Its
    // results are not deleted with it, so cleanup() and runRequest() delete them separately.
    std::unique_ptr<PowerDownRun> m_run;
    // Runs that a test replaced by a later one; their results are the test's.
    std::vector<std::unique_ptr<PowerDownRun>> m_earlierRuns;
    // Stands in for the abort flag a window would keep between runs. run() copies it into the
    // request, and the finished() signal gives back its next value.
    bool m_abortRequested = false;
};

void TestPowerDownRun::init()
{
    m_data = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
    m_errors = std::make_unique<ErrorRecorder>();
    // The defaults for every test: no delay and no message, so the countdown is 0 whatever the
    // delay text says.
    writeOptions("unchecked", "unchecked", "30 sec", "Hello");
    m_host = RecordingHost();
    m_world = TestWorld();
    // The log's time stamps read "12/18/26 9:05:00 AM".
    m_world.clock.set(QDateTime(QDate(2026, 12, 18), QTime(9, 5)));
    // This has to follow the assignment of a new TestWorld, which replaces the journal pointer
    // along with everything else. The host is assigned in place, so the address of its calls stays
    // the same.
    m_world.journal = &m_host.calls;
    m_abortRequested = false;
}

void TestPowerDownRun::cleanup()
{
    // The results have to be reached through the run, so they are deleted before the run is let
    // go.
    if (m_run)
        delete m_run->results();
    m_run.reset();
    m_earlierRuns.clear();
    m_errors.reset();
    // The folder goes last, once the runs that worked on its files are gone.
    m_data.reset();
}

// Builds a request for a fresh power-off or abort. Retries, wake-ups and other actions need more
// fields, so those tests fill in a RunRequest themselves and call runRequest().
void TestPowerDownRun::run(View view, const QString& currentGroup, bool shutDownOn,
                           bool cleanProfilesOn)
{
    RunRequest request;
    request.abort = m_abortRequested;
    request.view = view;
    request.currentGroup = currentGroup;
    request.shutDownOn = shutDownOn;
    request.cleanProfilesOn = cleanProfilesOn;
    runRequest(request);
}

void TestPowerDownRun::runRequest(RunRequest request)
{
    // After a test has moved m_run away it is null, and the earlier results are left to that test.
    if (m_run)
        delete m_run->results();
    m_run = std::make_unique<PowerDownRun>(m_host, m_world, std::move(request));
    bool ended = false;
    // The lambda refers to a local variable, so finished() has to come while this function is
    // still active. The check of ended after the drain demands just that.
    connect(m_run.get(), &PowerDownRun::finished, this, [this, &ended](bool abortStays) {
        m_abortRequested = abortStays;
        ended = true;
    });
    m_run->start();
    // start() returns at the first pause. Draining ends the pauses one after another until the
    // walk is over, while the tools it started remain without an end.
    m_world.drain();
    QVERIFY(ended);
    QVERIFY(!m_run->running());
}

void TestPowerDownRun::groupViewPowersOffCheckedPcsOfTickedGroups()
{
    writeFile("data/groups.ini", crlf({"Lab A", "Lab B", "Lab C", "EOF"}));
    writeGroup("Lab A", {"lab01", "lab02", "lab03"}, {"checked", "unchecked", "checked"});
    // Lab B gets no files at all: it is not ticked, so the run must get by without reading them.
    writeGroup("Lab C", {"c01"}, {"checked"});
    m_host.rows.setRows({{"Lab A", true}, {"Lab B", false}, {"Lab C", true}});
    m_host.clockWatch = true;

    run();

    QStringList expected{"stop triggers", "gauge 0"};
    // Two of the three PCs are marked checked, so each moves the gauge by 100 / 2 = 50. lab02
    // leaves no trace in the calls or the log.
    expected << pcCalls("-f|-k|-t|0|\\\\lab01", 50) << "status lab01";
    expected << pcCalls("-f|-k|-t|0|\\\\lab03", 100) << "status lab03";
    expected << kFlash << kFlash; // after Lab A, and after the unticked Lab B
    // A ticked group begins with the gauge at 0. Lab B had no such entry, just the flash.
    expected << "gauge 0" << pcCalls("-f|-k|-t|0|\\\\c01", 100) << "status c01" << kFlash;
    expected << "status Complete."
             << "pause 1";
    QCOMPARE(m_host.calls, expected);
    QVERIFY(m_host.clockWatch); // the delay is off: Timer1 untouched
    // The log has a heading for each ticked group, and none for Lab B.
    QCOMPARE(readFile("log.txt"),
             crlf({kRule, "Group : Lab A - 12/18/26 9:05:00 AM", kRule, "Powering Down : lab01",
                   "Powering Down : lab03", kRule, "Group : Lab C - 12/18/26 9:05:00 AM", kRule,
                   "Powering Down : c01"}));
}

void TestPowerDownRun::pcViewAbortRunActsOnTickedPcs()
{
    // The rows on screen decide, not the state file; the file gives only n.
    writeGroup("Lab A", {"lab01", "lab02", "lab03", "lab04"}, {"unchecked"});
    // Two rows are ticked, so the gauge step is 50 although the group's list names four PCs.
    m_host.rows.setRows({{"lab01", true}, {"lab02", false}, {"lab03", true}, {"lab04", false}});
    m_abortRequested = true;

    run(View::Pcs, "Lab A");

    // Unlike the group view, the PC view neither sets the gauge to 0 at the start nor shows a
    // status for each PC.
    QStringList expected{"stop triggers"};
    // An abort's command line is just "-a" and the PC: no force switch, countdown or message.
    expected << pcCalls("-a|\\\\lab01", 50) << pcCalls("-a|\\\\lab03", 100) << kFlash;
    expected << "status Complete."
             << "pause 1";
    QCOMPARE(m_host.calls, expected);
    // The request to abort is used up by this run, so the next one powers off again.
    QCOMPARE(m_abortRequested, false);
    // The heading names no group, and the lines read "Powering Down" in an abort run as well.
    QCOMPARE(readFile("log.txt"), crlf({kRule, "PC Halvern - 12/18/26 9:05:00 AM", kRule,
                                        "Powering Down : lab01", "Powering Down : lab03"}));
}

void TestPowerDownRun::optionsShapeEveryCommandLine_data()
{
    QTest::addColumn<QByteArray>("delayOn");
    QTest::addColumn<QByteArray>("messageOn");
    QTest::addColumn<QByteArray>("delayText");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("clockRunning");
    QTest::addColumn<QStringList>("arguments");
    // The expected "clock" entries in order, empty where the run must leave the watch as it found
    // it.
    QTest::addColumn<QStringList>("clockCalls");

    const QStringList pause{"clock off", "clock on"};
    QTest::newRow("delay off passes countdown 0 and leaves Timer1 alone")
        << QByteArray("unchecked") << QByteArray("unchecked") << QByteArray("45 sec")
        << QByteArray("Hi") << true << QStringList{"-f", "-k", "-t", "0", "\\\\pc1"}
        << QStringList();
    // The switch lines are compared with their case, so neither the delay of 45 nor the message
    // "Hi" reaches the tool.
    QTest::newRow("Checked with a capital C is off")
        << QByteArray("Checked") << QByteArray("Checked") << QByteArray("45 sec")
        << QByteArray("Hi") << true << QStringList{"-f", "-k", "-t", "0", "\\\\pc1"}
        << QStringList();
    QTest::newRow("45 sec gives 45 and pauses a running Timer1")
        << QByteArray("checked") << QByteArray("unchecked") << QByteArray("45 sec") << QByteArray()
        << true << QStringList{"-f", "-k", "-t", "45", "\\\\pc1"} << pause;
    // Minutes are turned into seconds: 5 * 60 = 300. There is nothing to pause here, so the run
    // must not start the watch at its end either.
    QTest::newRow("5 min gives 300; a stopped Timer1 stays stopped")
        << QByteArray("checked") << QByteArray("unchecked") << QByteArray("5 min") << QByteArray()
        << false << QStringList{"-f", "-k", "-t", "300", "\\\\pc1"} << QStringList();
    QTest::newRow("999 min gives 59940")
        << QByteArray("checked") << QByteArray("unchecked") << QByteArray("999 min") << QByteArray()
        << true << QStringList{"-f", "-k", "-t", "59940", "\\\\pc1"} << pause;
    // Both letters are units. The s alone would give 12, but the m after it makes the count
    // minutes: 12 * 60 = 720.
    QTest::newRow("the later unit letter wins")
        << QByteArray("checked") << QByteArray("unchecked") << QByteArray("12 sm") << QByteArray()
        << true << QStringList{"-f", "-k", "-t", "720", "\\\\pc1"} << pause;
    // The first five characters are "1000 ", which hold neither s nor m, so the countdown is 0.
    // The delay is still on, so Timer1 is paused all the same.
    QTest::newRow("no unit letter in the first five characters gives 0")
        << QByteArray("checked") << QByteArray("unchecked") << QByteArray("1000 min")
        << QByteArray() << true << QStringList{"-f", "-k", "-t", "0", "\\\\pc1"} << pause;
    // Blanks, the semicolon, the dollar sign and the quotes reach the tool unchanged inside one
    // list element, as no shell splits or expands them.
    QTest::newRow("message on adds it as one argument")
        << QByteArray("checked") << QByteArray("checked") << QByteArray("10 sec")
        << QByteArray("Save your work; $(now) 'please'") << false
        << QStringList{"-f", "-k", "-t", "10", "-m", "Save your work; $(now) 'please'", "\\\\pc1"}
        << QStringList();
}

void TestPowerDownRun::optionsShapeEveryCommandLine()
{
    QFETCH(QByteArray, delayOn);
    QFETCH(QByteArray, messageOn);
    QFETCH(QByteArray, delayText);
    QFETCH(QByteArray, message);
    QFETCH(bool, clockRunning);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, clockCalls);

    writeOptions(delayOn, messageOn, delayText, message);
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    // Two PCs show that the options hold for the whole run: the second command line may differ
    // from the first in its last argument alone.
    writeGroup("G", {"pc1", "pc2"}, {"checked", "checked"});
    m_host.rows.setRows({{"G", true}});
    m_host.clockWatch = clockRunning;

    run();

    QStringList second = arguments;
    second.last() = "\\\\pc2";
    QCOMPARE(m_world.starts, (QList<QStringList>{arguments, second}));
    QCOMPARE(m_host.calls.filter(QRegularExpression("^clock ")), clockCalls);
    // Paused or not, the watch ends in the state it had before the run.
    QCOMPARE(m_host.clockWatch, clockRunning);
    if (!clockCalls.isEmpty()) { // paused before anything else, resumed before the last pause
        QCOMPARE(m_host.calls.mid(0, 2), (QStringList{"stop triggers", "clock off"}));
        QCOMPARE(m_host.calls.mid(m_host.calls.size() - 2), (QStringList{"clock on", "pause 1"}));
    }
}

void TestPowerDownRun::optionsAreReadAfreshAndAbortLastsOneRun()
{
    // No state lines are needed: in the PC view the ticked row decides.
    writeGroup("G", {"pc1"}, {});
    m_host.rows.setRows({{"pc1", true}});
    m_abortRequested = true;
    run(View::Pcs, "G");
    // Rewritten between the runs, so the second run has to read the file again to arrive at 2 * 60
    // = 120. It is a power-off because the first run handed the abort flag back as false.
    writeOptions("checked", "unchecked", "2 min", "");
    run(View::Pcs, "G");
    QCOMPARE(m_world.starts,
             (QList<QStringList>{{"-a", "\\\\pc1"}, {"-f", "-k", "-t", "120", "\\\\pc1"}}));
}

void TestPowerDownRun::nothingTicked_data()
{
    // In these tables 1 stands for the group view and 2 for the PC view.
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("calls");

    // Headings in the group view belong to ticked groups. With none ticked the log is emptied and
    // nothing is written into it.
    QTest::newRow("group view leaves an empty log")
        << 1 << QByteArray()
        << QStringList{"stop triggers", "status Select Group(s) Then Click Halvern.", "pause 1"};
    // The PC view has one heading for the whole run, so it is written even when no row is ticked.
    QTest::newRow("PC view logs the heading only")
        << 2 << crlf({kRule, "PC Halvern - 12/18/26 9:05:00 AM", kRule})
        << QStringList{"stop triggers", "status Select PC(s) Then Click Halvern.", "pause 1"};
}

void TestPowerDownRun::nothingTicked()
{
    QFETCH(int, viewMode);
    QFETCH(QByteArray, log);
    QFETCH(QStringList, calls);

    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1"}, {"checked"});
    // An old log shows that even a run with nothing to do replaces it.
    writeFile("log.txt", "an earlier run\r\n");
    m_host.rows.setRows({{viewMode == 1 ? "G" : "pc1", false}});
    m_abortRequested = true; // "Abort!" with nothing ticked

    run(viewMode == 1 ? View::Groups : View::Pcs, "G");

    // There is no gauge entry and no flash: the hint takes the place of the walk, and "Complete."
    // is not shown.
    QCOMPARE(m_host.calls, calls);
    QCOMPARE(readFile("log.txt"), log);
    QCOMPARE(m_abortRequested, false);
}

void TestPowerDownRun::tickedGroupWithNothingToActOn_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("states");

    QTest::newRow("no PC marked checked")
        << crlf({"pc1", "pc2", "EOF"}) << crlf({"unchecked", "unchecked"});
    // Lines are paired by position: pc1 with "unchecked", "EOF" with "checked". The list ends at
    // "EOF", so neither that mark nor pc2 after it counts.
    QTest::newRow("checked paired with the EOF line")
        << crlf({"pc1", "EOF", "pc2"}) << crlf({"unchecked", "checked", "checked"});
    // The mark must match exactly: a capital letter or a leading blank makes it something other
    // than "checked".
    QTest::newRow("Checked with a capital C or blanks")
        << crlf({"pc1", "pc2", "EOF"}) << crlf({"Checked", " checked"});
    // A name without a state line counts as not checked, and the missing line is no error.
    QTest::newRow("state file shorter than the list")
        << crlf({"pc1", "pc2", "EOF"}) << QByteArray();
    // The state read for pc1 is the text "EOF", which is simply not "checked".
    QTest::newRow("new group's state file holding EOF") << crlf({"pc1", "EOF"}) << crlf({"EOF"});
}

void TestPowerDownRun::tickedGroupWithNothingToActOn()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, states);

    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeFile("data/G.ini", list);
    writeFile("data/Gconfig.ini", states);
    m_host.rows.setRows({{"G", true}});

    run();

    // The ticked group is still walked: the gauge starts at 0, the flash ends the pass and the run
    // completes. No PC means no gauge step between them.
    QCOMPARE(m_host.calls, (QStringList{"stop triggers", "gauge 0"} << kFlash << "status Complete."
                                                                    << "pause 1"));
    QCOMPARE(readFile("log.txt"), crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule}));
}

void TestPowerDownRun::gaugeRoundsHalfToEvenAndCarriesForward_data()
{
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("pcs");
    QTest::addColumn<QList<int>>("gauges");

    // The gauge itself clamps 102 to 100.
    QTest::newRow("3 PCs in a group") << 1 << 3 << QList<int>{0, 33, 66, 99, 100, 0};
    // 100 / 6 = 16.67 is rounded to 17 once, and that step is added for each PC, so six steps
    // reach 102. The last two values are the flash.
    QTest::newRow("6 PCs in a group overshoot to 102")
        << 1 << 6 << QList<int>{0, 17, 34, 51, 68, 85, 102, 100, 0};
    // 100 / 8 = 12.5 goes to the even neighbour 12, and eight steps end at 96. Rounding halves up
    // would give 13 and end at 104.
    QTest::newRow("8 PCs in a group round halves to even")
        << 1 << 8 << QList<int>{0, 12, 24, 36, 48, 60, 72, 84, 96, 100, 0};
    // The same steps as in the group view, but without the 0 at the start.
    QTest::newRow("8 ticked PCs in the PC view")
        << 2 << 8 << QList<int>{12, 24, 36, 48, 60, 72, 84, 96, 100, 0};
}

void TestPowerDownRun::gaugeRoundsHalfToEvenAndCarriesForward()
{
    QFETCH(int, viewMode);
    QFETCH(int, pcs);
    QFETCH(QList<int>, gauges);

    QList<QByteArray> names, states;
    for (int i = 1; i <= pcs; ++i) {
        names << "pc" + QByteArray::number(i);
        states << "checked";
        if (viewMode == 2) {
            m_host.rows.append("pc" + QString::number(i));
            // Names count from 1 and rows from 0, so pc1 is row 0.
            m_host.rows.setTicked(i - 1, true);
        }
    }
    writeGroup("G", names, states);
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    if (viewMode == 1)
        m_host.rows.setRows({{"G", true}});

    run(viewMode == 1 ? View::Groups : View::Pcs, "G");

    QCOMPARE(m_host.gauges(), gauges);
    QCOMPARE(m_world.starts.size(), pcs);
}

void TestPowerDownRun::noToolWithoutShutDownOrWithCleanProfiles_data()
{
    QTest::addColumn<bool>("checkBox1");
    QTest::addColumn<bool>("checkBox2");
    // Both boxes are ticked here: Clean Profiles keeps the tool from starting even though Shut
    // Down is on.
    QTest::newRow("Clean Profiles ticked") << true << true;
    QTest::newRow("Shut Down not ticked") << false << false;
}

void TestPowerDownRun::noToolWithoutShutDownOrWithCleanProfiles()
{
    QFETCH(bool, checkBox1);
    QFETCH(bool, checkBox2);

    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc2"}, {"checked", "checked"});
    m_host.rows.setRows({{"G", true}});

    run(View::Groups, {}, checkBox1, checkBox2);

    // The pace, gauge and statuses are those of a power-off, with the "start" entries left out.
    QStringList expected{"stop triggers", "gauge 0",   "gauge 50",  "pause 100",
                         "status pc1",    "gauge 100", "pause 100", "status pc2"};
    expected << kFlash << "status Complete."
             << "pause 1";
    QCOMPARE(m_host.calls, expected);
    // Each PC leaves an empty line in the log where its "Powering Down" line would stand, so two
    // PCs give two empty lines.
    QCOMPARE(readFile("log.txt"), crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule, "", ""}));
}

void TestPowerDownRun::pcsNotHandedToTheToolAreLoggedAndCounted_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("startFailure");
    // Counts the attempts, including those the world refused. A PC turned down for its name or
    // message is not attempted.
    QTest::addColumn<int>("starts");
    QTest::addColumn<QList<QByteArray>>("pcLines");
    QTest::addColumn<QString>("status");

    // Two attempts for three PCs: "pc 2" is turned down for its name before the tool is tried, and
    // the other two fail at the start.
    QTest::newRow("tool missing")
        << false << QByteArray("Bye") << QStringLiteral("data/poweroff is missing") << 2
        << QList<QByteArray>{"Not Powered Down : pc1 (data/poweroff is missing)",
                             "Not Powered Down : pc 2 (PC name holds a blank)",
                             "Not Powered Down : pc3 (data/poweroff is missing)"}
        << QStringLiteral("Complete. 0 of 3 accepted, 3 not started: see Results.");
    QTest::newRow("PC name refused, the others started")
        << false << QByteArray("Bye") << QString() << 2
        << QList<QByteArray>{"Powering Down : pc1",
                             "Not Powered Down : pc 2 (PC name holds a blank)",
                             "Powering Down : pc3"}
        << QStringLiteral("Complete. 0 of 3 accepted, 1 not started, 2 waiting.");
    // The message concerns all PCs, so none is started. "pc 2" still gets the reason about its
    // name, which therefore goes before the message.
    QTest::newRow("message with a double quote starts no PC")
        << false << QByteArray("say \"now\"") << QString() << 0
        << QList<QByteArray>{"Not Powered Down : pc1 (message holds a double quote)",
                             "Not Powered Down : pc 2 (PC name holds a blank)",
                             "Not Powered Down : pc3 (message holds a double quote)"}
        << QStringLiteral("Complete. 0 of 3 accepted, 3 not started: see Results.");
    // The command line of an abort carries no message, so its double quote does not matter. The
    // blank in the name still does.
    QTest::newRow("the message does not stop an abort run")
        << true << QByteArray("say \"now\"") << QString() << 2
        << QList<QByteArray>{"Powering Down : pc1",
                             "Not Powered Down : pc 2 (PC name holds a blank)",
                             "Powering Down : pc3"}
        << QStringLiteral("Complete. 0 of 3 accepted, 1 not started, 2 waiting.");
}

void TestPowerDownRun::pcsNotHandedToTheToolAreLoggedAndCounted()
{
    QFETCH(bool, abort);
    QFETCH(QByteArray, message);
    QFETCH(QString, startFailure);
    QFETCH(int, starts);
    QFETCH(QList<QByteArray>, pcLines);
    QFETCH(QString, status);

    writeOptions("unchecked", "checked", "30 sec", message);
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc 2", "pc3"}, {"checked", "checked", "checked"});
    m_host.rows.setRows({{"G", true}});
    // An empty text means that starts succeed, so the world's own refuse is left alone.
    if (!startFailure.isEmpty())
        m_world.refuse = [startFailure](const QStringList&) {
            return Reason::verbatim(startFailure);
        };
    m_abortRequested = abort;

    run();

    QCOMPARE(m_world.starts.size(), starts);
    QCOMPARE(readFile("log.txt"),
             crlf(QList<QByteArray>{kRule, "Group : G - 12/18/26 9:05:00 AM", kRule} + pcLines));
    // The walk shows the same statuses whether or not a PC was started. How many were is told by
    // the results' summary.
    QCOMPARE(m_host.statuses(),
             (QStringList{"status pc1", "status pc 2", "status pc3", "status Complete."}));
    // Not started counts as failed; the started PCs wait for their tools.
    QCOMPARE(m_run->results()->summaryText(), status);
    // A PC that was not started moves the gauge as well: three PCs give steps of 33.
    QCOMPARE(m_host.gauges(), (QList<int>{0, 33, 66, 99, 100, 0}));
}

void TestPowerDownRun::errorEndsTheRunButClearsAbortAndResumesClock_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("starts");
    // Tells whether the run got far enough to pause the watch. The options are read before that,
    // so their errors come too early for a pause. The group files are read after it.
    QTest::addColumn<bool>("clockPaused");

    QTest::newRow("options file missing")
        << "rm data/options.ini" << 1 << "File not found" << 0 << false;
    // The count holds the letter O in place of a zero, and the error repeats the text as it was
    // read.
    QTest::newRow("delay count not a number")
        << "delay" << 1 << "'1O' is not a valid integer value" << 0 << false;
    QTest::newRow("group list missing")
        << "rm data/groups.ini" << 1 << "File not found" << 0 << true;
    // The files of a group are read when its turn comes, so the PC of the first group has already
    // been started when this error ends the run.
    QTest::newRow("second ticked group's list missing")
        << "rm data/Two.ini" << 1 << "File not found" << 1 << true;
    QTest::newRow("second ticked group's state file missing")
        << "rm data/Twoconfig.ini" << 1 << "File not found" << 1 << true;
    // Ends with a status text naming the group instead of an error box.
    QTest::newRow("group name that would leave the data folder")
        << "escape" << 1 << "" << 1 << true;
    // The rows decide which PCs are acted on, yet the group's list is read as well, so its absence
    // ends the run before any start.
    QTest::newRow("PC view of a group whose list is missing")
        << "rm data/One.ini" << 2 << "File not found" << 0 << true;
}

// log.txt is the run's record, as results.csv is: one that cannot be
// written ends nothing early; the run says which file, in one line.
void TestPowerDownRun::aLogThatCannotBeWrittenIsSaidAndTheRunEndsAsAlways()
{
    writeOptions("checked", "unchecked", "10 sec", "");
    writeFile("data/groups.ini", crlf({"One", "Two", "EOF"}));
    writeGroup("One", {"a1"}, {"checked"});
    writeGroup("Two", {"b1"}, {"checked"});
    writeFile("log.txt", "an earlier run\r\n");
    // The file stays readable but cannot be opened for writing. Permission bits do not bind root,
    // so this step counts on an ordinary user.
    QVERIFY(QFile::setPermissions("log.txt", QFileDevice::ReadOwner));
    m_host.rows.setRows({{"One", true}, {"Two", true}});
    m_host.clockWatch = true;

    run(View::Groups, "One");

    // The problem is told by logProblem() and raises no error box.
    QCOMPARE(m_errors->take(), QStringList());
    QCOMPARE(m_world.starts.size(), 2);
    QCOMPARE(m_host.statuses().last(), QStringLiteral("status Complete."));
    QCOMPARE(m_run->logProblem().english(),
             QStringLiteral("log.txt could not be written: File access denied."));
    QVERIFY(m_host.clockWatch);
    // The old text is still there in full: nothing was cut off before the write failed.
    QCOMPARE(readFile("log.txt"), QByteArray("an earlier run\r\n"));
}

void TestPowerDownRun::errorEndsTheRunButClearsAbortAndResumesClock()
{
    QFETCH(QString, breakage);
    QFETCH(int, viewMode);
    QFETCH(QString, error);
    QFETCH(int, starts);
    QFETCH(bool, clockPaused);

    // Just the "delay" row gets the count with a letter in it. The delay is on in all rows, since
    // the run touches the watch only then.
    writeOptions("checked", "unchecked", breakage == "delay" ? "1O sec" : "10 sec", "");
    writeFile("data/groups.ini", crlf({"One", "Two", "EOF"}));
    writeGroup("One", {"a1"}, {"checked"});
    writeGroup("Two", {"b1"}, {"checked"});
    writeFile("log.txt", "an earlier run\r\n");
    m_host.rows.setRows({{"One", true}, {"Two", true}});
    if (viewMode == 2)
        m_host.rows.setRows({{"a1", true}});
    // The rest of the row's text after "rm " is the path to remove.
    if (breakage.startsWith("rm "))
        QVERIFY(QFile::remove(breakage.mid(3)));
    if (breakage == "escape") {
        // A hand-edited list naming a group outside the data folder, whose
        // files really exist there.
        writeFile("data/groups.ini", crlf({"One", "../Two", "EOF"}));
        // These files lie beside the data folder, where the name "../Two" leads. With them in
        // place, a missing file cannot be what stops the run.
        writeFile("Two.ini", "b1\r\nEOF\r\n");
        writeFile("Twoconfig.ini", "checked\r\n");
        m_host.rows.setRows({{"One", true}, {"../Two", true}});
    }
    m_host.clockWatch = true;
    // Set together with the running watch, so that each row shows both being put right after an
    // early end.
    m_abortRequested = true;

    run(viewMode == 1 ? View::Groups : View::Pcs, "One");

    // The error box adds a full stop to the message. An empty error in the table means that no box
    // may appear.
    QCOMPARE(m_errors->take(), error.isEmpty() ? QStringList() : QStringList{error + u'.'});
    if (breakage == "escape")
        QCOMPARE(m_host.statuses().last(),
                 QStringLiteral("status Cannot Use Group : ../Two. A group name cannot hold any of "
                                "\\ / : * ? \" < > |."));
    QCOMPARE(m_world.starts.size(), starts);
    QCOMPARE(m_abortRequested, false);
    QVERIFY(m_host.clockWatch);
    const QStringList clockCalls =
        clockPaused ? QStringList{"clock off", "clock on"} : QStringList();
    QCOMPARE(m_host.calls.filter(QRegularExpression("^clock ")), clockCalls);
    QCOMPARE(m_host.calls.first(), QStringLiteral("stop triggers"));
    QVERIFY(m_host.statuses().filter("Complete.").isEmpty());
    // A run ended by an error leaves the old log as it was, even in the rows where one PC had been
    // started.
    QCOMPARE(readFile("log.txt"), QByteArray("an earlier run\r\n"));
}

void TestPowerDownRun::requestTexts()
{
    QCOMPARE(runRequestedText(false), QStringLiteral("Powering Down.."));
    QCOMPARE(runRequestedText(true), QStringLiteral("Aborting Halvern.."));
}

void TestPowerDownRun::outcomesArriveAfterTheWalk()
{
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc2"}, {"checked", "checked"});
    m_host.rows.setRows({{"G", true}});
    run();
    RunResults* results = m_run->results();
    QCOMPARE(m_host.statuses().last(), QStringLiteral("status Complete."));
    // The walk is over, but both tools are still running, so both PCs count as waiting.
    QCOMPARE(results->summaryText(), QStringLiteral("Complete. 0 of 2 accepted, 2 waiting."));
    QCOMPARE(m_world.endings.size(), 2);
    // Ended in reverse order on purpose: each ending belongs to its own start, so the outcome must
    // land in the row of its PC and not in the order of arrival.
    m_world.endings[1](ToolEnd{false, 1, "pc2: not reachable: Connection refused"});
    m_world.endings[0](ToolEnd{false, 0, "pc1: power-off now requested"});
    QCOMPARE(results->rows().at(0).outcome, Outcome::Accepted);
    QCOMPARE(results->rows().at(1).detail.english(),
             QStringLiteral("pc2: not reachable: Connection refused"));
    QCOMPARE(results->rows().at(0).action.english(), QStringLiteral("Power off now"));
    QCOMPARE(results->summaryText(),
             QStringLiteral("Complete. 1 of 2 accepted, 1 failed: see Results."));
}

void TestPowerDownRun::retryStartsExactlyTheFailedWithTheirRunsOptions()
{
    writeOptions("checked", "checked", "45 sec", "Bye");
    writeFile("data/groups.ini", crlf({"G", "H", "EOF"}));
    // The blank in "pc 4" keeps it from being started, so the run starts four tools for five PCs.
    writeGroup("G", {"pc1", "pc2", "pc3", "pc 4"}, {"checked", "checked", "checked", "checked"});
    writeGroup("H", {"h1"}, {"checked"});
    m_host.rows.setRows({{"G", true}, {"H", true}});
    run();
    m_world.endings[0](ToolEnd{false, 0, "pc1: ok"});
    m_world.endings[1](ToolEnd{false, 1, "pc2: not reachable"});
    m_world.endings[2](ToolEnd{false, 2, "pc3: settings refused"});
    // Index 3 is h1 and not "pc 4", which had no start and so has no ending.
    m_world.endings[3](ToolEnd{true, 9, ""});
    RunResults* first = m_run->results();
    const QList<RetryGroup> targets = first->retryTargets();
    // Retried are the PC that failed (pc2), the one not started ("pc 4") and the one whose tool
    // died of a signal (h1). pc1 was accepted, and pc3, whose settings were refused, is left out.
    QCOMPARE(targets, (QList<RetryGroup>{{"G", {"pc2", "pc 4"}}, {"H", {"h1"}}}));

    // The options of the first run hold, whatever the file says now.
    writeOptions("unchecked", "unchecked", "5 min", "");
    // The list of targets names the PCs, and the order of the first run brings its options along.
    // The rows on screen and their ticks play no part.
    RunRequest retry{false, View::Groups, {}, true, false, targets, m_run->order()};
    const RunResults* kept = first;
    // The move leaves m_run null, so runRequest() does not delete the first results while this
    // test still holds them.
    m_earlierRuns.push_back(std::move(m_run)); // its results stay with this test
    m_world.starts.clear();
    m_host.calls.clear();
    runRequest(retry);
    delete kept;
    QCOMPARE(m_world.starts, (QList<QStringList>{{"-f", "-k", "-t", "45", "-m", "Bye", "\\\\pc2"},
                                                 {"-f", "-k", "-t", "45", "-m", "Bye", "\\\\h1"}}));
    QCOMPARE(readFile("log.txt"),
             crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule, "Powering Down : pc2",
                   "Not Powered Down : pc 4 (PC name holds a blank)", kRule,
                   "Group : H - 12/18/26 9:05:00 AM", kRule, "Powering Down : h1"}));
    // Without retryInto the retry gets results of its own, with just the three retried PCs.
    QCOMPARE(m_run->results()->total(), 3);
    QCOMPARE(m_run->results()->rows().at(0).action.english(), QStringLiteral("Power off in 45 s"));
    // Paced as any run: a gauge pass per group, the flash after each.
    QCOMPARE(m_host.gauges(), (QList<int>{0, 50, 100, 100, 0, 0, 100, 100, 0}));
}

void TestPowerDownRun::otherActionsWalkAsAPowerOffAndRetryTheSameAction_data()
{
    // The action travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("toolSwitch");
    QTest::addColumn<QString>("actionText");
    QTest::newRow("restart") << int(PowerAction::Restart) << "-r"
                             << "Restart in 5 min";
    QTest::newRow("sleep") << int(PowerAction::Sleep) << "-s"
                           << "Sleep in 5 min";
    QTest::newRow("log off") << int(PowerAction::LogOff) << "-l"
                             << "Log off in 5 min";
}

void TestPowerDownRun::otherActionsWalkAsAPowerOffAndRetryTheSameAction()
{
    QFETCH(int, action);
    QFETCH(QString, toolSwitch);
    QFETCH(QString, actionText);
    writeOptions("checked", "checked", "5 min", "Bye");
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc2", "pc3"}, {"checked", "checked", "checked"});
    m_host.rows.setRows({{"G", true}});
    RunRequest request;
    request.action = PowerAction(action);
    runRequest(request);
    QCOMPARE(m_world.starts.size(), 3);
    // The action's switch takes the place of "-k". Countdown and message are passed as for a
    // power-off: 5 * 60 = 300.
    QCOMPARE(m_world.starts[0],
             (QStringList{"-f", toolSwitch, "-t", "300", "-m", "Bye", "\\\\pc1"}));
    // Status 5 means the PC was in use. It gives Skipped, which the summary counts apart from the
    // failed.
    m_world.endings[0](ToolEnd{false, 5, "pc1: in use by alice (graphical, active)"});
    m_world.endings[1](ToolEnd{false, 1, "pc2: not reachable"});
    m_world.endings[2](ToolEnd{false, 0, "pc3: ok"});
    RunResults* results = m_run->results();
    QCOMPARE(results->rows().at(0).action.english(), actionText);
    QCOMPARE(results->rows().at(0).outcome, Outcome::Skipped);
    QCOMPARE(results->summaryText(),
             QStringLiteral("Complete. 1 of 3 accepted, 1 failed, 1 skipped: see Results."));
    // The PC in use is no failure: only pc2 is retried, with the same action.
    QCOMPARE(results->retryTargets(), (QList<RetryGroup>{{"G", {"pc2"}}}));
    // The action is not set here. The order taken from the first run has to supply it, which the
    // expected switch and action text confirm.
    RunRequest retry;
    retry.retry = results->retryTargets();
    retry.order = m_run->order();
    m_world.starts.clear();
    // m_run still holds the first run, so this call deletes its results. The targets and the order
    // must have been taken from them before.
    runRequest(retry);
    QCOMPARE(m_world.starts,
             (QList<QStringList>{{"-f", toolSwitch, "-t", "300", "-m", "Bye", "\\\\pc2"}}));
    QCOMPARE(m_run->results()->rows().at(0).action.english(), actionText);
}

// A retry into the run's own results: the retried PCs' rows wait again with
// one try more, every other row keeps its outcome, and results.csv's records
// hold every PC with its last outcome.
void TestPowerDownRun::retryKeepsTheRunWhole()
{
    writeOptions("checked", "unchecked", "10 sec", "");
    writeFile("data/groups.ini", crlf({"G", "H", "EOF"}));
    writeGroup("G", {"pc1", "pc2", "pc3", "pc 4"}, {"checked", "checked", "checked", "checked"});
    writeGroup("H", {"h1"}, {"checked"});
    m_host.rows.setRows({{"G", true}, {"H", true}});
    run();
    m_world.endings[0](ToolEnd{false, 0, "pc1: ok"});
    m_world.endings[1](ToolEnd{false, 1, "pc2: not reachable"});
    m_world.endings[2](ToolEnd{false, 2, "pc3: settings refused"});
    m_world.endings[3](ToolEnd{false, 1, "h1: not reachable"});
    RunResults* results = m_run->results();
    // The three failed are pc2, pc3 and h1. "pc 4" was not started and is counted by itself.
    QCOMPARE(results->summaryText(),
             QStringLiteral("Complete. 1 of 5 accepted, 3 failed, 1 not started: see Results."));

    RunRequest retry;
    retry.retry = results->retryTargets();
    retry.order = m_run->order();
    // Makes the retry write into these results instead of new ones.
    retry.retryInto = results;
    m_earlierRuns.push_back(std::move(m_run)); // the results stay with this test
    // Cleared so that the endings of the retry count from 0 again.
    m_world.endings.clear();
    // Placed after the first run's ends, so that it counts the completion of the retry alone.
    QSignalSpy completed(results, &RunResults::completed);
    runRequest(retry);
    QCOMPARE(m_run->results(), results);
    QCOMPARE(results->total(), 5);
    // Row 1 is pc2, whose earlier failure gives way to Waiting until the new tool ends.
    QCOMPARE(results->rows().at(1).outcome, Outcome::Waiting);
    QCOMPARE(m_world.endings.size(), 2); // pc2 and h1; pc 4 cannot be started
    m_world.endings[0](ToolEnd{false, 0, "pc2: ok now"});
    m_world.endings[1](ToolEnd{false, 1, "h1: not reachable"});
    // One signal for the retry, although two tools ended.
    QCOMPARE(completed.count(), 1);

    QStringList shown;
    for (const ResultsRecord& record : results->records())
        shown << record.pc + u' ' + record.outcome + u' ' + QString::number(record.tries) + u' ' +
                     record.detail;
    // The number is the count of tries. "pc 4" has 2 because the retry took it up again, though no
    // tool was started for it either time. pc1 and pc3 were not retried and stay at 1.
    QCOMPARE(shown, (QStringList{"pc1 Accepted 1 pc1: ok", "pc2 Accepted 2 pc2: ok now",
                                 "pc3 Refused 1 pc3: settings refused",
                                 "pc 4 Not started 2 PC name holds a blank",
                                 "h1 Failed 2 h1: not reachable"}));
    QCOMPARE(results->summaryText(),
             QStringLiteral("Complete. 2 of 5 accepted, 2 failed, 1 not started: see Results."));
    delete results;
}

void TestPowerDownRun::pausesEndAtDeadlinesFromTheRunsStart_data()
{
    // A list shorter than the number of starts leaves the remaining starts without any time of
    // their own.
    QTest::addColumn<QList<int>>("startsTake"); // ms, start by start
    QTest::addColumn<QList<int>>("startedAt");  // ms after the run's start
    QTest::addColumn<QList<int>>("pauses");

    // Three pauses follow the three PCs. The fourth belongs to the flash, and the 1 ms ends the
    // run.
    QTest::newRow("starts that take no time: every pause whole")
        << QList<int>{} << QList<int>{0, 100, 200} << QList<int>{100, 100, 100, 100, 1};
    // Each start uses up 30 of its 100 ms, so 70 are left to wait and the next PC still starts on
    // the hundred.
    QTest::newRow("starts of 30 ms: each pause is the rest of its 100 ms")
        << QList<int>{30, 30, 30} << QList<int>{0, 100, 200} << QList<int>{70, 70, 70, 100, 1};
    QTest::newRow("a first start of 50 ms: only the pause after it is shorter")
        << QList<int>{50} << QList<int>{0, 100, 200} << QList<int>{50, 100, 100, 100, 1};
    // The deadline of 100 ms has passed when the start returns at 250, so that pause is 0 and pc2
    // starts at once. Later deadlines count from there: pc3 starts at 250 + 100 = 350.
    QTest::newRow("a first start longer than a pause: the next PCs keep their pauses after it")
        << QList<int>{250} << QList<int>{0, 250, 350} << QList<int>{0, 100, 100, 100, 1};
}

// The time of the steps does not add to the pauses: the n-th PC starts n
// pauses after the run's start, however long the starts before it took; a
// step that overran a whole pause moves the later ones back rather than
// starting them without their pauses.
void TestPowerDownRun::pausesEndAtDeadlinesFromTheRunsStart()
{
    QFETCH(QList<int>, startsTake);
    QFETCH(QList<int>, startedAt);
    QFETCH(QList<int>, pauses);

    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc2", "pc3"}, {"checked", "checked", "checked"});
    m_host.rows.setRows({{"G", true}});
    for (const int ms : std::as_const(startsTake))
        m_world.startTakes << std::chrono::milliseconds(ms);

    run();

    QList<int> started;
    // The world's clock begins at Moment{}, so the distance from it is the time since the run's
    // start.
    for (const RunWorld::Moment moment : std::as_const(m_world.startedAt))
        started << int(
            std::chrono::duration_cast<std::chrono::milliseconds>(moment - RunWorld::Moment{})
                .count());
    QCOMPARE(started, startedAt);
    // The lengths the run asked for, taken from the record: mid(6) cuts "pause " off "pause 70".
    QList<int> asked;
    for (const QString& call : std::as_const(m_host.calls))
        if (call.startsWith(u"pause "))
            asked << call.mid(6).toInt();
    QCOMPARE(asked, pauses);
}

void TestPowerDownRun::stopEndsBeforeTheNextPcAndLogsWhatWasDone()
{
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc2", "pc3"}, {"checked", "checked", "checked"});
    m_host.rows.setRows({{"G", true}});
    m_host.clockWatch = true;
    writeOptions("checked", "unchecked", "10 sec", "");
    // Built here and not through runRequest(), which would drain all pauses and leave nothing to
    // stop.
    m_run = std::make_unique<PowerDownRun>(m_host, m_world, RunRequest{});
    QSignalSpy finished(m_run.get(), &PowerDownRun::finished);
    m_run->start();
    QCOMPARE(m_world.waiting(), 1); // waiting after pc1
    // Ends the one open pause, which lets the walk go on to pc2 and wait again.
    QVERIFY(m_world.next());        // pc2
    m_run->stop();
    // The signal comes from within stop(), without another pause having to end.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!m_run->running());
    m_world.drain(); // a pause that ends after the stop does nothing
    QCOMPARE(m_world.starts.size(), 2);
    // A stopped run still writes its log, with the two PCs it reached and no line for pc3.
    QCOMPARE(readFile("log.txt"), crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule,
                                        "Powering Down : pc1", "Powering Down : pc2"}));
    QVERIFY(m_host.clockWatch); // the watch the run paused goes on again
}

void TestPowerDownRun::aToolEndedBySignalIsLoggedAsNotPoweredDown()
{
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc2"}, {"checked", "checked"});
    m_host.rows.setRows({{"G", true}});
    run();
    // The walk has already logged pc1 as "Powering Down". The signal arrives afterwards and has to
    // change that line.
    m_world.endings[0](ToolEnd{true, 11, QString()});
    m_world.endings[1](ToolEnd{false, 0, "pc2: power-off now requested"});
    QCOMPARE(readFile("log.txt"), crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule,
                                        "Not Powered Down : pc1 (the tool ended with signal 11)",
                                        "Powering Down : pc2"}));
    QCOMPARE(m_run->results()->summaryText(),
             QStringLiteral("Complete. 1 of 2 accepted, 1 failed: see Results."));

    // An earlier run's late end does not write over a later run's log.
    const auto late = m_world.endings;
    // Fetched before the run is moved away, since the test needs the results to deliver the late
    // outcome and then to delete them.
    RunResults* earlier = m_run->results();
    m_earlierRuns.push_back(std::move(m_run));
    m_world.endings.clear();
    writeGroup("G", {"pc3"}, {"checked"});
    run();
    const QByteArray later = readFile("log.txt");
    QCOMPARE(later, crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule, "Powering Down : pc3"}));
    m_world.endings.clear();
    // Gives the outcome straight to row 0 of the earlier run, which is pc1. The log now belongs to
    // the run of pc3 and must keep its bytes.
    earlier->arrive(0, outcomeOf(ToolEnd{true, 9, QString()}));
    QCOMPARE(readFile("log.txt"), later);
    delete earlier;
}

// What happens between the end of the walk and the late signal.
enum class InBetween { Plan, OtherProgramsLog, OtherProgramHoldsTheLock };
Q_DECLARE_METATYPE(InBetween)

void TestPowerDownRun::aLateSignalCorrectsTheLogOnlyWhileItIsTheRunsOwn_data()
{
    QTest::addColumn<InBetween>("inBetween");
    QTest::addColumn<bool>("corrected");
    // A plan (Check PCs, --list) writes no log: the run's log is still its own.
    QTest::newRow("a plan") << InBetween::Plan << true;
    // Halvern --run in the same folder wrote log.txt since.
    QTest::newRow("another program's log") << InBetween::OtherProgramsLog << false;
    // Another program's run is writing log.txt now.
    QTest::newRow("another program's run") << InBetween::OtherProgramHoldsTheLock << false;
}

void TestPowerDownRun::aLateSignalCorrectsTheLogOnlyWhileItIsTheRunsOwn()
{
    QFETCH(InBetween, inBetween);
    QFETCH(bool, corrected);
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1"}, {"checked"});
    m_host.rows.setRows({{"G", true}});
    run();
    const QByteArray walked =
        crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule, "Powering Down : pc1"});
    QCOMPARE(readFile("log.txt"), walked);
    // Taken out of the world, so that the test decides when this tool ends.
    const auto late = m_world.endings.takeFirst();

    int release[2] = {-1, -1};
    pid_t holder = -1;
    switch (inBetween) {
    case InBetween::Plan:
        // The plan finds the same PC without starting a tool or writing the log.
        QCOMPARE(planRun(m_host.rows, RunRequest{}).pcs.size(), 1);
        break;
    case InBetween::OtherProgramsLog:
        // Another heading and time, so the file no longer holds what the run wrote.
        writeFile("log.txt", crlf({kRule, "Group : H - 12/18/26 9:06:00 AM"}));
        break;
    case InBetween::OtherProgramHoldsTheLock: {
        int taken[2];
        // Two pipes keep the processes in step: taken carries the child's answer to the parent,
        // and release keeps the child waiting until the parent closes its end.
        QVERIFY(pipe(taken) == 0 && pipe(release) == 0);
        // The lock is to be held by another program, so a real second process takes it.
        holder = fork();
        if (holder == 0) {
            ::close(release[1]);
            // The child has closed its own copy of the write end first. While that stayed open,
            // the read below could not see the parent close the pipe.
            RunLock lock;
            const char answer = lock.take() ? 'y' : 'n';
            (void)!write(taken[1], &answer, 1);
            // Nothing is ever sent. The read blocks while the lock is held and returns once the
            // parent closes the write end.
            char ignored;
            (void)!read(release[0], &ignored, 1);
            // _exit() runs no destructors or exit handlers, so the child neither removes the
            // parent's test folder nor reports test results of its own.
            _exit(0);
        }
        QVERIFY(holder > 0);
        char answer = 0;
        // Waits until the child has tried for the lock, so that the signal below cannot come too
        // early.
        QCOMPARE(read(taken[0], &answer, 1), ssize_t(1));
        QCOMPARE(answer, 'y');
        ::close(taken[0]);
        ::close(taken[1]);
        break;
    }
    }
    // Read after the switch, as this is the text that must survive where no correction is allowed.
    const QByteArray before = readFile("log.txt");
    late(ToolEnd{true, 11, QString()});
    // The child is let go only now, after the late signal has been handled with the lock held.
    // Closing the pipe ends its read, and waitpid() collects it.
    if (holder > 0) {
        ::close(release[1]);
        QCOMPARE(waitpid(holder, nullptr, 0), holder);
        ::close(release[0]);
    }
    // The results learn of the signal in all three cases. Whether log.txt is changed is a separate
    // question.
    QCOMPARE(m_run->results()->rows().at(0).outcome, Outcome::Failed);
    QCOMPARE(readFile("log.txt"),
             corrected ? crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule,
                               "Not Powered Down : pc1 (the tool ended with signal 11)"})
                       : before);
    // A correction that is left out is no error and raises no box.
    QCOMPARE(m_errors->take(), QStringList());
}

// A macs.ini the tool refuses wakes no PC, and says why in the tool's words:
// not "no address", which would send the user to Set MAC in vain.
void TestPowerDownRun::powerOnSaysWhyMacsIniIsRefused()
{
    writeOptions("checked", "unchecked", "0 sec", "");
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1"}, {"checked"});
    // The first line is a good address for pc1, the second cannot be read. The file is refused as
    // a whole, so pc1 is not woken by the good line either.
    writeFile("data/macs.ini", "pc1 = aa:bb:cc:dd:ee:01\nthis is no line of macs.ini\n");
    m_host.rows.setRows({{"G", true}});
    RunRequest request;
    request.wakeUp = true;
    runRequest(request);
    QCOMPARE(m_world.starts, QList<QStringList>());
    const ResultRow row = m_run->results()->rows().at(0);
    QCOMPARE(row.outcome, Outcome::NotStarted);
    QVERIFY2(row.detail.english().startsWith(QStringLiteral("macs.ini line 2: ")),
             qPrintable(row.detail.english()));
}

void TestPowerDownRun::powerOnWakesThePcsWithAMacAndChecksThemUntilTheyAnswer()
{
    // Delay and message are both on to show that a wake-up passes neither: its command line is
    // "-w" and the PC.
    writeOptions("checked", "checked", "5 min", "not for a wake-up");
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1", "pc2", "pc3"}, {"checked", "checked", "checked"});
    // pc2 is left out, so it has no address. The line of pc3 shows that the text after "#" is not
    // part of the address.
    writeFile("data/macs.ini", "pc1 = aa:bb:cc:dd:ee:01\n"
                               "pc3 = aa:bb:cc:dd:ee:03  # learned 2026-12-18T21:00:04+01:00 from "
                               "the PC\n");
    // Two checks for pc3 (30 s), twelve for the others (180 s).
    writeFile("data/poweroff.ini", "[pc3]\nwol-wait = 30\n");
    m_host.rows.setRows({{"G", true}});
    RunRequest request;
    request.wakeUp = true;
    runRequest(request);

    // pc2 is passed over without a start, and the walk goes on to pc3.
    QCOMPARE(m_world.starts, (QList<QStringList>{{"-w", "\\\\pc1"}, {"-w", "\\\\pc3"}}));
    QCOMPARE(readFile("log.txt"),
             crlf({kRule, "Group : G - 12/18/26 9:05:00 AM", kRule, "Powering On : pc1",
                   "Not Powered On : pc2 (no MAC address: set one with Set MAC, or power the PC "
                   "off once over ssh)",
                   "Powering On : pc3"}));
    RunResults* results = m_run->results();
    QCOMPARE(results->rows().at(1).outcome, Outcome::NotStarted);
    QCOMPARE(results->rows().at(0).action.english(), QStringLiteral("Power on"));

    // The packets are out: the PCs are checked, one interval later.
    m_world.endings[0](ToolEnd{false, 0, "pc1: wake-up sent (3 packets to 255.255.255.255:9)"});
    m_world.endings[1](ToolEnd{false, 0, "pc3: wake-up sent (3 packets to 255.255.255.255:9)"});
    // Status 0 of a wake-up means the packets were sent, not that the PC is on, so the row keeps
    // waiting and shows the tool's line for now.
    QCOMPARE(results->rows().at(0).outcome, Outcome::Waiting);
    QCOMPARE(results->rows().at(0).detail.english(),
             QStringLiteral("pc1: wake-up sent (3 packets to 255.255.255.255:9)"));
    // One interval is pending for each of the two PCs.
    QCOMPARE(m_world.waiting(), 2);
    m_world.drain();
    // The first two starts were the wake-ups, so mid(2) leaves the checks.
    QCOMPARE(m_world.starts.mid(2), (QList<QStringList>{{"-c", "\\\\pc1"}, {"-c", "\\\\pc3"}}));
    // A check without an answer settles nothing while others are still due. The summary below
    // counts both PCs as waiting.
    m_world.endings[2](ToolEnd{false, 1, "pc1: not reachable: No route to host"});
    m_world.endings[3](ToolEnd{false, 1, "pc3: not reachable: No route to host"});
    QCOMPARE(results->summaryText(),
             QStringLiteral("Powering On.. 0 of 3 awake, 1 not started, 2 waiting."));
    // Ends the second interval. The checks lie 15 s apart: 30 / 2 for pc3 and 180 / 12 for pc1, so
    // this is the last one for pc3.
    m_world.drain();
    m_world.endings[4](ToolEnd{false, 0, "pc1: ready"});
    m_world.endings[5](ToolEnd{false, 1, "pc3: not reachable: No route to host"});
    m_world.drain();
    // Two wake-ups and two checks for each of two PCs: 2 + 4 = 6. pc1 is not checked again either,
    // since it has answered.
    QCOMPARE(m_world.starts.size(), 6); // pc3's two checks are over
    QCOMPARE(results->rows().at(0).outcome, Outcome::Awake);
    QCOMPARE(results->rows().at(2).outcome, Outcome::DidNotWake);
    // The detail is now the line of the last check and no longer that of the wake-up.
    QCOMPARE(results->rows().at(2).detail.english(),
             QStringLiteral("pc3: not reachable: No route to host"));
    QVERIFY(results->complete());
    QCOMPARE(results->summaryText(),
             QStringLiteral("Complete. 1 of 3 awake, 1 did not wake, 1 not started: see Results."));
    // Retry Failed wakes the ones that did not wake, and the one without a MAC.
    QCOMPARE(results->retryTargets(), (QList<RetryGroup>{{"G", {"pc2", "pc3"}}}));
}

void TestPowerDownRun::powerOnGoesByTheToolsReportNotItsWords_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    // Carried as an int and cast back to ToolReport in the test.
    QTest::addColumn<int>("report");
    QTest::addColumn<Outcome>("outcome"); // at once; Waiting: checked
    QTest::addColumn<QString>("detail");
    const QString on = QStringLiteral("pc1: already on (it answered before any wake-up packet)");
    const QString tried =
        QStringLiteral("pc1: did not wake: relay gw: 3 packets, no answer in 90 s");
    // The report settles the row without a check, and the detail is a short text instead of the
    // tool's line.
    QTest::newRow("a PC that was on is awake at once")
        << 0 << on << int(ToolReport::AlreadyOn) << Outcome::Awake << "Already on";
    // The same words with no report are treated like any wake-up that was sent, so the PC has to
    // be checked.
    QTest::newRow("the words of being on without the report are a wake-up to check")
        << 0 << on << int(ToolReport::None) << Outcome::Waiting << on;
    QTest::newRow("a list of ways without an answer did not wake")
        << 1 << tried << int(ToolReport::DidNotWake) << Outcome::DidNotWake << tried;
    // With no report, status 1 is an ordinary failure, whatever the line says.
    QTest::newRow("the words of a list without the report are a failure")
        << 1 << tried << int(ToolReport::None) << Outcome::Failed << tried;
}

void TestPowerDownRun::powerOnGoesByTheToolsReportNotItsWords()
{
    QFETCH(int, status);
    QFETCH(QString, line);
    QFETCH(int, report);
    QFETCH(Outcome, outcome);
    QFETCH(QString, detail);
    writeFile("data/groups.ini", crlf({"G", "EOF"}));
    writeGroup("G", {"pc1"}, {"checked"});
    writeFile("data/macs.ini", "pc1 = aa:bb:cc:dd:ee:01\n");
    m_host.rows.setRows({{"G", true}});
    RunRequest request;
    request.wakeUp = true;
    runRequest(request);
    QCOMPARE(m_world.starts, (QList<QStringList>{{"-w", "\\\\pc1"}}));
    ToolEnd end{false, status, line};
    // The report is a field apart from the status and the line, so each row can set it against the
    // same words.
    end.report = ToolReport(report);
    m_world.endings[0](end);
    RunResults* results = m_run->results();
    QCOMPARE(results->rows().at(0).outcome, outcome);
    QCOMPARE(results->rows().at(0).detail.english(), detail);
    // Only a woken PC is checked after the interval.
    m_world.drain();
    // A waiting PC gets its first check after the interval: one wake-up and one check make 2. In
    // the other rows the wake-up remains the only start.
    QCOMPARE(m_world.starts.size(), outcome == Outcome::Waiting ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestPowerDownRun)
#include "TestPowerDownRun.moc"
