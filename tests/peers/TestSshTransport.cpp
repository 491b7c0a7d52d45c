// The ssh transport against a real sshd on loopback: the words that reach the
// remote shutdown are exactly the intended ones, and failures read clearly.
#include "Loopback.h"
#include "SshPeer.h"
#include "StartPeer.h"
#include "ToolRun.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// Drives the installed poweroff tool against one loopback sshd that answers for the PCs lab01 and
// lab02, and compares exit status, the printed line and the commands that arrived. QtTest calls
// init before each data row, so a test begins with a cleared peer and a plain ini, then sets the
// peer's state, writes its own ini, runs the tool and reads the peer's records. The peer and the
// tool's data folder are shared by all tests. A test that runs the tool twice clears the records
// in between when it wants to see the second run's calls alone.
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
    void noticesReachEveryDesktop_data();
    void noticesReachEveryDesktop();
    void noticeFallbacks_data();
    void noticeFallbacks();
    void abortReplacesTheNotices();
    void refusedPowerOffNowTakesItsNoticeBack();
    void checkChangesNothing_data();
    void checkChangesNothing();
    void checkListsTheRunsOwnCommandLine_data();
    void checkListsTheRunsOwnCommandLine();
    void hostileCheckAnswers_data();
    void hostileCheckAnswers();
    void powerOffEnds_data();
    void powerOffEnds();
    void macAddressLearned_data();
    void macAddressLearned();
    void cleanupTestCase();

private:
    QString noticeId(int uid, const QString& session) const;
    // Made in initTestCase and destroyed in cleanupTestCase. What a test sets on it stays in force
    // until the next init, so a new kind of peer state also needs its reset there.
    std::unique_ptr<SshPeer> m_peer;
    // Holds the data folder and, beside it, the ssh configs that single tests write. It is deleted
    // with everything in it when the test object goes.
    QTemporaryDir m_dir;
    // Path of the folder inside m_dir that holds the tool, its ini, poweroff.log and macs.ini. It
    // is empty until initTestCase has run.
    QString m_data;
};

void TestSshTransport::initTestCase()
{
    m_peer = std::make_unique<SshPeer>(QStringList{"lab01", "lab02"});
    START_PEER(*m_peer);
    m_data = m_dir.filePath("data");
    QVERIFY(installTool(m_data));
}

// Puts back what an earlier row may have changed. The poweroff.log is left alone, so a test that
// reads it has to search it, look at its end, or delete it first.
void TestSshTransport::init()
{
    m_peer->clearRecords();
    m_peer->removeDesktop();
    m_peer->removeInterfaces();
    // An address learned by an earlier row would otherwise pass for this row's result. The rows of
    // macAddressLearned that expect no macs.ini depend on this.
    QFile::remove(m_data + "/macs.ini");
    m_peer->resetPc();
    // The call without extra lines gives the default settings. A test that needs others calls it
    // again with its own lines before it runs the tool.
    m_peer->writePoweroffIni(m_data);
}

void TestSshTransport::cleanupTestCase()
{
    // Ends the peer while the test run is still in order, rather than at the destruction of the
    // object. Nothing may use m_peer after this.
    m_peer.reset();
}

// The time column is the countdown in whole minutes, rounded up so that nobody gets less time than
// was asked for: 45 s give +1, 61 s and 120 s both give +2. Only 0 becomes the word now.
void TestSshTransport::powerOffWordsArriveExactly_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("time");
    QTest::newRow("quotes, $() and ; are text") << "45"
                                                << "it's $(reboot); `halt` && echo 'x'"
                                                << "+1";
    // Taken as options, these words would ask shutdown for a reboot at once. The message has to
    // get past two option parsers, the tool's own after -m and that of the remote shutdown.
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
    // The target is two backslashes and the PC's name, doubled here by the C++ literal. In the
    // expected line below, mid(1) drops the plus sign, so +2 reads as 2 min.
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", seconds, "-m", message, "\\\\lab01"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // A server without desktop tools still powers off, and the line says so.
    QCOMPARE(run.line(), (time == "now" ? QString("lab01: power-off now requested")
                                        : "lab01: power-off in " + time.mid(1) + " min requested") +
                             "; message not shown: loginctl missing");
    const QList<SshPeer::Call> calls = m_peer->calls();
    QCOMPARE(calls.size(), 1); // nothing else ran on the remote side: no reboot, no halt
    QCOMPARE(calls[0].pc, QString("lab01"));
    // Compared as a list of words, not as joined text: a message split at its blanks, or with its
    // leading blanks or the glob changed on the way through the remote shell, would not match.
    QCOMPARE(calls[0].words, (QStringList{"shutdown", "-P", "--", time, message}));
}

// An abort for each PC, one without and one with a prefix. The ini lines ahead of the section hold
// for both PCs, while ssh-prefix stands under [lab02], so a sudo in lab01's call would mean that
// sections leak.
void TestSshTransport::abortAndPrefix()
{
    // Without desktop notices the remote command is the bare shutdown.
    m_peer->writePoweroffIni(m_data, "ssh-notify = no\n[lab02]\nssh-prefix = sudo -n\n");
    const ToolRun plain = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.line(), QString("lab01: abort requested"));
    const ToolRun sudo = runTool(m_data, {"-a", "\\\\lab02"});
    QCOMPARE(sudo.status, 0);
    const QList<SshPeer::Call> calls = m_peer->calls();
    // Two runs give three records, because the peer notes sudo and then the shutdown that sudo
    // starts: lab01's shutdown, lab02's sudo, lab02's shutdown.
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[0].words, (QStringList{"shutdown", "-c"}));
    QCOMPARE(calls[1].words, (QStringList{"sudo", "-n", "shutdown", "-c"}));
    QCOMPARE(calls[2].words, (QStringList{"shutdown", "-c"}));
    // The shutdown's words are the script's last parameters, after a token
    // of its own for each call.
    const QRegularExpression sent("^'/bin/sh' '-c' '[^\\n]*' 'sh' '([0-9a-f]{32})' "
                                  "'sudo' '-n' 'shutdown' '-c'$");
    // Entry 1 is the second run's command as ssh delivered it. value() gives an empty pair when
    // there are fewer entries, so a missing command ends in a failed match that prints its text
    // instead of an assertion in the list.
    const QRegularExpressionMatch first = sent.match(m_peer->originalCommands().value(1).second);
    QVERIFY2(first.hasMatch(), qPrintable(m_peer->originalCommands().value(1).second));
    QVERIFY(m_peer->originalCommands().value(0).second.contains("'sh' '"));
    // The token taken from the second command must not occur anywhere in the first. A fixed token
    // would let the output of one call pass for the report of another.
    QVERIFY(!m_peer->originalCommands().value(0).second.contains(first.captured(1)));
}

// lab02 goes first, so a tool that fell back on the first known PC, or mixed up the two, would be
// noticed. Both the peer's record and the log have to name the right one.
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
    // The blank in front and the line break behind tie the text to a whole entry after its time
    // stamp, with nothing appended to it. The countdown of 30 s is logged as the full minute it
    // was rounded up to.
    QVERIFY(text.contains(" lab02: power-off in 1 min requested\n"));
    QVERIFY(text.contains(" lab01: power-off in 1 min requested\n"));
}

// Ten runs at once share one data folder, one log and one sshd. No call may be lost or doubled, no
// message may reach the wrong PC, and no two log lines may run into each other.
void TestSshTransport::toolsStartedAtOnce()
{
    // As a power-down run starts them: one after the other, none waited for.
    QFile::remove(m_data + "/poweroff.log");
    // QProcess can be neither copied nor moved, so the vector holds pointers. If a check below
    // returns early, destroying the vector kills the tools that still run.
    std::vector<std::unique_ptr<QProcess>> tools;
    for (int i = 0; i < 10; ++i) {
        tools.push_back(std::make_unique<QProcess>());
        tools.back()->start(m_data + "/poweroff",
                            {"-f", "-k", "-t", "300", "-m", "run " + QString::number(i),
                             i % 2 ? "\\\\lab02" : "\\\\lab01"});
    }
    // Waits for the remote side first. The loop after it then collects each tool's exit, since a
    // call that has arrived does not mean that its tool has finished and written its log line.
    QVERIFY(m_peer->waitForCalls(10));
    for (auto& tool : tools)
        QVERIFY(tool->waitForFinished(30000) && tool->exitCode() == 0);
    QStringList seen;
    // The calls arrive in no fixed order, so each one is matched by the number in its own message.
    // From "run 7", mid(4) leaves 7, which is odd and therefore has to be lab02's.
    for (const SshPeer::Call& call : m_peer->calls()) {
        QCOMPARE(call.words.mid(0, 4), (QStringList{"shutdown", "-P", "--", "+5"}));
        const int run = call.words.value(4).mid(4).toInt();
        QCOMPARE(call.pc, run % 2 ? QString("lab02") : QString("lab01"));
        seen << call.words.value(4);
    }
    seen.sort();
    QCOMPARE(seen.size(), 10);
    // removeDuplicates returns how many entries it dropped. With ten entries and none dropped,
    // each of the ten runs got through exactly once.
    QCOMPARE(seen.removeDuplicates(), 0);
    QFile log(m_data + "/poweroff.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Ten lines that each end in a line break split into eleven parts, the last of them empty. The
    // loop below looks at the first ten, and its anchored pattern rejects a line that was cut or
    // mixed with another.
    QCOMPARE(lines.size(), 11);
    for (int i = 0; i < 10; ++i)
        QVERIFY2(QRegularExpression("^\\S+ lab0[12]: power-off in 5 min requested; message not "
                                    "shown: loginctl missing$")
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

// Each row spoils one thing only. The closed port is tried with the key the server knows, and the
// unknown key with the right port, so the line printed can have just one cause.
void TestSshTransport::failures()
{
    QFETCH(bool, closedPort);
    QFETCH(QString, line);
    int port = m_peer->port();
    if (closedPort) {
        // A port that nobody listens on, so the kernel refuses the connection at once. Zero or
        // less would mean that none was found.
        port = freeLoopbackPort();
        QVERIFY(port > 0);
    }
    const QString config = m_dir.filePath("failing_ssh_config");
    m_peer->writeSshConfig(config, port,
                           closedPort ? m_peer->clientKeyPath() : m_peer->strangerKeyPath());
    // Points the tool at the spoiled ssh config. The file has to be written before the run, and
    // init goes back to the default for the next row.
    m_peer->writePoweroffIni(m_data, "ssh-config = " + config.toUtf8() + "\n");
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "0", "\\\\lab01"});
    // A failure is status 1 with nothing on standard output and one line on standard error, ssh's
    // own reason behind the tool's words. The empty record shows that no command got as far as the
    // PC.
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
    // The listener has to live until the run is over. If it were gone earlier, the port would
    // refuse the connection and the test would see another failure than silence.
    QVERIFY(silent.port() > 0);
    const QString config = m_dir.filePath("silent_ssh_config");
    m_peer->writeSshConfig(config, silent.port(), m_peer->clientKeyPath());
    // ssh itself may wait 60 s here, so it cannot be the one to give up first. The end has to come
    // from the tool's own limit of 2 s.
    m_peer->writePoweroffIni(m_data, "ssh-config = " + config.toUtf8() +
                                         "\ntime-limit = 2\nssh-connect-timeout = 60\n");
    QElapsedTimer timer;
    timer.start();
    const ToolRun run = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QString("lab01: not reachable: no answer within 2 s, ssh stopped\n"));
    // 30 s lies well above the limit of 2 s, to allow for a slow machine, and well below ssh's 60
    // s, so a run that waited for ssh's own timeout would fail here.
    QVERIFY2(timer.elapsed() < 30000, "the time limit was not kept");
}

namespace {

// Two people at graphical sessions, root on a text console, and the login
// screen, which is nobody's desktop.
const QList<SshPeer::Session> kDesktops{{"2", 1000, "alice", "x11"},
                                        {"c5", 1001, "bob", "wayland"},
                                        {"7", 0, "root", "tty"},
                                        {"c1", 117, "lightdm", "x11", -1, "greeter"}};

// Programs that the notice script may run on the remote side; anything else
// (a reboot or halt out of a message) shows up among the calls.
const QStringList kNoticePrograms{"shutdown",  "sudo",        "loginctl", "date",
                                  "systemctl", "systemd-run", "runuser",  "notify-send"};

} // namespace

// Reads the id under which a session's last notice can be replaced. The remote side keeps it in a
// file in the user's runtime folder, named after the session. A file that cannot be opened gives
// an empty string, which the tests take to mean that no notice is left to replace.
QString TestSshTransport::noticeId(int uid, const QString& session) const
{
    QFile file(m_peer->runtimeFolder(uid) + "/halvern-notice-" + session);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The remind values count from the start of the countdown, after rounding up to minutes. 1800 s
// less 600, 300 and 60 give 1200, 1500 and 1740. 61 s become 120 s, so the one warning comes at
// 60. With 60 s the warning would fall on the first notice, and there is none.
void TestSshTransport::noticesReachEveryDesktop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sudo");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QList<int>>("remind"); // seconds until each warning; none: no timer
    // Beside the shell's characters, $HOME and %n are in the message because a shell would expand
    // the one and systemd the other. The text goes through both on its way to the second notice.
    QTest::newRow("quotes, $() and ; stay text; shown again a minute before")
        << "it's $(reboot); `halt` && echo 'x' $HOME %n" << false << 300 << QList<int>{240};
    QTest::newRow("a leading dash is no option of notify-send")
        << "-u low --app-name=x -r 1" << false << 61 << QList<int>{60};
    QTest::newRow("through sudo -n; one minute needs no timer")
        << "-r it's $(reboot) \\ *" << true << 60 << QList<int>{};
    QTest::newRow("now") << "Bye; `halt`" << false << 0 << QList<int>{};
    QTest::newRow("half an hour: warned 10, 5 and 1 minute before")
        << "Save your work; `halt`" << false << 1800 << QList<int>{1200, 1500, 1740};
}

// Follows one message through the whole path: the shutdown's words, the first notice for each
// user, the timer that is set up for the warnings, and the second notice once that timer fires.
void TestSshTransport::noticesReachEveryDesktop()
{
    QFETCH(QString, message);
    QFETCH(bool, sudo);
    QFETCH(int, seconds);
    QFETCH(QList<int>, remind);
    m_peer->setDesktop(kDesktops);
    if (sudo)
        m_peer->writePoweroffIni(m_data, "ssh-prefix = sudo -n\n");
    // Rounds up in whole numbers: 61 + 59 is 120 and gives 2, 60 + 59 is 119 and gives 1, and 0
    // stays 0, which stands for now in the checks below.
    const int minutes = (seconds + 59) / 60;
    // The title shows a clock time that the remote side works out during the run. Taken before and
    // after it, the two times cover a minute that turns in between, and either one is accepted.
    const QTime before = QTime::currentTime().addSecs(minutes * 60);
    const ToolRun run =
        runTool(m_data, {"-f", "-k", "-t", QString::number(seconds), "-m", message, "\\\\lab01"});
    const QTime after = QTime::currentTime().addSecs(minutes * 60);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), QString("lab01: power-off ") +
                             (minutes ? QString("in %1 min").arg(minutes) : QString("now")) +
                             " requested; message shown in 2 desktop sessions");

    // Had a shell run $(reboot) or `halt` out of the message, that program would be among the
    // recorded calls, and it is not in the list.
    for (const SshPeer::Call& call : m_peer->calls())
        QVERIFY2(kNoticePrograms.contains(call.words.value(0)), qPrintable(call.words.join(' ')));
    const QList<SshPeer::Call> shutdown = m_peer->callsOf("shutdown");
    QCOMPARE(shutdown.size(), 1);
    QCOMPARE(shutdown[0].words,
             (QStringList{"shutdown", "-P", "--", minutes ? QString("+%1").arg(minutes) : "now",
                          message}));

    const QStringList titles =
        minutes ? QStringList{"Halvern: power-off at " + before.toString("HH:mm"),
                              "Halvern: power-off at " + after.toString("HH:mm")}
                : QStringList{"Halvern: power-off now"};
    const QList<SshPeer::Call> notices = m_peer->callsOf("notify-send");
    QCOMPARE(notices.size(), 2);
    // Word 7 is the title, after notify-send, -p, -u, critical, -a, Halvern and --. It is taken
    // from the first notice and then required of the second, so both users read the same time.
    const QString title = notices[0].words.value(7);
    QVERIFY2(titles.contains(title), qPrintable(title));
    QStringList users;
    for (const SshPeer::Call& notice : notices) {
        users << notice.user;
        const int uid = notice.user == "alice" ? 1000 : 1001;
        // The notice has to go to the bus in the user's own runtime folder. On another bus it
        // would not appear on that user's desktop.
        QCOMPARE(notice.bus, "unix:path=" + m_peer->runtimeFolder(uid) + "/bus");
        QCOMPARE(notice.words, (QStringList{"notify-send", "-p", "-u", "critical", "-a", "Halvern",
                                            "--", title, message}));
    }
    // Sorted because the order in which the sessions are served does not matter. Exactly these two
    // also means that neither root's text console nor the login screen got a notice.
    users.sort();
    QCOMPARE(users, (QStringList{"alice", "bob"}));
    if (sudo) {
        int throughSudo = 0;
        // The comparison counts as 1 or 0. With the prefix, changing to each of the two users has
        // to go through sudo as well. Other calls of sudo, such as the one for shutdown, are not
        // counted.
        for (const SshPeer::Call& call : m_peer->callsOf("sudo"))
            throughSudo += call.words.mid(0, 3) == QStringList{"sudo", "-n", "runuser"};
        QCOMPARE(throughSudo, 2);
    }

    const QList<SshPeer::Call> timers = m_peer->callsOf("systemd-run");
    // One systemd-run carries all the warnings of a countdown, as the row with three of them
    // shows. The rows without warnings must start none, and they end here because there is no
    // timer to fire.
    QCOMPARE(timers.size(), remind.isEmpty() ? 0 : 1);
    if (remind.isEmpty())
        return;
    const QStringList& words = timers[0].words;
    QVERIFY(words.contains("--unit=halvern-notice"));
    QStringList onActive;
    for (const int ahead : remind)
        onActive << QString("--on-active=%1s").arg(ahead);
    // filter keeps the order and finds all such words, so a warning too many, one missing or one
    // out of order fails here.
    QCOMPARE(words.filter("--on-active="), onActive);
    // Message and title travel to the service as environment settings, each a single word. They
    // are thus data for the script and not part of its text.
    QVERIFY(words.contains("--setenv=HALVERN_MESSAGE=" + message));
    QVERIFY(words.contains("--setenv=HALVERN_TITLE=" + title));

    // The timer's service shows the same notice again in place of the first.
    const QString aliceId = noticeId(1000, "2"), bobId = noticeId(1001, "c5");
    // Read before the timer fires, because the second notices have to name the ids that the first
    // ones got. An empty id would leave nothing to replace, and a second notice would stand beside
    // the first.
    QVERIFY(!aliceId.isEmpty() && !bobId.isEmpty());
    // From here the records hold only what the timer's service does. The call kept in timers is a
    // copy and outlives the clearing.
    m_peer->clearRecords();
    const QString problem = m_peer->fireTimer(timers[0]);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The timer only warns. The countdown is already with the shutdown that was sent, and a second
    // one from here could move it.
    QVERIFY(m_peer->callsOf("shutdown").isEmpty());
    const QList<SshPeer::Call> again = m_peer->callsOf("notify-send");
    QCOMPARE(again.size(), 2);
    for (const SshPeer::Call& notice : again) {
        // The same words as the first time with -r and the old id put in. Each user has to get
        // back their own id, as ids belong to one desktop's notification service.
        QCOMPARE(notice.words,
                 (QStringList{"notify-send", "-p", "-r", notice.user == "alice" ? aliceId : bobId,
                              "-u", "critical", "-a", "Halvern", "--", title, message}));
    }
    for (const SshPeer::Call& call : m_peer->calls())
        QVERIFY2(kNoticePrograms.contains(call.words.value(0)), qPrintable(call.words.join(' ')));
}

// Ways to end up without a notice. In all rows but the last the power-off itself still counts as
// done with status 0, and the line gives the reason unless notices were switched off.
void TestSshTransport::noticeFallbacks_data()
{
    QTest::addColumn<QByteArray>("ini");
    // 0 none, 1 graphical sessions, 2 only a text console and the login screen,
    // 3 only a display manager's login screen
    QTest::addColumn<int>("desktop");
    QTest::addColumn<bool>("notifySend");
    QTest::addColumn<bool>("sudoRefuses");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("only a text console and the login screen")
        << QByteArray() << 2 << true << false << 0
        << "lab01: power-off in 5 min requested; no desktop session";
    QTest::newRow("only a display manager's login screen")
        << QByteArray() << 3 << true << false << 0
        << "lab01: power-off in 5 min requested; no desktop session";
    QTest::newRow("notify-send missing")
        << QByteArray() << 1 << false << false << 0
        << "lab01: power-off in 5 min requested; message not shown: notify-send missing";
    QTest::newRow("a server without loginctl")
        << QByteArray() << 0 << true << false << 0
        << "lab01: power-off in 5 min requested; message not shown: loginctl missing";
    QTest::newRow("ssh-notify = no") << QByteArray("ssh-notify = no\n") << 1 << true << false << 0
                                     << "lab01: power-off in 5 min requested";
    QTest::newRow("ssh-notify = no, wol-learn = no: the bare shutdown")
        << QByteArray("ssh-notify = no\nwol-learn = no\n") << 1 << true << false << 0
        << "lab01: power-off in 5 min requested";
    // The refusal is sudo's own sentence, which repeats the command line with the message in it.
    // The tool has to pass it on as text, $(reboot) included.
    QTest::newRow("a refused shutdown shows no notice")
        << QByteArray("ssh-prefix = sudo -n\n") << 1 << true << true << 1
        << "lab01: refused: Sorry, user root is not allowed to execute '/usr/sbin/shutdown -P -- "
           "+5 bye; $(reboot)' as root on lab01.";
}

void TestSshTransport::noticeFallbacks()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, desktop);
    QFETCH(bool, notifySend);
    QFETCH(bool, sudoRefuses);
    QFETCH(int, status);
    QFETCH(QString, line);
    // This login screen is described without the last two fields that the one in kDesktops has, so
    // it tests another way of telling it from a person's desktop. mid(2) leaves the text console
    // and the greeter out of kDesktops, so the order of that list matters. With 0 no desktop is
    // set and init's removal stands.
    if (desktop == 3)
        m_peer->setDesktop({{"c2", 118, "Debian-gdm", "wayland"}}, notifySend);
    else if (desktop)
        m_peer->setDesktop(desktop == 1 ? kDesktops : kDesktops.mid(2), notifySend);
    m_peer->setSudoRule(sudoRefuses ? SshPeer::SudoRule::None : SshPeer::SudoRule::NoPassword);
    m_peer->writePoweroffIni(m_data, ini);
    const QString message = "bye; $(reboot)";
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "300", "-m", message, "\\\\lab01"});
    QCOMPARE(run.status, status);
    QCOMPARE(run.line(), line);
    for (const SshPeer::Call& call : m_peer->calls())
        QVERIFY2(kNoticePrograms.contains(call.words.value(0)), qPrintable(call.words.join(' ')));
    QCOMPARE(m_peer->callsOf("notify-send").size(), 0);
    // No user was changed to either: the script finds out that a notice is impossible before it
    // starts anything in a user's name.
    QCOMPARE(m_peer->callsOf("runuser").size(), 0);
    // After a refusal no shutdown is on record, so the checks below hold only for the other rows.
    if (sudoRefuses)
        return;
    const QList<SshPeer::Call> shutdown = m_peer->callsOf("shutdown");
    QCOMPARE(shutdown.size(), 1);
    QCOMPARE(shutdown[0].words, (QStringList{"shutdown", "-P", "--", "+5", message}));
    // With notices off the shutdown is the only program that may have run, even though this row's
    // PC has desktops that could have shown one.
    if (ini.contains("ssh-notify = no")) {
        QCOMPARE(m_peer->calls().size(), 1);
        // The bare shutdown in the script that reports its acceptance, and,
        // learning MAC addresses, the PC's address.
        const QString sent = m_peer->originalCommands().value(0).second;
        QVERIFY2(QRegularExpression("^'/bin/sh' '-c' '[^\\n]*' 'sh' '[0-9a-f]{32}' 'shutdown' "
                                    "'-P' '--' '\\+5' 'bye; \\$\\(reboot\\)'$")
                     .match(sent)
                     .hasMatch(),
                 qPrintable(sent));
        // The text halvern_mac marks the part of the script that reports the address. It has to be
        // there by default and gone with wol-learn = no, and the comparison checks both
        // directions.
        QCOMPARE(sent.contains("halvern_mac"), !ini.contains("wol-learn = no"));
    }
}

void TestSshTransport::abortReplacesTheNotices()
{
    m_peer->setDesktop(kDesktops);
    // 600 s are long enough for warnings, so there is a timer for the abort to stop as well as two
    // notices for it to replace.
    const ToolRun powerOff = runTool(m_data, {"-f", "-k", "-t", "600", "-m", "bye", "\\\\lab01"});
    QCOMPARE(powerOff.status, 0);
    // Fetched before the abort, which removes the files that hold these ids.
    const QString aliceId = noticeId(1000, "2"), bobId = noticeId(1001, "c5");
    QVERIFY(!aliceId.isEmpty() && !bobId.isEmpty());
    m_peer->clearRecords();

    const ToolRun abort = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(abort.status, 0);
    QCOMPARE(abort.line(),
             QString("lab01: abort requested; cancellation shown in 2 desktop sessions"));
    QCOMPARE(m_peer->callsOf("shutdown").value(0).words, (QStringList{"shutdown", "-c"}));
    // Without this stop a warning set up by the power-off could still appear after the
    // cancellation and announce a shutdown that no longer comes. All five units are named in one
    // call.
    QCOMPARE(m_peer->callsOf("systemctl").value(0).words,
             (QStringList{"systemctl", "stop", "halvern-notice.timer", "halvern-notice.service",
                          "halvern-action.timer", "halvern-action.service",
                          "halvern-postpone.service"}));
    const QList<SshPeer::Call> notices = m_peer->callsOf("notify-send");
    QCOMPARE(notices.size(), 2);
    for (const SshPeer::Call& notice : notices) {
        // The old id makes the cancellation take the place of the power-off notice. It is of
        // normal urgency, where the power-off was critical, and its title carries no time.
        QCOMPARE(
            notice.words,
            (QStringList{"notify-send", "-p", "-r", notice.user == "alice" ? aliceId : bobId, "-u",
                         "normal", "-a", "Halvern", "--", "Halvern", "Shutdown cancelled"}));
    }
    // The cancellation is not replaced by a later notice.
    QCOMPARE(noticeId(1000, "2"), QString());
    QCOMPARE(noticeId(1001, "c5"), QString());
    // An abort has nothing to warn of later, so it may set up no timer of its own.
    QCOMPARE(m_peer->callsOf("systemd-run").size(), 0);
}

// With a countdown of 0 the notice is out before sudo gets to refuse the shutdown. Left alone, it
// would announce a power-off that never comes, so the script has to take it back.
void TestSshTransport::refusedPowerOffNowTakesItsNoticeBack()
{
    // Going down now, the notice comes before the shutdown.
    m_peer->setDesktop(kDesktops);
    m_peer->writePoweroffIni(m_data, "ssh-prefix = sudo -n\n");
    m_peer->setSudoRule(SshPeer::SudoRule::None);
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "0", "-m", "bye", "\\\\lab01"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.line(), QString("lab01: refused: Sorry, user root is not allowed to execute "
                                 "'/usr/sbin/shutdown -P -- now bye' as root on lab01."));
    // sudo refused, so the shutdown behind it never started. The run's status 1 and the refusal
    // are reported as if no notice had been shown.
    QVERIFY(m_peer->callsOf("shutdown").isEmpty());
    QStringList notices;
    for (const SshPeer::Call& notice : m_peer->callsOf("notify-send"))
        notices << notice.user + ": " + notice.words.mid(1).join(' ');
    // Two users with two notices each make four lines. Sorting puts -r ahead of -u, so each user's
    // cancellation comes first in the list although it was shown second.
    notices.sort();
    // Each notice was replaced by the cancellation, and none is left to replace.
    QCOMPARE(noticeId(1000, "2"), QString());
    QCOMPARE(noticeId(1001, "c5"), QString());
    QCOMPARE(notices.size(), 4);
    // Only the start and the end are compared because the id between them is unknown here: the
    // files that held it are gone by now.
    QVERIFY2(notices[0].startsWith("alice: -p -r ") &&
                 notices[0].endsWith(" -u normal -a Halvern -- Halvern Shutdown cancelled"),
             qPrintable(notices[0]));
    QCOMPARE(notices[1], QString("alice: -p -u critical -a Halvern -- Halvern: power-off now bye"));
    QVERIFY2(notices[2].startsWith("bob: -p -r ") &&
                 notices[2].endsWith(" -u normal -a Halvern -- Halvern Shutdown cancelled"),
             qPrintable(notices[2]));
    QCOMPARE(notices[3], QString("bob: -p -u critical -a Halvern -- Halvern: power-off now bye"));
}

// The statuses of a check: 0 is ready, 1 means that the PC or the login was not reached, 3 that
// the power-off would be refused or would need a password, and 4 that the login works but nothing
// more could be shown.
void TestSshTransport::checkChangesNothing_data()
{
    QTest::addColumn<QString>("kind");        // "stranger", "closed" or "" (the peer as set)
    QTest::addColumn<QByteArray>("ini");      // e.g. the prefix
    QTest::addColumn<int>("uid");             // the login user's, as id says it
    QTest::addColumn<QString>("canPowerOff"); // logind's answer; empty: no busctl
    QTest::addColumn<int>("rule");            // SshPeer::SudoRule
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("parameters"); // the script's after its token; empty: none reached
    QTest::addColumn<QStringList>("calls");  // every stand-in call, words joined by blanks
    const int free = int(SshPeer::SudoRule::NoPassword);
    const QByteArray sudo = "ssh-prefix = sudo -n\n";
    const QString rules = "sudo -n -ll";
    // Made up of sudo -n -l, then the prefix's own options, then the command line in question.
    // With the prefix sudo -n -u root it becomes sudo -n -l -n -u root shutdown -P -- +1, as in a
    // row below.
    const QString listing = "sudo -n -l -n shutdown -P -- +1";
    const QString busctl = "busctl call org.freedesktop.login1 /org/freedesktop/login1 "
                           "org.freedesktop.login1.Manager CanPowerOff";
    QTest::newRow("root: shutdown is there")
        << "" << QByteArray() << 0 << "" << free << 0 << "lab01: ready"
        << "'none'" << QStringList{};
    QTest::newRow("sudo with a rule for shutdown without a password")
        << "" << sudo << 0 << "" << free << 0 << "lab01: ready"
        << "'sudo' 'sudo' '-n'" << QStringList{rules, listing};
    // The list of rules already settles this case, so the second question is not put. Where a rule
    // without a password exists or none names the shutdown, both are needed.
    QTest::newRow("sudo whose only rule wants a password")
        << "" << sudo << 1000 << "" << int(SshPeer::SudoRule::Password) << 3
        << "lab01: sudo needs a password for shutdown"
        << "'sudo' 'sudo' '-n'" << QStringList{rules};
    QTest::newRow("sudo without a rule for shutdown")
        << "" << sudo << 0 << "" << int(SshPeer::SudoRule::None) << 3
        << "lab01: sudo may not run shutdown"
        << "'sudo' 'sudo' '-n'" << QStringList{rules, listing};
    QTest::newRow("sudo that lets everything run with a password, beside a free rule")
        << "" << sudo << 1000 << "" << int(SshPeer::SudoRule::PasswordForAll) << 3
        << "lab01: sudo needs a password for shutdown"
        << "'sudo' 'sudo' '-n'" << QStringList{rules, listing};
    // Such a program would run what it is given instead of listing it. The first question names no
    // command, so nothing can happen, and without a list of rules in the answer the check stops
    // before the second.
    QTest::newRow("a shim in sudo's place that drops its options: it is given nothing to run")
        << "" << sudo << 1000 << "" << int(SshPeer::SudoRule::DropsOptions) << 4
        << "lab01: logged in; sudo cannot be checked: it listed no rules (sudo -n -ll)"
        << "'sudo' 'sudo' '-n'" << QStringList{rules};
    QTest::newRow("sudo with options of its own")
        << "" << QByteArray("ssh-prefix = sudo -n -u root\n") << 1000 << "" << free << 0
        << "lab01: ready"
        << "'sudo' 'sudo' '-n' '-u' 'root'"
        << QStringList{rules, "sudo -n -l -n -u root shutdown -P -- +1"};
    QTest::newRow("another user, through sudo: logind is not asked")
        << "" << sudo << 1000 << "challenge" << free << 0 << "lab01: ready"
        << "'sudo' 'sudo' '-n'" << QStringList{rules, listing};
    QTest::newRow("another user whom logind lets power off")
        << "" << QByteArray() << 1000 << "yes" << free << 0 << "lab01: ready"
        << "'none'" << QStringList{busctl};
    QTest::newRow("another user whom logind would ask to authenticate")
        << "" << QByteArray() << 1000 << "challenge" << free << 3
        << "lab01: power-off needs authentication"
        << "'none'" << QStringList{busctl};
    QTest::newRow("another user whom logind refuses")
        << "" << QByteArray() << 1000 << "no" << free << 3
        << "lab01: power-off not allowed for alice"
        << "'none'" << QStringList{busctl};
    QTest::newRow("another user on a PC without busctl")
        << "" << QByteArray() << 1000 << "" << free << 4
        << "lab01: logged in; readiness unproven: busctl not found"
        << "'none'" << QStringList{};
    // How another program would treat a question is unknown, so it is not started even to ask. The
    // PC answers that the login works, and the result stays at unproven.
    QTest::newRow("a prefix that is not sudo is not run")
        << "" << QByteArray("ssh-prefix = doas -n\n") << 0 << "" << free << 4
        << "lab01: logged in; readiness unproven: ssh-prefix doas not checked"
        << "'prefix'" << QStringList{};
    QTest::newRow("a key the server does not know")
        << "stranger" << QByteArray() << 0 << "" << free << 1
        << "lab01: login refused: Permission denied (publickey)."
        << "" << QStringList{};
    QTest::newRow("closed port") << "closed" << QByteArray() << 0 << "" << free << 1
                                 << "lab01: not reachable: Connection refused"
                                 << "" << QStringList{};
}

// Runs one check and compares all that reached the PC with the row's list. A shutdown, a notice or
// one more question to sudo would make the lists differ.
void TestSshTransport::checkChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, ini);
    QFETCH(int, uid);
    QFETCH(QString, canPowerOff);
    QFETCH(int, rule);
    QFETCH(int, status);
    QFETCH(QString, line);
    QFETCH(QString, parameters);
    QFETCH(QStringList, calls);
    m_peer->setDesktop(kDesktops);
    m_peer->writePoweroffIni(m_data, ini);
    m_peer->setSudoRule(SshPeer::SudoRule(rule));
    m_peer->setLoginUser(uid, uid ? "alice" : "root");
    m_peer->setCanPowerOff(canPowerOff);
    // These two rows replace the ini written above with one that names a spoiled ssh config. As in
    // failures, the key is right where the port is wrong, and the other way round.
    if (kind == "stranger" || kind == "closed") {
        const QString config = m_dir.filePath("check_ssh_config");
        m_peer->writeSshConfig(config, kind == "closed" ? freeLoopbackPort() : m_peer->port(),
                               kind == "closed" ? m_peer->clientKeyPath()
                                                : m_peer->strangerKeyPath());
        m_peer->writePoweroffIni(m_data, "ssh-config = " + config.toUtf8() + "\n");
    }
    // A power-off that a run set half an hour ago stays as it was.
    const QByteArray pending = "USEC=1893456000000000\nWARN_WALL=1\nMODE=poweroff\n";
    // Planted as the PC's record of a pending shutdown, and compared byte for byte at the end. A
    // check that set or cancelled anything would leave it changed or gone.
    m_peer->setPcRunFile("systemd/shutdown/scheduled", pending);
    const ToolRun run = runTool(m_data, {"-c", "\\\\lab01"});
    QCOMPARE(run.status, status);
    QCOMPARE(run.line(), line);
    // Ready goes to standard output, every other result to standard error. The stream that is not
    // used has to stay empty.
    QCOMPARE(run.status == 0 ? run.err : run.out, QString());
    const QList<QPair<QString, QString>> commands = m_peer->originalCommands();
    // A row without parameters fails before the login is complete, so no command may have arrived.
    // For the others one connection has to be enough for the whole check.
    QCOMPARE(commands.size(), parameters.isEmpty() ? 0 : 1);
    if (!parameters.isEmpty()) {
        // Through sudo the script is handed the command line to list: that
        // of a plain check, a power-off in a minute.
        const QString words = parameters.startsWith("'sudo'")
                                  ? parameters + " 'shutdown' '-P' '--' '+1'"
                                  : parameters;
        // The row's words are escaped because +1 has a meaning in a pattern. Script and token
        // differ, or may be changed, and are matched by their form only.
        QVERIFY2(QRegularExpression("^'/bin/sh' '-c' '[^\\n]*' 'sh' '[0-9a-f]{32}' " +
                                    QRegularExpression::escape(words) + "$")
                     .match(commands[0].second)
                     .hasMatch(),
                 qPrintable(commands[0].second));
    }
    // sudo and logind were only asked: no shutdown, no notice, nothing else ran.
    QStringList seen;
    for (const SshPeer::Call& call : m_peer->calls())
        seen << call.words.join(' ');
    // The order counts too: the rules are listed first, then the single command line.
    QCOMPARE(seen, calls);
    QCOMPARE(m_peer->pcRunFile("systemd/shutdown/scheduled"), pending);
}

void TestSshTransport::checkListsTheRunsOwnCommandLine_data()
{
    QTest::addColumn<int>("rule"); // SshPeer::SudoRule
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("a rule for shutdown without a password")
        << int(SshPeer::SudoRule::NoPassword) << 0 << "lab01: ready";
    QTest::newRow("a rule that wants a password for it")
        << int(SshPeer::SudoRule::Password) << 3 << "lab01: sudo needs a password for shutdown";
}

// A check that is given a countdown and a message asks about exactly that power-off, since a sudo
// rule may allow some arguments and not others. 900 s become +15. The rule with a password is
// settled by the first list, so the second question is missing there.
void TestSshTransport::checkListsTheRunsOwnCommandLine()
{
    QFETCH(int, rule);
    QFETCH(int, status);
    QFETCH(QString, line);
    m_peer->writePoweroffIni(m_data, "ssh-prefix = sudo -n\n");
    m_peer->setSudoRule(SshPeer::SudoRule(rule));
    m_peer->setLoginUser(1000, "alice");
    const ToolRun run =
        runTool(m_data, {"-c", "-k", "-t", "900", "-m", "Lab closes; save your work", "\\\\lab01"});
    QCOMPARE(run.status, status);
    QCOMPARE(run.line(), line);
    // sudo was asked to list the power-off the run would send, countdown
    // and message included; nothing ran.
    QStringList seen;
    for (const SshPeer::Call& call : m_peer->calls())
        seen << call.words.join(' ');
    QCOMPARE(seen, (status == 0
                        ? QStringList{"sudo -n -ll",
                                      "sudo -n -l -n shutdown -P -- +15 Lab closes; save your work"}
                        : QStringList{"sudo -n -ll"}));
}

// Answers that the peer sends in place of the script's own output. The tool may believe a report
// only if it has this call's token and steps that fit the prefix in the ini, and all others have
// to end as unproven or as a failed connection.
void TestSshTransport::hostileCheckAnswers_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("answer"); // %TOKEN% the call's; %EARLIER% an earlier call's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // empty: only the status and a clean line matter
    const QByteArray sudo = "ssh-prefix = sudo -n\n";
    const QString unproven = "lab01: logged in; readiness unproven: remote check ended with "
                             "status 0";
    // 10 × 1024 × 1024 bytes in a single line, for a reader that would wait for a line break or
    // keep all it gets.
    const QByteArray flood = QByteArray(10 * 1024 * 1024, 'x');
    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines += "said line " + QByteArray::number(i) + "\n";
    QTest::newRow("a prefix's answer where none is set")
        << QByteArray() << QByteArray("halvern-check prefix 0\n") << 0 << 4 << unproven;
    QTest::newRow("sudo's answer where no prefix is set")
        << QByteArray() << QByteArray("halvern-check sudo 127\n") << 0 << 4 << unproven;
    // The token is right here, but these are the steps of the sudo branch while the ini sets no
    // prefix. The token alone is not enough.
    QTest::newRow("the steps of another branch, with the call's own token")
        << QByteArray()
        << QByteArray("halvern-check %TOKEN% found 127\nhalvern-check %TOKEN% rules 0\n"
                      "halvern-check %TOKEN% command 0\n")
        << 0 << 4 << unproven;
    QTest::newRow("root's answer through sudo")
        << sudo << QByteArray("halvern-check %TOKEN% root 0\n") << 0 << 4 << unproven;
    QTest::newRow("a guessed token")
        << QByteArray() << "halvern-check " + QByteArray(32, '0') + " root 0\n"
        << 0 << 4 << unproven;
    QTest::newRow("the lines of an earlier call")
        << QByteArray() << QByteArray("halvern-check %EARLIER% root 0\n") << 0 << 4 << unproven;
    QTest::newRow("10 MB without a line break") << QByteArray() << flood << 0 << 4 << "";
    // The real report comes after 200000 other lines. A reader that kept only the start of the
    // output would lose it and call the PC unproven.
    QTest::newRow("a flood of lines cannot hide the answer at its end")
        << QByteArray() << lines + "halvern-check %TOKEN% root 0\n"
        << 0 << 0 << "lab01: ready";
    // The NUL is added as a character of its own, because a QByteArray made from a literal would
    // end at it.
    QTest::newRow("NUL bytes inside the report")
        << QByteArray() << QByteArray("halvern-check %TOKEN%") + '\0' + " root 0\n"
        << 0 << 4 << unproven;
    // The PC's words are shown, but each control byte is spelled out as \x and two hex digits, so
    // the terminal has nothing to act on. Bytes that are no UTF-8 are treated the same way in the
    // next row.
    QTest::newRow("a terminal's escapes")
        << QByteArray() << QByteArray("\x1b]0;owned\x07\x1b[2J\n") << 0 << 4
        << "lab01: logged in; readiness unproven: \\x1b]0;owned\\x07\\x1b[2J";
    // ssh keeps 255 for its own errors, so this status means that the connection failed, whatever
    // was printed. It gives 1 and not 4.
    QTest::newRow("bytes that are no UTF-8, and ssh's own status")
        << QByteArray() << QByteArray("\xff\xfe\xc0\x80 halvern-check\n") << 255 << 1
        << "lab01: not reachable: \\xff\\xfe\\xc0\\x80 halvern-check";
    // A shell reports a death by signal as 128 plus its number, here 128 + 9. The login had
    // worked, so the result is 4.
    QTest::newRow("killed by a signal on the PC, nothing said")
        << sudo << QByteArray() << 137 << 4
        << "lab01: logged in; readiness unproven: remote check ended with status 137";
}

void TestSshTransport::hostileCheckAnswers()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    QFETCH(int, status);
    QFETCH(QString, line);
    m_peer->writePoweroffIni(m_data, ini);
    QString earlier;
    // An earlier call's token can be had only from an earlier call, so a real check goes first. It
    // has to come before the canned answer is set, which would otherwise answer this one too.
    if (answer.contains("%EARLIER%")) {
        QCOMPARE(runTool(m_data, {"-c", "\\\\lab01"}).line(), QString("lab01: ready"));
        const QRegularExpressionMatch match =
            QRegularExpression("'sh' '([0-9a-f]{32})'")
                .match(m_peer->originalCommands().value(0).second);
        QVERIFY(match.hasMatch());
        earlier = match.captured(1);
        answer.replace("%EARLIER%", earlier.toUtf8());
        // Leaves the check under test as entry 0 of the commands. The token is read from there,
        // and with the first one still in place it would be the wrong one.
        m_peer->clearRecords();
    }
    m_peer->setCannedAnswer(answer, exitCode);
    const ToolRun run = runTool(m_data, {"-c", "\\\\lab01"});
    // A status of the tool's own, never a signal.
    QCOMPARE(run.status, status);
    const QRegularExpressionMatch token = QRegularExpression("'sh' '([0-9a-f]{32})'")
                                              .match(m_peer->originalCommands().value(0).second);
    QVERIFY(token.hasMatch());
    // Matters in the row with an earlier call, where it shows that the token is new. In the others
    // earlier is empty and differs from any token.
    QVERIFY(token.captured(1) != earlier);
    // The row with the flood in one line leaves the wording open. It is held only to the status
    // and to the limits below.
    if (!line.isEmpty())
        QCOMPARE(run.line(), QString(line).replace("%TOKEN%", token.captured(1)));
    // One line, cleaned and bounded, whatever came.
    QCOMPARE((status == 0 ? run.out : run.err).count('\n'), 1);
    // The bound that the flood would break if the tool passed on the PC's words in full.
    QVERIFY(run.line().size() < 1024);
    QVERIFY(!run.line().contains(QChar(0x1b)) && !run.line().contains(QChar(0)));
    // The canned answer takes the place of the script, so none of the programs that a real check
    // asks may have been started.
    QVERIFY(m_peer->calls().isEmpty());
}

// What comes after the shutdown's acceptance does not undo it: a cut session or silence still
// gives status 0 and a remark in the line. Without acceptance the status is 1 and the PC's reason
// follows. The last two columns are for a check of the same PC afterwards.
void TestSshTransport::powerOffEnds_data()
{
    QTest::addColumn<int>("end"); // SshPeer::ShutdownEnd
    QTest::addColumn<int>("uid");
    QTest::addColumn<QString>("canPowerOff");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("checkStatus");
    QTest::addColumn<QString>("checkLine");
    const QStringList fiveMinutes{"-f", "-k", "-t", "300", "\\\\lab01"};
    const QStringList now{"-f", "-k", "-t", "0", "\\\\lab01"};
    const QString refusal =
        "lab01: refused: Failed to power off system via logind: Interactive authentication "
        "required.";
    const QString guessed = "halvern-ok " + QString(32, '0');
    QTest::newRow("accepted, then the PC cuts the session")
        << int(SshPeer::ShutdownEnd::AcceptsThenCuts) << 0 << "" << fiveMinutes << QByteArray() << 0
        << "lab01: power-off in 5 min requested; the connection closed as the PC went down" << 0
        << "lab01: ready";
    QTest::newRow("now, accepted, then cut")
        << int(SshPeer::ShutdownEnd::AcceptsThenCuts) << 0 << "" << now << QByteArray() << 0
        << "lab01: power-off now requested; the connection closed as the PC went down" << 0
        << "lab01: ready";
    QTest::newRow("now with a message, the notices first, then cut")
        << int(SshPeer::ShutdownEnd::AcceptsThenCuts) << 0 << ""
        << QStringList{"-f", "-k", "-t", "0", "-m", "bye", "\\\\lab01"} << QByteArray() << 0
        << "lab01: power-off now requested; the connection closed as the PC went down; message "
           "not shown: loginctl missing"
        << 0 << "lab01: ready";
    QTest::newRow("an abort accepted, then cut")
        << int(SshPeer::ShutdownEnd::AcceptsThenCuts) << 0 << "" << QStringList{"-a", "\\\\lab01"}
        << QByteArray("ssh-notify = no\n") << 0
        << "lab01: abort requested; the connection closed as the PC went down" << 0
        << "lab01: ready";
    // The limit of 2 s ends the wait here as it does for a silent peer, but the acceptance was
    // already reported, so this is no failure.
    QTest::newRow("accepted, then silence past the time limit")
        << int(SshPeer::ShutdownEnd::AcceptsThenHangs) << 0 << "" << fiveMinutes
        << QByteArray("time-limit = 2\n") << 0
        << "lab01: power-off in 5 min requested; no answer after it" << 0 << "lab01: ready";
    QTest::newRow("refused by logind") << int(SshPeer::ShutdownEnd::Fails) << 0 << "" << fiveMinutes
                                       << QByteArray() << 1 << refusal << 0 << "lab01: ready";
    // The peer prints the message before it fails. If the tool looked only for the report's first
    // word, and not for the call's token, the message would turn this refusal into a success.
    QTest::newRow("a message with a guessed report cannot pass for one")
        << int(SshPeer::ShutdownEnd::EchoesAndFails) << 0 << ""
        << QStringList{"-f", "-k", "-t", "300", "-m", guessed, "\\\\lab01"}
        << QByteArray("ssh-notify = no\n") << 1 << refusal << 0 << "lab01: ready";
    QTest::newRow("an error on the PC, and exit 0: accepted, with its words")
        << int(SshPeer::ShutdownEnd::SaysErrorAndAccepts) << 0 << "" << fiveMinutes << QByteArray()
        << 0
        << "lab01: power-off in 5 min requested; PC said: Failed to set wall message, ignoring: "
           "Access denied"
        << 0 << "lab01: ready";
    // The power-off and the check have to agree: what logind refuses now with status 1, the check
    // announces with status 3. The next row is the pair in which both succeed.
    QTest::newRow("a user whom logind would ask to authenticate")
        << int(SshPeer::ShutdownEnd::Accepts) << 1000 << "challenge" << fiveMinutes << QByteArray()
        << 1 << refusal << 3 << "lab01: power-off needs authentication";
    QTest::newRow("a user whom logind lets power off")
        << int(SshPeer::ShutdownEnd::Accepts) << 1000 << "yes" << fiveMinutes << QByteArray() << 0
        << "lab01: power-off in 5 min requested" << 0 << "lab01: ready";
}

void TestSshTransport::powerOffEnds()
{
    QFETCH(int, end);
    QFETCH(int, uid);
    QFETCH(QString, canPowerOff);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, ini);
    QFETCH(int, status);
    QFETCH(QString, line);
    QFETCH(int, checkStatus);
    QFETCH(QString, checkLine);
    m_peer->writePoweroffIni(m_data, ini);
    m_peer->setShutdownEnd(SshPeer::ShutdownEnd(end));
    m_peer->setLoginUser(uid, uid ? "alice" : "root");
    m_peer->setCanPowerOff(canPowerOff);
    QElapsedTimer timer;
    timer.start();
    const ToolRun run = runTool(m_data, arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.line(), line);
    // A margin above the row with a limit of 2 s. A session that hangs and is not stopped would
    // run past it.
    QVERIFY2(timer.elapsed() < 20000, "the time limit was not kept");
    QFile log(m_data + "/poweroff.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log still holds the lines of earlier rows, so only its end is looked at. It has to be
    // the same line that was printed, also where the session was cut.
    QVERIFY(log.readAll().endsWith(" " + line.toUtf8() + "\n"));
    // The shutdown ran once, with the intended words, whatever came after it.
    const QList<SshPeer::Call> shutdown = m_peer->callsOf("shutdown");
    QCOMPARE(shutdown.size(), 1);
    // The expected words follow from the row's arguments. Entry 3 is the countdown, either 0 or
    // 300, and a list of seven has -m and the message at 4 and 5. An abort is just -c.
    QStringList words{"-c"};
    if (arguments.first() != "-a") {
        words = QStringList{"-P", "--", arguments.at(3) == "0" ? "now" : "+5"};
        if (arguments.size() == 7)
            words << arguments.at(5);
    }
    QCOMPARE(shutdown[0].words.mid(1), words);

    // Runs with the same login user, logind answer and ini as the power-off above. It does not
    // start shutdown, so the way that shutdown would end has no effect on it.
    const ToolRun check = runTool(m_data, {"-c", "\\\\lab01"});
    QCOMPARE(check.status, checkStatus);
    QCOMPARE(check.line(), checkLine);
}

// The report column also says where the address is read: after the shutdown when there is a
// countdown, before it when the PC goes down now and might be gone before a later report got
// through.
void TestSshTransport::macAddressLearned_data()
{
    QTest::addColumn<QByteArray>("address"); // lab01's address file; empty: no interfaces
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("macs"); // macs.ini as a pattern; empty: none written
    QTest::addColumn<int>("report");   // where ip ran: 0 not, 1 after the shutdown, -1 before it
    const QByteArray mac = "02:00:5e:10:00:01\n";
    // lab01's interface lists 10.1.2.7/24 unless a row's ini says "# no address".
    const QString fromPc = "lab01 = 02:00:5e:10:00:01 10\\.1\\.2\\.7/24  # learned "
                           "\\S+[+-]\\d\\d:\\d\\d from the PC\n";
    const QStringList fiveMinutes{"-f", "-k", "-t", "300", "\\\\lab01"};
    QTest::newRow("a power-off reports after the shutdown")
        << mac << QByteArray() << fiveMinutes << 0 << "lab01: power-off in 5 min requested"
        << fromPc << 1;
    QTest::newRow("a power-off now reports before it")
        << mac << QByteArray() << QStringList{"-f", "-k", "-t", "0", "\\\\lab01"} << 0
        << "lab01: power-off now requested" << fromPc << -1;
    QTest::newRow("the notice script reports too")
        << mac << QByteArray() << QStringList{"-f", "-k", "-t", "300", "-m", "bye", "\\\\lab01"}
        << 0 << "lab01: power-off in 5 min requested; message not shown: loginctl missing" << fromPc
        << 1;
    QTest::newRow("the notice script now reports first")
        << mac << QByteArray() << QStringList{"-f", "-k", "-t", "0", "-m", "bye", "\\\\lab01"} << 0
        << "lab01: power-off now requested; message not shown: loginctl missing" << fromPc << -1;
    QTest::newRow("through sudo -n, the report without sudo")
        << mac << QByteArray("ssh-prefix = sudo -n\nssh-notify = no\n") << fiveMinutes << 0
        << "lab01: power-off in 5 min requested" << fromPc << 1;
    QTest::newRow("ip lists no address: the MAC alone")
        << mac << QByteArray("# no address\n") << fiveMinutes << 0
        << "lab01: power-off in 5 min requested"
        << "lab01 = 02:00:5e:10:00:01  # learned \\S+ from the PC\n"
        << 1;
    // No interfaces are set, so the PC has nothing to report. The address ends in 7f in the table
    // and in 01 on the PC, which tells the two sources apart.
    QTest::newRow("no report: ssh -G's HostName in the neighbour table")
        << QByteArray() << QByteArray("wol-neighbour-table = arp\n") << fiveMinutes << 0
        << "lab01: power-off in 5 min requested"
        << "lab01 = 02:00:5e:10:00:7f  # learned \\S+ from the neighbour table\n"
        << 0;
    // ip runs here and names the interface, but what its address file holds is no use, so no
    // macs.ini may appear. The same goes for the all-zero address below.
    QTest::newRow("an address file that holds no MAC")
        << QByteArray("zz:00\n") << QByteArray() << fiveMinutes << 0
        << "lab01: power-off in 5 min requested"
        << "" << 1;
    QTest::newRow("loopback's all-zero address")
        << QByteArray("00:00:00:00:00:00\n") << QByteArray() << fiveMinutes << 0
        << "lab01: power-off in 5 min requested"
        << "" << 1;
    QTest::newRow("a refused shutdown reports nothing")
        << mac << QByteArray("ssh-prefix = sudo -n\nssh-notify = no\n") << fiveMinutes << 1
        << "lab01: refused: Sorry, user root is not allowed to execute '/usr/sbin/shutdown -P -- "
           "+5' as root on lab01."
        << "" << 0;
    QTest::newRow("wol-learn = no: the bare shutdown")
        << mac << QByteArray("wol-learn = no\n") << fiveMinutes << 0
        << "lab01: power-off in 5 min requested"
        << "" << 0;
}

void TestSshTransport::macAddressLearned()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, line);
    QFETCH(QString, macs);
    QFETCH(int, report);
    if (!address.isEmpty()) {
        // lab02 gets an address of its own, so one learned from the wrong PC would not match the
        // pattern.
        m_peer->setInterfaces({{"lab01", address}, {"lab02", "02:00:5e:10:00:02\n"}});
        // For the tool this ini line is only a comment. The test uses it as a switch to leave the
        // interface without an IPv4 address.
        if (!ini.contains("# no address"))
            m_peer->setInterfaceAddress("lab01", "10.1.2.7/24");
    }
    // The row's status decides the rule: 1 is expected only where sudo refuses.
    m_peer->setSudoRule(status == 1 ? SshPeer::SudoRule::None : SshPeer::SudoRule::NoPassword);
    // A neighbour table that holds the loopback sshd's address; without
    // wol-neighbour-table one without it, so that no run learns from this
    // machine's own table.
    QFile table(m_data + "/arp");
    QVERIFY(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    table.write("IP address       HW type     Flags       HW address            Mask     Device\n"
                "127.0.0.1        0x1         0x2         02:00:5e:10:00:7f     *        lo\n");
    // Closed before the run, so that the tool finds the whole table on disk and not what is still
    // in the buffer.
    table.close();
    QFile empty(m_data + "/empty-arp");
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    // The empty table comes first and the row's ini after it. The row that sets
    // wol-neighbour-table = arp relies on its later line being the one that counts.
    m_peer->writePoweroffIni(m_data, "wol-neighbour-table = empty-arp\n" + ini);
    const ToolRun run = runTool(m_data, arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.line(), line);

    QFile file(m_data + "/macs.ini");
    if (macs.isEmpty()) {
        QVERIFY(!file.exists());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Anchored at both ends, so an entry for lab02, or a second one for lab01, fails as well.
        QVERIFY2(QRegularExpression("^" + macs + "$").match(text).hasMatch(), qPrintable(text));
    }
    // ip ran as the login user, for the address the session came from,
    // and only read: no other stand-in than the shutdown's and the notices'.
    const QList<SshPeer::Call> calls = m_peer->calls();
    QStringList order;
    for (const SshPeer::Call& call : calls) {
        QVERIFY2(kNoticePrograms.contains(call.words.value(0)) || call.words.value(0) == "ip",
                 qPrintable(call.words.join(' ')));
        // Keeps just the two names whose order matters, leaving out sudo and whatever the notice
        // script asks.
        if (call.words.value(0) == "ip" || call.words.value(0) == "shutdown")
            order << call.words.value(0);
    }
    const QList<SshPeer::Call> ip = m_peer->callsOf("ip");
    if (report == 0) {
        QCOMPARE(ip.size(), 0);
        // Switched off, the report is missing from the script itself and not merely unused: the
        // text is gone and the command still ends in the shutdown's words.
        if (ini.contains("wol-learn = no")) {
            const QString sent = m_peer->originalCommands().value(0).second;
            QVERIFY2(!sent.contains("halvern_mac") && sent.endsWith("' 'shutdown' '-P' '--' '+5'"),
                     qPrintable(sent));
        }
        return;
    }
    // Then once more for the addresses of the interface it named.
    QCOMPARE(ip.size(), 2);
    QCOMPARE(ip[0].pc, QString("lab01"));
    QCOMPARE(ip[0].words, (QStringList{"ip", "route", "get", "127.0.0.1"}));
    QCOMPARE(ip[0].user, QString());
    QCOMPARE(ip[1].words, (QStringList{"ip", "-o", "-4", "addr", "show", "dev", "eth-lab01"}));
    QCOMPARE(ip[1].user, QString());
    // Both questions stay on the same side of the shutdown, never one before it and one after.
    QCOMPARE(order, report > 0 ? (QStringList{"shutdown", "ip", "ip"})
                               : (QStringList{"ip", "ip", "shutdown"}));
    // Reading an address needs no extra rights, so even with the prefix set ip must not go through
    // sudo, where a narrow rule would refuse it.
    for (const SshPeer::Call& call : m_peer->callsOf("sudo"))
        QVERIFY2(!call.words.contains("ip"), qPrintable(call.words.join(' ')));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSshTransport)
#include "TestSshTransport.moc"
