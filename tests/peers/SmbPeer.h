// A private Samba smbd on 127.0.0.1 that stands in for a remote Windows PC:
// its shutdown and abort scripts are recorders, and its RPC log holds the
// exact countdown, message and force flag each request carried.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

// Use:
//   SmbPeer peer;
//   if (peer.start() != SmbPeer::Start::Running) QSKIP or QFAIL with peer.problem()
//   net rpc shutdown -S lab07 --ipaddress=127.0.0.1 --port=peer.port()
//       --authentication-file=peer.rootAuthFile() ...
//   peer.shutdownRequests() -> {{45, "message", true, false}}
// Every file of the server (passdb, locks, state, cache, pids, sockets, logs)
// lies in its own temporary folder; the account for root exists only in that
// private passdb. The destructor stops smbd, the samba-dcerpcd it started and
// their children by PID.
class SmbPeer {
public:
    enum class Start { Running, CannotRun, Failed };

    // One remote-shutdown request as the server decoded it.
    struct Request {
        int countdown = -1;
        QString message;
        bool force = false;
        bool reboot = false;
    };

    SmbPeer();
    ~SmbPeer();
    SmbPeer(const SmbPeer&) = delete;
    SmbPeer& operator=(const SmbPeer&) = delete;

    Start start();
    QString problem() const { return m_problem; }
    void stop();

    int port() const { return m_port; }
    QString folder() const;
    QString rootAuthFile() const; // root and the right password, mode 600

    // An account in the private passdb for an existing Unix user; it has no
    // remote-shutdown right.
    bool addAccount(const QString& user, const QString& password);
    // Grants or revokes SeRemoteShutdownPrivilege for an account or an alias
    // ("root", "BUILTIN\\Administrators"). From the start root holds it, as
    // does BUILTIN\\Administrators, whose members no login is shown.
    bool setRight(const QString& account, bool granted);
    // Writes an authentication file (mode 600) and returns its path.
    QString writeAuthFile(const QString& name, const QString& user, const QString& password) const;

    QList<Request> shutdownRequests() const; // from the RPC log, oldest first
    int abortRequests() const;
    // The scripts' calls: "uid=0 shutdown msg=... reboot= force=-f", "uid=0 abort".
    QStringList scriptCalls() const;

private:
    bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {});
    QList<pid_t> serverPids() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    QString m_problem;
    QString m_smbd;
    QList<pid_t> m_pids; // smbd, noted once it accepts
    bool m_running = false;
};
