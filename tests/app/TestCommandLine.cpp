// The command line: which start each argument list asks for, and what the
// starts without a window print and return.
#include "app/CommandLine.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using CommandLine::Action;

// Feeds argument lists to CommandLine::parse() and compares the request that comes back: the
// action, the flags and, for a refusal, the exact sentence. The tests are table-driven, each
// _data() function supplying rows to the test of the same name, and the enums are declared as
// metatypes so that rows can carry them. No command is carried out; a console row ends with the
// parsed request. Only answer() goes a step further and hands the request to
// CommandLine::answer(), with temporary files in place of the two output streams. The usage text
// has its own test, as answer() takes its expected text from usageText() itself.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(Console::Command)

namespace {

// What answer() wrote to one stream.
QString readBack(FILE* stream)
{
    // The stream stands at the end of what was written, so reading from there would give nothing.
    // C also requires a repositioning or a flush between writing and reading the same stream.
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    // Reads in pieces until fread() returns 0, so a text longer than the buffer is still read
    // whole.
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, qsizetype(n));
    return QString::fromLocal8Bit(bytes);
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void answer_data();
    void answer();
    void consoleCommands_data();
    void consoleCommands();
    void usageNamesEveryOptionOnce();
    void actionOption_data();
    void actionOption();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("userFolder");
    QTest::addColumn<QString>("problem");
    // Stands where a program's own name stands in an argument list; parse() must not take it for a
    // plain argument.
    const QString program = QStringLiteral("/usr/bin/Halvern");
    QTest::newRow("no options open the window")
        << QStringList{program} << Action::Window << false << "";
    QTest::newRow("--user-folder opens the window in the user folder")
        << QStringList{program, "--user-folder"} << Action::Window << true << "";
    QTest::newRow("--help") << QStringList{program, "--help"} << Action::Help << false << "";
    QTest::newRow("-h") << QStringList{program, "-h"} << Action::Help << false << "";
    QTest::newRow("--version") << QStringList{program, "--version"} << Action::Version << false
                               << "";
    // The order does not decide: --version comes first here and help is still chosen.
    QTest::newRow("help wins over version")
        << QStringList{program, "--version", "--help"} << Action::Help << false << "";
    // One letter more than a real option, so this also shows that a near match is not accepted.
    // The message gives the name without its dashes.
    QTest::newRow("an unknown option is refused")
        << QStringList{program, "--user-folders"} << Action::Refused << false
        << "Unknown option 'user-folders'.";
    // After a single dash each letter is read as an option of its own, so -platform is reported as
    // eight unknown names. The plain argument xcb goes unmentioned, as a request carries one
    // problem.
    QTest::newRow("an option of the windowing system is refused too")
        << QStringList{program, "-platform", "xcb"} << Action::Refused << false
        << "Unknown options: p, l, a, t, f, o, r, m.";
    QTest::newRow("a plain argument is refused") << QStringList{program, "data"} << Action::Refused
                                                 << false << "Unexpected argument 'data'.";
    // A switch with a value is refused rather than taken as the bare switch, so userFolder stays
    // false.
    QTest::newRow("a value for a switch is refused")
        << QStringList{program, "--user-folder=/tmp"} << Action::Refused << false
        << "Unexpected value after '--user-folder'.";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(bool, userFolder);
    QFETCH(QString, problem);
    const CommandLine::Request request = CommandLine::parse(arguments);
    QCOMPARE(request.action, action);
    QCOMPARE(request.userFolder, userFolder);
    QCOMPARE(request.problem, problem);
}

void TestCommandLine::answer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");
    // Built with the same program path that the rows pass as their first argument, since answer()
    // is given arguments[0] and must arrive at the same text.
    const QString usage = CommandLine::usageText(QStringLiteral("/opt/x/Halvern"));
    QTest::newRow("--help prints the usage on standard output")
        << QStringList{"/opt/x/Halvern", "--help"} << usage << "" << 0;
    // HALVERN_VERSION is a string literal that the compiler joins to its neighbours, so the row
    // follows the version of the build.
    QTest::newRow("--version prints the version on standard output")
        << QStringList{"/opt/x/Halvern", "--version"} << "Halvern " HALVERN_VERSION "\n"
        << "" << 0;
    // Standard output must stay empty on a refusal, so that a script reading it never takes the
    // usage for a result. The reason comes first, then the usage, and the exit code is 2.
    QTest::newRow("an unknown option prints why and the usage on standard error")
        << QStringList{"/opt/x/Halvern", "--bogus"} << ""
        << "Unknown option 'bogus'.\n" + usage << 2;
}

void TestCommandLine::answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);
    // Temporary files that vanish when closed, so both must be read back before the fclose() calls
    // below.
    FILE* outStream = std::tmpfile();
    FILE* errStream = std::tmpfile();
    QVERIFY(outStream && errStream);
    const int code =
        CommandLine::answer(CommandLine::parse(arguments), arguments[0], outStream, errStream);
    QCOMPARE(readBack(outStream), out);
    QCOMPARE(readBack(errStream), err);
    QCOMPARE(code, exitCode);
    std::fclose(outStream);
    std::fclose(errStream);
}

void TestCommandLine::consoleCommands_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<bool>("userFolder");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<Console::Command>("command"); // of Action::Console
    // Fills the command column of rows that start no command. consoleCommands() does not compare
    // it for them, so the value has no meaning there.
    const Console::Command none = Console::Command::Run;
    QTest::newRow("--run") << QStringList{"--run"} << Action::Console << false << false << ""
                           << Console::Command::Run;
    QTest::newRow("--run --abort") << QStringList{"--run", "--abort"} << Action::Console << true
                                   << false << "" << Console::Command::Run;
    // The modifier may come before its command.
    QTest::newRow("--abort before --list") << QStringList{"--abort", "--list"} << Action::Console
                                           << true << false << "" << Console::Command::List;
    QTest::newRow("--check in the user folder")
        << QStringList{"--check", "--user-folder"} << Action::Console << false << true << ""
        << Console::Command::Check;
    QTest::newRow("--power-on") << QStringList{"--power-on"} << Action::Console << false << false
                                << "" << Console::Command::PowerOn;
    QTest::newRow("help wins over a command")
        << QStringList{"--run", "--help"} << Action::Help << false << false << "" << none;
    QTest::newRow("two commands are refused")
        << QStringList{"--list", "--check"} << Action::Refused << false << false
        << "Give only one of --run, --list, --check and --power-on." << none;
    // A refused request still carries the flags that were read, so abort is expected to be true
    // here and in the --check row below.
    QTest::newRow("--abort alone is refused")
        << QStringList{"--abort"} << Action::Refused << true << false
        << "--abort goes only with --run or --list." << none;
    QTest::newRow("--abort with --check is refused")
        << QStringList{"--check", "--abort"} << Action::Refused << true << false
        << "--abort goes only with --run or --list." << none;
    QTest::newRow("a command takes no value")
        << QStringList{"--run=now"} << Action::Refused << false << false
        << "Unexpected value after '--run'." << none;
    // The file and group names are repeated as fixed values in consoleCommands(); change them in
    // both places.
    QTest::newRow("--import FILE --group NAME --dry-run")
        << QStringList{"--import", "pcs.csv", "--group", "Lab A", "--dry-run"} << Action::Console
        << false << false << "" << Console::Command::Import;
    QTest::newRow("--import without a file is refused")
        << QStringList{"--import"} << Action::Refused << false << false
        << "Missing value after '--import'." << none;
    QTest::newRow("--export --format ansible")
        << QStringList{"--export", "--format", "ansible"} << Action::Console << false << false << ""
        << Console::Command::Export;
    // The folder is a plain argument, which is accepted because the format is ansible-project; the
    // row with the plain ansible format refuses the same word.
    QTest::newRow("--export --format ansible-project DIR")
        << QStringList{"--export", "--format", "ansible-project", "site"} << Action::Console
        << false << false << "" << Console::Command::Export;
    QTest::newRow("--format ansible-project without its folder is refused")
        << QStringList{"--export", "--format", "ansible-project"} << Action::Refused << false
        << false
        << "--format ansible-project takes the project's folder: --export --format "
           "ansible-project DIR."
        << none;
    QTest::newRow("a folder after another format is refused")
        << QStringList{"--export", "--format", "ansible", "site"} << Action::Refused << false
        << false << "Unexpected argument 'site'." << none;
    // The x is taken as the value of --import, so the complaint is about the two commands and not
    // about a stray argument.
    QTest::newRow("--import with another command is refused")
        << QStringList{"--import", "x", "--run"} << Action::Refused << false << false
        << "--import and --export go without another command." << none;
    // A stray --dry-run gets a message that names --import alone, while a stray --group, in the
    // last row, is told that --report would do as well.
    QTest::newRow("--dry-run without --import is refused")
        << QStringList{"--export", "--dry-run"} << Action::Refused << false << false
        << "--group and --dry-run go only with --import." << none;
    // csv is a valid format, so it is the command that causes the refusal.
    QTest::newRow("--format without --export is refused")
        << QStringList{"--list", "--format", "csv"} << Action::Refused << false << false
        << "--format goes only with --export or --report." << none;
    QTest::newRow("an unknown format is refused")
        << QStringList{"--export", "--format", "xml"} << Action::Refused << false << false
        << "--format takes csv, ansible or ansible-project, not 'xml'." << none;
    // One date follows its option as a separate argument and the other after an equals sign, so
    // both spellings are covered. The values are compared in consoleCommands().
    QTest::newRow("--report with its period, one group and CSV")
        << QStringList{"--report", "--from", "2026-10-23", "--to=2026-10-25",
                       "--group",  "Lab A",  "--format",   "csv"}
        << Action::Console << false << false << "" << Console::Command::Report;
    QTest::newRow("--report with another command is refused")
        << QStringList{"--report", "--run"} << Action::Refused << false << false
        << "--report goes without another command." << none;
    QTest::newRow("--group without --import or --report is refused")
        << QStringList{"--list", "--group", "Lab A"} << Action::Refused << false << false
        << "--group goes only with --import or --report." << none;
}

void TestCommandLine::consoleCommands()
{
    QFETCH(QStringList, options);
    QFETCH(Action, action);
    QFETCH(bool, abort);
    QFETCH(bool, userFolder);
    QFETCH(QString, problem);
    QFETCH(Console::Command, command);
    const CommandLine::Request request =
        CommandLine::parse(QStringList{QStringLiteral("/usr/bin/Halvern")} + options);
    QCOMPARE(request.action, action);
    // A command means something only in a request for the console; other rows carry a filler.
    if (action == Action::Console)
        QCOMPARE(request.command, command);
    QCOMPARE(request.abort, abort);
    QCOMPARE(request.userFolder, userFolder);
    QCOMPARE(request.problem, problem);
    // Checked for every row, so help and refusals must also be told apart from console starts.
    QCOMPARE(CommandLine::isConsole(action), action == Action::Console);
    // Holds for each row that parses to Import: a second such row with another file, or without
    // --dry-run, would fail here and needs columns of its own.
    if (action == Action::Console && command == Console::Command::Import) {
        QCOMPARE(request.importFile, QStringLiteral("pcs.csv"));
        QCOMPARE(request.group, QStringLiteral("Lab A"));
        QVERIFY(request.dryRun);
    }
    // The two flags must be opposites. With --format ansible, ansible is true and the project
    // folder is empty; with ansible-project and site, ansible is false and ansibleProject is true.
    // A row for the csv format would not fit these checks, which take any export without the word
    // ansible-project for the inventory.
    if (action == Action::Console && command == Console::Command::Export) {
        // The inventory alone, or the project in the folder given.
        QCOMPARE(request.ansible, !options.contains(QStringLiteral("ansible-project")));
        QCOMPARE(request.ansibleProject, request.projectFolder == u"site");
        QCOMPARE(request.ansibleProject, !request.ansible);
    }
    // The dates are compared as the text that was typed. As with Import, another Report row would
    // have to use these same values.
    if (action == Action::Console && command == Console::Command::Report) {
        QCOMPARE(request.reportFrom, QStringLiteral("2026-10-23"));
        QCOMPARE(request.reportTo, QStringLiteral("2026-10-25"));
        QCOMPARE(request.group, QStringLiteral("Lab A"));
        QVERIFY(request.reportCsv);
    }
}

void TestCommandLine::actionOption_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("action"); // PowerAction; -1: refused
    QTest::addColumn<QString>("problem");
    // Without --action the request falls back to PowerOff, which is not among the words that
    // --action accepts.
    QTest::newRow("--run alone powers off")
        << QStringList{"--run"} << int(PowerAction::PowerOff) << "";
    QTest::newRow("restart") << QStringList{"--run", "--action", "restart"}
                             << int(PowerAction::Restart) << "";
    QTest::newRow("sleep, as --action=")
        << QStringList{"--run", "--action=sleep"} << int(PowerAction::Sleep) << "";
    QTest::newRow("logoff with --list")
        << QStringList{"--list", "--action", "logoff"} << int(PowerAction::LogOff) << "";
    QTest::newRow("an unknown action") << QStringList{"--run", "--action", "hibernate"} << -1
                                       << "--action takes restart, sleep or logoff.";
    // restart is valid in itself, so this row and the next test the combination and not the word.
    QTest::newRow("with --check") << QStringList{"--check", "--action", "restart"} << -1
                                  << "--action goes only with --run or --list.";
    QTest::newRow("with --abort") << QStringList{"--run", "--abort", "--action", "restart"} << -1
                                  << "Give only one of --abort and --action.";
    QTest::newRow("without a value")
        << QStringList{"--run", "--action"} << -1 << "Missing value after '--action'.";
}

void TestCommandLine::actionOption()
{
    QFETCH(QStringList, options);
    QFETCH(int, action);
    QFETCH(QString, problem);
    const CommandLine::Request request =
        CommandLine::parse(QStringList{QStringLiteral("/usr/bin/Halvern")} + options);
    // The problem is compared first, so a row that is refused unexpectedly fails with the parser's
    // own reason in the output.
    QCOMPARE(request.problem, problem);
    // Any row with a real action must be a console start; the -1 rows must be refusals, and their
    // runAction is left unchecked.
    QCOMPARE(request.action, action < 0 ? Action::Refused : Action::Console);
    if (action >= 0)
        QCOMPARE(int(request.runAction), action);
}

void TestCommandLine::usageNamesEveryOptionOnce()
{
    const QString usage = CommandLine::usageText(QStringLiteral("/usr/bin/Halvern"));
    // The usage shows only the last part of the path: /usr/bin/Halvern becomes Halvern.
    QVERIFY2(usage.startsWith(QStringLiteral("Usage: Halvern [OPTION]...\n")), qPrintable(usage));
    // An option counts only at the start of a line, after two spaces and with two more behind it,
    // so a mention within another option's description is not counted. A missing entry gives 0 and
    // a repeated one 2, and both fail. The list is written by hand, so a new option is checked
    // only once it is added here.
    for (const char* option : {"--user-folder", "--run", "--abort", "--list", "--check", "--report",
                               "--from DATE", "--to DATE", "-h, --help", "-v, --version"})
        QCOMPARE(usage.count(QRegularExpression(
                     QStringLiteral("^  ") + QRegularExpression::escape(QLatin1String(option)) +
                         QStringLiteral("  "),
                     QRegularExpression::MultilineOption)),
                 1);
    // Every line fits a terminal of 80 columns.
    for (const QString& line : usage.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

// Runs the tests without an application object, so parse() and usageText() have to work from the
// arguments they are given.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
