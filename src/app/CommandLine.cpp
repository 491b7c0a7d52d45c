// The command line: its options and their usage.
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace CommandLine {

namespace {

// Every option, in the order the usage lists them. A new option is one more
// member here, one more line in all() and one more field of Request.
struct Options {
    // This description and the ones below carry their own line breaks; usageText() indents the
    // follow-on lines, so the text here has no leading spaces.
    QCommandLineOption userFolder{
        QStringLiteral("user-folder"),
        QStringLiteral("Work in $XDG_DATA_HOME/halvern (~/.local/share/halvern);\n"
                       "make it, with a starter data folder, when it is missing.")};
    QCommandLineOption run{
        QStringLiteral("run"),
        QStringLiteral("Run Halvern! on the ticked groups without a window, print\n"
                       "one line per PC as its outcome arrives, and end: exit 0\n"
                       "when every PC accepted, 1 when one did not, 2 on an\n"
                       "error (see the manual).")};
    // Not a command of its own: parse() refuses it unless --run or --list is given too, and
    // refuses it together with --action.
    QCommandLineOption abort{QStringLiteral("abort"),
                             QStringLiteral("With --run or --list: an abort run, which cancels\n"
                                            "pending shutdowns.")};
    QCommandLineOption list{
        QStringLiteral("list"),
        QStringLiteral("Print the PCs a run would reach and the shutdown tool's\n"
                       "command line for each; contacts no PC.")};
    QCommandLineOption check{
        QStringLiteral("check"),
        QStringLiteral("Check, changing nothing, that the PCs a run would reach\n"
                       "would accept a power-off: exit 0 when every PC is ready.")};
    QCommandLineOption powerOn{
        QStringLiteral("power-on"),
        QStringLiteral("Wake the PCs a run would reach (Wake-on-LAN) and check\n"
                       "each until it answers: exit 0 when every PC woke up.")};
    // The parser takes any word as the value; parse() passes it to actionFromWord() and refuses
    // the call when no action comes back.
    QCommandLineOption action{
        QStringLiteral("action"),
        QStringLiteral("With --run or --list: restart, sleep or logoff in place\n"
                       "of the power-off."),
        QStringLiteral("ACTION")};
    QCommandLineOption due{
        QStringLiteral("due"),
        QStringLiteral("Run what data/schedule.ini has due since the last firing\n"
                       "(for a systemd timer every minute); report slots missed\n"
                       "by more than 15 minutes: exit 1 then.")};
    QCommandLineOption schedule{
        QStringLiteral("schedule"),
        QStringLiteral("Print the next 20 firings of data/schedule.ini, one\n"
                       "line each: date, time, group, action, TAB-separated.")};
    QCommandLineOption importFile{
        QStringLiteral("import"),
        QStringLiteral("Import the PCs of FILE (CSV, TSV, dnsmasq or dhcpd leases,\n"
                       "nmap -oX; - reads standard input): print what happens to\n"
                       "each line, then do it: exit 0 when every line was\n"
                       "applied, 1 when some were refused, 2 when none was."),
        QStringLiteral("FILE")};
    QCommandLineOption report{
        QStringLiteral("report"),
        QStringLiteral("Print what the lab saved: hours off, nights left on,\n"
                       "energy and its cost per group, from the power history\n"
                       "and data/energy.ini. The period is this month so far\n"
                       "unless --from or --to say otherwise: exit 0, 2 on a\n"
                       "bad date or group.")};
    QCommandLineOption from{QStringLiteral("from"),
                            QStringLiteral("With --report: the first day (YYYY-MM-DD); without\n"
                                           "it the first of the last day's month."),
                            QStringLiteral("DATE")};
    QCommandLineOption to{QStringLiteral("to"),
                          QStringLiteral("With --report: the last day, itself counted\n"
                                         "(YYYY-MM-DD); without it today."),
                          QStringLiteral("DATE")};
    // Shared by two commands: parse() accepts it with --import or --report and refuses it
    // otherwise.
    QCommandLineOption group{QStringLiteral("group"),
                             QStringLiteral("With --import: the group of the lines that name\n"
                                            "none (made when missing). With --report: the\n"
                                            "one group reported, PC by PC."),
                             QStringLiteral("NAME")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
                              QStringLiteral("With --import: print, change nothing.")};
    QCommandLineOption exportPcs{
        QStringLiteral("export"),
        QStringLiteral("Write the ticked groups' PCs and MAC addresses as CSV\n"
                       "to standard output.")};
    // An option takes a single value, so the DIR of ansible-project reaches parse() as a
    // positional argument. Which words are valid depends on the command: text and csv for
    // --report, csv, ansible and ansible-project for --export.
    QCommandLineOption format{QStringLiteral("format"),
                              QStringLiteral("With --export: csv (the default), ansible, an\n"
                                             "Ansible YAML inventory, or ansible-project DIR:\n"
                                             "the inventory, a playbook and its vars for each\n"
                                             "action and a README in the new or empty folder\n"
                                             "DIR. With --report: text (the default, aligned\n"
                                             "columns) or csv."),
                              QStringLiteral("FORMAT")};
    // The order of the two names is the order in the usage, where optionNames() shows them as "-h,
    // --help".
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this text and end.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and end.")};

    // Both parse() and usageText() work from this list. A member left out would be refused on the
    // command line as unknown and be missing from the usage. The list holds copies, but the parser
    // finds options by name, so parse() can still ask with the members themselves.
    QList<QCommandLineOption> all() const
    {
        return {userFolder, run,      abort,      list,  check,  powerOn,   action,
                due,        schedule, importFile, group, dryRun, exportPcs, report,
                from,       to,       format,     help,  version};
    }
};

// The left column of the usage: every name of the option with its dashes, then the placeholder of
// its value, as in "--import FILE" or "-v, --version".
QString optionNames(const QCommandLineOption& option)
{
    QStringList names;
    // A name of one letter gets one dash, a longer one two, as the parser reads them.
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    if (!option.valueName().isEmpty())
        return names.join(QStringLiteral(", ")) + u' ' + option.valueName();
    return names.join(QStringLiteral(", "));
}

// Writes text in the encoding of the user's locale and flushes at once, so that it does not wait
// in the stream's buffer.
void print(FILE* stream, const QString& text)
{
    // The length for fwrite must come from the encoded bytes: a character outside ASCII can take
    // more than one.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

// Turns the arguments, program name first, into a Request. Checks run in a fixed order and the
// first that fails decides the message: unknown options, positional arguments, then --help and
// --version, then which options go together. Fields filled before a refusal keep their values, so
// a caller must look at action before anything else.
Request parse(const QStringList& arguments)
{
    const Options options;
    QCommandLineParser parser;
    parser.addOptions(options.all());
    Request request;
    // parse() only reports a failure, where QCommandLineParser's process() would print the message
    // and end the program itself. The refusal can so travel back in the Request and be printed by
    // answer().
    if (!parser.parse(arguments)) {
        request.action = Action::Refused;
        request.problem = parser.errorText();
        return request;
    }
    // The one argument of its own: the folder of --format ansible-project.
    const bool project = parser.isSet(options.exportPcs) &&
                         parser.value(options.format) == u"ansible-project" &&
                         !parser.isSet(options.report);
    // project counts as 0 or 1 and is thus the number of positional arguments allowed. With a
    // project and "DIR other", 2 > 1 refuses and value(1) names "other"; without one, a single
    // "foo" gives 1 > 0 and value(0) names it.
    if (QStringList extra = parser.positionalArguments(); extra.size() > int(project)) {
        request.action = Action::Refused;
        request.problem =
            QStringLiteral("Unexpected argument '%1'.").arg(extra.value(int(project)));
        return request;
    } else if (project) {
        // The test above has already refused two or more arguments, so extra holds either nothing
        // or just the folder.
        if (extra.isEmpty()) {
            request.action = Action::Refused;
            request.problem = QStringLiteral(
                "--format ansible-project takes the project's folder: --export --format "
                "ansible-project DIR.");
            return request;
        }
        request.ansibleProject = true;
        request.projectFolder = extra.first();
    }
    request.userFolder = parser.isSet(options.userFolder);
    request.abort = parser.isSet(options.abort);
    // Help comes before version when both are given, and both come before the checks of
    // combinations, so "--help --run --list" shows the help and is not refused.
    if (parser.isSet(options.help)) {
        request.action = Action::Help;
        return request;
    }
    if (parser.isSet(options.version)) {
        request.action = Action::Version;
        return request;
    }
    // Marks the request as refused and returns a copy, which lets each check below be a single
    // return. It also overwrites an action of Console that the loop further down may have set.
    const auto refuse = [&request](const QString& problem) {
        request.action = Action::Refused;
        request.problem = problem;
        return request;
    };
    // Each option that is set counts as 1: --run with --list gives 2 and is refused.
    const int commands = int(parser.isSet(options.run)) + int(parser.isSet(options.list)) +
                         int(parser.isSet(options.check)) + int(parser.isSet(options.powerOn)) +
                         int(parser.isSet(options.due)) + int(parser.isSet(options.schedule));
    if (commands > 1)
        return refuse(QStringLiteral("Give only one of --run, --list, --check and --power-on."));
    const bool reporting = parser.isSet(options.report);
    // Tested before the import and export check, so a call such as --report --export gets the
    // message about --report.
    if (reporting &&
        commands + int(parser.isSet(options.importFile)) + int(parser.isSet(options.exportPcs)) > 0)
        return refuse(QStringLiteral("--report goes without another command."));
    // commands is at most 1 by now, so a sum above 1 means that --import or --export is among the
    // options given: --run --import gives 1 + 1.
    if (commands + int(parser.isSet(options.importFile)) + int(parser.isSet(options.exportPcs)) > 1)
        return refuse(QStringLiteral("--import and --export go without another command."));
    // The pairs hold references to the members of options, which lives until parse() returns, so
    // no option is copied.
    const std::pair<const QCommandLineOption&, Console::Command> consoleOptions[] = {
        {options.run, Console::Command::Run},
        {options.list, Console::Command::List},
        {options.check, Console::Command::Check},
        {options.powerOn, Console::Command::PowerOn},
        // The week's schedule.
        {options.due, Console::Command::Due},
        {options.schedule, Console::Command::Schedule},
        {options.importFile, Console::Command::Import},
        {options.exportPcs, Console::Command::Export},
        {options.report, Console::Command::Report},
    };
    // The loop needs no break: the checks above leave at most one of these options set. When none
    // is set, action keeps the value that Request starts with.
    for (const auto& [option, command] : consoleOptions) {
        if (parser.isSet(option)) {
            request.action = Action::Console;
            request.command = command;
        }
    }
    // Despite its name this decides about --action as well: both options change what --run does or
    // --list shows.
    const bool takesAbort =
        request.action == Action::Console &&
        (request.command == Console::Command::Run || request.command == Console::Command::List);
    if (request.abort && !takesAbort)
        return refuse(QStringLiteral("--abort goes only with --run or --list."));
    // The word is looked up first but judged second, so a misplaced --action is reported as
    // misplaced even when its word is wrong too.
    if (parser.isSet(options.action)) {
        const std::optional<PowerAction> action = actionFromWord(parser.value(options.action));
        if (!takesAbort)
            return refuse(QStringLiteral("--action goes only with --run or --list."));
        if (!action)
            return refuse(QStringLiteral("--action takes restart, sleep or logoff."));
        if (request.abort)
            return refuse(QStringLiteral("Give only one of --abort and --action."));
        request.runAction = *action;
    }
    const bool importing =
        request.action == Action::Console && request.command == Console::Command::Import;
    if (parser.isSet(options.dryRun) && !importing)
        return refuse(QStringLiteral("--group and --dry-run go only with --import."));
    if (parser.isSet(options.group) && !importing && !reporting)
        return refuse(QStringLiteral("--group goes only with --import or --report."));
    if ((parser.isSet(options.from) || parser.isSet(options.to)) && !reporting)
        return refuse(QStringLiteral("--from and --to go only with --report."));
    // Values are taken over as typed, and value() gives an empty string for an option that was not
    // given. No date is checked here, nor whether the group or the file exists.
    request.reportFrom = parser.value(options.from);
    request.reportTo = parser.value(options.to);
    request.importFile = parser.value(options.importFile);
    request.group = parser.value(options.group);
    request.dryRun = parser.isSet(options.dryRun);
    // With --report the format is judged by that command's own words, so "ansible" is refused here
    // although --export takes it.
    if (parser.isSet(options.format) && reporting) {
        const QString format = parser.value(options.format);
        if (format != u"text" && format != u"csv")
            return refuse(
                QStringLiteral("--format takes text or csv with --report, not '%1'.").arg(format));
        request.reportCsv = format == u"csv";
    } else if (parser.isSet(options.format)) {
        if (request.action != Action::Console || request.command != Console::Command::Export)
            return refuse(QStringLiteral("--format goes only with --export or --report."));
        const QString format = parser.value(options.format);
        // ansible-project must pass this test too, though its folder was stored further up. It
        // leaves ansible false and is told apart by ansibleProject; csv leaves both unset.
        if (format != u"csv" && format != u"ansible" && format != u"ansible-project")
            return refuse(
                QStringLiteral("--format takes csv, ansible or ansible-project, not '%1'.")
                    .arg(format));
        request.ansible = format == u"ansible";
    }
    return request;
}

bool isConsole(Action action)
{
    return action == Action::Console;
}

// Keeps argv[0] in the list, since the parser in parse() takes the first entry for the program's
// name and skips it. It needs only argc and argv, no application object.
QStringList fromArgv(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Goes over the options twice: first to find the widest left column, then to write the lines with
// every description starting at the same column.
QString usageText(const QString& programPath)
{
    const Options options;
    // Only the last part of the path is shown; an empty path, or one ending in a slash, has none
    // and gets the fixed name.
    QString name = QFileInfo(programPath).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Halvern");
    QString text = QStringLiteral("Usage: %1 [OPTION]...\n"
                                  "Switches off networked PCs in named groups. Without options "
                                  "the main\n"
                                  "window opens and works on the folder data under the working "
                                  "directory;\n"
                                  "--run, --list, --check and --power-on work on it without a "
                                  "window.\n\n"
                                  "Options:\n")
                       .arg(name);
    // Counted in characters. The longest entries, such as "--format FORMAT", have 15, so
    // descriptions start after 2 + 15 + 2 = 19 characters, which is the width + 4 of the indent
    // below.
    int width = 0;
    for (const QCommandLineOption& option : options.all())
        width = std::max(width, int(optionNames(option).size()));
    for (const QCommandLineOption& option : options.all()) {
        // A description of several lines goes on below its first line.
        const QString indent = QStringLiteral("\n") + QString(width + 4, u' ');
        // The negative field width pads on the right, which aligns the names to the left. The
        // description goes in last, so a percent sign in it would not be taken for a place marker.
        text += QStringLiteral("  %1  %2\n")
                    .arg(optionNames(option), -width)
                    .arg(option.description().replace(u'\n', indent));
    }
    return text;
}

QString versionText()
{
    // HALVERN_VERSION has to be a string literal, because it is joined with its neighbours at
    // compile time.
    return QStringLiteral("Halvern " HALVERN_VERSION "\n");
}

// Refused gives 2, the number the usage of --run names for an error; the other actions give 0,
// Window and Console included.
int exitCode(Action action)
{
    return action == Action::Refused ? 2 : 0;
}

// Prints what the request calls for and returns the exit status. Help and version go to out; a
// refusal goes to err with its problem on top of the full usage, so out stays empty for whoever
// reads it through a pipe.
int answer(const Request& request, const QString& programPath, FILE* out, FILE* err)
{
    switch (request.action) {
    case Action::Help:
        print(out, usageText(programPath));
        break;
    case Action::Version:
        print(out, versionText());
        break;
    case Action::Refused:
        print(err, request.problem + u'\n' + usageText(programPath));
        break;
    // Nothing is printed for these two, and the 0 returned does not mean that a window was opened
    // or a command was run. The switch has no default, so a compiler that warns about unhandled
    // values can point here when Action grows.
    case Action::Window:
    case Action::Console:
        break;
    }
    return exitCode(request.action);
}

} // namespace CommandLine
