// The loopback sshd with recording stand-ins behind it.
#include "SshPeer.h"

#include "Loopback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        return false;
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString findProgram(const QString& name)
{
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
}

// Files, oldest first, of a folder whose names begin with a nanosecond stamp.
QStringList recordFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList({"*.rec"}, QDir::Files);
    std::sort(names.begin(), names.end());
    for (QString& name : names)
        name = folder + "/" + name;
    return names;
}

} // namespace

SshPeer::SshPeer(const QStringList& pcNames) : m_pcNames(pcNames) {}

SshPeer::~SshPeer()
{
    stop();
}

QString SshPeer::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QString SshPeer::sshConfigPath() const
{
    return folder() + "/ssh_config";
}

QString SshPeer::clientKeyPath() const
{
    return folder() + "/client_key";
}

QString SshPeer::strangerKeyPath() const
{
    return folder() + "/stranger_key";
}

bool SshPeer::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_problem = program + " " + arguments.join(' ') +
                    " failed: " + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

SshPeer::Start SshPeer::start()
{
    const QString sshd = findProgram("sshd");
    const QString keygen = findProgram("ssh-keygen");
    const QString unshare = findProgram("unshare");
    if (geteuid() != 0) {
        m_problem = "the ssh peer needs root (a private mount namespace and sshd logins as root)";
        return Start::CannotRun;
    }
    if (sshd.isEmpty() || keygen.isEmpty() || findProgram("ssh").isEmpty() || unshare.isEmpty()) {
        m_problem = "the ssh peer needs sshd, ssh, ssh-keygen and unshare (scripts/setup --test "
                    "installs them)";
        return Start::CannotRun;
    }
    {
        // Without a private mount namespace the stand-in for systemctl cannot
        // be put in place, and the peer must not run at all.
        QProcess probe;
        probe.start(unshare, {"--mount", "--propagation", "private", "/bin/true"});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0) {
            m_problem = "this machine gives no private mount namespace (unshare --mount): " +
                        QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
            return Start::CannotRun;
        }
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/halvern-sshpeer-XXXXXX");
    if (!m_dir->isValid()) {
        m_problem = "no temporary folder";
        return Start::Failed;
    }
    const QString dir = m_dir->path();
    // sshd as root insists on its privilege separation folder.
    QDir().mkpath("/run/sshd");
    for (const char* sub : {"bin", "calls", "commands"})
        QDir().mkpath(dir + "/" + sub);

    for (const QString& key :
         {QString("host_key"), QString("client_key"), QString("stranger_key")}) {
        if (!run(keygen,
                 {"-q", "-t", "ed25519", "-N", "", "-C", "halvern-test", "-f", dir + "/" + key}))
            return Start::Failed;
    }
    const QByteArray hostKey = readFile(dir + "/host_key.pub").trimmed();
    const QList<QByteArray> hostKeyParts = hostKey.split(' ');
    if (hostKeyParts.size() < 2 ||
        !writeFile(dir + "/known_hosts",
                   "halvern-peer " + hostKeyParts[0] + " " + hostKeyParts[1] + "\n") ||
        !writeFile(dir + "/authorized_keys", readFile(dir + "/client_key.pub"))) {
        m_problem = "cannot write the peer's keys";
        return Start::Failed;
    }

    // The stand-in behind every command name the remote side may reach: it
    // writes PC, its name and its arguments, NUL-separated, one file per call
    // (renamed into place so that a reader never sees half a record).
    // sudo's stand-in then runs the rest of its words through the stand-ins.
    const QByteArray standIn = "#!/bin/sh\n"
                               "name=${0##*/}\n"
                               "rec=" +
                               dir.toUtf8() +
                               "/calls/$(/bin/date +%s%N)-$$\n"
                               "printf '%s\\0' \"$HALVERN_PC\" \"$name\" \"$@\" > \"$rec.tmp\" && "
                               "/bin/mv \"$rec.tmp\" \"$rec.rec\"\n"
                               "if [ \"$name\" = sudo ]; then\n"
                               "  while [ $# -gt 0 ] && [ \"${1#-}\" != \"$1\" ]; do shift; done\n"
                               "  [ $# -gt 0 ] && exec \"$@\"\n"
                               "fi\n"
                               "exit 0\n";
    for (const char* name :
         {"shutdown", "sudo", "poweroff", "reboot", "halt", "systemctl", "init", "telinit"}) {
        if (!writeFile(dir + "/bin/" + name, standIn, kExecutable)) {
            m_problem = "cannot write the stand-ins";
            return Start::Failed;
        }
    }
    // sshd's forced command: record the command as sent, then let a shell
    // parse it as a remote PC's shell would, with only stand-ins on PATH.
    const QByteArray recorder = "#!/bin/sh\n"
                                "rec=" +
                                dir.toUtf8() +
                                "/commands/$(/bin/date +%s%N)-$$\n"
                                "printf '%s\\0%s' \"$HALVERN_PC\" \"$SSH_ORIGINAL_COMMAND\" > "
                                "\"$rec.tmp\" && /bin/mv \"$rec.tmp\" \"$rec.rec\"\n"
                                "PATH=" +
                                dir.toUtf8() +
                                "/bin\n"
                                "export PATH\n"
                                "exec /bin/sh -c \"$SSH_ORIGINAL_COMMAND\"\n";
    const QByteArray stub =
        "#!/bin/sh\necho 'systemctl is a stand-in inside the Halvern test peer' >&2\nexit 1\n";
    if (!writeFile(dir + "/recorder", recorder, kExecutable) ||
        !writeFile(dir + "/systemctl-stub", stub, kExecutable)) {
        m_problem = "cannot write the recorder";
        return Start::Failed;
    }

    m_port = freeLoopbackPort();
    if (m_port == 0) {
        m_problem = "no free port on 127.0.0.1";
        return Start::Failed;
    }
    const QByteArray config = "ListenAddress 127.0.0.1:" + QByteArray::number(m_port) +
                              "\n"
                              "HostKey " +
                              dir.toUtf8() +
                              "/host_key\n"
                              "PidFile " +
                              dir.toUtf8() +
                              "/sshd.pid\n"
                              "AuthorizedKeysFile " +
                              dir.toUtf8() +
                              "/authorized_keys\n"
                              "PermitRootLogin prohibit-password\n"
                              "PubkeyAuthentication yes\n"
                              "PasswordAuthentication no\n"
                              "KbdInteractiveAuthentication no\n"
                              "UsePAM no\n"
                              "StrictModes no\n"
                              "AcceptEnv HALVERN_PC\n"
                              // Debian's bash reads the user's .bashrc for every
                              // ssh command unless it is nested; a heavy one
                              // would slow every call down.
                              "SetEnv SHLVL=1\n"
                              "PermitUserEnvironment no\n"
                              "AllowTcpForwarding no\n"
                              "X11Forwarding no\n"
                              "PrintMotd no\n"
                              "MaxStartups 400\n"
                              "LogLevel ERROR\n"
                              "ForceCommand " +
                              dir.toUtf8() + "/recorder\n";
    if (!writeFile(dir + "/sshd_config", config)) {
        m_problem = "cannot write sshd_config";
        return Start::Failed;
    }
    writeSshConfig(sshConfigPath(), m_port, clientKeyPath());

    // Every file the machine's shutdown commands lead to is covered by the
    // stub inside the server's own mount namespace.
    QStringList targets;
    for (const char* path : {"/usr/bin/systemctl", "/bin/systemctl", "/usr/sbin/shutdown",
                             "/sbin/shutdown", "/usr/sbin/poweroff", "/sbin/poweroff",
                             "/usr/sbin/reboot", "/sbin/reboot", "/usr/sbin/halt", "/sbin/halt"}) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.isEmpty() && !targets.contains(real))
            targets << real;
    }
    QString script;
    for (const QString& target : targets)
        script += "mount --bind '" + dir + "/systemctl-stub' '" + target + "' && ";
    script += "exec '" + sshd + "' -D -e -f '" + dir + "/sshd_config'";

    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(dir + "/sshd.log");
    m_server.start(unshare, {"--mount", "--propagation", "private", "/bin/sh", "-c", script});
    if (!m_server.waitForStarted(5000)) {
        m_problem = "cannot start unshare: " + m_server.errorString();
        return Start::Failed;
    }

    // Until the port accepts; a server that ended tells why in its log.
    bool accepting = false;
    for (int i = 0; i < 100 && !accepting && m_server.state() == QProcess::Running; ++i) {
        accepting = loopbackPortAccepts(m_port);
        if (!accepting)
            QThread::msleep(50);
    }
    if (!accepting) {
        m_problem = "sshd did not start: " + QString::fromLocal8Bit(readFile(dir + "/sshd.log"));
        stop();
        return Start::Failed;
    }
    // The server's own view of the files must be the stub, else it runs no test.
    const QString root = QString("/proc/%1/root").arg(m_server.processId());
    for (const QString& target : targets) {
        if (readFile(root + target) != stub) {
            m_problem = "the peer's mount namespace does not cover " + target + "; stopped it";
            stop();
            return Start::Failed;
        }
    }
    return Start::Running;
}

void SshPeer::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

void SshPeer::writeSshConfig(const QString& path, int port, const QString& identityFile) const
{
    QByteArray config = "# Aliases of the Halvern test PCs, all on the loopback sshd.\n";
    for (const QString& name : m_pcNames) {
        config += "Host " + name.toUtf8() +
                  "\n"
                  "    HostName 127.0.0.1\n"
                  "    SetEnv HALVERN_PC=" +
                  name.toUtf8() + "\n";
    }
    config += "Host *\n"
              "    Port " +
              QByteArray::number(port) +
              "\n"
              "    User root\n"
              "    IdentityFile " +
              identityFile.toUtf8() +
              "\n"
              "    IdentitiesOnly yes\n"
              "    BatchMode yes\n"
              "    StrictHostKeyChecking yes\n"
              "    HostKeyAlias halvern-peer\n"
              "    UserKnownHostsFile " +
              folder().toUtf8() +
              "/known_hosts\n"
              "    GlobalKnownHostsFile /dev/null\n"
              // The default post-quantum key exchange costs about 0.3 s of
              // CPU per call, which proves nothing here.
              "    KexAlgorithms curve25519-sha256\n"
              "    ControlMaster no\n"
              "    ControlPath none\n"
              "    LogLevel ERROR\n";
    writeFile(path, config);
}

void SshPeer::writePoweroffIni(const QString& folder, const QByteArray& extraLines) const
{
    writeFile(folder + "/poweroff.ini", "# The PCs of this test are aliases on a loopback sshd.\n"
                                        "transport = ssh\n"
                                        "ssh-config = " +
                                            sshConfigPath().toUtf8() +
                                            "\n"
                                            "time-limit = 30\n" +
                                            extraLines);
}

QList<SshPeer::Call> SshPeer::calls() const
{
    QList<Call> result;
    for (const QString& file : recordFiles(folder() + "/calls")) {
        QByteArray content = readFile(file);
        if (content.endsWith('\0'))
            content.chop(1);
        const QList<QByteArray> fields = content.split('\0');
        Call call;
        call.pc = QString::fromUtf8(fields.value(0));
        for (int i = 1; i < fields.size(); ++i)
            call.words << QString::fromUtf8(fields[i]);
        result << call;
    }
    return result;
}

bool SshPeer::waitForCalls(int count, int timeoutMs) const
{
    for (int waited = 0; recordFiles(folder() + "/calls").size() < count; waited += 20) {
        if (waited >= timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

QList<QPair<QString, QString>> SshPeer::originalCommands() const
{
    QList<QPair<QString, QString>> result;
    for (const QString& file : recordFiles(folder() + "/commands")) {
        const QByteArray content = readFile(file);
        const int split = content.indexOf('\0');
        result << qMakePair(QString::fromUtf8(content.left(split)),
                            QString::fromUtf8(content.mid(split + 1)));
    }
    return result;
}

void SshPeer::clearRecords() const
{
    for (const char* sub : {"/calls", "/commands"}) {
        for (const QString& file : recordFiles(folder() + sub))
            QFile::remove(file);
    }
}
