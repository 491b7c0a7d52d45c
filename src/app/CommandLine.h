// The program's command line. It is read before any application object
// exists, so that a start can choose the kind of application it needs.
#pragma once

#include "console/Console.h"

#include <QString>
#include <QStringList>

namespace CommandLine {

// What one start of the program is asked to do.
enum class Action {
    Window,  // the main window, as without options
    Help,    // the usage on standard output, exit 0
    Version, // the version on standard output, exit 0
    Refused, // the usage on standard error, exit 2
    Console, // a console command (--run, --report ...): Request::command, without a display
};

// Whether the action is a console command, which needs no display.
bool isConsole(Action action);

struct Request {
    Action action = Action::Window;
    // The console command of Action::Console.
    Console::Command command = Console::Command::Run;
    // --user-folder: work in UserFolder::path() instead of the working directory.
    bool userFolder = false;
    // --abort, with --run or --list: the run is an abort run.
    bool abort = false;
    // --action, with --run or --list: restart, sleep or logoff in place of
    // the power-off.
    PowerAction runAction = PowerAction::PowerOff;
    // --import FILE [--group NAME] [--dry-run]; --export [--format ansible];
    // --export --format ansible-project DIR: the folder in projectFolder.
    QString importFile;
    QString group;
    bool dryRun = false;
    bool ansible = false;
    bool ansibleProject = false;
    QString projectFolder;
    // --report [--from DATE] [--to DATE] [--group NAME] [--format text|csv]:
    // the dates as given, checked by the report.
    QString reportFrom;
    QString reportTo;
    bool reportCsv = false;
    // Why a refused command line was refused.
    QString problem;
};

// Reads the arguments, the program path first as argv has it.
Request parse(const QStringList& arguments);

// The arguments of main(), in the system's encoding.
QStringList fromArgv(int argc, char** argv);

// The usage, for the program started as programPath.
QString usageText(const QString& programPath);
// "Halvern " and the version.
QString versionText();

// Exit code of a start that is neither a window nor a console command: 0 for
// help and version, 2 for a refused command line.
int exitCode(Action action);

// Answers a request that opens no window: prints its text to out (help,
// version) or err (the problem and the usage), and returns its exit code.
int answer(const Request& request, const QString& programPath, FILE* out = stdout,
           FILE* err = stderr);

} // namespace CommandLine
