// Start-up: the application title, the carried tool and the folder's instance lock.
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "store/DataPaths.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTest>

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
    void instanceLockOfALiveProgramRefusesAndOfAnEndedOneIsTakenOver();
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
    QString reason;
    QVERIFY(StartUp::writeToolIfMissing(&reason));
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), QByteArray("#!/bin/sh\n"));
}

void TestStartUp::emptyToolAndDeadWritersPartsAreReplaced()
{
    DataFolder data;
    // A kill during an earlier start: an empty tool, and the part of a
    // writer that has ended (no process has PID 2^22 + 1 on Linux).
    data.writeBytes(QStringLiteral("data/poweroff"), QByteArray());
    data.writeBytes(QStringLiteral("data/poweroff.writing-4194305"), "half");
    QString reason;
    QVERIFY2(StartUp::writeToolIfMissing(&reason), qPrintable(reason));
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
    QString reason;
    QVERIFY2(StartUp::writeToolIfMissing(&reason), qPrintable(reason));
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

QTEST_MAIN(TestStartUp)
#include "TestStartUp.moc"
