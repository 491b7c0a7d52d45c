// The ansible-playbook call: files first, then the process in a session of
// its own, its callback's lines read as they come.
#include "ansible/AnsiblePlay.h"

#include "SshCommands.h"
#include "ToolMain.h"
#include "WakeOnLan.h"
#include "errors/UserError.h"
#include "poweroff/MacsFile.h"
#include "poweroff/ResultsLog.h"
#include "store/LocalText.h"
#include "store/ToolInput.h"
#include "targets/ExportPcs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stderr kept for the reason of a call that failed as a whole.
constexpr qsizetype kKeptErrors = 64 * 1024;

QString text(const std::string& bytes)
{
    return LocalText::decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QByteArray resource(const QString& name)
{
    // Gives nothing when the resource cannot be opened; writeFolder() turns such an empty file
    // into a failure of the call.
    QFile file(QStringLiteral(":/ansible/engine/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Why a program or file that the call runs or reads may not be trusted:
// another user than this one or root may change it.
QString trustProblem(const QString& path)
{
    struct stat info {};
    // stat follows a symbolic link, so owner and mode are those of the file it leads to. A file of
    // root's with mode 0755 passes; 0775 fails on the group's write bit.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1 cannot be read").arg(path);
    if ((info.st_uid != ::geteuid() && info.st_uid != 0) || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return QStringLiteral("%1 may be changed by other users").arg(path);
    return {};
}

// The last line of what a program said on standard error, cleaned.
QString lastLine(const QByteArray& said)
{
    // Walks backwards past blank lines. The result is empty when nothing was said, and
    // processEnded() then gives its reason without a detail.
    const QList<QByteArray> lines = said.trimmed().split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return text(poweroff::cleanLine(line->trimmed().toStdString(), 400));
    }
    return {};
}

QString python()
{
    // Debian's own interpreter where it is there: a shim in PATH may be slow
    // or lack Ansible's modules.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

AnsiblePlay::Setup AnsiblePlay::setupOf(const poweroff::PcSettings& settings,
                                        const QString& dataFolder)
{
    Setup setup;
    // Made absolute once, so that the paths built from it later do not depend on a working
    // directory.
    setup.dataFolder = QDir(dataFolder).absolutePath();
    setup.program = text(settings.ansiblePlaybook);
    setup.siteInventory = text(settings.ansibleInventory);
    for (const std::string& arg : settings.ansibleArgs)
        setup.args.append(text(arg));
    setup.forks = settings.ansibleForks;
    return setup;
}

bool AnsiblePlay::handles(const poweroff::PcSettings& settings)
{
    return settings.engine == poweroff::Engine::Ansible &&
           settings.transport == poweroff::Transport::Ssh;
}

bool AnsiblePlay::handlesWake(const poweroff::PcSettings& settings)
{
    // A planned host carries a single way to its playbook, so settings with several methods or an
    // interface of their own are not taken. wakeTargetOf() checks the number of ways once more on
    // the finished plan.
    return handles(settings) && settings.wolMethods.size() == 1 && settings.wolInterface.empty();
}

AnsiblePlay::AnsiblePlay(Setup setup, poweroff::Request order, QList<Host> hosts, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_order(std::move(order)),
      m_hosts(std::move(hosts))
{
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setTimerType(Qt::PreciseTimer);
    // The later steps of a stop, after stop() has sent SIGINT and armed the timer with m_graceMs.
    // The first timeout sends SIGTERM and waits half as long again, the second sends SIGKILL. A
    // grace of 4000 ms would mean SIGTERM after 4 s and SIGKILL after 6 s.
    connect(&m_stopTimer, &QTimer::timeout, this, [this] {
        if (!running())
            return;
        if (++m_stopStep == 1) {
            signalGroup(SIGTERM);
            m_stopTimer.start(m_graceMs / 2);
        } else {
            signalGroup(SIGKILL);
        }
    });
}

AnsiblePlay::~AnsiblePlay()
{
    if (running()) {
        // Disconnected first, so that the end of the process does not call processEnded() on an
        // object being destroyed. The hosts still open get no signal; the wait lets the killed
        // process be reaped.
        m_process->disconnect(this);
        signalGroup(SIGKILL);
        m_process->waitForFinished(5000);
    }
}

void AnsiblePlay::start()
{
    // A second launch would plan each host again and start another process.
    if (m_started)
        return;
    m_started = true;
    // Everything is told on the event loop, never from inside start().
    QMetaObject::invokeMethod(this, &AnsiblePlay::launch, Qt::QueuedConnection);
}

// Turns the hosts into planned entries, answers those that need no contact, checks the program and
// the inventory, writes the folder and starts the process. Each early way out goes through
// finish() or endAll(), so finished() is emitted even when no process ran.
void AnsiblePlay::launch()
{
    // One host per PC, named as the inventory names it.
    QStringList names;
    for (const Host& host : m_hosts)
        names.append(host.pc);
    // Halvern's own inventory needs keys made from all the names together. With a site inventory
    // the PC's name is the key, and this table stays empty.
    const QHash<QString, QString> keys = m_setup.siteInventory.isEmpty()
                                             ? ExportPcs::ansibleHostNames(names)
                                             : QHash<QString, QString>();
    QHash<QString, int> plannedOfPc; // the PC's name without regard to case
    for (int i = 0; i < m_hosts.size(); ++i) {
        const Host& host = m_hosts[i];
        // A PC listed twice, in whatever case, is planned once and its result told to each of its
        // indexes. PC1, pc2, pc1 gives two entries, with indexes {0, 2} and {1}. The settings used
        // from here on are those of the first index.
        if (const auto found = plannedOfPc.constFind(host.pc.toLower());
            found != plannedOfPc.constEnd()) {
            m_planned[*found].indexes.append(i);
            continue;
        }
        Planned planned;
        planned.key = m_setup.siteInventory.isEmpty() ? keys.value(host.pc) : host.pc;
        planned.indexes = {i};
        planned.request = m_order;
        planned.request.host = ToolInput::argvBytes(host.pc).toStdString();
        plannedOfPc.insert(host.pc.toLower(), int(m_planned.size()));
        m_planned.append(planned);
    }

    // What the tool refuses before it contacts anything, it refuses here in
    // its own words.
    for (Planned& planned : m_planned) {
        const poweroff::PcSettings& settings = m_hosts[planned.indexes.first()].settings;
        const std::string& pc = planned.request.host;
        if (m_order.action == poweroff::Action::Wake) {
            // When this is false, planWake() has already ended the host with its reason.
            if (!planWake(planned))
                continue;
        } else if (const std::string problem = poweroff::sshSettingsProblem(settings);
                   !problem.empty()) {
            endHost(planned, poweroff::kRefused, pc + ": settings refused: " + problem);
            continue;
        }
        // A site inventory names hosts by pattern; a name with ':' is a port
        // or a range there.
        if (!m_setup.siteInventory.isEmpty() && planned.key.contains(u':')) {
            notStarted(planned,
                       Reason::verbatim(QStringLiteral("%1 cannot be named to Ansible's --limit")
                                            .arg(m_hosts[planned.indexes.first()].pc)));
            continue;
        }
        // The same token goes into the host's variables and, in handle(), into the reading of its
        // answer, so it is made once per planned host and kept.
        planned.token = poweroff::newReportToken();
        if (planned.token.empty())
            endHost(planned, poweroff::kFailed, pc + ": no random bytes for the report token");
    }
    // When each host was answered above, the call ends here, and a missing ansible-playbook is not
    // told as an error.
    bool any = false;
    for (const Planned& planned : std::as_const(m_planned))
        any = any || !planned.ended;
    if (!any) {
        finish();
        return;
    }

    // A setting with a slash is taken as a path; a bare name is looked up in PATH, and stays empty
    // when nothing is found.
    m_programPath = m_setup.program.contains(u'/')
                        ? m_setup.program
                        : QStandardPaths::findExecutable(m_setup.program);
    if (m_programPath.isEmpty() || !QFileInfo(m_programPath).isExecutable()) {
        endAll(
            m_setup.program == u"ansible-playbook"
                ? Reason(kMissingProgram)
                : Reason::verbatim(
                      QStringLiteral("engine = ansible needs ansible-playbook: %1 is not a program")
                          .arg(m_setup.program)));
        return;
    }
    // Both checks come before writeFolder(), so a refused program or inventory leaves no files to
    // remove.
    if (const QString problem = trustProblem(m_programPath); !problem.isEmpty()) {
        endAll(problem);
        return;
    }
    if (!m_setup.siteInventory.isEmpty()) {
        if (const QString problem = trustProblem(m_setup.siteInventory); !problem.isEmpty()) {
            endAll(QStringLiteral("ansible-inventory: ") + problem);
            return;
        }
    }
    // Has to come before the arguments and the environment: it sets m_folder and m_mark, which
    // both use.
    if (const Expected<Done> written = writeFolder(); !written) {
        endAll(written.reason().english());
        return;
    }
    // Events name a host by its inventory key, and handle() finds the planned entry through this
    // table. Ended hosts stay in m_planned, so the positions hold, but get no key here: an event
    // could not change their result.
    for (int i = 0; i < m_planned.size(); ++i) {
        if (!m_planned[i].ended)
            m_plannedOfKey.insert(m_planned[i].key, i);
    }

    const QString inventory = m_setup.siteInventory.isEmpty()
                                  ? m_folder->filePath(QStringLiteral("inventory.yml"))
                                  : m_setup.siteInventory;
    // The @ makes ansible-playbook read the value from a file, which keeps the hosts and their
    // remote commands out of the argument list. The settings' own arguments come after Halvern's,
    // so a -f among them takes the place of the one here, and the playbook comes last.
    const QStringList arguments =
        QStringList{
            QStringLiteral("-i"),      inventory,
            QStringLiteral("-f"),      QString::number(m_setup.forks),
            QStringLiteral("-e"),      u'@' + m_folder->filePath(QStringLiteral("vars.yml")),
            QStringLiteral("--limit"), u'@' + m_folder->filePath(QStringLiteral("limit"))} +
        m_setup.args + QStringList{m_folder->filePath(playbookName())};

    // Starts from the user's environment, so that what ssh needs from it, such as the agent's
    // socket, is still there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QDir::homePath();
    // Ansible's own files of this call stay in its folder.
    env.insert(QStringLiteral("ANSIBLE_HOME"), m_folder->filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), m_folder->filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("ANSIBLE_SSH_CONTROL_PATH_DIR"),
               m_folder->filePath(QStringLiteral("cp")));
    env.insert(QStringLiteral("ANSIBLE_PERSISTENT_CONTROL_PATH_DIR"),
               m_folder->filePath(QStringLiteral("pc")));
    // The user's own value wins, under either name of the variable. Otherwise the usual path has
    // to be spelled out, because Ansible's default lies under ANSIBLE_HOME, which was moved to the
    // private folder above.
    if (!env.contains(QStringLiteral("ANSIBLE_COLLECTIONS_PATH")) &&
        !env.contains(QStringLiteral("ANSIBLE_COLLECTIONS_PATHS")))
        env.insert(QStringLiteral("ANSIBLE_COLLECTIONS_PATH"),
                   home + QStringLiteral("/.ansible/collections:/usr/share/ansible/collections"));
    // Standard output then carries the callback's lines, which readOutput() takes apart, in place
    // of Ansible's usual report.
    env.insert(QStringLiteral("ANSIBLE_STDOUT_CALLBACK"), QStringLiteral("halvern_events"));
    // Setting this replaces Ansible's default, so the usual callback folders are named again after
    // the private one.
    env.insert(
        QStringLiteral("ANSIBLE_CALLBACK_PLUGINS"),
        m_folder->filePath(QStringLiteral("callbacks")) + u':' + home +
            QStringLiteral("/.ansible/plugins/callback:/usr/share/ansible/plugins/callback"));
    env.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
    // A forced colour inherited from the user would win over ANSIBLE_NOCOLOR.
    env.remove(QStringLiteral("ANSIBLE_FORCE_COLOR"));
    // The environment wins over an ansible.cfg that turns retry files on.
    env.insert(QStringLiteral("ANSIBLE_RETRY_FILES_ENABLED"), QStringLiteral("false"));
    // A power-off is sent once: no retry of a connection that ended.
    env.insert(QStringLiteral("ANSIBLE_SSH_RETRIES"), QStringLiteral("0"));
    // No ssh master outlives the call (Ansible's default keeps one a minute).
    if (!env.contains(QStringLiteral("ANSIBLE_SSH_ARGS")))
        env.insert(QStringLiteral("ANSIBLE_SSH_ARGS"), QStringLiteral("-o ControlMaster=no"));
    // AnsibleEvents::read() takes only lines that carry this call's mark, so other output on the
    // same stream is not mistaken for an event.
    env.insert(QStringLiteral("HALVERN_EVENTS_MARK"), QString::fromLatin1(m_mark));
    // Ansible refuses a locale that is not installed; the PCs' tools answer
    // in the C locale's words, which the tool reads.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LC_ALL wins over each LC_ variable inherited from the user, which LANG alone would not.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    m_process = new QProcess(this);
    m_process->setProcessEnvironment(env);
    // Ansible also looks for an ansible.cfg in its working directory, so what it finds there does
    // not depend on where Halvern was started.
    m_process->setWorkingDirectory(m_setup.dataFolder);
    // A question on standard input meets the end of the file and cannot hold up the call.
    m_process->setStandardInputFile(QProcess::nullDevice());
    // A session of its own: an end reaches ansible-playbook, its workers and
    // their ssh together, and no terminal of Halvern's reaches them.
    m_process->setChildProcessModifier([] { ::setsid(); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &AnsiblePlay::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        // Read as it comes, so the pipe cannot fill up and block the process. Only the newest part
        // is kept, since lastLine() looks for the end.
        m_errors += m_process->readAllStandardError();
        if (m_errors.size() > kKeptErrors)
            m_errors = m_errors.right(kKeptErrors);
    });
    connect(m_process, &QProcess::finished, this, &AnsiblePlay::processEnded);
    // QProcess emits no finished for a process that never started, so the hosts are ended here.
    // After other errors, such as a crash, finished still comes and processEnded() does it.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            endAll(QStringLiteral("ansible-playbook could not be started: ") +
                   m_process->errorString());
        }
    });
    m_process->start(m_programPath, arguments);
}

// Makes the private folder, the call's mark and the files that ansible-playbook reads. The order
// matters: subfolders before the files in them, and the ssh shims before vars.yml, which holds
// their paths.
Expected<Done> AnsiblePlay::writeFolder()
{
    Expected<std::shared_ptr<AnsibleFolder>> made = AnsibleFolder::make(m_setup.dataFolder);
    if (!made)
        return Expected<Done>::failure(made.reason());
    // Kept at once, so that finish() removes the folder also when a later step here fails.
    m_folder = made.value();
    const std::string mark = poweroff::newReportToken();
    if (mark.empty())
        return Expected<Done>::failure(
            Reason::verbatim(QStringLiteral("no random bytes for the call's mark")));
    m_mark = QByteArray::fromStdString(mark);
    const auto failed = [](const Reason& why) { return Expected<Done>::failure(why); };
    for (const char* name : {"home", "tmp", "cp", "pc", "callbacks"}) {
        if (const Expected<QString> sub = m_folder->folder(QLatin1String(name)); !sub)
            return failed(sub.reason());
    }
    const QString interpreter = python();
    if (interpreter.isEmpty())
        return failed(Reason::verbatim(QStringLiteral("python3 not found")));

    // The ssh shim of each time limit: ssh-30 runs Halvern's ssh with 30.
    QHash<int, QString> shims;
    // Only the path is needed for the shims; the script itself is written with the other files
    // below, before the process starts.
    const QString sshScript = m_folder->filePath(QStringLiteral("halvern-ssh.py"));
    for (const Planned& planned : std::as_const(m_planned)) {
        // One shim for each different limit among the hosts still open: limits of 30, 30 and 60
        // give ssh-30 and ssh-60.
        const int limit = m_hosts[planned.indexes.first()].settings.timeLimit;
        if (planned.ended || shims.contains(limit))
            continue;
        const QString name = QStringLiteral("ssh-%1").arg(limit);
        // exec replaces the shell, so signals reach the Python script and its exit status is the
        // shim's. -I keeps Python from using PYTHON variables and the user's own site packages.
        // The limit comes first, then the caller's arguments unchanged through "$@".
        const QByteArray shim =
            "#!/bin/sh\nexec " +
            QByteArray::fromStdString(
                poweroff::shellQuote(QFile::encodeName(interpreter).toStdString())) +
            " -I " +
            QByteArray::fromStdString(
                poweroff::shellQuote(QFile::encodeName(sshScript).toStdString())) +
            " " + QByteArray::number(limit) + " \"$@\"\n";
        const Expected<QString> written = m_folder->write(name, shim, true);
        if (!written)
            return failed(written.reason());
        shims.insert(limit, written.value());
    }

    QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("halvern-ssh.py"), resource(QStringLiteral("halvern-ssh.py"))},
        {QStringLiteral("callbacks/halvern_events.py"),
         resource(QStringLiteral("halvern_events.py"))},
        {playbookName(), resource(playbookName())},
        {QStringLiteral("vars.yml"), extraVars(shims)},
    };
    QByteArray limit;
    QList<ExportPc> rows;
    for (const Planned& planned : std::as_const(m_planned)) {
        if (planned.ended)
            continue;
        // One key per line, for --limit. A host that has already ended is left out, so the play
        // does not contact it.
        limit += planned.key.toUtf8() + '\n';
        const Host& host = m_hosts[planned.indexes.first()];
        rows.append({host.group, host.pc, QString(), true});
        // The repeats of a PC are passed on too, as each may name another group.
        for (const int index : planned.indexes.mid(1))
            rows.append({m_hosts[index].group, m_hosts[index].pc, QString(), true});
    }
    files.append({QStringLiteral("limit"), limit});
    if (m_setup.siteInventory.isEmpty()) {
        // ansibleInventory() can throw, while launch() looks only at the returned value, so a
        // UserError is turned into a failure here.
        try {
            files.append({QStringLiteral("inventory.yml"),
                          ExportPcs::ansibleInventory(ExportPcs::inventoryPcs(rows))});
        } catch (const UserError& error) {
            return failed(Reason::verbatim(error.message()));
        }
    }
    for (const auto& [name, content] : files) {
        // Empty content stands for a resource that could not be read; the call fails rather than
        // run without its playbook, callback or ssh script. The limit file is put together above
        // and is no resource, so it is exempt.
        if (content.isEmpty() && name != u"limit")
            return failed(
                Reason::verbatim(QStringLiteral("%1 missing from the program").arg(name)));
        if (const Expected<QString> written = m_folder->write(name, content); !written)
            return failed(written.reason());
    }
    return Done{};
}

QString AnsiblePlay::playbookName() const
{
    // Names the resource, the file in the folder and the last argument of the call, which have to
    // agree.
    return m_order.action == poweroff::Action::Wake ? QStringLiteral("halvern-wake.yml")
                                                    : QStringLiteral("halvern-command.yml");
}

// Gives either a way and a MAC address, or a status and a line. Callers tell the two apart by
// whether the line is empty, so each way out without a target has to set it.
AnsiblePlay::WakeTarget AnsiblePlay::wakeTargetOf(const std::string& pc,
                                                  const poweroff::PcSettings& settings,
                                                  const QString& dataFolder)
{
    // The tool's own reading of macs.ini and of the PC's wake-up way.
    WakeTarget target;
    const poweroff::MacLookup lookup =
        poweroff::readMacFor(QFile::encodeName(dataFolder).toStdString() + "/macs.ini", pc);
    if (!lookup.problem.empty()) {
        target.status = poweroff::kRefused;
        target.line = pc + ": settings refused: " + lookup.problem;
        return target;
    }
    // A PC without an entry counts as failed, not as refused settings, and its line tells how to
    // get an address.
    if (!lookup.found) {
        target.status = poweroff::kFailed;
        target.line =
            pc + ": no MAC address: set one with Set MAC, or power the PC off once over ssh";
        return target;
    }
    const poweroff::WakePlan plan = poweroff::planWake(settings, pc, lookup.entry);
    // The playbook gets one way per PC, so a plan without a problem is still refused when it has
    // no way or several.
    if (!plan.problem.empty() || plan.ways.size() != 1) {
        target.status = poweroff::kRefused;
        target.line =
            pc + ": settings refused: " +
            (plan.problem.empty() ? std::string("one wol-method way at a time") : plan.problem);
        return target;
    }
    target.way = plan.ways.front();
    target.mac = lookup.entry.mac;
    return target;
}

bool AnsiblePlay::planWake(Planned& planned)
{
    // The answer is worked out without touching the planned host; only here is the host ended or
    // given its way and address.
    const WakeTarget target = wakeTargetOf(
        planned.request.host, m_hosts[planned.indexes.first()].settings, m_setup.dataFolder);
    if (!target.line.empty()) {
        endHost(planned, target.status, target.line);
        return false;
    }
    planned.way = target.way;
    planned.mac = target.mac;
    return true;
}

// Puts Ansible's event into the form of a way's result and leaves the status and the wording to
// sentOutcome(), for success and failure alike.
poweroff::Outcome AnsiblePlay::wakeOutcomeOf(const AnsibleEvent& event,
                                             const Planned& planned) const
{
    const poweroff::PcSettings& settings = m_hosts[planned.indexes.first()].settings;
    poweroff::WayResult result;
    // Ok means that the task which sends the packets succeeded; it does not show that the PC woke
    // up.
    if (event.kind == AnsibleEvent::Kind::Ok) {
        result.sent = true;
        result.status = 0;
        result.what = poweroff::packets(settings.wolCount);
        if (planned.way.way == poweroff::WakeWay::Relay)
            result.what += " with Ansible's wakeonlan";
        return poweroff::sentOutcome(planned.request, settings, planned.way, result);
    }
    // Ansible's message comes first and standard error only stands in for an empty one. Newlines
    // become spaces, as the result is a single line.
    QByteArray said = event.msg.isEmpty() ? event.err : event.msg;
    said.replace('\n', ' ');
    const std::string why = said.trimmed().isEmpty()
                                ? std::string("the task ended without a word")
                                : poweroff::cleanLine(said.trimmed().toStdString(), 400);
    // With a relay, Ansible's connection goes to the relay and not to the sleeping PC, so the
    // relay's address is named as what failed.
    if (planned.way.way == poweroff::WakeWay::Relay)
        result.what =
            "relay " + planned.way.address +
            (event.kind == AnsibleEvent::Kind::Unreachable ? " not reachable: " : " failed: ") +
            why;
    else
        result.what = "Ansible: " + why;
    return poweroff::sentOutcome(planned.request, settings, planned.way, result);
}

QByteArray AnsiblePlay::choicesVars(const poweroff::Request& order)
{
    const auto unsafe = [](const std::string& bytes) { return ExportPcs::yamlUnsafe(text(bytes)); };
    QByteArray out;
    out += "\"halvern_action\": " + unsafe(poweroff::actionText(order, poweroff::Transport::Ssh)) +
           '\n';
    out += "\"halvern_countdown\": " + QByteArray::number(qint64(order.countdown)) + '\n';
    // Without a message the variable is left out, which differs from an empty message.
    if (order.hasMessage)
        out += "\"halvern_message\": " + unsafe(order.message) + '\n';
    return out;
}

// Writes one entry of the halvern_hosts mapping: the key indented by two spaces, its values by
// four, which the YAML depends on. The wake target is read only for a wake-up; any other action
// gets the remote command instead.
QByteArray AnsiblePlay::hostVars(const QString& key, const poweroff::Request& request,
                                 const poweroff::PcSettings& settings, const std::string& token,
                                 const WakeTarget& wake, const QString& ssh)
{
    const auto unsafe = [](const std::string& bytes) { return ExportPcs::yamlUnsafe(text(bytes)); };
    QByteArray out = "  " + ExportPcs::yamlScalar(key) + ":\n";
    out += "    \"pc\": " + unsafe(request.host) + '\n';
    out += "    \"token\": " + unsafe(token) + '\n';
    if (request.action == poweroff::Action::Wake) {
        // The address and port as the tool's way sends to them; a relay
        // sends to the limited broadcast of its own subnet.
        const bool relay = wake.way.way == poweroff::WakeWay::Relay;
        out += "    \"mac\": " + unsafe(poweroff::macText(wake.mac)) + '\n';
        out += "    \"broadcast\": " +
               unsafe(relay ? std::string("255.255.255.255") : wake.way.address) + '\n';
        out += "    \"port\": " + QByteArray::number(settings.wolPort) + '\n';
        out += "    \"count\": " + QByteArray::number(settings.wolCount) + '\n';
        // Divided by 1000 and written with three decimals, so a gap of 250 becomes 0.250 and each
        // whole step of the setting is kept.
        out += "    \"gap\": " + QByteArray::number(settings.wolGap / 1000.0, 'f', 3) + '\n';
        out +=
            "    \"sender\": " + unsafe(relay ? wake.way.address : std::string("localhost")) + '\n';
    } else {
        out += "    \"command\": " + unsafe(poweroff::sshRemoteCommand(request, settings, token)) +
               '\n';
    }
    // Left out when there is no shim for the host, rather than written as an empty program name.
    if (!ssh.isEmpty())
        out += "    \"ssh\": " + ExportPcs::yamlUnsafe(ssh) + '\n';
    return out;
}

QByteArray AnsiblePlay::extraVars(const QHash<int, QString>& shims) const
{
    QByteArray out = "# Written by Halvern for one ansible-playbook call and removed after it:\n"
                     "# the run's choices and the remote command of each host, as data only.\n";
    out += choicesVars(m_order);
    out += "\"halvern_hosts\":\n";
    bool any = false;
    for (const Planned& planned : m_planned) {
        if (planned.ended)
            continue;
        any = true;
        const poweroff::PcSettings& settings = m_hosts[planned.indexes.first()].settings;
        WakeTarget wake;
        wake.way = planned.way;
        wake.mac = planned.mac;
        // writeFolder() has made a shim for the time limit of each host that is still open, so the
        // lookup finds one when called from there.
        out += hostVars(planned.key, planned.request, settings, planned.token, wake,
                        shims.value(settings.timeLimit));
    }
    // A bare key would be null in YAML; the braces keep it an empty mapping.
    if (!any)
        out += "  {}\n";
    return out;
}

// Pieces arrive without regard to lines, so an unfinished line waits in m_buffer for the next
// call. An event split over two reads is thus handled once, when its newline comes.
void AnsiblePlay::readOutput()
{
    m_buffer += m_process->readAllStandardOutput();
    qsizetype start = 0;
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n', start);
        if (newline < 0)
            break;
        if (!m_skipping)
            handle(AnsibleEvents::read(m_buffer.mid(start, newline - start), m_mark));
        // The newline that ends an overlong line also ends the skipping, so the next line is read
        // as usual.
        m_skipping = false;
        start = newline + 1;
    }
    // Removed once after the loop, so the rest of the buffer is not moved for each line.
    m_buffer.remove(0, start);
    // A line longer than any event is no event: its rest is left out.
    if (m_buffer.size() > AnsibleEvents::kMaxLineBytes) {
        // Later pieces of the line are dropped up to its newline, so output without newlines
        // cannot make the buffer grow without limit.
        m_buffer.clear();
        m_skipping = true;
    }
}

// Gives a planned host its result from the first event that tells one. Skipped means not started,
// a wake-up is read by wakeOutcomeOf(), and the rest is read as the end of an ssh.
void AnsiblePlay::handle(const AnsibleEvent& event)
{
    using Kind = AnsibleEvent::Kind;
    if (event.kind == Kind::Play) {
        // Kept for processEnded(), which uses it to name hosts that the inventory lacks. When
        // Ansible did not tell the hosts, the earlier value stays.
        if (event.hosts)
            m_playHosts = QSet<QString>(event.hosts->cbegin(), event.hosts->cend());
        return;
    }
    // The recap's End stops here too: the call is over only when the process ends.
    if (event.kind != Kind::Ok && event.kind != Kind::Failed && event.kind != Kind::Unreachable &&
        event.kind != Kind::Skipped)
        return;
    const auto found = m_plannedOfKey.constFind(event.host);
    // A play can tell of hosts that this call did not plan or that were answered before it
    // started; neither has an entry here.
    if (found == m_plannedOfKey.constEnd())
        return;
    Planned& planned = m_planned[*found];
    // A host has one result. Another event for it would write a second log line and emit its
    // signals again.
    if (planned.ended)
        return;
    if (event.kind == Kind::Skipped) {
        notStarted(planned, QStringLiteral("Ansible skipped the PC"));
        return;
    }
    if (m_order.action == poweroff::Action::Wake) {
        const poweroff::Outcome outcome = wakeOutcomeOf(event, planned);
        endHost(planned, outcome.status, outcome.line);
        return;
    }
    const poweroff::PcSettings& settings = m_hosts[planned.indexes.first()].settings;
    poweroff::Outcome outcome =
        AnsibleEvents::outcomeOf(event, planned.request, settings, planned.token, m_mark);
    // After an accepted power-off the PC's MAC address goes into macs.ini,
    // as the tool keeps it.
    if (const std::optional<poweroff::ChildResult> child = AnsibleEvents::childOf(event, m_mark))
        poweroff::learnAcceptedMac(planned.request, settings, child->output,
                                   QFile::encodeName(m_setup.dataFolder).toStdString(), outcome);
    endHost(planned, outcome.status, outcome.line);
}

// Ends a host with a status and a line, whether it was contacted or refused beforehand. The log
// gets one line per PC, while the signal goes out for each of its indexes.
void AnsiblePlay::endHost(Planned& planned, int status, const std::string& rawLine)
{
    // Set before the signals, so that whatever a receiver calls in turn finds the host already
    // ended.
    planned.ended = true;
    // The line as the tool prints it and keeps it in its results log.
    const std::string line = poweroff::cleanLine(rawLine);
    const poweroff::PcSettings& settings = m_hosts[planned.indexes.first()].settings;
    poweroff::appendResultLine(settings.log, line, std::time(nullptr));
    const QString shown = text(line);
    for (const int index : planned.indexes)
        emit hostEnded(index, status, shown);
}

void AnsiblePlay::notStarted(Planned& planned, const QString& reason)
{
    notStarted(planned, Reason::verbatim(reason));
}

// For a host without an outcome of the tool's: the reason goes to each of its indexes, but unlike
// in endHost() nothing is written to the results log.
void AnsiblePlay::notStarted(Planned& planned, const Reason& reason)
{
    planned.ended = true;
    for (const int index : planned.indexes)
        emit hostNotStarted(index, reason);
}

void AnsiblePlay::endAll(const QString& reason)
{
    endAll(Reason::verbatim(reason));
}

void AnsiblePlay::endAll(const Reason& reason)
{
    // Hosts that already have a result keep it; only the open ones get this reason.
    for (Planned& planned : m_planned) {
        if (!planned.ended)
            notStarted(planned, reason);
    }
    finish();
}

void AnsiblePlay::processEnded(int exitCode, QProcess::ExitStatus status)
{
    // The last output may arrive together with the end, so it is read before the hosts without an
    // event are given up.
    readOutput();
    m_stopTimer.stop();
    QString reason;
    if (m_stopped)
        reason = stoppedText();
    else if (status != QProcess::NormalExit)
        reason = QStringLiteral("ansible-playbook ended by a signal");
    else
        reason = QStringLiteral("ansible-playbook ended with status %1").arg(exitCode);
    const QString said = lastLine(m_errors);
    // Whatever is still open got no event. A host missing from the play's own list is told so, as
    // that says more than an exit status. Otherwise the reason is the process's end plus its last
    // error line, such as "ansible-playbook ended with status 4: " and that line. After a stop
    // both give way to kStopped, as the missing events are then expected.
    for (Planned& planned : m_planned) {
        if (planned.ended)
            continue;
        if (!m_stopped && m_playHosts && !m_playHosts->contains(planned.key))
            notStarted(planned, QStringLiteral("%1 is not a host of the Ansible inventory")
                                    .arg(m_hosts[planned.indexes.first()].pc));
        else if (m_stopped)
            notStarted(planned, Reason(kStopped));
        else
            notStarted(planned, said.isEmpty() ? reason : reason + QStringLiteral(": ") + said);
    }
    finish();
}

void AnsiblePlay::stop()
{
    if (m_finished)
        return;
    m_stopped = true;
    if (!running()) {
        // Not launched yet: nothing of it runs.
        if (!m_process)
            QMetaObject::invokeMethod(
                this, [this] { endAll(Reason(kStopped)); }, Qt::QueuedConnection);
        return;
    }
    // SIGINT comes first, like Ctrl-C in a terminal, so that ansible-playbook can end its workers
    // itself. Once the timer runs or a later step was taken, another stop() neither repeats the
    // signal nor starts the wait anew.
    if (m_stopStep == 0 && !m_stopTimer.isActive()) {
        signalGroup(SIGINT);
        m_stopTimer.start(m_graceMs);
    }
}

void AnsiblePlay::signalGroup(int signal)
{
    // After setsid() the process's id is also that of its group, and a negative id signals the
    // whole group. The id has to be above 0, since kill with 0 would reach Halvern's own group.
    if (m_process && m_process->processId() > 0)
        ::kill(-pid_t(m_process->processId()), signal);
}

void AnsiblePlay::finish()
{
    // Several ways lead here, such as endAll() and processEnded(); the flag keeps finished() from
    // being emitted twice.
    if (m_finished)
        return;
    m_finished = true;
    // There is no folder when the call ended before writeFolder(). It is removed before the
    // signal, so receivers of finished() find it gone.
    if (m_folder)
        m_folder->remove();
    emit finished();
}
