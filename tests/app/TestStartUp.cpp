// Start-up: the application title and the carried tool.
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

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

QTEST_MAIN(TestStartUp)
#include "TestStartUp.moc"
