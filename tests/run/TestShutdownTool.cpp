// Tests of starting the shutdown tool for real: a stand-in script at
// data/poweroff records the arguments and the folder it was started in.
#include "run/ShutdownTool.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts real processes through startShutdownTool, with a script that each test writes as
// data/poweroff in a fresh folder. The tests follow a start in three ways: what the script
// received, why a start is refused, and what the callback learns of the tool's end. File names are
// relative to the current folder, where the recorder script also leaves its files. writeFile sets
// the permissions last, after the content is closed; a failed check in it marks the test as failed
// but returns from this helper alone.
void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

// Mode 0700: neither the group nor others may write, since a start is refused when they can.
const QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// One argument per line, then the working folder; written whole at the end so
// that a reader never sees half of it. Also prints, to prove the output goes
// nowhere.
const QByteArray kRecorder = "#!/bin/sh\n"
                             "echo noise; echo noise >&2\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > argv.part\n"
                             "pwd > cwd.part\n"
                             "mv cwd.part cwd.txt\n"
                             "mv argv.part argv.txt\n";

} // namespace

class TestShutdownTool : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void argumentsArriveUnchanged();
    void refusedStarts_data();
    void refusedStarts();
    void endIsReadFromThePipe_data();
    void endIsReadFromThePipe();

private:
    std::unique_ptr<DataFolder> m_data;
};

void TestShutdownTool::init()
{
    // The folder starts without a tool, which the "tool file missing" row relies on.
    m_data = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
}

// The mode is set back here as well as at the end of refusedStarts(), because a failed check
// returns from that test before its last line.
void TestShutdownTool::cleanup()
{
    ::chmod(".", 0700);
    m_data.reset();
}

void TestShutdownTool::argumentsArriveUnchanged()
{
    writeFile("data/poweroff", kRecorder, kExecutable);
    // Were a shell to read this message, it would create the files pwned, pwned2 or out, whose
    // absence is checked below.
    const QStringList arguments{
        "-f",       "-k", "-t",
        "30",       "-m", "Quit \"now\"; $(touch pwned) `touch pwned2` 'x' & | > out",
        "\\\\LAB07"};

    const Expected<Done> started = startShutdownTool(arguments);
    QVERIFY(started);
    QVERIFY(started.reason().isNone());

    // The script renames argv.txt into place last, so once it exists cwd.txt is complete as well.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("argv.txt"), 10000);
    QFile argv("argv.txt");
    QVERIFY(argv.open(QIODevice::ReadOnly));
    // Seven arguments must give exactly seven lines. The message holds no line break, so an
    // argument that was split or joined would show.
    QCOMPARE(QString::fromUtf8(argv.readAll()), arguments.join(u'\n') + u'\n');
    QFile cwd("cwd.txt");
    QVERIFY(cwd.open(QIODevice::ReadOnly));
    // Both sides are made canonical because the same folder may be reached through a symbolic
    // link; trimmed() drops the line end that pwd prints.
    QCOMPARE(QDir(QString::fromUtf8(cwd.readAll()).trimmed()).canonicalPath(),
             QDir::current().canonicalPath());
    QVERIFY(!QFile::exists("pwned"));
    QVERIFY(!QFile::exists("pwned2"));
    QVERIFY(!QFile::exists("out"));
    // The ended tool is collected, not left as a zombie.
    QTRY_COMPARE_WITH_TIMEOUT(unreapedShutdownTools(), 0, 5000);
}

void TestShutdownTool::refusedStarts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("reason");

    QTest::newRow("tool file missing")
        << QByteArray() << false << "" << QStringLiteral("data/poweroff is missing");
    QTest::newRow("tool file without run permission")
        << kRecorder << false << "" << QStringLiteral("data/poweroff is not executable");
    // This file passes the checks on its mode and fails when the system tries to run it. The text
    // after the colon comes from the system, so the row gives just the beginning.
    QTest::newRow("tool that cannot be executed")
        << QByteArray("#!/nonexistent/interpreter\n") << true << ""
        << QStringLiteral("data/poweroff could not be started: ");
    // A tool that another user could have put there or changed never runs.
    QTest::newRow("tool writable by others")
        << kRecorder << true << "chmod tool 0777"
        << QStringLiteral("data/poweroff is writable by other users");
    // Write permission for the group alone is enough for a refusal, with the same words as for
    // others.
    QTest::newRow("tool writable by the group")
        << kRecorder << true << "chmod tool 0775"
        << QStringLiteral("data/poweroff is writable by other users");
    QTest::newRow("data folder writable by others")
        << kRecorder << true << "chmod data 0777"
        << QStringLiteral("the data folder is writable by other users");
    // The leading 1 is the sticky bit. It keeps users from removing each other's files, but does
    // not make the folder acceptable here.
    QTest::newRow("working folder writable by others")
        << kRecorder << true << "chmod . 01777"
        << QStringLiteral("the working directory is writable by other users");
    QTest::newRow("tool that is a link to a program elsewhere")
        << kRecorder << true << "link" << QStringLiteral("data/poweroff is a symbolic link");
    // Giving a file to another user needs root, so this row is added when the test runs as root
    // and is otherwise absent.
    if (geteuid() == 0)
        QTest::newRow("tool of another user")
            << kRecorder << true << "chown nobody"
            << QStringLiteral("data/poweroff belongs to another user");
}

void TestShutdownTool::refusedStarts()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(QString, plant);
    QFETCH(QString, reason);

    // Empty content stands for no file at all, not for an empty one.
    if (!content.isEmpty())
        writeFile("data/poweroff", content,
                  executable ? kExecutable : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Splitting an empty plant gives one empty word, so words[0] exists and none of the branches
    // below applies.
    const QStringList words = plant.split(u' ');
    if (words[0] == u"chmod") {
        const QString target = words[1] == u"tool" ? "data/poweroff" : words[1];
        // The mode is read as octal, as chmod(1) takes it: "0775" becomes 0775 and not the decimal
        // 775.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), words[2].toUInt(nullptr, 8)), 0);
    } else if (words[0] == u"link") {
        // The link leads to the same script with its good permissions, so being a link is the one
        // thing left to refuse.
        QVERIFY(QFile::rename("data/poweroff", "recorder"));
        QVERIFY(QFile::link(QDir::current().absoluteFilePath("recorder"), "data/poweroff"));
    } else if (words[0] == u"chown") {
        const passwd* nobody = ::getpwnam("nobody");
        // getpwnam returns null when the system has no such user.
        QVERIFY(nobody);
        QCOMPARE(::chown("data/poweroff", nobody->pw_uid, nobody->pw_gid), 0);
    }

    const Expected<Done> started = startShutdownTool({"-a", "\\\\LAB07"});
    QVERIFY(!started);
    const QString why = started.reason().english();
    // The table holds the start of the reason, which leaves room for the system's own text in the
    // row that has it.
    QVERIFY2(why.startsWith(reason), qPrintable(why));
    // A tool started by mistake would need a moment to write argv.txt; without the wait the next
    // check could pass too early.
    QTest::qWait(200);
    QVERIFY(!QFile::exists("argv.txt"));
    ::chmod(".", 0700);
}

void TestShutdownTool::endIsReadFromThePipe_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("signalled");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("the results line on standard output")
        << QByteArray("echo 'lab07: power-off now requested'\n") << false << 0
        << "lab07: power-off now requested";
    // Of the two lines on standard error the first is kept and the usage is dropped.
    QTest::newRow("a refusal on standard error, the usage after it")
        << QByteArray("echo 'lab07: refused input: x' >&2; echo usage >&2; exit 2\n") << false << 2
        << "lab07: refused input: x";
    // The script's shell sends the signal to itself, so the tool ends without an exit status and
    // code carries the signal's number, 11.
    QTest::newRow("a tool ended by a signal") << QByteArray("kill -SEGV $$\n") << true << 11 << "";
}

void TestShutdownTool::endIsReadFromThePipe()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, signalled);
    QFETCH(int, code);
    QFETCH(QString, line);
    writeFile("data/poweroff", "#!/bin/sh\n" + script, kExecutable);
    std::optional<ToolEnd> end;
    QVERIFY(startShutdownTool({"-a", "\\\\LAB07"}, [&end](const ToolEnd& e) { end = e; }));
    // Never from inside the start.
    QVERIFY(!end);
    // The wait runs the event loop, which lets the callback arrive and fill end.
    QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
    QCOMPARE(end->signalled, signalled);
    QCOMPARE(end->code, code);
    QCOMPARE(end->line, line);
    // Checked without waiting: by the time the callback has run, the ended process must already be
    // collected.
    QCOMPARE(unreapedShutdownTools(), 0);
}

QTEST_GUILESS_MAIN(TestShutdownTool)
#include "TestShutdownTool.moc"
