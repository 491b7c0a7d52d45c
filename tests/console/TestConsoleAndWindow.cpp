// The console's run and the window's run are one run: for the same data they
// start the same tools and write the same log.txt and results.csv, and each
// keeps the other from writing log.txt while it runs.
#include "ConsoleProgram.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "run/TimeText.h"
#include "run/ToolUse.h"
#include "store/ResultsFile.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

std::unique_ptr<TForm1> createWindow()
{
    auto window = std::make_unique<TForm1>();
    window->CheckListBox1Fill();
    return window;
}

void clickHalvern(TForm1& window)
{
    QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")),
                      Qt::LeftButton);
}

// log.txt with the date and time of each group line put as "<time>", once
// it is seen to be the run's time (between from and to, to the second, in
// the window's format); "<wrong time>" where it is not.
QByteArray withoutTimes(const QByteArray& log, const QDateTime& from, const QDateTime& to)
{
    static const QRegularExpression groupLine(QStringLiteral("^(Group : .*) - (.*)\r$"));
    QList<QByteArray> lines = log.split('\n');
    for (QByteArray& line : lines) {
        const QRegularExpressionMatch match = groupLine.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        bool between = false;
        for (QDateTime t = from.addSecs(-1); t <= to.addSecs(1) && !between; t = t.addSecs(1))
            between = TimeText::dateTimeText(t) == match.captured(2);
        line = match.captured(1).toUtf8() + (between ? " - <time>\r" : " - <wrong time>\r");
    }
    return lines.join('\n');
}

// results.csv without its times, once each is seen to lie between from and to.
QList<ResultsRecord> withoutTimes(const QList<ResultsRecord>& records, const QDateTime& from,
                                  const QDateTime& to)
{
    QList<ResultsRecord> result = records;
    for (ResultsRecord& record : result) {
        const QDateTime time = QDateTime::fromString(record.time, Qt::ISODate);
        const bool between = time >= from.addSecs(-1) && time <= to.addSecs(1);
        record.time = between ? QStringLiteral("<time>") : QStringLiteral("<wrong time>");
    }
    return result;
}

QStringList sorted(QStringList lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

class TestConsoleAndWindow : public QObject {
    Q_OBJECT
private slots:
    void sameDataGivesTheSameRun();
    void windowStartsNothingWhileTheConsoleRuns();
    void consoleStartsNothingWhileTheWindowsRunWalks();
    void windowClosingLeavesTheConsolesRunItsTool();
    void consoleEndingLeavesTheWindowsRunItsTool();
};

void TestConsoleAndWindow::sameDataGivesTheSameRun()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"lab01", "bad pc", "fail03", "lab04"},
                  {true, true, true, false}, true);
    data.addGroup(QStringLiteral("Lab B"), {"b01"}, {true}, false);
    data.addGroup(QStringLiteral("Lab C"), {"c01"}, {true}, true);
    data.write(QStringLiteral("data/options.ini"),
               {"checked", "checked", "45 sec", "Bye; it's $(date)"});
    QVERIFY(writeHoldingTool(data.folder()));
    ErrorRecorder errors;

    const QDateTime windowStart = QDateTime::currentDateTime();
    const auto window = createWindow();
    clickHalvern(*window);
    const QString summary =
        QStringLiteral("Complete. 2 of 4 accepted, 1 failed, 1 not started: see Results.");
    QTRY_COMPARE_WITH_TIMEOUT(window->status(), summary, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(data.exists(QStringLiteral("results.csv")), 20000);
    const QDateTime windowEnd = QDateTime::currentDateTime();
    const QByteArray windowLog = data.read(QStringLiteral("log.txt"));
    const QByteArray windowResults = data.read(QStringLiteral("results.csv"));
    const QStringList windowCalls = toolCalls(data.folder());
    QCOMPARE(windowCalls.size(), 3);
    for (const char* file : {"log.txt", "results.csv", "tool-calls.txt"})
        data.remove(QLatin1String(file));

    const ConsoleResult console = runHalvern(data.folder(), {"--run"});
    const QDateTime consoleEnd = QDateTime::currentDateTime();
    QCOMPARE(console.status, 1);
    QCOMPARE(console.err, QString());
    QCOMPARE(console.outLines().last(), summary);
    QCOMPARE(sorted(toolCalls(data.folder())), sorted(windowCalls));
    const QByteArray consoleLog = data.read(QStringLiteral("log.txt"));
    QVERIFY2(consoleLog.contains("Not Powered Down : bad pc (PC name holds a blank)"),
             consoleLog.constData());
    QCOMPARE(withoutTimes(consoleLog, windowEnd, consoleEnd),
             withoutTimes(windowLog, windowStart, windowEnd));
    QCOMPARE(withoutTimes(ResultsFile::fromBytes(data.read(QStringLiteral("results.csv"))),
                          windowEnd, consoleEnd),
             withoutTimes(ResultsFile::fromBytes(windowResults), windowStart, windowEnd));
    QCOMPARE(errors.texts(), QStringList());
}

void TestConsoleAndWindow::windowStartsNothingWhileTheConsoleRuns()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"lab01"}, {true}, true);
    QVERIFY(writeHoldingTool(data.folder()));
    data.writeBytes(QStringLiteral("hold"), "held\n");
    const auto window = createWindow();

    QProcess console;
    startHalvern(console, data.folder(), {"--run"});
    QVERIFY(waitForToolCalls(data.folder(), 1));
    clickHalvern(*window);
    QTRY_COMPARE(window->status(), QStringLiteral("Another run is writing log.txt."));
    QVERIFY(!window->runInProgress());
    // Halvern! is not left armed to start a run by itself later.
    QVERIFY(!window->findChild<QTimer*>(QStringLiteral("Timer5"))->isActive());
    QCOMPARE(toolCalls(data.folder()).size(), 1);

    data.remove(QStringLiteral("hold"));
    QCOMPARE(finishHalvern(console).status, 0);
    clickHalvern(*window);
    QTRY_COMPARE_WITH_TIMEOUT(window->status(), QStringLiteral("Complete. 1 of 1 accepted."),
                              20000);
    QCOMPARE(toolCalls(data.folder()).size(), 2);
    QVERIFY(!data.exists(QStringLiteral("log.txt.lock")));
}

void TestConsoleAndWindow::consoleStartsNothingWhileTheWindowsRunWalks()
{
    DataFolder data;
    QStringList pcs;
    for (int i = 0; i < 30; ++i)
        pcs << QStringLiteral("pc%1").arg(i);
    data.addGroup(QStringLiteral("Many"), pcs, QList<bool>(30, true), true);
    QVERIFY(writeHoldingTool(data.folder()));
    const auto window = createWindow();
    clickHalvern(*window);
    // The walk takes a tenth of a second per PC; the lock is held throughout.
    QTRY_VERIFY(!toolCalls(data.folder()).isEmpty());
    const ConsoleResult console = runHalvern(data.folder(), {"--run"});
    QCOMPARE(console.status, 2);
    QCOMPARE(console.err, QStringLiteral("Another run is writing log.txt (process %1 on %2). "
                                         "Nothing was started.\n")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QSysInfo::machineHostName()));
    QVERIFY(window->runInProgress());
    QTRY_COMPARE_WITH_TIMEOUT(window->status(), QStringLiteral("Complete. 30 of 30 accepted."),
                              30000);
    QCOMPARE(toolCalls(data.folder()).size(), 30);
    QVERIFY(!data.exists(QStringLiteral("log.txt.lock")));
}

namespace {

// A window as the program's start makes it: holding the lease on the
// carried tool, which it writes.
std::unique_ptr<TForm1> createStartedWindow()
{
    auto window = createWindow();
    auto tool = std::make_unique<ToolUse>(ToolUse::Holder::Window);
    if (const Expected<Done> taken = StartUp::writeToolIfMissing(*tool); !taken)
        qFatal("the tool cannot be written: %s", qPrintable(taken.reason().english()));
    window->holdTool(std::move(tool));
    return window;
}

// A group of count PCs, every one ticked, powered off by the carried tool's
// dry run: it contacts nothing and records each PC in data/poweroff.log.
void addDryRunGroup(DataFolder& data, int count)
{
    QStringList pcs;
    for (int i = 0; i < count; ++i)
        pcs << QStringLiteral("pc%1").arg(i);
    data.addGroup(QStringLiteral("Many"), pcs, QList<bool>(count, true), true);
    data.writeBytes(QStringLiteral("data/poweroff.ini"), "transport = dry-run\n");
}

} // namespace

// The window closes while Halvern --run walks in the same folder: the tool
// stays for the console's PCs, and the console, the last holder, removes it.
void TestConsoleAndWindow::windowClosingLeavesTheConsolesRunItsTool()
{
    DataFolder data;
    addDryRunGroup(data, 40);
    auto window = createStartedWindow();
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));
    QProcess console;
    startHalvern(console, data.folder(), {"--run"});
    // The walk takes a tenth of a second per PC: close the window early in it.
    QTRY_VERIFY_WITH_TIMEOUT(data.read(QStringLiteral("data/poweroff.log")).count('\n') >= 3,
                             20000);
    window->close();
    window.reset();
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));
    const ConsoleResult run = finishHalvern(console);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.outLines().last(), QStringLiteral("Complete. 40 of 40 accepted."));
    QCOMPARE(run.err, QString());
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
}

// A console command ends while the window's run walks: the window's PCs keep
// their tool, and the window removes it at its close.
void TestConsoleAndWindow::consoleEndingLeavesTheWindowsRunItsTool()
{
    DataFolder data;
    addDryRunGroup(data, 30);
    ErrorRecorder errors;
    auto window = createStartedWindow();
    clickHalvern(*window);
    QTRY_VERIFY(window->runInProgress());
    const ConsoleResult check = runHalvern(data.folder(), {"--check"});
    QCOMPARE(check.status, 0);
    QVERIFY(window->runInProgress());
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));
    QTRY_COMPARE_WITH_TIMEOUT(window->status(), QStringLiteral("Complete. 30 of 30 accepted."),
                              30000);
    window->close();
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
    QCOMPARE(errors.texts(), QStringList());
}

QTEST_MAIN(TestConsoleAndWindow)
#include "TestConsoleAndWindow.moc"
