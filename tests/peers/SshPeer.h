// A private OpenSSH server on 127.0.0.1 that stands in for remote POSIX PCs:
// it records the commands the shutdown tool sends and runs them only against
// recording stand-ins, never a real shutdown.
#pragma once

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Use:
//   SshPeer peer({"lab01", "lab02"});
//   START_PEER(peer)                              // peers/StartPeer.h
//   peer.writePoweroffIni(dataFolder);            // beside data/poweroff
//   ... start data/poweroff -f -k -t 45 -m "..." \\lab01 and wait for it ...
//   QCOMPARE(peer.calls().at(0).words, (QStringList{"shutdown", "-P", "--", "+1", "..."}));
// The destructor stops the server by its PID, also when a test fails.
//
// Every PC name is an ssh_config alias (Host NAME) for 127.0.0.1 at the
// server's port, with its own host key alias and known_hosts, a client key,
// batch mode and strict host key checking; the alias sends the PC name along
// (SetEnv HALVERN_PC) so that each recorded call names its PC.
//
// Safety: the server runs in a private mount namespace in which systemctl (and
// so shutdown, poweroff, reboot, halt), loginctl, systemd-run, runuser, su,
// sudo and notify-send are bind-mounted over by a stand-in that does nothing;
// its ForceCommand records SSH_ORIGINAL_COMMAND and runs it with a PATH that
// holds only recording stand-ins (shutdown, sudo, poweroff, reboot, halt,
// systemctl, and with setDesktop() loginctl, runuser, systemd-run, notify-send
// and date). start() checks the namespace before it reports Running.
//
// The server also sees a /sys/class/net of its own (a folder of the peer
// bound over it), and ip and ethtool are covered by the stub: nothing on the
// remote side can change the machine's network, and /sys/class/net shows only
// the interfaces the test gives the PCs. With
// setInterfaces() the remote side has an ip stand-in that answers "ip route
// get ADDRESS" with the PC's interface eth-PC, whose address file holds the
// given MAC.
//
// Without setDesktop() the PCs are servers without desktop tools. With it,
// loginctl reports the given sessions, runuser runs its command "as" the user
// (HALVERN_AS, recorded with every call), notify-send prints a notice id for
// -p, systemd-run only records (fireTimer() runs a recorded timer's command as
// systemd would), and date is the real one. loginctl answers show-session's
// properties (Name, Class, Type, Remote, IdleHint, IdleSinceHint) as logind
// gives them, and records terminate-session.
class SshPeer {
public:
    enum class Start { Running, CannotRun, Failed };

    // One call of a stand-in on the remote side.
    struct Call {
        QString pc;        // the PC name the tool connected to
        QStringList words; // the stand-in's name, then its arguments exactly as received
        QString user;      // the user runuser ran it as; empty for the login user
        QString bus;       // DBUS_SESSION_BUS_ADDRESS it ran with, if any
    };

    // A login session that the stand-in loginctl reports.
    struct Session {
        QString id;   // "2", "c1"
        int uid = 0;  // its runtime folder is runtimeFolder(uid)
        QString user; // "alice"
        QString type; // "x11", "wayland", "tty"
        // logind's idle hint: -1 off (active), else on since that many minutes.
        int idleMinutes = -1;
        QString sessionClass = QStringLiteral("user"); // "user", "greeter", ...
        bool remote = false;                           // an ssh login
    };

    explicit SshPeer(const QStringList& pcNames);
    ~SshPeer();
    SshPeer(const SshPeer&) = delete;
    SshPeer& operator=(const SshPeer&) = delete;

    // Starts sshd on a free port and waits until it accepts. CannotRun: this
    // machine lacks what the peer needs (root, sshd, unshare); problem() says what.
    Start start();
    QString problem() const { return m_problem; }
    void stop();

    int port() const { return m_port; }
    QString folder() const;
    QString sshConfigPath() const; // the aliases of the PC names
    QString clientKeyPath() const;
    QString strangerKeyPath() const; // a key the server does not know

    // Writes poweroff.ini into folder: ssh transport through sshConfigPath(),
    // then extraLines (for example "ssh-prefix = sudo -n\n").
    void writePoweroffIni(const QString& folder, const QByteArray& extraLines = {}) const;

    // Writes an ssh_config like sshConfigPath() to path, with another port
    // and/or key, for tests of refusals.
    void writeSshConfig(const QString& path, int port, const QString& identityFile) const;

    // Gives every PC of the peer the desktop tools and sessions (see above);
    // withNotifySend false leaves notify-send out. removeDesktop() takes them away.
    void setDesktop(const QList<Session>& sessions, bool withNotifySend = true);
    // With setDesktop(): loginctl list-sessions answers listing as it is (a
    // null listing: the sessions' own lines again).
    void setSessionListing(const QByteArray& listing);
    void removeDesktop();
    QString runtimeFolder(int uid) const;
    // With setDesktop(): the action that user chooses at once in a notice
    // that offers it and waits (notify-send --action=NAME=... --wait); an
    // empty action, or none set, closes such notices without a choice.
    void setNoticeAnswer(const QString& user, const QString& action);
    // A file of the PCs' /run (the peer's own), for example
    // "systemd/shutdown/scheduled", where the stand-in shutdown keeps the
    // pending shutdown as logind does; empty when missing.
    QByteArray pcRunFile(const QString& path) const;
    void setPcRunFile(const QString& path, const QByteArray& content) const;

    // Gives the PCs named in addresses an interface interfaceName(PC) whose
    // /sys/class/net/IFACE/address holds the given bytes (a MAC and a line
    // break, or anything a test wants the remote side to read), and the ip
    // stand-in that names it as the route back. removeInterfaces() takes
    // both away.
    void setInterfaces(const QMap<QString, QByteArray>& addresses);
    void removeInterfaces();
    static QString interfaceName(const QString& pc);
    // With setInterfaces(): the IPv4 ADDRESS/PREFIX ("10.1.2.7/24") that the
    // ip stand-in lists for pc's interface (ip -o -4 addr show dev IFACE).
    void setInterfaceAddress(const QString& pc, const QString& net);

    // Gives the PCs the named wake-up tools among wakeonlan, etherwake and
    // python3, as stand-ins that only record their arguments and wake the
    // PCs of setPoweredOff(); an empty list leaves them none of the three.
    void setWakeTools(const QStringList& names);

    // The sudoers rules that the stand-in sudo keeps for the login user,
    // with the words of sudo 1.9.13 under -n: NoPassword lets shutdown run
    // without a password; Password wants one for it ("sudo: a password is
    // required"), its only rule; None has a password-free rule for another
    // command only, and refuses shutdown ("Sorry, user NAME is not allowed
    // to execute '...' as root on PC."); PasswordForAll lets every command
    // run with a password, beside a password-free rule for another command;
    // ShutdownOnly is the guide's rule "NOPASSWD: /usr/sbin/shutdown", under
    // which shutdown runs as under NoPassword and anything else ("sudo -n
    // /bin/sh -c ...") is refused with "sudo: a password is required".
    // sudo -l and -ll list them as sudo does (without a password only where
    // one rule needs none). DropsOptions is no sudo but a shim in its place
    // that drops sudo's options (with their values) and runs the rest.
    // Other commands run through sudo whatever the rule, but under
    // ShutdownOnly.
    enum class SudoRule { NoPassword, Password, None, PasswordForAll, DropsOptions, ShutdownOnly };
    void setSudoRule(SudoRule rule);
    // true: SudoRule::None, false: SudoRule::NoPassword.
    void setSudoRefusesShutdown(bool refuses)
    {
        setSudoRule(refuses ? SudoRule::None : SudoRule::NoPassword);
    }

    // How the stand-in shutdown ends once it may run (as root, through sudo,
    // or for a user whose logind answer is yes):
    enum class ShutdownEnd {
        Accepts,             // exit 0, nothing said
        AcceptsThenCuts,     // exit 0, then the session's sshd is killed while it is open
        AcceptsThenHangs,    // exit 0, then the session stays open without a word
        SaysErrorAndAccepts, // "Failed to set wall message, ignoring: ...", exit 0
        Fails,               // logind's refusal, exit 1
        EchoesAndFails,      // its arguments one a line, then logind's refusal (all on
                             // standard error, in this order), exit 1
    };
    void setShutdownEnd(ShutdownEnd end);

    // The user the session runs as, as id says it (root, uid 0, by default).
    // For another user shutdown is refused with logind's words ("Failed to
    // power off system via logind: Interactive authentication required.")
    // unless setCanPowerOff("yes").
    void setLoginUser(int uid, const QString& name);

    // Gives the PCs busctl, whose logind answers CanPowerOff with answer
    // ("yes", "challenge", "no", "na") as busctl prints it: s "challenge".
    // Empty: no busctl.
    void setCanPowerOff(const QString& answer);

    // Every PC answers every command with output and exitCode in place of
    // running it, as a PC whose shell says something else may; %TOKEN% in
    // output is the call's token (the word after 'sh'). The call is still
    // recorded among originalCommands().
    void setCannedAnswer(const QByteArray& output, int exitCode = 0);

    // The PCs that are off answer nothing (ssh: "No route to host", status
    // 255) and record nothing, until a wake-up tool of setWakeTools() runs,
    // or, with sessions, for that many sessions (as a PC woken by packets
    // that the stand-in does not see: the look before them finds it off).
    void setPoweredOff(const QStringList& pcs, int sessions = 0);

    // Back to a PC that a root login may power off: no sudo rule but
    // NoPassword, shutdown Accepts, root, no busctl, no pending shutdown, no
    // canned answer, every PC on.
    void resetPc();

    // Runs the command of a recorded systemd-run timer call on its PC as the
    // timer's service would: the --setenv variables set, "$$" turned into "$"
    // as systemd does (a lone "$" would have been expanded, and is an error
    // here). Returns why it could not, or an empty text.
    QString fireTimer(const Call& systemdRun) const;

    // Every stand-in call so far, oldest first.
    QList<Call> calls() const;
    // Those of one stand-in program ("shutdown", "systemd-run", ...).
    QList<Call> callsOf(const QString& program) const;
    // The same as "pc:word|word|...", sorted: tools that run side by side
    // record in any order.
    QStringList callTexts() const;
    // Waits until at least count stand-in calls are recorded (for tools that
    // were started without waiting for them); false after timeoutMs.
    bool waitForCalls(int count, int timeoutMs = 30000) const;
    // SSH_ORIGINAL_COMMAND of every session so far, oldest first, with its PC.
    QList<QPair<QString, QString>> originalCommands() const;
    void clearRecords() const;

private:
    bool run(const QString& program, const QStringList& arguments);

    QStringList m_pcNames;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_problem;
};
