// The Ansible project: everything gathered and checked first, then written
// into a folder of its own through its descriptor, each file new.
#include "console/ConsoleProject.h"

#include "Arguments.h"
#include "SshCommands.h"
#include "ansible/AnsiblePlay.h"
#include "console/Console.h"
#include "console/ConsoleText.h"
#include "errors/UserError.h"
#include "poweroff/RegularFiles.h"
#include "poweroff/ResultsLog.h"
#include "poweroff/Settings.h"
#include "run/ToolCommandLine.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"
#include "store/OptionsFile.h"
#include "store/ToolInput.h"
#include "targets/ExportPcs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ConsoleProject {

namespace {

// Gathers a whole Ansible project in memory as a list of relative paths and contents, then creates
// the files below one open folder descriptor. exportProject drives it: it collects the ticked PCs
// and their settings, and for each entry of jobs() it takes a playbook and has argumentsOf and
// requestOf turn the saved options into each PC's vars. Only when that has succeeded does
// folderProblem look at the target and writeFiles fill it, so a refused list, setting or message
// touches no folder. PCs that a job cannot take are collected in leftOut and reported at the end.
void print(FILE* stream, const QString& text)
{
    // Names out of the lists never reach the terminal with a control byte.
    QByteArray bytes;
    // Each line is cleaned by itself and gets its line end afterwards, so the only line ends
    // written are the ones added here. Empty lines are dropped.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QByteArray raw = LocalText::encode(line);
        bytes += QByteArray::fromStdString(
                     poweroff::cleanLine(std::string_view(raw.constData(), size_t(raw.size())))) +
                 '\n';
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString text(const std::string& bytes)
{
    return LocalText::decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The tool's own reading of the arguments that a run would give it.
poweroff::Request requestOf(const QStringList& arguments)
{
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(ToolInput::argvBytes(argument).toStdString());
    // The views point into the strings of bytes, so they are made only once that vector is full: a
    // push_back that made it grow would move the strings and leave earlier views dangling.
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    return poweroff::parseArguments(views).request;
}

// The tool's arguments of job for pc, as a run with the saved options builds them.
Expected<QStringList> argumentsOf(const Job& job, ToolCommandLine::Order order, const QString& pc)
{
    // The order is a copy, so a choice set here stays with this one job. "poweroff" has no branch
    // and keeps the order's default action. A job added to jobs() needs its own branch, or it
    // builds the same arguments as "poweroff".
    if (job.name == u"check")
        return ToolCommandLine::check(order, pc);
    if (job.name == u"abort")
        order.abort = true;
    else if (job.wake)
        order.wakeUp = true;
    else if (job.name == u"restart")
        order.action = PowerAction::Restart;
    else if (job.name == u"sleep")
        order.action = PowerAction::Sleep;
    else if (job.name == u"logoff")
        order.action = PowerAction::LogOff;
    return ToolCommandLine::build(order, pc);
}

QByteArray engineResource(const QString& name)
{
    // A resource that cannot be opened gives an empty array, which playbook() then rejects because
    // its count of the facts line is 0, not 1.
    QFile file(QStringLiteral(":/ansible/engine/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Passed through QString::arg, which puts the table rows of the jobs in place of %1. Keep that the
// only percent sign followed by a digit in this text, since arg takes such a pair for a place to
// fill.
const char* const kReadme = R"(# Halvern's jobs for Ansible

Written by `Halvern --export --format ansible-project`: the PCs of the ticked
groups and the jobs that Halvern's `engine = ansible` hands to
ansible-playbook, so that AWX or a site's own ansible-playbook runs the same
jobs. Each PC runs the remote command that Halvern's shutdown tool would send
it, through `ansible.builtin.raw` (no Python on the PC; `sudo -n` where
poweroff.ini's ssh-prefix says so), and a host fails unless its PC printed
the report line of its token (`halvern-ok TOKEN`; `halvern-check TOKEN ...`
for the check).

## Files

- `inventory.yml`: the groups and PCs, with the connection settings of
  poweroff.ini (ansible_host, ansible_user, ansible_ssh_common_args -F FILE,
  ansible_ssh_timeout); every value `!unsafe`, read as data only.
- `JOB.yml`: the playbook of a job; it reads `vars/JOB.yml` through
  `vars_files:`, and needs no extra vars on the command line.
- `vars/JOB.yml`: the job's vars, every text `!unsafe` (a message may hold
  `{{ }}`, which Ansible then leaves as it is).

| Job | Playbook | Vars |
|-----|----------|------|
%1
## Running a job

    ansible-playbook -i inventory.yml poweroff.yml
    ansible-playbook -i inventory.yml poweroff.yml --limit lab01

A host that is in the inventory but not in the job's `halvern_hosts` (a PC
reached over rpc, or only in the dry run, or without a MAC address for Power
On) is skipped. Power On sends from the control node, or through the
section's wol-relay (`delegate_to`); community.general is needed for it.
Whether a woken PC is up, the check job tells.

In AWX: a project of this folder (in a repository of your own), the
inventory sourced from `inventory.yml`, and a job template per playbook; a
schedule on a template runs the job then. The vars come with the playbook,
so the template needs no extra vars.

## The vars of `vars/JOB.yml`

- `halvern_action`: what the job does, in the words of Halvern's results.
- `halvern_countdown`: the seconds before the power-off, restart, sleep or
  log off (0: now), from the options saved when the project was written.
- `halvern_message`: the message shown on the PCs' screens, where the
  options have it on.
- `halvern_hosts`: by inventory host name, the job's PCs:
  - `pc`: the PC's name as Halvern lists it;
  - `token`: the PC's report token; the job counts only the report line of
    this token;
  - `command`: the remote command (every job but Power On), the one that
    Halvern's shutdown tool sends for the same options and settings;
  - for Power On, `mac`, `broadcast`, `port`, `count`, `gap` (seconds
    between packets) and `sender` (`localhost`, or the wol-relay).

The countdown, the message and the commands are those of the moment the
project was written, and each export draws new tokens: after a change of
the options, the lists or poweroff.ini, export again into a new folder.
)";

// The project's files by relative path, in the order they are written.
struct File {
    QString path;
    QByteArray content;
};

// Why dir cannot take the project, or nothing; made says whether it was made.
QString folderProblem(const QByteArray& path, bool& made)
{
    // Set before the first return, so that made is true only when this call created the folder.
    // The caller skips the emptiness check on the strength of it.
    made = false;
    struct stat info {};
    // lstat looks at the path itself, so a link is seen as a link, even one whose target is gone.
    // With stat, the link test below could never succeed.
    if (::lstat(path.constData(), &info) != 0) {
        if (errno != ENOENT)
            return errnoText(errno);
        // Makes the last folder of the path only; a missing parent is reported as an error. If
        // something else creates the path after the lstat, mkdir fails and the export is refused,
        // so made never claims a folder of another program.
        if (::mkdir(path.constData(), 0777) != 0)
            return QStringLiteral("cannot be made: ") + errnoText(errno);
        made = true;
        return {};
    }
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("is a link, which the project never follows");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("exists and is not a folder");
    return {};
}

// Writes files under the folder of dirFd: folders made, files new, no link
// followed.
QString writeFiles(int dirFd, const QList<File>& files)
{
    // Stops at the first failure and returns its text. Files written before it stay where they
    // are, so a further export into the same folder is then refused as not empty.
    for (const File& file : files) {
        int parent = dirFd;
        QByteArray name = QFile::encodeName(file.path);
        int sub = -1;
        // Handles one folder level: "vars/poweroff.yml" becomes the folder "vars" and the name
        // "poweroff.yml", opened relative to that folder. A name without a slash is created
        // directly under dirFd.
        if (const qsizetype slash = name.indexOf('/'); slash > 0) {
            const QByteArray folder = name.left(slash);
            // EEXIST is expected here, because the vars file of every job asks for the same folder
            // and only the first one makes it. Whether the thing that exists is a real folder is
            // settled by the openat that follows.
            if (::mkdirat(dirFd, folder.constData(), 0777) != 0 && errno != EEXIST)
                return QStringLiteral("%1: %2").arg(QString::fromUtf8(folder), errnoText(errno));
            sub = ::openat(dirFd, folder.constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                return QStringLiteral("%1: %2").arg(QString::fromUtf8(folder), errnoText(errno));
            parent = sub;
            name = name.mid(slash + 1);
        }
        // O_EXCL makes the call fail when the name already exists, so no file is overwritten even
        // if one appeared after the folder was found empty.
        const int fd = ::openat(parent, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Kept before sub is closed, since close may change errno and the message would then give
        // the wrong reason.
        const int openError = errno;
        if (sub >= 0)
            ::close(sub);
        if (fd < 0)
            return QStringLiteral("%1: %2").arg(file.path, errnoText(openError));
        qsizetype done = 0;
        // write may take less than it is offered, so the loop goes on from done. If 4096 of 5000
        // bytes are taken, the next call offers the remaining 904. An interrupted call is simply
        // repeated.
        while (done < file.content.size()) {
            const ssize_t wrote =
                ::write(fd, file.content.constData() + done, size_t(file.content.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                const int error = errno;
                ::close(fd);
                return QStringLiteral("%1: %2").arg(file.path, errnoText(error));
            }
            done += wrote;
        }
        // Some file systems report a failed write only at close, so its result counts as much as
        // that of write.
        if (::close(fd) != 0)
            return QStringLiteral("%1: %2").arg(file.path, errnoText(errno));
    }
    return {};
}

} // namespace

// The order here is the order of the written files and of the README's table rows. The name does
// double duty: it forms the file names and is the word that argumentsOf and playbook compare, so
// renaming a job means changing those comparisons too.
const QList<Job>& jobs()
{
    static const QList<Job> all = {
        {QStringLiteral("poweroff"), QStringLiteral("Power off"), false},
        {QStringLiteral("restart"), QStringLiteral("Restart"), false},
        {QStringLiteral("sleep"), QStringLiteral("Sleep"), false},
        {QStringLiteral("logoff"), QStringLiteral("Log off"), false},
        {QStringLiteral("abort"), QStringLiteral("Abort"), false},
        {QStringLiteral("check"), QStringLiteral("Check"), false},
        {QStringLiteral("poweron"), QStringLiteral("Power on"), true},
    };
    return all;
}

QByteArray playbook(const Job& job)
{
    QByteArray book = engineResource(job.wake ? QStringLiteral("halvern-wake.yml")
                                              : QStringLiteral("halvern-command.yml"));
    const QByteArray facts = "  gather_facts: false\n";
    const QByteArray changed = "      changed_when: true\n";
    // The edits below work on fixed text, so the engine's playbook must have exactly one facts
    // line and, for a command job, end with the changed_when line. Otherwise the result is empty
    // and the export is refused, rather than a playbook written without its vars or its token
    // check.
    if (book.count(facts) != 1 || (!job.wake && !book.endsWith(changed)))
        return {};
    book.replace(facts, facts + "  vars_files:\n    - vars/" + job.name.toUtf8() + ".yml\n");
    // The two reports are matched differently. stdout_lines is a list, so "halvern-ok TOKEN" has
    // to be a whole line. The check's line goes on after the token, so it is searched for as a
    // piece of stdout, and the blank after the token keeps T1 from matching T12.
    if (!job.wake) {
        // Without Halvern reading the answer, the play itself counts only
        // the report line of the PC's token.
        const QByteArray report = job.name == u"check"
                                      ? "('halvern-check ' ~ halvern_hosts[inventory_hostname]"
                                        ".token ~ ' ') not in halvern_answer.stdout"
                                      : "('halvern-ok ' ~ halvern_hosts[inventory_hostname]"
                                        ".token) not in halvern_answer.stdout_lines";
        // The last line is taken off and put back after the new ones, so that register and
        // failed_when join the same last task, at its indentation.
        book.chop(changed.size());
        book += "      register: halvern_answer\n      failed_when: " + report + '\n' + changed;
    }
    return "# Halvern's job \"" + job.title.toUtf8() +
           "\" for AWX or ansible-playbook, written by Halvern --export --format\n"
           "# ansible-project with the job's vars in vars/" +
           job.name.toUtf8() + ".yml (see README.md).\n" + book;
}

int exportProject(const QString& dir, FILE* out, FILE* err)
{
    Q_UNUSED(out);
    // Prints the reason and yields the exit code, so callers return its result directly. Lines
    // already in leftOut are not printed on this path.
    const auto refuse = [err, &dir](const QString& why) {
        print(err, QStringLiteral("Cannot write the Ansible project %1: %2.")
                       .arg(ConsoleText::field(dir), why));
        return Console::kRefused;
    };
    if (dir.isEmpty())
        return refuse(QStringLiteral("no folder given"));
    QList<File> files;
    QStringList leftOut;
    try {
        LineFile::recoverPendingWrites();
        const QStringList groups = ExportPcs::tickedGroups();
        const QList<InventoryPc> pcs = ExportPcs::inventoryPcs(ExportPcs::collect(groups));
        files.append({QStringLiteral("inventory.yml"), ExportPcs::ansibleInventory(pcs, groups)});

        // The settings of each PC, read by the tool's rules as the run reads them.
        const QString dataFolder = QDir::current().absoluteFilePath(DataPaths::dataFolder());
        // Read once, and the same text serves every PC below, so a change to the file during the
        // export cannot give two PCs settings from different states of it.
        const poweroff::FileText ini = poweroff::readRegularFile(
            "settings file",
            ToolInput::argvBytes(QDir(dataFolder).filePath(QStringLiteral("poweroff.ini")))
                .toStdString(),
            poweroff::kMaxSettingsBytes);
        if (!ini.problem.empty())
            throw FormatError(text(ini.problem));
        // names and settings run in parallel: entry i of both belongs to the same PC. Append to
        // both or to neither, because the job loop reads them by one index.
        QStringList names;
        QList<poweroff::PcSettings> settings;
        for (const InventoryPc& pc : pcs) {
            // A refused name is dropped before the jobs are built, so it gets a single line in
            // leftOut and not one per job.
            if (!ToolInput::checkPc(pc.name).ok()) {
                leftOut.append(ConsoleText::field(pc.name) +
                               QStringLiteral(" is left out: the tool refuses its name."));
                continue;
            }
            const poweroff::SettingsResult read =
                poweroff::settingsFor(ini.text, ToolInput::argvBytes(pc.name).toStdString(),
                                      ToolInput::argvBytes(dataFolder).toStdString());
            // Unlike a refused name, a problem in the settings ends the whole export, not just
            // this PC.
            if (!read.problem.empty())
                throw FormatError(text(read.problem));
            names.append(pc.name);
            settings.append(read.settings);
        }
        const QHash<QString, QString> keys = ExportPcs::ansibleHostNames(names);

        // The run's choices as the saved options give them.
        const Options options = OptionsFile::read();
        // Holds what the jobs share, the message and the countdown. argumentsOf adds the action to
        // its own copy for each job.
        ToolCommandLine::Order order;
        order.messageOn = options.messageOn;
        order.message = options.messageText;
        order.delaySeconds = OptionsFile::countdownSeconds(options);

        QString table;
        for (const Job& job : jobs()) {
            const QByteArray book = playbook(job);
            if (book.isEmpty())
                return refuse(QStringLiteral("the engine's playbook is missing from the program"));
            // The job's choices: the same for every PC.
            const Expected<QStringList> choice =
                argumentsOf(job, order, QStringLiteral("localhost"));
            // A refusal at this point concerns the job's choices themselves, so it ends the
            // export. The same call made for a single PC further down only leaves that PC out of
            // the job.
            if (!choice)
                return refuse(choice.reason().english());
            QByteArray vars = "# Halvern's job \"" + job.title.toUtf8() +
                              "\": its choices and the remote command of each PC, as data "
                              "only.\n" +
                              AnsiblePlay::choicesVars(requestOf(choice.value())) +
                              "\"halvern_hosts\":\n";
            bool any = false;
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QString& pc = names[i];
                const poweroff::PcSettings& pcSettings = settings[i];
                const auto skip = [&](const QString& why) {
                    leftOut.append(QStringLiteral("%1 is left out of the job %2: %3.")
                                       .arg(ConsoleText::field(pc), job.name, why));
                };
                // Tested for each job, Power On included, so a PC with another transport gives one
                // line per job, seven in all.
                if (pcSettings.transport != poweroff::Transport::Ssh) {
                    skip(QStringLiteral("the tool reaches it over ") +
                         text(poweroff::transportName(pcSettings.transport)));
                    continue;
                }
                const Expected<QStringList> arguments = argumentsOf(job, order, pc);
                if (!arguments) {
                    skip(arguments.reason().english());
                    continue;
                }
                poweroff::Request request = requestOf(arguments.value());
                request.host = ToolInput::argvBytes(pc).toStdString();
                AnsiblePlay::WakeTarget wake;
                if (job.wake) {
                    // Applies to Power On alone: a PC with two wol-methods is left out there and
                    // can still be in the other six jobs.
                    if (pcSettings.wolMethods.size() != 1 || !pcSettings.wolInterface.empty()) {
                        skip(QStringLiteral("Ansible sends one wol-method way, without "
                                            "wol-interface"));
                        continue;
                    }
                    wake = AnsiblePlay::wakeTargetOf(request.host, pcSettings, dataFolder);
                    // A filled line means that there is no usable wake target, and its text
                    // becomes the reason shown.
                    if (!wake.line.empty()) {
                        skip(text(wake.line));
                        continue;
                    }
                } else if (const std::string problem = poweroff::sshSettingsProblem(pcSettings);
                           !problem.empty()) {
                    skip(text(problem));
                    continue;
                }
                // Drawn after the last skip, afresh for each PC in each job. Two PCs that are in
                // all seven jobs get 14 tokens, so the report of one job cannot pass for that of
                // another.
                const std::string token = poweroff::newReportToken();
                if (token.empty())
                    return refuse(QStringLiteral("no random bytes for the report tokens"));
                vars += AnsiblePlay::hostVars(keys.value(pc), request, pcSettings, token, wake,
                                              QString());
                any = true;
            }
            // With no entry below it, the key halvern_hosts would read as null in YAML. The {}
            // makes it an empty mapping in which a playbook can still look up hosts.
            if (!any)
                vars += "  {}\n";
            files.append({job.name + QStringLiteral(".yml"), book});
            files.append({QStringLiteral("vars/") + job.name + QStringLiteral(".yml"), vars});
            table += QStringLiteral("| %1 | `%2.yml` | `vars/%2.yml` |\n").arg(job.title, job.name);
        }
        // Comes after the loop because the table has to hold a row for every job.
        files.append({QStringLiteral("README.md"), QString::fromUtf8(kReadme).arg(table).toUtf8()});
    } catch (const UserError& error) {
        print(err, ConsoleText::errorLines(error));
        return Console::kRefused;
    }

    // Only now the folder: new, or empty; never a link, never a file over another.
    const QByteArray path = QFile::encodeName(dir);
    bool made = false;
    if (const QString problem = folderProblem(path, made); !problem.isEmpty())
        return refuse(problem);
    // O_NOFOLLOW refuses a link put in place since the lstat. From here on the files are created
    // relative to this descriptor, so renaming the folder or replacing its path cannot send them
    // elsewhere.
    const int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return refuse(errnoText(errno));
    if (!made) {
        // closedir also closes the descriptor that the listing was opened on, so it gets a
        // duplicate and dirFd stays open for writeFiles.
        DIR* listing = ::fdopendir(::dup(dirFd));
        // A folder that cannot be listed counts as not empty and is refused.
        bool empty = listing != nullptr;
        while (listing) {
            const dirent* entry = ::readdir(listing);
            if (!entry)
                break;
            // Hidden entries count as content: a folder that holds only .git is refused.
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                empty = false;
                break;
            }
        }
        if (listing)
            ::closedir(listing);
        if (!empty) {
            ::close(dirFd);
            return refuse(QStringLiteral("the folder exists and is not empty"));
        }
    }
    const QString problem = writeFiles(dirFd, files);
    ::close(dirFd);
    if (!problem.isEmpty())
        return refuse(problem);
    // Printed only after every file is written, so these lines always speak of a finished project.
    // They do not change the exit code.
    for (const QString& line : std::as_const(leftOut))
        print(err, line);
    return Console::kAllDone;
}

} // namespace ConsoleProject
