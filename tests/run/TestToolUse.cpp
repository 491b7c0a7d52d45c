// Tests of the lease on the tool file: written when missing, deleted by the
// last holder only; an administrator's own tool stays.
#include "run/CarriedTool.h"
#include "run/ToolUse.h"
#include "support/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestToolUse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lastHolderDeletesTheTool_data();
    void lastHolderDeletesTheTool();
    void toolOfTheAdministratorsOwnStays_data();
    void toolOfTheAdministratorsOwnStays();
    void takingAgainWritesAToolThatWentMissing();
    void missingDataFolderIsAReason();
};

void TestToolUse::initTestCase()
{
    CarriedTool::registerResource();
}

// Two holders of the folder's tool (a window and a console command, or two
// console commands): whoever ends first leaves it to the other, and the last
// one deletes the carried tool, whoever wrote it.
void TestToolUse::lastHolderDeletesTheTool_data()
{
    QTest::addColumn<bool>("firstIsWindow");
    QTest::addColumn<bool>("secondIsWindow");
    QTest::addColumn<bool>("writerEndsFirst");
    QTest::newRow("two console commands, writer first") << false << false << true;
    QTest::newRow("two console commands, writer last") << false << false << false;
    QTest::newRow("window wrote it, console ends last") << true << false << true;
    QTest::newRow("console wrote it, window ends last") << false << true << true;
    QTest::newRow("window wrote it and ends last") << true << false << false;
}

void TestToolUse::lastHolderDeletesTheTool()
{
    QFETCH(bool, firstIsWindow);
    QFETCH(bool, secondIsWindow);
    QFETCH(bool, writerEndsFirst);
    const auto holder = [](bool window) {
        return window ? ToolUse::Holder::Window : ToolUse::Holder::Console;
    };
    DataFolder data;
    ToolUse writer(holder(firstIsWindow));
    ToolUse other(holder(secondIsWindow));
    const Expected<Done> taken = writer.take();
    QVERIFY2(taken, qPrintable(taken.reason().english()));
    QVERIFY(writer.wroteTool());
    QFile carried(QStringLiteral(":/poweroff"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), carried.readAll());
    QVERIFY(QFileInfo(data.path(QStringLiteral("data/poweroff"))).isExecutable());
    QVERIFY(other.take());
    QVERIFY(!other.wroteTool());
    (writerEndsFirst ? writer : other).end();
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));
    (writerEndsFirst ? other : writer).end();
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
    // Nothing is left over from writing it.
    QCOMPARE(QDir(data.path(QStringLiteral("data"))).entryList({"poweroff.*"}, QDir::Files),
             QStringList());
}

// A tool of the administrator's own is used as it is: neither a console
// command nor the window's close deletes it.
void TestToolUse::toolOfTheAdministratorsOwnStays_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("a console command leaves it") << false;
    QTest::newRow("the window's close leaves it") << true;
}

void TestToolUse::toolOfTheAdministratorsOwnStays()
{
    QFETCH(bool, window);
    DataFolder data;
    data.writeBytes(QStringLiteral("data/poweroff"), "#!/bin/sh\n");
    {
        ToolUse use(window ? ToolUse::Holder::Window : ToolUse::Holder::Console);
        QVERIFY(use.take());
        QVERIFY(!use.wroteTool());
    }
    QCOMPARE(data.read(QStringLiteral("data/poweroff")), QByteArray("#!/bin/sh\n"));
}

// A run takes the lease again before its first PC: a tool deleted meanwhile
// (by a program that knew of no lease) is written again.
void TestToolUse::takingAgainWritesAToolThatWentMissing()
{
    DataFolder data;
    ToolUse use(ToolUse::Holder::Window);
    QVERIFY(use.take());
    QVERIFY(QFile::remove(data.path(QStringLiteral("data/poweroff"))));
    const Expected<Done> again = use.take();
    QVERIFY2(again, qPrintable(again.reason().english()));
    QVERIFY(data.exists(QStringLiteral("data/poweroff")));
    ToolUse console;
    QVERIFY(console.take());
    console.end();
    QVERIFY(data.exists(QStringLiteral("data/poweroff"))); // the window still holds it
    use.end();
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
}

void TestToolUse::missingDataFolderIsAReason()
{
    DataFolder data;
    QVERIFY(QDir(data.path(QStringLiteral("data"))).removeRecursively());
    ToolUse use;
    const Expected<Done> refused = use.take();
    QVERIFY(!refused);
    QCOMPARE(refused.reason().english(), QStringLiteral("No such file or directory"));
}

QTEST_GUILESS_MAIN(TestToolUse)
#include "TestToolUse.moc"
