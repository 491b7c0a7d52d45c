// The loopback sshd with recording stand-ins behind it.
#include "SshPeer.h"

#include "Loopback.h"

#include <QDateTime>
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

// The first lines of every stand-in: its name, and its call recorded under
// folder/calls as PC, user, bus, name, arguments.
QByteArray recordPrelude(const QString& folder)
{
    return "#!/bin/sh\n"
           "name=${0##*/}\n"
           "rec=" +
           folder.toUtf8() +
           "/calls/$(/bin/date +%s%N)-$$\n"
           "printf '%s\\0' \"$HALVERN_PC\" \"$HALVERN_AS\" \"$DBUS_SESSION_BUS_ADDRESS\" \"$name\" "
           "\"$@\" > \"$rec.tmp\" && /bin/mv \"$rec.tmp\" \"$rec.rec\"\n";
}

// One word for the remote POSIX shell.
QString shellQuoted(const QString& word)
{
    QString quoted = word;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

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
    for (const char* sub : {"bin", "calls", "commands", "sys-class-net"})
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
    // writes PC, user, bus, its name and its arguments, NUL-separated, one
    // file per call (renamed into place so that a reader never sees half a
    // record). sudo's stand-in then answers for shutdown as real sudo 1.9
    // does under its rule (sudo-rule: nopasswd, password or none) and runs
    // the rest of its words through the stand-ins. shutdown's stand-in,
    // called by a user other than root without sudo, is refused as logind
    // refuses it unless can-power-off says yes; else it ends as shutdown-end
    // says (see ShutdownEnd).
    const QByteArray d = dir.toUtf8();
    const QByteArray standIn =
        recordPrelude(dir) +
        "login_uid=0 login_name=root\n"
        "[ -f " +
        d + "/login-user ] && read -r login_uid login_name < " + d +
        "/login-user\n"
        "logind_refusal='Failed to power off system via logind: Interactive authentication "
        "required.'\n"
        // The sshd process of this session: the nearest ancestor named sshd,
        // never the listening server.
        "session_sshd() {\n"
        "  p=$$; server=; read -r server < " +
        d +
        "/sshd.pid\n"
        "  while [ \"$p\" -gt 1 ]; do\n"
        "    read -r c < /proc/$p/comm\n"
        "    [ \"$c\" = sshd ] && [ \"$p\" != \"$server\" ] && { echo $p; return; }\n"
        "    read -r _ _ _ p _ < /proc/$p/stat\n"
        "  done\n"
        "}\n"
        "if [ \"$name\" = sudo ]; then\n"
        "  rule=nopasswd; [ -f " +
        d + "/sudo-rule ] && read -r rule < " + d +
        "/sudo-rule\n"
        // A shim that takes sudo's place: it drops sudo's options (and their
        // values) and runs the rest.
        "  if [ \"$rule\" = drops-options ]; then\n"
        "    while [ $# -gt 0 ] && [ \"${1#-}\" != \"$1\" ]; do\n"
        "      case $1 in -u|-g|-C|-h|-p|-r|-t|-U|-D|-R|-T) shift ;; esac\n"
        "      shift\n"
        "    done\n"
        "    HALVERN_SUDO=yes; export HALVERN_SUDO\n"
        "    [ $# -gt 0 ] && exec \"$@\"\n"
        "    exit 0\n"
        "  fi\n"
        "  list=0\n"
        "  while [ $# -gt 0 ] && [ \"${1#-}\" != \"$1\" ]; do\n"
        "    case $1 in\n"
        "    --) shift; break ;;\n"
        "    -l) list=$((list + 1)) ;;\n"
        "    -ll) list=$((list + 2)) ;;\n"
        "    -u|-g|-C|-h|-p|-r|-t|-U|-D) shift ;;\n"
        "    esac\n"
        "    shift\n"
        "  done\n"
        // The user's entries as sudo 1.9.13 lists them, and whether one of
        // them needs no password, which lets the user list them without one.
        "  case $rule in\n"
        "  nopasswd) entries='root|!authenticate|/usr/sbin/shutdown' ;;\n"
        "  password) entries='root|authenticate|/usr/sbin/shutdown' ;;\n"
        "  none) entries='root|!authenticate|/usr/bin/apt' ;;\n"
        "  password-for-all) entries='ALL|authenticate|ALL root|!authenticate|/usr/bin/apt' ;;\n"
        "  esac\n"
        "  case $entries in *'|!authenticate|'*) listable=yes ;; *) listable= ;; esac\n"
        "  if [ \"$list\" -gt 0 ]; then\n"
        "    [ -n \"$listable\" ] || { echo 'sudo: a password is required' >&2; exit 1; }\n"
        "    if [ $# -eq 0 ]; then\n"
        "      printf 'Matching Defaults entries for %s on %s:\\n    env_reset, "
        "secure_path=/usr/sbin\\\\:/usr/bin\\\\:/sbin\\\\:/bin\\n\\n' \"$login_name\" "
        "\"$HALVERN_PC\"\n"
        "      printf 'User %s may run the following commands on %s:\\n' \"$login_name\" "
        "\"$HALVERN_PC\"\n"
        "      for e in $entries; do\n"
        "        runas=${e%%|*} rest=${e#*|}; options=${rest%%|*} command=${rest#*|}\n"
        "        if [ \"$list\" -gt 1 ]; then\n"
        "          printf '\\nSudoers entry:\\n    RunAsUsers: %s\\n    Options: %s\\n    "
        "Commands:\\n\\t%s\\n' \"$runas\" \"$options\" \"$command\"\n"
        "        else\n"
        "          tag=; [ \"$options\" = '!authenticate' ] && tag='NOPASSWD: '\n"
        "          printf '    (%s) %s%s\\n' \"$runas\" \"$tag\" \"$command\"\n"
        "        fi\n"
        "      done\n"
        "      exit 0\n"
        "    fi\n"
        "    case \" $entries\" in\n"
        "    *'|ALL'*|*\"|/usr/sbin/$1\"*|*\"|/usr/bin/$1\"*) ;;\n"
        "    *) exit 1 ;;\n"
        "    esac\n"
        "    p=/usr/sbin/$1; [ \"$1\" = apt ] && p=/usr/bin/apt\n"
        "    shift\n"
        "    echo \"$p${*:+ $*}\"\n"
        "    exit 0\n"
        "  fi\n"
        "  [ \"$1\" = /usr/sbin/shutdown ] && { shift; set -- shutdown \"$@\"; }\n"
        // A rule for shutdown alone: sudo asks a password for anything else.
        "  if [ \"$rule\" = shutdown-only ] && [ \"$1\" != shutdown ]; then\n"
        "    echo 'sudo: a password is required' >&2; exit 1\n"
        "  fi\n"
        "  if [ \"$1\" = shutdown ]; then\n"
        "    case $rule in\n"
        "    none)\n"
        "      echo \"Sorry, user $login_name is not allowed to execute '/usr/sbin/$*' "
        "as root on $HALVERN_PC.\" >&2\n"
        "      exit 1 ;;\n"
        "    password|password-for-all) echo 'sudo: a password is required' >&2; exit 1 ;;\n"
        "    esac\n"
        "  fi\n"
        "  HALVERN_SUDO=yes\n"
        "  export HALVERN_SUDO\n"
        "  [ $# -gt 0 ] && exec \"$@\"\n"
        "  exit 0\n"
        "fi\n"
        "if [ \"$name\" = shutdown ]; then\n"
        "  if [ \"$login_uid\" != 0 ] && [ -z \"$HALVERN_SUDO\" ]; then\n"
        "    answer=; [ -f " +
        d + "/can-power-off ] && read -r answer < " + d +
        "/can-power-off\n"
        "    [ \"$answer\" = yes ] || { echo \"$logind_refusal\" >&2; exit 1; }\n"
        "  fi\n"
        "  end=; [ -f " +
        d + "/shutdown-end ] && read -r end < " + d +
        "/shutdown-end\n"
        "  case $end in\n"
        "  fails) echo \"$logind_refusal\" >&2; exit 1 ;;\n"
        "  echoes-and-fails) printf '%s\\n' \"$@\" >&2; echo \"$logind_refusal\" >&2; exit 1 ;;\n"
        "  says-and-accepts) echo 'Failed to set wall message, ignoring: Access denied' >&2 ;;\n"
        // Accepted; the PC goes down a moment later, while the session's
        // output is still open, and takes the session's sshd with it.
        "  cuts) s=$(session_sshd); [ -n \"$s\" ] && { /bin/sleep 0.3; kill -9 \"$s\"; } & ;;\n"
        // Accepted; then the PC answers nothing more while the session stays
        // open, until the client goes (at most 30 s).
        "  hangs) s=$(session_sshd); [ -n \"$s\" ] && { i=0; while [ $i -lt 300 ] && "
        "kill -0 \"$s\" 2>/dev/null; do /bin/sleep 0.1; i=$((i+1)); done; } & ;;\n"
        "  esac\n"
        // logind's record of a pending shutdown, in the PC's own /run.
        "  g=/run/systemd/shutdown/scheduled\n"
        "  for w in \"$@\"; do\n"
        "    case $w in\n"
        "    -c) /bin/rm -f \"$g\" ;;\n"
        "    +[0-9]*) /bin/mkdir -p /run/systemd/shutdown && printf 'USEC=%s\\nWARN_WALL=1\\n"
        "MODE=%s\\n' \"$(( ($(/bin/date +%s) + ${w#+} * 60) * 1000000 ))\" "
        "\"$( [ \"$1\" = -r ] && echo reboot || echo poweroff)\" > \"$g\"; break ;;\n"
        "    esac\n"
        "  done\n"
        "  exit 0\n"
        "fi\n"
        "exit 0\n";
    for (const char* name :
         {"shutdown", "sudo", "poweroff", "reboot", "halt", "systemctl", "init", "telinit"}) {
        if (!writeFile(dir + "/bin/" + name, standIn, kExecutable)) {
            m_problem = "cannot write the stand-ins";
            return Start::Failed;
        }
    }
    // id answers for the login user (login-user: UID NAME, root when
    // missing); it records nothing, as it changes nothing.
    const QByteArray id = "#!/bin/sh\n"
                          "u=0 n=root\n"
                          "[ -f " +
                          d + "/login-user ] && read -r u n < " + d +
                          "/login-user\n"
                          "case \"$*\" in\n"
                          "-u) echo \"$u\" ;;\n"
                          "-un) echo \"$n\" ;;\n"
                          "*) echo \"uid=$u($n) gid=$u($n) groups=$u($n)\" ;;\n"
                          "esac\n";
    if (!writeFile(dir + "/bin/id", id, kExecutable)) {
        m_problem = "cannot write the stand-ins";
        return Start::Failed;
    }
    // sshd's forced command: record the command as sent, then let a shell
    // parse it as a remote PC's shell would, with only stand-ins on PATH.
    // A PC that is off answers nothing: ssh's own words for it, and nothing
    // recorded. A canned answer stands for whatever else a PC may say: its
    // bytes (%TOKEN% the call's token, the word after 'sh') and its status,
    // in place of running the command.
    const QByteArray recorder =
        "#!/bin/sh\n"
        "off=" +
        d +
        "/off/$HALVERN_PC\n"
        "if [ -f \"$off\" ]; then\n"
        "  n=; read -r n < \"$off\"\n"
        "  case $n in\n"
        "  1) /bin/rm -f \"$off\" ;;\n"
        "  [0-9]*) echo $((n - 1)) > \"$off\" ;;\n"
        "  esac\n"
        "  echo \"ssh: connect to host $HALVERN_PC port 22: No route to host\" >&2\n"
        "  exit 255\n"
        "fi\n"
        "rec=" +
        d +
        "/commands/$(/bin/date +%s%N)-$$\n"
        "printf '%s\\0%s' \"$HALVERN_PC\" \"$SSH_ORIGINAL_COMMAND\" > "
        "\"$rec.tmp\" && /bin/mv \"$rec.tmp\" \"$rec.rec\"\n"
        "if [ -f " +
        d +
        "/canned ]; then\n"
        "  tok=$(printf '%s' \"$SSH_ORIGINAL_COMMAND\" | "
        "/bin/sed -n \"s/^'[^']*' '[^']*' '.*' 'sh' '\\([0-9a-f]\\{32\\}\\)'.*/\\1/p\")\n"
        "  /bin/sed \"s/%TOKEN%/$tok/g\" " +
        d +
        "/canned\n"
        "  code=0; [ -f " +
        d + "/canned-exit ] && read -r code < " + d +
        "/canned-exit\n"
        "  exit \"$code\"\n"
        "fi\n"
        "PATH=" +
        d +
        "/bin\n"
        "export PATH\n"
        "exec /bin/sh -c \"$SSH_ORIGINAL_COMMAND\"\n";
    const QByteArray stub =
        "#!/bin/sh\necho 'this is a stand-in inside the Halvern test peer' >&2\nexit 1\n";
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
    for (const char* path :
         {"/usr/bin/systemctl",   "/bin/systemctl",   "/usr/sbin/shutdown", "/sbin/shutdown",
          "/usr/sbin/poweroff",   "/sbin/poweroff",   "/usr/sbin/reboot",   "/sbin/reboot",
          "/usr/sbin/halt",       "/sbin/halt",       "/usr/bin/loginctl",  "/bin/loginctl",
          "/usr/bin/systemd-run", "/bin/systemd-run", "/usr/sbin/runuser",  "/sbin/runuser",
          "/usr/bin/su",          "/bin/su",          "/usr/bin/sudo",      "/usr/bin/notify-send",
          "/usr/sbin/ip",         "/sbin/ip",         "/usr/bin/ip",        "/bin/ip",
          "/usr/sbin/ethtool",    "/sbin/ethtool",    "/usr/bin/busctl",    "/bin/busctl"}) {
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.isEmpty() && !targets.contains(real))
            targets << real;
    }
    QString script;
    for (const QString& target : targets)
        script += "mount --bind '" + dir + "/systemctl-stub' '" + target + "' && ";
    // The PCs' network interfaces, as the remote side reads them, are the
    // peer's own folder: what it reports comes from setInterfaces().
    const bool fakeNetwork = QFileInfo("/sys/class/net").isDir();
    if (fakeNetwork) {
        writeFile(dir + "/sys-class-net/.halvern-peer", "the PCs' interfaces of the test peer\n");
        script += "mount --bind '" + dir + "/sys-class-net' /sys/class/net && ";
    }
    // The PCs' /run is the peer's own too: what the remote side records
    // there (logind's pending shutdown, Halvern's postponements) stays in it.
    QDir().mkpath(dir + "/run/sshd");
    writeFile(dir + "/run/.halvern-peer", "the PCs' /run of the test peer\n");
    script += "mount --bind '" + dir + "/run' /run && ";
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
    if (!QFileInfo::exists(root + "/run/.halvern-peer")) {
        m_problem = "the peer's mount namespace does not cover /run; stopped it";
        stop();
        return Start::Failed;
    }
    if (fakeNetwork && !QFileInfo::exists(root + "/sys/class/net/.halvern-peer")) {
        m_problem = "the peer's mount namespace does not cover /sys/class/net; stopped it";
        stop();
        return Start::Failed;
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

QStringList SshPeer::callTexts() const
{
    QStringList result;
    for (const Call& call : calls())
        result.append(call.pc + u':' + call.words.join(u'|'));
    std::sort(result.begin(), result.end());
    return result;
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
        call.user = QString::fromUtf8(fields.value(1));
        call.bus = QString::fromUtf8(fields.value(2));
        for (int i = 3; i < fields.size(); ++i)
            call.words << QString::fromUtf8(fields[i]);
        result << call;
    }
    return result;
}

QList<SshPeer::Call> SshPeer::callsOf(const QString& program) const
{
    QList<Call> result;
    for (const Call& call : calls()) {
        if (call.words.value(0) == program)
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

QString SshPeer::runtimeFolder(int uid) const
{
    return folder() + "/desktop/run/" + QString::number(uid);
}

void SshPeer::setDesktop(const QList<Session>& sessions, bool withNotifySend)
{
    removeDesktop();
    const QString dir = folder();
    QDir().mkpath(dir + "/desktop/run");
    QByteArray table;
    // The idle hint went on at a moment fixed now, as logind's is: a guard
    // that takes its time reading the sessions still sees the same minutes.
    const qint64 setAt = QDateTime::currentSecsSinceEpoch();
    for (const Session& session : sessions) {
        table += session.id.toUtf8() + " " + QByteArray::number(session.uid) + " " +
                 session.user.toUtf8() + " " + session.type.toUtf8() + " " +
                 session.sessionClass.toUtf8() + " " + QByteArray::number(session.idleMinutes) +
                 " " + (session.remote ? "yes" : "no") + " " +
                 QByteArray::number(
                     session.idleMinutes < 0 ? 0 : setAt - qint64(session.idleMinutes) * 60 - 5) +
                 "\n";
        QDir().mkpath(runtimeFolder(session.uid));
    }
    writeFile(dir + "/desktop/sessions", table);
    const QByteArray d = dir.toUtf8();
    // Only the forms the tool uses are answered; anything else fails loudly.
    // Only the forms the tool uses are answered; anything else fails
    // loudly. The table is read with awk, which takes lines of any length;
    // desktop/list-sessions, when a test writes it, is list-sessions'
    // answer as it is.
    const QByteArray loginctl =
        recordPrelude(dir) + "table=" + d +
        "/desktop/sessions\n"
        "case \"$1 $2\" in\n"
        "'list-sessions --no-legend')\n"
        "  [ $# -eq 2 ] || { echo \"loginctl stand-in: unexpected arguments: $*\" >&2; exit 1; }\n"
        "  [ -f " +
        d + "/desktop/list-sessions ] && exec /bin/cat " + d +
        "/desktop/list-sessions\n"
        "  exec /usr/bin/awk '{ printf \"%10s %5s %-8s %-6s %s\\n\", $1, $2, $3, \"seat0\", "
        "\"tty\" $1 }' \"$table\" ;;\n"
        "'show-session '*)\n"
        "  sid=$2; shift 2; props=; value=\n"
        "  while [ $# -gt 0 ]; do\n"
        "    case $1 in\n"
        "    -p) props=\"$props $2\"; shift ;;\n"
        "    --value) value=yes ;;\n"
        "    *) echo \"loginctl stand-in: unexpected arguments: $*\" >&2; exit 1 ;;\n"
        "    esac\n"
        "    shift\n"
        "  done\n"
        // logind's order of the properties, whatever the order of -p; the
        // idle hint's time in microseconds of the wall clock.
        "  exec /usr/bin/awk -v sid=\"$sid\" -v props=\" $props \" -v value=\"$value\" "
        "-v now=\"$(/bin/date +%s)\" '\n"
        "    $1 == sid \"\" {\n"
        "      found = 1; hint = \"no\"; since = (now - 3600) * 1000000\n"
        "      if ($6 >= 0) { hint = \"yes\"; since = $8 * 1000000 }\n"
        "      v[\"Name\"] = $3; v[\"Remote\"] = $7; v[\"Type\"] = $4; v[\"Class\"] = $5\n"
        "      v[\"IdleHint\"] = hint; v[\"IdleSinceHint\"] = sprintf(\"%.0f\", since)\n"
        "      n = split(\"Name Remote Type Class IdleHint IdleSinceHint\", order, \" \")\n"
        "      for (i = 1; i <= n; i++)\n"
        "        if (index(props, \" \" order[i] \" \"))\n"
        "          print (value ? \"\" : order[i] \"=\") v[order[i]]\n"
        "      exit\n"
        "    }\n"
        "    END { if (!found) { printf \"Failed to get session: No session %c%s%c known\\n\", "
        "39, sid, 39 > \"/dev/stderr\"; exit 1 } }' \"$table\" ;;\n"
        "'terminate-session '*) exit 0 ;;\n"
        "\"show-user $2\")\n"
        "  if [ \"$*\" = \"show-user $2 -p RuntimePath --value\" ]; then\n"
        "    echo \"" +
        d +
        "/desktop/run/$2\"; exit 0\n"
        "  fi ;;\n"
        "esac\n"
        "echo \"loginctl stand-in: unexpected arguments: $*\" >&2\n"
        "exit 1\n";
    const QByteArray runuser =
        recordPrelude(dir) + "if [ \"$1\" != -u ] || [ \"$3\" != -- ] || [ $# -lt 4 ]; then\n"
                             "  echo 'runuser stand-in: expected -u USER -- COMMAND' >&2; exit 1\n"
                             "fi\n"
                             "HALVERN_AS=$2\n"
                             "export HALVERN_AS\n"
                             "shift 3\n"
                             "exec \"$@\"\n";
    // A notice id as a server gives it: the replaced one for -r, else a new one.
    // With --wait and an action, the user's answer (setNoticeAnswer()) is
    // the action chosen at once; without one the notice is closed.
    const QByteArray notifySend =
        recordPrelude(dir) +
        "print= id=$$ wait= action=\n"
        "while [ $# -gt 0 ]; do\n"
        "  case $1 in\n"
        "  -p) print=yes ;;\n"
        "  -r) id=$2; shift ;;\n"
        "  --wait) wait=yes ;;\n"
        "  --action=*) action=${1#--action=}; action=${action%%=*} ;;\n"
        "  --) break ;;\n"
        "  esac\n"
        "  shift\n"
        "done\n"
        "[ -n \"$print\" ] && echo \"$id\"\n"
        "a=" +
        d +
        "/desktop/answer-$HALVERN_AS\n"
        "if [ -n \"$wait\" ] && [ -n \"$action\" ] && [ -f \"$a\" ]; then\n"
        "  read -r chosen < \"$a\"\n"
        "  [ \"$chosen\" = \"$action\" ] && echo \"$action\"\n"
        "fi\n"
        "exit 0\n";
    // Tools of every PC that change nothing outside the peer's own folders.
    const QByteArray real = "#!/bin/sh\nexec /bin/${0##*/} \"$@\"\n";
    const QByteArray date = recordPrelude(dir) + "exec /bin/date \"$@\"\n";
    const QByteArray systemdRun = recordPrelude(dir) + "exit 0\n";
    writeFile(dir + "/bin/loginctl", loginctl, kExecutable);
    writeFile(dir + "/bin/runuser", runuser, kExecutable);
    writeFile(dir + "/bin/systemd-run", systemdRun, kExecutable);
    writeFile(dir + "/bin/date", date, kExecutable);
    for (const char* name : {"sleep", "mkdir", "rm"})
        writeFile(dir + "/bin/" + name, real, kExecutable);
    if (withNotifySend)
        writeFile(dir + "/bin/notify-send", notifySend, kExecutable);
}

void SshPeer::setNoticeAnswer(const QString& user, const QString& action)
{
    const QString file = folder() + "/desktop/answer-" + user;
    QFile::remove(file);
    if (!action.isEmpty())
        writeFile(file, action.toUtf8() + "\n");
}

QByteArray SshPeer::pcRunFile(const QString& path) const
{
    return readFile(folder() + "/run/" + path);
}

void SshPeer::setPcRunFile(const QString& path, const QByteArray& content) const
{
    const QString file = folder() + "/run/" + path;
    QDir().mkpath(QFileInfo(file).path());
    writeFile(file, content);
}

void SshPeer::setSessionListing(const QByteArray& listing)
{
    QFile::remove(folder() + "/desktop/list-sessions");
    if (!listing.isNull())
        writeFile(folder() + "/desktop/list-sessions", listing);
}

void SshPeer::removeDesktop()
{
    for (const char* name :
         {"loginctl", "runuser", "systemd-run", "notify-send", "date", "sleep", "mkdir", "rm"})
        QFile::remove(folder() + "/bin/" + name);
    QDir(folder() + "/desktop").removeRecursively();
}

QString SshPeer::interfaceName(const QString& pc)
{
    return "eth-" + pc;
}

void SshPeer::setInterfaces(const QMap<QString, QByteArray>& addresses)
{
    removeInterfaces();
    const QString dir = folder();
    for (auto it = addresses.begin(); it != addresses.end(); ++it) {
        const QString interface = dir + "/sys-class-net/" + interfaceName(it.key());
        QDir().mkpath(interface);
        writeFile(interface + "/address", it.value());
    }
    // Only the one form the remote script uses is answered, as ip answers it.
    const QByteArray ip =
        recordPrelude(dir) +
        "if [ $# -eq 3 ] && [ \"$1\" = route ] && [ \"$2\" = get ]; then\n"
        "  printf '%s dev %s src 127.0.0.1 uid 0 \\n    cache \\n' \"$3\" "
        "\"eth-$HALVERN_PC\"\n"
        "  exit 0\n"
        "fi\n"
        // ... and the form that lists the interface's IPv4
        // address, when setInterfaceAddress() gave one.
        "if [ \"$*\" = \"-o -4 addr show dev eth-$HALVERN_PC\" ]; then\n"
        "  f=" +
        dir.toUtf8() +
        "/ipv4-$HALVERN_PC\n"
        "  [ -f \"$f\" ] || exit 0\n"
        "  read -r n < \"$f\"\n"
        "  printf '2: %s    inet %s scope global %s\\\\       valid_lft forever "
        "preferred_lft forever\\n' \"eth-$HALVERN_PC\" \"$n\" \"eth-$HALVERN_PC\"\n"
        "  exit 0\n"
        "fi\n"
        "echo \"ip stand-in: unexpected arguments: $*\" >&2\n"
        "exit 1\n";
    writeFile(dir + "/bin/ip", ip, kExecutable);
}

void SshPeer::setInterfaceAddress(const QString& pc, const QString& net)
{
    writeFile(folder() + "/ipv4-" + pc, net.toUtf8() + "\n");
}

void SshPeer::setWakeTools(const QStringList& names)
{
    for (const char* name : {"wakeonlan", "etherwake", "python3"})
        QFile::remove(folder() + "/bin/" + name);
    // They only record, and the PCs that are off wake: nothing leaves the peer.
    for (const QString& name : names)
        writeFile(folder() + "/bin/" + name,
                  recordPrelude(folder()) + "/bin/rm -f " + folder().toUtf8() + "/off/*\nexit 0\n",
                  kExecutable);
}

void SshPeer::removeInterfaces()
{
    QFile::remove(folder() + "/bin/ip");
    for (const QString& name : QDir(folder()).entryList({"ipv4-*"}, QDir::Files))
        QFile::remove(folder() + "/" + name);
    const QDir net(folder() + "/sys-class-net");
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(net.filePath(name)).removeRecursively();
}

void SshPeer::setSudoRule(SudoRule rule)
{
    const char* word = "nopasswd\n";
    switch (rule) {
    case SudoRule::NoPassword:
        break;
    case SudoRule::Password:
        word = "password\n";
        break;
    case SudoRule::None:
        word = "none\n";
        break;
    case SudoRule::PasswordForAll:
        word = "password-for-all\n";
        break;
    case SudoRule::DropsOptions:
        word = "drops-options\n";
        break;
    case SudoRule::ShutdownOnly:
        word = "shutdown-only\n";
        break;
    }
    writeFile(folder() + "/sudo-rule", word);
}

void SshPeer::setShutdownEnd(ShutdownEnd end)
{
    const char* word = "";
    switch (end) {
    case ShutdownEnd::Accepts:
        break;
    case ShutdownEnd::AcceptsThenCuts:
        word = "cuts";
        break;
    case ShutdownEnd::AcceptsThenHangs:
        word = "hangs";
        break;
    case ShutdownEnd::SaysErrorAndAccepts:
        word = "says-and-accepts";
        break;
    case ShutdownEnd::Fails:
        word = "fails";
        break;
    case ShutdownEnd::EchoesAndFails:
        word = "echoes-and-fails";
        break;
    }
    writeFile(folder() + "/shutdown-end", QByteArray(word) + "\n");
}

void SshPeer::setLoginUser(int uid, const QString& name)
{
    writeFile(folder() + "/login-user", QByteArray::number(uid) + " " + name.toUtf8() + "\n");
}

void SshPeer::setCanPowerOff(const QString& answer)
{
    const QString busctl = folder() + "/bin/busctl";
    QFile::remove(folder() + "/can-power-off");
    QFile::remove(busctl);
    if (answer.isEmpty())
        return;
    writeFile(folder() + "/can-power-off", answer.toUtf8() + "\n");
    // Only the one call the check makes is answered, in busctl's own format.
    writeFile(busctl,
              recordPrelude(folder()) +
                  "if [ \"$*\" = 'call org.freedesktop.login1 /org/freedesktop/login1 "
                  "org.freedesktop.login1.Manager CanPowerOff' ]; then\n"
                  "  read -r answer < " +
                  folder().toUtf8() +
                  "/can-power-off\n"
                  "  echo \"s \\\"$answer\\\"\"\n"
                  "  exit 0\n"
                  "fi\n"
                  "echo \"busctl stand-in: unexpected arguments: $*\" >&2\n"
                  "exit 1\n",
              kExecutable);
}

void SshPeer::setCannedAnswer(const QByteArray& output, int exitCode)
{
    writeFile(folder() + "/canned", output);
    writeFile(folder() + "/canned-exit", QByteArray::number(exitCode) + "\n");
}

void SshPeer::setPoweredOff(const QStringList& pcs, int sessions)
{
    QDir(folder() + "/off").removeRecursively();
    QDir().mkpath(folder() + "/off");
    for (const QString& pc : pcs)
        writeFile(folder() + "/off/" + pc,
                  sessions > 0 ? QByteArray::number(sessions) + "\n" : QByteArray("off\n"));
}

void SshPeer::resetPc()
{
    for (const char* name : {"sudo-rule", "shutdown-end", "login-user", "canned", "canned-exit"})
        QFile::remove(folder() + "/" + name);
    setPoweredOff({});
    setCanPowerOff({});
    for (const char* path : {"/run/halvern", "/run/systemd"})
        QDir(folder() + path).removeRecursively();
}

QString SshPeer::fireTimer(const Call& systemdRun) const
{
    const int end = systemdRun.words.indexOf("--");
    if (systemdRun.words.value(0) != "systemd-run" || end < 0 || end + 1 >= systemdRun.words.size())
        return "not a systemd-run call with a command: " + systemdRun.words.join(' ');
    QStringList command{"/usr/bin/env"};
    for (const QString& word : systemdRun.words.mid(1, end - 1)) {
        if (word.startsWith("--setenv="))
            command << word.mid(int(qstrlen("--setenv=")));
    }
    for (const QString& word : systemdRun.words.mid(end + 1)) {
        QString unescaped;
        for (int i = 0; i < word.size(); ++i) {
            if (word[i] != '$') {
                unescaped += word[i];
            } else if (i + 1 < word.size() && word[i + 1] == '$') {
                unescaped += '$';
                ++i;
            } else {
                return "systemd would expand the lone $ at " + QString::number(i) + " of " + word;
            }
        }
        command << unescaped;
    }
    QString remote;
    for (const QString& word : command)
        remote += (remote.isEmpty() ? "" : " ") + shellQuoted(word);
    QProcess ssh;
    ssh.setProcessChannelMode(QProcess::MergedChannels);
    ssh.start("ssh", {"-F", sshConfigPath(), "--", systemdRun.pc, remote});
    if (!ssh.waitForFinished(30000) || ssh.exitStatus() != QProcess::NormalExit ||
        ssh.exitCode() != 0)
        return "the timer's command failed: " + QString::fromLocal8Bit(ssh.readAll());
    return {};
}
