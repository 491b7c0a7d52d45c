// Tests of the commands each transport starts and of how their ends read.
#include "Transports.h"

#include "DesktopNotices.h"
#include "UserSessions.h"
#include "support/ShellWords.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace poweroff;

namespace {

// Lists of QString can be sliced with mid() and compared by QCOMPARE, which names the first
// differing element when a command's words are not the expected ones.
QStringList qt(const std::vector<std::string>& words)
{
    QStringList list;
    for (const std::string& w : words)
        list << QString::fromStdString(w);
    return list;
}

// A null message and an empty one are different requests: null leaves hasMessage false and no
// message word is sent, while "" sets it and must arrive as an empty last word of the shutdown
// command.
Request powerOff(long countdown, const char* message = nullptr)
{
    Request request;
    request.action = Action::PowerOff;
    request.host = "lab07";
    request.countdown = countdown;
    request.hasMessage = message != nullptr;
    request.message = message ? message : "";
    return request;
}

// The countdown matters even though a check powers nothing off: its 60 seconds become the "+1" in
// the command line that checkCommands expects sudo to be asked about.
Request checkRequest()
{
    Request request;
    request.action = Action::Check;
    request.host = "lab07";
    // As the tool reads a plain -c: a power-off in a minute.
    request.countdown = 60;
    return request;
}

Request abortRequest()
{
    Request request;
    request.action = Action::Abort;
    request.host = "lab07";
    return request;
}

// The words the remote side's shell makes of a remote command.
QStringList shellWords(const std::string& remote)
{
    return shellWords(QString::fromStdString(remote));
}

// The token is fixed so that expected words can be spelled out. Wrong tokens used against it, such
// as 32 times 'e', have the same length, so they are told apart by content and not by size.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// The words of the shutdown that a reporting script runs: the script's
// parameters after its token; empty when the command is no such script.
QStringList shutdownWords(const std::string& remote)
{
    // The remote command has the layout /bin/sh, -c, SCRIPT, sh, TOKEN, then the parameters. To
    // the script, "sh" is $0 and the token $1. The size is tested first because words[3] and
    // words[4] must exist; the script text at index 2 is not judged here.
    const QStringList words = shellWords(remote);
    if (words.size() < 5 || words.mid(0, 2) != QStringList{"/bin/sh", "-c"} || words[3] != "sh" ||
        words[4] != QString::fromStdString(kToken))
        return {};
    return words.mid(5);
}

// The bare shutdown: no desktop notices, and no report of the PC's MAC address.
PcSettings plainShutdown()
{
    // Both switches have to be turned off by hand, since a default PcSettings has them on:
    // noticeScriptTakesTheMessageAsAParameter gets its notice script without setting sshNotify,
    // and noticesOnlyWhereTheyBelong gets the MAC report without setting wolLearn.
    PcSettings settings;
    settings.sshNotify = false;
    settings.wolLearn = false;
    return settings;
}

} // namespace

// Qt Test runs a slot with a _data twin once for each row that the twin adds. The names given to
// addColumn must equal the variable names in QFETCH, and the types must match too; a mismatch
// shows up when the test runs, not when it is compiled.
class TestTransports : public QObject {
    Q_OBJECT
private slots:
    void sshArguments();
    void sshWordsArriveExactly_data();
    void sshWordsArriveExactly();
    void sshCountdownInMinutes_data();
    void sshCountdownInMinutes();
    void noticeScriptTakesTheMessageAsAParameter_data();
    void noticeScriptTakesTheMessageAsAParameter();
    void noticesOnlyWhereTheyBelong();
    void reportKeepsTheShutdownsStatus_data();
    void reportKeepsTheShutdownsStatus();
    void noticeReports_data();
    void noticeReports();
    void logOffReports_data();
    void logOffReports();
    void postponedReports_data();
    void postponedReports();
    void rpcArguments_data();
    void rpcArguments();
    void rpcCredentials();
    void outcomes_data();
    void outcomes();
    void guardedOutcomes_data();
    void guardedOutcomes();
    void checkCommands_data();
    void checkCommands();
    void checkScriptAsksAndChangesNothing_data();
    void checkScriptAsksAndChangesNothing();
    void checkOutcomes_data();
    void checkOutcomes();
    void checkOfTheRunsCommandLine_data();
    void checkOfTheRunsCommandLine();
    void rpcCheckOutcomes_data();
    void rpcCheckOutcomes();
    void otherActionsCommands_data();
    void otherActionsCommands();
    void rpcRefusesWhatOnlySshCanDo_data();
    void rpcRefusesWhatOnlySshCanDo();
    void warningsInStages_data();
    void warningsInStages();
};

void TestTransports::sshArguments()
{
    PcSettings settings = plainShutdown();
    settings.sshConfig = "/etc/halvern/ssh_config";
    settings.sshUser = "admin";
    settings.sshConnectTimeout = 7;
    // The 45 seconds do not fit shutdown's minutes and turn into "+1". The apostrophe in the
    // message is there to exercise the quoting that the last check below spells out.
    const QStringList powerOffArgv = qt(sshCommand(powerOff(45, "it's late"), settings, kToken));
    // The order is part of the contract: options come first, then "--", then the host, so that a
    // host name cannot be taken for an option. The configured timeout, file and user each appear
    // as the value after their switch.
    QCOMPARE(powerOffArgv.mid(0, 12),
             (QStringList{"ssh", "-T", "-o", "BatchMode=yes", "-o", "ConnectTimeout=7", "-F",
                          "/etc/halvern/ssh_config", "-l", "admin", "--", "lab07"}));
    // The whole remote command is one argument, the thirteenth. ssh hands it to the remote login
    // shell as a line, which is why it carries its own quotes.
    QCOMPARE(powerOffArgv.size(), 13);
    // Each word is wrapped in single quotes, and a quote inside a word is written by closing,
    // escaping and reopening: it's late becomes 'it'\''s late'. The leading "' " closes the
    // script's own quotes, so the end of the line can be checked without knowing the script's
    // text.
    QVERIFY2(powerOffArgv[12].endsWith("' 'sh' '" + QString::fromStdString(kToken) +
                                       "' 'shutdown' '-P' '--' '+1' 'it'\\''s late'"),
             qPrintable(powerOffArgv[12]));
    // Without a configured file and user, -F and -l vanish together with their values, and the
    // timeout is the default of 10. The host therefore moves to index 7 and the remote command to
    // index 8.
    const QStringList abortArgv = qt(sshCommand(abortRequest(), plainShutdown(), kToken));
    QCOMPARE(abortArgv.mid(0, 8), (QStringList{"ssh", "-T", "-o", "BatchMode=yes", "-o",
                                               "ConnectTimeout=10", "--", "lab07"}));
    QCOMPARE(shutdownWords(abortArgv.value(8).toStdString()), (QStringList{"shutdown", "-c"}));
}

// The messages are texts that a shell would change if it read them unquoted: expansions,
// separators, globs, repeated blanks. The test splits the remote command as a shell would and
// expects the message back as one unchanged word.
void TestTransports::sshWordsArriveExactly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain words") << "Going home"
                                 << "";
    QTest::newRow("quotes, $() and ; stay text") << "it's $(reboot); `id` && echo 'x'"
                                                 << "";
    // Quoting alone would not help here, because shutdown itself could read "-r now" as an option.
    // The "--" that the test expects before the time ends shutdown's options.
    QTest::newRow("message starting with a dash") << "-r now"
                                                  << "";
    QTest::newRow("doubled blanks and trailing blank") << "a  b "
                                                       << "";
    QTest::newRow("glob and tilde are not expanded") << "* ~root ?"
                                                     << "";
    QTest::newRow("backslashes stay") << "C:\\temp\\n"
                                      << "";
    QTest::newRow("lone single quote") << "'"
                                       << "";
    // The row expects a sixth element that is an empty string. Dropping empty words while quoting
    // would pass the other rows and fail this one.
    QTest::newRow("empty message") << ""
                                   << "";
    QTest::newRow("through sudo -n") << "it's $(reboot)"
                                     << "sudo -n";
}

void TestTransports::sshWordsArriveExactly()
{
    QFETCH(QString, message);
    QFETCH(QString, prefix);
    PcSettings settings = plainShutdown();
    QStringList expected;
    // The column works as a switch: a prefix that is not empty puts the two words sudo and -n into
    // the settings, and the same two words are then expected in front of shutdown.
    if (!prefix.isEmpty()) {
        settings.sshPrefix = {"sudo", "-n"};
        expected << "sudo"
                 << "-n";
    }
    const std::string text = message.toStdString();
    expected << "shutdown"
             << "-P"
             << "--"
             << "+2" << message;
    // The countdown of 90 seconds is one and a half minutes, which is rounded up to the "+2"
    // expected above.
    QCOMPARE(shutdownWords(sshRemoteCommand(powerOff(90, text.c_str()), settings, kToken)),
             expected);
}

void TestTransports::sshCountdownInMinutes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("action");
    QTest::newRow("0 is now") << 0 << "now"
                              << "power-off now";
    // Rounding goes up so that the PC does not go down earlier than asked: 1 second and 60 seconds
    // both give +1, and 61 seconds give +2. Zero is kept apart as "now", not as +0.
    QTest::newRow("1 second is a whole minute") << 1 << "+1"
                                                << "power-off in 1 min";
    QTest::newRow("60 seconds") << 60 << "+1"
                                << "power-off in 1 min";
    QTest::newRow("61 seconds round up") << 61 << "+2"
                                         << "power-off in 2 min";
    // 315360000 / 60 is exactly 5256000, so nothing is rounded. The value checks that a large
    // countdown passes through the conversion and the text unharmed.
    QTest::newRow("largest countdown") << 315360000 << "+5256000"
                                       << "power-off in 5256000 min";
}

void TestTransports::sshCountdownInMinutes()
{
    QFETCH(int, seconds);
    QFETCH(QString, time);
    QFETCH(QString, action);
    // Without a message there is no notice, whatever ssh-notify says.
    PcSettings settings;
    settings.wolLearn = false;
    QCOMPARE(shutdownWords(sshRemoteCommand(powerOff(seconds), settings, kToken)),
             (QStringList{"shutdown", "-P", "--", time}));
    // The text shown to the user must use the rounded time that the command sends. For 61 seconds
    // both speak of two minutes, "+2" and "power-off in 2 min".
    QCOMPARE(QString::fromStdString(actionText(powerOff(seconds), Transport::Ssh)), action);
}

// The parameters after the token have a fixed order: shutdown's time, the seconds after which the
// notice is shown again, the message, the minutes offered for postponing, how often that may be
// done, then the prefix words. The prefix comes last because its length varies.
void TestTransports::noticeScriptTakesTheMessageAsAParameter_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("sudo");
    QTest::addColumn<int>("postpone"); // minutes, with postpone-max 3
    QTest::addColumn<QStringList>("parameters");
    // The text mixes a leading option, a command substitution, backquotes, both kinds of quotes, a
    // backslash and a glob. One lost layer of quoting anywhere on its way would change it.
    const QString message = "-r it's $(reboot); `halt` \"x\" \\ *";
    // The reminder is counted from the start and not from the end: 300 seconds less the last 60
    // give 240.
    QTest::newRow("five minutes: shown again after four")
        << 300 << false << 0 << QStringList{"+5", "240", message, "0", "1"};
    // The reminders follow the rounded time. 61 seconds become two minutes, or 120 seconds, and
    // one minute before that is second 60; counting from 61 would give second 1.
    QTest::newRow("61 s are two minutes: shown again after one")
        << 61 << false << 0 << QStringList{"+2", "60", message, "0", "1"};
    QTest::newRow("one minute: the first notice is the last")
        << 60 << false << 0 << QStringList{"+1", "", message, "0", "1"};
    QTest::newRow("now: no timer") << 0 << false << 0 << QStringList{"now", "", message, "0", "1"};
    // At nine minutes there is a single repeat, at 540 - 60 = 480. The stage five minutes before
    // the end is not expected here, but it appears in the next row at ten minutes.
    QTest::newRow("nine minutes: shown again once, 1 minute before")
        << 540 << false << 0 << QStringList{"+9", "480", message, "0", "1"};
    QTest::newRow("ten minutes: the first notice is the 10, then 5 and 1 before")
        << 600 << true << 0 << QStringList{"+10", "300 540", message, "0", "1", "sudo", "-n"};
    // Counted back from 1800 seconds, the stages are 1800 - 600 = 1200, 1800 - 300 = 1500 and 1800
    // - 60 = 1740. They travel as one word with blanks in it.
    QTest::newRow("half an hour: 10, 5 and 1 minute before")
        << 1800 << false << 0 << QStringList{"+30", "1200 1500 1740", message, "0", "1"};
    QTest::newRow("postponing offered")
        << 600 << true << 15 << QStringList{"+10", "300 540", message, "15", "3", "sudo", "-n"};
    // With no time left, the offered minutes are sent as 0 although 15 are configured. The limit
    // of 3 is still passed, so the parameters behind it keep their positions.
    QTest::newRow("now: nothing to postpone")
        << 0 << false << 15 << QStringList{"now", "", message, "0", "3"};
}

void TestTransports::noticeScriptTakesTheMessageAsAParameter()
{
    QFETCH(int, seconds);
    QFETCH(bool, sudo);
    QFETCH(int, postpone);
    QFETCH(QStringList, parameters);
    PcSettings settings;
    if (sudo)
        settings.sshPrefix = {"sudo", "-n"};
    if (postpone > 0) {
        settings.postpone = postpone;
        settings.postponeMax = 3;
    }
    // The message that is sent is read from the expected parameters, so the two cannot drift apart
    // when a row changes. It has to sit at index 2 in every row.
    const std::string message = parameters.at(2).toStdString();
    const QStringList words =
        shellWords(sshRemoteCommand(powerOff(seconds, message.c_str()), settings, kToken));
    QCOMPARE(words.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    QCOMPARE(words.value(3), QString("sh"));
    QCOMPARE(words.value(4), QString::fromStdString(kToken));
    QCOMPARE(words.mid(5), parameters);
    const QString script = words.value(2);
    // The script hands its own variables to shutdown in double quotes. Without them the shell
    // would split a message at its blanks and expand its globs on the PC.
    QVERIFY(script.contains("shutdown -P -- \"$t\" \"$msg\""));
    // The message is never a part of the script's text, and a login shell of
    // any kind (csh cannot take a line break in quotes) passes it as one word.
    QVERIFY(!script.contains("reboot"));
    QVERIFY(!script.contains(QString::fromStdString(kToken)));
    QVERIFY(!script.contains('\n'));
}

void TestTransports::noticesOnlyWhereTheyBelong()
{
    PcSettings settings;
    settings.sshPrefix = {"sudo", "-n"};
    // Without a message, the bare shutdown inside the script that reports the
    // PC's MAC address, and no notice.
    const std::string token = kToken;
    // Default settings are used apart from the prefix, and the request has no message. The prefix
    // is then part of the words behind the token, in front of shutdown, because this script runs
    // its parameters as they stand.
    const QStringList plain = shellWords(sshRemoteCommand(powerOff(300), settings, token));
    QCOMPARE(plain.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    QCOMPARE(plain.mid(3), (QStringList{"sh", QString::fromStdString(token), "sudo", "-n",
                                        "shutdown", "-P", "--", "+5"}));
    QVERIFY(!plain.value(2).contains("notice"));
    // An abort with notices on is built the other way round: the parameters hold the bare prefix,
    // and "shutdown -c" is written in the script behind "$@". The script needs the prefix on its
    // own for the further commands it runs after the shutdown.
    const QStringList abort = shellWords(sshRemoteCommand(abortRequest(), settings, token));
    QCOMPARE(abort.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    QCOMPARE(abort.mid(3), (QStringList{"sh", QString::fromStdString(token), "sudo", "-n"}));
    // A bare exit returns the status of the command before it. A shutdown -c that fails therefore
    // ends the script with its own status, before the notice timer is dealt with.
    QVERIFY(abort.value(2).contains("\"$@\" shutdown -c || exit;"));
    QVERIFY(abort.value(2).contains("halvern-notice.timer"));
    // Turning notices off removes the notice script but not the message: "bye" is still the last
    // word of the shutdown command.
    settings.sshNotify = false;
    QCOMPARE(shutdownWords(sshRemoteCommand(powerOff(300, "bye"), settings, token)),
             (QStringList{"sudo", "-n", "shutdown", "-P", "--", "+5", "bye"}));
    QVERIFY(!shellWords(sshRemoteCommand(powerOff(300, "bye"), settings, token))
                 .value(2)
                 .contains("notice"));
    QCOMPARE(shutdownWords(sshRemoteCommand(abortRequest(), settings, token)),
             (QStringList{"sudo", "-n", "shutdown", "-c"}));
}

// The loops build 3 × 2 × 3 = 18 rows: an immediate, a later and an aborted shutdown, with and
// without notices, and shutdown accepting, refusing or missing. The expected status is 127 when it
// is missing, the shell's own status for a command it cannot find.
void TestTransports::reportKeepsTheShutdownsStatus_data()
{
    QTest::addColumn<int>("seconds"); // -1: an abort
    QTest::addColumn<bool>("notices");
    QTest::addColumn<int>("exit"); // the stand-in shutdown's; -1: there is none
    QTest::addColumn<int>("status");
    for (const int seconds : {0, 300, -1}) {
        for (const bool notices : {false, true}) {
            const QByteArray when = seconds < 0 ? "abort" : seconds ? "later" : "now";
            const QByteArray how = when + (notices ? " with notices" : "");
            QTest::addRow("%s, accepted", how.constData()) << seconds << notices << 0 << 0;
            QTest::addRow("%s, refused", how.constData()) << seconds << notices << 1 << 1;
            QTest::addRow("%s, shutdown missing", how.constData())
                << seconds << notices << -1 << 127;
        }
    }
}

// Unlike the tests that compare words, this one runs the remote command in a real shell. It checks
// that what the script does around the shutdown neither hides a failure nor reports an acceptance
// that did not happen.
void TestTransports::reportKeepsTheShutdownsStatus()
{
    QFETCH(int, seconds);
    QFETCH(bool, notices);
    QFETCH(int, exit);
    QFETCH(int, status);
    // Only a shutdown stand-in on PATH: no ip and no loginctl, so the MAC
    // report and the notices say nothing more, and the script's status is
    // the shutdown's alone. The stand-in's own output may hold the token's
    // report text of another token; only the script's own report counts.
    QTemporaryDir dir;
    if (exit >= 0) {
        QFile standIn(dir.filePath("shutdown"));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        // The script written here stores its arguments beside itself in "$0.called", prints an
        // acceptance line with a token of 32 times 'f' and ends with the row's status. The foreign
        // line shows that acceptance is tied to the token and not to the wording.
        standIn.write("#!/bin/sh\necho \"$*\" > \"$0.called\"\necho 'halvern-ok " +
                      QByteArray(32, 'f') + "'\nexit " + QByteArray::number(exit) + "\n");
        standIn.close();
        standIn.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    PcSettings settings;
    settings.sshNotify = notices;
    const Request request = seconds < 0 ? abortRequest() : powerOff(seconds, "bye");
    QProcess sh;
    // A newly made QProcessEnvironment inherits nothing, so PATH holds the temporary folder alone
    // and the machine's real shutdown cannot be found. The shell is started by its full path for
    // the same reason. Inheriting the system environment here would let the test reach real
    // commands.
    QProcessEnvironment env;
    env.insert("PATH", dir.path());
    // sshd sets this variable in a session to the client's address, the client's port and the
    // server's port. It is supplied because the shell here is not started by sshd.
    env.insert("SSH_CLIENT", "192.0.2.1 50000 22");
    sh.setProcessEnvironment(env);
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start("/bin/sh",
             {"-c", QString::fromStdString(sshRemoteCommand(request, settings, kToken))});
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), status);
    const std::string output = sh.readAll().toStdString();
    // The report has to agree with the exit status in both directions: present when shutdown
    // returned 0, absent after a refusal and when shutdown is missing.
    QCOMPARE(acceptanceReported(output, kToken), status == 0);
    // This token was printed by nobody, neither the remote script nor the shutdown script above,
    // so finding it would mean that tokens are not compared.
    QVERIFY(!acceptanceReported(output, std::string(32, 'e')));
    if (exit >= 0) {
        // The shell finds the script through PATH, so its $0 is the full path and the record lies
        // in the same folder. "$*" joins the arguments with blanks: 300 seconds and "bye" read "-P
        // -- +5 bye". When there is no shutdown, there is no record to look for.
        QFile called(dir.filePath("shutdown.called"));
        QVERIFY(called.open(QIODevice::ReadOnly));
        QCOMPARE(called.readAll(), QByteArray(seconds < 0 ? "-c\n"
                                              : seconds   ? "-P -- +5 bye\n"
                                                          : "-P -- now bye\n"));
    }
}

// The report counts the "shown" and "failed" lines and turns the counts into a clause that can be
// appended to the outcome, hence the leading semicolon. The "end" line is what tells a finished
// run without sessions from a run that said nothing.
void TestTransports::noticeReports_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("report");
    const QString two = "halvern-notice shown\nhalvern-notice shown\n";
    QTest::newRow("two sessions") << false << two + "halvern-notice end\n"
                                  << "; message shown in 2 desktop sessions";
    QTest::newRow("shutdown's own words first, CR LF")
        << false
        << "Shutdown scheduled for Fri 2026-12-18 21:05:00 CET, use 'shutdown -c' to cancel.\r\n"
           "halvern-notice shown\r\nhalvern-notice end\r\n"
        << "; message shown in 1 desktop session";
    QTest::newRow("shown in one, failed in one")
        << false << "halvern-notice failed\nhalvern-notice shown\nhalvern-notice end\n"
        << "; message shown in 1 desktop session, not in 1";
    QTest::newRow("failed in all")
        << false << "halvern-notice failed\nhalvern-notice failed\nhalvern-notice end\n"
        << "; message not shown: notify-send failed in 2 desktop sessions";
    // The end line without anything before it means that the script looked and found no session.
    // Compare the row "no report at all", where the end line is missing and the result is a
    // failure to show the message.
    QTest::newRow("no graphical session") << false << "halvern-notice end\n"
                                          << "; no desktop session";
    QTest::newRow("notify-send missing")
        << false << "halvern-notice missing notify-send\nhalvern-notice end\n"
        << "; message not shown: notify-send missing";
    // No end line follows, yet the cause is still named: a missing loginctl is enough by itself to
    // explain why there are no counts.
    QTest::newRow("loginctl missing") << false << "halvern-notice missing loginctl\n"
                                      << "; message not shown: loginctl missing";
    QTest::newRow("no report at all") << false << "something else\n"
                                      << "; message not shown: no report from the PC";
    // A line counts when it matches as a whole. "shown twice" is passed over, and the end line
    // that follows then gives the same result as a PC without sessions.
    QTest::newRow("a line that only begins like a report is none")
        << false << "halvern-notice shown twice\nhalvern-notice end\n"
        << "; no desktop session";
    QTest::newRow("abort") << true << two + "halvern-notice end\n"
                           << "; cancellation shown in 2 desktop sessions";
    QTest::newRow("abort without notify-send")
        << true << "halvern-notice missing notify-send\nhalvern-notice end\n"
        << "; cancellation not shown: notify-send missing";
}

void TestTransports::noticeReports()
{
    QFETCH(bool, abort);
    QFETCH(QString, output);
    QFETCH(QString, report);
    // The clause is tested alone first and then inside the complete outcome line, so a failure
    // shows whether the counting or the composition went wrong.
    QCOMPARE(QString::fromStdString(noticeReport(output.toStdString(), abort)), report);
    // Accepted, the line tells what became of the notice (what the PC said
    // beside its reports follows).
    ChildResult child;
    child.started = true;
    child.exitCode = 0;
    child.output = output.toStdString() + "halvern-ok " + kToken + "\n";
    const Request request = abort ? abortRequest() : powerOff(300, "bye");
    const QString action = abort ? "abort" : "power-off in 5 min";
    // The outcome must begin with the action and the notice clause. The second half of the check
    // looks at what follows, and demands that the notice is not mentioned there again. Only the
    // beginning is fixed because the PC's other words may be appended.
    const QString withNotice =
        QString::fromStdString(sshOutcome(request, child, 30, true, kToken).line);
    QVERIFY2(withNotice.startsWith("lab07: " + action + " requested" + report) &&
                 !withNotice.mid(("lab07: " + action + " requested" + report).size())
                      .contains("message"),
             qPrintable(withNotice));
    // The same output is read with the notice flag off. The "halvern-notice" lines are still in
    // it, but the outcome may not turn them into a statement about sessions.
    const QString without =
        QString::fromStdString(sshOutcome(request, child, 30, false, kToken).line);
    QVERIFY2(without.startsWith("lab07: " + action + " requested") &&
                 !without.contains("desktop session") && !without.contains(" shown"),
             qPrintable(without));
    // Without the report, no notice makes it accepted.
    child.output = output.toStdString();
    // The exit status is still 0 and the notice lines are still there; just the acceptance line is
    // gone. That alone turns the outcome into a failure with status 1.
    const Outcome unreported = sshOutcome(request, child, 30, true, kToken);
    QCOMPARE(unreported.status, 1);
    QVERIFY2(QString::fromStdString(unreported.line)
                 .startsWith("lab07: failed: " + action +
                             " requested, but no acceptance report came back"),
             qPrintable(QString::fromStdString(unreported.line)));
}

void TestTransports::logOffReports_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("report");
    QTest::newRow("two") << "halvern-ok x\nhalvern-logoff 2\n"
                         << "; 2 sessions ended";
    QTest::newRow("one") << "halvern-logoff 1\r\n"
                         << "; 1 session ended";
    QTest::newRow("none") << "halvern-logoff 0\n"
                          << "; no user session";
    // Two lines are turned down here. The first has an escape sequence behind its digit; the
    // second consists of digits but has seven of them. The expected clause is empty, so neither
    // count is repeated to the user.
    QTest::newRow("a count that is no number says nothing")
        << "halvern-logoff 2\x1b[2J\nhalvern-logoff 1234567\n"
        << QString();
    // The marker has to stand at the beginning of the line, so the same words quoted behind "said:
    // " do not count.
    QTest::newRow("no report") << "said: halvern-logoff 2\n" << QString();
}

void TestTransports::logOffReports()
{
    QFETCH(QString, output);
    QFETCH(QString, report);
    QCOMPARE(QString::fromStdString(logOffReport(output.toStdString())), report);
}

void TestTransports::postponedReports_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("report");
    // A record consists of the marker, the call's token, a user name and a time of day. The token
    // ties the line to this call; the rows below leave out or spoil one part at a time and expect
    // an empty clause.
    const QString mark = "halvern-postponed " + QString::fromStdString(kToken) + " ";
    QTest::newRow("the PC's record") << "halvern-check root 0\n" + mark + "alice 22:45\n"
                                     << "; Postponed by alice until 22:45";
    QTest::newRow("CR LF") << mark + "j.doe-2 07:05\r\n"
                           << "; Postponed by j.doe-2 until 07:05";
    QTest::newRow("none") << "halvern-check root 0\n"
                          << "";
    // The name would end up in a line shown to the user, so it is taken when it looks like an
    // account name, as "j.doe-2" above does. Here the blank, the quotes and the other signs make
    // the whole record void, and no shortened name is shown.
    QTest::newRow("a name that could be anything is not repeated")
        << mark + "=cmd|'/c calc'! 22:45\n"
        << "";
    QTest::newRow("no time") << mark + "alice later\n"
                             << "";
    QTest::newRow("the PC's other output cannot say it") << "said: " + mark + "alice 22:45\n"
                                                         << "";
    QTest::newRow("a login script's line without the call's token is not believed")
        << "halvern-postponed mallory 23:59\n"
        << "";
    QTest::newRow("nor one with another call's token")
        << "halvern-postponed fedcba9876543210fedcba9876543210 mallory 23:59\n"
        << "";
}

void TestTransports::postponedReports()
{
    QFETCH(QString, output);
    QFETCH(QString, report);
    QCOMPARE(QString::fromStdString(postponedReport(output.toStdString(), kToken)), report);
}

// The rpc transport takes the countdown in seconds, so 45 is sent as it is, where ssh would send
// +1. The comment option is present even without a message, with nothing behind the equals sign.
void TestTransports::rpcArguments_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("kerberos");
    QTest::addColumn<QStringList>("expected");
    const QString auth = "--authentication-file=/etc/halvern/auth";
    QTest::newRow("power off with message")
        << false << 45 << "it's late" << false
        << QStringList{"net", "rpc", "shutdown", "-S", "lab07",
                       auth,  "-t",  "45",       "-f", "--comment=it's late"};
    QTest::newRow("countdown 0 is sent as 1")
        << false << 0 << QString() << false
        << QStringList{"net", "rpc", "shutdown", "-S", "lab07",
                       auth,  "-t",  "1",        "-f", "--comment="};
    // The comment is joined to its option in one word, so a message that begins with a dash cannot
    // become an option of net.
    QTest::newRow("message starting with a dash stays the comment")
        << false << 5 << "-r" << false
        << QStringList{"net", "rpc", "shutdown", "-S", "lab07",
                       auth,  "-t",  "5",        "-f", "--comment=-r"};
    QTest::newRow("abort") << true << 0 << QString() << false
                           << QStringList{"net", "rpc", "abortshutdown", "-S", "lab07", auth};
    // rpcArguments sets a credentials file for this row as well. That the file is absent from the
    // expected words shows that Kerberos takes its place and is not added to it.
    QTest::newRow("Kerberos instead of a file")
        << true << 0 << QString() << true
        << QStringList{"net", "rpc", "abortshutdown", "-S", "lab07", "--use-kerberos=required"};
}

void TestTransports::rpcArguments()
{
    QFETCH(bool, abort);
    QFETCH(int, seconds);
    QFETCH(QString, message);
    QFETCH(bool, kerberos);
    QFETCH(QStringList, expected);
    PcSettings settings;
    settings.rpcAuth = "/etc/halvern/auth";
    settings.rpcKerberos = kerberos;
    const std::string text = message.toStdString();
    // QString() in a row is null and means that no message was given, which is passed on as a null
    // pointer. An empty but non-null QString would instead make a request with an empty message.
    const Request request =
        abort ? abortRequest() : powerOff(seconds, message.isNull() ? nullptr : text.c_str());
    QCOMPARE(qt(rpcCommand(request, settings)), expected);

    // The settings are extended and the command is built again. The address and port are expected
    // at index 5 and 6, directly behind "-S lab07" and before the credentials, in the power-off
    // and the abort form alike, since both begin with five words.
    settings.rpcAddress = "127.0.0.1";
    settings.rpcPort = 4455;
    const QStringList withAddress = qt(rpcCommand(request, settings));
    QCOMPARE(withAddress.mid(5, 2), (QStringList{"--ipaddress=127.0.0.1", "--port=4455"}));
}

// The steps build on one another: no file is configured, then the file is missing, then it is open
// to others, then it is private. Each step removes one problem, so the message has to move on to
// the next one. An empty string means that nothing is wrong.
void TestTransports::rpcCredentials()
{
    QTemporaryDir dir;
    const std::string auth = dir.filePath("auth").toStdString();
    PcSettings settings;
    QVERIFY(QString::fromStdString(rpcSettingsProblem(settings)).contains("needs rpc-auth"));
    settings.rpcAuth = auth;
    QVERIFY(QString::fromStdString(rpcSettingsProblem(settings)).contains("No such file"));
    QFile file(QString::fromStdString(auth));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("username = admin\npassword = secret\n");
    file.close();
    // The mode is set explicitly because the umask decides what a newly created file gets, and the
    // result would otherwise depend on the machine running the test.
    chmod(auth.c_str(), 0644);
    QVERIFY(QString::fromStdString(rpcSettingsProblem(settings)).contains("group or others"));
    // Read access for the group is enough to be turned down, even when others have none. With 0600
    // in the next step the same file is accepted.
    chmod(auth.c_str(), 0640);
    QVERIFY(QString::fromStdString(rpcSettingsProblem(settings)).contains("group or others"));
    chmod(auth.c_str(), 0600);
    QCOMPARE(QString::fromStdString(rpcSettingsProblem(settings)), QString());
    // The file is taken out before Kerberos is switched on; otherwise the accepted file from the
    // step above could be what satisfies the check.
    settings.rpcAuth.clear();
    settings.rpcKerberos = true;
    QCOMPARE(QString::fromStdString(rpcSettingsProblem(settings)), QString());
}

// For ssh, the line with the call's token decides about acceptance, and the exit code explains the
// rest. For rpc there is no such line, and the exit code with net's own words is what counts.
// %TOKEN% in a row is replaced in outcomes().
void TestTransports::outcomes_data()
{
    QTest::addColumn<bool>("rpc");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("ssh exit 0 without the report is no acceptance")
        << false << true << false << 0 << "" << 1
        << "lab07: failed: power-off in 1 min requested, but no acceptance report came back";
    QTest::newRow("ssh exit 0 with words but no report is no acceptance either")
        << false << true << false << 0 << "Welcome to lab07\n"
        << 1
        << "lab07: failed: power-off in 1 min requested, but no acceptance report came back; "
           "PC said: Welcome to lab07";
    // ssh uses 255 for its own failures. The expected line keeps the reason at the end of ssh's
    // message and drops the host and port in front of it.
    QTest::newRow("ssh connection refused")
        << false << true << false << 255
        << "ssh: connect to host 127.0.0.1 port 1: Connection refused\n"
        << 1 << "lab07: not reachable: Connection refused";
    // This is also a 255, but the words show that the PC answered and turned the login down. The
    // outcome is therefore "refused", which tells the user to look at keys and not at the network.
    QTest::newRow("ssh key refused")
        << false << true << false << 255 << "root@127.0.0.1: Permission denied (publickey).\n"
        << 1 << "lab07: refused: Permission denied (publickey).";
    QTest::newRow("ssh remote shutdown missing")
        << false << true << false << 127 << "bash: line 1: shutdown: command not found\n"
        << 1 << "lab07: refused: bash: line 1: shutdown: command not found";
    QTest::newRow("ssh remote failure without words")
        << false << true << false << 1 << "" << 1
        << "lab07: refused: remote shutdown ended with status 1";
    // The exit code of -1 carries no meaning here because the child did not end by itself. The 30
    // in the expected text is the time limit that outcomes() passes in.
    QTest::newRow("ssh killed at the time limit")
        << false << true << true << -1 << "" << 1
        << "lab07: not reachable: no answer within 30 s, ssh stopped";
    QTest::newRow("ssh missing on this machine")
        << false << false << false << -1 << "" << 1
        << "lab07: could not start ssh: No such file or directory";
    const QString ok = "halvern-ok %TOKEN%\n";
    const QString closed = "Connection to lab07 closed by remote host.\n";
    const QString accepted = "lab07: power-off in 1 min requested";
    // Exit code 255 would mean unreachable, but the report came first. A PC that goes down drops
    // the connection, so the later error is explained and not counted against the acceptance.
    QTest::newRow("ssh accepted, then the connection closed")
        << false << true << false << 255 << ok + closed << 0
        << accepted + "; the connection closed as the PC went down";
    QTest::newRow("ssh accepted, its status sent, then the connection closed")
        << false << true << false << 0 << ok + closed << 0
        << accepted + "; the connection closed as the PC went down";
    // The time limit struck after the report had arrived. The request is accepted with status 0,
    // in contrast to the earlier row, where the limit was reached without a report.
    QTest::newRow("ssh accepted, then no answer until the time limit")
        << false << true << true << -1 << ok << 0 << accepted + "; no answer after it";
    // Three kinds of lines are dropped before the PC is quoted: the acceptance report, the MAC
    // report and ssh's closing message. What shutdown printed remains, without its carriage
    // return.
    QTest::newRow("ssh accepted: the shutdown's words kept, the reports and ssh's not")
        << false << true << false << 255
        << "Shutdown scheduled for Fri 2026-12-18 21:05:00 CET, use 'shutdown -c' to cancel.\r\n" +
               ok + "halvern-mac eth0 02:00:00:00:00:07\n" + closed
        << 0
        << accepted + "; the connection closed as the PC went down; PC said: Shutdown scheduled "
                      "for Fri 2026-12-18 21:05:00 CET, use 'shutdown -c' to cancel.";
    QTest::newRow("ssh: an error and exit 0 with the report")
        << false << true << false << 0
        << "Failed to set wall message, ignoring: Access denied\n" + ok << 0
        << accepted + "; PC said: Failed to set wall message, ignoring: Access denied";
    // Control characters are written out, so each of the two takes four characters. The escaped
    // beginning is 4 + 4 + 4 = 12 long; with 182 of the 300 letters and the six characters of "
    // [cut]" the quoted text comes to 200.
    QTest::newRow("ssh: what the PC said beside the report is escaped and cut")
        << false << true << false << 0 << "\x1b]0;x\x07" + QString(300, 'y') + "\n" + ok << 0
        << accepted + "; PC said: \\x1b]0;x\\x07" + QString(182, 'y') + " [cut]";
    QTest::newRow("ssh: a guessed token is no report")
        << false << true << false << 255 << "halvern-ok " + QString(32, '0') + "\n" + closed << 1
        << "lab07: not reachable: Connection to lab07 closed by remote host.";
    // The comparison covers the whole line. A test for the token at the beginning of the rest
    // would accept this one, which has a further digit behind it.
    QTest::newRow("ssh: the token with more after it is no report")
        << false << true << false << 255 << "halvern-ok %TOKEN%0\n" + closed << 1
        << "lab07: not reachable: Connection to lab07 closed by remote host.";
    QTest::newRow("ssh: the report inside another line is none")
        << false << true << false << 1 << "say halvern-ok %TOKEN%\n"
        << 1 << "lab07: refused: say halvern-ok %TOKEN%";
    // The last number is the idle time in minutes, and -1 stands for a session that is active. A
    // skipped PC has a status of its own, 5, which sets it apart from the failures with 1.
    QTest::newRow("ssh: a PC in use is skipped, naming its users")
        << false << true << false << 0
        << "halvern-inuse alice graphical 2\nhalvern-inuse bob terminal -1\nhalvern-skip %TOKEN%\n"
        << 5 << "lab07: in use by alice (graphical, idle 2 min), bob (terminal, active)";
    QTest::newRow("ssh: a skip report of another token is none")
        << false << true << false << 1
        << "halvern-inuse alice graphical 2\nhalvern-skip " + QString(32, '0') + "\n"
        << 1 << "lab07: refused: halvern-skip " + QString(32, '0');
    QTest::newRow("ssh: no loginctl for skip-in-use, nothing powered off")
        << false << true << false << 1 << "loginctl not found on the PC\n"
        << 1 << "lab07: refused: loginctl not found on the PC";
    // The exit status alone is enough for rpc, and the text speaks of 45 seconds because nothing
    // is rounded on this transport.
    QTest::newRow("rpc done") << true << true << false << 0
                              << "Shutdown of remote machine succeeded\n"
                              << 0 << "lab07: power-off in 45 s requested";
    QTest::newRow("rpc connection refused")
        << true << true << false << 255
        << "Could not connect to server lab07\nConnection failed: NT_STATUS_CONNECTION_REFUSED\n"
        << 1 << "lab07: not reachable: Connection refused (NT_STATUS_CONNECTION_REFUSED)";
    // net prints a general connection error, an explanation and an NT status. The status decides:
    // a logon failure means that the PC was reached, so the outcome must not be "not reachable".
    QTest::newRow("rpc wrong password is a refusal though net could not connect")
        << true << true << false << 255
        << "Could not connect to server lab07\nThe username or password was not correct.\n"
           "Connection failed: NT_STATUS_LOGON_FAILURE\n"
        << 1
        << "lab07: refused: Logon failure: wrong user name or password (NT_STATUS_LOGON_FAILURE)";
    QTest::newRow("rpc access denied")
        << true << true << false << 255
        << "Shutdown of remote machine failed\nresult was: WERR_ACCESS_DENIED\n"
        << 1 << "lab07: refused: Access denied: no remote-shutdown right (WERR_ACCESS_DENIED)";
    QTest::newRow("rpc name that cannot be resolved")
        << true << true << false << 255 << "Unable to find a suitable server for domain WORKGROUP\n"
        << 1 << "lab07: not reachable: Unable to find a suitable server for domain WORKGROUP";
    // A status without a known explanation is repeated in net's own words and counted as a
    // refusal, so nothing is lost when net reports something new.
    QTest::newRow("rpc unknown status")
        << true << true << false << 255 << "result was: WERR_GEN_FAILURE\n"
        << 1 << "lab07: refused: result was: WERR_GEN_FAILURE";
}

void TestTransports::outcomes()
{
    QFETCH(bool, rpc);
    QFETCH(bool, started);
    QFETCH(bool, timedOut);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, line);
    ChildResult child;
    child.started = started;
    child.startError = started ? "" : "No such file or directory";
    child.timedOut = timedOut;
    child.exitCode = exitCode;
    // Signal 9 goes with the time limit, as for a child that was killed. The other rows describe a
    // child that ended by itself or was not started.
    child.signal = timedOut ? 9 : 0;
    const QString token = QString::fromStdString(kToken);
    child.output = QString(output).replace("%TOKEN%", token).toStdString();
    // Both transports get the same 45 seconds, and the rows expect different texts: "45 s" from
    // rpc and "1 min" from ssh. The false switches the notice clause off, which has its own test
    // in noticeReports.
    const Outcome outcome = rpc ? rpcOutcome(powerOff(45), child, 30)
                                : sshOutcome(powerOff(45), child, 30, false, kToken);
    QCOMPARE(QString::fromStdString(outcome.line), QString(line).replace("%TOKEN%", token));
    QCOMPARE(outcome.status, status);
}

void TestTransports::guardedOutcomes_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // %TOKEN% the call's
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    // This text is expected when the guard was sent along but neither an acceptance nor a skip nor
    // an unread report with the call's token came back. It differs from the text in outcomes(),
    // because here the in-use check is what failed to answer.
    const QString none = "lab07: failed: no report of its in-use check came back (skip-in-use)";
    QTest::newRow("accepted") << 0 << "halvern-ok %TOKEN%\n"
                              << 0 << "lab07: power-off in 1 min requested";
    // The skip line comes before the session line here and after it in outcomes_data(). The output
    // has to be collected in full before it is judged.
    QTest::newRow("skipped, the skip first") << 0
                                             << "halvern-skip %TOKEN%\nhalvern-inuse alice "
                                                "graphical -1\n"
                                             << 5 << "lab07: in use by alice (graphical, active)";
    // Six users come in and five are named; the rest is summed up as "and others". The fifth has
    // been idle for 3 minutes, so the texts for idle and active sessions appear side by side.
    QTest::newRow("more users than are named")
        << 0
        << "halvern-skip %TOKEN%\nhalvern-inuse a1 terminal -1\nhalvern-inuse a2 terminal -1\n"
           "halvern-inuse a3 terminal -1\nhalvern-inuse a4 terminal -1\nhalvern-inuse a5 terminal "
           "3\nhalvern-inuse a6 terminal -1\nhalvern-inuse-more\n"
        << 5
        << "lab07: in use by a1 (terminal, active), a2 (terminal, active), a3 (terminal, active), "
           "a4 (terminal, active), a5 (terminal, idle 3 min), and others";
    // Not knowing whether the PC is in use is handled as if it might be: it stays on. The status
    // is 1 and not 5, because nobody was found to be using it.
    QTest::newRow("sessions the guard cannot read")
        << 0 << "halvern-unread %TOKEN%\n"
        << 1
        << "lab07: left on: its sessions cannot be read, so whether somebody uses it is unknown "
           "(skip-in-use)";
    QTest::newRow("exit 0 and no report: not accepted") << 0 << "" << 1 << none;
    QTest::newRow("the reports of another call are none")
        << 0 << "halvern-skip " + QString(32, 'e') + "\nhalvern-unread " + QString(32, 'e') + "\n"
        << 1 << none;
    QTest::newRow("a refusal keeps its words")
        << 1 << "loginctl not found on the PC\n"
        << 1 << "lab07: refused: loginctl not found on the PC";
}

void TestTransports::guardedOutcomes()
{
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, line);
    ChildResult child;
    child.started = true;
    child.exitCode = exitCode;
    child.output = QString(output).replace("%TOKEN%", QString::fromStdString(kToken)).toStdString();
    // The last argument tells sshOutcome that the command was sent inside the guard. It is what
    // turns a missing report into the text about the in-use check.
    const Outcome outcome = sshOutcome(powerOff(45), child, 30, false, kToken, true);
    QCOMPARE(QString::fromStdString(outcome.line), line);
    QCOMPARE(outcome.status, status);
}

// The first parameter names the mode: "none" without a prefix, "sudo" for sudo, "prefix" for
// something else. In sudo's case the complete command line of the run follows, so that sudo can be
// asked about exactly that line.
void TestTransports::checkCommands_data()
{
    QTest::addColumn<QStringList>("prefix");
    QTest::addColumn<QStringList>("parameters"); // of the check script, after its token
    QTest::newRow("no prefix") << QStringList{} << QStringList{"none"};
    QTest::newRow("sudo: its words after the mode")
        << QStringList{"sudo", "-n"}
        << QStringList{"sudo", "sudo", "-n", "shutdown", "-P", "--", "+1"};
    // sudo is recognised by the last part of its path, and its own options stay with it. The mode
    // word is still plain "sudo", while the path is handed on as configured.
    QTest::newRow("sudo by path with its own options")
        << QStringList{"/usr/bin/sudo", "-n", "-u", "root"}
        << QStringList{"sudo", "/usr/bin/sudo", "-n", "-u", "root", "shutdown", "-P", "--", "+1"};
    // Nothing of the prefix is sent to the PC as a parameter. What an unknown program does with a
    // question is not known, so it must not be started.
    QTest::newRow("a prefix that is not sudo is not run")
        << QStringList{"doas", "-n"} << QStringList{"prefix"};
}

void TestTransports::checkCommands()
{
    QFETCH(QStringList, prefix);
    QFETCH(QStringList, parameters);
    PcSettings settings;
    for (const QString& word : prefix)
        settings.sshPrefix.push_back(word.toStdString());
    const QStringList words = shellWords(sshRemoteCommand(checkRequest(), settings, kToken));
    QCOMPARE(words.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    QCOMPARE(words.value(3), QString("sh"));
    QCOMPARE(words.value(4), QString::fromStdString(kToken));
    QCOMPARE(words.mid(5), parameters);
    // Neither the token nor a prefix word is a part of the script's text.
    QVERIFY(!words.value(2).contains(QString::fromStdString(kToken)));
    // Over rpc the check asks for the holders of the shutdown privilege. It is a query of the
    // rights list, so no shutdown request is part of it.
    settings.rpcAuth = "/etc/halvern/auth";
    QCOMPARE(qt(rpcCommand(checkRequest(), settings)),
             (QStringList{"net", "rpc", "rights", "list", "privileges", "SeRemoteShutdownPrivilege",
                          "-S", "lab07", "--authentication-file=/etc/halvern/auth"}));
}

// Each row expects two things: the printed lines and the exact sequence of programs that were
// called. The second list is what proves that the check has no effect on the PC.
void TestTransports::checkScriptAsksAndChangesNothing_data()
{
    QTest::addColumn<QStringList>("prefix");
    QTest::addColumn<QString>("uid");  // what id -u says; empty: no id
    QTest::addColumn<QString>("sudo"); // "lists" (sudo 1.9), "asks" (a password), "shim", "none"
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("calls"); // every stand-in call, with its arguments
    // The first call asks for sudo's rules and leaves out the options of the prefix. The second
    // puts "-n -l" in front of the prefix's own "-n -u root", so the command line is listed and
    // not run, for the user that the prefix names.
    const QString rules = "sudo -n -ll";
    const QString listing = "sudo -n -l -n -u root shutdown -P -- +1";
    const QString busctl = "busctl call org.freedesktop.login1 /org/freedesktop/login1 "
                           "org.freedesktop.login1.Manager CanPowerOff";
    const QString mark = "halvern-check " + QString::fromStdString(kToken) + " ";
    const QString listed = "User alice may run the following commands on lab07:\n\nSudoers "
                           "entry:\n    Commands:\n\t/usr/sbin/shutdown";
    const QStringList sudo{"sudo", "-n", "-u", "root"};
    // The closing 0 says that shutdown was found. The call list holds "id -u" alone, so it was
    // looked up and not started.
    QTest::newRow("root") << QStringList{} << "0"
                          << "lists" << mark + "root 0" << QStringList{"id -u"};
    QTest::newRow("another user: logind is asked")
        << QStringList{} << "1000"
        << "lists" << mark + "user alice\nsaid: " + busctl + "\n" + mark + "busctl 0"
        << QStringList{"id -u", "id -un", busctl};
    // The missing id leaves an empty name, so the line ends in a blank after "user". The script
    // goes on as for a normal user, because without an id it cannot know that it is root.
    QTest::newRow("no id: as another user")
        << QStringList{} << ""
        << "lists" << mark + "user \nsaid: " + busctl + "\n" + mark + "busctl 0"
        << QStringList{busctl};
    QTest::newRow("sudo lists its rules, then the command line; nothing runs")
        << sudo << "1000"
        << "lists"
        << mark + "uid 1000\n" + listed + "\n" + mark + "rules 0\n/usr/sbin/shutdown -P -- +1\n" +
               mark + "command 0"
        << QStringList{"id -u", rules, listing};
    QTest::newRow("sudo wants a password for its rules: nothing else is asked")
        << sudo << "1000"
        << "asks" << mark + "uid 1000\nsudo: a password is required\n" + mark + "rules 1"
        << QStringList{"id -u", rules};
    // This sudo drops leading options and runs what is left. "-n -ll" leaves nothing to run, and
    // it ends with 0 without listing anything. The empty listing must stop the script there, since
    // the second question holds a real shutdown command that would then be executed.
    QTest::newRow("a shim that runs what it is given is given nothing")
        << sudo << "0"
        << "shim" << mark + "uid 0\n\n" + mark + "rules 0" << QStringList{"id -u", rules};
    QTest::newRow("no sudo on the PC") << sudo << "0"
                                       << "none" << mark + "found 127" << QStringList{};
    QTest::newRow("another prefix is not run") << QStringList{"doas"} << "0"
                                               << "lists" << mark + "found 0" << QStringList{};
}

void TestTransports::checkScriptAsksAndChangesNothing()
{
    QFETCH(QStringList, prefix);
    QFETCH(QString, uid);
    QFETCH(QString, sudo);
    QFETCH(QString, output);
    QFETCH(QStringList, calls);
    // Stand-ins that print and record what they were asked; shutdown, if it
    // ever ran, would be recorded too.
    QTemporaryDir dir;
    // shutdown is put on the PATH in every row, so that running it by mistake would leave a line
    // in the record. id and sudo are left out where the row tests their absence.
    QStringList names{"shutdown", "busctl", "doas"};
    if (!uid.isEmpty())
        names << "id";
    if (sudo != "none")
        names << "sudo";
    for (const QString& name : names) {
        QFile standIn(dir.filePath(name));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        // Every script first appends its name and arguments to one shared file, so the record
        // shows the calls of different programs in their order. The folder is the whole PATH, so
        // the scripts have to get by with what the shell has built in.
        QByteArray script = "#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> \"" +
                            dir.filePath("calls").toUtf8() + "\"\n";
        // The script asks twice: "-un" gives the name alice, and other arguments give the row's
        // number.
        if (name == "id")
            script += "[ \"$1\" = -un ] && { echo alice; exit 0; }\necho " + uid.toUtf8() + "\n";
        else if (name == "sudo" && sudo == "lists")
            script += "case $2 in\n"
                      "-ll) printf 'User alice may run the following commands on lab07:\\n\\n"
                      "Sudoers entry:\\n    Commands:\\n\\t/usr/sbin/shutdown\\n' ;;\n"
                      "-l) echo /usr/sbin/shutdown -P -- +1 ;;\n"
                      "esac\n";
        else if (name == "sudo" && sudo == "asks")
            script += "echo 'sudo: a password is required' >&2; exit 1\n";
        else if (name == "sudo")
            script += "while [ $# -gt 0 ] && [ \"${1#-}\" != \"$1\" ]; do shift; done\n"
                      "[ $# -gt 0 ] && exec \"$@\"\nexit 0\n";
        else if (name == "busctl")
            script += "echo \"said: busctl $*\"\n";
        // The body is the shared recording line plus what was added for this program. doas and
        // shutdown get no addition and just record the call.
        standIn.write(script);
        standIn.close();
        standIn.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    PcSettings settings;
    for (const QString& word : prefix)
        settings.sshPrefix.push_back(word.toStdString());
    QProcess sh;
    QProcessEnvironment env;
    // As in reportKeepsTheShutdownsStatus, the folder replaces the PATH completely. Without that,
    // the machine's own sudo and busctl could answer.
    env.insert("PATH", dir.path());
    sh.setProcessEnvironment(env);
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start("/bin/sh",
             {"-c", QString::fromStdString(sshRemoteCommand(checkRequest(), settings, kToken))});
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), 0);
    // Error output is merged into the same stream, which is how sudo's complaint about the
    // password gets between the marked lines. Trimming takes off the line break after the last
    // one.
    QCOMPARE(QString::fromUtf8(sh.readAll()).trimmed(), output);
    QFile recorded(dir.filePath("calls"));
    QStringList seen;
    // When no program was called, the file does not exist, and the list stays empty as the rows
    // without calls expect.
    if (recorded.open(QIODevice::ReadOnly))
        seen = QString::fromUtf8(recorded.readAll()).trimmed().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(seen, calls);
}

// The statuses sort the results: 0 is ready, 1 means that no login took place, 3 that the PC
// answered and power-off would fail, 4 that the login worked but readiness is not proven. A
// doubtful answer has to end in 4 and not in 0.
void TestTransports::checkOutcomes_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // %T% the call's token
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    const QString sudo = "sudo -n";
    // A marked line closes a step: what was printed since the previous mark is that step's output,
    // and the number behind its name is the exit status. The fragments below are put together in
    // this order.
    const QString t = "halvern-check %T% ";
    const QString header = "Matching Defaults entries for alice on lab07:\n    env_reset\n\n"
                           "User alice may run the following commands on lab07:\n";
    // This is the good listing: one rule for root, without a password, naming shutdown's path. The
    // rows add a spoiled later step to it, or put it in the wrong place.
    const QString free = header + "\nSudoers entry:\n    RunAsUsers: root\n    Options: "
                                  "!authenticate\n    Commands:\n\t/usr/sbin/shutdown\n";
    const QString listed = "/usr/sbin/shutdown -P -- +1\n" + t + "command 0\n";
    QTest::newRow("root with shutdown") << "" << 0 << t + "root 0\n" << 0 << "lab07: ready";
    QTest::newRow("root without shutdown") << "" << 0 << t + "root 1\n"
                                           << 3 << "lab07: shutdown not found on the PC";
    QTest::newRow("sudo lists the command line, by a rule without a password")
        << sudo << 0 << free + t + "rules 0\n" + listed << 0 << "lab07: ready";
    // The status "rules 1" alone does not tell the cause. Here the words name a password; in the
    // next row the same status comes with a user whom sudo does not know, and the text has to
    // differ.
    QTest::newRow("sudo's rules want a password")
        << sudo << 0 << "sudo: a password is required\n" + t + "rules 1\n"
        << 3 << "lab07: sudo needs a password for shutdown";
    QTest::newRow("a user sudo does not know")
        << sudo << 0 << "Sorry, user alice may not run sudo on lab07.\n" + t + "rules 1\n"
        << 3 << "lab07: sudo may not run shutdown";
    QTest::newRow("sudo lists rules, none of them for shutdown")
        << sudo << 0 << free + t + "rules 0\n" + t + "command 1\n"
        << 3 << "lab07: sudo may not run shutdown";
    // sudo does list the command line, as ALL allows it, so looking at the second step alone would
    // say ready. The free rule belongs to apt; the one that covers shutdown has no Options line
    // and asks for a password.
    QTest::newRow("sudo lets shutdown run only with a password, beside a free rule")
        << sudo << 0
        << header +
               "\nSudoers entry:\n    RunAsUsers: ALL\n    Commands:\n\tALL\n\nSudoers entry:\n"
               "    RunAsUsers: root\n    Options: !authenticate\n    Commands:\n\t/usr/bin/apt\n" +
               t + "rules 0\n" + listed
        << 3 << "lab07: sudo needs a password for shutdown";
    // The listing is the same as in the next row and would mean a password there. The line "uid 0"
    // makes the difference, since sudo does not ask root for one.
    QTest::newRow("root through sudo: sudo asks root for no password")
        << sudo << 0
        << t + "uid 0\n" + header +
               "\nSudoers entry:\n    RunAsUsers: ALL\n    RunAsGroups: ALL\n    "
               "Commands:\n\tALL\n" +
               t + "rules 0\n" + listed
        << 0 << "lab07: ready";
    QTest::newRow("another user through sudo's rule of ALL wants a password")
        << sudo << 0
        << t + "uid 1000\n" + header +
               "\nSudoers entry:\n    RunAsUsers: ALL\n    RunAsGroups: ALL\n    "
               "Commands:\n\tALL\n" +
               t + "rules 0\n" + listed
        << 3 << "lab07: sudo needs a password for shutdown";
    // ssh -T gives the session no terminal.
    const auto withDefaults = [&](const QString& defaults, const QString& commandDefaults) {
        // The builder varies the defaults around a rule that is free of passwords. Whatever keeps
        // such a row from being ready therefore comes from the defaults. With an empty second
        // argument, the section for commands and users is left out completely.
        QString text = "Matching Defaults entries for alice on lab07:\n    " + defaults + "\n\n";
        if (!commandDefaults.isEmpty())
            text +=
                "Runas and Command-specific defaults for alice:\n    " + commandDefaults + "\n\n";
        return text +
               "User alice may run the following commands on lab07:\n"
               "\nSudoers entry:\n    RunAsUsers: root\n    Options: !authenticate\n"
               "    Commands:\n\t/usr/sbin/shutdown\n" +
               t + "rules 0\n" + listed;
    };
    QTest::newRow("requiretty among the Defaults: sudo would refuse the run")
        << sudo << 0 << withDefaults("env_reset, requiretty", "") << 3
        << "lab07: sudo wants a terminal (requiretty), which the tool's ssh session does not "
           "have";
    // Defaults are applied from left to right, so the later !requiretty cancels the earlier
    // setting. Looking for the word alone would report a missing terminal.
    QTest::newRow("requiretty taken back by !requiretty")
        << sudo << 0 << withDefaults("requiretty, env_reset, !requiretty", "") << 0
        << "lab07: ready";
    // Bound to a command, the setting may or may not apply to this run, and the check does not
    // work that out. The answer is 4, unproven, where the same word among the general defaults
    // gives a clear 3.
    QTest::newRow("requiretty for a command cannot be checked")
        << sudo << 0 << withDefaults("env_reset", "Defaults!/usr/sbin/shutdown requiretty") << 4
        << "lab07: logged in; sudo cannot be checked: its Defaults for commands or users set "
           "requiretty or use_pty";
    QTest::newRow("use_pty for a run-as user cannot be checked")
        << sudo << 0 << withDefaults("env_reset", "Defaults>root use_pty") << 4
        << "lab07: logged in; sudo cannot be checked: its Defaults for commands or users set "
           "requiretty or use_pty";
    // use_pty is harmless among the general defaults but leads to 4 in the row above, where it is
    // bound to a run-as user.
    QTest::newRow("Debian's use_pty for everyone needs no terminal")
        << sudo << 0 << withDefaults("env_reset, mail_badpass, use_pty", "") << 0 << "lab07: ready";
    QTest::newRow("root through sudo under requiretty is refused too")
        << sudo << 0 << t + "uid 0\n" + withDefaults("requiretty", "") << 3
        << "lab07: sudo wants a terminal (requiretty), which the tool's ssh session does not "
           "have";
    QTest::newRow("a shim that lists nothing cannot be checked")
        << sudo << 0 << t + "rules 0\n"
        << 4 << "lab07: logged in; sudo cannot be checked: it listed no rules (sudo -n -ll)";
    QTest::newRow("sudo missing on the PC") << sudo << 0 << t + "found 127\n"
                                            << 3 << "lab07: sudo not found on the PC";
    QTest::newRow("a sudo without the long listing cannot be checked, with its words")
        << sudo << 0 << "sudo: invalid option -- 'l'\n" + t + "rules 1\n"
        << 4
        << "lab07: logged in; sudo cannot be checked: its list of rules (sudo -n -ll) ended with "
           "status 1; sudo said: sudo: invalid option -- 'l'";
    // The first step is in order and the second ended with 0, but sudo named "-c" in place of "-P
    // -- +1". The listed line has to be the one that was asked about, or it proves nothing about
    // the run.
    QTest::newRow("a listing of another command line is none")
        << sudo << 0 << free + t + "rules 0\n/usr/sbin/shutdown -c\n" + t + "command 0\n"
        << 4
        << "lab07: logged in; sudo cannot be checked: its listing of shutdown (sudo -n -l) names "
           "no command; sudo said: /usr/sbin/shutdown -c";
    QTest::newRow("a rule the check cannot read")
        << sudo << 0
        << header +
               "\nSudoers entry:\n    Options: !authenticate\n    Commands:\n\t^/usr/sbin/.*$\n" +
               t + "rules 0\n" + listed
        << 4
        << "lab07: logged in; sudo cannot be checked: the rule that lets it run /usr/sbin/shutdown "
           "-P -- +1 is not one the check can read";
    QTest::newRow("a prefix that is not sudo")
        << "doas -n" << 0 << t + "found 0\n"
        << 4 << "lab07: logged in; readiness unproven: ssh-prefix doas not checked";
    // busctl prints logind's reply as a type letter and a quoted string. Of the four words tried
    // in these rows, "yes" means ready; the other three each lead to status 3 with a text of their
    // own.
    QTest::newRow("logind says yes") << "" << 0 << t + "user alice\ns \"yes\"\n" + t + "busctl 0\n"
                                     << 0 << "lab07: ready";
    QTest::newRow("logind would ask for authentication")
        << "" << 0 << t + "user alice\ns \"challenge\"\n" + t + "busctl 0\n"
        << 3 << "lab07: power-off needs authentication";
    QTest::newRow("logind says no") << "" << 0 << t + "user alice\ns \"no\"\n" + t + "busctl 0\n"
                                    << 3 << "lab07: power-off not allowed for alice";
    QTest::newRow("logind says na") << "" << 0 << t + "user alice\ns \"na\"\n" + t + "busctl 0\n"
                                    << 3 << "lab07: power-off not available on the PC";
    QTest::newRow("no busctl") << "" << 0
                               << t + "user alice\nsh: 1: busctl: not found\n" + t + "busctl 127\n"
                               << 4 << "lab07: logged in; readiness unproven: busctl not found";
    QTest::newRow("busctl without a bus")
        << "" << 0
        << t + "user alice\nFailed to connect to bus: No such file or directory\n" + t +
               "busctl 1\n"
        << 4
        << "lab07: logged in; readiness unproven: busctl said: Failed to connect to bus: No such "
           "file or directory";
    // The missing shutdown is reported directly after the user line, with no busctl step. logind's
    // permission would not help a run that starts the shutdown command.
    QTest::newRow("a user without shutdown on the PATH")
        << "" << 0 << t + "user alice\n" + t + "found 1\n"
        << 3 << "lab07: shutdown not found on the PC";
    // No marked line came back, so the script did not run, although ssh's exit status shows that
    // the login worked. The shell's own words are given as the reason.
    QTest::newRow("a shell that runs no script")
        << "" << 1 << "This account is currently not available.\n"
        << 4 << "lab07: logged in; readiness unproven: This account is currently not available.";
    // Status 255 belongs to ssh itself, so here there was no login. The checks say "login refused"
    // where a run says "refused".
    QTest::newRow("ssh key refused")
        << "" << 255 << "root@127.0.0.1: Permission denied (publickey).\n"
        << 1 << "lab07: login refused: Permission denied (publickey).";
    QTest::newRow("ssh host key unknown")
        << "" << 255 << "Host key verification failed.\n"
        << 1 << "lab07: login refused: Host key verification failed.";
    QTest::newRow("ssh connection refused")
        << "" << 255 << "ssh: connect to host 127.0.0.1 port 1: Connection refused\n"
        << 1 << "lab07: not reachable: Connection refused";

    // What a PC may answer in place of the script's lines: only the branch
    // that the settings chose counts, and only with this call's token.
    const QString unproven = "lab07: logged in; readiness unproven: remote check ended with "
                             "status 0";
    QTest::newRow("a prefix's answer without a prefix") << "" << 0 << "halvern-check prefix 0\n"
                                                        << 4 << unproven;
    QTest::newRow("sudo's answer without a prefix") << "" << 0 << "halvern-check sudo 127\n"
                                                    << 4 << unproven;
    // The token is right and the steps look complete, but they belong to sudo's branch and the
    // settings have no prefix. The reader goes by its own settings and not by the branch that the
    // PC claims to have taken.
    QTest::newRow("sudo's steps with this token, without a prefix")
        << "" << 0 << t + "found 127\n" + t + "rules 0\n" + t + "command 0\n"
        << 4 << unproven;
    QTest::newRow("root's answer through sudo") << sudo << 0 << t + "root 0\n" << 4 << unproven;
    QTest::newRow("a guessed token") << "" << 0 << "halvern-check " + QString(32, '0') + " root 0\n"
                                     << 4 << unproven;
    QTest::newRow("a line of another call")
        << "" << 0 << "halvern-check 0123456789abcdef0123456789abcdee root 0\n"
        << 4 << unproven;
    QTest::newRow("the token inside a longer line")
        << "" << 0 << "x " + t + "root 0\n"
        << 4 << "lab07: logged in; readiness unproven: x " + t + "root 0";
    // The answer "yes" stands before the user line, outside the stretch that belongs to busctl. It
    // is ignored, and the failed status of the busctl step is what gets reported.
    QTest::newRow("logind's answer outside busctl's own lines")
        << "" << 0 << "s \"yes\"\n" + t + "user alice\n" + t + "busctl 1\n"
        << 4 << "lab07: logged in; readiness unproven: busctl ended with status 1";
    // The good listing arrives after the mark that closes the rules step, where it belongs to the
    // next step. The rules step is then empty, just as with a sudo that lists nothing.
    QTest::newRow("a forged listing with the rules of the wrong line")
        << sudo << 0 << t + "rules 0\n" + free + listed << 4
        << "lab07: logged in; sudo cannot be checked: it listed no rules (sudo -n -ll)";
    // The output holds a real NUL byte, so that reading it as a C string would end early. The
    // expected text shows it as \x00 and goes on behind it.
    QTest::newRow("NUL bytes and escapes are only words")
        << "" << 0 << QString("\x1b[2J") + QChar(0) + "halvern-check\x07 root 0\n"
        << 4 << "lab07: logged in; readiness unproven: \\x1b[2J\\x00halvern-check\\x07 root 0";
}

void TestTransports::checkOutcomes()
{
    QFETCH(QString, prefix);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, line);
    PcSettings settings;
    for (const QString& word : prefix.split(' ', Qt::SkipEmptyParts))
        settings.sshPrefix.push_back(word.toStdString());
    ChildResult child;
    child.started = true;
    child.exitCode = exitCode;
    const QString token = QString::fromStdString(kToken);
    const QByteArray bytes = QString(output).replace("%T%", token).toUtf8();
    // The length is passed along because a std::string built from the pointer alone would stop at
    // the first NUL, and the row with the NUL byte would lose its point.
    child.output = std::string(bytes.constData(), bytes.size());
    const Outcome outcome = sshCheckOutcome(checkRequest(), settings, child, kToken);
    QCOMPARE(QString::fromStdString(outcome.line), QString(line).replace("%T%", token));
    QCOMPARE(outcome.status, status);
    // Without the token nothing is ready.
    if (status == 0)
        QCOMPARE(sshCheckOutcome(checkRequest(), settings, child, std::string(32, 'e')).status,
                 kUnproven);
}

// The rows pair the command line that sudo is asked about with the one it prints. A check given
// with a run's options must ask about that run and not about a standard power-off.
void TestTransports::checkOfTheRunsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // of the check, without the PC
    QTest::addColumn<QStringList>("asked");     // what sudo is asked to list
    QTest::addColumn<QString>("listed");        // what sudo printed
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    const QString cannot = "lab07: logged in; sudo cannot be checked: ";
    // 300 seconds turn into +5. The message is a single word in the question, while sudo prints
    // the line joined with blanks, so the comparison has to be made on the joined text.
    QTest::newRow("the run's countdown and message are listed, and ready")
        << QStringList{"-c", "-k", "-t", "300", "-m", "Going home"}
        << QStringList{"shutdown", "-P", "--", "+5", "Going home"}
        << "/usr/sbin/shutdown -P -- +5 Going home" << 0 << "lab07: ready";
    // The question is for +5 and the listing answers with +1. A rule may allow one time and not
    // another, so the result is 4 and not ready.
    QTest::newRow("a listing of a power-off in a minute does not stand for the run's")
        << QStringList{"-c", "-k", "-t", "300", "-m", "Going home"}
        << QStringList{"shutdown", "-P", "--", "+5", "Going home"} << "/usr/sbin/shutdown -P -- +1"
        << 4
        << cannot + "its listing of shutdown (sudo -n -l) names no command; sudo said: "
                    "/usr/sbin/shutdown -P -- +1";
    QTest::newRow("a power-off now")
        << QStringList{"-c", "-k", "-t", "0"} << QStringList{"shutdown", "-P", "--", "now"}
        << "/usr/sbin/shutdown -P -- now" << 0 << "lab07: ready";
    QTest::newRow("a restart lists shutdown -r")
        << QStringList{"-c", "-r", "-t", "90"} << QStringList{"shutdown", "-r", "--", "+2"}
        << "/usr/sbin/shutdown -r -- +2" << 0 << "lab07: ready";
    QTest::newRow("a plain check lists a power-off in a minute")
        << QStringList{"-c"} << QStringList{"shutdown", "-P", "--", "+1"}
        << "/usr/sbin/shutdown -P -- +1" << 0 << "lab07: ready";
    // The question is still the one for a power-off now, and sudo lists it without objection. The
    // result is 4 all the same, because that line is not the command a sleep would run.
    QTest::newRow("sleep through sudo cannot be proven by a listing")
        << QStringList{"-c", "-s", "-t", "0"} << QStringList{"shutdown", "-P", "--", "now"}
        << "/usr/sbin/shutdown -P -- now" << 4
        << cannot + "only a power-off's or a restart's command line can be listed";
}

void TestTransports::checkOfTheRunsCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, asked);
    QFETCH(QString, listed);
    QFETCH(int, status);
    QFETCH(QString, line);
    std::vector<std::string> words;
    // The PC comes last, in the form with two leading backslashes; the C++ literal doubles them.
    // The expected lines name it plain lab07, so parsing has to take the backslashes off.
    for (const QString& argument : arguments + QStringList{"\\\\lab07"})
        words.push_back(argument.toStdString());
    // The views point into the strings of words, so that vector must be complete before they are
    // made and must stay unchanged while they are in use. Adding a word later could move the
    // strings.
    const std::vector<std::string_view> views(words.begin(), words.end());
    const ParsedArguments parsed = parseArguments(views);
    QCOMPARE(int(parsed.kind), int(ParsedArguments::Kind::Run));
    // Options such as -r or -s next to -c must not turn the check into the action itself; they
    // describe the run that is being checked.
    QCOMPARE(int(parsed.request.action), int(Action::Check));
    PcSettings settings;
    settings.sshPrefix = {"sudo", "-n"};
    const QStringList remote = shellWords(sshRemoteCommand(parsed.request, settings, kToken));
    // Index 5 is the first word behind the token: the mode, then the two prefix words, then the
    // command line of the row.
    QCOMPARE(remote.mid(5), QStringList({"sudo", "sudo", "-n"}) + asked);
    ChildResult child;
    child.started = true;
    child.exitCode = 0;
    const std::string t = "halvern-check " + kToken + " ";
    // The rules part is a good one in every row, with no password for shutdown. What changes the
    // outcome is the listed line between the two marks, or the action itself.
    child.output = "Matching Defaults entries for alice on lab07:\n    env_reset\n\n"
                   "User alice may run the following commands on lab07:\n\nSudoers entry:\n"
                   "    RunAsUsers: root\n    Options: !authenticate\n    Commands:\n"
                   "\t/usr/sbin/shutdown\n" +
                   t + "rules 0\n" + listed.toStdString() + "\n" + t + "command 0\n";
    const Outcome outcome = sshCheckOutcome(parsed.request, settings, child, kToken);
    QCOMPARE(QString::fromStdString(outcome.line), line);
    QCOMPARE(outcome.status, status);
}

// The rights list names accounts and groups without saying which is which. Names that are not the
// account itself may have to be asked about as groups; "asked" holds these and "answers" what net
// replies for each.
void TestTransports::rpcCheckOutcomes_data()
{
    QTest::addColumn<QString>("authFile"); // its text; empty: Kerberos
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("asked");   // the groups the check asks about, in this order
    QTest::addColumn<QStringList>("answers"); // "STATUS|OUTPUT" of net rpc group members for each
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    const QString nobody = "username = nobody\npassword = x\n";
    const QString list = "SeRemoteShutdownPrivilege:\n  BUILTIN\\Administrators\n";
    QTest::newRow("the account holds it") << nobody << 0 << list + "  LAB07\\nobody\n"
                                          << QStringList{} << QStringList{} << 0 << "lab07: ready";
    // Windows names do not depend on case: HALVERN\Nobody from the file and halvern\nobody from
    // the list are the same account. No group is asked about, because the right is already proven.
    QTest::newRow("the account of the file's domain holds it")
        << "username = HALVERN\\Nobody\npassword = x\n"
        << 0 << list + "  halvern\\nobody\n"
        << QStringList{} << QStringList{} << 0 << "lab07: ready";
    // The user names are equal, but the file puts the account in HALVERN and the holder is in
    // OTHER. The holder could still be a group, so it is asked about; "Couldn't find group" rules
    // that out and leaves status 3.
    QTest::newRow("the same name in another domain is another account")
        << "username = nobody\ndomain = HALVERN\npassword = x\n"
        << 0 << "SeRemoteShutdownPrivilege:\n  OTHER\\nobody\n"
        << QStringList{"OTHER\\nobody"} << QStringList{"255|Couldn't find group OTHER\\nobody"} << 3
        << "lab07: the account nobody lacks the remote-shutdown right";
    QTest::newRow("everyone holds it") << nobody << 0 << list + "  Everyone\n"
                                       << QStringList{} << QStringList{} << 0 << "lab07: ready";
    // The alias is not asked about, and the account may or may not belong to it. The result is
    // therefore 4 and not 3: lacking the right would be a claim that the list does not support.
    QTest::newRow("only an alias whose members the login is not shown")
        << nobody << 0 << list << QStringList{} << QStringList{} << 4
        << "lab07: logged in; the shutdown right cannot be checked without using it";
    // The other account is ruled out by net's answer, but the alias is still open, so the result
    // stays 4. Without the alias, the next row ends with a definite 3.
    QTest::newRow("the alias and another account")
        << nobody << 0 << list + "  LAB07\\root\n"
        << QStringList{"LAB07\\root"} << QStringList{"255|Couldn't find group LAB07\\root"} << 4
        << "lab07: logged in; the shutdown right cannot be checked without using it";
    QTest::newRow("only another account")
        << nobody << 0 << "SeRemoteShutdownPrivilege:\n  LAB07\\root\n"
        << QStringList{"LAB07\\root"} << QStringList{"255|Couldn't find group LAB07\\root"} << 3
        << "lab07: the account nobody lacks the remote-shutdown right";
    QTest::newRow("nobody holds it") << nobody << 0 << "SeRemoteShutdownPrivilege:\n"
                                     << QStringList{} << QStringList{} << 3
                                     << "lab07: the account nobody lacks the remote-shutdown right";
    QTest::newRow("a group the account is shown to belong to")
        << nobody << 0 << "SeRemoteShutdownPrivilege:\n  LAB07\\Operators\n"
        << QStringList{"LAB07\\Operators"} << QStringList{"0|LAB07\\root\nLAB07\\nobody\n"} << 0
        << "lab07: ready";
    QTest::newRow("a group without the account")
        << nobody << 0 << "SeRemoteShutdownPrivilege:\n  LAB07\\Operators\n"
        << QStringList{"LAB07\\Operators"} << QStringList{"0|LAB07\\root\n"} << 3
        << "lab07: the account nobody lacks the remote-shutdown right";
    // Here the group may exist, and it is the view of its members that is denied. That differs
    // from a group that cannot be found and has to leave the question open.
    QTest::newRow("a group whose members are not shown")
        << nobody << 0 << "SeRemoteShutdownPrivilege:\n  LAB07\\Operators\n"
        << QStringList{"LAB07\\Operators"}
        << QStringList{"255|rpc command function failed! (NT_STATUS_ACCESS_DENIED)"} << 4
        << "lab07: logged in; the shutdown right cannot be checked without using it";
    // The member list is readable and would settle the matter for a known account. With Kerberos
    // there is no file to take the name from, so nothing can be looked up in it.
    QTest::newRow("Kerberos: the account is not known")
        << "" << 0 << "SeRemoteShutdownPrivilege:\n  LAB07\\Operators\n"
        << QStringList{"LAB07\\Operators"} << QStringList{"0|LAB07\\root\n"} << 4
        << "lab07: logged in; the shutdown right cannot be checked without using it";
    // The denial concerns the list and not the login, so it counts as logged in with status 4. The
    // next row has the same exit code of 255, but its NT status says that the login itself failed.
    QTest::newRow("the list is not readable")
        << nobody << 255 << "Could not list rights: NT_STATUS_ACCESS_DENIED\n"
        << QStringList{} << QStringList{} << 4
        << "lab07: logged in; the shutdown right cannot be checked without using it";
    QTest::newRow("wrong password")
        << nobody << 255
        << "Could not connect to server lab07\nThe username or password was not correct.\n"
           "Connection failed: NT_STATUS_LOGON_FAILURE\n"
        << QStringList{} << QStringList{} << 1
        << "lab07: login refused: Logon failure: wrong user name or password "
           "(NT_STATUS_LOGON_FAILURE)";
    QTest::newRow("connection refused")
        << nobody << 255
        << "Could not connect to server lab07\nConnection failed: NT_STATUS_CONNECTION_REFUSED\n"
        << QStringList{} << QStringList{} << 1
        << "lab07: not reachable: Connection refused (NT_STATUS_CONNECTION_REFUSED)";
}

void TestTransports::rpcCheckOutcomes()
{
    QFETCH(QString, authFile);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, answers);
    QFETCH(int, status);
    QFETCH(QString, line);
    QTemporaryDir dir;
    PcSettings settings;
    settings.transport = Transport::Rpc;
    // An empty text in the row chooses Kerberos, and no file is written. Otherwise the account's
    // name and domain are read from a real file, as in a run.
    if (authFile.isEmpty()) {
        settings.rpcKerberos = true;
    } else {
        QFile file(dir.filePath("auth"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(authFile.toUtf8());
        file.close();
        settings.rpcAuth = file.fileName().toStdString();
    }
    const RpcAccount account = rpcAccount(settings);
    // The account is expected to have a name exactly when there is a credentials file. The rows on
    // Kerberos depend on the name being empty.
    QVERIFY(account.user.empty() == authFile.isEmpty());
    ChildResult rights;
    rights.started = true;
    rights.exitCode = exitCode;
    rights.output = output.toStdString();
    std::vector<std::string> holders;
    QStringList toAsk;
    // If the output is not a list of rights, rightHolders returns false and no group is asked
    // about. That is what the rows with a failed net command expect from their empty lists.
    if (rightHolders(rights.output, holders)) {
        for (const std::string& group : rpcGroupsToAsk(holders, account))
            toAsk << QString::fromStdString(group);
    }
    QCOMPARE(toAsk, asked);
    std::vector<std::pair<std::string, ChildResult>> groups;
    // The loop may go by "asked" because it was just compared with what the code wanted to ask.
    // For each group it needs an answer at the same index.
    for (int i = 0; i < asked.size(); ++i) {
        ChildResult members;
        members.started = true;
        // An answer such as "0|LAB07\root" is cut at the first bar: the part before it is the exit
        // code, the whole remainder is the output.
        members.exitCode = answers.at(i).section('|', 0, 0).toInt();
        members.output = answers.at(i).section('|', 1).toStdString();
        groups.emplace_back(asked.at(i).toStdString(), members);
        // The group name goes in as a word of its own, backslash and all. It stands before the
        // connection options, unlike the host, which follows -S.
        QCOMPARE(qt(rpcGroupMembersCommand(checkRequest(), settings, asked.at(i).toStdString()))
                     .mid(0, 7),
                 (QStringList{"net", "rpc", "group", "members", asked.at(i), "-S", "lab07"}));
    }
    const Outcome outcome = rpcCheckOutcome(checkRequest(), rights, 30, account, groups);
    QCOMPARE(QString::fromStdString(outcome.line), line);
    QCOMPARE(outcome.status, status);
}

// Builds on powerOff() so that host, countdown and message are filled in the same way, and then
// exchanges the action.
Request timed(Action action, long countdown, const char* message = nullptr)
{
    Request request = powerOff(countdown, message);
    request.action = action;
    return request;
}

// Restart keeps the form of a power-off, with shutdown and its time as parameters. Sleep and log
// off have no such command line: their script gets the seconds and does the waiting and the work
// itself, which is why a piece of the script's text is checked as well.
void TestTransports::otherActionsCommands_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("skipInUse");
    // after the script's token; a sleep's and a log off's: SECONDS, then
    // without a notice an empty REMIND and MESSAGE
    QTest::addColumn<QStringList>("sshParameters");
    QTest::addColumn<QString>("sshScriptPart");
    QTest::addColumn<QString>("text");
    QTest::newRow("restart is shutdown -r") << int(Action::Restart) << 300 << false
                                            << QStringList{"shutdown", "-r", "--", "+5"} << "\"$@\""
                                            << "restart in 5 min";
    QTest::newRow("restart now") << int(Action::Restart) << 0 << false
                                 << QStringList{"shutdown", "-r", "--", "now"} << "\"$@\""
                                 << "restart now";
    QTest::newRow("sleep now: systemctl suspend")
        << int(Action::Sleep) << 0 << false << QStringList{"0", "", ""}
        << "\"$@\" systemctl suspend"
        << "sleep now";
    // The 90 seconds are rounded to two minutes as for a shutdown, and are then sent as 120
    // seconds because the timer unit counts in seconds. The text shown to the user says two
    // minutes.
    QTest::newRow("sleep later: the timer unit on the PC waits, whole minutes")
        << int(Action::Sleep) << 90 << false << QStringList{"120", "", ""}
        << "--unit=halvern-action \"--on-active=${secs}s\""
        << "sleep in 2 min";
    QTest::newRow("log off: the sessions of people, by loginctl")
        << int(Action::LogOff) << 0 << false << QStringList{"0", "", ""}
        << "\"$@\" loginctl terminate-session $ids"
        << "log off now";
    // The expected words are the same as in the row before, although skip-in-use is on. Ending
    // people's sessions is the purpose of a log off, so a guard that spares them would defeat it.
    QTest::newRow("log off is not kept from the people by skip-in-use")
        << int(Action::LogOff) << 0 << true << QStringList{"0", "", ""}
        << "\"$@\" loginctl terminate-session $ids"
        << "log off now";
}

void TestTransports::otherActionsCommands()
{
    QFETCH(int, action);
    QFETCH(int, seconds);
    QFETCH(bool, skipInUse);
    QFETCH(QStringList, sshParameters);
    QFETCH(QString, sshScriptPart);
    QFETCH(QString, text);
    PcSettings settings = plainShutdown();
    settings.skipInUse = skipInUse;
    const Request request = timed(Action(action), seconds);
    const QStringList words = shellWords(sshRemoteCommand(request, settings, kToken));
    QCOMPARE(words.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    // The helper cuts off the shell, the script and the token, whatever the script does. For a
    // sleep or a log off it therefore returns the seconds and the two empty words, not a shutdown
    // command.
    QCOMPARE(shutdownWords(sshRemoteCommand(request, settings, kToken)), sshParameters);
    QVERIFY2(words.value(2).contains(sshScriptPart), qPrintable(words.value(2)));
    QCOMPARE(QString::fromStdString(actionText(request, Transport::Ssh)), text);

    // With skip-in-use the same words run inside the guard, which asks
    // logind first; the guard's own parameters are the token and the idle
    // minutes.
    settings.skipInUse = true;
    // The command is built a second time with the guard on. The words kept from before serve as
    // the comparison, and they were made without a guard in the rows for restart and sleep.
    const QStringList guarded = shellWords(sshRemoteCommand(request, settings, kToken));
    if (Action(action) == Action::LogOff) {
        QCOMPARE(guarded, words);
    } else {
        // The guard is a script of the same layout, with the token and the idle limit as its first
        // parameters. The limit of 30 is the settings' default, as the test does not set it.
        QCOMPARE(guarded.mid(3, 3), (QStringList{"sh", QString::fromStdString(kToken), "30"}));
        QVERIFY(guarded.value(2).contains("halvern-skip"));
        // The complete inner command, its own /bin/sh, script and token included, follows as the
        // guard's parameters from index 6 on. The guard can run it as it is, without quoting it
        // again.
        QCOMPARE(guarded.mid(6), words);
    }

    // The rpc transport restarts with net's -r and refuses the rest.
    settings.rpcAuth = "/etc/halvern/auth";
    // The -r is expected at index 6, directly behind the credentials. The other actions are not
    // built for rpc here; rpcRefusesWhatOnlySshCanDo covers how they are turned down.
    if (Action(action) == Action::Restart)
        QCOMPARE(qt(rpcCommand(request, settings)).mid(0, 7),
                 (QStringList{"net", "rpc", "shutdown", "-S", "lab07",
                              "--authentication-file=/etc/halvern/auth", "-r"}));
}

// An empty text means that rpc can carry out the request. The refusals name the setting or action
// at fault, so that the user knows what calls for ssh.
void TestTransports::rpcRefusesWhatOnlySshCanDo_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("skipInUse");
    QTest::addColumn<QString>("problem");
    QTest::newRow("power-off") << int(Action::PowerOff) << false << "";
    QTest::newRow("restart") << int(Action::Restart) << false << "";
    QTest::newRow("sleep") << int(Action::Sleep) << false << "sleep needs the ssh transport";
    QTest::newRow("log off") << int(Action::LogOff) << false << "log off needs the ssh transport";
    QTest::newRow("power-off with skip-in-use")
        << int(Action::PowerOff) << true << "skip-in-use needs the ssh transport";
    QTest::newRow("restart with skip-in-use")
        << int(Action::Restart) << true << "skip-in-use needs the ssh transport";
    // An abort leaves the PC running, so there is nobody to protect from it. Turning it down
    // because of skip-in-use would leave a pending shutdown in place.
    QTest::newRow("an abort with skip-in-use still cancels") << int(Action::Abort) << true << "";
}

void TestTransports::rpcRefusesWhatOnlySshCanDo()
{
    QFETCH(int, action);
    QFETCH(bool, skipInUse);
    QFETCH(QString, problem);
    PcSettings settings;
    settings.transport = Transport::Rpc;
    settings.skipInUse = skipInUse;
    QCOMPARE(QString::fromStdString(rpcRequestProblem(timed(Action(action), 60), settings)),
             problem);
}

// The numbers are seconds from the start at which a further notice is shown. The first notice at
// second 0 is not in the list, so an empty list means that there is no repeat.
void TestTransports::warningsInStages_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QList<long>>("after");
    QTest::newRow("now") << 0 << QList<long>{};
    QTest::newRow("1 min: the first notice is the last") << 60 << QList<long>{};
    QTest::newRow("5 min: 1 minute before") << 300 << QList<long>{240};
    // The 541 seconds are rounded up to 600 first. From there the stages are 600 - 300 = 300 and
    // 600 - 60 = 540; ten minutes before the end is second 0, which the first notice already
    // covers.
    QTest::newRow("9 min 1 s are 10 min: 5 and 1 before") << 541 << QList<long>{300, 540};
    // From eleven minutes the earliest stage appears too: 660 - 600 = 60, 660 - 300 = 360 and 660
    // - 60 = 600. The results have to come in rising order, since the lists are compared element
    // by element.
    QTest::newRow("11 min: 10, 5 and 1 before") << 660 << QList<long>{60, 360, 600};
    QTest::newRow("an hour") << 3600 << QList<long>{3000, 3300, 3540};
}

void TestTransports::warningsInStages()
{
    QFETCH(int, seconds);
    QFETCH(QList<long>, after);
    // These are the same times that noticeScriptTakesTheMessageAsAParameter expects, joined with
    // blanks, as the script's second parameter. A change to the stages has to be made in both
    // tables.
    const std::vector<long> got = warningSeconds(seconds);
    QCOMPARE(QList<long>(got.begin(), got.end()), after);
}

QTEST_GUILESS_MAIN(TestTransports)
#include "TestTransports.moc"
