// Start-up: the application title, the carried tool, the folder's instance
// lock and what killed writes left.
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/ResultsHistory.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void titleFromProgramFile_data();
    void titleFromProgramFile();
    void presentToolIsLeftUntouched();
    void emptyToolAndDeadWritersPartsAreReplaced();
    void missingToolIsWrittenFromTheCarriedCopy();
    void missingDataFolderStopsStartUp();
    void windowsAreCreatedWhenTheToolIsThere();
    void aKilledHistoryWriteLeavesNoTemporaryAfterTheNextStart_data();
    void aKilledHistoryWriteLeavesNoTemporaryAfterTheNextStart();
    void instanceLockOfALiveProgramRefusesAndOfAnEndedOneIsTakenOver();
    void endSignalClosesTheBoxThatStartUpWaitsFor_data();
    void endSignalClosesTheBoxThatStartUpWaitsFor();
};

void TestStartUp::titleFromProgramFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case name") << "/opt/x/ABC.exe"
                                     << "Abc";
    QTest::newRow("no extension") << "/usr/bin/Halvern"
                                  << "Halvern";
    QTest::newRow("only the last extension goes") << "/x/my.Tool.bin"
                                                  << "my.tool";
    QTest::newRow("first character kept as it is") << "/x/x"
                                                   << "x";
}

void TestStartUp::titleFromProgramFile()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(StartUp::applicationTitle(path), title);
}

void TestStartUp::presentToolIsLeftUntouched()
{
    DataFolder data;
    data.writeBytes(QStringLiteral("data/poweroff"), "#!/bin/sh\n");
    QVERIFY(StartUp::writeToolIfMissing());
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), QByteArray("#!/bin/sh\n"));
}

void TestStartUp::emptyToolAndDeadWritersPartsAreReplaced()
{
    DataFolder data;
    // A kill during an earlier start: an empty tool, and the part of a
    // writer that has ended (no process has PID 2^22 + 1 on Linux).
    data.writeBytes(QStringLiteral("data/poweroff"), QByteArray());
    data.writeBytes(QStringLiteral("data/poweroff.writing-4194305"), "half");
    const Expected<bool> written = StartUp::writeToolIfMissing();
    QVERIFY2(written, qPrintable(written.reason().english()));
    QFile carried(QStringLiteral(":/poweroff"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), carried.readAll());
    QCOMPARE(QDir(data.path(QStringLiteral("data")))
                 .entryList({QStringLiteral("poweroff*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("poweroff")});
}

void TestStartUp::missingToolIsWrittenFromTheCarriedCopy()
{
    DataFolder data;
    const Expected<bool> written = StartUp::writeToolIfMissing();
    QVERIFY2(written, qPrintable(written.reason().english()));
    QFile carried(QStringLiteral(":/poweroff"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    const QByteArray bytes = carried.readAll();
    QVERIFY(bytes.startsWith("\x7f"
                             "ELF"));
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), bytes);
    QVERIFY(QFileInfo(data.path(QStringLiteral("data/poweroff"))).isExecutable());
}

namespace {
QStringList g_applicationErrors;
void recordApplicationError(const QString& text)
{
    g_applicationErrors.append(text);
}
} // namespace

void TestStartUp::missingDataFolderStopsStartUp()
{
    DataFolder data;
    QDir(data.path(QStringLiteral("data"))).removeRecursively();
    g_applicationErrors.clear();
    const auto windows = StartUp::start(recordApplicationError);
    QVERIFY(!windows);
    QCOMPARE(g_applicationErrors.size(), 1);
    QVERIFY2(g_applicationErrors[0].contains(data.path(QStringLiteral("data/poweroff"))),
             qPrintable(g_applicationErrors[0]));
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TForm1*>(widget));
}

void TestStartUp::windowsAreCreatedWhenTheToolIsThere()
{
    DataFolder data;
    ErrorRecorder errors;
    g_applicationErrors.clear();
    const auto windows = StartUp::start(recordApplicationError);
    QVERIFY(windows);
    QVERIFY(g_applicationErrors.isEmpty());
    QVERIFY(windows->form1().isVisible());
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));
    QCOMPARE(errors.texts(), QStringList());
}

void TestStartUp::aKilledHistoryWriteLeavesNoTemporaryAfterTheNextStart_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("the window's start") << true;
    QTest::newRow("a console command's start") << false;
}

void TestStartUp::aKilledHistoryWriteLeavesNoTemporaryAfterTheNextStart()
{
    QFETCH(bool, window);
    DataFolder data;
    const QList<ResultsRecord> records{
        {"Lab", "pc1", "Power off now", "Accepted", "pc1: accepted", "2027-03-01T08:00:00Z", 1}};
    // A program killed while it kept a run's results, three times over.
    for (int kill = 0; kill < 3; ++kill)
        DataFolder::interrupted(
            [&records] {
                ResultsHistory::add(ResultsHistory::Kind::Run, records,
                                    QDateTime::currentDateTime());
            },
            LineFile::CommitStep::TemporariesWritten);
    const QDir results(data.path(QStringLiteral("data/results")));
    QCOMPARE(results.entryList(QDir::Files | QDir::Hidden).size(), 3);

    if (window) {
        ErrorRecorder errors;
        g_applicationErrors.clear();
        const auto windows = StartUp::start(recordApplicationError);
        QVERIFY(windows);
        QCOMPARE(errors.texts(), QStringList());
    } else {
        QProcess list;
        list.setWorkingDirectory(data.folder());
        list.start(QStringLiteral(HALVERN_PROGRAM), {QStringLiteral("--list")});
        QVERIFY(list.waitForFinished(30000));
        QCOMPARE(list.exitCode(), 0);
    }
    QCOMPARE(results.entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestStartUp::instanceLockOfALiveProgramRefusesAndOfAnEndedOneIsTakenOver()
{
    DataFolder data;
    // Another program takes the folder's lock and holds it until told; then
    // it ends without giving the lock back, as a killed program does.
    int taken[2], release[2];
    QVERIFY(pipe(taken) == 0 && pipe(release) == 0);
    const pid_t other = fork();
    if (other == 0) {
        ::close(release[1]);
        QLockFile lock(DataPaths::instanceLock());
        const char answer = lock.tryLock(0) ? 'y' : 'n';
        (void)!write(taken[1], &answer, 1);
        char ignored;
        (void)!read(release[0], &ignored, 1);
        _exit(0); // the lock file stays behind
    }
    QVERIFY(other > 0);
    ::close(release[0]);
    char answer = 0;
    QCOMPARE(read(taken[0], &answer, 1), ssize_t(1));
    QCOMPARE(answer, 'y');
    {
        StartUp::InstanceLock lock(DataPaths::instanceLock());
        QVERIFY(StartUp::anotherInstance(lock));
        QVERIFY(!lock.isLocked());
    }
    ::close(release[1]);
    QCOMPARE(waitpid(other, nullptr, 0), other);
    ::close(taken[0]);
    ::close(taken[1]);
    QVERIFY(data.exists(DataPaths::instanceLock()));
    {
        StartUp::InstanceLock lock(DataPaths::instanceLock());
        QVERIFY(!StartUp::anotherInstance(lock));
        QVERIFY(lock.isLocked());
        // A second window in the same folder is refused while it is held.
        StartUp::InstanceLock second(DataPaths::instanceLock());
        QVERIFY(StartUp::anotherInstance(second));
    }
    // Given back at the end, and the file with it.
    QVERIFY(!data.exists(DataPaths::instanceLock()));
}

namespace {

// What the start finds in its folder, and so the box it waits for.
enum class StartBox {
    PendingSaveRefused, // the recovery of an interrupted save fails
    SettingsRefused,    // data/halvern.ini is a fifo
    GroupListMissing,   // the error box while the main window is made
    ToolNotWritten,     // no data folder: "Application Error"
    AlreadyRunning,     // another program holds the folder
};

// The program sleeps in an event loop, a box's: the same answer for a while,
// so that no step of the start between two boxes is taken for one.
bool waitsInEventLoop(qint64 pid)
{
    for (int sample = 0; sample < 10; ++sample) {
        QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
        if (!wchan.open(QIODevice::ReadOnly) || !wchan.readAll().contains("poll"))
            return false;
        QTest::qSleep(20);
    }
    return true;
}

} // namespace

void TestStartUp::endSignalClosesTheBoxThatStartUpWaitsFor_data()
{
    QTest::addColumn<StartBox>("startBox");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    const struct {
        const char* name;
        StartBox box;
        int exitCode;
    } boxes[] = {
        {"an interrupted save that cannot be completed", StartBox::PendingSaveRefused, 0},
        {"a refused settings file", StartBox::SettingsRefused, 0},
        {"a missing group list", StartBox::GroupListMissing, 0},
        {"a tool that cannot be written", StartBox::ToolNotWritten, 1},
        {"another program in the folder", StartBox::AlreadyRunning, 1},
    };
    const struct {
        const char* name;
        int number;
    } signalsSent[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& box : boxes)
        for (const auto& sent : signalsSent)
            QTest::addRow("%s, %s", box.name, sent.name) << box.box << sent.number << box.exitCode;
}

// The built program in a folder whose data makes its start wait for a box;
// a signal then closes the box and ends the program, as a logout must. The
// folder is left as it was: the tool it wrote is gone, and no file is saved
// (a close would write the two-line halvern.ini back with four lines).
void TestStartUp::endSignalClosesTheBoxThatStartUpWaitsFor()
{
    QFETCH(StartBox, startBox);
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);

    DataFolder data;
    data.writeBytes(DataPaths::halvernIni(), "checked\r\nunchecked\r\n");
    std::optional<StartUp::InstanceLock> otherProgram;
    switch (startBox) {
    case StartBox::PendingSaveRefused:
        QVERIFY(
            data.makeSpecial(QStringLiteral("data/.halvern-intent"), DataFolder::Special::Fifo));
        break;
    case StartBox::SettingsRefused:
        QVERIFY(data.makeSpecial(DataPaths::halvernIni(), DataFolder::Special::Fifo));
        break;
    case StartBox::GroupListMissing:
        data.remove(DataPaths::groupList());
        break;
    case StartBox::ToolNotWritten:
        QVERIFY(QDir(data.path(DataPaths::dataFolder())).removeRecursively());
        break;
    case StartBox::AlreadyRunning:
        // Its tool stays for its runs.
        data.writeBytes(DataPaths::tool(), "#!/bin/sh\n");
        otherProgram.emplace(DataPaths::instanceLock());
        QVERIFY(otherProgram->take() == StartUp::InstanceLock::Result::Taken);
        break;
    }
    const QMap<QString, QString> before = data.snapshot();

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(data.folder());
    program.start(QStringLiteral(HALVERN_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const qint64 pid = program.processId();

    QByteArray said;
    if (startBox == StartBox::AlreadyRunning) {
        QTRY_VERIFY2_WITH_TIMEOUT(
            (said += program.readAllStandardError()).contains("already running"), said.constData(),
            10000);
    } else if (startBox != StartBox::ToolNotWritten) {
        QTRY_VERIFY_WITH_TIMEOUT(data.exists(DataPaths::tool()), 10000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(waitsInEventLoop(pid), "the start never waited for its box", 10000);
    QCOMPARE(program.state(), QProcess::Running);

    QVERIFY(::kill(pid_t(pid), signalNumber) == 0);
    const bool ended = program.waitForFinished(5000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(ended, "the program still waits for its box");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QCOMPARE(data.snapshot(), before);
}

QTEST_MAIN(TestStartUp)
#include "TestStartUp.moc"
