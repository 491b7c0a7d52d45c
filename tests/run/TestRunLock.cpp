// Tests of the lock beside log.txt: one holder at a time, and a lock left by
// a process that has ended taken over, however old it is.
#include "run/RunLock.h"
#include "support/DataFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

namespace {

// Replaces the holder's process id (the lock file's first line) and its
// program name (the second); the host line stays as the lock wrote it.
QByteArray withHolder(const QByteArray& lock, qint64 pid, const QByteArray& program)
{
    QList<QByteArray> lines = lock.split('\n');
    lines[0] = QByteArray::number(pid);
    lines[1] = program;
    return lines.join('\n');
}

} // namespace

class TestRunLock : public QObject {
    Q_OBJECT

private slots:
    void oneHolderAtATime();
    void leftLockIsTakenOverOnlyWhenItsHolderHasEnded_data();
    void leftLockIsTakenOverOnlyWhenItsHolderHasEnded();
};

void TestRunLock::oneHolderAtATime()
{
    DataFolder data;
    RunLock first;
    RunLock second;
    QVERIFY(first.take());
    QVERIFY(data.exists(QStringLiteral("log.txt.lock")));
    const Expected<Done> refused = second.take();
    QVERIFY(!refused);
    QCOMPARE(refused.reason().english(),
             QStringLiteral("Another run is writing log.txt (process %1 on %2).")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QSysInfo::machineHostName()));
    first.release();
    QVERIFY(!data.exists(QStringLiteral("log.txt.lock")));
    QVERIFY(second.take());
    QVERIFY(second.held());
}

void TestRunLock::leftLockIsTakenOverOnlyWhenItsHolderHasEnded_data()
{
    QTest::addColumn<bool>("holderRuns");
    QTest::addColumn<bool>("taken");
    QTest::newRow("its holder has ended") << false << true;
    QTest::newRow("its holder runs, the lock a day old") << true << false;
}

// The holder is another process holding the file's flock, the file naming
// that process as a run's lock names its holder.
void TestRunLock::leftLockIsTakenOverOnlyWhenItsHolderHasEnded()
{
    QFETCH(bool, holderRuns);
    QFETCH(bool, taken);
    DataFolder data;
    const QString path = data.path(QStringLiteral("log.txt.lock"));
    QByteArray written;
    {
        RunLock model;
        QVERIFY(model.take());
        written = data.read(QStringLiteral("log.txt.lock"));
    }
    data.writeBytes(QStringLiteral("log.txt.lock"), written);
    QProcess holder;
    // A shell that takes the lock on the file with flock(1) and becomes a
    // sleep holding it: one process, whose end frees the lock.
    holder.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 9<>\"$0\" && flock -n 9 && echo held && exec sleep 30"),
                  path});
    QVERIFY(holder.waitForStarted());
    const qint64 pid = holder.processId();
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAll(), QByteArray("held\n"));
    if (!holderRuns) {
        holder.kill();
        QVERIFY(holder.waitForFinished());
    }
    data.writeBytes(QStringLiteral("log.txt.lock"), withHolder(written, pid, "flock"));
    QFile lockFile(path);
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
    QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
    lockFile.close();

    RunLock lock;
    const Expected<Done> result = lock.take();
    QCOMPARE(result.ok(), taken);
    if (!taken)
        QVERIFY2(result.reason().english().contains(QStringLiteral("process %1 ").arg(pid)),
                 qPrintable(result.reason().english()));
    if (holder.state() != QProcess::NotRunning) {
        holder.kill();
        holder.waitForFinished();
    }
}

QTEST_GUILESS_MAIN(TestRunLock)
#include "TestRunLock.moc"
