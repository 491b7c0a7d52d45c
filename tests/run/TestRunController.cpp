// Tests of the run controller: which run comes next (Halvern!, Abort!, Power
// On and the other actions, the daily timer's run, a retry, the schedule's
// runs) and what a refused start leaves, against a host whose run trigger
// the test fires, in a world the test holds, in a temporary data folder.
#include "errors/ErrorReport.h"
#include "run/CarriedTool.h"
#include "run/RunController.h"
#include "support/DataFolder.h"
#include "support/TestWorld.h"
#include "targets/PlainCheckList.h"

#include <QTest>

#include <memory>

namespace {

// A window stand-in: its list, its status and its run trigger (Timer5), which
// goes on when asked and off when a run or a refusal switches it off.
class TriggerHost : public RunHost {
public:
    // checkList() hands this out by reference, so rows set by init() are what the controller reads
    // through the host.
    PlainCheckList rows;
    QStringList statuses;
    // Stands for the timer itself: startTrigger() raises it, stopTriggers() lowers it, and the
    // "trigger" step calls the controller while it is up.
    bool triggerOn = false;
    // What the test reads of the controller, in order.
    QStringList* events = nullptr;

    const CheckList& checkList() const override { return rows; }
    void stopTriggers() override { triggerOn = false; }
    void startTrigger() override
    {
        // std::exchange gives back the old value, so an event is logged when the trigger goes from
        // off to on, not when it is asked for again. "Abort!" makes two requests in a row and
        // still yields one "trigger on".
        if (!std::exchange(triggerOn, true) && events)
            *events << QStringLiteral("trigger on");
    }
    void setGauge(int) override {}
    void setStatus(const QString& text) override { statuses << text; }
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}
};

// The schedule's runs as the test queues them: a run of a group, or one
// whose files cannot be read.
class FakeQueue : public RunQueue {
public:
    // A name is a group to run; std::nullopt marks an entry that makes pendingRequest() throw.
    QList<std::optional<QString>> groups;

    bool hasPending() const override { return !groups.isEmpty(); }
    RunRequest pendingRequest() const override
    {
        // first() needs a non-empty list, so hasPending() must have been true. The entry is read
        // here and stays at the front until takePending() removes it, which also holds for one
        // that throws.
        const std::optional<QString>& group = groups.first();
        if (!group)
            throw IoError(ENOENT, QStringLiteral("data/Gone.ini"));
        RunRequest request;
        // The row s1 must exist in the group that init() writes as Lab B. retryInto stays unset,
        // which is how kindOf() tells such a run from a retry of failed rows.
        request.retry = QList<RetryGroup>{{*group, {QStringLiteral("s1")}}};
        return request;
    }
    void takePending() override { groups.removeFirst(); }
};

// What a run that has started is: the ticked rows' power-off, abort, Power
// On or other action, a retry, or the schedule's.
QString kindOf(const PowerDownRun& run)
{
    // The order of these tests decides the name: a request with retryInto counts as a Retry even
    // if it also carries retry, and abort and wakeUp win over whatever action the request holds.
    const RunRequest& request = run.request();
    if (request.retryInto)
        return QStringLiteral("Retry");
    if (request.retry)
        return QStringLiteral("Scheduled");
    if (request.abort)
        return QStringLiteral("Abort");
    if (request.wakeUp)
        return QStringLiteral("Power on");
    return powerActionName(request.action);
}

} // namespace

// Each table row is a list of words that step() turns into calls on the controller. What comes
// back through the host, the signals and the error handler is gathered as text in m_events and
// compared in order.
class TestRunController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theNextRun_data();
    void theNextRun();
    void aRequestSaysWhatIsAskedFor_data();
    void aRequestSaysWhatIsAskedFor();
    void aRefusedStartSwitchesTheTriggersOffAndClearsTheRequests();

private:
    void step(const QString& what);
    // The host's list and switches as the window shows them.
    RunRequest shown() const;

    std::unique_ptr<DataFolder> m_data;
    // The world, host and queue are handed to the controller, so they are declared before m_runs
    // and would outlive it when the members are destroyed in reverse order.
    TestWorld m_world;
    TriggerHost m_host;
    FakeQueue m_queue;
    std::unique_ptr<RunController> m_runs;
    // While this holds the run lock, a start by the controller is refused, which the tests see as
    // "refused LockHeld".
    std::unique_ptr<RunLock> m_otherRun;
    QStringList m_events;
    ErrorReport::Handler m_previousHandler;
};

void TestRunController::initTestCase()
{
    CarriedTool::registerResource();
}

// Qt Test calls this before each table row, so no lock, queue entry or event carries over from one
// row to the next.
void TestRunController::init()
{
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup(QStringLiteral("Lab"), {QStringLiteral("pc1"), QStringLiteral("pc2")},
                     {true, true}, true);
    m_data->addGroup(QStringLiteral("Lab B"), {QStringLiteral("s1")}, {true}, false);
    m_world = TestWorld();
    // A new host has a null events pointer, so the pointer is set after this assignment; set
    // before it, "trigger on" would go unrecorded.
    m_host = TriggerHost();
    m_host.rows.setRows({{QStringLiteral("Lab"), true}, {QStringLiteral("Lab B"), false}});
    m_host.events = &m_events;
    m_queue = FakeQueue();
    m_events.clear();
    // Turns a reported error into an event, so its place among the starts and ends is checked too.
    // The handler it replaces is kept for cleanup() to put back.
    m_previousHandler = ErrorReport::setHandler([this](const UserError& error) {
        m_events << QStringLiteral("error box ") + errorBoxText(error);
    });
    m_runs = std::make_unique<RunController>(m_host, m_world, ToolUse::Holder::Console);
    m_runs->setQueue(&m_queue);
    // run() is read inside the signal, so the controller must already hold the new run when it
    // emits runStarted.
    connect(m_runs.get(), &RunController::runStarted, this,
            [this] { m_events << QStringLiteral("started ") + kindOf(*m_runs->run()); });
    // Two reasons share the name EndedAtStart, and a reason outside this list shows up as "no
    // kind" instead of passing for a known one.
    connect(m_runs.get(), &RunController::startRefused, this, [this](const Reason& refusal) {
        const char* name =
            refusal.is(RunController::kLockNotTaken) ? "LockHeld"
            : refusal.is(RunController::kNoTool)     ? "NoTool"
            : refusal.is(RunController::kFailedAtStart) || refusal.is(RunController::kUnusableGroup)
                ? "EndedAtStart"
                : "no kind";
        m_events << QStringLiteral("refused ") + QLatin1String(name);
    });
    connect(m_runs.get(), &RunController::runFinished, this,
            [this] { m_events << QStringLiteral("ended"); });
}

void TestRunController::cleanup()
{
    // Nothing more starts, and every tool ends, so that the controller's end
    // waits for none.
    m_runs->close();
    m_runs->stop();
    m_world.drain();
    // Each slot is emptied before its ending is called, so no ending is called twice. Slots that
    // "tools fail" already used are empty and are skipped.
    for (auto& ended : m_world.endings)
        if (ended)
            std::exchange(ended, {})(ToolEnd{false, 0, QStringLiteral("accepted")});
    m_runs->finish();
    m_runs.reset();
    // A test may end with the lock still held, as the refused start test does; letting it go here
    // lets the next test start runs.
    m_otherRun.reset();
    // Done after the controller is gone, so an error reported while it shuts down still reaches
    // this test's handler.
    ErrorReport::setHandler(m_previousHandler);
    m_data.reset();
}

// Carries nothing of what was asked for. "Restart" followed by "trigger" still starts a Restart,
// so the controller itself adds the pending action, abort or retry to this request.
RunRequest TestRunController::shown() const
{
    RunRequest request;
    request.view = View::Groups;
    return request;
}

void TestRunController::step(const QString& what)
{
    if (what == QLatin1String("Halvern!")) {
        m_runs->request();
    } else if (what == QLatin1String("Abort!")) {
        // The button, then its own trigger (Timer3), which is Halvern!.
        m_runs->requestAbort();
        // This second request must leave the abort standing: the rows expect "started Abort" and
        // the status "Aborting Halvern..".
        m_runs->request();
    } else if (what == QLatin1String("Power On")) {
        m_runs->requestWakeUp();
    } else if (what == QLatin1String("Restart")) {
        m_runs->requestAction(PowerAction::Restart);
    } else if (what == QLatin1String("Retry Failed")) {
        // The returned bool is dropped here; when nothing has failed, the row sees it by the
        // missing second "trigger on".
        m_runs->requestRetry();
    } else if (what == QLatin1String("set second")) {
        m_runs->timedRunDue();
    } else if (what == QLatin1String("trigger")) {
        // A trigger that is off never fires.
        if (m_host.triggerOn)
            m_runs->startRequested(shown());
    } else if (what == QLatin1String("schedule")) {
        // Queues the run and offers it at once, without the trigger. If a run is going or the
        // trigger is on, the entry waits in the queue.
        m_queue.groups << QStringLiteral("Lab B");
        m_runs->startQueued();
    } else if (what == QLatin1String("schedule unreadable")) {
        // Queued without a call to the controller, so the entry is first read when something else
        // makes the controller look at its queue.
        m_queue.groups << std::nullopt;
    } else if (what == QLatin1String("walk ends")) {
        // Ends the run but not the tools it started; their endings stay in m_world.endings until
        // "tools fail" or cleanup() calls them.
        m_world.drain();
    } else if (what == QLatin1String("a second passes")) {
        // Exactly the controller's own retry interval, so one step is enough for one new try.
        m_world.pass(RunController::kQueueRetryMs);
    } else if (what == QLatin1String("tools fail")) {
        // Gives Retry Failed something to retry, so it has to follow a run whose walk has ended.
        for (auto& ended : m_world.endings)
            if (ended)
                std::exchange(ended, {})(ToolEnd{false, 1, QStringLiteral("not reachable")});
    } else if (what == QLatin1String("another run")) {
        m_otherRun = std::make_unique<RunLock>();
        QVERIFY(m_otherRun->take());
    } else if (what == QLatin1String("other run ends")) {
        m_otherRun.reset();
    } else if (what == QLatin1String("stop")) {
        m_runs->stop();
    } else if (what == QLatin1String("close")) {
        m_runs->close();
    } else {
        // A mistyped word fails the test instead of being passed over. Like QVERIFY above, this
        // returns from step() alone, so the caller has to check for the failure.
        QFAIL(qPrintable(QStringLiteral("no step ") + what));
    }
}

void TestRunController::theNextRun_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");

    // These must match, letter for letter, what the host, the signal handlers and kindOf() write.
    const QString on = QStringLiteral("trigger on");
    const QString ended = QStringLiteral("ended");
    const QString powerOff = QStringLiteral("started Power off");
    // The two "set second" steps leave one waiting run: the first "walk ends" gives "ended" and
    // "trigger on", the next "trigger" starts it, and the last "trigger" finds the trigger off and
    // adds nothing.
    QTest::newRow("a timed run that comes during a run starts when it ends, once")
        << QStringList{"Halvern!",  "trigger", "set second", "set second",
                       "walk ends", "trigger", "walk ends",  "trigger"}
        << QStringList{on, powerOff, ended, on, powerOff, ended};
    QTest::newRow("Abort! requested then a run: the abort, then a power-off")
        << QStringList{"Abort!", "trigger", "walk ends", "Halvern!", "trigger", "walk ends"}
        << QStringList{on, "started Abort", ended, on, powerOff, ended};
    QTest::newRow("Abort! during a run ends with it")
        << QStringList{"Halvern!", "trigger", "Abort!",   "walk ends",
                       "Halvern!", "trigger", "walk ends"}
        << QStringList{on, powerOff, ended, on, powerOff, ended};
    // "Halvern!" adds no event because the retry has already switched the trigger on, and the run
    // that starts is still the retry.
    QTest::newRow("a retry armed takes the next request's place")
        << QStringList{"Halvern!",     "trigger",  "walk ends", "tools fail",
                       "Retry Failed", "Halvern!", "trigger",   "walk ends"}
        << QStringList{on, powerOff, ended, on, "started Retry", ended};
    QTest::newRow("nothing failed: Retry Failed asks for nothing")
        << QStringList{"Halvern!", "trigger", "walk ends", "Retry Failed", "trigger"}
        << QStringList{on, powerOff, ended};
    QTest::newRow("a refused abort leaves the next Halvern! a power-off")
        << QStringList{"another run", "Abort!",  "trigger",  "other run ends",
                       "Halvern!",    "trigger", "walk ends"}
        << QStringList{on, "refused LockHeld", on, powerOff, ended};
    QTest::newRow("a refused Restart leaves the next Halvern! a power-off")
        << QStringList{"another run", "Restart", "trigger",  "other run ends",
                       "Halvern!",    "trigger", "walk ends"}
        << QStringList{on, "refused LockHeld", on, powerOff, ended};
    QTest::newRow("a refused retry is gone")
        << QStringList{"Halvern!",    "trigger",      "walk ends", "tools fail",
                       "another run", "Retry Failed", "trigger",   "other run ends",
                       "Halvern!",    "trigger",      "walk ends"}
        << QStringList{on, powerOff, ended, on, "refused LockHeld", on, powerOff, ended};
    // No "trigger on" stands before "started Scheduled", as queued runs start without the trigger.
    // One "walk ends" covers both runs, since draining the world also walks the run that starts
    // meanwhile.
    QTest::newRow("a schedule's run during a run starts when it ends")
        << QStringList{"Halvern!", "trigger", "schedule", "walk ends"}
        << QStringList{on, powerOff, ended, "started Scheduled", ended};
    QTest::newRow("a schedule's run waits for the Halvern! asked before it")
        << QStringList{"Halvern!", "schedule", "trigger", "walk ends"}
        << QStringList{on, powerOff, ended, "started Scheduled", ended};
    QTest::newRow("the timed run that waited goes before the schedule's")
        << QStringList{"Halvern!",  "trigger", "set second", "schedule",
                       "walk ends", "trigger", "walk ends"}
        << QStringList{on, powerOff, ended, on, powerOff, ended, "started Scheduled", ended};
    // The first wait ends in a second refusal because the lock is still held. The entry stays
    // queued through both refusals and starts on the second wait.
    QTest::newRow("a schedule's run kept from the lock is tried again a second later")
        << QStringList{"another run",    "schedule",        "a second passes",
                       "other run ends", "a second passes", "walk ends"}
        << QStringList{"refused LockHeld", "refused LockHeld", "started Scheduled", ended};
    QTest::newRow("a schedule's run that cannot be read is dropped, the next one starts")
        << QStringList{"Halvern!", "trigger", "schedule unreadable", "schedule", "walk ends"}
        << QStringList{on,   powerOff, ended, "error box File not found.", "started Scheduled",
                       ended};
    QTest::newRow("Power On and an action requested: the Power On, then a power-off")
        << QStringList{"Power On", "Restart", "trigger",  "walk ends",
                       "Halvern!", "trigger", "walk ends"}
        << QStringList{on, "started Power on", ended, on, powerOff, ended};
    QTest::newRow("an action requested: that action, then a power-off")
        << QStringList{"Restart", "trigger", "walk ends", "Halvern!", "trigger", "walk ends"}
        << QStringList{on, "started Restart", ended, on, powerOff, ended};
    QTest::newRow("two triggers in one turn start one run")
        << QStringList{"Halvern!", "set second", "trigger", "trigger", "walk ends", "trigger"}
        << QStringList{on, powerOff, ended};
    QTest::newRow("Halvern! during a run starts no second run")
        << QStringList{"Halvern!", "trigger", "Halvern!", "Power On", "walk ends", "trigger"}
        << QStringList{on, powerOff, ended};
    // "stop" ends the run and switches the trigger on before it returns; otherwise the "trigger"
    // step right after it would do nothing.
    QTest::newRow("a stop ends the run, and the timed run that waited starts after it")
        << QStringList{"Halvern!", "trigger", "set second", "stop", "trigger", "walk ends"}
        << QStringList{on, powerOff, ended, on, powerOff, ended};
    QTest::newRow("a closed host starts nothing more, not the timed run nor the schedule's")
        << QStringList{"Halvern!", "trigger", "set second", "schedule",
                       "close",    "stop",    "trigger",    "Halvern!"}
        << QStringList{on, powerOff, ended};
}

void TestRunController::theNextRun()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);
    for (const QString& what : std::as_const(steps)) {
        step(what);
        // A failed check inside step() does not end this function, so without this test the
        // remaining steps would run on.
        if (QTest::currentTestFailed())
            return;
    }
    // Compares the whole list, so an extra start or refusal fails the row just as a missing one
    // does.
    QCOMPARE(m_events, events);
    QVERIFY(!m_runs->running());
}

void TestRunController::aRequestSaysWhatIsAskedFor_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("status");

    QTest::newRow("Halvern!") << QStringList{"Halvern!"} << "Powering Down..";
    QTest::newRow("Abort!") << QStringList{"Abort!"} << "Aborting Halvern..";
    QTest::newRow("Power On") << QStringList{"Power On"} << "Powering On..";
    // The later request wins over the abort, in the status as well as in the run.
    QTest::newRow("Power On after Abort!: no abort")
        << QStringList{"Abort!", "Power On"} << "Powering On..";
    QTest::newRow("Restart") << QStringList{"Restart"} << "Restarting..";
    QTest::newRow("Restart after Abort!: no abort")
        << QStringList{"Abort!", "Restart"} << "Restarting..";
    // The status comes from the action of the run being retried, not from the default power-off,
    // so a Restart has to run and fail first.
    QTest::newRow("a retry of a Restart says the Restart")
        << QStringList{"Restart", "trigger", "walk ends", "tools fail", "Retry Failed"}
        << "Restarting..";
    QTest::newRow("a timed run") << QStringList{"set second"} << "Powering Down..";
}

void TestRunController::aRequestSaysWhatIsAskedFor()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, status);
    for (const QString& what : std::as_const(steps))
        step(what);
    QVERIFY(m_host.triggerOn);
    // Earlier steps and the run itself may have set other texts; the last one is what the window
    // would be showing.
    QCOMPARE(m_host.statuses.last(), status);
}

// What a refusal leaves: the triggers off, no request, no retry, no abort,
// and the last results as they were.
void TestRunController::aRefusedStartSwitchesTheTriggersOffAndClearsTheRequests()
{
    // A full run with failed tools comes first, so that there are results to keep and rows to
    // retry.
    for (const char* what : {"Halvern!", "trigger", "walk ends", "tools fail"})
        step(what);
    RunResults* const results = m_runs->results();
    step("another run");
    step("Abort!");
    QVERIFY(m_runs->abortRequested());
    // Abort and retry are now both pending, so the checks below show that one refusal clears the
    // two together.
    QVERIFY(m_runs->requestRetry());
    step("trigger");
    QCOMPARE(m_events.last(), QStringLiteral("refused LockHeld"));
    QVERIFY(!m_host.triggerOn);
    QVERIFY(!m_runs->abortRequested());
    QVERIFY(!m_runs->retryArmed());
    // Compares addresses: the refused start must not have put a new results object in place of the
    // old one.
    QCOMPARE(m_runs->results(), results);
    // Both starts belong to the first run, which matches Lab's two rows; the refused one started
    // no tool.
    QCOMPARE(m_world.starts.size(), 2);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRunController)
#include "TestRunController.moc"
