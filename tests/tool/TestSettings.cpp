// Tests of the tool's settings file: defaults, per-PC sections, refusals.
#include "Settings.h"

#include <QtTest>

using namespace poweroff;

namespace {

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

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void perPc_data();
    void perPc();
    void valuesAndPaths();
    void refused_data();
    void refused();
    void missingFileGivesDefaults();
};

void TestSettings::perPc_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("timeLimit");
    QTest::newRow("a PC that only [*] matches") << "lab07"
                                                << "ssh" << 5;
    QTest::newRow("first pattern of a section") << "win-01"
                                                << "rpc" << 20;
    QTest::newRow("second pattern, case does not matter") << "ws12"
                                                          << "rpc" << 20;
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
    QCOMPARE(QString::fromStdString(result.problem), QString());
    QCOMPARE(QString::fromStdString(transportName(result.settings.transport)), transport);
    QCOMPARE(result.settings.timeLimit, timeLimit);
}

void TestSettings::valuesAndPaths()
{
    const SettingsResult result = settingsFor(kSample, "lab07", "/opt/halvern/data");
    const PcSettings& s = result.settings;
    QCOMPARE(s.sshPrefix, (std::vector<std::string>{"sudo", "-n"}));
    QCOMPARE(QString::fromStdString(s.sshConfig), QString("/opt/halvern/data/ssh_config"));
    QCOMPARE(QString::fromStdString(s.log), QString("/opt/halvern/data/poweroff.log"));
    QCOMPARE(s.sshConnectTimeout, 10);
    QVERIFY(s.sshNotify);
    QVERIFY(!settingsFor("[lab*]\nssh-notify = no\n", "lab07", "/d").settings.sshNotify);

    const SettingsResult rpc = settingsFor(kSample, "WIN-02", "/opt/halvern/data");
    QCOMPARE(QString::fromStdString(rpc.settings.rpcAuth), QString("/etc/halvern/auth"));

    const SettingsResult defaults = settingsFor("", "lab07", "/d");
    QCOMPARE(defaults.settings.transport, Transport::Ssh);
    QCOMPARE(defaults.settings.timeLimit, 30);
    QCOMPARE(QString::fromStdString(defaults.settings.log), QString("/d/poweroff.log"));
}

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
    QTest::newRow("bad value in a section that does not match") << "[other]\ntime-limit = x"
                                                                << "line 2:";
    QTest::newRow("empty section") << "[ ]"
                                   << "a section is written";
    QTest::newRow("unclosed section") << "[lab*"
                                      << "a section is written";
    QTest::newRow("a NUL in a comment refuses the whole file")
        << QString::fromUtf8("transport = ssh\n# a\0b\n", 22) << "poweroff.ini line 2: a NUL byte";
    QTest::newRow("a NUL that would end a value early")
        << QString::fromUtf8("ssh-prefix = sudo '\0'", 21) << "poweroff.ini line 1: a NUL byte";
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

void TestSettings::missingFileGivesDefaults()
{
    const SettingsResult result =
        readSettingsFile("/nonexistent/poweroff.ini", "lab07", "/nonexistent");
    QCOMPARE(QString::fromStdString(result.problem), QString());
    QCOMPARE(result.settings.transport, Transport::Ssh);
    QCOMPARE(settingsFor(QByteArray(1024 * 1024, '#').toStdString(), "lab07", "/d").problem,
             std::string());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
