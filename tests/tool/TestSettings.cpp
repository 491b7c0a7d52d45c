// Tests of the tool's settings file: defaults, per-PC sections, refusals.
#include "poweroff/Settings.h"

#include <QtTest>

using namespace poweroff;

namespace {

// Checks how the text of the settings file becomes the settings of one PC. settingsFor() takes the
// text, the PC's name and the data folder, and gives back the settings with a problem text, which
// is empty when the text was accepted. Lines above the first section hold for PCs in general, and
// the first section with a matching pattern can replace them for its PCs. The tests compare
// defaults, values from this sample or from short texts of their own, and the messages of
// refusals.
const char* const kSample = "# transports of the lab\n"
                            "transport = ssh\n"
                            "time-limit = 20\n"
                            "ssh-prefix = sudo  -n\n"
                            "ssh-config = ssh_config\n"
                            "\n"
                            "[win-* WS??]\n"
                            "transport = rpc\n"
                            "rpc-auth = /etc/halvern/auth\n"
                            "   [win-07]\n"
                            "transport = dry-run\n"
                            "[*]\r\n"
                            "time-limit = 5\r\n";

} // namespace

// The slots share nothing but the constant sample, so each can run alone. Those with a _data
// partner run once per row of it, and a failure names the row.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void perPc_data();
    void perPc();
    void valuesAndPaths();
    void wakeUpSettings();
    void wakeMethods_data();
    void wakeMethods();
    void refused_data();
    void refused();
    void missingFileGivesDefaults();
    void peopleAtThePcs();
    void ansibleEngine();
};

// A PC gets at most one section: the first in file order with a pattern that fits. What that
// section does not set comes from the lines above the sections, not from later sections that fit
// as well.
void TestSettings::perPc_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("timeLimit");
    // Neither win section fits lab07, so [*] applies. It sets the limit to 5 and says nothing of
    // the transport, which stays ssh from the top.
    QTest::newRow("a PC that only [*] matches") << "lab07"
                                                << "ssh" << 5;
    // The section sets rpc but no time limit, so the 20 from the top stays. The 5 of [*] is not
    // used, although [*] fits win-01 too.
    QTest::newRow("first pattern of a section") << "win-01"
                                                << "rpc" << 20;
    QTest::newRow("second pattern, case does not matter") << "ws12"
                                                          << "rpc" << 20;
    // [win-07] names this PC exactly but comes after win-*, so its dry-run is not used. The order
    // of the sections decides, not how exact a pattern is.
    QTest::newRow("first match wins over a later exact one") << "win-07"
                                                             << "rpc" << 20;
    QTest::newRow("? needs exactly one character") << "ws123"
                                                   << "ssh" << 5;
}

void TestSettings::perPc()
{
    QFETCH(QString, host);
    QFETCH(QString, transport);
    QFETCH(int, timeLimit);
    const SettingsResult result = settingsFor(kSample, host.toStdString(), "/opt/halvern/data");
    // An empty problem also shows that the indented [win-07] header and the lines ending in CR LF
    // are accepted.
    QCOMPARE(QString::fromStdString(result.problem), QString());
    QCOMPARE(QString::fromStdString(transportName(result.settings.transport)), transport);
    QCOMPARE(result.settings.timeLimit, timeLimit);
}

void TestSettings::valuesAndPaths()
{
    const SettingsResult result = settingsFor(kSample, "lab07", "/opt/halvern/data");
    const PcSettings& s = result.settings;
    // The sample has two blanks between sudo and -n; they must not make an empty argument.
    QCOMPARE(s.sshPrefix, (std::vector<std::string>{"sudo", "-n"}));
    // A relative file name is taken from the data folder, here /opt/halvern/data, and not from the
    // folder the program was started in.
    QCOMPARE(QString::fromStdString(s.sshConfig), QString("/opt/halvern/data/ssh_config"));
    // The sample sets no log, connect timeout or ssh-notify, so these three checks are about
    // defaults.
    QCOMPARE(QString::fromStdString(s.log), QString("/opt/halvern/data/poweroff.log"));
    QCOMPARE(s.sshConnectTimeout, 10);
    QVERIFY(s.sshNotify);
    QVERIFY(!settingsFor("[lab*]\nssh-notify = no\n", "lab07", "/d").settings.sshNotify);

    // Capitals in the PC's name still fit win-*, and the absolute path from that section stays as
    // written instead of being put under the data folder.
    const SettingsResult rpc = settingsFor(kSample, "WIN-02", "/opt/halvern/data");
    QCOMPARE(QString::fromStdString(rpc.settings.rpcAuth), QString("/etc/halvern/auth"));

    // An empty text is valid and gives defaults. The log still depends on the data folder, so it
    // is /d/poweroff.log here.
    const SettingsResult defaults = settingsFor("", "lab07", "/d");
    QCOMPARE(defaults.settings.transport, Transport::Ssh);
    QCOMPARE(defaults.settings.timeLimit, 30);
    QCOMPARE(QString::fromStdString(defaults.settings.log), QString("/d/poweroff.log"));
}

// Covers the wake-up keys three ways: no text at all, a section that sets them, and a PC outside
// that section.
void TestSettings::wakeUpSettings()
{
    const SettingsResult defaults = settingsFor("", "lab07", "/d");
    const PcSettings& d = defaults.settings;
    QCOMPARE(QString::fromStdString(d.wolBroadcast), QString("255.255.255.255"));
    QCOMPARE(d.wolPort, 9);
    QCOMPARE(QString::fromStdString(d.wolInterface), QString());
    QCOMPARE(d.wolCount, 3);
    QCOMPARE(d.wolGap, 100);
    QCOMPARE(d.wolWait, 180);
    QVERIFY(d.wolLearn);
    QCOMPARE(QString::fromStdString(d.wolNeighbourTable), QString("/proc/net/arp"));

    // wol-broadcast is given twice, at the top and in the section, so that the test can tell which
    // of the two a PC gets.
    const char* const text = "wol-broadcast = 10.0.0.255\n"
                             "[lab*]\n"
                             "wol-broadcast = 192.168.1.255\n"
                             "wol-port = 7\n"
                             "wol-interface = enp0s31f6\n"
                             "wol-count = 20\n"
                             "wol-gap = 0\n"
                             "wol-wait = 600\n"
                             "wol-learn = no\n"
                             "wol-neighbour-table = arp-table\n";
    // Count 20 and gap 0 lie on the edges of their ranges, 1 to 20 and 0 to 5000, and must still
    // be accepted.
    const SettingsResult lab = settingsFor(text, "LAB07", "/d");
    QCOMPARE(QString::fromStdString(lab.problem), QString());
    const PcSettings& s = lab.settings;
    QCOMPARE(QString::fromStdString(s.wolBroadcast), QString("192.168.1.255"));
    QCOMPARE(s.wolPort, 7);
    QCOMPARE(QString::fromStdString(s.wolInterface), QString("enp0s31f6"));
    QCOMPARE(s.wolCount, 20);
    QCOMPARE(s.wolGap, 0);
    QCOMPARE(s.wolWait, 600);
    QVERIFY(!s.wolLearn);
    // The default table is an absolute path; a relative one is put under the data folder like
    // other file names.
    QCOMPARE(QString::fromStdString(s.wolNeighbourTable), QString("/d/arp-table"));
    // win-01 fits no section, so it gets the broadcast address from the top and the built-in port
    // 9, not the 7 meant for the lab PCs.
    const SettingsResult other = settingsFor(text, "win-01", "/d");
    QCOMPARE(QString::fromStdString(other.settings.wolBroadcast), QString("10.0.0.255"));
    QCOMPARE(other.settings.wolPort, 9);
    QVERIFY(other.settings.wolLearn);
}

// A row gives either the expected ways or a part of the problem text. In rows with a problem the
// ways are not looked at.
void TestSettings::wakeMethods_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ways"); // wakeWayName() of each, blank-separated
    QTest::addColumn<QString>("problem");
    QTest::newRow("the default") << ""
                                 << "broadcast" << QString();
    QTest::newRow("one way") << "wol-method = unicast"
                             << "unicast" << QString();
    // The order written is the order kept, and blanks around the commas do not count.
    QTest::newRow("a list in its order") << "wol-method = relay,directed ,  broadcast"
                                         << "relay directed broadcast" << QString();
    QTest::newRow("every way") << "wol-method = directed, unicast, relay, broadcast"
                               << "directed unicast relay broadcast" << QString();
    // The section's list takes the place of the one at the top; the two are not joined, so
    // directed and relay are gone.
    QTest::newRow("the PC's section replaces the list")
        << "wol-method = directed, relay\n[lab07]\nwol-method = unicast"
        << "unicast" << QString();
    // The list holds three names, but directed comes back as the third, so the line is refused
    // rather than the second mention dropped.
    QTest::newRow("a way twice") << "wol-method = directed, relay, directed" << QString()
                                 << "line 1: wol-method names directed twice";
    QTest::newRow("an unknown way")
        << "wol-method = multicast" << QString()
        << "line 1: wol-method must be broadcast, directed, unicast or relay";
    // Two commas in a row leave an empty name between them, which is refused like an unknown one.
    // The same holds for a trailing comma and for an empty value in the rows below.
    QTest::newRow("an empty way in the list")
        << "wol-method = directed,,relay" << QString() << "wol-method must be";
    QTest::newRow("a trailing comma")
        << "wol-method = directed," << QString() << "wol-method must be";
    QTest::newRow("no way at all") << "wol-method =" << QString() << "wol-method must be";
    // Without a comma, directed relay is one name with a blank in it, and no way is called that.
    QTest::newRow("blanks instead of commas")
        << "wol-method = directed relay" << QString() << "wol-method must be";
    // Giving a subnet does not choose a way by itself: the list stays at its default. The relay
    // row below shows the same for a relay.
    QTest::newRow("a subnet") << "wol-subnet = 10.1.2.0/24"
                              << "broadcast" << QString();
    QTest::newRow("a subnet without a prefix")
        << "wol-subnet = 10.1.2.0" << QString()
        << "wol-subnet must be the PC's subnet such as 10.1.2.0/24";
    // The prefix ends at 30 because /31 and /32 leave no room for host addresses beside the
    // network and the broadcast address.
    QTest::newRow("a subnet of one address")
        << "wol-subnet = 10.1.2.7/32" << QString() << "the prefix must be 1 to 30";
    // With /24 the last part is the host part, and 255 sets its 8 bits to one, which makes this
    // the broadcast address.
    QTest::newRow("a subnet given by its broadcast")
        << "wol-subnet = 10.1.2.255/24" << QString()
        << "10.1.2.255 is the broadcast address of its subnet";
    QTest::newRow("a multicast group as subnet")
        << "wol-subnet = 239.1.1.1/8" << QString() << "239.1.1.1 is not a unicast address";
    QTest::newRow("a relay") << "wol-relay = lab-gw.example"
                             << "broadcast" << QString();
    // A value with a leading hyphen would be read by ssh as an option instead of a host, and
    // ProxyCommand runs a command.
    QTest::newRow("a relay that would be an ssh option")
        << "wol-relay = -oProxyCommand=x" << QString() << "wol-relay must be a host name";
    QTest::newRow("a relay with a blank")
        << "wol-relay = lab gw" << QString() << "wol-relay must be a host name";
}

void TestSettings::wakeMethods()
{
    QFETCH(QString, text);
    QFETCH(QString, ways);
    QFETCH(QString, problem);
    const SettingsResult result = settingsFor(text.toStdString(), "lab07", "/d");
    // Messages are compared by a part of their text, so a row need not repeat the whole. After a
    // refusal the settings are not checked.
    if (!problem.isEmpty()) {
        QVERIFY2(QString::fromStdString(result.problem).contains(problem), result.problem.c_str());
        return;
    }
    // Without this check a row that expects ways could hide an unexpected refusal behind default
    // settings.
    QCOMPARE(QString::fromStdString(result.problem), QString());
    QStringList names;
    for (const WakeWay way : result.settings.wolMethods)
        names << QString::fromStdString(wakeWayName(way));
    QCOMPARE(names.join(' '), ways);
}

// Each row is a text that must be refused, with a part of the message. Where the line number is
// part of it, the row also checks the counting.
void TestSettings::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown transport") << "transport = telnet"
                                       << "line 1: transport must be ssh, rpc or dry-run";
    QTest::newRow("unknown key") << "# x\ntransprot = ssh"
                                 << "line 2: unknown key 'transprot'";
    QTest::newRow("line without =") << "transport ssh"
                                    << "line 1: expected key = value";
    QTest::newRow("time limit 0") << "time-limit = 0"
                                  << "time-limit must be";
    // The number must fill the whole value: 30s is not read as 30.
    QTest::newRow("time limit not a number") << "time-limit = 30s"
                                             << "time-limit must be";
    QTest::newRow("port out of range") << "rpc-port = 70000"
                                       << "rpc-port must be";
    QTest::newRow("user that would be an ssh option") << "ssh-user = -oProxyCommand=x"
                                                      << "ssh-user must be";
    QTest::newRow("ssh-notify neither yes nor no") << "ssh-notify = on"
                                                   << "ssh-notify must be yes or no";
    QTest::newRow("address that would be a switch") << "rpc-address = -x"
                                                    << "rpc-address must be";
    // The older address functions of the C library accept three parts and read 001 as octal; here
    // just the plain form of four decimal parts passes.
    QTest::newRow("wol-broadcast of three parts") << "wol-broadcast = 192.168.1"
                                                  << "wol-broadcast must be an IPv4 address";
    QTest::newRow("wol-broadcast with a leading zero") << "wol-broadcast = 192.168.001.255"
                                                       << "wol-broadcast must be an IPv4 address";
    QTest::newRow("wol-broadcast 0.0.0.0") << "wol-broadcast = 0.0.0.0"
                                           << "wol-broadcast must be an IPv4 address";
    QTest::newRow("wol-broadcast as a name") << "wol-broadcast = lab.example"
                                             << "wol-broadcast must be an IPv4 address";
    QTest::newRow("wol-broadcast in IPv6") << "wol-broadcast = ff02::1"
                                           << "wol-broadcast must be an IPv4 address";
    QTest::newRow("wol-broadcast to a multicast group")
        << "wol-broadcast = 224.0.0.1"
        << "wol-broadcast must be a broadcast address, not 224.0.0.1 (a multicast or reserved "
           "address)";
    QTest::newRow("wol-broadcast to a reserved address")
        << "wol-broadcast = 255.255.255.254"
        << "wol-broadcast must be a broadcast address";
    QTest::newRow("wol-port 0") << "wol-port = 0"
                                << "wol-port must be 1 to 65535";
    // With the next row this tests the first values outside 1 to 20, one on each side.
    QTest::newRow("wol-count 0") << "wol-count = 0"
                                 << "wol-count must be 1 to 20 packets";
    QTest::newRow("wol-count 21") << "wol-count = 21"
                                  << "wol-count must be 1 to 20 packets";
    QTest::newRow("wol-gap beyond 5 s") << "wol-gap = 5001"
                                        << "wol-gap must be 0 to 5000 milliseconds";
    QTest::newRow("wol-gap with a unit") << "wol-gap = 100ms"
                                         << "wol-gap must be 0 to 5000 milliseconds";
    QTest::newRow("wol-wait shorter than one check") << "wol-wait = 10"
                                                     << "wol-wait must be 15 to 3600 seconds";
    // An interface name can become part of a path, for example under /sys/class/net, where ../
    // would lead elsewhere.
    QTest::newRow("wol-interface that leaves its folder") << "wol-interface = ../eth0"
                                                          << "wol-interface must be an interface";
    // Linux keeps interface names in 16 bytes with the closing NUL, so 15 characters are the most.
    // This name has 9 + 7 = 16.
    QTest::newRow("wol-interface of 16 characters") << "wol-interface = enp0s31f6abcdefg"
                                                    << "wol-interface must be an interface";
    QTest::newRow("wol-interface with a blank") << "wol-interface = eth 0"
                                                << "wol-interface must be an interface";
    QTest::newRow("wol-learn neither yes nor no") << "wol-learn = 1"
                                                  << "wol-learn must be yes or no";
    QTest::newRow("wol-neighbour-table without a file") << "wol-neighbour-table ="
                                                        << "wol-neighbour-table needs a file name";
    // Sections for other PCs are checked too: lab07 does not fit [other], yet the bad limit in it
    // refuses the text.
    QTest::newRow("bad value in a section that does not match") << "[other]\ntime-limit = x"
                                                                << "line 2:";
    QTest::newRow("empty section") << "[ ]"
                                   << "a section is written";
    QTest::newRow("unclosed section") << "[lab*"
                                      << "a section is written";
    // The length 22 is given because fromUtf8() would otherwise stop at the NUL and the row would
    // test a valid text. A NUL counts even inside a comment.
    QTest::newRow("a NUL in a comment refuses the whole file")
        << QString::fromUtf8("transport = ssh\n# a\0b\n", 22) << "poweroff.ini line 2: a NUL byte";
    // Passed on as a C string, this value would end at the NUL and lose its closing quote.
    QTest::newRow("a NUL that would end a value early")
        << QString::fromUtf8("ssh-prefix = sudo '\0'", 21) << "poweroff.ini line 1: a NUL byte";
    // The text is one long comment and valid but for its size, so the size must be the reason for
    // the refusal.
    QTest::newRow("1 MiB and a byte")
        << QString(1024 * 1024 + 1, '#') << "poweroff.ini is larger than 1 MiB";
}

void TestSettings::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    const SettingsResult result = settingsFor(text.toStdString(), "lab07", "/d");
    QVERIFY2(QString::fromStdString(result.problem).contains(problem), result.problem.c_str());
}

// A settings file that does not exist is no error: the PC gets the defaults, as with an empty
// text.
void TestSettings::missingFileGivesDefaults()
{
    const SettingsResult result =
        readSettingsFile("/nonexistent/poweroff.ini", "lab07", "/nonexistent");
    QCOMPARE(QString::fromStdString(result.problem), QString());
    QCOMPARE(result.settings.transport, Transport::Ssh);
    // Exactly 1 MiB is still accepted. Together with the refusal of one byte more, this fixes the
    // limit from both sides.
    QCOMPARE(settingsFor(QByteArray(1024 * 1024, '#').toStdString(), "lab07", "/d").problem,
             std::string());
}

void TestSettings::peopleAtThePcs()
{
    // By default PCs in use are not skipped and nothing is postponed; the idle time and the
    // maximum have values all the same.
    const PcSettings d = settingsFor("", "lab07", "/d").settings;
    QVERIFY(!d.skipInUse);
    QCOMPARE(d.inUseIdle, 30);
    QCOMPARE(d.postpone, 0);
    QCOMPARE(d.postponeMax, 1);

    const char* const text = "[lab*]\n"
                             "skip-in-use = yes\n"
                             "in-use-idle = 5\n"
                             "postpone = 15\n"
                             "postpone-max = 3\n";
    const SettingsResult lab = settingsFor(text, "lab07", "/d");
    QCOMPARE(QString::fromStdString(lab.problem), QString());
    QVERIFY(lab.settings.skipInUse);
    QCOMPARE(lab.settings.inUseIdle, 5);
    QCOMPARE(lab.settings.postpone, 15);
    QCOMPARE(lab.settings.postponeMax, 3);
    // The keys stand in [lab*], so win-01 keeps the default and its users are not considered.
    QVERIFY(!settingsFor(text, "win-01", "/d").settings.skipInUse);

    // The literals differ in length, but each std::pair deduces two const char pointers, so the
    // braces hold one type and can be looped over.
    for (const auto& [line, problem] :
         {std::pair{"skip-in-use = 1", "skip-in-use must be yes or no"},
          std::pair{"in-use-idle = 0", "in-use-idle must be 1 to 1440 minutes"},
          std::pair{"postpone = -5", "postpone must be 0 to 1440 minutes"},
          std::pair{"postpone-max = 0", "postpone-max must be 1 to 100"}}) {
        const SettingsResult result = settingsFor(line, "lab07", "/d");
        // The refused line is the failure message, as the loop has no row names to show which case
        // failed.
        QVERIFY2(QString::fromStdString(result.problem).contains(problem), line);
    }
}

// Covers the choice of engine and the keys of the Ansible one, which can differ from section to
// section like other settings.
void TestSettings::ansibleEngine()
{
    const PcSettings d = settingsFor("", "lab07", "/d").settings;
    QCOMPARE(d.engine, Engine::Tool);
    QCOMPARE(d.ansibleForks, 50);
    QCOMPARE(d.ansiblePlaybook, std::string("ansible-playbook"));

    const char* const text = "[lab*]\n"
                             "engine = ansible\n"
                             "ansible-forks = 200\n"
                             "ansible-inventory = site/hosts.yml\n"
                             "ansible-playbook = bin/ansible-playbook\n"
                             "ansible-args = --vault-id  @prompt -u ops\n"
                             "[win*]\n"
                             "ansible-playbook = ansible-playbook-3\n";
    // The section sets the five Ansible keys, engine included, and the checks below follow them
    // one by one.
    const PcSettings lab = settingsFor(text, "lab07", "/d").settings;
    QCOMPARE(lab.engine, Engine::Ansible);
    QCOMPARE(lab.ansibleForks, 200);
    QCOMPARE(lab.ansibleInventory, std::string("/d/site/hosts.yml"));
    // The slash in bin/ansible-playbook makes it a file name, so it is put under the data folder.
    QCOMPARE(lab.ansiblePlaybook, std::string("/d/bin/ansible-playbook"));
    // The value is split at blanks, and the two blanks after --vault-id give no empty argument.
    QCOMPARE(lab.ansibleArgs, (std::vector<std::string>{"--vault-id", "@prompt", "-u", "ops"}));
    // A bare program name is found in PATH, not in the data folder.
    QCOMPARE(settingsFor(text, "win1", "/d").settings.ansiblePlaybook,
             std::string("ansible-playbook-3"));
    // [win*] sets a playbook program but no engine, so win1 stays with the tool; the ansible in
    // [lab*] does not reach it.
    QCOMPARE(settingsFor(text, "win1", "/d").settings.engine, Engine::Tool);

    // Halvern's own choices cannot be given again, nor its hosts widened.
    for (const auto& [line, problem] :
         {std::pair{"engine = awx", "engine must be tool or ansible"},
          std::pair{"ansible-forks = 0", "ansible-forks must be 1 to 1000"},
          std::pair{"ansible-playbook =", "ansible-playbook needs a program"},
          std::pair{"ansible-args = -e halvern_hosts={}", "must not hold -e"},
          std::pair{"ansible-args = --extra-vars=@x.yml", "must not hold --extra-vars"},
          std::pair{"ansible-args = -lall", "must not hold -l"},
          std::pair{"ansible-args = --limit all", "must not hold --limit"},
          std::pair{"ansible-args = -i /etc/ansible/hosts", "must not hold -i"},
          std::pair{"ansible-args = -f500", "must not hold -f"}}) {
        // The refused options come in several spellings: apart from their value, joined with an
        // equals sign, or joined directly as in -lall and -f500. Comparing whole words would miss
        // the joined ones.
        const SettingsResult result = settingsFor(line, "lab07", "/d");
        QVERIFY2(QString::fromStdString(result.problem).contains(problem), line);
    }
}

// Starts the tests with a QCoreApplication, so no display is needed. The class is declared in a
// .cpp file, so its moc output has to be included here.
QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
