// Tests of the check before a countdown: which tools it starts, how many at
// once, and how each tool's end reads.
#include "run/PcCheck.h"
#include "store/ToolInput.h"
#include "support/TestWorld.h"

#include <QSignalSpy>
#include <QTest>

// Registers Outcome with Qt's metatype system: the outcome column of toolEndReadsAsOutcome_data()
// stores its values in that form, and QFETCH reads them back.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Tool starts that the test ends when it likes.
struct FakeTools : TestWorld {
    // Plain names such as pc2, without the two backslashes that stand before them on the tool's
    // command line.
    QStringList refusedPcs; // their start fails as a missing tool does

    FakeTools()
    {
        refuse = [this](const QStringList& arguments) {
            // A check's arguments are "-c" and then two backslashes with the PC name.
            // value(1).mid(2) strips the backslashes, so a start for pc2 is looked up as "pc2". An
            // empty Reason lets the start go on.
            return refusedPcs.contains(arguments.value(1).mid(2))
                       ? Reason::verbatim(QStringLiteral("data/poweroff is missing"))
                       : Reason();
        };
    }
    // The lambda in refuse holds this object's address. A copy would take that lambda along and go
    // on asking the first object's refusedPcs, so copying is ruled out.
    FakeTools(const FakeTools&) = delete;
    FakeTools& operator=(const FakeTools&) = delete;
    void end(int index, int code, const QString& line)
    {
        // The callback is moved out of the list before it runs, because its run may start the next
        // check and so lengthen endings. The empty entry left behind marks this tool as ended,
        // which the loop in the first test looks for.
        std::exchange(endings[index], {})(ToolEnd{false, code, line});
    }
};

// Names run from pc0 to pc(count - 1), so a PC's number is also its row in the results.
QList<PlannedPc> plannedPcs(int count)
{
    QList<PlannedPc> pcs;
    for (int i = 0; i < count; ++i) {
        const QString pc = QStringLiteral("pc%1").arg(i);
        // These are the arguments of the planned power-off. The tests expect the check to start
        // "-c" for the same PC instead. The empty Reason says that nothing kept the run from
        // handing this PC over.
        pcs.append({QStringLiteral("Lab"),
                    pc,
                    QStringLiteral("Power off now"),
                    {"-f", "-k", "-t", "0", "\\\\" + pc},
                    Reason()});
    }
    return pcs;
}

} // namespace

class TestPcCheck : public QObject {
    Q_OBJECT

private slots:
    void atMostThirtyTwoAtOnceEachEndStartsTheNext();
    void toolEndReadsAsOutcome_data();
    void toolEndReadsAsOutcome();
    void pcsNotHandedToTheToolAreNotStarted();
    void aStopStartsNoMoreChecks();
};

void TestPcCheck::atMostThirtyTwoAtOnceEachEndStartsTheNext()
{
    FakeTools tools;
    PcCheck check(tools);
    // The test owns the results, apart from the check. Declared after the check, they are deleted
    // before it.
    const std::unique_ptr<RunResults> results(check.results());
    QSignalSpy finished(&check, &PcCheck::finished);
    check.start(plannedPcs(70));

    QCOMPARE(results->total(), 70);
    QCOMPARE(tools.starts.size(), 32);
    QCOMPARE(check.runningCount(), 32);
    QCOMPARE(tools.starts.first(), (QStringList{"-c", "\\\\pc0"}));
    QCOMPARE(tools.starts.last(), (QStringList{"-c", "\\\\pc31"}));

    // A slow PC holds up no other: each end starts the next in plan order.
    tools.end(5, 0, QStringLiteral("pc5: ready"));
    // One slot came free when pc5 ended, so one more tool was started: 32 + 1 = 33, and the new
    // one is pc32.
    QCOMPARE(tools.starts.size(), 33);
    QCOMPARE(tools.starts.last(), (QStringList{"-c", "\\\\pc32"}));
    // Waiting counts the checks under way together with those that have no slot yet: 70 - 1 = 69.
    QCOMPARE(check.summaryText(), QStringLiteral("Checking. 1 of 70 ready, 69 waiting."));

    // The list grows while the loop runs, as an end may start another tool, so size() is read
    // afresh on each pass. That takes the loop past the first 33 entries to all 70. Entry 5 is
    // already empty and is passed over.
    for (int i = 0; i < tools.endings.size(); ++i) {
        if (tools.endings[i]) {
            QVERIFY(check.runningCount() <= PcCheck::kMaxAtOnce);
            // Tools start in plan order, so index i is also PC i. pc40 ends with status 1 and pc50
            // with status 4, which leaves 70 - 2 = 68 ready.
            tools.end(i, i == 40 ? 1 : i == 50 ? 4 : 0, QStringLiteral("pc%1: ...").arg(i));
        }
    }
    QCOMPARE(tools.starts.size(), 70);
    QCOMPARE(check.runningCount(), 0);
    QCOMPARE(finished.size(), 1);
    QVERIFY(check.isFinished());
    QCOMPARE(results->rows().at(40).outcome, Outcome::Failed);
    QCOMPARE(results->rows().at(69).outcome, Outcome::Ready);
    QCOMPARE(results->rows().at(69).action.english(), QStringLiteral("Check"));
    QCOMPARE(results->rows().at(50).outcome, Outcome::Reachable);
    QCOMPARE(check.summaryText(),
             QStringLiteral("Checked. 68 of 70 ready, 1 reachable, 1 failed."));
}

void TestPcCheck::toolEndReadsAsOutcome_data()
{
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("detail");
    QTest::newRow("status 0 is ready")
        << false << 0 << "lab01: ready" << Outcome::Ready << "lab01: ready";
    QTest::newRow("status 1: the PC would refuse or cannot be reached")
        << false << 1 << "lab01: sudo may not run shutdown" << Outcome::Failed
        << "lab01: sudo may not run shutdown";
    QTest::newRow("status 2: the tool refused its settings")
        << false << 2 << "lab01: settings refused: poweroff.ini line 2: unknown key 'x'"
        << Outcome::Refused << "lab01: settings refused: poweroff.ini line 2: unknown key 'x'";
    QTest::newRow("status 3: logged in, but a power-off would be refused")
        << false << 3 << "lab01: power-off needs authentication" << Outcome::Failed
        << "lab01: power-off needs authentication";
    QTest::newRow("status 4: logged in, readiness cannot be read")
        << false << 4 << "lab01: logged in; the shutdown right cannot be checked without using it"
        << Outcome::Reachable
        << "lab01: logged in; the shutdown right cannot be checked without using it";
    // Status 4 counts as Reachable when the tool says a line with it, as in the row before.
    // Without one the PC is Failed, and the detail has to name the status instead.
    QTest::newRow("status 4 without a line is no answer")
        << false << 4 << "" << Outcome::Failed << "the tool ended with status 4";
    QTest::newRow("a signal") << true << 9 << "" << Outcome::Failed
                              << "the tool ended with signal 9";
    // Here the line is kept, but the status is put before it, unlike statuses 0 to 4, whose line
    // stands alone as the detail.
    QTest::newRow("a status the tool never gives")
        << false << 127 << "sh: poweroff: not found" << Outcome::Failed
        << "the tool ended with status 127: sh: poweroff: not found";
}

void TestPcCheck::toolEndReadsAsOutcome()
{
    QFETCH(bool, signalled);
    QFETCH(int, code);
    QFETCH(QString, line);
    QFETCH(Outcome, outcome);
    QFETCH(QString, detail);
    FakeTools tools;
    PcCheck check(tools);
    const std::unique_ptr<RunResults> results(check.results());
    check.start(plannedPcs(1));
    // FakeTools::end() passes false for signalled, so the ending is called directly here to let
    // the table choose.
    std::exchange(tools.endings[0], {})(ToolEnd{signalled, code, line});
    QCOMPARE(results->rows().at(0).outcome, outcome);
    QCOMPARE(results->rows().at(0).detail.english(), detail);
    QVERIFY(check.isFinished());
}

void TestPcCheck::pcsNotHandedToTheToolAreNotStarted()
{
    FakeTools tools;
    tools.refusedPcs = {"pc2"};
    // The three PCs take three ways: pc0 has no arguments, pc1 is started, and the start of pc2 is
    // refused.
    QList<PlannedPc> pcs = plannedPcs(3);
    // The run could not hand this PC to the tool: its message was refused.
    pcs[0].arguments.clear();
    pcs[0].reason = ToolInput::checkMessage(QStringLiteral("\"")).reason();
    PcCheck check(tools);
    const std::unique_ptr<RunResults> results(check.results());
    QSignalSpy finished(&check, &PcCheck::finished);
    check.start(pcs);

    // The refused start of pc2 is recorded as well, since the world was asked for it. pc0 is
    // absent because it was not handed over at all.
    QCOMPARE(tools.starts, (QList<QStringList>{{"-c", "\\\\pc1"}, {"-c", "\\\\pc2"}}));
    QCOMPARE(results->rows().at(0).outcome, Outcome::NotStarted);
    QCOMPARE(results->rows().at(0).detail.english(),
             QStringLiteral("message holds a double quote"));
    QCOMPARE(results->rows().at(2).outcome, Outcome::NotStarted);
    QCOMPARE(results->rows().at(2).detail.english(), QStringLiteral("data/poweroff is missing"));
    // pc1 is still under way, so two PCs settled at once do not end the check.
    QCOMPARE(finished.size(), 0);
    // Index 0 is pc1 here, not pc0, since endings count starts and not rows.
    tools.end(0, 0, QStringLiteral("pc1: ready"));
    QCOMPARE(finished.size(), 1);
    // This summary counts the PCs that were not started among the failed: pc0 and pc2 make 2.
    QCOMPARE(check.summaryText(), QStringLiteral("Checked. 1 of 3 ready, 2 failed."));

    // Nothing to wait for: the check is over before start() returns.
    PcCheck none(tools);
    const std::unique_ptr<RunResults> noResults(none.results());
    // The spy has to be in place before start(), because the signal comes from within that call.
    QSignalSpy noneFinished(&none, &PcCheck::finished);
    none.start({pcs[0]});
    QCOMPARE(noneFinished.size(), 1);
}

// The program ends: the checks waiting for a slot are not started, and the
// ones under way still give their PCs their outcomes.
void TestPcCheck::aStopStartsNoMoreChecks()
{
    FakeTools tools;
    PcCheck check(tools);
    const std::unique_ptr<RunResults> results(check.results());
    QSignalSpy finished(&check, &PcCheck::finished);
    check.start(plannedPcs(40));
    results->stopStarts();
    // The 32 checks under way still wait for their ends. The other 40 - 32 = 8 had no slot yet and
    // are settled by the stop.
    QCOMPARE(results->waiting(), 32);
    QCOMPARE(results->count(Outcome::NotStarted), 8);
    QCOMPARE(results->rows().at(39).detail.english(), StoppedDetail::beforeCheckRan().english());
    for (int i = 0; i < 32; ++i)
        tools.end(i, 0, QStringLiteral("pc%1: ready").arg(i));
    // Thirty-two slots came free in the loop, and none of them was filled again.
    QCOMPARE(tools.starts.size(), 32);
    QCOMPARE(results->count(Outcome::Ready), 32);
    QCOMPARE(finished.count(), 1);
}

// The main function made here uses QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPcCheck)
#include "TestPcCheck.moc"
