// A run through the program's real windows while the event loop goes on: the
// commands it turns off and back on, a second request, closing during a run,
// the timed run that waits for it, and the Results window with results.csv.
// A stand-in tool at data/poweroff answers as the real one does: one line,
// exit 0 for most PCs, exit 1 for PCs whose names start with "bad", and a
// second's wait for those whose names start with "slow". One for a PC whose
// name starts with "hang" never ends, nor does what it started in a process
// group of its own (as the tool starts ssh); both write their process ids.
#include "app/ResultsWindow.h"
#include "errors/ErrorReport.h"
#include "run/RunResults.h"
#include "store/ResultsFile.h"
#include "store/ResultsHistory.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"
#include "support/ScriptedPrompter.h"
#include "support/SmallDisk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <csignal>

namespace {

const QByteArray kStandIn =
    "#!/bin/sh\n"
    "for a in \"$@\"; do last=$a; done\n"
    "pc=${last#\\\\\\\\}\n"
    "printf '%s\\n' \"$*\" >> tool-calls.txt\n"
    "case $pc in\n"
    "  bad*) echo \"$pc: not reachable: Connection refused\" >&2; exit 1;;\n"
    "  slow*) sleep 1; echo \"$pc: power-off now requested\";;\n"
    "  hang*) echo $$ > \"$pc.pid\"\n"
    "    perl -e 'setpgrp(0, 0); open(F, \">\", $ARGV[0]); print F $$; close F; sleep 300' "
    "\"$pc.child\" &\n"
    "    wait;;\n"
    "  *) echo \"$pc: power-off now requested\";;\n"
    "esac\n";

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

} // namespace

class TestLiveRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandsAreOffDuringARunAndComeBackAsTheyWere();
    void closingDuringARunAsksAndYesStopsBeforeTheNextPc();
    void aTimedRunDuringARunStartsWhenItEnds();
    void resultsWindowFollowsTheOutcomes();
    void resultsComeBackAtTheNextStart();
    void aRunWhileTheLastOnesAnswersComeInKeepsThem();
    void closeAwaitsAnOutcomeThatWaitsAndWritesIt();
    void endBySignalKeepsTheOutcomesOfTheToolsUnderWayAndEndsTheRest();
    void aFullDiskKeepsTheOutcomesAndTheStatusNamesTheFiles();
    void trayTellsOfFailuresWhenNobodyWatches();
    void checkPcsFillsResultsAndPowersNothingDown();
    void powerOnFromTheTrayAndRetryWakesTheFailedAgain();

private:
    void writeTool() { writeToolScript(*m_data); }
    static void writeToolScript(DataFolder& data)
    {
        data.writeBytes(QStringLiteral("data/poweroff"), kStandIn);
        QFile::setPermissions(data.path(QStringLiteral("data/poweroff")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static void clickHalvern(TForm1& form)
    {
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")),
                          Qt::LeftButton);
    }

    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestLiveRun::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
    writeTool();
}

void TestLiveRun::cleanup()
{
    m_errors.reset();
    m_data.reset();
}

void TestLiveRun::commandsAreOffDuringARunAndComeBackAsTheyWere()
{
    m_data->addGroup("Lab", texts({"pc1", "pc2", "pc3"}), {true, true, true}, true);
    m_data->addGroup("Spare", texts({"sp1"}), {false}, false);
    ProgramWindows program;
    TForm1& form = program.form();
    // A highlighted row turns the row commands on: they must come back on.
    auto* list = form.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    const QMap<QString, bool> before = ProgramWindows::controlStates(form);
    QVERIFY(before.value("SpeedButton3"));

    clickHalvern(form);
    QTRY_VERIFY(form.runInProgress());
    const QMap<QString, bool> during = ProgramWindows::controlStates(form);
    // What a run leaves on is a short list; every other command is off, so
    // that a command added later and forgotten shows here.
    const QStringList stayOn{"Results1", "Exit2", "About2", "Help2", "Show1", "Exit1", "Results2",
                             "Schedule1", // shows and edits the rules; its runs wait
                             "Report1",   // reads the power history only
                             // the menus themselves, and the switches no user sees
                             "Main1", "Edit1", "Tools1", "Help1", "CheckBox1", "CheckBox2"};
    QVERIFY(during.size() > stayOn.size() + 20);
    for (auto state = during.cbegin(); state != during.cend(); ++state) {
        if (!state.key().startsWith(QLatin1String("qt_"))) // Qt's own, such as the menu bar's »
            QVERIFY2(state.value() == stayOn.contains(state.key()), qPrintable(state.key()));
    }

    // A request meanwhile starts no second run.
    form.Button1Click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 5000);
    QCOMPARE(ProgramWindows::controlStates(form), before);
    QTRY_COMPARE(ProgramWindows::toolCalls(*m_data).size(), 3);
    QTest::qWait(300);
    QCOMPARE(ProgramWindows::toolCalls(*m_data).size(), 3);
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestLiveRun::closingDuringARunAsksAndYesStopsBeforeTheNextPc()
{
    m_data->addGroup("Lab", texts({"pc1", "pc2", "pc3", "pc4", "pc5"}),
                     {true, true, true, true, true}, true);
    ProgramWindows program;
    TForm1& form = program.form();
    ScriptedPrompter prompter;
    prompter.answers = {Answer::No, Answer::Yes};
    form.setPrompter(&prompter);
    QSignalSpy closed(&form, &TForm1::closed);

    clickHalvern(form);
    QTRY_COMPARE(ProgramWindows::toolCalls(*m_data).size(), 1);
    form.close();
    QCOMPARE(prompter.asked,
             QStringList{QStringLiteral("A power-down run is in progress. Stop it and exit?")});
    QVERIFY(form.isVisible());
    QVERIFY(form.runInProgress());
    QCOMPARE(closed.count(), 0);

    QTRY_COMPARE(ProgramWindows::toolCalls(*m_data).size(), 2);
    form.close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!form.runInProgress());
    const int started = int(ProgramWindows::toolCalls(*m_data).size());
    QVERIFY2(started >= 2 && started < 5, qPrintable(QString::number(started)));
    // log.txt says what was done; the close went on as always.
    const QList<QByteArray> log = m_data->read("log.txt").split('\n');
    QCOMPARE(log.size(), 3 + started + 1);
    QCOMPARE(log.at(3), QByteArray("Powering Down : pc1\r"));
    QCOMPARE(m_data->read("data/poweroff"), kStandIn); // the stand-in is the folder's own
    QTest::qWait(300);
    QCOMPARE(ProgramWindows::toolCalls(*m_data).size(), started);
}

void TestLiveRun::aTimedRunDuringARunStartsWhenItEnds()
{
    m_data->addGroup("Lab", texts({"pc1", "pc2"}), {true, true}, true);
    ProgramWindows program;
    TForm1& form = program.form();
    clickHalvern(form);
    QTRY_VERIFY(form.runInProgress());
    // The set second passes now: Timer2's tick finds the run going.
    form.Timer2Timer();
    QVERIFY(!program.timer("Timer2")->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(ProgramWindows::toolCalls(*m_data).size(), 4, 5000);
    QTRY_VERIFY(!form.runInProgress());
    QCOMPARE(form.status(), QStringLiteral("Complete. 2 of 2 accepted."));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestLiveRun::resultsWindowFollowsTheOutcomes()
{
    m_data->addGroup("Lab", texts({"good1", "bad1", "slow1"}), {true, true, true}, true);
    ProgramWindows program;
    TForm1& form = program.form();
    form.Results1Click();
    ResultsWindow* window = form.resultsWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Results"));
    auto* note = window->findChild<QLabel*>(QStringLiteral("Note"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("No run yet."));

    clickHalvern(form);
    QTRY_VERIFY(form.runInProgress());
    QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 5000);
    QVERIFY(!note->isVisible());
    QCOMPARE(window->model()->rowCount(), 3);
    // The slow PC's tool is still at work when the walk ends.
    QCOMPARE(form.status(), QStringLiteral("Complete. 1 of 3 accepted, 1 failed, 1 waiting."));
    QTRY_COMPARE_WITH_TIMEOUT(
        form.status(), QStringLiteral("Complete. 2 of 3 accepted, 1 failed: see Results."), 5000);
    QCOMPARE(window->model()->index(2, ResultsModel::OutcomeColumn).data().toString(),
             QStringLiteral("Accepted"));

    auto* filter = window->findChild<QComboBox*>(QStringLiteral("Filter"));
    filter->setCurrentIndex(filter->findText(QStringLiteral("Failed only")));
    QCOMPARE(window->table()->model()->rowCount(), 1);
    window->findChild<QPushButton*>(QStringLiteral("Copy"))->click();
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("Group\tPC\tAction\tOutcome\tDetail\tTime\tTries"));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral(
                 "Lab\tbad1\tPower off now\tFailed\tbad1: not reachable: Connection refused\t")),
             qPrintable(lines.at(1)));

    filter->setCurrentIndex(0);
    window->table()->sortByColumn(ResultsModel::PcColumn, Qt::AscendingOrder);
    QCOMPARE(window->table()->model()->index(0, ResultsModel::PcColumn).data().toString(),
             QStringLiteral("bad1"));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestLiveRun::resultsComeBackAtTheNextStart()
{
    m_data->addGroup("Lab", texts({"good1", "bad1"}), {true, true}, true);
    ProgramWindows program;
    clickHalvern(program.form());
    QTRY_COMPARE_WITH_TIMEOUT(program.form().status(),
                              QStringLiteral("Complete. 1 of 2 accepted, 1 failed: see Results."),
                              5000);
    QTRY_VERIFY(m_data->exists("results.csv"));
    const QByteArray written = m_data->read("results.csv");
    QVERIFY2(written.startsWith("Group,PC,Action,Outcome,Detail,Time,Tries\r\nLab,good1,Power off "
                                "now,Accepted,good1: power-off now requested,"),
             written.constData());

    program.restart();
    writeTool();
    RunResults* restored = program.form().lastResults();
    QVERIFY(restored && restored->restored());
    QCOMPARE(restored->total(), 2);
    QCOMPARE(restored->rows().at(1).outcome, Outcome::Failed);
    program.form().Results1Click();
    ResultsWindow* window = program.form().resultsWindow();
    QCOMPARE(window->model()->rowCount(), 2);
    // The options of that run are gone: it cannot be retried.
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("RetryFailed"))->isEnabled());
    QCOMPARE(program.form().status(), QStringLiteral("Ready."));

    // A file that cannot be read is one line in the window, never a box.
    program.form().close();
    m_data->writeBytes("results.csv", "not a results file\r\n");
    program.restart();
    QVERIFY(!program.form().lastResults());
    program.form().Results1Click();
    QCOMPARE(program.form().resultsWindow()->findChild<QLabel*>(QStringLiteral("Note"))->text(),
             QStringLiteral("Earlier results could not be read: it does not start with the "
                            "heading line."));
    QCOMPARE(m_errors->texts(), QStringList());
}

// Abort! while the last run's answers still come in: the new run's results
// are the last results and its status the status, and the last run's
// outcomes come in as they arrive and are kept as its own run.
void TestLiveRun::aRunWhileTheLastOnesAnswersComeInKeepsThem()
{
    m_data->addGroup("Lab", texts({"good1", "slow1"}), {true, true}, true);
    ProgramWindows program;
    TForm1& form = program.form();
    clickHalvern(form);
    QTRY_COMPARE_WITH_TIMEOUT(form.status(),
                              QStringLiteral("Complete. 1 of 2 accepted, 1 waiting."), 5000);
    form.SpeedButton10Click();
    QTRY_VERIFY(form.runInProgress());
    QVERIFY2(!form.status().contains(QStringLiteral("waiting")), qPrintable(form.status()));
    QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(form.status(), QStringLiteral("Complete. 2 of 2 accepted."), 5000);
    QCOMPARE(form.lastResults()->rows().at(1).action.english(), QStringLiteral("Abort"));
    const QList<ResultsRecord> last = ResultsFile::fromBytes(m_data->read("results.csv"));
    QCOMPARE(last.size(), 2);
    QCOMPARE(last.at(1).action, QStringLiteral("Abort"));

    QTRY_COMPARE(ResultsHistory::entries().size(), 2);
    QStringList kept;
    for (const ResultsHistory::Entry& entry : ResultsHistory::entries())
        for (const ResultsRecord& record : ResultsHistory::read(entry))
            kept << record.pc + u' ' + record.action + u' ' + record.outcome;
    kept.sort();
    QCOMPARE(kept, texts({"good1 Abort Accepted", "good1 Power off now Accepted",
                          "slow1 Abort Accepted", "slow1 Power off now Accepted"}));
    form.Results1Click();
    QCOMPARE(form.resultsWindow()->findChild<QComboBox*>(QStringLiteral("History"))->count(), 3);
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestLiveRun::closeAwaitsAnOutcomeThatWaitsAndWritesIt()
{
    m_data->addGroup("Lab", texts({"good1", "slow1"}), {true, true}, true);
    ProgramWindows program;
    clickHalvern(program.form());
    QTRY_COMPARE_WITH_TIMEOUT(program.form().status(),
                              QStringLiteral("Complete. 1 of 2 accepted, 1 waiting."), 5000);
    QVERIFY(!m_data->exists("results.csv")); // written once nothing waits, or at close
    // The close waits for the tool still at work, within its time limit.
    program.form().close();
    const QList<ResultsRecord> records = ResultsFile::fromBytes(m_data->read("results.csv"));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).outcome, QStringLiteral("Accepted"));
    QCOMPARE(records.at(1).pc, QStringLiteral("slow1"));
    QCOMPARE(records.at(1).outcome, QStringLiteral("Accepted"));
    QCOMPARE(records.at(1).detail, QStringLiteral("slow1: power-off now requested"));
    QCOMPARE(m_errors->texts(), QStringList());
}

// SIGTERM (the end of a session) during a run: the run stops before its next
// PC, the tools under way are awaited and their outcomes kept; one that
// outlasts its PC's time limit is Unknown, and it ends with the program, with
// what it started.
void TestLiveRun::endBySignalKeepsTheOutcomesOfTheToolsUnderWayAndEndsTheRest()
{
    m_data->addGroup("Lab", texts({"slow1", "hang1", "slow2", "pc4", "pc5", "pc6"}),
                     {true, true, true, true, true, true}, true);
    m_data->writeBytes(QStringLiteral("data/poweroff.ini"), "[hang*]\ntime-limit = 1\n");
    ProgramWindows program;
    TForm1& form = program.form();
    QSignalSpy closed(&form, &TForm1::closed);
    clickHalvern(form);
    QTRY_COMPARE_WITH_TIMEOUT(ProgramWindows::toolCalls(*m_data).size(), 3, 5000);
    QTRY_VERIFY(m_data->exists("hang1.child") && !m_data->read("hang1.child").isEmpty());
    const pid_t tool = pid_t(m_data->read("hang1.pid").trimmed().toInt());
    const pid_t child = pid_t(m_data->read("hang1.child").trimmed().toInt());
    QVERIFY(tool > 0 && child > 0 && ::kill(child, 0) == 0);

    form.endBySignal();
    QCOMPARE(closed.count(), 1);
    const QList<ResultsRecord> records = ResultsFile::fromBytes(m_data->read("results.csv"));
    const int started = int(ProgramWindows::toolCalls(*m_data).size());
    QVERIFY2(started >= 3 && started < 6, qPrintable(QString::number(started)));
    QCOMPARE(records.size(), started);
    QStringList outcomes;
    for (const ResultsRecord& record : records)
        outcomes << record.pc + u' ' + record.outcome + u' ' + record.detail;
    QCOMPARE(outcomes.mid(0, 3), texts({"slow1 Accepted slow1: power-off now requested",
                                        "hang1 Unknown the run was stopped while its tool ran",
                                        "slow2 Accepted slow2: power-off now requested"}));
    for (const ResultsRecord& record : records)
        QVERIFY2(record.outcome != QLatin1String("Waiting"), qPrintable(record.pc));
    // Neither the tool nor what it started outlives the program's end.
    const auto gone = [](pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    QTRY_VERIFY_WITH_TIMEOUT(gone(tool) && gone(child), 3000);
    QCOMPARE(m_errors->texts(), QStringList());
}

// log.txt, results.csv and the history are records of the run: on a full
// disk the run ends as always, and the status names each file that could not
// be written after the run's summary.
void TestLiveRun::aFullDiskKeepsTheOutcomesAndTheStatusNamesTheFiles()
{
    m_data->addGroup("Lab", texts({"pc1", "pc2", "pc3", "pc4", "pc5"}),
                     {true, true, true, true, true}, true);
    // A tool that writes nothing anywhere.
    m_data->writeBytes(QStringLiteral("data/poweroff"),
                       "#!/bin/sh\nfor a in \"$@\"; do last=$a; done\n"
                       "echo \"${last#??}: power-off now requested\"\n");
    QFile::setPermissions(m_data->path(QStringLiteral("data/poweroff")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SmallDisk disk(m_data->folder());
    if (!disk.ready())
        QSKIP(qPrintable(disk.problem()));
    ProgramWindows program;
    TForm1& form = program.form();
    QVERIFY(disk.fill());
    clickHalvern(form);
    QTRY_VERIFY_WITH_TIMEOUT(
        !form.runInProgress() && form.lastResults() && form.lastResults()->complete(), 5000);
    QTRY_COMPARE(form.status(),
                 QStringLiteral("Complete. 5 of 5 accepted. log.txt could not be written: Disk "
                                "full. results.csv could not be written: Disk full. The results "
                                "could not be kept in data/results: Disk full."));
    QCOMPARE(form.lastResults()->accepted(), 5);
    QCOMPARE(m_errors->texts(), QStringList());
    form.Results1Click();
    QCOMPARE(form.resultsWindow()->findChild<QLabel*>(QStringLiteral("Note"))->text(),
             QStringLiteral("log.txt could not be written: Disk full.\n"
                            "results.csv could not be written: Disk full.\n"
                            "The results could not be kept in data/results: Disk full."));
}

void TestLiveRun::trayTellsOfFailuresWhenNobodyWatches()
{
    m_data->addGroup("Lab", texts({"good1", "bad1", "bad2"}), {true, true, true}, true);
    ProgramWindows program;
    TForm1& form = program.form();
    QSignalSpy told(&form, &TForm1::trayMessageShown);
    form.hide();
    form.Button1Click();
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, 5000);
    QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("2 of 3 PCs did not power down"));

    // With the window shown, nobody needs telling.
    form.show();
    form.Button1Click();
    QTRY_VERIFY_WITH_TIMEOUT(form.lastResults()->complete(), 5000);
    QTest::qWait(50);
    QCOMPARE(told.count(), 1);
}

void TestLiveRun::checkPcsFillsResultsAndPowersNothingDown()
{
    m_data->addGroup("Lab", texts({"good1", "bad1"}), {true, true}, true);
    ProgramWindows program;
    TForm1& form = program.form();
    ErrorReport::run([&form] { form.CheckPCs1Click(); });
    ResultsWindow* window = form.resultsWindow();
    QVERIFY(window && window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(form.status(), QStringLiteral("Checked. 1 of 2 ready, 1 failed."),
                              5000);
    QStringList rows;
    for (int row = 0; row < window->model()->rowCount(); ++row)
        rows << window->model()->index(row, ResultsModel::PcColumn).data().toString() + u' ' +
                    window->model()->index(row, ResultsModel::ActionColumn).data().toString() +
                    u' ' +
                    window->model()->index(row, ResultsModel::OutcomeColumn).data().toString();
    QCOMPARE(rows, texts({"good1 Check Ready", "bad1 Check Failed"}));
    QStringList calls = ProgramWindows::toolCalls(*m_data);
    calls.sort(); // the checks run side by side
    // Each check is of the run's own command line: its action and countdown.
    QCOMPARE(calls, texts({"-c -k -t 0 \\\\bad1", "-c -k -t 0 \\\\good1"}));
    // No run: nothing to retry, no log, and the last run's results stay.
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("RetryFailed"))->isEnabled());
    QVERIFY(!m_data->exists("log.txt"));
    QVERIFY(!m_data->exists("results.csv"));
    QVERIFY(!form.lastResults());
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestLiveRun::powerOnFromTheTrayAndRetryWakesTheFailedAgain()
{
    // bad1's packets cannot be sent; nomac has no address.
    m_data->addGroup("Lab", texts({"good1", "bad1", "nomac"}), {true, true, true}, true);
    m_data->writeBytes(QStringLiteral("data/macs.ini"),
                       "good1 = 02:00:00:00:00:01\nbad1 = 02:00:00:00:00:02\n");
    // good1 answers its first check, 15 s after the packets; the test does
    // not wait for it.
    ProgramWindows program;
    TForm1& form = program.form();
    form.findChild<QAction*>(QStringLiteral("PowerOn2"))->trigger();
    QTRY_VERIFY(form.runInProgress());
    QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 5000);
    form.Results1Click();
    ResultsWindow* window = form.resultsWindow();
    const auto rows = [window] {
        QStringList result;
        for (int row = 0; row < window->model()->rowCount(); ++row)
            result
                << window->model()->index(row, ResultsModel::PcColumn).data().toString() + u' ' +
                       window->model()->index(row, ResultsModel::ActionColumn).data().toString() +
                       u' ' +
                       window->model()->index(row, ResultsModel::OutcomeColumn).data().toString();
        return result;
    };
    QTRY_COMPARE(rows(), texts({"good1 Power on Waiting", "bad1 Power on Failed",
                                "nomac Power on Not started"}));
    QCOMPARE(ProgramWindows::toolCalls(*m_data), texts({"-w \\\\good1", "-w \\\\bad1"}));

    // Retry Failed wakes again, and only, the two that did not get their packets.
    m_data->remove(QStringLiteral("tool-calls.txt"));
    auto* retry = window->findChild<QPushButton*>(QStringLiteral("RetryFailed"));
    QVERIFY(retry->isEnabled());
    retry->click();
    QTRY_VERIFY(form.runInProgress());
    QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 5000);
    // The retry goes on in the same Results: good1's row stays as it was.
    QTRY_COMPARE(rows(), texts({"good1 Power on Waiting", "bad1 Power on Failed",
                                "nomac Power on Not started"}));
    QCOMPARE(form.lastResults()->rows().at(0).tries, 1);
    QCOMPARE(form.lastResults()->rows().at(1).tries, 2);
    QCOMPARE(form.lastResults()->rows().at(2).tries, 2);
    QCOMPARE(ProgramWindows::toolCalls(*m_data), texts({"-w \\\\bad1"}));
    QCOMPARE(m_errors->texts(), QStringList());
}

QTEST_MAIN(TestLiveRun)
#include "TestLiveRun.moc"
