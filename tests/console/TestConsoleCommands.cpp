// Halvern's console commands through the built program, with a stand-in
// shutdown tool: the listing, the lock beside log.txt, a stop by signal, and
// the refusals of bad command lines and unreadable data.
#include "ConsoleProgram.h"
#include "console/ConsoleText.h"
#include "run/ToolCommandLine.h"
#include "store/ResultsFile.h"
#include "support/DataFolder.h"
#include "support/ShellWords.h"
#include "support/SmallDisk.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString kMessage = QStringLiteral("It's $(date) `id` \\ now; bye");

} // namespace

class TestConsoleCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsTheToolsCommandLines_data();
    void listShowsTheToolsCommandLines();
    void hostileNamesReachNoTerminalRaw_data();
    void hostileNamesReachNoTerminalRaw();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void nothingTickedStartsNothing_data();
    void nothingTickedStartsNothing();
    void unwritableResultsKeepTheRunsStatus_data();
    void unwritableResultsKeepTheRunsStatus();
    void secondRunWhileOneRunsIsRefused();
    void lockOfAKilledRunIsTakenOver();
    void signalStopsTheRunBeforeItsNextPc();
    void signalKeepsTheOutcomesOfTheToolsUnderWay();
    void aFullDiskKeepsTheStatusOfTheOutcomesAndNamesTheFiles();
    void runGoesOnWhenItsReaderGoesAway();

private:
    std::unique_ptr<DataFolder> m_data;
    QString folder() const { return m_data->folder(); }
    // Lets a held stand-in tool go on.
    void release() { m_data->remove(QStringLiteral("hold")); }
    void hold() { m_data->writeBytes(QStringLiteral("hold"), "held\n"); }
};

void TestConsoleCommands::init()
{
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup(QStringLiteral("Lab A"), {"lab01", "bad pc", "lab03"}, {true, true, false},
                     true);
    m_data->addGroup(QStringLiteral("Lab B"), {"b01"}, {true}, false);
    m_data->addGroup(QStringLiteral("Lab C"), {"c01"}, {true}, true);
    m_data->write(QStringLiteral("data/options.ini"), {"checked", "checked", "2 min", kMessage});
}

void TestConsoleCommands::cleanup()
{
    // No stand-in tool waits on after a test, whatever happened.
    release();
    m_data.reset();
}

void TestConsoleCommands::listShowsTheToolsCommandLines_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QString>("lab01");
    QTest::newRow("power-off") << false
                               << "Lab A\tlab01\tdata/poweroff -f -k -t 120 -m 'It'\\''s $(date) "
                                  "`id` \\ now; bye' '\\\\lab01'";
    QTest::newRow("abort") << true << "Lab A\tlab01\tdata/poweroff -a '\\\\lab01'";
}

void TestConsoleCommands::listShowsTheToolsCommandLines()
{
    QFETCH(bool, abort);
    QFETCH(QString, lab01);
    const QStringList before = folderListing(folder());
    const ConsoleResult listed =
        runHalvern(folder(), abort ? QStringList{"--list", "--abort"} : QStringList{"--list"});
    QCOMPARE(listed.status, 0);
    QCOMPARE(listed.err, QString());
    const QStringList lines = listed.outLines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], lab01);
    QCOMPARE(lines[1], QStringLiteral("Lab A\tbad pc\tNot started: PC name holds a blank"));
    // Each command line, pasted into a shell, gives the tool exactly the
    // arguments a run gives it.
    const ToolCommandLine::Order order{abort, 120, true, kMessage};
    for (const auto& [line, pc] : {std::pair{lines[0], QStringLiteral("lab01")},
                                   std::pair{lines[2], QStringLiteral("c01")}}) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(shellWords(fields[2]),
                 QStringList{"data/poweroff"} + ToolCommandLine::build(order, pc).value());
    }
    // A listing contacts nothing and writes nothing: no tool, no log.
    QCOMPARE(folderListing(folder()), before);
}

// A group's or PC's name out of an imported file can hold an escape that
// retitles or clears the terminal, a bell, a tab: every line of every
// command shows them as escapes.
void TestConsoleCommands::hostileNamesReachNoTerminalRaw_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("groupTicked"); // else the hostile PC of a good group
    QTest::newRow("--run over the group") << QStringList{"--run"} << true;
    QTest::newRow("--run over the PC") << QStringList{"--run"} << false;
    QTest::newRow("--list over the group") << QStringList{"--list"} << true;
    QTest::newRow("--list over the PC") << QStringList{"--list"} << false;
    QTest::newRow("--check over the group") << QStringList{"--check"} << true;
    QTest::newRow("--check over the PC") << QStringList{"--check"} << false;
    QTest::newRow("--power-on over the group") << QStringList{"--power-on"} << true;
    QTest::newRow("--power-on over the PC") << QStringList{"--power-on"} << false;
    QTest::newRow("--schedule of the group") << QStringList{"--schedule"} << true;
}

void TestConsoleCommands::hostileNamesReachNoTerminalRaw()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, groupTicked);
    const QString hostile = QStringLiteral("Esc\x1b]0;PWNED\x07\x1b[2J\tx");
    const QString shown = QStringLiteral("Esc\\x1b]0;PWNED\\x07\\x1b[2J\\tx");
    DataFolder data;
    if (groupTicked) {
        data.addGroup(hostile, {"lab01"}, {true}, true);
        data.write(QStringLiteral("data/schedule.ini"),
                   {hostile + QStringLiteral(" = Mon-Sun 22:00 off")});
    } else {
        data.addGroup(QStringLiteral("Lab"), {"lab01", hostile}, {false, true}, true);
    }
    QVERIFY(writeHoldingTool(data.folder()));
    const ConsoleResult result = runHalvern(data.folder(), arguments);
    QVERIFY(result.status >= 0);
    const QString all = result.out + result.err;
    QVERIFY2(all.contains(shown), qPrintable(all));
    for (const QChar c : all)
        QVERIFY2(c == u'\n' || c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7f),
                 qPrintable(QStringLiteral("raw U+%1 in: %2")
                                .arg(int(c.unicode()), 4, 16, QLatin1Char('0'))
                                .arg(all.toHtmlEscaped())));
    // The name's tab is no field of its own.
    QVERIFY2(!result.err.contains(u'\t'), qPrintable(result.err));
    for (const QString& line : result.outLines())
        QVERIFY2(line.count(u'\t') <= 3, qPrintable(line));
}

void TestConsoleCommands::refusalsChangeNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("err"); // the whole of standard error, or its first line
    QTest::addColumn<bool>("usage");  // the usage follows the first line
    QTest::newRow("two commands") << QStringList{"--run", "--check"} << ""
                                  << "Give only one of --run, --list, --check and --power-on."
                                  << true;
    QTest::newRow("--abort alone") << QStringList{"--abort"} << ""
                                   << "--abort goes only with --run or --list." << true;
    QTest::newRow("--abort with --check") << QStringList{"--check", "--abort"} << ""
                                          << "--abort goes only with --run or --list." << true;
    QTest::newRow("an unknown option") << QStringList{"--runs"} << ""
                                       << "Unknown option 'runs'." << true;
    QTest::newRow("--run without a data folder") << QStringList{"--run"} << "no data"
                                                 << "Invalid filename.\ndata/halvern.ini\n"
                                                 << false;
    QTest::newRow("--list without the group list") << QStringList{"--list"} << "data/groups.ini"
                                                   << "File not found.\ndata/groups.ini\n"
                                                   << false;
    QTest::newRow("--check with a ticked group's file missing")
        << QStringList{"--check"} << "data/Lab C.ini"
        << "File not found.\ndata/Lab C.ini\n"
        << false;
    // A run that ends at its first step, before any PC, writes nothing: the
    // last run's results.csv stays, as the window keeps showing it.
    QTest::newRow("--run with a delay that is not a number")
        << QStringList{"--run"} << "delay"
        << "'two' is not a valid integer value.\n"
        << false;
    QTest::newRow("--list stops at a group whose name cannot form a file name")
        << QStringList{"--list"} << "group name"
        << "Cannot Use Group : Lab*A. A group name cannot hold any of \\ / : * ? \" < > |.\n"
        << false;
}

void TestConsoleCommands::refusalsChangeNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, damage);
    QFETCH(QString, err);
    QFETCH(bool, usage);
    if (damage == "no data")
        QVERIFY(QDir(m_data->path("data")).removeRecursively());
    else if (damage == "delay")
        m_data->write(QStringLiteral("data/options.ini"), {"checked", "unchecked", "two min", ""});
    else if (damage == "group name")
        m_data->write(QStringLiteral("data/groups.ini"), {"Lab*A", "Lab B", "Lab C", "EOF"});
    else if (!damage.isEmpty())
        m_data->remove(damage);
    QVERIFY(writeHoldingTool(folder()) || damage == "no data");
    const QStringList before = folderListing(folder());

    const ConsoleResult refused = runHalvern(folder(), arguments);
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.out, QString());
    if (usage) {
        QCOMPARE(refused.err.section(u'\n', 0, 0), err);
        QVERIFY2(refused.err.section(u'\n', 1, 1).startsWith(QStringLiteral("Usage: Halvern")),
                 qPrintable(refused.err));
    } else {
        QCOMPARE(refused.err, err);
    }
    QCOMPARE(toolCalls(folder()), QStringList());
    QCOMPARE(folderListing(folder()), before);
}

// A nightly job with nothing ticked powered nothing off: that is no success.
void TestConsoleCommands::nothingTickedStartsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("walks"); // a run's walk, which writes log.txt and results.csv
    QTest::newRow("run") << QStringList{"--run"} << true;
    QTest::newRow("abort run") << QStringList{"--run", "--abort"} << true;
    QTest::newRow("power on") << QStringList{"--power-on"} << true;
    QTest::newRow("check") << QStringList{"--check"} << false;
}

void TestConsoleCommands::nothingTickedStartsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, walks);
    m_data->write(QStringLiteral("data/groupsconfig.ini"), {"unchecked", "unchecked", "unchecked"});
    const ConsoleResult run = runHalvern(folder(), arguments);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QStringLiteral("Select Group(s) Then Click Halvern.\n"));
    QCOMPARE(run.err, QString());
    QCOMPARE(toolCalls(folder()), QStringList());
    QCOMPARE(m_data->exists(QStringLiteral("log.txt")), walks);
    if (walks) {
        QCOMPARE(m_data->read(QStringLiteral("log.txt")), QByteArray());
        QCOMPARE(m_data->read(QStringLiteral("results.csv")),
                 QByteArray("Group,PC,Action,Outcome,Detail,Time,Tries\r\n"));
    }
    // The run wrote the carried tool for itself, and took it away again.
    QVERIFY(!m_data->exists(QStringLiteral("data/poweroff")));
    QVERIFY(!m_data->exists(QStringLiteral("log.txt.lock")));
}

void TestConsoleCommands::secondRunWhileOneRunsIsRefused()
{
    QVERIFY(writeHoldingTool(folder()));
    hold();
    QProcess first;
    startHalvern(first, folder(), {"--run"});
    // Once the walk has written log.txt, the first run only waits for its
    // outcomes: the folder stays as it is until the tools are let go.
    QVERIFY(waitForToolCalls(folder(), 2));
    QTRY_VERIFY_WITH_TIMEOUT(m_data->exists(QStringLiteral("log.txt")), 20000);
    const QStringList before = folderListing(folder());

    for (const QStringList& arguments : {QStringList{"--run"}, QStringList{"--run", "--abort"}}) {
        const ConsoleResult second = runHalvern(folder(), arguments);
        QCOMPARE(second.status, 2);
        QCOMPARE(second.out, QString());
        QCOMPARE(second.err, QStringLiteral("Another run is writing log.txt (process %1 on %2). "
                                            "Nothing was started.\n")
                                 .arg(first.processId())
                                 .arg(QSysInfo::machineHostName()));
    }
    QCOMPARE(toolCalls(folder()).size(), 2);
    QCOMPARE(folderListing(folder()), before);

    release();
    const ConsoleResult ended = finishHalvern(first);
    QCOMPARE(ended.status, 1);
    QCOMPARE(ended.outLines().last(),
             QStringLiteral("Complete. 2 of 3 accepted, 1 not started: see Results."));
    QVERIFY(!m_data->exists(QStringLiteral("log.txt.lock")));
    // The tool was there before the run: it stays.
    QVERIFY(m_data->exists(QStringLiteral("data/poweroff")));
}

void TestConsoleCommands::lockOfAKilledRunIsTakenOver()
{
    QVERIFY(writeHoldingTool(folder()));
    hold();
    QProcess killed;
    startHalvern(killed, folder(), {"--run"});
    QVERIFY(waitForToolCalls(folder(), 1));
    // A run that ends without a word (the machine's out-of-memory killer, a
    // power cut) leaves its lock behind.
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished());
    QVERIFY(m_data->exists(QStringLiteral("log.txt.lock")));
    release();

    m_data->remove(QStringLiteral("tool-calls.txt"));
    const ConsoleResult next = runHalvern(folder(), {"--run"});
    QVERIFY2(next.status == 1, qPrintable(next.err));
    QCOMPARE(toolCalls(folder()).size(), 2);
    QVERIFY(!m_data->exists(QStringLiteral("log.txt.lock")));
}

void TestConsoleCommands::signalStopsTheRunBeforeItsNextPc()
{
    QStringList pcs;
    QList<bool> ticks;
    for (int i = 0; i < 60; ++i) {
        pcs << QStringLiteral("pc%1").arg(i, 2, 10, QLatin1Char('0'));
        ticks << true;
    }
    m_data->addGroup(QStringLiteral("Many"), pcs, ticks, true);
    m_data->write(QStringLiteral("data/groupsconfig.ini"),
                  {"unchecked", "unchecked", "unchecked", "checked"});
    m_data->write(QStringLiteral("data/options.ini"), {"unchecked", "unchecked", "", ""});
    QVERIFY(writeHoldingTool(folder()));
    QProcess run;
    startHalvern(run, folder(), {"--run"});
    QVERIFY(waitForToolCalls(folder(), 3));
    ::kill(pid_t(run.processId()), SIGTERM);
    const ConsoleResult stopped = finishHalvern(run);
    QCOMPARE(stopped.status, 1);
    QCOMPARE(stopped.err, QStringLiteral("Stopped by signal 15; log.txt and results.csv hold what "
                                         "was done.\n"));
    // log.txt names exactly the PCs that got their tool.
    const QList<QByteArray> log = m_data->read(QStringLiteral("log.txt")).split('\n');
    const int started = int(log.size()) - 4;
    QVERIFY2(started >= 3 && started < 60, qPrintable(QString::number(started)));
    QTRY_COMPARE_WITH_TIMEOUT(toolCalls(folder()).size(), started, 20000);
    QCOMPARE(log[3 + started - 1], QByteArray("Powering Down : pc") +
                                       QByteArray::number(started - 1).rightJustified(2, '0') +
                                       "\r");
    QVERIFY(m_data->read(QStringLiteral("results.csv")).startsWith("Group,PC,Action"));
    QVERIFY(!m_data->exists(QStringLiteral("log.txt.lock")));
}

// SIGTERM while tools are at work: the run stops before its next PC, the
// tools under way are awaited and their outcomes printed and kept; one that
// outlasts its PC's time limit is Unknown, and neither it nor what it
// started outlives the program.
void TestConsoleCommands::signalKeepsTheOutcomesOfTheToolsUnderWay()
{
    m_data->addGroup(QStringLiteral("Many"), {"pc01", "hang02", "pc03", "pc04", "pc05", "pc06"},
                     {true, true, true, true, true, true}, true);
    m_data->write(QStringLiteral("data/groupsconfig.ini"),
                  {"unchecked", "unchecked", "unchecked", "checked"});
    m_data->write(QStringLiteral("data/options.ini"), {"unchecked", "unchecked", "", ""});
    m_data->writeBytes(QStringLiteral("data/poweroff.ini"), "[hang*]\ntime-limit = 1\n");
    QVERIFY(writeHoldingTool(folder()));
    hold();
    QProcess run;
    startHalvern(run, folder(), {"--run"});
    QVERIFY(waitForToolCalls(folder(), 3));
    QTRY_VERIFY(!m_data->read(QStringLiteral("hang02.child")).isEmpty() &&
                m_data->read(QStringLiteral("hang02.child")) != "<missing>");
    const pid_t hang = pid_t(m_data->read(QStringLiteral("hang02.pid")).trimmed().toInt());
    const pid_t child = pid_t(m_data->read(QStringLiteral("hang02.child")).trimmed().toInt());
    ::kill(pid_t(run.processId()), SIGTERM);
    // The program waits for the tools it started; they end once let go.
    QVERIFY(!run.waitForFinished(500));
    release();
    const ConsoleResult stopped = finishHalvern(run);
    QCOMPARE(stopped.status, 1);
    QCOMPARE(stopped.err, QStringLiteral("Stopped by signal 15; log.txt and results.csv hold what "
                                         "was done.\n"));
    const int started = int(toolCalls(folder()).size());
    QVERIFY2(started >= 3 && started < 6, qPrintable(QString::number(started)));
    QStringList lines = stopped.outLines();
    lines.sort();
    QCOMPARE(lines.size(), started);
    QCOMPARE(lines.mid(0, 2),
             (QStringList{"Many\thang02\tUnknown\tthe run was stopped while its tool ran",
                          "Many\tpc01\tAccepted\tpc01: stand-in accepted"}));
    const QList<ResultsRecord> records =
        ResultsFile::fromBytes(m_data->read(QStringLiteral("results.csv")));
    QCOMPARE(records.size(), started);
    for (const ResultsRecord& record : records)
        QCOMPARE(record.outcome,
                 record.pc == "hang02" ? QStringLiteral("Unknown") : QStringLiteral("Accepted"));
    for (const pid_t pid : {hang, child}) {
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 3000);
    }
}

// log.txt, results.csv and the history are records of a run: on a full disk
// the exit status is still the outcomes', and each file that could not be
// written is named in a line of its own.
void TestConsoleCommands::aFullDiskKeepsTheStatusOfTheOutcomesAndNamesTheFiles()
{
    m_data->addGroup(QStringLiteral("Lab D"), {"d1", "d2", "d3", "d4", "d5"},
                     {true, true, true, true, true}, true);
    m_data->write(QStringLiteral("data/groupsconfig.ini"),
                  {"unchecked", "unchecked", "unchecked", "checked"});
    m_data->write(QStringLiteral("data/options.ini"), {"unchecked", "unchecked", "", ""});
    QVERIFY(writeQuietTool(folder()));
    SmallDisk disk(folder());
    if (!disk.ready())
        QSKIP(qPrintable(disk.problem()));
    QVERIFY(disk.fill());

    const ConsoleResult run = runHalvern(folder(), {"--run"});
    QCOMPARE(run.err,
             QStringLiteral("log.txt could not be written: Disk full.\n"
                            "results.csv could not be written: Disk full.\n"
                            "The results could not be kept in data/results: Disk full.\n"));
    QCOMPARE(run.outLines().size(), 6);
    QCOMPARE(run.outLines().last(), QStringLiteral("Complete. 5 of 5 accepted."));
    QCOMPARE(run.status, 0);
    QVERIFY(!m_data->exists(QStringLiteral("log.txt")) || m_data->read("log.txt").isEmpty());
}

void TestConsoleCommands::runGoesOnWhenItsReaderGoesAway()
{
    QVERIFY(writeHoldingTool(folder()));
    // The reader of its lines ends before the first line comes.
    QProcess shell;
    shell.setProcessEnvironment(consoleEnvironment());
    shell.setWorkingDirectory(folder());
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" --run 2>&1 </dev/null | true; exit \"${PIPESTATUS[0]}\""),
                 QStringLiteral(HALVERN_BINARY)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shell.exitCode(), 1);
    QCOMPARE(toolCalls(folder()).size(), 2);
    QCOMPARE(ResultsFile::fromBytes(m_data->read(QStringLiteral("results.csv"))).size(), 3);
    QVERIFY(!m_data->exists(QStringLiteral("log.txt.lock")));
}

// results.csv is a record of the run, not a part of it: a file that cannot
// take it is told in one line, and the exit status stays the outcomes'.
void TestConsoleCommands::unwritableResultsKeepTheRunsStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link out of the folder") << "link";
}

void TestConsoleCommands::unwritableResultsKeepTheRunsStatus()
{
    QFETCH(QString, kind);
    QVERIFY(writeHoldingTool(folder()));
    m_data->write(QStringLiteral("data/Lab Aconfig.ini"), {"checked", "unchecked", "unchecked"});
    const QString results = folder() + QStringLiteral("/results.csv");
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("elsewhere.csv"));
    if (kind == QStringLiteral("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(results).constData(), 0600), 0);
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(results));
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
        file.close();
        QVERIFY(QFile::link(target, results));
    }
    const ConsoleResult run = runHalvern(folder(), {"--run"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.outLines().last(), QStringLiteral("Complete. 2 of 2 accepted."));
    QVERIFY2(run.err.startsWith(QStringLiteral("results.csv could not be written: ")) &&
                 run.err.count(u'\n') == 1,
             qPrintable(run.err));
    QCOMPARE(toolCalls(folder()).size(), 2);
    if (kind == QStringLiteral("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept\n"));
    }
}

QTEST_GUILESS_MAIN(TestConsoleCommands)
#include "TestConsoleCommands.moc"
