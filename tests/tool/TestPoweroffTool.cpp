// Tests of the built tool as the program starts it: exit status, results line,
// results log, and that refused input or settings start nothing. ssh and net
// are stand-ins on PATH that record their arguments.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QDirIterator>

#include "peers/Loopback.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// Runs the real tool as a child process against scripts that play ssh and net, and judges it from
// outside by exit status, output and the files it leaves behind. init() builds a new folder before
// each test function and data row; a test then writes settings and other files there, steers the
// scripts through STANDIN_* variables and starts the tool, mostly through run(). Afterwards it
// reads back what the scripts recorded, the results log and macs.ini. The folder and the
// environment of the test process are the shared state: init() renews the folder but not the
// environment, so a variable set with qputenv() lasts until it is unset.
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
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void wakeUp_data();
    void wakeUp();
    void wakeUpWithoutARoute();
    void wakeUpLooksFirst_data();
    void wakeUpLooksFirst();
    void wakeUpOfAListWithoutAnAnswerSaysSo();
    void learning_data();
    void learning();
    void learningAsksBesideThePowerOff_data();
    void learningAsksBesideThePowerOff();
    void macsIniThatCannotBeWrittenIsTold();
    void concurrentLearnersLoseNoLine();

private:
    // One finished run, with both outputs decoded as UTF-8. A status of -1 means that the tool
    // crashed; no test expects that value, so a crash fails the comparison of the status.
    struct Run {
        int status;
        QString out;
        QString err;
    };
    Run run(const QStringList& arguments);
    void writeIni(const QByteArray& text);
    QByteArray recorded() const;
    QByteArray logText() const;
    QByteArray macsText() const;
    void writeFile(const QString& name, const QByteArray& text, int mode = 0644);
    QMap<QString, QByteArray> snapshot() const;

    // Replaced by init(), which deletes the folder of the test before with everything in it.
    // Nothing a test writes through filePath() outlives that test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again before each data row, so rows never see
// each other's log, macs.ini or records. No poweroff.ini is made here: a test that writes none
// runs the tool on its defaults, which means ssh.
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
    // with what STANDIN_EXIT says, printing STANDIN_SAY (%TOKEN% in it the
    // token of the call). Asked for its
    // settings (ssh -G), ssh names STANDIN_HOSTNAME and STANDIN_PROXY. With
    // STANDIN_LINGER it stays that many seconds after it spoke, as a session
    // does while it closes, and then records "ended".
    for (const char* name : {"ssh", "net"}) {
        QFile standIn(m_dir->filePath(QString("bin/") + name));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        // A record is the script's base name and then each argument in brackets on a line of its
        // own, so ssh started with -T gives "ssh" and "[-T]". It is built in a file named after
        // the shell's process id and then appended in one go. The -G branch leaves before the
        // token, STANDIN_SAY, STANDIN_LINGER and STANDIN_EXIT are looked at, so the question for
        // the settings succeeds at once even when the power-off is told to fail or to linger. What
        // the script says goes to stderr.
        standIn.write(
            // One write of the whole record, so that two calls at once
            // (ssh -G beside the power-off) keep their lines apart.
            "#!/bin/sh\nr=\"" + m_dir->filePath("recorded").toUtf8() +
            "\"\n{ printf '%s\\n' \"$(basename \"$0\")\"; printf '[%s]\\n' \"$@\"; } > \"$r.$$\"\n"
            "cat \"$r.$$\" >> \"$r\"; rm -f \"$r.$$\"\nif [ \"$1\" = -G ]; then\n"
            "  [ -n \"$STANDIN_HOSTNAME\" ] && echo \"hostname $STANDIN_HOSTNAME\"\n"
            "  [ -n \"$STANDIN_PROXY\" ] && echo \"proxyjump $STANDIN_PROXY\"\n"
            "  exit 0\n"
            "fi\n"
            // %TOKEN% in STANDIN_SAY: the token of the call, the word after 'sh'.
            "for last; do :; done\n"
            "tok=$(printf '%s' \"$last\" | sed -n \"s/.*'sh' '\\([0-9a-f]\\{32\\}\\)'.*/\\1/p\")\n"
            "[ -n \"$STANDIN_SAY\" ] && printf '%s\\n' \"$STANDIN_SAY\" | sed \"s/%TOKEN%/$tok/g\" "
            ">&2\n"
            "if [ -n \"$STANDIN_LINGER\" ]; then sleep \"$STANDIN_LINGER\"; echo ended >> \"" +
            m_dir->filePath("recorded").toUtf8() +
            "\"; fi\n"
            "exit ${STANDIN_EXIT:-0}\n");
        standIn.close();
        // The tool finds the scripts through PATH, so they need the execute bit, which a newly
        // written file does not have.
        standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Starts the tool in the test folder and waits for its end. The environment is a copy of the
// test's own, which is how a STANDIN_* variable set with qputenv() before the call reaches the
// scripts.
TestPoweroffTool::Run TestPoweroffTool::run(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The scripts come first, so ssh and net resolve to them. The system folders must follow,
    // because the scripts themselves need basename, cat, sed, rm and sleep.
    env.insert("PATH", m_dir->filePath("bin") + ":/usr/bin:/bin");
    // Timestamps then end in +00:00 on every machine, which the pattern in
    // dryRunRecordsAndContactsNothing() and kLearned rely on.
    env.insert("TZ", "UTC");
    if (!env.contains("STANDIN_EXIT"))
        env.insert("STANDIN_EXIT", qEnvironmentVariable("STANDIN_EXIT", "0"));
    tool.setProcessEnvironment(env);
    // This is the folder above data, on purpose different from the tool's own. A relative name in
    // poweroff.ini that turns up as data/missing_config in the expected lines is therefore
    // resolved beside the settings, not against the working directory.
    tool.setWorkingDirectory(m_dir->path());
    tool.start("data/poweroff", arguments);
    tool.waitForFinished(60000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// Replaces the whole file, since WriteOnly truncates it; a test can call this again between two
// runs to change the settings. A failed QVERIFY in a helper marks the test as failed but returns
// only from the helper.
void TestPoweroffTool::writeIni(const QByteArray& text)
{
    QFile ini(m_dir->filePath("data/poweroff.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

// A missing file reads as empty, so comparing with an empty QByteArray states that neither ssh nor
// net was started. The scripts append, so a test with several runs removes the file between them
// when it wants the calls of one run alone.
QByteArray TestPoweroffTool::recorded() const
{
    QFile file(m_dir->filePath("recorded"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty both for a missing and for an empty macs.ini; tests that need to know that nothing was
// created ask QFile::exists() instead.
QByteArray TestPoweroffTool::macsText() const
{
    QFile file(m_dir->filePath("data/macs.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file below the test folder, replacing what was there. The mode is set with chmod after
// the file is closed, so the umask of the test process has no part in it; the rpc-auth file
// depends on that, as the tool refuses one that group or others can read.
void TestPoweroffTool::writeFile(const QString& name, const QByteArray& text, int mode)
{
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QCOMPARE(chmod(QFile::encodeName(file.fileName()).constData(), mode), 0);
}

// Reads the log under its default name beside the binary. A test that sets another name with the
// log key has to open that file itself.
QByteArray TestPoweroffTool::logText() const
{
    QFile file(m_dir->filePath("data/poweroff.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under the test folder as lstat sees it, with a regular file's
// content and a link's target: what a run must leave as it was.
QMap<QString, QByteArray> TestPoweroffTool::snapshot() const
{
    // Maps each path, relative to the test folder, to a text of its mode, size, modification time
    // and link count. The access time is left out, so a run may read a file without counting as a
    // change. A folder's modification time is in it, so a file made and deleted again during the
    // run still shows.
    QMap<QString, QByteArray> entries;
    // QDir::System brings in fifos, sockets, devices and dangling links, which the iterator would
    // otherwise pass over. Links are not followed, so a link loop cannot trap the walk.
    QDirIterator it(m_dir->path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        // lstat describes a link itself; stat would describe its target and fail on a dangling
        // link or a loop.
        if (lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        QByteArray state = QByteArray::number(info.st_mode, 8) + " " +
                           QByteArray::number(qint64(info.st_size)) + " " +
                           QByteArray::number(qint64(info.st_mtim.tv_sec)) + "." +
                           QByteArray::number(qint64(info.st_mtim.tv_nsec)) + " " +
                           QByteArray::number(qint64(info.st_nlink));
        if (S_ISLNK(info.st_mode)) {
            state += " -> " + QFile::encodeName(QFile::symLinkTarget(path));
        } else if (S_ISREG(info.st_mode)) {
            // Only regular files are opened, as opening a fifo without a writer would block the
            // test. 256 hex digits hold the first 128 bytes; a change further on shows through
            // size or modification time.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                state += " " + file.readAll().toHex().left(256);
        }
        entries.insert(path.mid(m_dir->path().size() + 1), state);
    }
    return entries;
}

// Runs a power-off, an abort and a check under the demo settings. The scripts must record nothing,
// and the log must hold exactly three lines in the order of the runs, because the pattern is
// anchored at both ends. The apostrophe and $(late) in the message have to come through as plain
// text.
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
    const Run check = run({"-c", "\\\\lab09"});
    QCOMPARE(check.status, 0);
    QCOMPARE(check.out, QString("lab09: ready (dry run, nothing contacted)\n"));
    QCOMPARE(recorded(), QByteArray());
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00 " +
                               QRegularExpression::escape(line) +
                               "\n\\S+ lab08: abort recorded \\(dry run, nothing contacted\\)\n"
                               "\\S+ lab09: ready \\(dry run, nothing contacted\\)\n$")
                .match(QString::fromUtf8(logText()))
                .hasMatch());
}

// Compares the complete ssh command line for three settings: the defaults, ssh-notify off, and
// learning off as well. The delay of 61 s is chosen to need rounding: shutdown counts in minutes,
// and one minute would be too early, so '+2' is expected. The message starts with -r and holds an
// apostrophe, to show that it stays one quoted word and is not read as an option.
void TestPoweroffTool::sshArgumentsAsStarted()
{
    // No settings file: the defaults, ssh without a config file of its own,
    // and the message also for the desktops: the notice script with the
    // message as a parameter. This ssh runs nothing, so no report comes back.
    const QByteArray sshOptions =
        "ssh\n[-T]\n[-o]\n[BatchMode=yes]\n[-o]\n[ConnectTimeout=10]\n[--]\n[lab07]\n";
    // This ssh reports no MAC address either: beside the power-off the tool
    // asks ssh -G for the host it reaches, for the neighbour table.
    const QByteArray resolve = "ssh\n[-G]\n[-T]\n[--]\n[lab07]\n";
    const Run r = run({"-f", "-k", "-t", "61", "-m", "-r it's", "\\\\lab07"});
    QCOMPARE(r.status, 0);
    QCOMPARE(
        r.out,
        QString("lab07: power-off in 2 min requested; message not shown: no report from the PC\n"));
    // Each script takes a token of its own for the report of an accepted shutdown.
    const QRegularExpression token("' 'sh' '[0-9a-f]{32}' ");
    // ssh -G runs beside the power-off: its record comes before or after.
    QByteArray calls = recorded();
    // The two calls may be recorded in either order. Once the -G record is counted and cut out,
    // the rest is the power-off's record alone, and startsWith and endsWith can look at its two
    // ends.
    QVERIFY2(calls.count(resolve) == 1, calls.constData());
    calls.replace(resolve, "");
    QVERIFY2(calls.startsWith(sshOptions + "['/bin/sh' '-c' '"), calls.constData());
    // A single-quoted shell word cannot hold an apostrophe, so the quote is closed, an escaped
    // apostrophe added and the quote opened again: it's becomes it'\''s.
    QVERIFY2(calls.endsWith("' '+2' '60' '-r it'\\''s' '0' '1']\n"), calls.constData());
    QVERIFY2(token.match(QString::fromUtf8(calls)).hasMatch(), calls.constData());
    QVERIFY(logText().endsWith(
        " lab07: power-off in 2 min requested; message not shown: no report from the PC\n"));

    // The scripts append to this file, so without the removal the next count of -G calls would
    // find two.
    QFile::remove(m_dir->filePath("recorded"));
    writeIni("ssh-notify = no\n");
    const Run plain = run({"-f", "-k", "-t", "61", "-m", "-r it's", "\\\\lab07"});
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.out, QString("lab07: power-off in 2 min requested\n"));
    calls = recorded();
    QVERIFY2(calls.count(resolve) == 1, calls.constData());
    calls.replace(resolve, "");
    QVERIFY2(calls.startsWith(sshOptions + "['/bin/sh' '-c' '"), calls.constData());
    // Here the message is handed to shutdown itself. The '--' before the time ends the options, so
    // a message that begins with -r cannot turn the power-off into a reboot.
    QVERIFY2(calls.endsWith("' 'shutdown' '-P' '--' '+2' '-r it'\\''s']\n"), calls.constData());
    QVERIFY2(token.match(QString::fromUtf8(calls)).hasMatch(), calls.constData());
    QVERIFY(logText().endsWith(" lab07: power-off in 2 min requested\n"));

    // Without learning, the shutdown in the script that reports its
    // acceptance, no MAC report, and nothing after it.
    QFile::remove(m_dir->filePath("recorded"));
    writeIni("ssh-notify = no\nwol-learn = no\n");
    const Run bare = run({"-f", "-k", "-t", "61", "-m", "-r it's", "\\\\lab07"});
    QCOMPARE(bare.status, 0);
    // Nothing has to be cut out this time: with learning off there is no ssh -G, so the
    // power-off's record must stand at the very start.
    QVERIFY2(recorded().startsWith(sshOptions + "['/bin/sh' '-c' 'halvern_postponed() { "),
             recorded().constData());
    QVERIFY2(recorded().contains("; tok=$1; shift; halvern_postponed; \"$@\" || exit; "),
             recorded().constData());
    QVERIFY2(!recorded().contains("halvern_mac"), recorded().constData());
    QVERIFY2(recorded().endsWith("' 'shutdown' '-P' '--' '+2' '-r it'\\''s']\n"),
             recorded().constData());
    QVERIFY(!QFile::exists(m_dir->filePath("data/macs.ini")));
}

// Each row gives the arguments and the first line the tool has to print. That line names the PC,
// except in the first row: there the name itself is refused, so the line begins with the program's
// name and does not show it.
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
    QTest::newRow("check with another switch")
        << QStringList{"-c", "-a", "\\\\lab07"} << "lab07: refused input: -c takes no other switch";
}

// No settings file is written, so accepted input would start ssh and show in recorded(). Refused
// input means status 2, an empty stdout, and on stderr the reason followed by the usage; the log
// takes only the reason.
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

// authMode is the mode of the data/auth file to create, with 0 for no file. %1 in the line is the
// test folder, which is known only once init() has run.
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
    // The rpc settings stand in a section whose pattern matches lab07, so this row also shows that
    // settings from a section are checked before anything starts.
    QTest::newRow("rpc with an authentication file others can read")
        << QByteArray("[lab*]\ntransport = rpc\nrpc-auth = auth\n") << 0644
        << "lab07: settings refused: rpc-auth %1/data/auth can be read or changed by group or "
           "others (chmod 600 it)";
}

// Works like refusedInputStartsNothing(), but stderr must hold the one line and nothing more: the
// usage is printed for bad arguments, not for bad settings.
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
    // A row without %1 keeps its text; Qt just prints a warning that the argument has no place.
    line = line.arg(m_dir->path());
    const Run r = run({"-f", "-k", "-t", "0", "\\\\lab07"});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, line + "\n");
    QCOMPARE(recorded(), QByteArray());
    QVERIFY(logText().endsWith(" " + line.toUtf8() + "\n"));
    // The authentication file holds this word as its password, so a log line that quoted the
    // file's content would fail here.
    QVERIFY(!logText().contains("secret"));
}

// ssh exits with 255 when it fails itself, before a remote command has a status to give. The tool
// has to turn that into status 1 and cut ssh's text down to its last part, "Connection refused".
// The log key names a relative file, which must appear in the data folder.
void TestPoweroffTool::unreachablePcGivesStatus1()
{
    writeIni("log = results.log\n");
    qputenv("STANDIN_EXIT", "255");
    qputenv("STANDIN_SAY", "ssh: connect to host lab07 port 22: Connection refused");
    const Run r = run({"-a", "\\\\lab07"});
    // The variables go before the first comparison: a failing QCOMPARE returns from the test at
    // once and would leave them set for the tests that follow.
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
    // The reason is limited to 200 characters with its mark: 194 times x and the 6 characters of "
    // [cut]". The prefix "lab07: refused: " is not counted.
    QTest::newRow("a long remote reason is cut")
        << QByteArray() << QByteArray(300, 'x')
        << "lab07: refused: " + QByteArray(194, 'x') + " [cut]";
}

// Starts the tool through a shell instead of run(), because the bytes to print need not be valid
// text. TZ is not set here, so only the end of the log line is compared. A row with an empty say
// stops at the settings and never reaches ssh.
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
    // Each byte becomes \0 and three octal digits, the form printf %b reads: 1b gives \0033 and ff
    // gives \0377. The cast to uchar is needed because a negative char would turn into a huge
    // number.
    for (const char c : say)
        octal += QString("\\0%1").arg(uint(uchar(c)), 3, 8, QChar('0'));
    // After -c and its script, sh takes the next words as $0, $1 and $2: "sh", the escapes and the
    // tool's path. exec replaces the shell, so stderr and the end of the process are the tool's
    // own.
    tool.start("/bin/sh", {"-c", "STANDIN_SAY=$(printf '%b' \"$1\") exec \"$2\" -a '\\\\lab07'",
                           "sh", octal, m_dir->filePath("data/poweroff")});
    QVERIFY(tool.waitForFinished(60000));
    // Compares the raw bytes; decoding them first would replace an invalid byte and could hide
    // that it had reached the terminal.
    QCOMPARE(tool.readAllStandardError(), line + "\n");
    QVERIFY(logText().endsWith(" " + line + "\n"));
}

// Usage that was asked for goes to stdout with status 0, whereas after refused input the same text
// goes to stderr with status 2.
void TestPoweroffTool::helpGivesUsage()
{
    const Run r = run({"-h"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("usage: poweroff -a \\\\PC"));
    QVERIFY(r.out.contains("sends 1 for 0"));
}

// Crosses four files the tool opens with eight things that may lie in their place, which gives 32
// rows, and adds five rows for cases that fit one file only. The role is the name of the file or
// of its settings key; the test derives the file name from it.
void TestPoweroffTool::hostileFilesAreRefused_data()
{
    QTest::addColumn<QString>("role"); // the file that is hostile
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line"); // %1: the data folder
    const struct {
        const char* role;
        const char* label; // how the line names it
        const char* file;
    } roles[] = {{"poweroff.ini", "settings file", "poweroff.ini"},
                 {"ssh-config", "ssh-config", "ssh_config"},
                 {"rpc-auth", "rpc-auth", "auth"},
                 {"poweroff.log", "log", "poweroff.log"}};
    const struct {
        const char* kind;
        const char* what;    // as the line says it
        const char* logWhat; // the same for the log, which takes no link at all
    } kinds[] = {
        {"fifo", "is a fifo, not a regular file", nullptr},
        {"directory", "is a directory, not a regular file", nullptr},
        {"device", "is a character device, not a regular file", nullptr},
        {"socket", "is a socket, not a regular file", nullptr},
        {"link to a fifo", "is a symbolic link to a fifo, not a regular file",
         "is a symbolic link, not a regular file"},
        {"link to a device", "is a symbolic link to a character device, not a regular file",
         "is a symbolic link, not a regular file"},
        {"dangling link", "is a symbolic link to nothing",
         "is a symbolic link, not a regular file"},
        {"link loop", "is a symbolic link loop", "is a symbolic link, not a regular file"}};
    for (const auto& role : roles) {
        for (const auto& kind : kinds) {
            const bool log = QByteArray(role.role) == "poweroff.log";
            // The call of arg() with several values fills all places in one pass, so the "%1"
            // given as second value survives as a new placeholder, which the test fills with the
            // data folder. For the log, logWhat wins where it is set: a link loop is "a symbolic
            // link loop" for ssh-config but just "a symbolic link" for the log, which may not be a
            // link of any kind.
            QTest::addRow("%s is a %s", role.role, kind.kind)
                << role.role << kind.kind
                << QString("lab07: settings refused: %1 %2/%3 %4")
                       .arg(role.label, "%1", role.file,
                            log && kind.logWhat ? kind.logWhat : kind.what);
        }
    }
    QTest::newRow("poweroff.log is a link to a regular file")
        << "poweroff.log"
        << "link to a file"
        << "lab07: settings refused: log %1/poweroff.log is a symbolic link, not a regular file";
    QTest::newRow("poweroff.log is a hard link of another file")
        << "poweroff.log"
        << "hard link"
        << "lab07: settings refused: log %1/poweroff.log has other hard links, not a file of its "
           "own";
    QTest::newRow("poweroff.ini of 1 MiB and 1 byte")
        << "poweroff.ini"
        << "big"
        << "lab07: settings refused: poweroff.ini is larger than 1 MiB";
    QTest::newRow("poweroff.ini with a NUL that would cut a prefix to an open quote")
        << "poweroff.ini"
        << "NUL"
        << "lab07: settings refused: poweroff.ini line 2: a NUL byte";
    QTest::newRow("rpc-auth of 0600 that belongs to another user")
        << "rpc-auth"
        << "foreign"
        << "lab07: settings refused: rpc-auth %1/auth belongs to uid 65534, neither to this user "
           "nor to root";
}

// Puts the hostile object in place, takes a snapshot, runs a power-off and takes another. Besides
// the refusal with status 2, the test demands that the run did not hang, started nothing and left
// every entry as it was, the log line aside.
void TestPoweroffTool::hostileFilesAreRefused()
{
    QFETCH(QString, role);
    QFETCH(QString, kind);
    QFETCH(QString, line);
    const QString data = m_dir->filePath("data");
    line = line.arg(data);
    // mknod for a device and chown to another user fail without root, so these rows are skipped
    // rather than failed.
    if ((kind == "device" || kind == "foreign") && geteuid() != 0)
        QSKIP("a device node and a file of another user need root");
    // Each run points at a transport that would start ssh or net, which the
    // stand-ins record: a refused run starts neither.
    if (role == "ssh-config")
        writeIni("ssh-config = ssh_config\n");
    else if (role == "rpc-auth")
        writeIni("transport = rpc\nrpc-auth = auth\n");
    else if (role == "poweroff.log")
        writeIni("transport = ssh\n");
    // The two settings keys map to the file names written into poweroff.ini above; for the other
    // roles the role is the file name already.
    const QString name = role == "ssh-config" ? "ssh_config" : role == "rpc-auth" ? "auth" : role;
    const QString path = data + "/" + name;
    const QByteArray native = QFile::encodeName(path);
    QFile::remove(path);
    // The target of the file link and the hard link. A tool that wrote its log through either
    // would change this file's size and modification time, and the snapshots would differ.
    QFile victim(data + "/victim");
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("username = admin\npassword = secret\n");
    victim.close();

    if (kind == "fifo") {
        QCOMPARE(mkfifo(native.constData(), 0600), 0);
    } else if (kind == "directory") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "device") {
        QCOMPARE(mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)), 0); // as /dev/null
    } else if (kind == "socket") {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a short fixed array, so a long temporary path has to fail here instead of
        // overrunning it in memcpy. The strict comparison leaves at least one zero byte from
        // address{} as terminator.
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        memcpy(address.sun_path, native.constData(), native.size());
        QCOMPARE(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Closing the descriptor does not remove the name that bind created, so the socket file
        // stays for the tool to find.
        close(fd);
    } else if (kind == "link to a fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(data + "/fifo").constData(), 0600), 0);
        QVERIFY(QFile::link("fifo", path));
    } else if (kind == "link to a device") {
        QVERIFY(QFile::link("/dev/null", path));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link("nothing-here", path));
    } else if (kind == "link loop") {
        // The link points at its own name, so resolving it never ends.
        QVERIFY(QFile::link(name, path));
    } else if (kind == "link to a file") {
        QVERIFY(QFile::link("victim", path));
    } else if (kind == "hard link") {
        QCOMPARE(link(QFile::encodeName(victim.fileName()).constData(), native.constData()), 0);
    } else if (kind == "big") {
        const QByteArray comment = "# " + QByteArray(1021, 'x') + "\n";
        writeIni("transport = ssh\n" + comment.repeated(1024 - 1) + QByteArray(1024 - 16 + 1, '#'));
        QCOMPARE(QFileInfo(path).size(), 1024 * 1024 + 1);
    } else if (kind == "NUL") {
        // The length of 41 is given because a QByteArray made from a plain C string would end at
        // the NUL: 16 bytes for the first line and 25 for the second, with its NUL and line break.
        // The count has to follow any change of the text.
        writeIni(QByteArray("transport = ssh\nssh-prefix = sudo -n '\0'\n", 41));
    } else if (kind == "foreign") {
        // The file gets the right content and the mode 0600 that rpc-auth asks for, so that its
        // owner is the one thing left to refuse.
        QVERIFY(QFile::rename(victim.fileName(), path));
        QCOMPARE(chmod(native.constData(), 0600), 0);
        QCOMPARE(chown(native.constData(), 65534, 65534), 0);
    }

    // The log exists already, so that its folder does not change when it is made.
    if (role != "poweroff.log") {
        QFile log(data + "/poweroff.log");
        QVERIFY(log.open(QIODevice::WriteOnly));
    }
    QMap<QString, QByteArray> before = snapshot();
    QElapsedTimer timer;
    timer.start();
    const Run r = run({"-f", "-k", "-t", "60", "-m", "bye", "\\\\lab07"});
    // Opening a fifo for reading waits for a writer that never comes. run() would give up only
    // after 60 s, so a tool stuck on the file is caught by this limit.
    QVERIFY2(timer.elapsed() < 20000, "the tool waited on a file");
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, line + "\n");
    QCOMPARE(recorded(), QByteArray());
    QMap<QString, QByteArray> after = snapshot();
    // When the log is the hostile file, the refusal can be told on stderr only. Its entry then
    // stays in both snapshots and has to be identical.
    if (role != "poweroff.log") {
        // The only change: the line in the results log.
        QVERIFY(logText().endsWith(" " + line.toUtf8() + "\n"));
        after.remove("data/poweroff.log");
        before.remove("data/poweroff.log");
    }
    QStringList changed;
    // The union of both key sets finds entries made or deleted by the run as well: value() gives
    // an empty text for a missing key, which differs from any recorded state.
    for (const QString& entry : QSet<QString>(before.keyBegin(), before.keyEnd()) +
                                    QSet<QString>(after.keyBegin(), after.keyEnd())) {
        if (before.value(entry) != after.value(entry))
            changed << entry + ": " + before.value(entry) + " / " + after.value(entry);
    }
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));
}

namespace {

// The magic packet for mac, written aa:bb:cc:dd:ee:ff.
std::string magicFor(const QByteArray& mac)
{
    // Six bytes ff and the six bytes of the address 16 times over make 102 bytes. replace() works
    // in place, so it is applied to a copy and mac keeps its colons.
    return (QByteArray(6, '\xff') +
            QByteArray::fromHex(QByteArray(mac).replace(':', "")).repeated(16))
        .toStdString();
}

// A neighbour table as /proc/net/arp writes it.
const QByteArray kNeighbours =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "192.0.2.17       0x1         0x2         02:00:00:00:00:17     *        eth0\n"
    "192.0.2.18       0x1         0x0         00:00:00:00:00:00     *        eth0\n"
    "192.0.2.19       0x1         0x2         02:00:00:00:00:19     *        eth0\n"
    "192.0.2.20       0x20        0x2         02:00:00:00:00:20     *        ib0\n"
    "127.0.0.1        0x1         0x2         02:00:00:00:01:27     *        lo\n";

// A regular expression, not literal text: it matches the comment a learned line carries, up to the
// word that names the source. The offset +00:00 holds because the tools run with TZ set to UTC.
const QByteArray kLearned = "  # learned \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00 from ";

} // namespace

// Each row adds settings to those wakeUp() writes, gives the content of macs.ini, and states the
// outcome. An empty macs means that no file is made. The hand-written address uses capitals and
// dashes, yet the packets must carry the same six bytes as the colon form.
void TestPoweroffTool::wakeUp_data()
{
    QTest::addColumn<QByteArray>("ini");  // after the lines that lead to the listener
    QTest::addColumn<QByteArray>("macs"); // "fifo": macs.ini is a fifo
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");   // %1 the listener's port, %2 the data folder
    QTest::addColumn<QByteArray>("mac"); // in the packets; empty: none may come
    const QByteArray byHand = "# lab 3\nlab07 = 02-42-AC-11-00-07\n";
    const QByteArray learned =
        "lab07 = 02:42:ac:11:00:99  # learned 2026-12-18T21:00:04+01:00 from the PC\n";
    const QString sent = "lab07: wake-up sent (3 packets to 127.0.0.1:%1)";
    QTest::newRow("an ssh PC, its MAC written by hand")
        << QByteArray("transport = ssh\n") << byHand << 0 << sent
        << QByteArray("02:42:ac:11:00:07");
    QTest::newRow("an rpc PC, credentials or none: the transport does not matter")
        << QByteArray("transport = rpc\n") << byHand << 0 << sent
        << QByteArray("02:42:ac:11:00:07");
    QTest::newRow("a learned MAC")
        << QByteArray() << learned << 0 << sent << QByteArray("02:42:ac:11:00:99");
    // The learned line stands below the one written by hand, so taking simply the last line for a
    // PC would send the wrong address.
    QTest::newRow("by hand wins over a later learned line")
        << QByteArray() << byHand + learned << 0 << sent << QByteArray("02:42:ac:11:00:07");
    // The pattern matches lab07, so its count replaces the default of three. wakeUp() reads the
    // number of packets to expect from this "(1 packet".
    QTest::newRow("settings per pattern")
        << QByteArray("[lab*]\nwol-count = 1\n") << byHand << 0
        << "lab07: wake-up sent (1 packet to 127.0.0.1:%1)" << QByteArray("02:42:ac:11:00:07");
    QTest::newRow("dry run: recorded, nothing sent")
        << QByteArray("transport = dry-run\n") << byHand << 0
        << "lab07: wake-up (3 packets to 127.0.0.1:%1) recorded (dry run, nothing contacted)"
        << QByteArray();
    QTest::newRow("no macs.ini")
        << QByteArray() << QByteArray() << 1
        << "lab07: no MAC address: set one with Set MAC, or power the PC off once over ssh"
        << QByteArray();
    QTest::newRow("only other PCs")
        << QByteArray() << QByteArray("lab08 = 02:42:ac:11:00:08\n") << 1
        << "lab07: no MAC address: set one with Set MAC, or power the PC off once over ssh"
        << QByteArray();
    QTest::newRow("a dry run knows no more MACs")
        << QByteArray("transport = dry-run\n") << QByteArray() << 1
        << "lab07: no MAC address: set one with Set MAC, or power the PC off once over ssh"
        << QByteArray();
    QTest::newRow("a malformed line refuses the file")
        << QByteArray() << byHand + "lab08 = 02:42:ac:11:00\n"
        << 2 << "lab07: settings refused: macs.ini line 3: MAC address is not 6 bytes long"
        << QByteArray();
    QTest::newRow("a fifo is never read")
        << QByteArray() << QByteArray("fifo") << 2
        << "lab07: settings refused: macs.ini %2/macs.ini is a fifo, not a regular file"
        << QByteArray();
    QTest::newRow("an interface that is missing")
        << QByteArray("wol-interface = nosuch0\n") << byHand << 2
        << "lab07: settings refused: wol-interface nosuch0: no such interface on this machine"
        << QByteArray();
    // In macs.ini the PC's address and prefix length may follow the MAC address. Unicast uses the
    // address without its prefix.
    QTest::newRow("unicast to the address macs.ini gives")
        << QByteArray("wol-method = unicast\n")
        << QByteArray("lab07 = 02-42-AC-11-00-07 127.0.0.1/8\n") << 0
        << "lab07: wake-up sent (unicast to 127.0.0.1: 3 packets to 127.0.0.1:%1)"
        << QByteArray("02:42:ac:11:00:07");
    QTest::newRow("directed without a subnet is refused for this PC")
        << QByteArray("wol-method = directed\n") << byHand << 2
        << "lab07: settings refused: wol-method directed needs the PC's subnet: set wol-subnet, "
           "or power the PC off once over ssh to learn it"
        << QByteArray();
    // The directed broadcast is the subnet with all host bits set; with a prefix of 8 the last
    // three bytes become 255. The ways are named in the order of the list.
    QTest::newRow("a dry run names every way of the list")
        << QByteArray("transport = dry-run\nwol-method = directed, unicast\nwol-subnet = "
                      "127.0.0.0/8\n")
        << QByteArray("lab07 = 02-42-AC-11-00-07 127.0.0.1/8\n") << 0
        << "lab07: wake-up (directed broadcast to 127.255.255.255, then unicast to 127.0.0.1, 3 "
           "packets) recorded (dry run, nothing contacted)"
        << QByteArray();
    QTest::newRow("a broadcast that is no address")
        << QByteArray("wol-broadcast = 192.168.1\n") << byHand << 2
        << "lab07: settings refused: poweroff.ini line 5: wol-broadcast must be an IPv4 address "
           "such as 192.168.1.255"
        << QByteArray();
}

// Sends to a listener on this machine and checks the packets byte by byte. The ssh-config it names
// does not exist, which would refuse a power-off; a wake-up has to go on without it, and then
// without asking the PC first. wakeUpLooksFirst() covers the case where the file is there.
void TestPoweroffTool::wakeUp()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, macs);
    QFETCH(int, status);
    QFETCH(QString, line);
    QFETCH(QByteArray, mac);
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    writeIni("wol-broadcast = 127.0.0.1\nwol-port = " + QByteArray::number(listener.port()) +
             "\nwol-gap = 20\nssh-config = missing_config\n" + ini);
    if (macs == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(m_dir->filePath("data/macs.ini")).constData(), 0600), 0);
    else if (!macs.isEmpty())
        writeFile("data/macs.ini", macs);
    line.replace("%1", QString::number(listener.port())).replace("%2", m_dir->filePath("data"));
    const Run r = run({"-w", "\\\\lab07"});
    QCOMPARE(r.status, status);
    // A result with status 0 is printed on stdout, a failure or refusal on stderr.
    QCOMPARE(status == 0 ? r.out : r.err, line + "\n");
    QVERIFY(logText().endsWith(" " + line.toUtf8() + "\n"));
    // Neither ssh nor net is started, and the missing ssh_config is not asked for.
    QCOMPARE(recorded(), QByteArray());
    // Asks for one packet more than the largest number a row expects, so that a surplus one is
    // noticed.
    const std::vector<UdpListener::Datagram> got = listener.receive(4, 300);
    if (mac.isEmpty()) {
        QCOMPARE(got.size(), std::size_t(0));
        return;
    }
    QCOMPARE(got.size(), std::size_t(line.contains("(1 packet") ? 1 : 3));
    for (const UdpListener::Datagram& datagram : got)
        QCOMPARE(datagram.bytes, magicFor(mac));
}

// The message names the port as well: none is set here, so the 9 in it is the tool's default. A
// packet the system will not send counts as a failure with status 1, not as refused settings with
// status 2.
void TestPoweroffTool::wakeUpWithoutARoute()
{
    if (geteuid() != 0)
        QSKIP("a network namespace of its own needs root");
    // In a network namespace of the test's own, even loopback is down.
    writeIni("wol-broadcast = 127.0.0.1\n");
    writeFile("data/macs.ini", "lab07 = 02:42:ac:11:00:07\n");
    QProcess tool;
    tool.start("unshare", {"--net", m_dir->filePath("data/poweroff"), "-w", "\\\\lab07"});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(tool.readAllStandardError(),
             QByteArray("lab07: wake-up not sent: 127.0.0.1:9: Network is unreachable\n"));
}

// The script's answer decides whether packets follow. The lines for a PC that is on end in a tab
// and a code for the program that reads them, and the number after "root" makes no difference to
// that result.
void TestPoweroffTool::wakeUpLooksFirst_data()
{
    QTest::addColumn<QByteArray>("say"); // the stand-in ssh's answer to the look
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("line"); // %1 the listener's port
    QTest::addColumn<int>("packets");
    QTest::newRow("a PC that answers is already on, and gets no packet")
        << QByteArray("halvern-check %TOKEN% root 0") << 0
        << "lab07: already on (it answered before any wake-up packet)\tcode=already-on" << 0;
    QTest::newRow("logged in but not ready is on too")
        << QByteArray("halvern-check %TOKEN% root 1") << 0
        << "lab07: already on (it answered before any wake-up packet)\tcode=already-on" << 0;
    QTest::newRow("a PC that is off gets its packets")
        << QByteArray("ssh: connect to host lab07 port 22: No route to host") << 255
        << "lab07: wake-up sent (3 packets to 127.0.0.1:%1)" << 3;
}

// An ssh_config that exists, though empty, is what lets the tool ask the PC before it sends. The
// settings allow 60 s for a connection, but the recorded call must say ConnectTimeout=10: a PC to
// be woken is usually off, and the full time would be spent waiting for it.
void TestPoweroffTool::wakeUpLooksFirst()
{
    QFETCH(QByteArray, say);
    QFETCH(int, exit);
    QFETCH(QString, line);
    QFETCH(int, packets);
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    writeFile("data/ssh_config", "");
    writeIni("wol-broadcast = 127.0.0.1\nwol-port = " + QByteArray::number(listener.port()) +
             "\nwol-gap = 0\nssh-config = ssh_config\nssh-connect-timeout = 60\n");
    writeFile("data/macs.ini", "lab07 = 02:42:ac:11:00:07\n");
    qputenv("STANDIN_SAY", say);
    qputenv("STANDIN_EXIT", QByteArray::number(exit));
    const Run r = run({"-w", "\\\\lab07"});
    qunsetenv("STANDIN_SAY");
    qunsetenv("STANDIN_EXIT");
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, line.arg(listener.port()) + "\n");
    QCOMPARE(int(listener.receive(4, 300).size()), packets);
    // The look is the check, kept short for a PC that is off.
    const QByteArray recorded = this->recorded();
    QVERIFY2(recorded.startsWith("ssh\n[-T]\n[-o]\n[BatchMode=yes]\n[-o]\n[ConnectTimeout=10]\n"),
             recorded.constData());
    QVERIFY(recorded.contains("halvern-check"));
}

// With two ways in wol-method the tool checks for an answer after sending, so it can tell that the
// PC did not wake, and the status is 1. The waits of wol-wait are real time and must fit into the
// 60 s that run() allows.
void TestPoweroffTool::wakeUpOfAListWithoutAnAnswerSaysSo()
{
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    writeFile("data/ssh_config", "");
    writeIni("wol-method = unicast, broadcast\nwol-broadcast = 127.0.0.1\nwol-port = " +
             QByteArray::number(listener.port()) +
             "\nwol-gap = 0\nwol-count = 1\nwol-wait = 15\nssh-config = ssh_config\n");
    writeFile("data/macs.ini", "lab07 = 02:42:ac:11:00:07 127.0.0.1/8\n");
    // The look and every check find nothing.
    qputenv("STANDIN_SAY", "ssh: connect to host lab07 port 22: No route to host");
    qputenv("STANDIN_EXIT", "255");
    const Run r = run({"-w", "\\\\lab07"});
    qunsetenv("STANDIN_SAY");
    qunsetenv("STANDIN_EXIT");
    QCOMPARE(r.status, 1);
    // The words as always, for a person and the log, and the code for the
    // program that reads the line.
    const QString words = r.err.section(u'\t', 0, 0);
    // Only the beginning is compared, because the line goes on with the time that passed. The part
    // after the tab is fixed and is compared in full below.
    QVERIFY2(words.startsWith("lab07: did not wake: unicast to 127.0.0.1: 1 packet, no answer in "),
             qPrintable(words));
    QCOMPARE(r.err, words + "\tcode=did-not-wake\n");
    QVERIFY(logText().endsWith(" " + r.err.toUtf8()));
}

// Says for each row what the transport prints, what ssh -G answers and which line macs.ini must
// then hold. The last byte of each address in kNeighbours tells which entry was used, while the
// PC's own report carries another address.
void TestPoweroffTool::learning_data()
{
    QTest::addColumn<QByteArray>("ini"); // after the neighbour table's line
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("say"); // what the transport prints
    QTest::addColumn<int>("exit");
    QTest::addColumn<QByteArray>("hostName"); // what ssh -G names
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<QByteArray>("learned"); // the line's pattern; empty: no macs.ini
    // ssh -G is asked: beside every power-off over ssh that learns, used
    // only when the PC reports no MAC
    QTest::addColumn<bool>("resolves");
    const QStringList powerOff{"-f", "-k", "-t", "60", "\\\\lab07"};
    const QByteArray fromPc = "lab07 = 02:00:00:00:00:07" + kLearned + "the PC\n";
    const QByteArray report = "halvern-mac eth0 02:00:00:00:00:07";
    const QByteArray rpc = "transport = rpc\nrpc-auth = auth\n";
    // The neighbour table holds an address ending in 17 for this host, but the report says 07: the
    // PC's own word wins.
    QTest::newRow("ssh: the PC's own report")
        << QByteArray() << powerOff << report << 0 << QByteArray("192.0.2.17") << QByteArray()
        << fromPc << true;
    // The dots are escaped because the column is a pattern. Address and prefix length are written
    // after the MAC address, in the form the unicast row of wakeUp_data() reads.
    QTest::newRow("ssh: the report's address and prefix with the MAC")
        << QByteArray() << powerOff
        << report + "\nhalvern-addr 2: eth0    inet 192.0.2.17/24 brd 192.0.2.255 scope global "
                    "eth0\\       valid_lft forever preferred_lft forever"
        << 0 << QByteArray() << QByteArray()
        << "lab07 = 02:00:00:00:00:07 192\\.0\\.2\\.17/24" + kLearned + "the PC\n"
        << true;
    // Capitals and dashes in the report are written to macs.ini as small letters and colons.
    QTest::newRow("ssh: the report's MAC in another form")
        << QByteArray() << powerOff << QByteArray("halvern-mac eth0 02-00-00-00-00-0A") << 0
        << QByteArray() << QByteArray() << "lab07 = 02:00:00:00:00:0a" + kLearned + "the PC\n"
        << true;
    QTest::newRow("ssh: no report, the neighbour entry of ssh -G's HostName")
        << QByteArray() << powerOff << QByteArray() << 0 << QByteArray("192.0.2.17") << QByteArray()
        << "lab07 = 02:00:00:00:00:17" + kLearned + "the neighbour table\n"
        << true;
    QTest::newRow("ssh: loopback's all-zero report is none")
        << QByteArray() << powerOff << QByteArray("halvern-mac lo 00:00:00:00:00:00") << 0
        << QByteArray("192.0.2.19") << QByteArray()
        << "lab07 = 02:00:00:00:00:19" + kLearned + "the neighbour table\n"
        << true;
    // This entry has the flags 0x0 and an all-zero address: the system has asked for the host but
    // got no answer, so there is nothing to learn.
    QTest::newRow("ssh: an incomplete neighbour entry")
        << QByteArray() << powerOff << QByteArray() << 0 << QByteArray("192.0.2.18") << QByteArray()
        << QByteArray() << true;
    // The hardware type is 0x20, where the Ethernet entries have 0x1, so its address is not taken.
    QTest::newRow("ssh: an entry that is not Ethernet")
        << QByteArray() << powerOff << QByteArray() << 0 << QByteArray("192.0.2.20") << QByteArray()
        << QByteArray() << true;
    QTest::newRow("ssh: through ProxyJump the host is no neighbour")
        << QByteArray() << powerOff << QByteArray() << 0 << QByteArray("192.0.2.17")
        << QByteArray("gateway") << QByteArray() << true;
    QTest::newRow("ssh: a HostName the table does not hold")
        << QByteArray() << powerOff << QByteArray() << 0 << QByteArray("192.0.2.99") << QByteArray()
        << QByteArray() << true;
    QTest::newRow("rpc: the neighbour entry of rpc-address")
        << rpc + "rpc-address = 192.0.2.19\n"
        << powerOff << QByteArray() << 0 << QByteArray() << QByteArray()
        << "lab07 = 02:00:00:00:00:19" + kLearned + "the neighbour table\n"
        << false;
    // localhost resolves to the loopback address, which kNeighbours lists last with an address
    // ending in 01:27.
    QTest::newRow("rpc: the PC name resolved")
        << rpc << QStringList{"-f", "-k", "-t", "60", "\\\\localhost"} << QByteArray() << 0
        << QByteArray() << QByteArray()
        << "localhost = 02:00:00:00:01:27" + kLearned + "the neighbour table\n"
        << false;
    // ssh -G is still expected, since it is started beside the power-off, before the refusal is
    // known.
    QTest::newRow("a refused power-off learns nothing")
        << QByteArray() << powerOff << report << 1 << QByteArray("192.0.2.17") << QByteArray()
        << QByteArray() << true;
    QTest::newRow("an abort learns nothing")
        << QByteArray() << QStringList{"-a", "\\\\lab07"} << report << 0 << QByteArray("192.0.2.17")
        << QByteArray() << QByteArray() << false;
    QTest::newRow("a check learns nothing")
        << QByteArray() << QStringList{"-c", "\\\\lab07"}
        << report + "\nhalvern-check %TOKEN% root 0" << 0 << QByteArray("192.0.2.17")
        << QByteArray() << QByteArray() << false;
    QTest::newRow("a dry run learns nothing")
        << QByteArray("transport = dry-run\n") << powerOff << report << 0
        << QByteArray("192.0.2.17") << QByteArray() << QByteArray() << false;
    QTest::newRow("wol-learn = no")
        << QByteArray("[lab*]\nwol-learn = no\n") << powerOff << report << 0
        << QByteArray("192.0.2.17") << QByteArray() << QByteArray() << false;
}

// Runs one command with the scripts set up from the row and compares macs.ini with the expected
// pattern. Where nothing may be learned, the file must not even exist. The status has to equal the
// script's exit status, so learning never changes the result.
void TestPoweroffTool::learning()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, say);
    QFETCH(int, exit);
    QFETCH(QByteArray, hostName);
    QFETCH(QByteArray, proxy);
    QFETCH(QByteArray, learned);
    QFETCH(bool, resolves);
    writeFile("data/arp", kNeighbours);
    writeFile("data/auth", "username = admin\npassword = secret\n", 0600);
    // The table's line comes first because a row may open a section: below that heading it would
    // belong to the section.
    writeIni("wol-neighbour-table = arp\n" + ini);
    qputenv("STANDIN_SAY", say);
    qputenv("STANDIN_EXIT", QByteArray::number(exit));
    // An empty value counts as none, since the script prints its hostname and proxyjump lines only
    // for text that is not empty.
    qputenv("STANDIN_HOSTNAME", hostName);
    qputenv("STANDIN_PROXY", proxy);
    const Run r = run(arguments);
    for (const char* name : {"STANDIN_SAY", "STANDIN_EXIT", "STANDIN_HOSTNAME", "STANDIN_PROXY"})
        qunsetenv(name);
    QCOMPARE(r.status, exit);
    // Learning adds nothing to the line.
    QVERIFY2(!(r.out + r.err).contains("MAC"), qPrintable(r.out + r.err));
    QCOMPARE(recorded().contains("[-G]"), resolves);
    if (learned.isEmpty()) {
        QVERIFY(!QFile::exists(m_dir->filePath("data/macs.ini")));
        return;
    }
    QVERIFY2(QRegularExpression("^" + QString::fromUtf8(learned) + "$")
                 .match(QString::fromUtf8(macsText()))
                 .hasMatch(),
             macsText().constData());
    if (resolves) // with the same -F and -l as the power-off
        QVERIFY(recorded().contains("ssh\n[-G]\n[-T]\n[--]\n[lab07]\n"));
}

// The script prints halvern-ok with the token of the call, the sign that the PC accepted, and then
// holds its session open. The rows differ in whether a MAC report comes before that sign, after it
// or not at all.
void TestPoweroffTool::learningAsksBesideThePowerOff_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("say"); // what the PC prints before its session lingers
    QTest::addColumn<QByteArray>("learned");
    const QStringList inAMinute{"-f", "-k", "-t", "60", "\\\\lab07"};
    const QByteArray fromPc = "lab07 = 02:00:00:00:00:07" + kLearned + "the PC\n";
    const QByteArray fromTable = "lab07 = 02:00:00:00:00:17" + kLearned + "the neighbour table\n";
    QTest::newRow("a PC that reports no MAC is found in the neighbour table")
        << inAMinute << QByteArray("halvern-ok %TOKEN%") << fromTable;
    QTest::newRow("a MAC report after the acceptance is still the PC's own")
        << inAMinute << QByteArray("halvern-ok %TOKEN%\r\nhalvern-mac eth0 02:00:00:00:00:07")
        << fromPc;
    QTest::newRow("a power-off now that reported its MAC first keeps it")
        << QStringList{"-f", "-k", "-t", "0", "\\\\lab07"}
        << QByteArray("halvern-mac eth0 02:00:00:00:00:07\nhalvern-ok %TOKEN%") << fromPc;
    // 32 times f has the form of a token but is not the one this call was given, so the acceptance
    // is not its own. The exit status still tells of success, and the address is learned from the
    // table.
    QTest::newRow("another call's acceptance reads the table all the same")
        << inAMinute << "halvern-ok " + QByteArray(32, 'f') << fromTable;
}

// STANDIN_LINGER keeps the power-off's session open for 2 s after the script spoke, and the script
// then records "ended". The position of the -G record before that word shows that the tool did not
// wait for the session to close.
void TestPoweroffTool::learningAsksBesideThePowerOff()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, say);
    QFETCH(QByteArray, learned);
    writeFile("data/arp", kNeighbours);
    writeIni("wol-neighbour-table = arp\n");
    qputenv("STANDIN_SAY", say);
    qputenv("STANDIN_HOSTNAME", "192.0.2.17");
    qputenv("STANDIN_LINGER", "2");
    const Run r = run(arguments);
    for (const char* name : {"STANDIN_SAY", "STANDIN_HOSTNAME", "STANDIN_LINGER"})
        qunsetenv(name);
    QCOMPARE(r.status, 0);
    // ssh -G is asked once, and while the power-off's session is still open.
    const QByteArray calls = recorded();
    // indexOf gives -1 for a missing text, so the check below also fails when either record is
    // absent.
    const qsizetype asked = calls.indexOf("[-G]"), ended = calls.indexOf("ended\n");
    QVERIFY2(asked >= 0 && ended > asked, calls.constData());
    QCOMPARE(calls.count("[-G]"), 1);
    QVERIFY2(QRegularExpression("^" + QString::fromUtf8(learned) + "$")
                 .match(QString::fromUtf8(macsText()))
                 .hasMatch(),
             macsText().constData());
}

// macs.ini is a link here, and the tool must neither follow nor replace it. The power-off itself
// went through, so the problem is only added to the result line on stdout, and the link's target
// stays empty.
void TestPoweroffTool::macsIniThatCannotBeWrittenIsTold()
{
    writeFile("data/elsewhere", "");
    QVERIFY(QFile::link("elsewhere", m_dir->filePath("data/macs.ini")));
    qputenv("STANDIN_SAY", "halvern-mac eth0 02:00:00:00:00:07");
    const Run r = run({"-f", "-k", "-t", "60", "\\\\lab07"});
    qunsetenv("STANDIN_SAY");
    // The PC accepted: the status stays 0; the wake-up will miss the address.
    QCOMPARE(r.status, 0);
    const QString line =
        "lab07: power-off in 1 min requested; MAC address not recorded: macs.ini " +
        m_dir->filePath("data/macs.ini") + " is a symbolic link, not a regular file";
    QCOMPARE(r.out, line + "\n");
    QVERIFY(logText().endsWith(" " + line.toUtf8() + "\n"));
    QFile elsewhere(m_dir->filePath("data/elsewhere"));
    QCOMPARE(elsewhere.size(), 0);
}

// Each tool has to add its line without undoing another's, while the oversized file is being
// shortened. run() cannot serve here, as it waits for its tool to end.
void TestPoweroffTool::concurrentLearnersLoseNoLine()
{
    // 50 tools of one run at once, each learning its PC's address, while
    // a file grown large is compacted by the first of them.
    constexpr int kTools = 50;
    QByteArray old;
    // 400 lines of 75 bytes make 30000 bytes, well over the 16 KiB checked below. The last one has
    // i = 399, and 399 % 256 = 143 = 8f, so that is the address that must survive.
    for (int i = 0; i < 400; ++i)
        old += "old01 = 02:00:00:00:ff:" + QByteArray::number(i % 256, 16).rightJustified(2, '0') +
               "  # learned 2026-12-18T21:00:04+01:00 from the PC\n";
    const QByteArray byHand = "# by hand\nlab07 = 02:42:ac:11:00:07\nlab08 = 02:42:ac:11:00:08\n";
    writeFile("data/macs.ini", byHand + old);
    QVERIFY(QFileInfo(m_dir->filePath("data/macs.ini")).size() > 16 * 1024);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", m_dir->filePath("bin") + ":/usr/bin:/bin");
    env.insert("TZ", "UTC");
    std::vector<std::unique_ptr<QProcess>> tools;
    for (int i = 1; i <= kTools; ++i) {
        const QString pc = QString("lab%1").arg(i, 2, 10, QChar('0'));
        // The last byte is the PC's number in hex: lab10 reports 0a and lab50 reports 32. The
        // variable is set in env and not with qputenv(), and each process keeps the copy it was
        // given, so all 50 can run at once with different reports.
        env.insert("STANDIN_SAY",
                   QString("halvern-mac eth0 02:00:00:00:01:%1").arg(i, 2, 16, QChar('0')));
        auto tool = std::make_unique<QProcess>();
        tool->setProcessEnvironment(env);
        tool->start(m_dir->filePath("data/poweroff"), {"-f", "-k", "-t", "60", "\\\\" + pc});
        tools.push_back(std::move(tool));
    }
    for (auto& tool : tools) {
        QVERIFY(tool->waitForFinished(60000));
        QCOMPARE(tool->exitCode(), 0);
    }
    const QByteArray text = macsText();
    QVERIFY2(text.startsWith(byHand), text.left(200).constData());
    // The final line break is cut off first, or split() would give an empty last element. What
    // remains is the 3 lines by hand, 1 for old01 and 50 learned ones, 54 in all.
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    QCOMPARE(lines.size(), 3 + 1 + kTools);
    QCOMPARE(text.count("old01 = "), 1);
    QVERIFY(text.contains("old01 = 02:00:00:00:ff:8f  # learned"));
    const QRegularExpression whole("^lab(\\d\\d) = 02:00:00:00:01:([0-9a-f]{2})" +
                                   QString::fromUtf8(kLearned) + "the PC$");
    QSet<int> seen;
    // The first four lines are checked above. For each other line the two numbers must agree, one
    // read as decimal and one as hex, so a line mixed from two writers is found.
    for (const QByteArray& line : lines.mid(4)) {
        const QRegularExpressionMatch match = whole.match(QString::fromUtf8(line));
        QVERIFY2(match.hasMatch(), line.constData());
        QCOMPARE(match.captured(1).toInt(), match.captured(2).toInt(nullptr, 16));
        seen.insert(match.captured(1).toInt());
    }
    // A set drops duplicates, so 50 different numbers prove that no PC is missing behind another
    // that was written twice.
    QCOMPARE(seen.size(), kTools);

    // The wake-up takes lab07's address by hand, lab09's learned one; both
    // PCs are off, so their look before the packets finds nobody.
    UdpListener listener;
    // One packet per wake-up, so two runs give two datagrams, and their order tells which run sent
    // which.
    writeIni("wol-broadcast = 127.0.0.1\nwol-port = " + QByteArray::number(listener.port()) +
             "\nwol-count = 1\n");
    qputenv("STANDIN_EXIT", "255");
    QCOMPARE(run({"-w", "\\\\lab07"}).status, 0);
    QCOMPARE(run({"-w", "\\\\lab09"}).status, 0);
    qunsetenv("STANDIN_EXIT");
    const std::vector<UdpListener::Datagram> got = listener.receive(3, 300);
    QCOMPARE(got.size(), std::size_t(2));
    // lab07 has a learned line by now as well, ending in 01:07, but the address written by hand
    // must still be the one sent.
    QCOMPARE(got[0].bytes, magicFor("02:42:ac:11:00:07"));
    QCOMPARE(got[1].bytes, magicFor("02:00:00:00:01:09"));
}

// Provides main() with a QCoreApplication, so the tests run without a display. The class with its
// Q_OBJECT macro is defined in this source file, which is why the generated moc code is included
// at the end.
QTEST_GUILESS_MAIN(TestPoweroffTool)
#include "TestPoweroffTool.moc"
