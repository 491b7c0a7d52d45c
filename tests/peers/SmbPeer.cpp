// The loopback smbd with recording shutdown scripts.
#include "SmbPeer.h"

#include "Loopback.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <signal.h>
#include <unistd.h>

namespace {

// Runs a private smbd on a loopback port and reads back what it was asked to do. start() checks
// what the machine offers, writes the configuration and the recorder script into a temporary
// folder, registers root, launches the daemon and waits for its port; the account, right and query
// methods then work on that folder. Decoded requests come from the RPC log, script calls from one
// small file per call. stop() ends the noted processes and their children, and does nothing unless
// the daemon was launched. Failures in run() and start() leave their reason in m_problem.
bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

// A file that cannot be opened reads as empty, which the callers treat as "nothing there": a
// vanished process, an absent PID file or a log not yet written.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The given folders replace the search of PATH, which may lack the sbin ones. The result is empty
// when none of them has the program.
QString findProgram(const QString& name)
{
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
}

bool alive(pid_t pid)
{
    const QByteArray stat = readFile(QString("/proc/%1/stat").arg(pid));
    // The process name stands in parentheses and may itself contain spaces or a ')', so the last
    // one is the anchor. In "1234 (smbd) S 1" it is at index 10 and the state letter at 12. Z, a
    // zombie, counts as dead, since no signal can end it and stop() would wait for it in vain.
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

// The children of pid, from /proc.
QList<pid_t> childrenOf(pid_t pid)
{
    QList<pid_t> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t candidate = entry.toInt(&number);
        if (!number)
            continue;
        const QByteArray stat = readFile("/proc/" + entry + "/stat");
        const int close = stat.lastIndexOf(')');
        // Behind the name come the state and the parent's PID, so "S 1 ..." yields 1 as field 1. A
        // process that ended since the listing has an empty stat and is skipped. Grandchildren are
        // not found.
        if (close > 0 && stat.mid(close + 2).split(' ').value(1).toInt() == pid)
            children << candidate;
    }
    return children;
}

const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

SmbPeer::SmbPeer() = default;

SmbPeer::~SmbPeer()
{
    // Runs before the members are destroyed, so the server is stopped before m_dir removes the
    // folder it works in.
    stop();
}

QString SmbPeer::folder() const
{
    // Empty until start() has made the folder, so paths built on it mean something only after
    // that.
    return m_dir ? m_dir->path() : QString();
}

QString SmbPeer::rootAuthFile() const
{
    return folder() + "/root.auth";
}

bool SmbPeer::run(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    // A program that could not be started also fails the wait. The exit code is looked at last
    // because it is valid only after a normal exit. The merged channels put the program's error
    // output into the message below.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_problem = program + " " + arguments.join(' ') +
                    " failed: " + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

SmbPeer::Start SmbPeer::start()
{
    m_smbd = findProgram("smbd");
    const QString smbpasswd = findProgram("smbpasswd");
    // CannotRun is for what the machine lacks, root or the programs; a step that goes wrong after
    // these checks gives Failed.
    if (geteuid() != 0) {
        m_problem = "the Samba peer needs root (smbd runs the shutdown scripts as root)";
        return Start::CannotRun;
    }
    if (m_smbd.isEmpty() || smbpasswd.isEmpty() || findProgram("net").isEmpty()) {
        m_problem =
            "the Samba peer needs smbd, smbpasswd and net (scripts/setup --test installs them)";
        return Start::CannotRun;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/halvern-smbpeer-XXXXXX");
    const QString dir = m_dir->path();
    for (const char* sub :
         {"private", "lock", "state", "cache", "pid", "ncalrpc", "log", "calls", "binddns"})
        QDir().mkpath(dir + "/" + sub);

    // Samba runs the script as the caller when the caller lacks the
    // remote-shutdown right, and only its exit code decides: the recorder
    // refuses unless it runs as root.
    const QByteArray recorder =
        "#!/bin/sh\n"
        "rec=" +
        dir.toUtf8() +
        "/calls/$(date +%s%N)-$$\n"
        "echo \"uid=$(id -u) $*\" > \"$rec.tmp\" && mv \"$rec.tmp\" \"$rec.rec\"\n"
        "[ \"$(id -u)\" = 0 ]\n";
    // Each call writes a .tmp file and renames it to .rec once complete. scriptCalls() lists only
    // *.rec, so it never picks up a half-written record. The execute bits are added because
    // kPrivate alone gives mode 600.
    if (!writeFile(dir + "/recorder", recorder,
                   kPrivate | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther)) {
        m_problem = "cannot write the recorder";
        return Start::Failed;
    }
    m_port = freeLoopbackPort();
    const QByteArray d = dir.toUtf8();
    // Each directory option points into the temporary folder, which keeps this server apart from
    // an installed Samba. The rpc_srv level of 10 makes the log carry the decoded requests that
    // shutdownRequests() and abortRequests() search for.
    const QByteArray config = "[global]\n"
                              "workgroup = HALVERN\n"
                              "server role = standalone server\n"
                              "interfaces = lo\n"
                              "bind interfaces only = yes\n"
                              "smb ports = " +
                              QByteArray::number(m_port) +
                              "\n"
                              "disable netbios = yes\n"
                              "private dir = " +
                              d +
                              "/private\n"
                              "binddns dir = " +
                              d +
                              "/binddns\n"
                              "lock directory = " +
                              d +
                              "/lock\n"
                              "state directory = " +
                              d +
                              "/state\n"
                              "cache directory = " +
                              d +
                              "/cache\n"
                              "pid directory = " +
                              d +
                              "/pid\n"
                              "ncalrpc dir = " +
                              d +
                              "/ncalrpc\n"
                              "log file = " +
                              d +
                              "/log/log.smbd\n"
                              "log level = 1 rpc_srv:10\n"
                              "passdb backend = tdbsam\n"
                              "load printers = no\n"
                              "printcap name = /dev/null\n"
                              "disable spoolss = yes\n"
                              "shutdown script = " +
                              d +
                              "/recorder shutdown msg=%z reboot=%r force=%f\n"
                              "abort shutdown script = " +
                              d + "/recorder abort\n";
    if (!writeFile(dir + "/smb.conf", config, kPrivate)) {
        m_problem = "cannot write smb.conf";
        return Start::Failed;
    }
    if (!run(smbpasswd, {"-c", dir + "/smb.conf", "-s", "-a", "root"}, "halvern-pw\nhalvern-pw\n"))
        return Start::Failed;
    writeAuthFile("root.auth", "root", "halvern-pw");

    // -l keeps the logs of smbd and of the RPC daemons it starts in the folder.
    if (!run(m_smbd, {"-D", "-s", dir + "/smb.conf", "-l", dir + "/log"}))
        return Start::Failed;
    // Set before the port is known to answer, because stop() returns at once without it and the
    // failure paths below rely on stop() to end the daemon.
    m_running = true;
    bool accepting = false;
    // With -D the launching command returns while the daemon goes on in the background, so its
    // port is polled: 100 tries, 50 ms apart, about five seconds.
    for (int i = 0; i < 100 && !accepting; ++i) {
        accepting = loopbackPortAccepts(m_port);
        if (!accepting)
            QThread::msleep(50);
    }
    m_pids = serverPids();
    if (!accepting) {
        m_problem = "smbd did not accept on port " + QString::number(m_port) + ": " +
                    QString::fromLocal8Bit(readFile(dir + "/log/log.smbd").right(2000));
        stop();
        return Start::Failed;
    }
    // Samba lets root shut down without the right; that it holds the right
    // is what a check can read.
    if (!setRight("root", true)) {
        stop();
        return Start::Failed;
    }
    return Start::Running;
}

QList<pid_t> SmbPeer::serverPids() const
{
    QList<pid_t> pids;
    for (const char* name : {"smbd.pid", "samba-dcerpcd.pid"}) {
        const pid_t pid = readFile(folder() + "/pid/" + name).trimmed().toInt();
        // A stale file must not name somebody else's process.
        if (pid > 0 && readFile(QString("/proc/%1/cmdline").arg(pid)).contains(folder().toUtf8()))
            pids << pid;
    }
    return pids;
}

void SmbPeer::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // The PIDs noted at the start cover PID files that have gone since; the second reading adds a
    // samba-dcerpcd that came up later.
    QList<pid_t> pids = m_pids;
    for (const pid_t pid : serverPids()) {
        if (!pids.contains(pid))
            pids << pid;
    }
    // The loop runs over a copy because its body appends to pids. Children are gathered before any
    // signal is sent: once a parent dies, they get another parent PID and could no longer be found
    // through it.
    for (const pid_t pid : QList<pid_t>(pids))
        pids << childrenOf(pid);
    for (const pid_t pid : pids)
        kill(pid, SIGTERM);
    for (int i = 0; i < 100 && std::any_of(pids.begin(), pids.end(), alive); ++i)
        QThread::msleep(50);
    for (const pid_t pid : pids) {
        if (alive(pid))
            kill(pid, SIGKILL);
    }
    for (int i = 0; i < 100 && std::any_of(pids.begin(), pids.end(), alive); ++i)
        QThread::msleep(50);
}

bool SmbPeer::setRight(const QString& account, bool granted)
{
    return run(findProgram("net"),
               {"-s", folder() + "/smb.conf", "sam", "rights", granted ? "grant" : "revoke",
                account, "SeRemoteShutdownPrivilege"});
}

bool SmbPeer::addAccount(const QString& user, const QString& password)
{
    const QByteArray twice = (password + "\n" + password + "\n").toUtf8();
    return run(findProgram("smbpasswd"), {"-c", folder() + "/smb.conf", "-s", "-a", user}, twice);
}

QString SmbPeer::writeAuthFile(const QString& name, const QString& user,
                               const QString& password) const
{
    const QString path = folder() + "/" + name;
    writeFile(path, ("username = " + user + "\npassword = " + password + "\n").toUtf8(), kPrivate);
    return path;
}

QList<SmbPeer::Request> SmbPeer::shutdownRequests() const
{
    // The decoded request, as the RPC server dumps it:
    //   in: struct initshutdown_Init
    //       ... string : 'the message'
    //       timeout    : 0x0000002d (45)
    //       force_apps : 0x01 (1)
    //       do_reboot  : 0x00 (0)
    QList<Request> requests;
    const QStringList lines =
        QString::fromUtf8(readFile(folder() + "/log/log.rpcd_classic")).split('\n');
    // The closing $ makes the structure name match to the end of the line, so a longer name that
    // merely begins like one of these is not counted.
    static const QRegularExpression start(
        "in: struct (initshutdown_Init|initshutdown_InitEx|winreg_InitiateSystemShutdown(Ex)?)$");
    static const QRegularExpression field("^\\s*(string|timeout|force_apps|do_reboot)\\s*: (.*)$");
    static const QRegularExpression number("\\((\\d+)\\)$");
    for (int i = 0; i < lines.size(); ++i) {
        if (!start.match(lines[i]).hasMatch())
            continue;
        Request request;
        // Looks at no more than the 19 lines after the header and stops at do_reboot, the last
        // field, so the fields of a following request are not mixed in. Fields that are not found
        // keep their defaults, such as a countdown of -1.
        for (int k = i + 1; k < lines.size() && k < i + 20; ++k) {
            const QRegularExpressionMatch m = field.match(lines[k]);
            if (!m.hasMatch())
                continue;
            const QString value = m.captured(2);
            if (m.captured(1) == "string" && value.startsWith('\'')) {
                // Cuts at the last quote, so an apostrophe inside the text survives. For 'the
                // message' that quote is at index 12, and 11 characters are taken from index 1.
                request.message = value.mid(1, value.lastIndexOf('\'') - 1);
            } else if (m.captured(1) != "string") {
                // Takes the decimal in parentheses: "0x0000002d (45)" gives 45.
                const int n = number.match(value).captured(1).toInt();
                if (m.captured(1) == "timeout")
                    request.countdown = n;
                else if (m.captured(1) == "force_apps")
                    request.force = n != 0;
                else {
                    request.reboot = n != 0;
                    break;
                }
            }
        }
        requests << request;
    }
    return requests;
}

int SmbPeer::abortRequests() const
{
    const QString log = QString::fromUtf8(readFile(folder() + "/log/log.rpcd_classic"));
    static const QRegularExpression abort(
        "in: struct (initshutdown_Abort|winreg_AbortSystemShutdown)$",
        QRegularExpression::MultilineOption);
    int count = 0;
    // next() in the loop header is what moves past a match; without it hasNext() would stay true
    // forever.
    for (auto it = abort.globalMatch(log); it.hasNext(); it.next())
        ++count;
    return count;
}

QStringList SmbPeer::scriptCalls() const
{
    QStringList names = QDir(folder() + "/calls").entryList({"*.rec"}, QDir::Files);
    // Names begin with the time in nanoseconds, which has the same number of digits from call to
    // call, so sorting them as text puts the calls in order of time.
    std::sort(names.begin(), names.end());
    QStringList calls;
    for (const QString& name : names)
        calls << QString::fromUtf8(readFile(folder() + "/calls/" + name)).trimmed();
    return calls;
}
