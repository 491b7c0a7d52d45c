// Tests of the commands each transport starts and of how their ends read.
#include "Transports.h"

#include "DesktopNotices.h"
#include "support/ShellWords.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace poweroff;

namespace {

QStringList qt(const std::vector<std::string>& words)
{
    QStringList list;
    for (const std::string& w : words)
        list << QString::fromStdString(w);
    return list;
}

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

Request checkRequest()
{
    Request request;
    request.action = Action::Check;
    request.host = "lab07";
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

// The bare shutdown: no desktop notices, and no report of the PC's MAC address.
PcSettings plainShutdown()
{
    PcSettings settings;
    settings.sshNotify = false;
    settings.wolLearn = false;
    return settings;
}

} // namespace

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
    void rpcArguments_data();
    void rpcArguments();
    void rpcCredentials();
    void outcomes_data();
    void outcomes();
    void checkCommands_data();
    void checkCommands();
    void checkOutcomes_data();
    void checkOutcomes();
};

void TestTransports::sshArguments()
{
    PcSettings settings = plainShutdown();
    settings.sshConfig = "/etc/halvern/ssh_config";
    settings.sshUser = "admin";
    settings.sshConnectTimeout = 7;
    QCOMPARE(qt(sshCommand(powerOff(45, "it's late"), settings)),
             (QStringList{"ssh", "-T", "-o", "BatchMode=yes", "-o", "ConnectTimeout=7", "-F",
                          "/etc/halvern/ssh_config", "-l", "admin", "--", "lab07",
                          "'shutdown' '-P' '--' '+1' 'it'\\''s late'"}));
    QCOMPARE(qt(sshCommand(abortRequest(), plainShutdown())),
             (QStringList{"ssh", "-T", "-o", "BatchMode=yes", "-o", "ConnectTimeout=10", "--",
                          "lab07", "'shutdown' '-c'"}));
}

void TestTransports::sshWordsArriveExactly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain words") << "Going home"
                                 << "";
    QTest::newRow("quotes, $() and ; stay text") << "it's $(reboot); `id` && echo 'x'"
                                                 << "";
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
    QCOMPARE(shellWords(sshRemoteCommand(powerOff(90, text.c_str()), settings)), expected);
}

void TestTransports::sshCountdownInMinutes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("action");
    QTest::newRow("0 is now") << 0 << "now"
                              << "power-off now";
    QTest::newRow("1 second is a whole minute") << 1 << "+1"
                                                << "power-off in 1 min";
    QTest::newRow("60 seconds") << 60 << "+1"
                                << "power-off in 1 min";
    QTest::newRow("61 seconds round up") << 61 << "+2"
                                         << "power-off in 2 min";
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
    QCOMPARE(shellWords(sshRemoteCommand(powerOff(seconds), settings)),
             (QStringList{"shutdown", "-P", "--", time}));
    QCOMPARE(QString::fromStdString(actionText(powerOff(seconds), Transport::Ssh)), action);
}

void TestTransports::noticeScriptTakesTheMessageAsAParameter_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("sudo");
    QTest::addColumn<QStringList>("parameters");
    const QString message = "-r it's $(reboot); `halt` \"x\" \\ *";
    QTest::newRow("five minutes: shown again after four")
        << 300 << false << QStringList{"+5", "240", message};
    QTest::newRow("61 s are two minutes: shown again after one")
        << 61 << false << QStringList{"+2", "60", message};
    QTest::newRow("one minute: the first notice is the last")
        << 60 << false << QStringList{"+1", "0", message};
    QTest::newRow("now: no timer") << 0 << false << QStringList{"now", "0", message};
    QTest::newRow("the prefix comes last, as parameters too")
        << 600 << true << QStringList{"+10", "540", message, "sudo", "-n"};
}

void TestTransports::noticeScriptTakesTheMessageAsAParameter()
{
    QFETCH(int, seconds);
    QFETCH(bool, sudo);
    QFETCH(QStringList, parameters);
    PcSettings settings;
    if (sudo)
        settings.sshPrefix = {"sudo", "-n"};
    const std::string message = parameters.at(2).toStdString();
    const QStringList words =
        shellWords(sshRemoteCommand(powerOff(seconds, message.c_str()), settings));
    QCOMPARE(words.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    QCOMPARE(words.value(3), QString("sh"));
    QCOMPARE(words.mid(4), parameters);
    const QString script = words.value(2);
    QVERIFY(script.contains("shutdown -P -- \"$t\" \"$msg\""));
    // The message is never a part of the script's text, and a login shell of
    // any kind (csh cannot take a line break in quotes) passes it as one word.
    QVERIFY(!script.contains("reboot"));
    QVERIFY(!script.contains('\n'));
}

void TestTransports::noticesOnlyWhereTheyBelong()
{
    PcSettings settings;
    settings.sshPrefix = {"sudo", "-n"};
    // Without a message, the bare shutdown inside the script that reports the
    // PC's MAC address, and no notice.
    const QStringList plain = shellWords(sshRemoteCommand(powerOff(300), settings));
    QCOMPARE(plain.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    QCOMPARE(plain.mid(3), (QStringList{"sh", "sudo", "-n", "shutdown", "-P", "--", "+5"}));
    QVERIFY(!plain.value(2).contains("notice"));
    const QStringList abort = shellWords(sshRemoteCommand(abortRequest(), settings));
    QCOMPARE(abort.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    QCOMPARE(abort.mid(3), (QStringList{"sh", "sudo", "-n"}));
    QVERIFY(abort.value(2).contains("\"$@\" shutdown -c || exit;"));
    QVERIFY(abort.value(2).contains("halvern-notice.timer"));
    settings.sshNotify = false;
    const QStringList message = shellWords(sshRemoteCommand(powerOff(300, "bye"), settings));
    QCOMPARE(message.mid(3),
             (QStringList{"sh", "sudo", "-n", "shutdown", "-P", "--", "+5", "bye"}));
    QVERIFY(!message.value(2).contains("notice"));
    QCOMPARE(shellWords(sshRemoteCommand(abortRequest(), settings)),
             (QStringList{"sudo", "-n", "shutdown", "-c"}));
}

void TestTransports::reportKeepsTheShutdownsStatus_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("exit"); // the stand-in shutdown's; -1: there is none
    QTest::addColumn<int>("status");
    for (const int seconds : {0, 300}) {
        const char* when = seconds ? "later" : "now";
        QTest::addRow("%s, accepted", when) << seconds << 0 << 0;
        QTest::addRow("%s, refused", when) << seconds << 1 << 1;
        QTest::addRow("%s, shutdown missing", when) << seconds << -1 << 127;
    }
}

void TestTransports::reportKeepsTheShutdownsStatus()
{
    QFETCH(int, seconds);
    QFETCH(int, exit);
    QFETCH(int, status);
    // Only a shutdown stand-in on PATH: no ip, so the report says nothing,
    // and the script's status is the shutdown's alone.
    QTemporaryDir dir;
    if (exit >= 0) {
        QFile standIn(dir.filePath("shutdown"));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.write("#!/bin/sh\necho \"$*\" > \"$0.called\"\nexit " + QByteArray::number(exit) +
                      "\n");
        standIn.close();
        standIn.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    PcSettings settings;
    settings.sshNotify = false;
    QProcess sh;
    QProcessEnvironment env;
    env.insert("PATH", dir.path());
    env.insert("SSH_CLIENT", "192.0.2.1 50000 22");
    sh.setProcessEnvironment(env);
    sh.start("/bin/sh",
             {"-c", QString::fromStdString(sshRemoteCommand(powerOff(seconds), settings))});
    QVERIFY(sh.waitForFinished());
    QCOMPARE(sh.exitCode(), status);
    if (exit >= 0) {
        QFile called(dir.filePath("shutdown.called"));
        QVERIFY(called.open(QIODevice::ReadOnly));
        QCOMPARE(called.readAll(), QByteArray(seconds ? "-P -- +5\n" : "-P -- now\n"));
    }
}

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
    QTest::newRow("no graphical session") << false << "halvern-notice end\n"
                                          << "; no desktop session";
    QTest::newRow("notify-send missing")
        << false << "halvern-notice missing notify-send\nhalvern-notice end\n"
        << "; message not shown: notify-send missing";
    QTest::newRow("loginctl missing") << false << "halvern-notice missing loginctl\n"
                                      << "; message not shown: loginctl missing";
    QTest::newRow("no report at all") << false << "something else\n"
                                      << "; message not shown: no report from the PC";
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
    QCOMPARE(QString::fromStdString(noticeReport(output.toStdString(), abort)), report);
    ChildResult child;
    child.started = true;
    child.exitCode = 0;
    child.output = output.toStdString();
    const Request request = abort ? abortRequest() : powerOff(300, "bye");
    const QString action = abort ? "abort" : "power-off in 5 min";
    QCOMPARE(QString::fromStdString(sshOutcome(request, child, 30, true).line),
             "lab07: " + action + " requested" + report);
    QCOMPARE(QString::fromStdString(sshOutcome(request, child, 30, false).line),
             "lab07: " + action + " requested");
}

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
    QTest::newRow("message starting with a dash stays the comment")
        << false << 5 << "-r" << false
        << QStringList{"net", "rpc", "shutdown", "-S", "lab07",
                       auth,  "-t",  "5",        "-f", "--comment=-r"};
    QTest::newRow("abort") << true << 0 << QString() << false
                           << QStringList{"net", "rpc", "abortshutdown", "-S", "lab07", auth};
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
    const Request request =
        abort ? abortRequest() : powerOff(seconds, message.isNull() ? nullptr : text.c_str());
    QCOMPARE(qt(rpcCommand(request, settings)), expected);

    settings.rpcAddress = "127.0.0.1";
    settings.rpcPort = 4455;
    const QStringList withAddress = qt(rpcCommand(request, settings));
    QCOMPARE(withAddress.mid(5, 2), (QStringList{"--ipaddress=127.0.0.1", "--port=4455"}));
}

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
    chmod(auth.c_str(), 0644);
    QVERIFY(QString::fromStdString(rpcSettingsProblem(settings)).contains("group or others"));
    chmod(auth.c_str(), 0640);
    QVERIFY(QString::fromStdString(rpcSettingsProblem(settings)).contains("group or others"));
    chmod(auth.c_str(), 0600);
    QCOMPARE(QString::fromStdString(rpcSettingsProblem(settings)), QString());
    settings.rpcAuth.clear();
    settings.rpcKerberos = true;
    QCOMPARE(QString::fromStdString(rpcSettingsProblem(settings)), QString());
}

void TestTransports::outcomes_data()
{
    QTest::addColumn<bool>("rpc");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("ssh done") << false << true << false << 0 << "" << 0
                              << "lab07: power-off in 1 min requested";
    QTest::newRow("ssh connection refused")
        << false << true << false << 255
        << "ssh: connect to host 127.0.0.1 port 1: Connection refused\n"
        << 1 << "lab07: not reachable: Connection refused";
    QTest::newRow("ssh key refused")
        << false << true << false << 255 << "root@127.0.0.1: Permission denied (publickey).\n"
        << 1 << "lab07: refused: Permission denied (publickey).";
    QTest::newRow("ssh remote shutdown missing")
        << false << true << false << 127 << "bash: line 1: shutdown: command not found\n"
        << 1 << "lab07: refused: bash: line 1: shutdown: command not found";
    QTest::newRow("ssh remote failure without words")
        << false << true << false << 1 << "" << 1
        << "lab07: refused: remote shutdown ended with status 1";
    QTest::newRow("ssh killed at the time limit")
        << false << true << true << -1 << "" << 1
        << "lab07: not reachable: no answer within 30 s, ssh stopped";
    QTest::newRow("ssh missing on this machine")
        << false << false << false << -1 << "" << 1
        << "lab07: could not start ssh: No such file or directory";
    QTest::newRow("rpc done") << true << true << false << 0
                              << "Shutdown of remote machine succeeded\n"
                              << 0 << "lab07: power-off in 45 s requested";
    QTest::newRow("rpc connection refused")
        << true << true << false << 255
        << "Could not connect to server lab07\nConnection failed: NT_STATUS_CONNECTION_REFUSED\n"
        << 1 << "lab07: not reachable: Connection refused (NT_STATUS_CONNECTION_REFUSED)";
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
    child.signal = timedOut ? 9 : 0;
    child.output = output.toStdString();
    const Outcome outcome =
        rpc ? rpcOutcome(powerOff(45), child, 30) : sshOutcome(powerOff(45), child, 30);
    QCOMPARE(QString::fromStdString(outcome.line), line);
    QCOMPARE(outcome.status, status);
}

void TestTransports::checkCommands_data()
{
    QTest::addColumn<QStringList>("prefix");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("no prefix: only look for shutdown")
        << QStringList{} << QStringList{"command", "-v", "shutdown"};
    QTest::newRow("sudo lists, runs nothing")
        << QStringList{"sudo", "-n"} << QStringList{"sudo", "-n", "-l", "shutdown"};
    QTest::newRow("sudo by path with its own options")
        << QStringList{"/usr/bin/sudo", "-n", "-u", "root"}
        << QStringList{"/usr/bin/sudo", "-n", "-u", "root", "-l", "shutdown"};
    QTest::newRow("a prefix that is not sudo is not run")
        << QStringList{"doas", "-n"} << QStringList{"command", "-v", "shutdown"};
}

void TestTransports::checkCommands()
{
    QFETCH(QStringList, prefix);
    QFETCH(QStringList, words);
    PcSettings settings;
    for (const QString& word : prefix)
        settings.sshPrefix.push_back(word.toStdString());
    QCOMPARE(shellWords(sshRemoteCommand(checkRequest(), settings)), words);
    settings.rpcAuth = "/etc/halvern/auth";
    QCOMPARE(qt(rpcCommand(checkRequest(), settings)),
             (QStringList{"net", "rpc", "info", "-S", "lab07",
                          "--authentication-file=/etc/halvern/auth"}));
}

void TestTransports::checkOutcomes_data()
{
    QTest::addColumn<bool>("rpc");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("ssh ready") << false << "" << 0 << "/usr/sbin/shutdown\n" << 0 << "lab07: ready";
    QTest::newRow("ssh ready through sudo") << false << "sudo -n" << 0 << "/usr/sbin/shutdown\n"
                                            << 0 << "lab07: ready";
    QTest::newRow("ssh with a prefix that is not checked")
        << false << "doas -n" << 0 << "" << 0 << "lab07: ready; ssh-prefix not checked";
    QTest::newRow("ssh key refused")
        << false << "" << 255 << "root@127.0.0.1: Permission denied (publickey).\n"
        << 1 << "lab07: login refused: Permission denied (publickey).";
    QTest::newRow("ssh host key unknown")
        << false << "" << 255 << "Host key verification failed.\n"
        << 1 << "lab07: login refused: Host key verification failed.";
    QTest::newRow("ssh connection refused")
        << false << "" << 255 << "ssh: connect to host 127.0.0.1 port 1: Connection refused\n"
        << 1 << "lab07: not reachable: Connection refused";
    QTest::newRow("sudo without a rule for shutdown")
        << false << "sudo -n" << 1 << "" << 1 << "lab07: sudo may not run shutdown";
    QTest::newRow("sudo that wants a password")
        << false << "sudo -n" << 1 << "sudo: a password is required\n"
        << 1 << "lab07: sudo may not run shutdown: sudo: a password is required";
    QTest::newRow("sudo missing on the PC")
        << false << "sudo -n" << 127 << "bash: line 1: sudo: command not found\n"
        << 1 << "lab07: refused: bash: line 1: sudo: command not found";
    QTest::newRow("shutdown not on the PATH")
        << false << "" << 1 << "" << 1 << "lab07: refused: shutdown not found on the PC";
    QTest::newRow("rpc ready") << true << "" << 0 << "Domain Name: HALVERN\n"
                               << 0 << "lab07: ready";
    QTest::newRow("rpc wrong password")
        << true << "" << 255
        << "Could not connect to server lab07\nThe username or password was not correct.\n"
           "Connection failed: NT_STATUS_LOGON_FAILURE\n"
        << 1
        << "lab07: login refused: Logon failure: wrong user name or password "
           "(NT_STATUS_LOGON_FAILURE)";
    QTest::newRow("rpc access denied is no word on the shutdown right")
        << true << "" << 255 << "result was: WERR_ACCESS_DENIED\n"
        << 1 << "lab07: login refused: Access denied (WERR_ACCESS_DENIED)";
    QTest::newRow("rpc connection refused")
        << true << "" << 255
        << "Could not connect to server lab07\nConnection failed: NT_STATUS_CONNECTION_REFUSED\n"
        << 1 << "lab07: not reachable: Connection refused (NT_STATUS_CONNECTION_REFUSED)";
}

void TestTransports::checkOutcomes()
{
    QFETCH(bool, rpc);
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
    child.output = output.toStdString();
    const Outcome outcome = rpc ? rpcOutcome(checkRequest(), child, 30)
                                : sshCheckOutcome(checkRequest(), settings, child);
    QCOMPARE(QString::fromStdString(outcome.line), line);
    QCOMPARE(outcome.status, status);
}

QTEST_GUILESS_MAIN(TestTransports)
#include "TestTransports.moc"
