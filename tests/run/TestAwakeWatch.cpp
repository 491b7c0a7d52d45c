// Tests of the checks of woken PCs: how many run at once, how often each PC
// is checked, and how a check's end reads.
#include "run/AwakeWatch.h"
#include "run/RunResults.h"
#include "store/ResultsFile.h"
#include "support/TestWorld.h"

#include <QTest>

#include <algorithm>
#include <deque>
#include <map>

Q_DECLARE_METATYPE(Outcome)

namespace {

constexpr int kIntervalMs = 15000;

// A world whose tool starts the test ends when it likes, oldest first, with
// a count of the checks alive at once, and whose waits between checks pass
// when the test lets them.
struct FakeTools : TestWorld {
    QStringList refusedPcs; // their start fails as a missing tool does
    std::map<QString, int> startsOf;
    QStringList startOrder;
    std::deque<std::pair<QString, std::function<void(const ToolEnd&)>>> alive;
    int mostAlive = 0;
    QList<int> asked; // the length of every wait

    Expected<Done> startTool(const QStringList& arguments,
                             std::function<void(const ToolEnd&)> ended) override
    {
        const QString pc = arguments.value(1).mid(2);
        if (arguments.value(0) != QStringLiteral("-c"))
            return Expected<Done>::failure(Reason());
        if (refusedPcs.contains(pc))
            return Expected<Done>::failure(
                Reason::verbatim(QStringLiteral("data/poweroff is missing")));
        ++startsOf[pc];
        startOrder.append(pc);
        alive.emplace_back(pc, std::move(ended));
        mostAlive = std::max(mostAlive, int(alive.size()));
        return Done{};
    }
    void waitUntil(Moment deadline, std::function<void()> then) override
    {
        asked.append(
            int(std::chrono::ceil<std::chrono::milliseconds>(deadline - steadyNow()).count()));
        TestWorld::waitUntil(deadline, std::move(then));
    }
    // Ends the oldest check alive as a PC that is not up yet.
    void endOldest()
    {
        auto [pc, ended] = std::move(alive.front());
        alive.pop_front();
        ended(ToolEnd{false, 1, pc + QStringLiteral(": not reachable: No route to host")});
    }
    // One interval passes: every wait asked for so far is over.
    void passAll() { pass(kIntervalMs); }
};

QString pcName(int i)
{
    return QStringLiteral("pc%1").arg(i);
}

// Results of a Power On whose walk has ended, every PC woken and waiting.
void addWokenPcs(RunResults& results, int count)
{
    results.setWakeUp(true);
    for (int i = 0; i < count; ++i)
        results.add(QStringLiteral("Lab"), pcName(i), QStringLiteral("Power on"));
    results.endWalk();
}

} // namespace

class TestAwakeWatch : public QObject {
    Q_OBJECT

private slots:
    void atMostThirtyTwoAliveAndEachPcGetsItsOwnWait();
    void aStartThatFailsFreesItsSlot();
    void checkEndReadsAsAwakeOrNot_data();
    void checkEndReadsAsAwakeOrNot();
    void aStopStartsNoMoreChecks();
    void aPcAlreadyOnIsAwakeAtOnce();
};

void TestAwakeWatch::atMostThirtyTwoAliveAndEachPcGetsItsOwnWait()
{
    constexpr int kPcs = 100;
    RunResults results;
    addWokenPcs(results, kPcs);
    FakeTools tools;
    auto* watch = new AwakeWatch(&results, tools, kIntervalMs);
    // One to four checks: a wol-wait of 15, 30, 45 and 60 s; 50 s rounds up.
    const auto checksOf = [](int i) { return i % 5 == 4 ? 4 : i % 4 + 1; };
    for (int i = 0; i < kPcs; ++i)
        watch->watch(i, pcName(i), i % 5 == 4 ? 50 : 15 * (i % 4 + 1));

    // Every PC's first check is due at once: 32 run, the rest wait their turn.
    tools.passAll();
    QCOMPARE(int(tools.alive.size()), AwakeWatch::kMaxAtOnce);
    QCOMPARE(watch->runningCount(), AwakeWatch::kMaxAtOnce);
    QCOMPARE(watch->dueCount(), kPcs - AwakeWatch::kMaxAtOnce);
    // The end of one starts the next that came due.
    tools.endOldest();
    QCOMPARE(int(tools.alive.size()), AwakeWatch::kMaxAtOnce);
    QCOMPARE(tools.startOrder.last(), pcName(AwakeWatch::kMaxAtOnce));

    // The next checks come due while the slots are still taken.
    while (!tools.alive.empty() || tools.waiting() > 0) {
        if (tools.waiting() > 0)
            tools.passAll();
        else
            tools.endOldest();
        QVERIFY(int(tools.alive.size()) <= AwakeWatch::kMaxAtOnce);
    }
    QCOMPARE(tools.mostAlive, AwakeWatch::kMaxAtOnce);
    QCOMPARE(watch->dueCount(), 0);
    QVERIFY(std::all_of(tools.asked.begin(), tools.asked.end(),
                        [](int ms) { return ms == kIntervalMs; }));
    for (int i = 0; i < kPcs; ++i) {
        QCOMPARE(tools.startsOf[pcName(i)], checksOf(i));
        const ResultRow& row = results.rows().at(i);
        QCOMPARE(row.outcome, Outcome::DidNotWake);
        QCOMPARE(row.detail.english(),
                 pcName(i) + QStringLiteral(": not reachable: No route to host"));
    }
    QVERIFY(results.complete());
}

void TestAwakeWatch::aStartThatFailsFreesItsSlot()
{
    RunResults results;
    addWokenPcs(results, 50);
    FakeTools tools;
    for (int i = 0; i < 10; ++i)
        tools.refusedPcs << pcName(i);
    auto* watch = new AwakeWatch(&results, tools, kIntervalMs);
    for (int i = 0; i < 50; ++i)
        watch->watch(i, pcName(i), 180);
    tools.passAll();

    QCOMPARE(int(tools.alive.size()), AwakeWatch::kMaxAtOnce);
    QCOMPARE(watch->dueCount(), 50 - 10 - AwakeWatch::kMaxAtOnce);
    QCOMPARE(results.rows().at(0).outcome, Outcome::DidNotWake);
    QCOMPARE(results.rows().at(0).detail.english(), QStringLiteral("data/poweroff is missing"));
    QCOMPARE(results.count(Outcome::DidNotWake), 10);
    QCOMPARE(results.waiting(), 40);
}

void TestAwakeWatch::checkEndReadsAsAwakeOrNot_data()
{
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<int>("code");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("ready is awake") << false << 0 << Outcome::Awake;
    QTest::newRow("logged in but not ready is awake") << false << 3 << Outcome::Awake;
    QTest::newRow("logged in, readiness unproven, is awake") << false << 4 << Outcome::Awake;
    QTest::newRow("failed is not awake") << false << 1 << Outcome::DidNotWake;
    QTest::newRow("refused input is not awake") << false << 2 << Outcome::DidNotWake;
    QTest::newRow("a tool ended by a signal is no answer") << true << 0 << Outcome::DidNotWake;
}

void TestAwakeWatch::checkEndReadsAsAwakeOrNot()
{
    QFETCH(bool, signalled);
    QFETCH(int, code);
    QFETCH(Outcome, outcome);
    RunResults results;
    addWokenPcs(results, 1);
    FakeTools tools;
    auto* watch = new AwakeWatch(&results, tools, kIntervalMs);
    // Two checks: an answer ends the watch at the first, no answer after the second.
    watch->watch(0, pcName(0), 30);
    for (int check = 0; check < 2 && results.waiting() > 0; ++check) {
        tools.passAll();
        QCOMPARE(int(tools.alive.size()), 1);
        auto [pc, ended] = std::move(tools.alive.front());
        tools.alive.pop_front();
        ended(ToolEnd{signalled, code, QStringLiteral("pc0: line %1").arg(check)});
    }
    const ResultRow& row = results.rows().at(0);
    QCOMPARE(row.outcome, outcome);
    QCOMPARE(tools.startsOf[pcName(0)], outcome == Outcome::Awake ? 1 : 2);
    QCOMPARE(row.detail.english(), outcome == Outcome::Awake ? QStringLiteral("pc0: line 0")
                                                             : QStringLiteral("pc0: line 1"));
    QVERIFY(tools.waiting() == 0);
    // A PC that did not wake is for Retry Failed; an awake one is not.
    QCOMPARE(results.hasRetryTargets(), outcome == Outcome::DidNotWake);
    QCOMPARE(results.retryTargets().isEmpty(), outcome == Outcome::Awake);
}

// The program ends: a PC between its checks, or waiting for a slot, is
// Unknown at once and no check starts any more; a check under way still
// gives its PC its outcome, Awake or Unknown.
void TestAwakeWatch::aStopStartsNoMoreChecks()
{
    constexpr int kPcs = AwakeWatch::kMaxAtOnce + 3;
    RunResults results;
    addWokenPcs(results, kPcs + 2);
    FakeTools tools;
    auto* watch = new AwakeWatch(&results, tools, kIntervalMs);
    for (int i = 0; i < kPcs; ++i)
        watch->watch(i, pcName(i), 60);
    tools.passAll();
    QCOMPARE(watch->dueCount(), 3);
    // pc0 did not answer: its next check waits for its time.
    tools.endOldest();
    QCOMPARE(watch->dueCount(), 2);
    watch->watch(kPcs, pcName(kPcs), 60); // woken just before the end

    results.stopStarts();
    QCOMPARE(watch->dueCount(), 0);
    const auto outcomeOf = [&results](int row) { return results.rows().at(row).outcome; };
    const QString unanswered = StoppedDetail::beforeWokenPcAnswered().english();
    for (const int row : {0, kPcs - 1, kPcs}) {
        QCOMPARE(outcomeOf(row), Outcome::Unknown);
        QCOMPARE(results.rows().at(row).detail.english(), unanswered);
    }
    // Woken after the stop: no check, its outcome at once.
    watch->watch(kPcs + 1, pcName(kPcs + 1), 60);
    QCOMPARE(outcomeOf(kPcs + 1), Outcome::Unknown);
    // The checks under way end: one logged in, one did not.
    auto [upPc, up] = std::move(tools.alive.front());
    tools.alive.pop_front();
    up(ToolEnd{false, 0, upPc + QStringLiteral(": ready")});
    QCOMPARE(outcomeOf(1), Outcome::Awake);
    tools.endOldest();
    QCOMPARE(outcomeOf(2), Outcome::Unknown);
    tools.passAll();
    QCOMPARE(tools.startsOf[pcName(0)], 1);
    QCOMPARE(int(tools.startOrder.size()), AwakeWatch::kMaxAtOnce + 1);
}

void TestAwakeWatch::aPcAlreadyOnIsAwakeAtOnce()
{
    RunResults results;
    addWokenPcs(results, 3);
    // As the run notes them: the tool's line of each wake-up. Only the tool's
    // report says that a PC was on; words that say so are no report.
    results.note(0, QStringLiteral("pc0: already on (it answered before any wake-up packet)"));
    results.note(1, QStringLiteral("pc1: wake-up sent (3 packets to 255.255.255.255:9)"));
    results.note(2, QStringLiteral("pc2: already on (it answered before any wake-up packet)"));
    FakeTools tools;
    auto* watch = new AwakeWatch(&results, tools, kIntervalMs);
    watch->watch(0, pcName(0), 180, ToolReport::AlreadyOn);
    watch->watch(1, pcName(1), 180);
    watch->watch(2, pcName(2), 180);
    tools.passAll();
    // Only the woken PCs are checked; the one that was on is Awake, and no failure.
    QCOMPARE(tools.startOrder, (QStringList{pcName(1), pcName(2)}));
    const ResultRow& row = results.rows().at(0);
    QCOMPARE(row.outcome, Outcome::Awake);
    QCOMPARE(row.detail.english(), QStringLiteral("Already on"));
    QVERIFY(!isFailure(row.outcome));
    QCOMPARE(results.waiting(), 2);
    QVERIFY(ResultsFile::toBytes(results.records()).contains(",Awake,Already on,"));
}

QTEST_GUILESS_MAIN(TestAwakeWatch)
#include "TestAwakeWatch.moc"
