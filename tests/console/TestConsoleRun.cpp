// Halvern --run, --run --abort and --check end to end: the built program
// without a display, the carried shutdown tool, and a loopback sshd and smbd
// standing in for the PCs (they record what reaches them and power nothing
// off).
#include "ConsoleProgram.h"
#include "peers/Loopback.h"
#include "peers/SmbPeer.h"
#include "peers/SshPeer.h"
#include "peers/StartPeer.h"
#include "run/TimeText.h"
#include "store/ResultsFile.h"
#include "support/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

// The per-PC lines, sorted (they come in as the outcomes arrive), and the
// closing line.
QStringList sortedPcLines(const ConsoleResult& result)
{
    QStringList lines = result.outLines();
    if (!lines.isEmpty())
        lines.removeLast();
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Whether text is the run log's date and time of a moment between from and
// to, to the second, as the window writes it.
bool isDateTimeBetween(const QString& text, const QDateTime& from, const QDateTime& to)
{
    for (QDateTime t = from.addSecs(-1); t <= to.addSecs(1); t = t.addSecs(1)) {
        if (TimeText::dateTimeText(t) == text)
            return true;
    }
    return false;
}

const QString kMessage = QStringLiteral("Save your work; it's $(date) now");

// The processes started by pid, and by them, as /proc shows them now.
QList<pid_t> descendantsOf(pid_t pid)
{
    QHash<pid_t, pid_t> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid_t(entry.toInt()), pid_t(fields[1].toInt()));
    }
    QList<pid_t> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (pid_t up = it.value(); up > 1; up = parents.value(up, 0)) {
            if (up == pid) {
                found << it.key();
                break;
            }
        }
    }
    return found;
}

// Whether pid is gone (or only waits to be collected).
bool gone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestConsoleRun : public QObject {
    Q_OBJECT
private slots:
    void runThenAbortAgainstTheLoopbackSshd();
    void checkAgainstTheLoopbackSshd();
    void checkAgainstTheLoopbackSmbd();
    void powerOnWakesAndChecksAgainstTheLoopbackSshd();
    void powerOnThroughARelayLeavesNoProcessAtItsEnd();
    void runWithAnActionAgainstTheLoopbackSshd_data();
    void runWithAnActionAgainstTheLoopbackSshd();
};

void TestConsoleRun::runWithAnActionAgainstTheLoopbackSshd_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withRpcPc");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("recordedAction");
    const QString inUse = "Lab A\tlab02\tSkipped\tlab02: in use by alice (graphical, active)";
    QTest::newRow("restart: the PC in use is skipped, not failed")
        << "restart" << false << 0
        << QStringList{"Lab A\tlab01\tAccepted\tlab01: restart in 2 min requested", inUse}
        << "Complete. 1 of 2 accepted, 1 skipped."
        << "Restart in 90 s";
    QTest::newRow("sleep: refused over rpc, with the reason")
        << "sleep" << true << 1
        << QStringList{"Lab A\tlab01\tAccepted\tlab01: sleep in 2 min requested", inUse,
                       "Lab A\tlab03\tRefused\tlab03: refused: sleep needs the ssh transport"}
        << "Complete. 1 of 3 accepted, 1 failed, 1 skipped: see Results."
        << "Sleep in 90 s";
    QTest::newRow("log off: the people in use are what it is for")
        << "logoff" << false << 0
        << QStringList{"Lab A\tlab01\tAccepted\tlab01: log off in 2 min requested",
                       "Lab A\tlab02\tAccepted\tlab02: log off in 2 min requested"}
        << "Complete. 2 of 2 accepted."
        << "Log off in 90 s";
}

void TestConsoleRun::runWithAnActionAgainstTheLoopbackSshd()
{
    QFETCH(QString, action);
    QFETCH(bool, withRpcPc);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(QString, summary);
    QFETCH(QString, recordedAction);
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02")});
    START_PEER(peer)
    peer.setDesktop({{"2", 1000, "alice", "x11"}});
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"lab01", "lab02", "lab03"}, {true, true, withRpcPc},
                  true);
    data.write(QStringLiteral("data/options.ini"), {"checked", "unchecked", "90 sec", ""});
    // lab03 is a Windows PC: its settings are usable, and nothing is sent.
    const QString auth = data.path(QStringLiteral("rpc-auth"));
    data.write(QStringLiteral("rpc-auth"), {"username = root", "password = x"});
    QFile::setPermissions(auth, QFile::ReadOwner | QFile::WriteOwner);
    peer.writePoweroffIni(
        data.path(QStringLiteral("data")),
        "[lab02]\nskip-in-use = yes\n[lab03]\ntransport = rpc\nrpc-auth = " + auth.toUtf8() + "\n");

    const ConsoleResult run = runHalvern(data.folder(), {"--run", "--action", action});
    QCOMPARE(run.err, QString());
    QCOMPARE(sortedPcLines(run), lines);
    QCOMPARE(run.outLines().last(), summary);
    QCOMPARE(run.status, status);
    const QList<ResultsRecord> records = ResultsFile::fromBytes(data.read("results.csv"));
    QCOMPARE(records.value(0).action, recordedAction);

    const ConsoleResult refused = runHalvern(data.folder(), {"--run", "--action", "hibernate"});
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains("--action takes restart, sleep or logoff."),
             qPrintable(refused.err));
}

void TestConsoleRun::runThenAbortAgainstTheLoopbackSshd()
{
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02"), QStringLiteral("lab03"),
                  QStringLiteral("spare1")});
    START_PEER(peer)
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"lab01", "lab02", "lab03"}, {true, true, false}, true);
    data.addGroup(QStringLiteral("Spare"), {"spare1"}, {true}, false);
    data.write(QStringLiteral("data/options.ini"), {"checked", "checked", "90 sec", kMessage});
    // lab02 is aimed at a loopback port where nothing listens.
    const QString closed = data.path(QStringLiteral("closed_ssh_config"));
    peer.writeSshConfig(closed, freeLoopbackPort(), peer.clientKeyPath());
    peer.writePoweroffIni(data.path(QStringLiteral("data")),
                          "[lab02]\nssh-config = " + closed.toUtf8() + "\n");

    const QDateTime before = QDateTime::currentDateTime();
    const ConsoleResult run = runHalvern(data.folder(), {"--run"});
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QString());
    QCOMPARE(sortedPcLines(run),
             (QStringList{"Lab A\tlab01\tAccepted\tlab01: power-off in 2 min requested; message "
                          "not shown: loginctl missing",
                          "Lab A\tlab02\tFailed\tlab02: not reachable: Connection refused"}));
    QCOMPARE(run.outLines().last(),
             QStringLiteral("Complete. 1 of 2 accepted, 1 failed: see Results."));
    QVERIFY2(peer.waitForCalls(1), qPrintable(peer.callTexts().join(u'\n')));
    QCOMPARE(peer.callTexts().filter(QStringLiteral("shutdown")),
             QStringList{QStringLiteral("lab01:shutdown|-P|--|+2|") + kMessage});

    // log.txt as the window writes it: the rule, the group and the run's
    // date and time, the rule, one line per PC handed to the tool, CR LF.
    const QList<QByteArray> log = data.read(QStringLiteral("log.txt")).split('\n');
    QCOMPARE(log.size(), 6);
    const QByteArray rule = QByteArray(40, '-') + '\r';
    QCOMPARE(log[0], rule);
    QVERIFY2(log[1].startsWith("Group : Lab A - ") && log[1].endsWith('\r'), log[1].constData());
    QVERIFY2(isDateTimeBetween(QString::fromUtf8(log[1].mid(16).chopped(1)), before, after),
             log[1].constData());
    QCOMPARE(log[2], rule);
    QCOMPARE(log[3], QByteArray("Powering Down : lab01\r"));
    QCOMPARE(log[4], QByteArray("Powering Down : lab02\r"));
    QCOMPARE(log[5], QByteArray());

    const QList<ResultsRecord> records = ResultsFile::fromBytes(data.read("results.csv"));
    QCOMPARE(records.size(), 2);
    for (const ResultsRecord& record : records) {
        const QDateTime time = QDateTime::fromString(record.time, Qt::ISODate);
        QVERIFY2(time.isValid() && time >= before.addSecs(-1) && time <= after.addSecs(1),
                 qPrintable(record.time));
    }
    QCOMPARE(records[0].pc, QStringLiteral("lab01"));
    QCOMPARE(records[0].action, QStringLiteral("Power off in 90 s"));
    QCOMPARE(records[0].outcome, QStringLiteral("Accepted"));
    QCOMPARE(records[1].outcome, QStringLiteral("Failed"));
    QCOMPARE(records[1].detail, QStringLiteral("lab02: not reachable: Connection refused"));
    // The program wrote its tool for the run, and took it away after.
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
    QVERIFY(!data.exists(QStringLiteral("log.txt.lock")));

    peer.clearRecords();
    const ConsoleResult abort = runHalvern(data.folder(), {"--run", "--abort"});
    QCOMPARE(abort.status, 1);
    QCOMPARE(sortedPcLines(abort),
             (QStringList{"Lab A\tlab01\tAccepted\tlab01: abort requested; cancellation not "
                          "shown: loginctl missing",
                          "Lab A\tlab02\tFailed\tlab02: not reachable: Connection refused"}));
    QVERIFY(peer.waitForCalls(1));
    QCOMPARE(peer.callTexts().filter(QStringLiteral("shutdown")),
             QStringList{QStringLiteral("lab01:shutdown|-c")});
    QCOMPARE(ResultsFile::fromBytes(data.read("results.csv")).at(0).action,
             QStringLiteral("Abort"));
}

void TestConsoleRun::checkAgainstTheLoopbackSshd()
{
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02"), QStringLiteral("lab03")});
    START_PEER(peer)
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"lab01", "lab02", "lab03", "bad pc"},
                  {true, true, true, true}, true);
    data.write(QStringLiteral("data/options.ini"), {"checked", "checked", "90 sec", kMessage});
    // lab02 logs in with a key the PC does not know; lab03's sudo has no rule
    // for shutdown.
    const QString stranger = data.path(QStringLiteral("stranger_ssh_config"));
    peer.writeSshConfig(stranger, peer.port(), peer.strangerKeyPath());
    peer.writePoweroffIni(data.path(QStringLiteral("data")),
                          "[lab02]\nssh-config = " + stranger.toUtf8() +
                              "\n[lab03]\nssh-prefix = sudo -n\n");
    peer.setSudoRefusesShutdown(true);
    data.writeBytes(QStringLiteral("log.txt"), "the last run's log\r\n");

    const ConsoleResult check = runHalvern(data.folder(), {"--check"});
    QCOMPARE(check.status, 1);
    QCOMPARE(check.err, QString());
    QCOMPARE(sortedPcLines(check),
             (QStringList{"Lab A\tbad pc\tNot started\tPC name holds a blank",
                          "Lab A\tlab01\tReady\tlab01: ready",
                          "Lab A\tlab02\tFailed\tlab02: login refused: Permission denied "
                          "(publickey).",
                          "Lab A\tlab03\tFailed\tlab03: sudo may not run shutdown"}));
    QCOMPARE(check.outLines().last(), QStringLiteral("Checked. 1 of 4 ready, 3 failed."));
    // A check changes nothing: no shutdown reached a PC, only sudo's
    // listings ran; the run's log and results are as they were.
    QCOMPARE(peer.callTexts(),
             (QStringList{QStringLiteral("lab03:sudo|-n|-ll"),
                          QStringLiteral("lab03:sudo|-n|-l|-n|shutdown|-P|--|+1")}));
    QCOMPARE(data.read(QStringLiteral("log.txt")), QByteArray("the last run's log\r\n"));
    QVERIFY(!data.exists(QStringLiteral("results.csv")));
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));

    // Every PC ready: exit 0.
    data.write(QStringLiteral("data/Lab Aconfig.ini"), {"checked", "unchecked", "unchecked"});
    const ConsoleResult ready = runHalvern(data.folder(), {"--check"});
    QCOMPARE(ready.status, 0);
    QCOMPARE(ready.outLines(),
             (QStringList{"Lab A\tlab01\tReady\tlab01: ready", "Checked. 1 of 1 ready."}));
}

void TestConsoleRun::checkAgainstTheLoopbackSmbd()
{
    SmbPeer peer;
    START_PEER(peer)
    DataFolder data;
    data.addGroup(QStringLiteral("Windows"), {"win01", "win02"}, {true, true}, true);
    const QString wrong = peer.writeAuthFile(QStringLiteral("wrong.auth"), QStringLiteral("root"),
                                             QStringLiteral("not-the-password"));
    const QByteArray rpc =
        "transport = rpc\nrpc-address = 127.0.0.1\nrpc-port = " + QByteArray::number(peer.port()) +
        "\ntime-limit = 60\n";
    data.writeBytes(QStringLiteral("data/poweroff.ini"),
                    "[win01]\n" + rpc + "rpc-auth = " + peer.rootAuthFile().toUtf8() +
                        "\n[win02]\n" + rpc + "rpc-auth = " + wrong.toUtf8() + "\n");

    const ConsoleResult check = runHalvern(data.folder(), {"--check"}, 120000);
    QCOMPARE(check.status, 1);
    QCOMPARE(check.err, QString());
    QCOMPARE(sortedPcLines(check),
             (QStringList{"Windows\twin01\tReady\twin01: ready",
                          "Windows\twin02\tFailed\twin02: login refused: Logon failure: wrong "
                          "user name or password (NT_STATUS_LOGON_FAILURE)"}));
    QCOMPARE(peer.shutdownRequests().size(), 0);
    QCOMPARE(peer.scriptCalls(), QStringList());
}

void TestConsoleRun::powerOnWakesAndChecksAgainstTheLoopbackSshd()
{
    SshPeer peer({QStringLiteral("lab01"), QStringLiteral("lab02")});
    START_PEER(peer)
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"lab01", "lab02"}, {true, true}, true);
    // lab01 has an address and answers its check (one interval, 15 s, after
    // the packets); lab02 has none.
    peer.writePoweroffIni(
        data.path(QStringLiteral("data")),
        "wol-broadcast = 127.0.0.1\nwol-port = " + QByteArray::number(listener.port()) + "\n");
    data.writeBytes(QStringLiteral("data/macs.ini"), "lab01 = 52:54:00:12:34:01\n");
    // lab01 is off when the tool looks before its packets, and on after them.
    peer.setPoweredOff({QStringLiteral("lab01")}, 1);

    const ConsoleResult run = runHalvern(data.folder(), {"--power-on"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 1); // a PC without an address counts as failed
    // A line when the packets are out, another when the PC answers.
    QCOMPARE(sortedPcLines(run),
             (QStringList{"Lab A\tlab01\tAwake\twoke after broadcast to 127.0.0.1 (3 packets)",
                          QStringLiteral("Lab A\tlab01\tWaiting\tlab01: wake-up sent (3 packets to "
                                         "127.0.0.1:%1)")
                              .arg(listener.port()),
                          "Lab A\tlab02\tNot started\tno MAC address: set one with Set MAC, or "
                          "power the PC off once over ssh"}));
    QCOMPARE(run.outLines().last(),
             QStringLiteral("Complete. 1 of 2 awake, 1 not started: see Results."));
    QList<QByteArray> packets;
    for (const UdpListener::Datagram& datagram : listener.receive(4, 100))
        packets.append(QByteArray::fromStdString(datagram.bytes));
    QCOMPARE(packets.size(), 3);
    QCOMPARE(packets.at(0),
             QByteArray(6, char(0xFF)) + QByteArray::fromHex("525400123401").repeated(16));
    // Nothing was powered off: the PC was only checked.
    QCOMPARE(peer.callTexts().filter(QStringLiteral("shutdown|-P")), QStringList());
    const QList<QByteArray> log = data.read(QStringLiteral("log.txt")).split('\n');
    QCOMPARE(log.mid(3), (QList<QByteArray>{"Powering On : lab01\r",
                                            "Not Powered On : lab02 (no MAC address: set one with "
                                            "Set MAC, or power the PC off once over ssh)\r",
                                            ""}));
    QCOMPARE(ResultsFile::fromBytes(data.read("results.csv")).at(0).outcome,
             QStringLiteral("Awake"));
}

// A Power On through a relay that never answers, ended by SIGTERM and then
// by a second one while the program waits for its tool: the PC's outcome is
// Unknown, and no tool or ssh of the run outlives the program.
void TestConsoleRun::powerOnThroughARelayLeavesNoProcessAtItsEnd()
{
    const SilentListener relay;
    QVERIFY(relay.port() > 0);
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"lab07"}, {true}, true);
    data.writeBytes(QStringLiteral("data/macs.ini"), "lab07 = 02:00:5e:10:00:07\n");
    data.writeBytes(QStringLiteral("relay_ssh_config"),
                    "Host lab-gw\n  HostName 127.0.0.1\n  Port " +
                        QByteArray::number(relay.port()) +
                        "\n  BatchMode yes\n  StrictHostKeyChecking no\n"
                        "  UserKnownHostsFile /dev/null\n");
    data.writeBytes(QStringLiteral("data/poweroff.ini"),
                    "ssh-config = " + data.path(QStringLiteral("relay_ssh_config")).toUtf8() +
                        "\nwol-method = relay\nwol-relay = lab-gw\ntime-limit = 60\n");

    QProcess run;
    startHalvern(run, data.folder(), {"--power-on"});
    QVERIFY(run.waitForStarted());
    const pid_t program = pid_t(run.processId());
    // The tool and its ssh to the relay, which waits for a greeting.
    QList<pid_t> started;
    QTRY_VERIFY_WITH_TIMEOUT((started = descendantsOf(program)).size() >= 2, 10000);
    ::kill(program, SIGTERM);
    // The program waits for its tool, up to the PC's time limit; a second
    // signal ends the wait.
    QVERIFY(!run.waitForFinished(500));
    ::kill(program, SIGTERM);
    const ConsoleResult stopped = finishHalvern(run, 20000);
    QCOMPARE(stopped.status, 1);
    QCOMPARE(stopped.outLines(),
             QStringList{"Lab A\tlab07\tUnknown\tthe run was stopped while its tool ran"});
    QCOMPARE(ResultsFile::fromBytes(data.read("results.csv")).value(0).outcome,
             QStringLiteral("Unknown"));
    for (const pid_t pid : std::as_const(started))
        QVERIFY2(gone(pid), qPrintable(QString::number(pid)));
    QVERIFY(!data.exists(QStringLiteral("data/poweroff")));
}

QTEST_GUILESS_MAIN(TestConsoleRun)
#include "TestConsoleRun.moc"
