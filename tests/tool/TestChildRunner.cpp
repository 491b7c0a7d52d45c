// Tests of the time-limited child runner.
#include "poweroff/ChildRunner.h"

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
    void floodKeepsBothEnds_data();
    void floodKeepsBothEnds();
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

void TestChildRunner::floodKeepsBothEnds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("first"); // the first line kept after the head, if any was left out
    QTest::newRow("small: all of it") << "echo first; echo last" << false << "last";
    QTest::newRow("10 MB of lines, then the report")
        << "echo first; i=0; while [ $i -lt 200 ]; do head -c 51200 /dev/zero | tr '\\0' 'x'; "
           "echo; i=$((i+1)); done; echo last"
        << true << QString(51200, 'x');
    QTest::newRow("one line of 10 MB, then the report: its cut front is left out")
        << "echo first; head -c 10000000 /dev/zero | tr '\\0' 'x'; echo; echo last" << true
        << "last";
}

void TestChildRunner::floodKeepsBothEnds()
{
    QFETCH(QString, script);
    QFETCH(bool, dropped);
    QFETCH(QString, first);
    const ChildResult r = runChild({"sh", "-c", script.toStdString()}, 60s);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.droppedBytes > 0, dropped);
    QVERIFY(r.output.size() <= 2 * 64 * 1024 + 1);
    const QString output = QString::fromStdString(r.output);
    QVERIFY(output.startsWith("first\n"));
    QVERIFY(output.endsWith("\nlast\n"));
    if (!dropped)
        return;
    // After the head's 64 KiB, the tail begins with a whole line.
    const int head = 64 * 1024;
    const QString afterHead = output.mid(output.indexOf('\n', head - 1) + 1);
    QCOMPARE(afterHead.section('\n', 0, 0), first);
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
