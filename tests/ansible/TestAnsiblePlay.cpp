// One ansible-playbook call against the loopback sshd's stand-in PCs: each
// PC's outcome the same as the shutdown tool's on the same stand-in, the
// run's choices only in the private extra-vars file, a site's inventory
// matched by host name, the end of a call that is stopped, and the missing
// program.
#include "WakeOnLan.h"
#include "ansible/AnsiblePlay.h"
#include "peers/Loopback.h"
#include "peers/SshPeer.h"
#include "peers/StartPeer.h"
#include "peers/ToolRun.h"
#include "poweroff/MacAddress.h"
#include "run/Outcome.h"
#include "support/DataFolder.h"

#include <QtTest>

#include <csignal>
#include <memory>

// Most tests here put one request through AnsiblePlay and check each host's end together with the
// calls SshPeer recorded; two of them also run the command-line tool first and demand equal
// results. The peer, the data folder and the installed tool are made once and shared, so init()
// clears the peer's records and writes plain settings before each test row. A test then sets the
// peer's behaviour and writes its own settings before runEngine(), because the hosts' settings are
// read from poweroff.ini at that moment. runEngine() turns the signals of AnsiblePlay into one
// HostEnd per host, in the order of the PCs given.
Q_DECLARE_METATYPE(SshPeer::ShutdownEnd)

namespace {

using Session = SshPeer::Session;

// What one call gave each host: the tool's status and line, or the reason
// it was not started.
struct HostEnd {
    // A host that no signal reported also keeps -1, but with an empty line; runEngine() counts the
    // reported hosts to tell the two apart.
    int status = -1; // -1: not started
    QString line;
    // Compares status and line together; the QCOMPARE of whole lists and the != in the stop test
    // both rest on it.
    friend bool operator==(const HostEnd&, const HostEnd&) = default;
};

// Joins an end into one text, such as "0 lab04: ready", so that a failed QCOMPARE prints both
// sides. The line is filled in last, so a "%1" inside it is not taken for a placeholder.
QString shown(const HostEnd& end)
{
    return QStringLiteral("%1 %2").arg(end.status).arg(end.line);
}

// The tool's request for arguments, read by the tool's own parser.
poweroff::Request requestOf(const QStringList& arguments)
{
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toStdString());
    // The views point into the strings of bytes, so they are made only once that vector is
    // complete: a later push_back could move the strings and leave the views dangling.
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    return poweroff::parseArguments(views).request;
}

// Gives back the path, or an empty text when the file could not be opened or fully written.
QString writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return {};
    file.close();
    // Replaces the whole permission set, giving mode 700. The read bit is needed too, since the
    // shell named in the first line opens the script itself.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Every process of a session, by its session id (the call's process id).
int processesOfSession(qint64 sid)
{
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        // /proc also holds folders that are not processes, such as "sys"; only numeric names are
        // process ids.
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this open; it is then simply not counted.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The second field is the program name in parentheses and may itself hold spaces or
        // parentheses, so the split starts behind the last ")" and its space. For "812 (ssh) S 800
        // 800 790 ..." the fields are S, 800, 800, 790: index 0 is the state, index 3 the session
        // id.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A zombie (Z) has already ended and only waits to be reaped, so it does not count as left
        // over. The size check covers a stat text that came back empty or cut.
        if (fields.size() > 3 && fields[3].toLongLong() == sid && fields[0] != "Z")
            ++count;
    }
    return count;
}

} // namespace

// Qt Test runs the private slots in the order declared, calling init() before each row of a _data
// slot. The data folder lives for the whole run, so a file one test writes there, such as
// data/macs.ini, is still present for the next unless it is overwritten.
class TestAnsiblePlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sameOutcomeAsTheTool_data();
    void sameOutcomeAsTheTool();
    void wakeUpSameAsTheTool_data();
    void wakeUpSameAsTheTool();
    void choicesOnlyInThePrivateExtraVars();
    void siteInventoryMatchedByHostName();
    void stopEndsTheCallAndWhatItStarted_data();
    void stopEndsTheCallAndWhatItStarted();
    void withoutAnsiblePlaybook();
    void cleanupTestCase();

private:
    // Runs one call of arguments' request over pcs; the end of each host.
    QList<HostEnd> runEngine(const QStringList& arguments, const QStringList& pcs,
                             const std::function<void(AnsiblePlay&)>& started = {},
                             AnsiblePlay::Setup* setup = nullptr);
    AnsiblePlay::Host host(const QString& pc) const;
    void writeIni(const QByteArray& extra) const;

    std::unique_ptr<SshPeer> m_peer;
    std::unique_ptr<DataFolder> m_data;
    QString m_closedConfig; // lab03 at a port where nothing listens
    // Found once, before any test changes PATH; the wrapper scripts exec it by this full path.
    QString m_realPlaybook;
};

void TestAnsiblePlay::initTestCase()
{
    m_realPlaybook = QStandardPaths::findExecutable("ansible-playbook");
    // The skip comes before the peer is started, so m_peer and m_data stay null on such a machine.
    if (m_realPlaybook.isEmpty())
        QSKIP("Ansible is not installed (Debian package ansible)");
    m_peer = std::make_unique<SshPeer>(QStringList{"lab01", "lab02", "lab03", "lab04"});
    START_PEER(*m_peer);
    m_data = std::make_unique<DataFolder>();
    QVERIFY(installTool(m_data->path("data")));
    m_closedConfig = m_data->path("data/closed_config");
    // The same client key as the working configuration, but a port without a listener, so a
    // connection to lab03 is refused at once instead of running into a time limit.
    m_peer->writeSshConfig(m_closedConfig, freeLoopbackPort(), m_peer->clientKeyPath());
}

void TestAnsiblePlay::init()
{
    m_peer->clearRecords();
    m_peer->removeDesktop();
    m_peer->resetPc();
    // Without this, a row would start with the settings the previous one wrote.
    writeIni({});
}

void TestAnsiblePlay::cleanupTestCase()
{
    // Ends the peer while the application object still exists, rather than in the destructor of
    // the test object. On a null pointer, as after the skip, it does nothing.
    m_peer.reset();
}

void TestAnsiblePlay::writeIni(const QByteArray& extra) const
{
    // The extra text must stand before the [lab03] header, or its keys would belong to that
    // section, and it must end in a newline, or the header would join its last line. With
    // "time-limit = 3\n" the order is ssh-notify, wol-learn, time-limit, [lab03], ssh-config.
    m_peer->writePoweroffIni(m_data->path("data"),
                             "ssh-notify = no\nwol-learn = no\n" + extra +
                                 "[lab03]\nssh-config = " + m_closedConfig.toUtf8() + "\n");
}

// Reads the settings that apply to this one PC from the file as it is now, so lab03 gets its
// section's ssh-config. writeIni() therefore has to come before runEngine().
AnsiblePlay::Host TestAnsiblePlay::host(const QString& pc) const
{
    const QString data = m_data->path("data");
    const poweroff::SettingsResult read = poweroff::readSettingsFile(
        (data + "/poweroff.ini").toStdString(), pc.toStdString(), data.toStdString());
    return {QStringLiteral("Lab"), pc, read.settings};
}

QList<HostEnd> TestAnsiblePlay::runEngine(const QStringList& arguments, const QStringList& pcs,
                                          const std::function<void(AnsiblePlay&)>& started,
                                          AnsiblePlay::Setup* setup)
{
    QList<AnsiblePlay::Host> hosts;
    for (const QString& pc : pcs)
        hosts.append(host(pc));
    // One call has one setup, taken from the first host's settings unless the caller passes its
    // own, so pcs must not be empty.
    AnsiblePlay::Setup chosen =
        setup ? *setup : AnsiblePlay::setupOf(hosts.first().settings, m_data->path("data"));
    AnsiblePlay play(chosen, requestOf(arguments), hosts);
    // Sized beforehand because the signals carry an index and may arrive in any order.
    QList<HostEnd> ends(pcs.size());
    QSet<int> told;
    connect(&play, &AnsiblePlay::hostEnded, this, [&](int index, int status, const QString& line) {
        // A host may be reported only once, whether as ended or as not started. The macro returns
        // from the lambda alone, so the first report is kept while the test is marked as failed.
        QVERIFY2(!told.contains(index), qPrintable(line));
        told.insert(index);
        ends[index] = {status, line};
    });
    connect(&play, &AnsiblePlay::hostNotStarted, this, [&](int index, const Reason& reason) {
        QVERIFY2(!told.contains(index), qPrintable(reason.english()));
        told.insert(index);
        ends[index] = {-1, reason.english()};
    });
    // Created before start(), so that a finished signal sent during start() itself is recorded as
    // well.
    QSignalSpy finished(&play, &AnsiblePlay::finished);
    play.start();
    if (started)
        started(play);
    // wait() looks for a further signal and returns false if the only one came before it; the
    // isEmpty() check keeps such an early end from being reported as missing.
    if (!finished.wait(120000) && finished.isEmpty())
        qWarning("the call did not finish");
    // QCOMPARE returns without a value when it fails, which this function cannot do because it
    // returns a list. The lambda takes that return: the failure is recorded and the ends still
    // reach the caller.
    [&] { QCOMPARE(told.size(), pcs.size()); }();
    // Nothing of the call is left.
    [&] { QCOMPARE(play.folderPath(), QString()); }();
    return ends;
}

void TestAnsiblePlay::sameOutcomeAsTheTool_data()
{
    QTest::addColumn<SshPeer::ShutdownEnd>("end");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QStringList>("arguments"); // the tool's, without the PC
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("detail");
    // The delay is given in seconds: 300 becomes "5 min" in the line and "+5" in the shutdown
    // command on the PC, while 0 becomes "now".
    const QStringList inFiveMinutes{"-f", "-k", "-t", "300"};
    const QStringList now{"-f", "-k", "-t", "0"};
    QTest::newRow("accepted") << SshPeer::ShutdownEnd::Accepts << QByteArray() << "lab01"
                              << inFiveMinutes << false << Outcome::Accepted
                              << "lab01: power-off in 5 min requested";
    QTest::newRow("refused by logind")
        << SshPeer::ShutdownEnd::Fails << QByteArray() << "lab01" << inFiveMinutes << false
        << Outcome::Failed
        << "lab01: refused: Failed to power off system via logind: Interactive authentication "
           "required.";
    // The word sudo in these settings also makes the test body set the peer's password rule, so
    // "sudo -n", which may not prompt, fails.
    QTest::newRow("sudo wants a password")
        << SshPeer::ShutdownEnd::Accepts << QByteArray("ssh-prefix = sudo -n\n") << "lab02"
        << inFiveMinutes << false << Outcome::Failed
        << "lab02: refused: sudo: a password is required";
    QTest::newRow("unreachable: nothing listens on its port")
        << SshPeer::ShutdownEnd::Accepts << QByteArray() << "lab03" << inFiveMinutes << false
        << Outcome::Failed << "lab03: not reachable: Connection refused";
    // Once the PC has accepted, a lost connection is the expected end of a power-off and counts as
    // Accepted, not as Failed.
    QTest::newRow("the PC cuts the session after its acceptance")
        << SshPeer::ShutdownEnd::AcceptsThenCuts << QByteArray() << "lab01" << now << false
        << Outcome::Accepted
        << "lab01: power-off now requested; the connection closed as the PC went down";
    // The limit of 3 keeps the row short, as the peer never ends this session by itself. The
    // acceptance already received decides the outcome.
    QTest::newRow("silence after the acceptance, past the time limit")
        << SshPeer::ShutdownEnd::AcceptsThenHangs << QByteArray("time-limit = 3\n") << "lab01"
        << inFiveMinutes << false << Outcome::Accepted
        << "lab01: power-off in 5 min requested; no answer after it";
    QTest::newRow("in use: left on")
        << SshPeer::ShutdownEnd::Accepts << QByteArray("skip-in-use = yes\n") << "lab01"
        << inFiveMinutes << true << Outcome::Skipped
        << "lab01: in use by alice (graphical, active)";
    QTest::newRow("an abort") << SshPeer::ShutdownEnd::Accepts << QByteArray() << "lab04"
                              << QStringList{"-a"} << false << Outcome::Accepted
                              << "lab04: abort requested";
    QTest::newRow("a check") << SshPeer::ShutdownEnd::Accepts << QByteArray() << "lab04"
                             << QStringList{"-c"} << false << Outcome::Ready << "lab04: ready";
}

void TestAnsiblePlay::sameOutcomeAsTheTool()
{
    QFETCH(SshPeer::ShutdownEnd, end);
    QFETCH(QByteArray, ini);
    QFETCH(QString, pc);
    QFETCH(QStringList, arguments);
    QFETCH(bool, inUse);
    QFETCH(Outcome, outcome);
    QFETCH(QString, detail);
    // The peer's behaviour and the settings are fixed before either run, so the tool and the
    // engine meet the same PC.
    m_peer->setShutdownEnd(end);
    if (ini.contains("sudo"))
        m_peer->setSudoRule(SshPeer::SudoRule::Password);
    if (inUse)
        m_peer->setDesktop({Session{"2", 1000, "alice", "x11", -1}});
    writeIni(ini);
    const QStringList withPc = arguments + QStringList{"\\\\" + pc};

    const ToolRun tool = runTool(m_data->path("data"), withPc);
    const QStringList toolCalls = m_peer->callTexts();
    // The tool's calls are copied first and then cleared; otherwise the engine's list would hold
    // both runs and could not equal the tool's.
    m_peer->clearRecords();
    const QList<HostEnd> engine = runEngine(withPc, {pc});
    const QStringList engineCalls = m_peer->callTexts();

    // The same status and line as the tool's, so the same row in Results,
    // results.csv and the console; and the same calls on the PC.
    QCOMPARE(shown(engine.value(0)), shown(HostEnd{tool.status, tool.line()}));
    QCOMPARE(engineCalls, toolCalls);
    const ToolEnd toolEnd{false, engine.value(0).status, engine.value(0).line};
    // A check is read by its own function, because its success means Ready, whereas the other
    // requests end as Accepted, Skipped or Failed.
    const ToolOutcome read =
        arguments == QStringList{"-c"} ? checkOutcomeOf(toolEnd) : outcomeOf(toolEnd);
    QCOMPARE(outcomeText(read.outcome), outcomeText(outcome));
    QCOMPARE(read.detail.english(), detail);
}

void TestAnsiblePlay::wakeUpSameAsTheTool_data()
{
    // lab03 answers no check, so the tool sends its packets at once.
    QTest::addColumn<QByteArray>("ini");  // PORT: the listener's
    QTest::addColumn<QByteArray>("macs"); // data/macs.ini
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("packets");
    // The broadcast address is set to loopback so that the packets reach the test's own listener.
    // PORT stays a word here because the listener, and so its port, exists only once the row runs.
    const QByteArray toListener = "wol-broadcast = 127.0.0.1\nwol-port = PORT\nwol-gap = 50\n";
    QTest::newRow("sent to the broadcast address and port of the section")
        << toListener << QByteArray("lab03 = 02:00:5e:10:00:03\n") << 0
        << "lab03: wake-up sent (3 packets to 127.0.0.1:PORT)" << 3;
    // Here the target address comes from the macs.ini entry, not from poweroff.ini, and wol-count
    // = 1 lowers the number of packets from the 3 of the row above.
    QTest::newRow("unicast to the address macs.ini gives, one packet")
        << QByteArray("wol-method = unicast\nwol-port = PORT\nwol-count = 1\n")
        << QByteArray("lab03 = 02:00:5e:10:00:03 127.0.0.1/8\n") << 0
        << "lab03: wake-up sent (unicast to 127.0.0.1: 1 packet to 127.0.0.1:PORT)" << 1;
    // macs.ini names only lab01, so lab03 has no address to build a packet from: status 1 and no
    // packets.
    QTest::newRow("no MAC address known: nothing sent")
        << toListener << QByteArray("lab01 = 02:00:5e:10:00:01\n") << 1
        << "lab03: no MAC address: set one with Set MAC, or power the PC off once over ssh" << 0;
    QTest::newRow("directed without a subnet: refused as the tool refuses")
        << QByteArray("wol-method = directed\nwol-port = PORT\n")
        << QByteArray("lab03 = 02:00:5e:10:00:03\n") << 2
        << "lab03: settings refused: wol-method directed needs the PC's subnet: set wol-subnet, "
           "or power the PC off once over ssh to learn it"
        << 0;
}

void TestAnsiblePlay::wakeUpSameAsTheTool()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, macs);
    QFETCH(int, status);
    QFETCH(QString, line);
    QFETCH(int, packets);
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    const QByteArray port = QByteArray::number(listener.port());
    line.replace("PORT", port);
    writeIni(ini.replace("PORT", port));
    m_data->writeBytes("data/macs.ini", macs);
    const QStringList arguments{"-w", "\\\\lab03"};
    poweroff::MacAddress mac{};
    // An empty text means the address is valid, and mac is then filled in. It is the address the
    // rows give lab03.
    QVERIFY(poweroff::macProblem("02:00:5e:10:00:03", &mac).empty());
    const poweroff::MagicPacket magic = poweroff::magicPacket(mac);
    const std::string packet(magic.begin(), magic.end());

    QList<HostEnd> ends;
    // The tool goes first, then the engine, both with the same listener. Each pass reads its own
    // packets before the next begins, so the counts do not mix.
    for (const bool engine : {false, true}) {
        if (engine) {
            ends << runEngine(arguments, {"lab03"}).value(0);
        } else {
            const ToolRun tool = runTool(m_data->path("data"), arguments);
            ends << HostEnd{tool.status, tool.line()};
        }
        QCOMPARE(shown(ends.last()), shown(HostEnd{status, line}));
        // The magic packets of the PC's MAC address, as many as wol-count
        // (Ansible's wakeonlan repeats the address 20 times, not 16).
        const std::vector<UdpListener::Datagram> got = listener.receive(packets + 1, 500);
        QCOMPARE(int(got.size()), packets);
        for (const UdpListener::Datagram& datagram : got) {
            QVERIFY(datagram.bytes.starts_with(packet));
            // A magic packet is 6 bytes of FF and 16 times the 6-byte address, 102 bytes; with 20
            // repeats it is 126. Both begin with the same 102 bytes, so the engine's packet may be
            // longer while the tool's must match exactly.
            QVERIFY(datagram.bytes.size() == packet.size() || engine);
        }
    }
    // No call on the PC itself.
    QCOMPARE(m_peer->callTexts(), QStringList());
}

void TestAnsiblePlay::choicesOnlyInThePrivateExtraVars()
{
    // ansible-playbook = PATH: a wrapper that records its arguments and the
    // modes of the private folder and the extra-vars file it is given.
    const QString record = m_data->path("argv");
    // The script empties the record, writes each argument on a line of its own, and for the
    // argument @...vars.yml adds the mode of the folder and then of the file. It has to look at
    // that moment, as both are gone after the call. The final exec hands the unchanged arguments
    // to the real program in the same process.
    const QString wrapper = writeScript(m_data->path("data/recording-playbook"),
                                        "#!/bin/sh\n"
                                        ": > '" +
                                            record.toUtf8() +
                                            "'\n"
                                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                            record.toUtf8() +
                                            "'\n"
                                            "  case \"$a\" in @*vars.yml) f=${a#@};"
                                            " stat -c 'mode %a' \"$(dirname \"$f\")\" \"$f\" >> '" +
                                            record.toUtf8() +
                                            "';; esac\n"
                                            "done\n"
                                            "exec '" +
                                            m_realPlaybook.toUtf8() + "' \"$@\"\n");
    writeIni("ansible-playbook = " + wrapper.toUtf8() + "\n");
    // A message that Ansible would run as a template if it were one.
    const QString canary = m_data->path("templated");
    // The lookup would create the canary file if it were evaluated, and $(id) and the quotes would
    // change if a shell read them.
    const QString message =
        "Bye {{ lookup('ansible.builtin.pipe', 'touch " + canary + "') }} $(id) 'x'";
    // The request names lab01 only, yet both PCs are shut down: the hosts come from the list given
    // to AnsiblePlay, not from the parsed arguments.
    const QList<HostEnd> ends =
        runEngine({"-f", "-k", "-t", "300", "-m", message, "\\\\lab01"}, {"lab01", "lab02"});
    QCOMPARE(ends.value(0).status, 0);
    QCOMPARE(ends.value(1).status, 0);
    QCOMPARE(m_peer->callsOf("shutdown").size(), 2);
    // The message has to arrive as one single word, character for character, on both PCs.
    for (const SshPeer::Call& call : m_peer->callsOf("shutdown"))
        QCOMPARE(call.words, (QStringList{"shutdown", "-P", "--", "+5", message}));
    QVERIFY(!QFile::exists(canary));

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList argv = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Only a file of extra vars, in a private folder, and the limit as a file.
    QVERIFY2(argv.contains("mode 700") && argv.contains("mode 600"), qPrintable(argv.join(' ')));
    const qsizetype e = argv.indexOf("-e");
    QVERIFY(e >= 0 && argv.value(e + 1).startsWith('@') && argv.value(e + 1).endsWith("vars.yml"));
    // A second -e could carry a choice in plain sight, so exactly one is allowed, the file checked
    // above.
    QCOMPARE(argv.count("-e"), 1);
    QVERIFY(argv.value(argv.indexOf("--limit") + 1).startsWith('@'));
    // This test sets no ansible-forks, so 50 is the number passed when the settings leave it out.
    QCOMPARE(argv.value(argv.indexOf("-f") + 1), QString("50"));
    for (const QString& word : argv) {
        // Other users of a machine can commonly read a process's arguments, so neither the
        // message, the delay in seconds or minutes, nor a variable name may appear in them.
        QVERIFY2(!word.contains("Bye") && !word.contains("halvern_") && !word.contains("300") &&
                     !word.contains("+5"),
                 qPrintable(word));
    }
    // The folder went with the call.
    QVERIFY(!QFileInfo::exists(argv.value(e + 1).mid(1)));
}

void TestAnsiblePlay::siteInventoryMatchedByHostName()
{
    // The site's own inventory: lab01 and a host that is not part of the
    // run; lab02 is not in it.
    const QString inventory = m_data->path("data/site.yml");
    m_data->writeBytes("data/site.yml", "all:\n  vars:\n    ansible_ssh_common_args: \"-F " +
                                            m_peer->sshConfigPath().toUtf8() +
                                            "\"\n  hosts:\n    lab01: {}\n    lab04: {}\n");
    writeIni("ansible-inventory = site.yml\n");
    const QList<HostEnd> ends =
        runEngine({"-f", "-k", "-t", "60", "\\\\lab01"}, {"lab01", "lab02"});
    QCOMPARE(shown(ends.value(0)), QString("0 lab01: power-off in 1 min requested"));
    // A PC absent from the inventory is reported as not started, with the reason, and does not
    // keep lab01 from running.
    QCOMPARE(shown(ends.value(1)), QString("-1 lab02 is not a host of the Ansible inventory"));
    // Only the run's PC, never the inventory's other host.
    QCOMPARE(m_peer->callTexts(), (QStringList{"lab01:shutdown|-P|--|+1"}));
    QVERIFY(!inventory.isEmpty());
}

void TestAnsiblePlay::stopEndsTheCallAndWhatItStarted_data()
{
    QTest::addColumn<bool>("ignoresSigint");
    QTest::newRow("ansible-playbook ends at SIGINT") << false;
    QTest::newRow("one that ignores SIGINT ends at SIGTERM") << true;
}

void TestAnsiblePlay::stopEndsTheCallAndWhatItStarted()
{
    QFETCH(bool, ignoresSigint);
    // lab01 answers at once; the others accept and then hang, one at a time.
    m_peer->setShutdownEnd(SshPeer::ShutdownEnd::AcceptsThenHangs);
    // A signal ignored by the shell stays ignored across exec, so the real ansible-playbook starts
    // out deaf to SIGINT and stop() has to go further.
    const QString program =
        ignoresSigint
            ? writeScript(m_data->path("data/deaf-playbook"),
                          "#!/bin/sh\ntrap '' INT\nexec '" + m_realPlaybook.toUtf8() + "' \"$@\"\n")
            : m_realPlaybook;
    // One fork keeps lab02 and lab04 waiting while lab01 hangs, and the limit of 120 lies far
    // beyond the test's own bounds, so that it is the stop that ends the call.
    writeIni("time-limit = 120\nansible-forks = 1\nansible-playbook = " + program.toUtf8() + "\n");
    qint64 session = 0;
    QElapsedTimer sinceStop;
    const QList<HostEnd> ends =
        runEngine({"-f", "-k", "-t", "300", "\\\\lab01"}, {"lab01", "lab02", "lab04"},
                  [&](AnsiblePlay& play) {
                      play.setStopGraceMs(1500);
                      // The first PC's shutdown ran, and its ssh hangs.
                      QTRY_VERIFY_WITH_TIMEOUT(!m_peer->calls().isEmpty(), 60000);
                      // Taken while the call runs, because the id is needed after its end to look
                      // for processes left in its session.
                      session = play.processId();
                      QVERIFY(session > 0 && processesOfSession(session) > 0);
                      sinceStop.start();
                      play.stop();
                  });
    // The checks inside the callback return only from the callback. If the wait for lab01 failed
    // there, session is still 0 and the test ends here.
    QVERIFY(session > 0);
    // The grace set above is 1500 ms, so a program deaf to SIGINT cannot have been ended by
    // SIGTERM any sooner.
    if (ignoresSigint)
        QVERIFY2(sinceStop.elapsed() >= 1500, qPrintable(QString::number(sinceStop.elapsed())));
    QVERIFY2(sinceStop.elapsed() < 20000, qPrintable(QString::number(sinceStop.elapsed())));
    // The PCs that Ansible never reported on are not started; lab01, whose
    // acceptance came back before its ssh was ended, may have its event.
    const HostEnd stopped{-1, AnsiblePlay::stoppedText()};
    QCOMPARE(shown(ends.value(1)), shown(stopped));
    QCOMPARE(shown(ends.value(2)), shown(stopped));
    // Either end is allowed for lab01: stopped, or an event with its acceptance, which must then
    // have status 0.
    if (ends.value(0) != stopped)
        QCOMPARE(ends.value(0).status, 0);
    // ansible-playbook, its workers, Halvern's ssh and ssh itself: all gone.
    QTRY_COMPARE_WITH_TIMEOUT(processesOfSession(session), 0, 10000);
    // ansible-playbook itself starts no PC after SIGINT; one that ignores it
    // goes on until SIGTERM.
    if (!ignoresSigint)
        QCOMPARE(m_peer->callsOf("shutdown").size(), 1);
}

void TestAnsiblePlay::withoutAnsiblePlaybook()
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", m_data->path("data").toUtf8()); // the tool, no Ansible
    const QList<HostEnd> ends =
        runEngine({"-f", "-k", "-t", "60", "\\\\lab01"}, {"lab01", "lab02"});
    // Put back before the checks, because a failing QCOMPARE leaves the function at once and PATH
    // would stay changed for the rest of the process.
    qputenv("PATH", path);
    const HostEnd expected{-1, "engine = ansible needs ansible-playbook (apt install ansible)"};
    // The missing program concerns the whole call, so each host gets the same reason, and no PC is
    // contacted.
    QCOMPARE(ends, (QList<HostEnd>{expected, expected}));
    QVERIFY(m_peer->calls().isEmpty());
}

// A QCoreApplication is enough: the signals and waits need an event loop but no display.
QTEST_GUILESS_MAIN(TestAnsiblePlay)
#include "TestAnsiblePlay.moc"
