// Tests of the carried tool as console commands use it: written when
// missing, deleted only by the command that wrote it and only when no other
// command still uses it; a tool that was there stays.
#include "console/ToolUse.h"
#include "support/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestToolUse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writerDeletesItsToolWhenNobodyElseUsesIt_data();
    void writerDeletesItsToolWhenNobodyElseUsesIt();
    void toolThatWasThereStays();
    void missingDataFolderIsAReason();
};

void TestToolUse::initTestCase()
{
    // The program registers its carried tool at start; so does this test.
    Q_INIT_RESOURCE(poweroff);
}

void TestToolUse::writerDeletesItsToolWhenNobodyElseUsesIt_data()
{
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<bool>("writerEndsFirst");
    QTest::addColumn<bool>("left");
    QTest::newRow("alone") << false << false << false;
    QTest::newRow("another command ended before the writer") << true << false << false;
    QTest::newRow("another command still uses it") << true << true << true;
}

void TestToolUse::writerDeletesItsToolWhenNobodyElseUsesIt()
{
    QFETCH(bool, otherUser);
    QFETCH(bool, writerEndsFirst);
    QFETCH(bool, left);
    DataFolder data;
    ToolUse writer;
    ToolUse other;
    QString reason;
    QVERIFY2(writer.take(&reason), qPrintable(reason));
    QVERIFY(writer.wroteTool());
    QFile carried(QStringLiteral(":/poweroff"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), carried.readAll());
    QVERIFY(QFileInfo(data.path(QStringLiteral("data/poweroff"))).isExecutable());
    if (otherUser) {
        QVERIFY(other.take(&reason));
        QVERIFY(!other.wroteTool());
    }
    if (!writerEndsFirst)
        other.end();
    writer.end();
    QCOMPARE(data.exists(QStringLiteral("data/poweroff")), left);
    other.end();
    QCOMPARE(data.exists(QStringLiteral("data/poweroff")), left);
    // Nothing is left over from writing it.
    QCOMPARE(QDir(data.path(QStringLiteral("data"))).entryList({"poweroff.*"}, QDir::Files),
             QStringList());
}

void TestToolUse::toolThatWasThereStays()
{
    DataFolder data;
    data.writeBytes(QStringLiteral("data/poweroff"), "#!/bin/sh\n");
    {
        ToolUse use;
        QString reason;
        QVERIFY(use.take(&reason));
        QVERIFY(!use.wroteTool());
    }
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), QByteArray("#!/bin/sh\n"));
}

void TestToolUse::missingDataFolderIsAReason()
{
    DataFolder data;
    QVERIFY(QDir(data.path(QStringLiteral("data"))).removeRecursively());
    ToolUse use;
    QString reason;
    QVERIFY(!use.take(&reason));
    QCOMPARE(reason, QStringLiteral("No such file or directory"));
}

QTEST_GUILESS_MAIN(TestToolUse)
#include "TestToolUse.moc"
