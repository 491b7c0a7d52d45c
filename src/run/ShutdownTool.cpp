// The one place where the shutdown tool is started. posix_spawn starts it
// without copying the program (a fork of a GUI program costs milliseconds per
// PC, which a run of many PCs would feel). Each tool writes into a pipe of its
// own that a socket notifier watches, so no thread waits for any tool: the
// tool's end is seen when the pipe closes, and its status is collected then.
#include "run/ShutdownTool.h"
#include "poweroff/ChildRunner.h"

#include "store/DataPaths.h"
#include "store/LocalText.h"
#include "store/ToolInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Why the tool is not started; %1 is data/poweroff.
inline constexpr ReasonKind kMissing{"ShutdownTool",
                                     QT_TRANSLATE_NOOP("ShutdownTool", "%1 is missing")};
inline constexpr ReasonKind kSymbolicLink{
    "ShutdownTool", QT_TRANSLATE_NOOP("ShutdownTool", "%1 is a symbolic link")};
inline constexpr ReasonKind kNotRegular{
    "ShutdownTool", QT_TRANSLATE_NOOP("ShutdownTool", "%1 is not a regular file")};
inline constexpr ReasonKind kOtherOwner{
    "ShutdownTool", QT_TRANSLATE_NOOP("ShutdownTool", "%1 belongs to another user")};
inline constexpr ReasonKind kWritableByOthers{
    "ShutdownTool", QT_TRANSLATE_NOOP("ShutdownTool", "%1 is writable by other users")};
inline constexpr ReasonKind kNotExecutable{
    "ShutdownTool", QT_TRANSLATE_NOOP("ShutdownTool", "%1 is not executable")};
// %2 the system's words for the error.
inline constexpr ReasonKind kCannotStart{
    "ShutdownTool", QT_TRANSLATE_NOOP("ShutdownTool", "%1 could not be started: %2")};
inline constexpr ReasonKind kDataFolderWritable{
    "ShutdownTool",
    QT_TRANSLATE_NOOP("ShutdownTool", "the data folder is writable by other users")};
inline constexpr ReasonKind kWorkingFolderWritable{
    "ShutdownTool",
    QT_TRANSLATE_NOOP("ShutdownTool", "the working directory is writable by other users")};

Expected<Done> refused(const ReasonKind& kind)
{
    return Expected<Done>::failure(Reason(kind, DataPaths::tool()));
}

// The first line is the results line; anything after the first few KiB is
// never looked at.
constexpr qsizetype kMaxOutput = 16 * 1024;
// After the pipe has closed the tool is ending; its status is looked for at
// this interval.
constexpr int kReapIntervalMs = 2;

int& running()
{
    static int count = 0;
    return count;
}

// The process groups of every process in session sid, read from /proc.
QList<pid_t> groupsOfSession(pid_t sid)
{
    QList<pid_t> groups;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(proc.filePath(entry) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp session ...": the name may hold blanks
        // and parentheses, so the fields are counted after its last ')'.
        const QByteArray line = stat.read(1024);
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 4 || fields[3].toLongLong() != sid)
            continue;
        const pid_t group = pid_t(fields[2].toLongLong());
        if (group > 0 && !groups.contains(group))
            groups.append(group);
    }
    return groups;
}

// Ends the tool of session sid and every process it started: the tool's own
// group first, so that it starts nothing more, then every other group of its
// session, asked to end and, if still there shortly after, killed.
void endSession(pid_t sid)
{
    ::kill(-sid, SIGKILL);
    QList<pid_t> groups = groupsOfSession(sid);
    for (const pid_t group : groups)
        ::kill(-group, SIGTERM);
    for (int waited = 0; waited < 500 && !groups.isEmpty(); waited += 10) {
        ::usleep(10 * 1000);
        groups = groupsOfSession(sid);
    }
    for (const pid_t group : groups)
        ::kill(-group, SIGKILL);
}

class ToolWatch;
QList<ToolWatch*>& liveWatches()
{
    static QList<ToolWatch*> watches;
    return watches;
}

// Every tool of a long run may still be at work when the walk ends: one pipe
// each must not run out of file descriptors.
void allowManyPipes()
{
    static const bool done = [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        return true;
    }();
    (void)done;
}

// Watches one started tool until it has ended.
class ToolWatch : public QObject {
public:
    ToolWatch(pid_t pid, int fd, std::function<void(const ToolEnd&)> done)
        : QObject(QCoreApplication::instance()), m_pid(pid), m_fd(fd), m_done(std::move(done)),
          m_notifier(fd, QSocketNotifier::Read, this)
    {
        ++running();
        liveWatches().append(this);
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readOutput(); });
        m_reaper.setInterval(kReapIntervalMs);
        connect(&m_reaper, &QTimer::timeout, this, [this] { reap(); });
    }
    ~ToolWatch() override
    {
        // The application object goes with the program: so does the tool.
        end();
        liveWatches().removeOne(this);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Ends the tool and what it started; nobody hears of its end.
    void end()
    {
        m_done = {};
        if (m_reaped)
            return;
        endSession(m_pid);
        // Killed, the tool's status is there at once or very soon; a tool
        // that the kernel holds longer is left to the system to collect.
        for (int waited = 0; waited < 1000; waited += 5) {
            if (::waitpid(m_pid, nullptr, WNOHANG) != 0)
                break;
            ::usleep(5 * 1000);
        }
        gone();
    }

private:
    void readOutput()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                if (m_output.size() < kMaxOutput)
                    m_output.append(buffer, std::min<qsizetype>(n, kMaxOutput - m_output.size()));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            break; // the end of the pipe, or an error that ends it
        }
        m_notifier.setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
        reap();
    }

    void reap()
    {
        if (m_reaped)
            return;
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == 0) {
            if (!m_reaper.isActive())
                m_reaper.start();
            return;
        }
        gone();
        ToolEnd end;
        if (ended < 0) {
            end.signalled = false;
            end.code = 255;
        } else if (WIFSIGNALED(status)) {
            end.signalled = true;
            end.code = WTERMSIG(status);
        } else {
            end.code = WEXITSTATUS(status);
        }
        const qsizetype newline = m_output.indexOf('\n');
        QByteArray line = newline < 0 ? m_output : m_output.left(newline);
        if (line.endsWith('\r'))
            line.chop(1);
        end.setResultsLine(line);
        const auto done = std::move(m_done);
        deleteLater();
        if (done)
            done(end);
    }

    // The tool has ended and been collected (or given up on).
    void gone()
    {
        if (std::exchange(m_reaped, true))
            return;
        m_reaper.stop();
        m_notifier.setEnabled(false);
        --running();
        liveWatches().removeOne(this);
    }

    pid_t m_pid;
    int m_fd;
    std::function<void(const ToolEnd&)> m_done;
    QSocketNotifier m_notifier;
    QTimer m_reaper;
    QByteArray m_output;
    bool m_reaped = false;
};

bool writableByOthers(const struct stat& st)
{
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

Expected<Done> checkToolTrusted()
{
    // As sshd's StrictModes: nobody but this user (or root) can have put the
    // tool there or changed it, so that a run never starts a planted program.
    const QByteArray path = QFile::encodeName(DataPaths::tool());
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return refused(kMissing);
    if (S_ISLNK(st.st_mode))
        return refused(kSymbolicLink);
    if (!S_ISREG(st.st_mode))
        return refused(kNotRegular);
    if (st.st_uid != ::getuid() && st.st_uid != 0)
        return refused(kOtherOwner);
    if (writableByOthers(st))
        return refused(kWritableByOthers);
    if (::stat(QFile::encodeName(DataPaths::dataFolder()).constData(), &st) != 0 ||
        writableByOthers(st))
        return Expected<Done>::failure(Reason(kDataFolderWritable));
    if (::stat(".", &st) != 0 || writableByOthers(st))
        return Expected<Done>::failure(Reason(kWorkingFolderWritable));
    return Done{};
}

Expected<Done> startShutdownTool(const QStringList& arguments,
                                 std::function<void(const ToolEnd&)> done)
{
    const auto failed = [](int error) {
        return Expected<Done>::failure(Reason(kCannotStart, DataPaths::tool())
                                           .with(QString::fromLocal8Bit(std::strerror(error))));
    };
    allowManyPipes();

    const QFileInfo tool(QDir::current().absoluteFilePath(DataPaths::tool()));
    if (!tool.exists() && !tool.isSymLink())
        return refused(kMissing);
    if (const Expected<Done> trusted = checkToolTrusted(); !trusted)
        return trusted;
    if (!tool.isFile() || !tool.isExecutable())
        return refused(kNotExecutable);

    const QByteArray program = QFile::encodeName(tool.absoluteFilePath());
    QList<QByteArray> words{program};
    for (const QString& argument : arguments)
        words.append(ToolInput::argvBytes(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return failed(errno);

    // The tool's output and errors go into the pipe, and it must not wait on
    // the program's terminal: a session of its own.
    pid_t pid = -1;
    const int error = poweroff::spawnChild(program.constData(), argv.data(), fds[1],
                                           poweroff::OwnGroup::Session, false, &pid);
    ::close(fds[1]);
    if (error != 0) {
        ::close(fds[0]);
        return failed(error);
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    new ToolWatch(pid, fds[0], std::move(done));
    return Done{};
}

int unreapedShutdownTools()
{
    return running();
}

void endShutdownTools()
{
    for (ToolWatch* watch : QList<ToolWatch*>(liveWatches())) {
        watch->end();
        watch->deleteLater();
    }
}
