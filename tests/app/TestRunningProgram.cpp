// A second start in a folder finds the program running there: the running
// window comes forward, and the second start ends with its line on standard
// error and no box. The socket lies only where no other user can make it,
// and neither end tells a program of another user anything.
#include "app/RunningProgram.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "store/DataPaths.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class TestRunningProgram : public QObject {
    Q_OBJECT
private slots:
    void hiddenWindowComesForward();
    void nothingListeningAnswersNo();
    void socketLiesWhereOnlyTheUserMakesFiles_data();
    void socketLiesWhereOnlyTheUserMakesFiles();
    void listenerOfAnotherUserIsToldNothing_data();
    void listenerOfAnotherUserIsToldNothing();
    void callerOfAnotherUserIsNotAnswered();
    void aSecondProgramRaisesTheFirstAndEnds();
    void aSecondProgramCannotReachAListenerOfAnotherUser();
};

namespace {

// bringForward() blocks, as it does in a second program: it runs beside the
// event loop that answers it.
bool askFromAnotherThread()
{
    std::atomic<int> result{-1};
    std::thread asker([&result] { result = RunningProgram::bringForward() ? 1 : 0; });
    QElapsedTimer waited;
    waited.start();
    while (result == -1 && waited.elapsed() < 10000)
        QTest::qWait(10);
    asker.join();
    return result == 1;
}

// XDG_RUNTIME_DIR as a test sets it (a null value: unset), as it was after.
class RuntimeVariable {
public:
    explicit RuntimeVariable(const QByteArray& value)
        : m_had(qEnvironmentVariableIsSet(kName)), m_previous(qgetenv(kName))
    {
        if (value.isNull())
            qunsetenv(kName);
        else
            qputenv(kName, value);
    }
    ~RuntimeVariable()
    {
        if (m_had)
            qputenv(kName, m_previous);
        else
            qunsetenv(kName);
    }

private:
    static constexpr const char* kName = "XDG_RUNTIME_DIR";
    bool m_had;
    QByteArray m_previous;
};

class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

bool isPrivateSocket(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           (status.st_mode & 07777) == 0600;
}

// A process of the user nobody, forked from this test running as root: its
// job runs after the drop to nobody with system calls only (the child of a
// threaded process), and says what happened through a pipe, a byte at a
// time. Ended by its PID when the test ends, however it ends.
class OtherUser {
public:
    using Job = void (*)(int report);
    explicit OtherUser(Job job)
    {
        const passwd* nobody = ::getpwnam("nobody");
        int pipe[2];
        if (::geteuid() != 0 || !nobody || ::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipe[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
                ::getuid() != uid)
                ::_exit(1);
            job(pipe[1]);
            ::_exit(0);
        }
        ::close(pipe[1]);
        m_report = pipe[0];
        ::fcntl(m_report, F_SETFL, O_NONBLOCK);
    }
    ~OtherUser()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_report >= 0)
            ::close(m_report);
    }
    bool started() const { return m_pid > 0; }
    // The next count bytes of its report, the event loop running meanwhile;
    // fewer when it has ended or 10 s have passed.
    QByteArray report(int count)
    {
        QByteArray bytes;
        QElapsedTimer waited;
        waited.start();
        while (bytes.size() < count && waited.elapsed() < 10000) {
            char byte;
            const ssize_t got = ::read(m_report, &byte, 1);
            if (got == 0)
                break;
            if (got == 1)
                bytes += byte;
            else
                QTest::qWait(5);
        }
        return bytes;
    }

private:
    pid_t m_pid = -1;
    int m_report = -1;
};

void say(int report, char what)
{
    (void)!::write(report, &what, 1);
}

sockaddr_un besideTheLock()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "data/halvern.socket");
    return address;
}

// Binds data/halvern.socket first and says 'l' ('!' when it cannot); then,
// for each caller, how many bytes it was told (0 to 9). It answers any line
// with "shown", as one would who wants the second start to believe it.
void listenBesideTheLock(int report)
{
    const sockaddr_un address = besideTheLock();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0)
        return say(report, '!');
    say(report, 'l');
    for (;;) {
        const int caller = ::accept(listener, nullptr, nullptr);
        if (caller < 0)
            return;
        char told[16];
        size_t got = 0;
        pollfd ready{caller, POLLIN, 0};
        while (got<sizeof told&& ::poll(&ready, 1, 2000)> 0) {
            const ssize_t n = ::read(caller, told + got, sizeof told - got);
            if (n <= 0)
                break;
            got += size_t(n);
            if (::memchr(told, '\n', got)) {
                ::send(caller, "shown\n", 6, MSG_NOSIGNAL);
                break;
            }
        }
        ::close(caller);
        say(report, char('0' + std::min<size_t>(got, 9)));
    }
}

// Calls data/halvern.socket as a second start does: 'c' once connected ('!'
// when it cannot), then how many bytes came back (0 to 9).
void callBesideTheLock(int report)
{
    const sockaddr_un address = besideTheLock();
    const int caller = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (caller < 0 ||
        ::connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return say(report, '!');
    say(report, 'c');
    ::send(caller, "forward\n", 8, MSG_NOSIGNAL);
    char answer[16];
    size_t got = 0;
    pollfd ready{caller, POLLIN, 0};
    while (got<sizeof answer&& ::poll(&ready, 1, 3000)> 0) {
        const ssize_t n = ::read(caller, answer + got, sizeof answer - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    say(report, char('0' + std::min<size_t>(got, 9)));
}

// A working folder whose data folder others may write in, as a folder
// shared with others is; others can reach it.
void shareDataFolder(const DataFolder& data)
{
    QVERIFY(::chmod(QFile::encodeName(data.folder()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(data.path("data")).constData(), 01777) == 0);
}

} // namespace

void TestRunningProgram::hiddenWindowComesForward()
{
    DataFolder data;
    ErrorRecorder errors;
    TForm1 window;
    window.CheckListBox1Fill();
    window.hide();
    // A socket file that an ended program left behind is no obstacle.
    QVERIFY(data.makeSpecial("data/halvern.socket", DataFolder::Special::Socket));
    RunningProgram::Listener listener([&window] { window.Show1Click(); });
    QVERIFY(listener.listening());
    QVERIFY(askFromAnotherThread());
    QVERIFY(window.isVisible());
    QCOMPARE(errors.texts(), QStringList());
}

void TestRunningProgram::nothingListeningAnswersNo()
{
    DataFolder data;
    {
        RunningProgram::Listener gone([] {});
    }
    QVERIFY(!RunningProgram::bringForward(500));
}

void TestRunningProgram::socketLiesWhereOnlyTheUserMakesFiles_data()
{
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<bool>("longPaths");
    QTest::addColumn<QString>("inItsPlace");
    QTest::addColumn<QString>("place");

    QTest::newRow("a data folder of the user's own: beside the lock")
        << 0755 << "private" << false << ""
        << "data";
    QTest::newRow("a working folder path too long for a socket: beside the lock all the same")
        << 0755 << "private" << true << ""
        << "data";
    QTest::newRow("the socket an ended program left: replaced")
        << 0755 << "private" << false << "stale socket"
        << "data";
    QTest::newRow("a file of another kind in its place: kept, and the runtime folder")
        << 0755 << "private" << false << "file"
        << "runtime";
    QTest::newRow("a data folder the group may write in: the runtime folder")
        << 0775 << "private" << false << ""
        << "runtime";
    QTest::newRow("a data folder all may write in, as /tmp: the runtime folder")
        << 01777 << "private" << false << ""
        << "runtime";
    QTest::newRow("a runtime folder path too long for a socket: the runtime folder all the same")
        << 01777 << "private" << true << ""
        << "runtime";
    QTest::newRow("a shared data folder and a runtime folder others may enter: nowhere")
        << 01777 << "mode 0711" << false << ""
        << "nowhere";
    QTest::newRow("a shared data folder and a runtime folder the group may read: nowhere")
        << 01777 << "mode 0750" << false << ""
        << "nowhere";
    QTest::newRow("a shared data folder and another user's runtime folder: nowhere")
        << 01777 << "nobody's" << false << ""
        << "nowhere";
    QTest::newRow("a shared data folder and a relative runtime folder: nowhere")
        << 01777 << "relative" << false << ""
        << "nowhere";
    QTest::newRow("a shared data folder and no runtime folder: nowhere")
        << 01777 << "unset" << false << ""
        << "nowhere";
}

void TestRunningProgram::socketLiesWhereOnlyTheUserMakesFiles()
{
    QFETCH(int, dataMode);
    QFETCH(QString, runtime);
    QFETCH(bool, longPaths);
    QFETCH(QString, inItsPlace);
    QFETCH(QString, place);

    DataFolder data;
    QString top = data.folder();
    if (longPaths) {
        for (const char letter : {'a', 'b', 'c'})
            top += u'/' + QString(60, QLatin1Char(letter));
        QVERIFY(QDir().mkpath(top + QStringLiteral("/work/data")));
        QVERIFY(QFile::encodeName(top).size() > qsizetype(sizeof(sockaddr_un::sun_path)));
    }
    const QString work = longPaths ? top + QStringLiteral("/work") : data.folder();
    const CurrentFolder current(work);
    QVERIFY(::chmod("data", mode_t(dataMode)) == 0);

    const QString runtimeFolder = top + QStringLiteral("/run");
    QVERIFY(QDir().mkdir(runtimeFolder));
    QVERIFY(::chmod(QFile::encodeName(runtimeFolder).constData(), 0700) == 0);
    QByteArray variable = QFile::encodeName(runtimeFolder);
    if (runtime.startsWith(QStringLiteral("mode ")))
        QVERIFY(::chmod(variable.constData(), mode_t(runtime.mid(5).toInt(nullptr, 8))) == 0);
    if (runtime == QStringLiteral("nobody's")) {
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody)
            QSKIP("needs root and the user nobody");
        QVERIFY(::chown(variable.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    if (runtime == QStringLiteral("relative")) // the same folder, named from the working folder
        variable = QFile::encodeName(QDir(work).relativeFilePath(runtimeFolder));
    if (runtime == QStringLiteral("unset"))
        variable = QByteArray();
    const RuntimeVariable xdg(variable);

    if (inItsPlace == QStringLiteral("stale socket"))
        QVERIFY(data.makeSpecial("data/halvern.socket", DataFolder::Special::Socket));
    if (inItsPlace == QStringLiteral("file"))
        data.writeBytes("data/halvern.socket", "someone's notes\n");

    int cameForward = 0;
    QString socket;
    {
        RunningProgram::Listener listener([&cameForward] { ++cameForward; });
        socket = listener.socketPath();
        QCOMPARE(listener.listening(), place != QStringLiteral("nowhere"));
        if (place == QStringLiteral("data"))
            QCOMPARE(socket, QStringLiteral("data/halvern.socket"));
        if (place == QStringLiteral("runtime"))
            QCOMPARE(QFileInfo(socket).absolutePath(), runtimeFolder);
        if (listener.listening())
            QVERIFY2(isPrivateSocket(socket), qPrintable(socket));
        QCOMPARE(askFromAnotherThread(), listener.listening());
        QCOMPARE(cameForward, listener.listening() ? 1 : 0);
    }
    if (!socket.isEmpty())
        QVERIFY(!QFileInfo::exists(socket));
    if (inItsPlace == QStringLiteral("file"))
        QCOMPARE(data.read("data/halvern.socket"), QByteArray("someone's notes\n"));
}

void TestRunningProgram::listenerOfAnotherUserIsToldNothing_data()
{
    QTest::addColumn<bool>("runtimeFolder");
    QTest::newRow("no other place: the program cannot be reached") << false;
    QTest::newRow("the program in the runtime folder is reached past it") << true;
}

// A user who may write in a shared data folder binds the socket's name
// there first: the second start hangs up on it unheard.
void TestRunningProgram::listenerOfAnotherUserIsToldNothing()
{
    QFETCH(bool, runtimeFolder);
    DataFolder data;
    shareDataFolder(data);
    OtherUser intruder(listenBesideTheLock);
    if (!intruder.started())
        QSKIP("needs root and the user nobody");
    QCOMPARE(intruder.report(1), QByteArray("l"));

    QTemporaryDir runtime;
    const RuntimeVariable xdg(runtimeFolder ? QFile::encodeName(runtime.path()) : QByteArray());
    int cameForward = 0;
    RunningProgram::Listener listener([&cameForward] { ++cameForward; });
    QCOMPARE(listener.listening(), runtimeFolder);
    QCOMPARE(askFromAnotherThread(), runtimeFolder);
    QCOMPARE(cameForward, runtimeFolder ? 1 : 0);
    // It was called, and told nothing.
    QCOMPARE(intruder.report(1), QByteArray("0"));
}

void TestRunningProgram::callerOfAnotherUserIsNotAnswered()
{
    DataFolder data;
    QVERIFY(::chmod(QFile::encodeName(data.folder()).constData(), 0755) == 0);
    int cameForward = 0;
    RunningProgram::Listener listener([&cameForward] { ++cameForward; });
    QCOMPARE(listener.socketPath(), QStringLiteral("data/halvern.socket"));
    // The file's own mode keeps others out; past it, the listener does.
    QVERIFY(::chmod("data/halvern.socket", 0666) == 0);
    OtherUser caller(callBesideTheLock);
    if (!caller.started())
        QSKIP("needs root and the user nobody");
    QCOMPARE(caller.report(2), QByteArray("c0"));
    QCOMPARE(cameForward, 0);
    // The program's own user is still answered.
    QVERIFY(askFromAnotherThread());
    QCOMPARE(cameForward, 1);
}

void TestRunningProgram::aSecondProgramRaisesTheFirstAndEnds()
{
    DataFolder data;
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(data.folder());
    first.start(QStringLiteral(HALVERN_PROGRAM), QStringList());
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data.path("data/halvern.socket")), 10000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(data.folder());
    second.start(QStringLiteral(HALVERN_PROGRAM), QStringList());
    // A box would keep it waiting.
    const bool ended = second.waitForFinished(10000);
    if (!ended)
        second.kill();
    QVERIFY2(ended, "the second start waits for a box");
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.readAllStandardError(),
             QByteArray("Halvern is already running in this folder.\n"));
    QCOMPARE(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
        QFAIL("the first program did not end");
    }
    QVERIFY(!QFile::exists(data.path("data/halvern.socket")));
}

// The folder is held (by this test) and another user listens in its
// socket's place: the second start says that it cannot reach the program,
// in its box, which an end signal closes.
void TestRunningProgram::aSecondProgramCannotReachAListenerOfAnotherUser()
{
    DataFolder data;
    shareDataFolder(data);
    StartUp::InstanceLock held(DataPaths::instanceLock());
    QVERIFY(held.take() == StartUp::InstanceLock::Result::Taken);
    OtherUser intruder(listenBesideTheLock);
    if (!intruder.started())
        QSKIP("needs root and the user nobody");
    QCOMPARE(intruder.report(1), QByteArray("l"));

    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(data.folder());
    second.start(QStringLiteral(HALVERN_PROGRAM), QStringList());
    QVERIFY(second.waitForStarted());
    const QByteArray line = "Halvern is already running in this folder but cannot be reached.\n";
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += second.readAllStandardError()).contains(line),
                              said.constData(), 10000);
    QCOMPARE(intruder.report(1), QByteArray("0"));
    QCOMPARE(second.state(), QProcess::Running);

    ::kill(pid_t(second.processId()), SIGTERM);
    const bool ended = second.waitForFinished(10000);
    if (!ended) {
        second.kill();
        second.waitForFinished();
    }
    QVERIFY2(ended, "the box stayed");
    QCOMPARE(second.exitCode(), 1);
    // Its one line (the offscreen platform may add its own).
    said += second.readAllStandardError();
    QCOMPARE(said.left(said.indexOf('\n') + 1), line);
    QVERIFY2(!said.contains("Halvern is already running in this folder.\n"), said.constData());
}

QTEST_MAIN(TestRunningProgram)
#include "TestRunningProgram.moc"
