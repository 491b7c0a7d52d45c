// Tests of what a run learns of its PCs: the outcome classes, the results
// that arrive after the walk, the status they give and the PCs a retry takes.
#include "run/RunResults.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

// Checks how a tool's end becomes part of a run's results. outcomeOf turns an exit status or
// signal and the tool's line into an Outcome with a detail; add() opens a row that waits, arrive()
// gives it its outcome, and endWalk() says that no more rows will come. From the rows the results
// derive the summary, the completed signal, the PCs to retry and the records they can be restored
// from. The tests make the tool ends and outcomes by hand and start no tool.
Q_DECLARE_METATYPE(Outcome)

class TestRunResults : public QObject {
    Q_OBJECT
private slots:
    void outcomeOfTheToolsEnd_data();
    void outcomeOfTheToolsEnd();
    void summaryFollowsTheOutcomes_data();
    void summaryFollowsTheOutcomes();
    void completedOnceWhenTheWalkHasEndedAndNothingWaits();
    void settledResultsTakeNoLaterOutcome();
    void retryTakesFailedAndNotStartedInRunOrder();
    void recordsRoundTripAndRestoredResultsAreNotRetried();
    void actionTexts();
};

void TestRunResults::outcomeOfTheToolsEnd_data()
{
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("detail");

    // For the statuses 0, 1, 2 and 5 the tool's own line becomes the detail word for word; the
    // status itself is not mentioned while there is a line.
    QTest::newRow("exit 0 is accepted with the tool's line")
        << false << 0 << "lab07: power-off now requested" << Outcome::Accepted
        << "lab07: power-off now requested";
    QTest::newRow("exit 1 is failed with the reason")
        << false << 1 << "lab08: not reachable: Connection refused" << Outcome::Failed
        << "lab08: not reachable: Connection refused";
    QTest::newRow("exit 2 is refused")
        << false << 2 << "lab09: settings refused: poweroff.ini line 3: unknown key 'x'"
        << Outcome::Refused << "lab09: settings refused: poweroff.ini line 3: unknown key 'x'";
    // With signalled set, code holds the signal's number and not an exit status, so 11 reads
    // "signal 11".
    QTest::newRow("a signal is a failure naming it")
        << true << 11 << "" << Outcome::Failed << "the tool ended with signal 11";
    // For a status outside the known ones the line alone could mislead, so the detail names the
    // status first and appends the line after a colon.
    QTest::newRow("a status the tool never gives is a failure")
        << false << 127 << "sh: not found" << Outcome::Failed
        << "the tool ended with status 127: sh: not found";
    QTest::newRow("exit 5 is skipped, a PC in use left on")
        << false << 5 << "lab10: in use by alice (graphical, idle 2 min)" << Outcome::Skipped
        << "lab10: in use by alice (graphical, idle 2 min)";
    // Status 1 normally takes its reason from the line. With an empty line the detail falls back
    // to the status, so that the row still says why it failed.
    QTest::newRow("no line says the status")
        << false << 1 << "" << Outcome::Failed << "the tool ended with status 1";
}

void TestRunResults::outcomeOfTheToolsEnd()
{
    QFETCH(bool, signalled);
    QFETCH(int, code);
    QFETCH(QString, line);
    QFETCH(Outcome, outcome);
    QFETCH(QString, detail);
    const ToolOutcome result = outcomeOf(ToolEnd{signalled, code, line});
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.detail.english(), detail);
}

void TestRunResults::summaryFollowsTheOutcomes_data()
{
    QTest::addColumn<QList<Outcome>>("outcomes");
    QTest::addColumn<QString>("summary");
    const Outcome A = Outcome::Accepted, F = Outcome::Failed, W = Outcome::Waiting,
                  N = Outcome::NotStarted, R = Outcome::Refused, S = Outcome::Skipped,
                  U = Outcome::Unknown;
    // With no rows the counts are left out altogether, rather than given as "0 of 0".
    QTest::newRow("no PC acted on") << QList<Outcome>{} << "Complete.";
    // The total counts rows of all outcomes: 2 accepted, 1 failed and 2 waiting make 5.
    QTest::newRow("some waiting, one failed")
        << QList<Outcome>{A, A, F, W, W} << "Complete. 2 of 5 accepted, 1 failed, 2 waiting.";
    QTest::newRow("waiting, none failed")
        << QList<Outcome>{A, W} << "Complete. 1 of 2 accepted, 1 waiting.";
    QTest::newRow("all accepted") << QList<Outcome>{A, A, A} << "Complete. 3 of 3 accepted.";
    // R and F add up to "2 failed", while N has a count of its own. The pointer to Results comes
    // with the PC not started; the failed PC two rows up does not bring it.
    QTest::newRow("refused counts as failed, not started apart")
        << QList<Outcome>{A, N, R, F}
        << "Complete. 1 of 4 accepted, 2 failed, 1 not started: see Results.";
    QTest::newRow("skipped counts apart, neither accepted nor failed")
        << QList<Outcome>{A, S, S} << "Complete. 1 of 3 accepted, 2 skipped.";
    // The accepted count is shown even at 0, whereas the other counts are left out when they are
    // zero. Their order is fixed and does not follow the rows: S was added first but is named
    // after the failure.
    QTest::newRow("skipped beside failures and waiting")
        << QList<Outcome>{S, F, W} << "Complete. 0 of 3 accepted, 1 failed, 1 skipped, 1 waiting.";
    QTest::newRow("unknown counts apart and wants a look")
        << QList<Outcome>{A, U, U} << "Complete. 1 of 3 accepted, 2 unknown: see Results.";
}

void TestRunResults::summaryFollowsTheOutcomes()
{
    QFETCH(QList<Outcome>, outcomes);
    QFETCH(QString, summary);
    RunResults results;
    for (const Outcome outcome : outcomes) {
        const int row = results.add("G", "pc", "Power off now");
        // add() already leaves a row waiting, so a Waiting outcome is made by not calling arrive()
        // at all.
        if (outcome != Outcome::Waiting)
            results.arrive(row, ToolOutcome{outcome, QStringLiteral("why")});
    }
    results.endWalk();
    QCOMPARE(results.summaryText(), summary);
}

void TestRunResults::completedOnceWhenTheWalkHasEndedAndNothingWaits()
{
    RunResults results;
    QSignalSpy completed(&results, &RunResults::completed);
    const int first = results.add("G", "pc1", "Abort");
    const int second = results.add("G", "pc2", "Abort");
    results.arrive(first, ToolOutcome{Outcome::Accepted, "ok"});
    results.arrive(second, ToolOutcome{Outcome::Accepted, "ok"});
    QCOMPARE(completed.count(), 0); // the walk may still add PCs
    // Both rows have their outcome by now, so ending the walk is what completes the results. The
    // signal comes from within this call: the next line counts it without running an event loop.
    results.endWalk();
    QCOMPARE(completed.count(), 1);
    // Neither an outcome for a row that already has one nor a second endWalk() may announce
    // completion again.
    results.arrive(second, ToolOutcome{Outcome::Failed, "late"});
    results.endWalk();
    QCOMPARE(completed.count(), 1);
    // No time was passed to arrive(), so it has to set one itself.
    QVERIFY(results.rows().at(first).time.isValid());
}

// The program's end: what still waits is Unknown, the results are complete,
// and a tool's end that comes after changes nothing.
void TestRunResults::settledResultsTakeNoLaterOutcome()
{
    RunResults results;
    QSignalSpy completed(&results, &RunResults::completed);
    const int done = results.add("G", "pc1", "Power off now");
    const int open = results.add("G", "pc2", "Power off now");
    results.arrive(done, ToolOutcome{Outcome::Accepted, QStringLiteral("pc1: yes")});
    // endWalk() has not been called here: settling completes the results even when the walk was
    // cut short. The accepted row keeps its outcome, and the waiting one becomes Unknown with this
    // detail and a time.
    results.settle(StoppedDetail::whileToolRan());
    QVERIFY(results.complete());
    QCOMPARE(completed.count(), 1);
    QCOMPARE(results.rows().at(done).outcome, Outcome::Accepted);
    QCOMPARE(results.rows().at(open).outcome, Outcome::Unknown);
    QVERIFY(results.rows().at(open).time.isValid());
    results.arrive(open, ToolOutcome{Outcome::Failed, QStringLiteral("pc2: killed"), true});
    // A note is refused after settling too, even for a row whose outcome was known before: its
    // detail must stay "pc1: yes".
    results.note(done, QStringLiteral("later"));
    QCOMPARE(results.rows().at(open).outcome, Outcome::Unknown);
    QCOMPARE(results.rows().at(open).detail.english(),
             QStringLiteral("the run was stopped while its tool ran"));
    QCOMPARE(results.rows().at(done).detail.english(), QStringLiteral("pc1: yes"));
    QCOMPARE(results.count(Outcome::Unknown), 1);
    QCOMPARE(completed.count(), 1);
}

void TestRunResults::retryTakesFailedAndNotStartedInRunOrder()
{
    RunResults results;
    // The two groups are interleaved on purpose, so that the retry list has to gather the PCs of a
    // group from rows that are not next to each other.
    const QList<std::tuple<const char*, const char*, Outcome>> rows{
        {"Lab A", "a1", Outcome::Accepted},   {"Lab A", "a2", Outcome::Failed},
        {"Lab B", "b1", Outcome::NotStarted}, {"Lab A", "a3", Outcome::Refused},
        {"Lab B", "b2", Outcome::Waiting},    {"Lab A", "a4", Outcome::NotStarted},
        {"Lab B", "b3", Outcome::Skipped},
    };
    for (const auto& [group, pc, outcome] : rows) {
        const int row = results.add(group, pc, "Power off in 45 s");
        if (outcome != Outcome::Waiting)
            results.arrive(row, ToolOutcome{outcome, QString()});
    }
    // a2 failed and a4 was not started, so both fall under one Lab A entry although b1 stands
    // between them. Groups follow their first PC to retry. Refused, skipped, waiting and accepted
    // PCs stay out.
    QCOMPARE(results.retryTargets(),
             (QList<RetryGroup>{{"Lab A", {"a2", "a4"}}, {"Lab B", {"b1"}}}));
}

void TestRunResults::recordsRoundTripAndRestoredResultsAreNotRetried()
{
    RunResults results;
    // The comma and quotes in the group name must reach the record as they are; a record holds
    // plain values without any quoting.
    const int row = results.add("Lab, \"A\"", "a1", "Power off in 5 min");
    // A fixed offset of 3600 seconds makes the expected "+01:00" independent of the time zone of
    // the machine that runs the test.
    const QDateTime when(QDate(2026, 12, 18), QTime(21, 0, 4), QTimeZone(3600));
    results.arrive(row, ToolOutcome{Outcome::Failed, "a1: not reachable"}, when);
    // This row gets no outcome, so its record reads "Waiting" with an empty time.
    results.add("Lab", "a2", "Power off in 5 min");
    const QList<ResultsRecord> records = results.records();
    QCOMPARE(records.at(0), (ResultsRecord{"Lab, \"A\"", "a1", "Power off in 5 min", "Failed",
                                           "a1: not reachable", "2026-12-18T21:00:04+01:00"}));
    QCOMPARE(records.at(1).outcome, QStringLiteral("Waiting"));
    QCOMPARE(records.at(1).time, QString());

    // fromRecords hands over a pointer that the caller owns.
    std::unique_ptr<RunResults> restored(RunResults::fromRecords(records));
    QVERIFY(restored->restored());
    QCOMPARE(restored->rows().at(0).outcome, Outcome::Failed);
    QCOMPARE(restored->rows().at(0).time, when);
    // Records made from the restored results must equal the first ones, the waiting row with its
    // empty time included.
    QCOMPARE(restored->records(), records);

    // An outcome the program does not know is kept, in the detail.
    std::unique_ptr<RunResults> odd(
        RunResults::fromRecords({{"G", "pc", "Abort", "Exploded", "boom", ""}}));
    // The unknown word cannot be an Outcome, so the row counts as Failed and the word is put
    // before the old detail: "Exploded" and "boom" give "Exploded: boom".
    QCOMPARE(odd->rows().at(0).outcome, Outcome::Failed);
    QCOMPARE(odd->rows().at(0).detail.english(), QStringLiteral("Exploded: boom"));
}

void TestRunResults::actionTexts()
{
    // An abort has no delay, so the 300 is ignored.
    QCOMPARE(RunResults::actionText(true, 300), QStringLiteral("Abort"));
    QCOMPARE(RunResults::actionText(false, 0), QStringLiteral("Power off now"));
    QCOMPARE(RunResults::actionText(false, 45), QStringLiteral("Power off in 45 s"));
    // 300 seconds are 5 whole minutes and are shown as such, while the 45 above stays in seconds.
    QCOMPARE(RunResults::actionText(false, 300), QStringLiteral("Power off in 5 min"));
}

QTEST_GUILESS_MAIN(TestRunResults)
#include "TestRunResults.moc"
