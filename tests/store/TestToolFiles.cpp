// Tests of the tool's files as the program reads and writes them: what Set
// MAC shows and writes, and how long a woken PC is checked.
#include "errors/UserError.h"
#include "store/ToolFiles.h"
#include "support/DataFolder.h"

#include <QtTest>

// Checks ToolFiles through the files it shares with the tool: each test writes or changes an ini
// file in an empty DataFolder and compares what the functions then return. One test follows a PC's
// line in data/macs.ini from learned to set by hand; the other derives a wait in seconds from
// data/poweroff.ini.
class TestToolFiles : public QObject {
    Q_OBJECT
private slots:
    void macLineShownAndWritten();
    void wakeWaitFollowsTheWays_data();
    void wakeWaitFollowsTheWays();
};

void TestToolFiles::macLineShownAndWritten()
{
    DataFolder data(DataFolder::Contents::Empty);
    QVERIFY(!ToolFiles::knownMacLine(QStringLiteral("lab07")));
    data.writeBytes(QStringLiteral("data/macs.ini"),
                    "lab07 = 02:00:00:00:00:07 10.1.2.7/24  # learned "
                    "2026-12-18T21:00:04+01:00 from the PC\n");
    // The file says lab07 and the lookup LAB07, so names must match whatever their case.
    const std::optional<ToolFiles::MacLine> learned =
        ToolFiles::knownMacLine(QStringLiteral("LAB07"));
    QVERIFY(learned);
    QCOMPARE(learned->mac, QStringLiteral("02:00:00:00:00:07"));
    QCOMPARE(learned->net, QStringLiteral("10.1.2.7/24"));
    QVERIFY(learned->learned);

    // Hyphens in the MAC and blanks around the address are accepted here, but the line reads back
    // with colons and trimmed. Setting by hand also clears the learned mark.
    ToolFiles::setMacByHand(QStringLiteral("lab07"), QStringLiteral("02-00-00-00-00-08"),
                            QStringLiteral(" 10.1.3.8/24 "));
    const std::optional<ToolFiles::MacLine> byHand =
        ToolFiles::knownMacLine(QStringLiteral("lab07"));
    QVERIFY(byHand);
    QCOMPARE(byHand->mac, QStringLiteral("02:00:00:00:00:08"));
    QCOMPARE(byHand->net, QStringLiteral("10.1.3.8/24"));
    QVERIFY(!byHand->learned);

    // A refused address changes nothing.
    const QByteArray kept = data.read(QStringLiteral("data/macs.ini"));
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             ToolFiles::setMacByHand(QStringLiteral("lab07"),
                                                     QStringLiteral("02:00:00:00:00:09"),
                                                     QStringLiteral("10.1.3.255/24")));
    QCOMPARE(data.read(QStringLiteral("data/macs.ini")), kept);
    QCOMPARE(ToolFiles::checkNet(QStringLiteral("10.1.3.8")).reason().english(),
             QStringLiteral("an address and prefix are written ADDRESS/PREFIX, such as "
                            "10.1.2.0/24"));
}

void TestToolFiles::wakeWaitFollowsTheWays_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("seconds");
    QTest::newRow("one way: the program checks for wol-wait")
        << QByteArray("wol-wait = 120\n") << 120;
    // With two ways listed, the 120 of wol-wait no longer counts and 15 is expected.
    QTest::newRow("a list: the tool checked, one check more")
        << QByteArray("wol-wait = 120\nwol-method = directed, relay\n") << 15;
    // A wait of 5 is refused and gives 180 instead of an exception.
    QTest::newRow("a refused file: the default") << QByteArray("wol-wait = 5\n") << 180;
}

void TestToolFiles::wakeWaitFollowsTheWays()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, seconds);
    DataFolder data(DataFolder::Contents::Empty);
    data.writeBytes(QStringLiteral("data/poweroff.ini"), ini);
    QCOMPARE(ToolFiles::wakeWaitSeconds(QStringLiteral("lab07")), seconds);
}

QTEST_GUILESS_MAIN(TestToolFiles)
#include "TestToolFiles.moc"
