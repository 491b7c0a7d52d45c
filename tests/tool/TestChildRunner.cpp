// Tests of the time-limited child runner.
#include "ChildRunner.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/types.h>

using namespace poweroff;
using namespace std::chrono_literals;

namespace {

// A process that ended but was not yet reaped by its new parent counts as gone.
bool running(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

} // namespace

class TestChildRunner : public QObject {
    Q_OBJECT
private slots:
    void outputAndExitCode();
    void argumentsAreNotParsedByAShell();
    void killedAtTheLimitWithWhatItStarted();
    void endsWithTheChildAndTakesWhatItLeft();
    void missingProgram();
};

void TestChildRunner::outputAndExitCode()
{
    const ChildResult r =
        runChild({"sh", "-c", "echo out; echo err >&2; read x && echo stdin; exit 3"}, 10s);
    QVERIFY(r.started);
    QVERIFY(!r.timedOut);
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(QString::fromStdString(r.output), QString("out\nerr\n"));
}

void TestChildRunner::argumentsAreNotParsedByAShell()
{
    const ChildResult r = runChild({"printf", "[%s]", "a b", "$(id)", "'"}, 10s);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromStdString(r.output), QString("[a b][$(id)][']"));
}

void TestChildRunner::killedAtTheLimitWithWhatItStarted()
{
    // The child starts a grandchild that holds the output pipe open and then
    // waits itself; both must be gone after the limit.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("grandchild");
    const std::string script = "sleep 60 & echo $! > '" + pidFile.toStdString() + "'; wait";
    QElapsedTimer timer;
    timer.start();
    const ChildResult r = runChild({"sh", "-c", script}, 300ms);
    QVERIFY(r.started);
    QVERIFY(r.timedOut);
    QCOMPARE(r.signal, SIGKILL);
    QVERIFY2(timer.elapsed() < 5000, "the limit was not kept at all");
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t grandchild = file.readAll().trimmed().toInt();
    QVERIFY(grandchild > 0);
    QTRY_VERIFY(!running(grandchild));
}

void TestChildRunner::endsWithTheChildAndTakesWhatItLeft()
{
    // The child ends at once and leaves a process holding the output pipe:
    // the runner does not wait for the limit, and the leftover goes too.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("leftover");
    const std::string script =
        "sleep 60 & echo $! > '" + pidFile.toStdString() + "'; echo done; exit 0";
    QElapsedTimer timer;
    timer.start();
    const ChildResult r = runChild({"sh", "-c", script}, 5s);
    QVERIFY(!r.timedOut);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromStdString(r.output), QString("done\n"));
    QVERIFY2(timer.elapsed() < 2000, "the runner waited for the leftover process");
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t leftover = file.readAll().trimmed().toInt();
    QVERIFY(leftover > 0);
    QTRY_VERIFY(!running(leftover));
}

void TestChildRunner::missingProgram()
{
    const ChildResult r = runChild({"halvern-no-such-program"}, 10s);
    QVERIFY(!r.started);
    QCOMPARE(QString::fromStdString(r.startError), QString("No such file or directory"));
}

QTEST_GUILESS_MAIN(TestChildRunner)
#include "TestChildRunner.moc"
