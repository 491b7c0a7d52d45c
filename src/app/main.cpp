// Halvern: switches off networked PCs in named groups through its shutdown tool.
#include "app/CommandLine.h"
#include "app/RunningProgram.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "app/UserFolder.h"
#include "console/Console.h"
#include "console/ConsoleImport.h"
#include "console/ConsoleProject.h"
#include "console/ConsoleReport.h"
#include "run/EndSignals.h"
#include "run/RunWorld.h"
#include "store/DataPaths.h"

#include <QApplication>

#include <cstdio>

// A console command needs no display: it runs on a core application, and no
// widget is ever made.
static int runConsole(int argc, char** argv, const CommandLine::Request& request)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(
        StartUp::applicationTitle(QCoreApplication::applicationFilePath()));
    if (request.userFolder) {
        if (const Expected<Done> entered = UserFolder::enter(); !entered) {
            const QByteArray text = QStringLiteral("Cannot make the folder %1: %2.\n")
                                        .arg(UserFolder::path(), entered.reason().english())
                                        .toLocal8Bit();
            std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
            return Console::kRefused;
        }
    }
    if (request.command == Console::Command::Import)
        return ConsoleImport::importPcs(request.importFile, request.group, request.dryRun);
    if (request.command == Console::Command::Export && request.ansibleProject)
        return ConsoleProject::exportProject(request.projectFolder);
    if (request.command == Console::Command::Export)
        return ConsoleImport::exportPcs(request.ansible);
    if (request.command == Console::Command::Report)
        return ConsoleReport::report(request.reportFrom, request.reportTo, request.group,
                                     request.reportCsv, RunWorld::real().now());
    return Console::run(request.command, request.abort, request.runAction);
}

int main(int argc, char** argv)
{
    // The command line is read before any application object exists.
    const QStringList arguments = CommandLine::fromArgv(argc, argv);
    const CommandLine::Request request = CommandLine::parse(arguments);
    if (CommandLine::isConsole(request.action))
        return runConsole(argc, argv, request);
    if (request.action != CommandLine::Action::Window)
        return CommandLine::answer(request, arguments.value(0));

    QApplication app(argc, argv);
    const QString title = StartUp::applicationTitle(QCoreApplication::applicationFilePath());
    QApplication::setApplicationName(title);
    // Wayland desktops match the windows to the installed desktop entry by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.halvern.Halvern"));
    StartUp::loadTranslations();
    // The tray icon and hidden dialogs keep no window open: the program ends
    // when the main window closes, and only then.
    QApplication::setQuitOnLastWindowClosed(false);
    // The end of the session, Ctrl+C or a closed terminal close the program
    // as Exit does. The handlers are in place before the first box: a signal
    // while start-up waits for one closes it, and the start ends there.
    EndSignals endSignals;
    auto startWatch = std::make_unique<StartUp::EndWatch>(endSignals);
    StartUp::installErrorBox();

    if (request.userFolder) {
        if (const Expected<Done> entered = UserFolder::enter(); !entered) {
            StartUp::showApplicationError(
                QCoreApplication::translate("StartUp", "Cannot make the folder %1: %2.")
                    .arg(UserFolder::path(), entered.reason().shown()));
            return 1;
        }
    }
    // One program per folder: a second one would delete the tool that the
    // first one's runs need, and save over its settings at close.
    StartUp::InstanceLock instance(DataPaths::instanceLock());
    if (StartUp::anotherInstance(instance)) {
        // The box only when the running program cannot be reached.
        StartUp::showAlreadyRunning(RunningProgram::bringForward());
        return 1;
    }
    bool stoppedBySignal = false;
    const std::unique_ptr<StartUp::Windows> windows =
        StartUp::start(StartUp::showApplicationError, &stoppedBySignal);
    if (!windows)
        return stoppedBySignal ? 0 : 1;
    // From here the main window ends the program on a signal; one that came
    // after the start's last box is still in the pipe and reaches it.
    startWatch.reset();
    QObject::connect(&windows->form1(), &TForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&endSignals, &EndSignals::endRequested, &windows->form1(),
                     [&windows] { windows->form1().endBySignal(); });
    // A second start in this folder brings this window forward.
    RunningProgram::Listener forward([&windows] { windows->form1().Show1Click(); });
    return app.exec();
}
