// Tests of the built tool as the program starts it: exit status, results line,
// results log, and that refused input or settings start nothing. ssh and net
// are stand-ins on PATH that record their arguments.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestPoweroffTool : public QObject {
    Q_OBJECT
private slots:
    void init();
    void dryRunRecordsAndContactsNothing();
    void sshArgumentsAsStarted();
    void refusedInputStartsNothing_data();
    void refusedInputStartsNothing();
    void refusedSettingsStartNothing_data();
    void refusedSettingsStartNothing();
    void unreachablePcGivesStatus1();
    void hostileTextIsShownAsEscapes_data();
    void hostileTextIsShownAsEscapes();
    void helpGivesUsage();

private:
    struct Run {
        int status;
        QString out;
        QString err;
    };
    Run run(const QStringList& arguments);
    void writeIni(const QByteArray& text);
    QByteArray recorded() const;
    QByteArray logText() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPoweroffTool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(m_dir->filePath("data"));
    QDir().mkpath(m_dir->filePath("bin"));
    // The tool finds its settings beside its own binary, so each test has a copy.
    QVERIFY(QFile::copy(POWEROFF_BINARY, m_dir->filePath("data/poweroff")));
    QFile::setPermissions(m_dir->filePath("data/poweroff"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Each stand-in writes its name and arguments, one per line, and exits
    // with what STANDIN_EXIT says, printing STANDIN_SAY.
    for (const char* name : {"ssh", "net"}) {
        QFile standIn(m_dir->filePath(QString("bin/") + name));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.write(
            "#!/bin/sh\n{ printf '%s\\n' \"$(basename \"$0\")\"; printf '[%s]\\n' \"$@\"; } >> \"" +
            m_dir->filePath("recorded").toUtf8() +
            "\"\n[ -n \"$STANDIN_SAY\" ] && echo \"$STANDIN_SAY\" >&2\nexit ${STANDIN_EXIT:-0}\n");
        standIn.close();
        standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TestPoweroffTool::Run TestPoweroffTool::run(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", m_dir->filePath("bin") + ":/usr/bin:/bin");
    env.insert("TZ", "UTC");
    if (!env.contains("STANDIN_EXIT"))
        env.insert("STANDIN_EXIT", qEnvironmentVariable("STANDIN_EXIT", "0"));
    tool.setProcessEnvironment(env);
    tool.setWorkingDirectory(m_dir->path());
    tool.start("data/poweroff", arguments);
    tool.waitForFinished(60000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

void TestPoweroffTool::writeIni(const QByteArray& text)
{
    QFile ini(m_dir->filePath("data/poweroff.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

QByteArray TestPoweroffTool::recorded() const
{
    QFile file(m_dir->filePath("recorded"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray TestPoweroffTool::logText() const
{
    QFile file(m_dir->filePath("data/poweroff.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestPoweroffTool::dryRunRecordsAndContactsNothing()
{
    // The demo data folder's own settings file.
    QFile demo(HALVERN_DEMO_INI);
    QVERIFY(demo.open(QIODevice::ReadOnly));
    writeIni(demo.readAll());
    const Run r = run({"-f", "-k", "-t", "45", "-m", "Going home; it's $(late)", "\\\\lab07"});
    QCOMPARE(r.status, 0);
    const QString line = "lab07: power-off in 45 s with message \"Going home; it's $(late)\" "
                         "recorded (dry run, nothing contacted)";
    QCOMPARE(r.out, line + "\n");
    QCOMPARE(r.err, QString());
    const Run abort = run({"-a", "\\\\lab08"});
    QCOMPARE(abort.status, 0);
    QCOMPARE(recorded(), QByteArray());
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00 " +
                               QRegularExpression::escape(line) +
                               "\n\\S+ lab08: abort recorded \\(dry run, nothing contacted\\)\n$")
                .match(QString::fromUtf8(logText()))
                .hasMatch());
}

void TestPoweroffTool::sshArgumentsAsStarted()
{
    // No settings file: the defaults, ssh without a config file of its own,
    // and the message also for the desktops: the notice script with the
    // message as a parameter. This ssh runs nothing, so no report comes back.
    const QByteArray sshOptions =
        "ssh\n[-T]\n[-o]\n[BatchMode=yes]\n[-o]\n[ConnectTimeout=10]\n[--]\n[lab07]\n";
    const Run r = run({"-f", "-k", "-t", "61", "-m", "-r it's", "\\\\lab07"});
    QCOMPARE(r.status, 0);
    QCOMPARE(
        r.out,
        QString("lab07: power-off in 2 min requested; message not shown: no report from the PC\n"));
    QVERIFY2(recorded().startsWith(sshOptions + "['/bin/sh' '-c' '"), recorded().constData());
    QVERIFY2(recorded().endsWith("' 'sh' '+2' '60' '-r it'\\''s']\n"), recorded().constData());
    QVERIFY(logText().endsWith(
        " lab07: power-off in 2 min requested; message not shown: no report from the PC\n"));

    QFile::remove(m_dir->filePath("recorded"));
    writeIni("ssh-notify = no\n");
    const Run plain = run({"-f", "-k", "-t", "61", "-m", "-r it's", "\\\\lab07"});
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.out, QString("lab07: power-off in 2 min requested\n"));
    QCOMPARE(recorded(), sshOptions + "['shutdown' '-P' '--' '+2' '-r it'\\''s']\n");
    QVERIFY(logText().endsWith(" lab07: power-off in 2 min requested\n"));
}

void TestPoweroffTool::refusedInputStartsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    QTest::newRow("hostile PC") << QStringList{"-a", "\\\\-oProxyCommand=x"}
                                << "poweroff: refused input: PC name starts with '-'";
    QTest::newRow("hostile message")
        << QStringList{"-f", "-k", "-t", "0", "-m", "a\nreboot", "\\\\lab07"}
        << "lab07: refused input: message holds a control character";
    QTest::newRow("unknown switch")
        << QStringList{"-x", "\\\\lab07"} << "lab07: refused input: unknown switch '-x'";
}

void TestPoweroffTool::refusedInputStartsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    const Run r = run(arguments);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(line + "\nusage: poweroff -a \\\\PC"), qPrintable(r.err));
    QCOMPARE(recorded(), QByteArray());
    QVERIFY(logText().endsWith(" " + line.toUtf8() + "\n"));
}

void TestPoweroffTool::refusedSettingsStartNothing_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("authMode");
    QTest::addColumn<QString>("line");
    QTest::newRow("unknown key")
        << QByteArray("transport = ssh\nwhat = ever\n") << 0
        << "lab07: settings refused: poweroff.ini line 2: unknown key 'what'";
    QTest::newRow("ssh_config that is missing")
        << QByteArray("ssh-config = missing_config\n") << 0
        << "lab07: settings refused: ssh-config %1/data/missing_config: No such file or directory";
    QTest::newRow("rpc without credentials")
        << QByteArray("transport = rpc\n") << 0
        << "lab07: settings refused: the rpc transport needs rpc-auth or rpc-kerberos = yes";
    QTest::newRow("rpc with an authentication file others can read")
        << QByteArray("[lab*]\ntransport = rpc\nrpc-auth = auth\n") << 0644
        << "lab07: settings refused: rpc-auth %1/data/auth can be read or changed by group or "
           "others (chmod 600 it)";
}

void TestPoweroffTool::refusedSettingsStartNothing()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, authMode);
    QFETCH(QString, line);
    writeIni(ini);
    if (authMode) {
        QFile auth(m_dir->filePath("data/auth"));
        QVERIFY(auth.open(QIODevice::WriteOnly));
        auth.write("username = admin\npassword = secret\n");
        auth.close();
        chmod(QFile::encodeName(auth.fileName()).constData(), authMode);
    }
    line = line.arg(m_dir->path());
    const Run r = run({"-f", "-k", "-t", "0", "\\\\lab07"});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, line + "\n");
    QCOMPARE(recorded(), QByteArray());
    QVERIFY(logText().endsWith(" " + line.toUtf8() + "\n"));
    QVERIFY(!logText().contains("secret"));
}

void TestPoweroffTool::unreachablePcGivesStatus1()
{
    writeIni("log = results.log\n");
    qputenv("STANDIN_EXIT", "255");
    qputenv("STANDIN_SAY", "ssh: connect to host lab07 port 22: Connection refused");
    const Run r = run({"-a", "\\\\lab07"});
    qunsetenv("STANDIN_EXIT");
    qunsetenv("STANDIN_SAY");
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QString("lab07: not reachable: Connection refused\n"));
    QFile log(m_dir->filePath("data/results.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().endsWith(" lab07: not reachable: Connection refused\n"));
}

void TestPoweroffTool::hostileTextIsShownAsEscapes_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("say"); // what the ssh stand-in prints before it fails
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("a settings key with a line break in disguise")
        << QByteArray("x\xe2\x80\xa8\x1b[2j = 1\n") << QByteArray()
        << QByteArray(
               "lab07: settings refused: poweroff.ini line 1: unknown key 'x\\u2028\\x1b[2j'");
    QTest::newRow("remote output with controls and bytes that are not UTF-8")
        << QByteArray() << QByteArray("sudo: \x1b]0;owned\x07 \xff\xc2\x85 no")
        << QByteArray("lab07: refused: sudo: \\x1b]0;owned\\x07 \\xff\\u0085 no");
    QTest::newRow("a long remote reason is cut")
        << QByteArray() << QByteArray(300, 'x')
        << "lab07: refused: " + QByteArray(194, 'x') + " [cut]";
}

void TestPoweroffTool::hostileTextIsShownAsEscapes()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, say);
    QFETCH(QByteArray, line);
    writeIni(ini);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", m_dir->filePath("bin") + ":/usr/bin:/bin");
    env.insert("STANDIN_EXIT", "1");
    tool.setProcessEnvironment(env);
    // The environment of QProcess holds text; the raw bytes go through sh's
    // printf, written as octal escapes.
    QString octal;
    for (const char c : say)
        octal += QString("\\0%1").arg(uint(uchar(c)), 3, 8, QChar('0'));
    tool.start("/bin/sh", {"-c", "STANDIN_SAY=$(printf '%b' \"$1\") exec \"$2\" -a '\\\\lab07'",
                           "sh", octal, m_dir->filePath("data/poweroff")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.readAllStandardError(), line + "\n");
    QVERIFY(logText().endsWith(" " + line + "\n"));
}

void TestPoweroffTool::helpGivesUsage()
{
    const Run r = run({"-h"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("usage: poweroff -a \\\\PC"));
    QVERIFY(r.out.contains("sends 1 for 0"));
}

QTEST_GUILESS_MAIN(TestPoweroffTool)
#include "TestPoweroffTool.moc"
