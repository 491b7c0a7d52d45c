// The ssh transport against a real sshd on loopback: the words that reach the
// remote shutdown are exactly the intended ones, and failures read clearly.
#include "Loopback.h"
#include "SshPeer.h"
#include "ToolRun.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

class TestSshTransport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void powerOffWordsArriveExactly_data();
    void powerOffWordsArriveExactly();
    void abortAndPrefix();
    void eachPcIsNamed();
    void toolsStartedAtOnce();
    void failures_data();
    void failures();
    void silentPeerIsStoppedAtTheLimit();
    void cleanupTestCase();

private:
    std::unique_ptr<SshPeer> m_peer;
    QTemporaryDir m_dir;
    QString m_data;
};

void TestSshTransport::initTestCase()
{
    m_peer = std::make_unique<SshPeer>(QStringList{"lab01", "lab02"});
    const SshPeer::Start started = m_peer->start();
    if (started == SshPeer::Start::CannotRun)
        QSKIP(qPrintable("ssh peer cannot run here: " + m_peer->problem()));
    QVERIFY2(started == SshPeer::Start::Running, qPrintable(m_peer->problem()));
    m_data = m_dir.filePath("data");
    QVERIFY(installTool(m_data));
}

void TestSshTransport::init()
{
    m_peer->clearRecords();
    m_peer->writePoweroffIni(m_data);
}

void TestSshTransport::cleanupTestCase()
{
    m_peer.reset();
}

void TestSshTransport::powerOffWordsArriveExactly_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("time");
    QTest::newRow("quotes, $() and ; are text") << "45"
                                                << "it's $(reboot); `halt` && echo 'x'"
                                                << "+1";
    QTest::newRow("message starting with a dash is no option") << "120"
                                                               << "-r --now"
                                                               << "+2";
    QTest::newRow("blanks, glob and backslash stay") << "61"
                                                     << "  * ~root C:\\tmp "
                                                     << "+2";
    QTest::newRow("countdown 0 is now") << "0"
                                        << "Bye"
                                        << "now";
}

void TestSshTransport::powerOffWordsArriveExactly()
{
    QFETCH(QString, seconds);
    QFETCH(QString, message);
    QFETCH(QString, time);
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", seconds, "-m", message, "\\\\lab01"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), time == "now" ? QString("lab01: power-off now requested")
                                       : "lab01: power-off in " + time.mid(1) + " min requested");
    const QList<SshPeer::Call> calls = m_peer->calls();
    QCOMPARE(calls.size(), 1); // nothing else ran on the remote side: no reboot, no halt
    QCOMPARE(calls[0].pc, QString("lab01"));
    QCOMPARE(calls[0].words, (QStringList{"shutdown", "-P", "--", time, message}));
}

void TestSshTransport::abortAndPrefix()
{
    m_peer->writePoweroffIni(m_data, "[lab02]\nssh-prefix = sudo -n\n");
    const ToolRun plain = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.line(), QString("lab01: abort requested"));
    const ToolRun sudo = runTool(m_data, {"-a", "\\\\lab02"});
    QCOMPARE(sudo.status, 0);
    const QList<SshPeer::Call> calls = m_peer->calls();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[0].words, (QStringList{"shutdown", "-c"}));
    QCOMPARE(calls[1].words, (QStringList{"sudo", "-n", "shutdown", "-c"}));
    QCOMPARE(calls[2].words, (QStringList{"shutdown", "-c"}));
    QCOMPARE(m_peer->originalCommands().value(1).second, QString("'sudo' '-n' 'shutdown' '-c'"));
}

void TestSshTransport::eachPcIsNamed()
{
    const ToolRun first = runTool(m_data, {"-f", "-k", "-t", "30", "\\\\lab02"});
    const ToolRun second = runTool(m_data, {"-f", "-k", "-t", "30", "\\\\lab01"});
    QCOMPARE(first.status, 0);
    QCOMPARE(second.status, 0);
    const QList<SshPeer::Call> calls = m_peer->calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].pc, QString("lab02"));
    QCOMPARE(calls[1].pc, QString("lab01"));
    QFile log(m_data + "/poweroff.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains(" lab02: power-off in 1 min requested\n"));
    QVERIFY(text.contains(" lab01: power-off in 1 min requested\n"));
}

void TestSshTransport::toolsStartedAtOnce()
{
    // As a power-down run starts them: one after the other, none waited for.
    QFile::remove(m_data + "/poweroff.log");
    std::vector<std::unique_ptr<QProcess>> tools;
    for (int i = 0; i < 10; ++i) {
        tools.push_back(std::make_unique<QProcess>());
        tools.back()->start(m_data + "/poweroff",
                            {"-f", "-k", "-t", "300", "-m", "run " + QString::number(i),
                             i % 2 ? "\\\\lab02" : "\\\\lab01"});
    }
    QVERIFY(m_peer->waitForCalls(10));
    for (auto& tool : tools)
        QVERIFY(tool->waitForFinished(30000) && tool->exitCode() == 0);
    QStringList seen;
    for (const SshPeer::Call& call : m_peer->calls()) {
        QCOMPARE(call.words.mid(0, 4), (QStringList{"shutdown", "-P", "--", "+5"}));
        const int run = call.words.value(4).mid(4).toInt();
        QCOMPARE(call.pc, run % 2 ? QString("lab02") : QString("lab01"));
        seen << call.words.value(4);
    }
    seen.sort();
    QCOMPARE(seen.size(), 10);
    QCOMPARE(seen.removeDuplicates(), 0);
    QFile log(m_data + "/poweroff.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.size(), 11);
    for (int i = 0; i < 10; ++i)
        QVERIFY2(QRegularExpression("^\\S+ lab0[12]: power-off in 5 min requested$")
                     .match(QString(lines[i]))
                     .hasMatch(),
                 lines[i].constData());
}

void TestSshTransport::failures_data()
{
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("line");
    QTest::newRow("closed port") << true << "lab01: not reachable: Connection refused";
    QTest::newRow("key the server does not know")
        << false << "lab01: refused: Permission denied (publickey).";
}

void TestSshTransport::failures()
{
    QFETCH(bool, closedPort);
    QFETCH(QString, line);
    int port = m_peer->port();
    if (closedPort) {
        port = freeLoopbackPort();
        QVERIFY(port > 0);
    }
    const QString config = m_dir.filePath("failing_ssh_config");
    m_peer->writeSshConfig(config, port,
                           closedPort ? m_peer->clientKeyPath() : m_peer->strangerKeyPath());
    m_peer->writePoweroffIni(m_data, "ssh-config = " + config.toUtf8() + "\n");
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "0", "\\\\lab01"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, line + "\n");
    QVERIFY(m_peer->calls().isEmpty());
}

void TestSshTransport::silentPeerIsStoppedAtTheLimit()
{
    // A port that accepts the connection (the kernel does, with nobody
    // calling accept) and never sends a banner.
    const SilentListener silent;
    QVERIFY(silent.port() > 0);
    const QString config = m_dir.filePath("silent_ssh_config");
    m_peer->writeSshConfig(config, silent.port(), m_peer->clientKeyPath());
    m_peer->writePoweroffIni(m_data, "ssh-config = " + config.toUtf8() +
                                         "\ntime-limit = 2\nssh-connect-timeout = 60\n");
    QElapsedTimer timer;
    timer.start();
    const ToolRun run = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QString("lab01: not reachable: no answer within 2 s, ssh stopped\n"));
    QVERIFY2(timer.elapsed() < 30000, "the time limit was not kept");
}

QTEST_GUILESS_MAIN(TestSshTransport)
#include "TestSshTransport.moc"
