// The people at the PCs, against the loopback sshd whose loginctl answers as
// logind does: PCs in use are left on, and restart, sleep and log off reach
// the PC as the commands that do them.
#include "SshPeer.h"
#include "StartPeer.h"
#include "ToolRun.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(QList<SshPeer::Session>)

class TestPeopleAtPcs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Qt Test finds the rows of a test by the name with _data added, so the two slots must be
    // renamed together.
    void pcInUseIsLeftOn_data();
    void pcInUseIsLeftOn();
    void withoutLoginctlNothingIsPoweredOff();
    void whateverLogindAnswersNoSkipIsLost_data();
    void whateverLogindAnswersNoSkipIsLost();
    void restartSleepAndLogOff_data();
    void restartSleepAndLogOff();
    void logOffLaterEndsTheSessionsThereAreThen();
    void sleepAndLogOffWarnAsAPowerOff_data();
    void sleepAndLogOffWarnAsAPowerOff();
    void abortCancelsAPendingRestart();
    void abortStopsAPendingSleep();
    void postponeMovesThePowerOffOnThePc();
    void postponeNotChosenOrNotOffered_data();
    void postponeNotChosenOrNotOffered();
    void abortCancelsAPostponedPowerOff();
    void cleanupTestCase();

private:
    // Runs a power-off of lab01 in 10 minutes that offers postponing, and
    // fires the service that offers it; the power-off's results line.
    QString postponedPowerOff(const QByteArray& ini, int postponeChoices);
    // Built in initTestCase() and not with the test object, because the server has to be started
    // there and may lead to a skip.
    std::unique_ptr<SshPeer> m_peer;
    // Holds the tool's data folder and removes it with the test object.
    QTemporaryDir m_dir;
    QString m_data;
};

namespace {

using Session = SshPeer::Session;

// An idle of -1 means active, other values are minutes: session("3", 1001, "bob", "tty", 5) is
// what the tool reports as "bob (terminal, idle 5 min)". The texts are copied into QStrings, so
// the pointers need to live no longer than the call.
Session session(const char* id, int uid, const char* user, const char* type, int idle,
                const char* sessionClass = "user", bool remote = false)
{
    // Fills the first four members by position, so their order in SshPeer::Session matters here;
    // the rest are set by name.
    Session s{id, uid, user, type};
    s.idleMinutes = idle;
    s.sessionClass = sessionClass;
    s.remote = remote;
    return s;
}

} // namespace

void TestPeopleAtPcs::initTestCase()
{
    m_peer = std::make_unique<SshPeer>(QStringList{"lab01"});
    // The macro returns from this function on a skip or a failure, and Qt Test then runs none of
    // the tests, so they can count on a running peer.
    START_PEER(*m_peer);
    m_data = m_dir.filePath("data");
    QVERIFY(installTool(m_data));
}

// Qt Test calls this before each data row as well as before each plain test. The desktop is
// removed on its own because resetPc() covers sudo, shutdown, login and power state, not the
// sessions. With ssh-notify = no the recorded calls hold no notices unless a test writes another
// ini.
void TestPeopleAtPcs::init()
{
    m_peer->clearRecords();
    m_peer->removeDesktop();
    m_peer->resetPc();
    m_peer->writePoweroffIni(m_data, "ssh-notify = no\nwol-learn = no\n");
}

void TestPeopleAtPcs::cleanupTestCase()
{
    // Destroying the peer stops its server; Qt Test comes here also after a failed test.
    m_peer.reset();
}

void TestPeopleAtPcs::pcInUseIsLeftOn_data()
{
    QTest::addColumn<QList<Session>>("sessions");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("line"); // empty: powered off
    QTest::newRow("an active graphical session")
        << QList<Session>{session("2", 1000, "alice", "x11", -1)} << QByteArray()
        << "lab01: in use by alice (graphical, active)";
    QTest::newRow("idle for 2 minutes, on wayland")
        << QList<Session>{session("2", 1000, "alice", "wayland", 2)} << QByteArray()
        << "lab01: in use by alice (graphical, idle 2 min)";
    QTest::newRow("a terminal, and a graphical session idle too long")
        << QList<Session>{session("2", 1000, "alice", "x11", 45),
                          session("3", 1001, "bob", "tty", 5)}
        << QByteArray() << "lab01: in use by bob (terminal, idle 5 min)";
    // With no in-use-idle set the limit is 30 minutes, so 31 is the first whole minute over it.
    QTest::newRow("idle beyond the 30 minutes")
        << QList<Session>{session("2", 1000, "alice", "x11", 31)} << QByteArray() << "";
    // The same 45 minutes that leave alice out in the row with bob count as in use here, since 45
    // is below 60.
    QTest::newRow("in-use-idle longer than the idle time")
        << QList<Session>{session("2", 1000, "alice", "x11", 45)}
        << QByteArray("in-use-idle = 60\n") << "lab01: in use by alice (graphical, idle 45 min)";
    // The session is active and graphical; its class alone makes it nobody.
    QTest::newRow("a greeter is nobody")
        << QList<Session>{session("c1", 115, "lightdm", "x11", -1, "greeter")} << QByteArray()
        << "";
    // The login user is root after resetPc(), and this is a remote session of root. The next row
    // keeps the remote flag but changes the user, which is enough to leave the PC on.
    QTest::newRow("the login's own ssh connection is nobody")
        << QList<Session>{session("9", 0, "root", "tty", -1, "user", true)} << QByteArray() << "";
    QTest::newRow("another user's ssh connection is somebody")
        << QList<Session>{session("9", 1000, "alice", "tty", -1, "user", true)} << QByteArray()
        << "lab01: in use by alice (terminal, active)";
    // The name holds shell characters, so the line says "unnamed", but the session must still
    // count: dropping it would power off a PC in use.
    QTest::newRow("a name that cannot be shown still keeps the PC on")
        << QList<Session>{session("2", 1000, "al$(x)'`", "x11", -1)} << QByteArray()
        << "lab01: in use by unnamed (graphical, active)";
    QTest::newRow("no session at all") << QList<Session>{} << QByteArray() << "";
}

void TestPeopleAtPcs::pcInUseIsLeftOn()
{
    QFETCH(QList<Session>, sessions);
    QFETCH(QByteArray, ini);
    QFETCH(QString, line);
    m_peer->setDesktop(sessions);
    // The row's ini comes after the [lab*] heading, so in-use-idle is read as a setting of that
    // section, beside skip-in-use.
    m_peer->writePoweroffIni(m_data,
                             "ssh-notify = no\nwol-learn = no\n[lab*]\nskip-in-use = yes\n" + ini);
    // The check has to hold for a restart as for a power-off. The records are cleared in each
    // round, or the second would count the shutdown of the first.
    for (const QString& action : {QString("-k"), QString("-r")}) {
        m_peer->clearRecords();
        const ToolRun run = runTool(m_data, {"-f", action, "-t", "300", "\\\\lab01"});
        const QList<SshPeer::Call> shutdown = m_peer->callsOf("shutdown");
        if (line.isEmpty()) {
            QCOMPARE(run.status, 0);
            QCOMPARE(run.line(), QString("lab01: %1 in 5 min requested")
                                     .arg(action == "-k" ? "power-off" : "restart"));
            QCOMPARE(shutdown.size(), 1);
            // 300 seconds reach shutdown as +5, its delay in minutes.
            QCOMPARE(shutdown[0].words,
                     (QStringList{"shutdown", action == "-k" ? "-P" : "-r", "--", "+5"}));
        } else {
            // Status 5 stands for a PC left on because somebody uses it, apart from status 1 for a
            // check that could not be made.
            QCOMPARE(run.status, 5);
            QCOMPARE(run.line(), line);
            QCOMPARE(shutdown.size(), 0);
        }
    }
    // Without the setting the same PC is powered off, whoever uses it.
    m_peer->clearRecords();
    m_peer->writePoweroffIni(m_data, "ssh-notify = no\nwol-learn = no\n" + ini);
    QCOMPARE(runTool(m_data, {"-f", "-k", "-t", "0", "\\\\lab01"}).status, 0);
    QCOMPARE(m_peer->callsOf("shutdown").size(), 1);
}

void TestPeopleAtPcs::withoutLoginctlNothingIsPoweredOff()
{
    m_peer->writePoweroffIni(m_data, "skip-in-use = yes\n");
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "0", "\\\\lab01"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.line(), QString("lab01: refused: loginctl not found on the PC"));
    QVERIFY(m_peer->calls().isEmpty());
}

// The rows tell a null QByteArray from an empty one: QByteArray() means "not set", while
// QByteArray("") is a real answer of no bytes. The line is a regular expression, so brackets and
// dots that are meant literally are escaped.
void TestPeopleAtPcs::whateverLogindAnswersNoSkipIsLost_data()
{
    QTest::addColumn<QList<Session>>("sessions");
    QTest::addColumn<QByteArray>("listing"); // list-sessions' answer; null: the sessions'
    QTest::addColumn<QByteArray>("canned");  // the PC's whole answer; null: it runs the guard
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // a pattern
    QList<Session> many;
    // Sessions 100 to 2099 belong to u0 to u1999. The qPrintable() buffers last until the end of
    // the full expression, by which time session() has copied them.
    for (int i = 0; i < 2000; ++i)
        many << session(qPrintable(QString::number(100 + i)), 1000,
                        qPrintable("u" + QString::number(i)), "tty", -1);
    // Becomes "u0 \(terminal, active\), u1 \(terminal, active\)" and so on up to u4, the five
    // names the line may hold.
    QString named;
    for (int i = 0; i < 5; ++i)
        named += QString(i ? ", " : "") + "u" + QString::number(i) + " \\(terminal, active\\)";
    const QByteArray huge(10 * 1024 * 1024, 'a');
    const QString unread = "lab01: left on: its sessions cannot be read, so whether somebody uses "
                           "it is unknown \\(skip-in-use\\)";
    QTest::newRow("2,000 terminal sessions: the first five named")
        << many << QByteArray() << QByteArray() << 5
        << "lab01: in use by " + named + ", and others";
    // The name is shown as its first 32 characters and three dots.
    QTest::newRow("a 10 MB user name, cut")
        << QList<Session>{session("2", 1000, huge.constData(), "x11", -1)} << QByteArray()
        << QByteArray() << 5 << "lab01: in use by a{32}\\.\\.\\. \\(graphical, active\\)";
    // The characters that cannot be shown stand at the very end, far behind the 32 that a cut name
    // keeps. The line still says "unnamed", so the whole name is judged and not just its visible
    // start.
    QTest::newRow("a 10 MB name that no report line could hold")
        << QList<Session>{session("2", 1000, (huge + "$(x)").constData(), "wayland", 3)}
        << QByteArray() << QByteArray() << 5
        << "lab01: in use by unnamed \\(graphical, idle 3 min\\)";
    QTest::newRow("garbage in place of the sessions")
        << QList<Session>{} << QByteArray("\x1b[1mNo sessions;\x07\n\xff\xfe\n") << QByteArray()
        << 1 << unread;
    // The listing names session 4, but the desktop has no sessions, so show-session has nothing to
    // say about it. That must not pass for a PC without people.
    QTest::newRow("a session logind no longer knows")
        << QList<Session>{} << QByteArray("4 1000 alice seat0 tty4\n") << QByteArray() << 1
        << unread;
    // A class that is neither known as a person's nor as a greeter's leaves the question open, and
    // an open question keeps the PC on with status 1.
    QTest::newRow("a class the guard does not know")
        << QList<Session>{session("2", 1000, "alice", "x11", -1, "visitor")} << QByteArray()
        << QByteArray() << 1 << unread;
    // One session known to be in use settles the matter: status 5 and bob's name, not the "cannot
    // be read" of the row above.
    QTest::newRow("a session that cannot be read beside one in use: in use")
        << QList<Session>{session("2", 1000, "alice", "x11", -1, "visitor"),
                          session("3", 1001, "bob", "tty", 4)}
        << QByteArray() << QByteArray() << 5 << "lab01: in use by bob \\(terminal, idle 4 min\\)";
    // Both sessions have the default class "user", so the account names are all that marks them as
    // login screens.
    QTest::newRow("a login screen under a display manager's account is nobody")
        << QList<Session>{session("c1", 117, "sddm", "x11", -1),
                          session("c2", 118, "Debian-gdm", "wayland", -1)}
        << QByteArray() << QByteArray() << 0 << "lab01: power-off in 5 min requested";
    // The command ended with status 0, yet without a report there is no proof that the check ran,
    // so this is a failure and not a power-off.
    QTest::newRow("a PC whose shell answers nothing at all, with status 0")
        << QList<Session>{} << QByteArray() << QByteArray("") << 1
        << "lab01: failed: no report of its in-use check came back \\(skip-in-use\\)";
    // The 32 letters f are not the token of this call, so the skip line does not count as its
    // report.
    QTest::newRow("a skip of another call")
        << QList<Session>{} << QByteArray()
        << "halvern-inuse alice graphical -1\nhalvern-skip " + QByteArray(32, 'f') + "\n"
        << 1 << "lab01: failed: no report of its in-use check came back \\(skip-in-use\\)";
    QTest::newRow("the skip first, whatever follows")
        << QList<Session>{} << QByteArray()
        << "halvern-skip %TOKEN%\nhalvern-inuse alice graphical -1\n" + QByteArray(300000, 'x') +
               "\nhalvern-ok %TOKEN%\n"
        << 0 << "lab01: power-off in 5 min requested; PC said: x+ \\[cut\\]";
}

void TestPeopleAtPcs::whateverLogindAnswersNoSkipIsLost()
{
    QFETCH(QList<Session>, sessions);
    QFETCH(QByteArray, listing);
    QFETCH(QByteArray, canned);
    QFETCH(int, status);
    QFETCH(QString, line);
    m_peer->setDesktop(sessions);
    // Comes after setDesktop(), whose loginctl it changes; a null listing brings back the
    // sessions' own lines.
    m_peer->setSessionListing(listing);
    // Asks for null and not for empty, or the row whose PC answers nothing would run the real
    // check instead.
    if (!canned.isNull())
        m_peer->setCannedAnswer(canned, 0);
    // Reading 10 MB a byte at a time, as a shell does, takes a while.
    m_peer->writePoweroffIni(
        m_data, "ssh-notify = no\nwol-learn = no\nskip-in-use = yes\ntime-limit = 120\n");
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "300", "\\\\lab01"});
    QCOMPARE(run.status, status);
    // The anchors make the pattern cover the whole line, so an unexpected addition fails too. The
    // failure text is cut to 300 characters because a wrong line could carry the huge name.
    QVERIFY2(QRegularExpression("^" + line + "$").match(run.line()).hasMatch(),
             qPrintable(run.line().left(300)));
    // A canned answer takes the place of the command, so no shutdown is recorded then, even with
    // status 0.
    QCOMPARE(m_peer->callsOf("shutdown").size(), status == 0 && canned.isNull() ? 1 : 0);
}

void TestPeopleAtPcs::restartSleepAndLogOff_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("calls"); // "program|word|...", in order, date and loginctl's
                                            // questions aside
    QTest::newRow("restart with a message, no desktop")
        << QStringList{"-f", "-r", "-t", "120", "-m", "it's $(halt)", "\\\\lab01"}
        << "lab01: restart in 2 min requested" << QStringList{"shutdown|-r|--|+2|it's $(halt)"};
    QTest::newRow("sleep now") << QStringList{"-f", "-s", "-t", "0", "\\\\lab01"}
                               << "lab01: sleep now requested" << QStringList{"systemctl|suspend"};
    // 61 seconds are rounded up to 2 minutes, hence 120s. The old units are stopped first, because
    // systemd-run cannot create a unit whose name is still taken.
    QTest::newRow("sleep in 2 minutes: the timer unit waits on the PC")
        << QStringList{"-f", "-s", "-t", "61", "\\\\lab01"} << "lab01: sleep in 2 min requested"
        << QStringList{"systemctl|stop|halvern-action.timer|halvern-action.service",
                       "systemd-run|--quiet|--unit=halvern-action|--on-active=120s|"
                       "--timer-property=AccuracySec=1s|--|systemctl|suspend"};
    // Sessions 2 and c5 end; c1 is a greeter and 9 the login's own connection. Bob's 50 idle
    // minutes do not spare him, as idle time plays no part in logging off.
    QTest::newRow("log off now: the people's sessions, not the greeter's nor ours")
        << QStringList{"-f", "-l", "-t", "0", "\\\\lab01"}
        << "lab01: log off now requested; 2 sessions ended"
        << QStringList{"loginctl|terminate-session|2|c5"};
}

void TestPeopleAtPcs::restartSleepAndLogOff()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    QFETCH(QStringList, calls);
    m_peer->setDesktop({session("2", 1000, "alice", "x11", -1),
                        session("c5", 1001, "bob", "tty", 50),
                        session("c1", 115, "lightdm", "x11", -1, "greeter"),
                        session("9", 0, "root", "tty", -1, "user", true)});
    const ToolRun run = runTool(m_data, arguments);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), line);
    QStringList made;
    for (const SshPeer::Call& call : m_peer->calls()) {
        const QString program = call.words.value(0);
        // Drops the calls that only ask something, so that a row lists what changes the PC. The
        // order of the rest is kept and compared.
        if (program == "date" ||
            (program == "loginctl" && call.words.value(1) != "terminate-session"))
            continue;
        made << call.words.join('|');
    }
    QCOMPARE(made, calls);
}

// The sessions to end must be looked up when the timer fires, not when it is set. The set of
// sessions is therefore changed in between, and both alice and the newcomer bob have to be logged
// off.
void TestPeopleAtPcs::logOffLaterEndsTheSessionsThereAreThen()
{
    m_peer->setDesktop({session("2", 1000, "alice", "x11", -1)});
    const ToolRun run = runTool(m_data, {"-f", "-l", "-t", "300", "\\\\lab01"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), QString("lab01: log off in 5 min requested"));
    for (const SshPeer::Call& call : m_peer->callsOf("loginctl"))
        QVERIFY(call.words.value(1) != "terminate-session");
    const QList<SshPeer::Call> timers = m_peer->callsOf("systemd-run");
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers[0].words.contains("--on-active=300s"));

    // By the time the timer fires, bob has logged in as well.
    m_peer->setDesktop(
        {session("2", 1000, "alice", "x11", -1), session("4", 1001, "bob", "wayland", 3)});
    m_peer->clearRecords();
    // timers is a copy of the records, so the call is still there after clearRecords().
    const QString problem = m_peer->fireTimer(timers[0]);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList ended;
    for (const SshPeer::Call& call : m_peer->callsOf("loginctl")) {
        if (call.words.value(1) == "terminate-session")
            ended << call.words.join(' ');
    }
    QCOMPARE(ended, QStringList{"loginctl terminate-session 2 4"});
}

void TestPeopleAtPcs::sleepAndLogOffWarnAsAPowerOff_data()
{
    QTest::addColumn<QString>("action"); // the tool's switch
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("remind"); // the reminders' --on-active; none: no timer
    const QString shown = "; message shown in 2 desktop sessions";
    // Counted from the start of a 900 second wait: 900 - 600 = 300, 900 - 300 = 600 and 900 - 60 =
    // 840 seconds.
    const QStringList staged{"--on-active=300s", "--on-active=600s", "--on-active=840s"};
    QTest::newRow("sleep in 15 minutes: at once, then 10, 5 and 1 minute before")
        << "-s" << 900 << QByteArray() << "lab01: sleep in 15 min requested" + shown << staged;
    QTest::newRow("log off in 15 minutes: the same")
        << "-l" << 900 << QByteArray() << "lab01: log off in 15 min requested" + shown << staged;
    // Of the three moments only the last lies ahead: 300 - 60 = 240. Five minutes before is the
    // start itself, when the first notice is shown.
    QTest::newRow("sleep in 5 minutes: once more a minute before")
        << "-s" << 300 << QByteArray() << "lab01: sleep in 5 min requested" + shown
        << QStringList{"--on-active=240s"};
    QTest::newRow("log off now: the notice first, then the sessions end")
        << "-l" << 0 << QByteArray()
        << "lab01: log off now requested" + shown + "; 2 sessions ended" << QStringList{};
    QTest::newRow("sleep now: the notice first")
        << "-s" << 0 << QByteArray() << "lab01: sleep now requested" + shown << QStringList{};
    QTest::newRow("ssh-notify = no: no notice")
        << "-s" << 900 << QByteArray("ssh-notify = no\n") << "lab01: sleep in 15 min requested"
        << QStringList{};
}

void TestPeopleAtPcs::sleepAndLogOffWarnAsAPowerOff()
{
    QFETCH(QString, action);
    QFETCH(int, seconds);
    QFETCH(QByteArray, ini);
    QFETCH(QString, line);
    QFETCH(QStringList, remind);
    // Two people, and the login screen, which is nobody's desktop.
    m_peer->setDesktop({session("2", 1000, "alice", "x11", -1),
                        session("c5", 1001, "bob", "wayland", 4),
                        session("c1", 117, "lightdm", "x11", -1, "greeter")});
    // Replaces the ini of init(), which turns notices off; they are on here unless the row says
    // otherwise.
    m_peer->writePoweroffIni(m_data, "wol-learn = no\n" + ini);
    const QString message = "Lab closes; it's $(halt)";
    const QString what = action == "-s" ? "sleep" : "log off";
    // The title names a clock time that the tool works out during its run. Taking the time before
    // and after allows for a minute that turns over meanwhile.
    const QTime before = QTime::currentTime().addSecs(seconds);
    const ToolRun run =
        runTool(m_data, {"-f", action, "-t", QString::number(seconds), "-m", message, "\\\\lab01"});
    const QTime after = QTime::currentTime().addSecs(seconds);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(), line);
    QVERIFY(m_peer->callsOf("shutdown").isEmpty());

    const QList<SshPeer::Call> notices = m_peer->callsOf("notify-send");
    if (ini.contains("ssh-notify = no")) {
        QVERIFY(notices.isEmpty());
        // The one timer left is that of the action; without notices there is nothing to remind of.
        QCOMPARE(m_peer->callsOf("systemd-run").size(), 1);
        return;
    }
    QStringList titles{"Halvern: " + what + " now"};
    if (seconds > 0)
        titles = QStringList{"Halvern: " + what + " at " + before.toString("HH:mm"),
                             "Halvern: " + what + " at " + after.toString("HH:mm")};
    QCOMPARE(notices.size(), 2);
    // Word 7 is the title, after notify-send, -p, -u, critical, -a, Halvern and "--"; the message
    // follows it.
    const QString title = notices[0].words.value(7);
    QVERIFY2(titles.contains(title), qPrintable(title));
    QStringList users;
    for (const SshPeer::Call& notice : notices) {
        users << notice.user;
        QCOMPARE(notice.words, (QStringList{"notify-send", "-p", "-u", "critical", "-a", "Halvern",
                                            "--", title, message}));
    }
    users.sort();
    QCOMPARE(users, (QStringList{"alice", "bob"}));

    // The action itself: now after the notice, later by its timer unit.
    QStringList order;
    for (const SshPeer::Call& call : m_peer->calls()) {
        const QString program = call.words.value(0);
        if (program == "notify-send" ||
            (program == "loginctl" && call.words.value(1) == "terminate-session") ||
            (program == "systemctl" && call.words.value(1) == "suspend"))
            order << program;
    }
    if (seconds == 0) {
        // The notices have to come before the action, or a sleeping PC or an ended session would
        // never show them.
        QCOMPARE(order, (QStringList{"notify-send", "notify-send",
                                     action == "-s" ? "systemctl" : "loginctl"}));
        QVERIFY(m_peer->callsOf("systemd-run").isEmpty());
        return;
    }
    QCOMPARE(order, (QStringList{"notify-send", "notify-send"}));
    SshPeer::Call reminder;
    QStringList units;
    for (const SshPeer::Call& call : m_peer->callsOf("systemd-run")) {
        units << call.words.filter("--unit=").value(0);
        if (call.words.contains("--unit=halvern-notice"))
            reminder = call;
    }
    QCOMPARE(units, (QStringList{"--unit=halvern-action", "--unit=halvern-notice"}));
    // All the reminders are --on-active options of a single timer unit, so stopping that unit ends
    // them together.
    QCOMPARE(reminder.words.filter("--on-active="), remind);
    QVERIFY(reminder.words.contains("--setenv=HALVERN_TITLE=" + title));
    QVERIFY(reminder.words.contains("--setenv=HALVERN_MESSAGE=" + message));

    // Each reminder shows the same notice again, in place of the first.
    m_peer->clearRecords();
    const QString problem = m_peer->fireTimer(reminder);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QList<SshPeer::Call> again = m_peer->callsOf("notify-send");
    QCOMPARE(again.size(), 2);
    for (const SshPeer::Call& notice : again) {
        // Word 3 is the id of the notice to replace. It is left out of both comparisons, as its
        // value is not fixed here.
        QCOMPARE(notice.words.mid(0, 3), (QStringList{"notify-send", "-p", "-r"}));
        QCOMPARE(notice.words.mid(4),
                 (QStringList{"-u", "critical", "-a", "Halvern", "--", title, message}));
    }
    // Firing a reminder may show a notice but must not put the PC to sleep.
    for (const SshPeer::Call& call : m_peer->callsOf("systemctl"))
        QVERIFY(!call.words.contains("suspend"));
}

void TestPeopleAtPcs::abortCancelsAPendingRestart()
{
    QCOMPARE(runTool(m_data, {"-f", "-r", "-t", "600", "\\\\lab01"}).status, 0);
    const ToolRun run = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(run.status, 0);
    QStringList made;
    for (const SshPeer::Call& call : m_peer->callsOf("shutdown"))
        made << call.words.join(' ');
    // The records are not cleared between the two runs, so both calls appear in order; 600 seconds
    // give +10.
    QCOMPARE(made, (QStringList{"shutdown -r -- +10", "shutdown -c"}));
}

void TestPeopleAtPcs::abortStopsAPendingSleep()
{
    m_peer->setDesktop({session("2", 1000, "alice", "x11", -1)});
    m_peer->writePoweroffIni(m_data, "wol-learn = no\n");
    QCOMPARE(runTool(m_data, {"-f", "-s", "-t", "600", "\\\\lab01"}).status, 0);
    // Forgets the systemctl stop that setting the timer made, leaving the one of the abort.
    m_peer->clearRecords();
    const ToolRun run = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.line(),
             QString("lab01: abort requested; cancellation shown in 1 desktop session"));
    QStringList stopped;
    for (const SshPeer::Call& call : m_peer->callsOf("systemctl"))
        stopped << call.words.join(' ');
    // One call names all the units, also the postpone service, although this ini offers no
    // postponing.
    QCOMPARE(stopped, QStringList{"systemctl stop halvern-notice.timer halvern-notice.service "
                                  "halvern-action.timer halvern-action.service "
                                  "halvern-postpone.service"});
}

namespace {

// The seconds since the epoch that the pending shutdown of the stand-in is
// scheduled for, as logind keeps it; 0 when none is pending.
qint64 scheduledAt(const SshPeer& peer)
{
    // A missing file reads as empty, which gives one empty line and so the 0 at the end.
    for (const QByteArray& line : peer.pcRunFile("systemd/shutdown/scheduled").split('\n')) {
        // Skips the five characters of "USEC=" and turns microseconds into whole seconds:
        // 1700000000500000 becomes 1700000000.
        if (line.startsWith("USEC="))
            return line.mid(5).toLongLong() / 1000000;
    }
    return 0;
}

QString hhmm(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString("HH:mm");
}

} // namespace

// Reports trouble in the returned text, since the QVERIFY and QCOMPARE macros return without a
// value and cannot be used here; the caller's comparison then fails and shows the reason.
// postponeChoices matters only as zero or more: above zero the user chooses "postpone" whenever it
// is offered, and the ini sets how often that is.
QString TestPeopleAtPcs::postponedPowerOff(const QByteArray& ini, int postponeChoices)
{
    m_peer->setDesktop({session("2", 1000, "alice", "x11", -1)});
    m_peer->writePoweroffIni(m_data, "wol-learn = no\n[lab*]\n" + ini);
    const ToolRun run = runTool(m_data, {"-f", "-k", "-t", "600", "-m", "Lab closes", "\\\\lab01"});
    if (run.status != 0)
        return "the power-off failed: " + run.err;
    const QList<SshPeer::Call> services = m_peer->callsOf("systemd-run");
    SshPeer::Call offer;
    for (const SshPeer::Call& call : services) {
        if (call.words.contains("--unit=halvern-postpone"))
            offer = call;
    }
    // Without an offer the records are left alone, so the caller still finds the shutdown call of
    // the power-off itself.
    if (offer.words.isEmpty())
        return run.line();
    // The answer has to be in place before the service runs, because the notice waits for it.
    // After the clearing, the records hold what the offer caused and nothing of the first run.
    m_peer->setNoticeAnswer("alice", postponeChoices > 0 ? "postpone" : "");
    m_peer->clearRecords();
    const QString problem = m_peer->fireTimer(offer);
    return problem.isEmpty() ? run.line() : "the offer failed: " + problem;
}

void TestPeopleAtPcs::postponeMovesThePowerOffOnThePc()
{
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(postponedPowerOff("postpone = 15\npostpone-max = 2\n", 2),
             QString("lab01: power-off in 10 min requested; message shown in 1 desktop session; "
                     "postponing offered"));
    // Twice offered, twice chosen: 15 minutes later each time, then the
    // offers end, the limit reached.
    QStringList moved;
    for (const SshPeer::Call& call : m_peer->callsOf("shutdown"))
        moved << call.words.join(' ');
    // The offer is fired at once, with the 10 minutes still ahead: 10 + 15 = 25, then 25 + 15 =
    // 40. The message goes along each time.
    QCOMPARE(moved,
             (QStringList{"shutdown -P -- +25 Lab closes", "shutdown -P -- +40 Lab closes"}));
    int offers = 0;
    QStringList said;
    for (const SshPeer::Call& call : m_peer->callsOf("notify-send")) {
        QCOMPARE(call.user, QString("alice"));
        if (call.words.contains("--action=postpone=Postpone 15 min")) {
            ++offers;
            QVERIFY(call.words.contains("--wait"));
        } else {
            said << call.words.last();
        }
    }
    QCOMPARE(offers, 2);
    const qint64 at = scheduledAt(*m_peer);
    // The lower bound is the exact 40 minutes; the 90 seconds above it leave room for the run and
    // for rounding to a minute.
    QVERIFY2(at >= start + 40 * 60 && at <= start + 41 * 60 + 30, qPrintable(QString::number(at)));
    // The time is the second word of the file. It is read back here so that the lines below can be
    // compared exactly.
    const QString until =
        QString::fromUtf8(m_peer->pcRunFile("halvern/postponed")).section(' ', 1, 1);
    QVERIFY2(until == hhmm(start + 40 * 60) || until == hhmm(start + 41 * 60), qPrintable(until));
    QCOMPARE(said.size(), 2);
    const QString first = said[0].section(' ', -1);
    QVERIFY2(said[0].startsWith("Postponed by alice until ") &&
                 (first == hhmm(start + 25 * 60) || first == hhmm(start + 25 * 60 + 30)),
             qPrintable(said[0]));
    // The second notice reaches postpone-max = 2 and so has to say that this was the last time.
    QCOMPARE(said[1], "Postponed by alice until " + until + "; it cannot be postponed again");
    // The reminders follow the new time: 10, 5 and 1 minute before it.
    QList<SshPeer::Call> reminders;
    for (const SshPeer::Call& call : m_peer->callsOf("systemd-run")) {
        if (call.words.contains("--unit=halvern-notice"))
            reminders << call;
    }
    // One timer was set for each postponement; the last one belongs to the time that holds.
    QCOMPARE(reminders.size(), 2);
    QStringList last;
    for (const QString& word : reminders.last().words) {
        if (word.startsWith("--on-active="))
            last << word;
    }
    QCOMPARE(last.size(), 3);
    // mid(12) drops "--on-active=" and chopped(1) the "s". Ten minutes before a power-off 40
    // minutes away is about 1800 seconds, so more than 1740 shows that the new time is used.
    QVERIFY2(last[0].mid(12).chopped(1).toLong() > 29 * 60, qPrintable(last.join(' ')));
    QCOMPARE(m_peer->fireTimer(reminders.last()), QString());

    // A check, and the next run, show who postponed it until when.
    const ToolRun check = runTool(m_data, {"-c", "\\\\lab01"});
    QCOMPARE(check.line(), "lab01: ready; Postponed by alice until " + until);
    m_peer->clearRecords();
    const ToolRun again = runTool(m_data, {"-f", "-k", "-t", "300", "\\\\lab01"});
    // The run has no -m and so no notice that could carry the offer, which the line states
    // although the ini still has postpone = 15.
    QCOMPARE(again.line(), "lab01: power-off in 5 min requested; Postponed by alice until " +
                               until + "; postponing not offered: no message");
    // That run's power-off is no postponed one.
    QCOMPARE(runTool(m_data, {"-c", "\\\\lab01"}).line(), QString("lab01: ready"));
}

void TestPeopleAtPcs::postponeNotChosenOrNotOffered_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("line");
    QTest::newRow("offered, the notice closed")
        << QByteArray("postpone = 15\n")
        << "lab01: power-off in 10 min requested; message shown in 1 desktop session; "
           "postponing offered";
    QTest::newRow("postpone 0 is off")
        << QByteArray("postpone = 0\n")
        << "lab01: power-off in 10 min requested; message shown in 1 desktop session";
    QTest::newRow("without notices nothing is offered, and the line says so")
        << QByteArray("postpone = 15\nssh-notify = no\n")
        << "lab01: power-off in 10 min requested; postponing not offered: ssh-notify = no";
}

void TestPeopleAtPcs::postponeNotChosenOrNotOffered()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, line);
    QCOMPARE(postponedPowerOff(ini, 0), line);
    // Where the offer was made, the helper cleared the records and a closed notice moves nothing:
    // 0 calls. In the other rows the first power-off is still recorded: 1. The last row has
    // "offered" in mid-line but does not end with it.
    QCOMPARE(m_peer->callsOf("shutdown").size(), line.endsWith("offered") ? 0 : 1);
    QVERIFY(m_peer->pcRunFile("halvern/postponed").isEmpty());
    QCOMPARE(runTool(m_data, {"-c", "\\\\lab01"}).line(), QString("lab01: ready"));
}

void TestPeopleAtPcs::abortCancelsAPostponedPowerOff()
{
    QVERIFY(postponedPowerOff("postpone = 20\n", 1).endsWith("postponing offered"));
    // Without postpone-max one postponement is the limit: the user would choose it again, yet the
    // shutdown is moved once.
    QCOMPARE(m_peer->callsOf("shutdown").size(), 1);
    // Read before the abort, after which the check below no longer reports a postponement.
    const QString until =
        QString::fromUtf8(m_peer->pcRunFile("halvern/postponed")).section(' ', 1, 1);
    QVERIFY(!until.isEmpty());
    m_peer->clearRecords();
    const ToolRun abort = runTool(m_data, {"-a", "\\\\lab01"});
    QCOMPARE(abort.line(), "lab01: abort requested; Postponed by alice until " + until +
                               "; cancellation shown in 1 desktop session");
    // value(0) gives an empty call when nothing was recorded, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(m_peer->callsOf("shutdown").value(0).words, (QStringList{"shutdown", "-c"}));
    QVERIFY(m_peer->callsOf("systemctl").value(0).words.contains("halvern-postpone.service"));
    // 0 means that no shutdown is pending any more, so the moved one was really cancelled and not
    // just the offer.
    QCOMPARE(scheduledAt(*m_peer), 0);
    QCOMPARE(runTool(m_data, {"-c", "\\\\lab01"}).line(), QString("lab01: ready"));
}

// The tests need an event loop and processes but no display, so they also run where there is no
// screen.
QTEST_GUILESS_MAIN(TestPeopleAtPcs)
#include "TestPeopleAtPcs.moc"
