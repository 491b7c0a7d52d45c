// The one place where the shutdown tool is started. posix_spawn starts it
// without copying the program (a fork of a GUI program costs milliseconds per
// PC, which a run of many PCs would feel); the program keeps the tools' PIDs
// only to collect them when they end, and never waits for one.
#include "run/ShutdownTool.h"

#include "store/DataPaths.h"
#include "store/ToolInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

std::vector<pid_t>& unreaped()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapEnded()
{
    std::erase_if(unreaped(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Collects ended tools once a second while any is outstanding.
void scheduleReaping()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    static QTimer* reaper = nullptr;
    if (!reaper) {
        reaper = new QTimer(app);
        reaper->setInterval(1000);
        QObject::connect(reaper, &QTimer::timeout, [] {
            reapEnded();
            if (unreaped().empty())
                reaper->stop();
        });
    }
    if (!reaper->isActive())
        reaper->start();
}

} // namespace

bool startShutdownTool(const QStringList& arguments, QString* reason)
{
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    reapEnded();

    const QFileInfo tool(QDir::current().absoluteFilePath(DataPaths::tool()));
    if (!tool.exists())
        return fail(DataPaths::tool() + QStringLiteral(" is missing"));
    if (!tool.isFile() || !tool.isExecutable())
        return fail(DataPaths::tool() + QStringLiteral(" is not executable"));

    const QByteArray program = QFile::encodeName(tool.absoluteFilePath());
    QList<QByteArray> words{program};
    for (const QString& argument : arguments)
        words.append(ToolInput::argvBytes(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Nobody reads the tool's output, and it must not wait on the program's
    // terminal either.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return fail(DataPaths::tool() + QStringLiteral(" could not be started: ") +
                    QString::fromLocal8Bit(std::strerror(error)));
    unreaped().push_back(pid);
    scheduleReaping();
    return true;
}

int unreapedShutdownTools()
{
    reapEnded();
    return int(unreaped().size());
}
