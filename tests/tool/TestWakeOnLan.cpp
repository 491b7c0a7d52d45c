// Tests of the wake-up's packets: their bytes, count and gaps as a UDP
// listener on loopback receives them, and the interface they are bound to.
#include "WakeOnLan.h"

#include "peers/Loopback.h"

#include <QtTest>

#include <unistd.h>

using namespace poweroff;

namespace {

// The first byte has its lowest bit clear, as a single machine's address must. magicPacketBytes()
// spells the same six bytes out as a literal, so the two change together.
const MacAddress kMac{0x02, 0x42, 0xac, 0x11, 0x00, 0x07};

Request wakeRequest()
{
    Request request;
    request.action = Action::Wake;
    request.host = "lab07";
    return request;
}

// Aims the wake-up at loopback and at the port this listener got. That port is known only at run
// time, so the expected lines carry %1 in its place.
PcSettings toListener(const UdpListener& listener, int count, int gap)
{
    PcSettings settings;
    settings.wolBroadcast = "127.0.0.1";
    settings.wolPort = listener.port();
    settings.wolCount = count;
    settings.wolGap = gap;
    return settings;
}

} // namespace

class TestWakeOnLan : public QObject {
    Q_OBJECT
private slots:
    void magicPacketBytes();
    void packetsReachTheListener_data();
    void packetsReachTheListener();
    void boundToAnInterface();
    void missingInterfaceIsRefused();
    void dryRunSendsNothing();
};

// 102 bytes are the six of 0xff and sixteen times the six of the MAC: 6 + 16 * 6.
void TestWakeOnLan::magicPacketBytes()
{
    const MagicPacket packet = magicPacket(kMac);
    QCOMPARE(packet.size(), std::size_t(102));
    const QByteArray bytes(reinterpret_cast<const char*>(packet.data()), int(packet.size()));
    // The length is given because the address holds a zero byte: without it the literal would end
    // after 02 42 ac 11.
    QCOMPARE(bytes, QByteArray(6, '\xff') + QByteArray("\x02\x42\xac\x11\x00\x07", 6).repeated(16));
}

// Qt Test calls this before packetsReachTheListener() and then runs that slot once for each row.
void TestWakeOnLan::packetsReachTheListener_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QString>("line");
    QTest::newRow("the default three, 100 ms apart")
        << 3 << 100 << "lab07: wake-up sent (3 packets to 127.0.0.1:%1)";
    QTest::newRow("one packet") << 1 << 100 << "lab07: wake-up sent (1 packet to 127.0.0.1:%1)";
    QTest::newRow("five, 30 ms apart")
        << 5 << 30 << "lab07: wake-up sent (5 packets to 127.0.0.1:%1)";
    QTest::newRow("no gap") << 4 << 0 << "lab07: wake-up sent (4 packets to 127.0.0.1:%1)";
}

void TestWakeOnLan::packetsReachTheListener()
{
    QFETCH(int, count);
    QFETCH(int, gap);
    QFETCH(QString, line);
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    const Outcome outcome = wakeOutcome(wakeRequest(), toListener(listener, count, gap), kMac);
    QCOMPARE(outcome.status, 0);
    QCOMPARE(QString::fromStdString(outcome.line), line.arg(listener.port()));
    // One more is waited for: none may come.
    const std::vector<UdpListener::Datagram> got = listener.receive(count + 1, 500);
    QCOMPARE(int(got.size()), count);
    const MagicPacket packet = magicPacket(kMac);
    const std::string expected(reinterpret_cast<const char*>(packet.data()), packet.size());
    // The first packet has none before it to measure from. With a gap of 100 the next must come at
    // least 95,000,000 ns later; with a gap of 0 the bound is -5 ms, which packets in their order
    // meet.
    for (std::size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].bytes, expected);
        // Never closer than the gap, less a little for the clocks' grain.
        if (i > 0)
            QVERIFY2(
                got[i].nanoseconds - got[i - 1].nanoseconds >= (gap - 5) * 1000000LL,
                qPrintable(QString("gap %1 ns").arg(got[i].nanoseconds - got[i - 1].nanoseconds)));
    }
}

// The listener sits on loopback, so "lo" is the interface through which bound packets still reach
// it.
void TestWakeOnLan::boundToAnInterface()
{
    if (geteuid() != 0)
        QSKIP("binding to an interface (SO_BINDTODEVICE) takes root here");
    UdpListener listener;
    PcSettings settings = toListener(listener, 2, 10);
    settings.wolInterface = "lo";
    const Outcome outcome = wakeOutcome(wakeRequest(), settings, kMac);
    QCOMPARE(QString::fromStdString(outcome.line),
             QString("lab07: wake-up sent (2 packets to 127.0.0.1:%1 on lo)").arg(listener.port()));
    QCOMPARE(outcome.status, 0);
    QCOMPARE(listener.receive(3, 500).size(), std::size_t(2));
}

// Status 2 marks refused settings, against 0 for a wake-up that was sent. The dry run must give
// the same line, so that it foretells the refusal, and the listener must stay empty.
void TestWakeOnLan::missingInterfaceIsRefused()
{
    UdpListener listener;
    PcSettings settings = toListener(listener, 3, 0);
    settings.wolInterface = "nosuch0";
    const Outcome outcome = wakeOutcome(wakeRequest(), settings, kMac);
    QCOMPARE(outcome.status, 2);
    QCOMPARE(QString::fromStdString(outcome.line),
             QString("lab07: settings refused: wol-interface nosuch0: no such interface on this "
                     "machine"));
    QCOMPARE(QString::fromStdString(wakeDryRunOutcome(wakeRequest(), settings).line),
             QString::fromStdString(outcome.line));
    QVERIFY(listener.receive(1, 300).empty());
}

// The dry run is given no MAC address at all; its line still counts the packets and names the
// destination, while the listener gets none.
void TestWakeOnLan::dryRunSendsNothing()
{
    UdpListener listener;
    const Outcome outcome = wakeDryRunOutcome(wakeRequest(), toListener(listener, 3, 100));
    QCOMPARE(outcome.status, 0);
    QCOMPARE(QString::fromStdString(outcome.line),
             QString("lab07: wake-up (3 packets to 127.0.0.1:%1) recorded (dry run, nothing "
                     "contacted)")
                 .arg(listener.port()));
    QVERIFY(listener.receive(1, 300).empty());
}

// No window is needed, hence the guiless main. The .moc include below carries the meta-object code
// of a Q_OBJECT class declared in a .cpp file; without it the test does not link.
QTEST_GUILESS_MAIN(TestWakeOnLan)
#include "TestWakeOnLan.moc"
