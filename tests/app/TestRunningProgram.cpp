// A second start in a folder finds the program running there: the running
// window comes forward, and the second start ends with its line on standard
// error and no box.
#include "app/RunningProgram.h"
#include "app/TForm1.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

class TestRunningProgram : public QObject {
    Q_OBJECT
private slots:
    void hiddenWindowComesForward();
    void nothingListeningAnswersNo();
    void aSecondProgramRaisesTheFirstAndEnds();
};

namespace {

// bringForward() blocks, as it does in a second program: it runs beside the
// event loop that answers it.
bool askFromAnotherThread()
{
    std::atomic<int> result{-1};
    std::thread asker([&result] { result = RunningProgram::bringForward() ? 1 : 0; });
    QElapsedTimer waited;
    waited.start();
    while (result == -1 && waited.elapsed() < 10000)
        QTest::qWait(10);
    asker.join();
    return result == 1;
}

} // namespace

void TestRunningProgram::hiddenWindowComesForward()
{
    DataFolder data;
    ErrorRecorder errors;
    TForm1 window;
    window.CheckListBox1Fill();
    window.hide();
    // A socket file that an ended program left behind is no obstacle.
    data.writeBytes("data/halvern.socket", "");
    RunningProgram::Listener listener([&window] { window.Show1Click(); });
    QVERIFY(listener.listening());
    QVERIFY(askFromAnotherThread());
    QVERIFY(window.isVisible());
    QCOMPARE(errors.texts(), QStringList());
}

void TestRunningProgram::nothingListeningAnswersNo()
{
    DataFolder data;
    {
        RunningProgram::Listener gone([] {});
    }
    QVERIFY(!RunningProgram::bringForward(500));
}

void TestRunningProgram::aSecondProgramRaisesTheFirstAndEnds()
{
    DataFolder data;
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(data.folder());
    first.start(QStringLiteral(HALVERN_PROGRAM), QStringList());
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data.path("data/halvern.socket")), 10000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(data.folder());
    second.start(QStringLiteral(HALVERN_PROGRAM), QStringList());
    // A box would keep it waiting.
    const bool ended = second.waitForFinished(10000);
    if (!ended)
        second.kill();
    QVERIFY2(ended, "the second start waits for a box");
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardError(),
             QByteArray("Halvern is already running in this folder.\n"));
    QCOMPARE(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
        QFAIL("the first program did not end");
    }
    QVERIFY(!QFile::exists(data.path("data/halvern.socket")));
}

QTEST_MAIN(TestRunningProgram)
#include "TestRunningProgram.moc"
