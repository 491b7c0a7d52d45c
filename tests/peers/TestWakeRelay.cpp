// The relay way against the loopback sshd: the relay machine is reached with
// the PC's ssh settings, sends with the first wake-up tool it has, and says
// so when it has none; in a list, the PC's answer ends the turn. lab07 is
// off until a wake-up tool of the relay runs, and a PC that answers before
// any packet is already on.
#include "Loopback.h"
#include "SshPeer.h"
#include "StartPeer.h"
#include "ToolRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestWakeRelay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void relaySendsWithItsTool_data();
    void relaySendsWithItsTool();
    void relayWithoutToolsSaysSo();
    void aListEndsWhenThePcAnswers();
    void relayAnswerIsBoundToTheCall_data();
    void relayAnswerIsBoundToTheCall();
    void aPcThatAnswersIsAlreadyOn_data();
    void aPcThatAnswersIsAlreadyOn();

private:
    std::unique_ptr<SshPeer> m_peer;
    QTemporaryDir m_dir;
    QString m_data;
};

void TestWakeRelay::initTestCase()
{
    m_peer = std::make_unique<SshPeer>(QStringList{"lab-gw", "lab07"});
    START_PEER(*m_peer);
    m_data = m_dir.filePath("data");
    QVERIFY(installTool(m_data));
    QFile macs(m_data + "/macs.ini");
    QVERIFY(macs.open(QIODevice::WriteOnly));
    macs.write("lab07 = 02:00:5e:10:00:07\n");
}

void TestWakeRelay::init()
{
    m_peer->clearRecords();
    m_peer->resetPc();
    m_peer->setWakeTools({});
    m_peer->setPoweredOff({"lab07"});
}

void TestWakeRelay::relaySendsWithItsTool_data()
{
    QTest::addColumn<QStringList>("tools"); // what the relay has
    QTest::addColumn<QString>("used");
    QTest::addColumn<QStringList>("arguments"); // of each call after the tool's name
    const QString mac = "02:00:5e:10:00:07";
    QTest::newRow("wakeonlan first of all") << QStringList{"python3", "etherwake", "wakeonlan"}
                                            << "wakeonlan" << QStringList{"-p", "7", mac};
    QTest::newRow("etherwake without wakeonlan")
        << QStringList{"python3", "etherwake"} << "etherwake" << QStringList{"-b", mac};
    QTest::newRow("python3 as the last way")
        << QStringList{"python3"} << "python3" << QStringList{mac, "7"};
}

void TestWakeRelay::relaySendsWithItsTool()
{
    QFETCH(QStringList, tools);
    QFETCH(QString, used);
    QFETCH(QStringList, arguments);
    m_peer->setWakeTools(tools);
    m_peer->writePoweroffIni(m_data, "wol-method = relay\nwol-relay = lab-gw\nwol-port = 7\n"
                                     "wol-count = 2\nwol-gap = 0\n");
    const ToolRun run = runTool(m_data, {"-w", "\\\\lab07"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), "lab07: wake-up sent (relay lab-gw: 2 packets with " + used + ")");
    // The relay, not the PC, sent; only the first tool it has; each call
    // one packet, the MAC and port as data.
    const QList<SshPeer::Call> calls = m_peer->calls();
    QCOMPARE(calls.size(), 2);
    for (const SshPeer::Call& call : calls) {
        QCOMPARE(call.pc, QString("lab-gw"));
        QCOMPARE(call.words.value(0), used);
        QStringList rest = call.words.mid(1);
        if (used == "python3") {
            QCOMPARE(rest.value(0), QString("-c"));
            rest = rest.mid(2);
        }
        QCOMPARE(rest, arguments);
    }
}

void TestWakeRelay::relayWithoutToolsSaysSo()
{
    m_peer->writePoweroffIni(m_data, "wol-method = relay\nwol-relay = lab-gw\n");
    const ToolRun run = runTool(m_data, {"-w", "\\\\lab07"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.line(), QString("lab07: wake-up not sent: relay lab-gw has no way to send "
                                 "wake-up packets"));
    QCOMPARE(m_peer->calls().size(), 0);
    QCOMPARE(m_peer->originalCommands().size(), 1);
    QCOMPARE(m_peer->originalCommands().value(0).first, QString("lab-gw"));
}

void TestWakeRelay::aListEndsWhenThePcAnswers()
{
    // The relay first; the PC (a login on the same peer) answers the check
    // at the end of its share, so the broadcast after it never goes.
    m_peer->setWakeTools({"wakeonlan"});
    m_peer->writePoweroffIni(m_data, "wol-method = relay, broadcast\nwol-relay = lab-gw\n"
                                     "wol-wait = 15\nwol-count = 1\nwol-broadcast = 127.0.0.1\n"
                                     "wol-port = 1\n");
    const ToolRun run = runTool(m_data, {"-w", "\\\\lab07"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), QString("lab07: woke after relay lab-gw"));
    QCOMPARE(m_peer->callsOf("wakeonlan").size(), 1);
    const QList<QPair<QString, QString>> sessions = m_peer->originalCommands();
    QCOMPARE(sessions.size(), 2);
    QCOMPARE(sessions.value(0).first, QString("lab-gw"));
    QCOMPARE(sessions.value(1).first, QString("lab07"));
    QVERIFY2(sessions.value(1).second.contains("halvern-check"),
             qPrintable(sessions.value(1).second));
}

void TestWakeRelay::relayAnswerIsBoundToTheCall_data()
{
    QTest::addColumn<QByteArray>("answer"); // the relay's; %TOKEN% the call's token
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("the report of this call")
        << QByteArray("halvern-relay %TOKEN% sent wakeonlan\n") << 0
        << "lab07: wake-up sent (relay lab-gw: 3 packets with wakeonlan)";
    QTest::newRow("a report without a token")
        << QByteArray("halvern-relay sent wakeonlan\n") << 1
        << "lab07: wake-up not sent: relay lab-gw failed: ssh ended with status 0";
    QTest::newRow("the report of another call")
        << "halvern-relay " + QByteArray(32, '0') + " sent wakeonlan\n"
        << 1 << "lab07: wake-up not sent: relay lab-gw failed: ssh ended with status 0";
}

void TestWakeRelay::relayAnswerIsBoundToTheCall()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, line);
    m_peer->writePoweroffIni(m_data, "wol-method = relay\nwol-relay = lab-gw\n");
    m_peer->setCannedAnswer(answer);
    const ToolRun run = runTool(m_data, {"-w", "\\\\lab07"});
    QCOMPARE(run.status, status);
    QCOMPARE(run.line(), line);
    QCOMPARE(m_peer->originalCommands().size(), 1);
    QVERIFY(m_peer->originalCommands().value(0).second.contains("halvern-relay"));
}

void TestWakeRelay::aPcThatAnswersIsAlreadyOn_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("one way") << QByteArray("wol-method = relay\n");
    QTest::newRow("a list of ways") << QByteArray("wol-method = relay, broadcast\nwol-wait = 30\n");
}

void TestWakeRelay::aPcThatAnswersIsAlreadyOn()
{
    QFETCH(QByteArray, ini);
    // lab07 is on: it answers the look, and no packet goes to it.
    m_peer->setPoweredOff({});
    m_peer->setWakeTools({"wakeonlan"});
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    m_peer->writePoweroffIni(m_data, ini +
                                         "wol-relay = lab-gw\nwol-broadcast = 127.0.0.1\n"
                                         "wol-port = " +
                                         QByteArray::number(listener.port()) + "\n");
    const ToolRun run = runTool(m_data, {"-w", "\\\\lab07"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(),
             QString("lab07: already on (it answered before any wake-up packet)\tcode=already-on"));
    QVERIFY(m_peer->callsOf("wakeonlan").isEmpty());
    QVERIFY(listener.receive(1, 300).empty());
    // The look is the check, and only that: nothing reached the relay.
    const QList<QPair<QString, QString>> sessions = m_peer->originalCommands();
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions.value(0).first, QString("lab07"));
    QVERIFY(sessions.value(0).second.contains("halvern-check"));
}

QTEST_GUILESS_MAIN(TestWakeRelay)
#include "TestWakeRelay.moc"
