// Tests of the ways a wake-up takes: where each sends for a PC, what the
// relay answered, and a list of ways tried in turn with its checks.
#include "WakeWays.h"

#include <QtTest>

using namespace poweroff;

namespace {

// An empty net, or one that ipv4NetProblem() refuses, leaves entry.net unset, which stands for a
// PC whose address was not learned. macProblem() and ipv4NetProblem() write through their pointer
// and return the problem's text, empty when there is none.
MacEntry entryWith(const QString& net)
{
    MacEntry entry;
    entry.pc = "lab07";
    macProblem("02:00:00:00:00:07", &entry.mac);
    if (!net.isEmpty()) {
        Ipv4Net read;
        if (ipv4NetProblem(net.toStdString(), &read).empty())
            entry.net = read;
    }
    return entry;
}

PlannedWay way(WakeWay kind, const std::string& address, const std::string& text)
{
    PlannedWay planned;
    planned.way = kind;
    planned.address = address;
    planned.text = text;
    return planned;
}

ChildResult ended(int code, const std::string& output)
{
    ChildResult child;
    child.started = true;
    child.exitCode = code;
    child.output = output;
    return child;
}

} // namespace

class TestWakeWays : public QObject {
    Q_OBJECT
private slots:
    void planForPc_data();
    void planForPc();
    void relayAnswers_data();
    void relayAnswers();
    void relayCommandCarriesOnlyData();
    void waysInTurn_data();
    void waysInTurn();
    void detailOnceAwake_data();
    void detailOnceAwake();
};

// A row expects either ways or a problem, not both: where a plan is refused, its list of ways is
// empty.
void TestWakeWays::planForPc_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("learned"); // the macs.ini line's ADDRESS/PREFIX
    QTest::addColumn<QStringList>("ways");
    QTest::addColumn<QString>("problem");
    QTest::newRow("broadcast as before")
        << ""
        << "" << QStringList{"broadcast to 255.255.255.255"} << QString();
    QTest::newRow("directed from the learned address")
        << "wol-method = directed"
        << "10.1.2.7/24" << QStringList{"directed broadcast to 10.1.2.255"} << QString();
    // With both known, the settings win over the learned address: a /16 sets the last two bytes to
    // 255, giving 10.1.255.255.
    QTest::newRow("wol-subnet before the learned address")
        << "wol-method = directed\nwol-subnet = 10.1.0.0/16"
        << "10.1.2.7/24" << QStringList{"directed broadcast to 10.1.255.255"} << QString();
    // A /26 covers 64 addresses, here 64 to 127, so the broadcast address does not end in 255.
    QTest::newRow("a small subnet")
        << "wol-method = directed\nwol-subnet = 10.1.2.64/26"
        << "" << QStringList{"directed broadcast to 10.1.2.127"} << QString();
    QTest::newRow("directed without subnet or address")
        << "wol-method = directed"
        << "" << QStringList{}
        << "wol-method directed needs the PC's subnet: set wol-subnet, or power the PC off once "
           "over ssh to learn it";
    QTest::newRow("unicast to the learned address")
        << "wol-method = unicast"
        << "10.1.2.7/24" << QStringList{"unicast to 10.1.2.7"} << QString();
    // Nothing was learned, so the name is looked up; planForPc() passes "localhost", hence
    // 127.0.0.1.
    QTest::newRow("unicast to the PC's name resolved")
        << "wol-method = unicast"
        << "" << QStringList{"unicast to 127.0.0.1"} << QString();
    QTest::newRow("unicast outside wol-subnet")
        << "wol-method = unicast\nwol-subnet = 192.168.5.0/24"
        << "10.1.2.7/24" << QStringList{}
        << "wol-method unicast: the PC's address 10.1.2.7 is outside wol-subnet 192.168.5.0/24";
    // The directed way could be planned from wol-subnet, yet the missing relay refuses the whole
    // list: no part of it is kept.
    QTest::newRow("relay without wol-relay")
        << "wol-method = directed, relay\nwol-subnet = 10.1.2.0/24"
        << "" << QStringList{}
        << "wol-method relay needs wol-relay = HOST, an awake machine on the PC's subnet";
    QTest::newRow("a list in its order")
        << "wol-method = directed, relay, broadcast\nwol-relay = lab-gw\nwol-broadcast = "
           "192.168.1.255"
        << "10.1.2.7/24"
        << QStringList{"directed broadcast to 10.1.2.255", "relay lab-gw",
                       "broadcast to 192.168.1.255"}
        << QString();
}

void TestWakeWays::planForPc()
{
    QFETCH(QString, ini);
    QFETCH(QString, learned);
    QFETCH(QStringList, ways);
    QFETCH(QString, problem);
    // "localhost" resolves without a network.
    const SettingsResult read = settingsFor(ini.toStdString(), "localhost", "/d");
    // Checked first, so that a mistake in a row's settings text is not taken for a fault of the
    // plan. A null QString equals an empty one here.
    QCOMPARE(QString::fromStdString(read.problem), QString());
    const WakePlan plan = planWake(read.settings, "localhost", entryWith(learned));
    QCOMPARE(QString::fromStdString(plan.problem), problem);
    QStringList texts;
    for (const PlannedWay& planned : plan.ways)
        texts << QString::fromStdString(planned.text);
    QCOMPARE(texts, ways);
}

// output and what may hold %T%, which relayAnswers() replaces by the token of the call. sent needs
// three things at once: ssh's status 0, a line that begins with the report's mark and this token,
// and a known tool's name.
void TestWakeWays::relayAnswers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output"); // %T% the call's token
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("what");
    QTest::newRow("wakeonlan sent them") << 0 << "halvern-relay %T% sent wakeonlan\n"
                                         << true << "3 packets with wakeonlan";
    QTest::newRow("python3 sent them after a login banner")
        << 0 << "Welcome to lab-gw\nhalvern-relay %T% sent python3\n"
        << true << "3 packets with python3";
    QTest::newRow("none of the three")
        << 0 << "halvern-relay %T% none\n"
        << false << "relay lab-gw has no way to send wake-up packets";
    // Status 0 here says that ssh worked, not the tool; the report's word "failed" decides, and
    // the output's first line becomes the reason.
    QTest::newRow("the tool failed")
        << 0 << "etherwake: This program must be run as root.\nhalvern-relay %T% failed etherwake\n"
        << false << "relay lab-gw: etherwake failed: etherwake: This program must be run as root.";
    // ssh itself ends with 255 when it cannot connect, which sets this apart from a command that
    // failed on the relay.
    QTest::newRow("not reachable")
        << 255 << "ssh: connect to host lab-gw port 22: Connection refused\n"
        << false
        << "relay lab-gw not reachable: ssh: connect to host lab-gw port 22: Connection refused";
    QTest::newRow("a report without ssh's success is no send")
        << 1 << "halvern-relay %T% sent wakeonlan\n"
        << false << "relay lab-gw failed: ssh ended with status 1";
    QTest::newRow("a report without the token is none")
        << 0 << "halvern-relay sent wakeonlan\n"
        << false << "relay lab-gw failed: ssh ended with status 0";
    QTest::newRow("another call's report is none")
        << 0 << "halvern-relay " + QString(32, 'e') + " sent wakeonlan\n"
        << false << "relay lab-gw failed: ssh ended with status 0";
    // The mark must begin the line. As this one does not, it is ordinary output and is quoted as
    // the reason, token and all.
    QTest::newRow("the token inside another line is none")
        << 0 << "say halvern-relay %T% sent wakeonlan\n"
        << false << "relay lab-gw failed: say halvern-relay %T% sent wakeonlan";
    // The mark and the token are right, but the name after "sent" is not one of the tools, so an
    // escape sequence placed there does not reach the line.
    QTest::newRow("a tool the script does not have is only words")
        << 0 << "halvern-relay %T% sent \x1b[2Jnc\n"
        << false << "relay lab-gw failed: ssh ended with status 0";
    // Each control character is written as four, so the start takes 4 + 4 + 4 = 12 characters;
    // with 182 of 'y' and the six of " [cut]" that makes 200.
    QTest::newRow("what the relay said is cleaned and cut")
        << 1 << "\x1b]0;x\x07" + QString(300, 'y') + "\n"
        << false << "relay lab-gw failed: \\x1b]0;x\\x07" + QString(182, 'y') + " [cut]";
}

void TestWakeWays::relayAnswers()
{
    QFETCH(int, code);
    QFETCH(QString, output);
    QFETCH(bool, sent);
    QFETCH(QString, what);
    const QString token = QString(32, 'c');
    const WayResult result =
        relayResult("lab-gw", ended(code, QString(output).replace("%T%", token).toStdString()), 3,
                    30, token.toStdString());
    QCOMPARE(result.sent, sent);
    QCOMPARE(result.status, sent ? 0 : 1);
    QCOMPARE(QString::fromStdString(result.what), QString(what).replace("%T%", token));
}

// ssh hands its last argument to a shell on the relay, so everything variable has to arrive as a
// quoted argument of a fixed script and not as script text.
void TestWakeWays::relayCommandCarriesOnlyData()
{
    PcSettings settings;
    settings.sshConfig = "/d/ssh_config";
    settings.sshUser = "halvern";
    settings.wolCount = 2;
    // Milliseconds here, seconds for the script: 50 becomes '0.050' in the last check.
    settings.wolGap = 50;
    settings.wolPort = 7;
    MacAddress mac{};
    macProblem("02:00:00:00:00:07", &mac);
    const std::vector<std::string> argv =
        relayCommand(settings, "lab-gw", mac, "0123456789abcdef0123456789abcdef");
    const QStringList words = [&] {
        QStringList list;
        for (const std::string& word : argv)
            list << QString::fromStdString(word);
        return list;
    }();
    // BatchMode=yes keeps ssh from waiting for a password, and "--" ends its options, so that the
    // relay's name cannot be read as one.
    QCOMPARE(words.mid(0, 12),
             (QStringList{"ssh", "-T", "-o", "BatchMode=yes", "-o", "ConnectTimeout=10", "-F",
                          "/d/ssh_config", "-l", "halvern", "--", "lab-gw"}));
    // Twelve words for ssh and one for the whole remote command; more would be joined with blanks
    // and split anew by the remote shell.
    QCOMPARE(words.size(), 13);
    // The remote command ends with the script's arguments, each quoted: the
    // call's token, then the four of the packets.
    QVERIFY2(words.last().startsWith("'/bin/sh' '-c' '"), qPrintable(words.last()));
    // With sh -c the word after the script becomes $0, here 'sh', and the token is $1.
    QVERIFY2(words.last().endsWith("' 'sh' '0123456789abcdef0123456789abcdef' "
                                   "'02:00:00:00:00:07' '2' '0.050' '7'"),
             qPrintable(words.last()));
}

// The wait is divided evenly between the ways, and within a share the PC is checked every 15 s.
// For 180 s and two ways that is 90 s each, or six checks.
void TestWakeWays::waysInTurn_data()
{
    QTest::addColumn<int>("wait");
    QTest::addColumn<QList<bool>>("sends"); // whether each way's packets went
    QTest::addColumn<int>("awakeAtCheck");  // 0: never
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("slept");
    QTest::newRow("the first way wakes it")
        << 180 << QList<bool>{true, true} << 2
        << "lab07: woke after directed broadcast to 10.1.2.255 (3 packets)" << 2 << 30;
    // Six checks and 90 s go to the first way; the PC answers at the second check of the relay's
    // share: 8 checks, 120 s.
    QTest::newRow("the relay wakes it in its share")
        << 180 << QList<bool>{true, true} << 8 << "lab07: woke after relay lab-gw" << 8 << 120;
    QTest::newRow("a way that cannot send gives its share to none")
        << 60 << QList<bool>{false, true} << 1 << "lab07: woke after relay lab-gw" << 1 << 15;
    // The relay's 30 s are not waited for, since it sent nothing: two checks in 30 s, all in the
    // first share.
    QTest::newRow("neither wakes it: every way and what it did")
        << 60 << QList<bool>{true, false} << 0
        << "lab07: did not wake: directed broadcast to 10.1.2.255: 3 packets, no answer in 30 s; "
           "relay lab-gw has no way to send wake-up packets"
        << 2 << 30;
    // Each share of 20 s is a pause of 15 and one of 5, with a check after each: 4 checks, 40 s.
    QTest::newRow("a share shorter than two checks ends on time")
        << 40 << QList<bool>{true, true} << 0
        << "lab07: did not wake: directed broadcast to 10.1.2.255: 3 packets, no answer in 20 s; "
           "relay lab-gw: 3 packets with wakeonlan, no answer in 20 s"
        << 4 << 40;
}

void TestWakeWays::waysInTurn()
{
    QFETCH(int, wait);
    QFETCH(QList<bool>, sends);
    QFETCH(int, awakeAtCheck);
    QFETCH(QString, line);
    QFETCH(int, checks);
    QFETCH(int, slept);
    const std::vector<PlannedWay> ways{
        way(WakeWay::Directed, "10.1.2.255", "directed broadcast to 10.1.2.255"),
        way(WakeWay::Relay, "lab-gw", "relay lab-gw")};
    // wakeInTurn() reaches the world through these three steps, so the test counts pauses instead
    // of living through them.
    int sent = 0, checked = 0, sleptSeconds = 0;
    WakeSteps steps;
    steps.send = [&](const PlannedWay& planned) {
        WayResult result;
        // value() gives false past the list's end, so a way tried once too often counts as not
        // sent.
        result.sent = sends.value(sent++);
        result.status = result.sent ? 0 : 1;
        result.what = planned.way == WakeWay::Relay
                          ? (result.sent ? "3 packets with wakeonlan"
                                         : "relay lab-gw has no way to send wake-up packets")
                          : (result.sent ? "3 packets" : "10.1.2.255:9: Network is unreachable");
        return result;
    };
    // checked is raised before it is compared, so it starts at 1 and an awakeAtCheck of 0 is never
    // met.
    steps.awake = [&] { return ++checked == awakeAtCheck; };
    steps.sleep = [&](int seconds) {
        // QVERIFY returns from this lambda alone; a bad pause still fails the test, but
        // wakeInTurn() goes on after it.
        QVERIFY(seconds > 0 && seconds <= 15);
        sleptSeconds += seconds;
    };
    Request request;
    request.action = Action::Wake;
    request.host = "lab07";
    const Outcome outcome = wakeInTurn(request, ways, wait, steps);
    QCOMPARE(QString::fromStdString(outcome.line), line);
    QCOMPARE(outcome.status, awakeAtCheck > 0 ? 0 : 1);
    QCOMPARE(checked, checks);
    QCOMPARE(sleptSeconds, slept);
}

// An empty detail means that the line proves no wake-up. Otherwise the detail keeps the way and
// the count of packets and drops port and interface; for a relay the count goes too.
void TestWakeWays::detailOnceAwake_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("detail");
    QTest::newRow("the broadcast") << "lab07: wake-up sent (3 packets to 255.255.255.255:9)"
                                   << "woke after broadcast to 255.255.255.255 (3 packets)";
    QTest::newRow("the broadcast out of one interface")
        << "lab07: wake-up sent (1 packet to 192.168.1.255:7 on eth0)"
        << "woke after broadcast to 192.168.1.255 (1 packet)";
    QTest::newRow("directed") << "lab07: wake-up sent (directed broadcast to 10.1.2.255: 3 "
                                 "packets to 10.1.2.255:9)"
                              << "woke after directed broadcast to 10.1.2.255 (3 packets)";
    QTest::newRow("unicast") << "lab07: wake-up sent (unicast to 10.1.2.7: 2 packets to "
                                "10.1.2.7:9)"
                             << "woke after unicast to 10.1.2.7 (2 packets)";
    QTest::newRow("relay") << "lab07: wake-up sent (relay lab-gw: 3 packets with wakeonlan)"
                           << "woke after relay lab-gw";
    QTest::newRow("a list that woke it") << "lab07: woke after relay lab-gw"
                                         << "woke after relay lab-gw";
    QTest::newRow("a PC that answered before any packet sent none (its code says it was on)")
        << "lab07: already on (it answered before any wake-up packet)" << QString();
    // The words stand inside a relay's report and not right after the PC's name, so they do not
    // count.
    QTest::newRow("the words of being on, after another line, are none")
        << "lab07: wake-up sent (relay x: already on (it answered before any wake-up packet))"
        << "woke after relay x";
    QTest::newRow("a dry run is no wake-up")
        << "lab07: wake-up (3 packets to 255.255.255.255:9) recorded (dry run, nothing contacted)"
        << QString();
    QTest::newRow("a failure is none") << "lab07: wake-up not sent: 10.1.2.255:9: Network is "
                                          "unreachable"
                                       << QString();
}

void TestWakeWays::detailOnceAwake()
{
    QFETCH(QString, line);
    QFETCH(QString, detail);
    QCOMPARE(QString::fromStdString(wokeDetail(line.toStdString())), detail);
}

QTEST_GUILESS_MAIN(TestWakeWays)
#include "TestWakeWays.moc"
