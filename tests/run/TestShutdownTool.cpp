// Tests of starting the shutdown tool for real: a stand-in script at
// data/poweroff records the arguments and the folder it was started in.
#include "run/ShutdownTool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

void TestShutdownTool::init()
{
    m_previousDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(QDir().mkdir("data"));
}

void TestShutdownTool::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestShutdownTool::argumentsArriveUnchanged()
{
    writeFile("data/poweroff", kRecorder, kExecutable);
    const QStringList arguments{
        "-f",       "-k", "-t",
        "30",       "-m", "Quit \"now\"; $(touch pwned) `touch pwned2` 'x' & | > out",
        "\\\\LAB07"};

    QString reason = "untouched";
    QVERIFY(startShutdownTool(arguments, &reason));
    QCOMPARE(reason, QStringLiteral("untouched"));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("argv.txt"), 10000);
    QFile argv("argv.txt");
    QVERIFY(argv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(argv.readAll()), arguments.join(u'\n') + u'\n');
    QFile cwd("cwd.txt");
    QVERIFY(cwd.open(QIODevice::ReadOnly));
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
    QTest::addColumn<QString>("reason");

    QTest::newRow("tool file missing")
        << QByteArray() << false << QStringLiteral("data/poweroff is missing");
    QTest::newRow("tool file without run permission")
        << kRecorder << false << QStringLiteral("data/poweroff is not executable");
    QTest::newRow("tool that cannot be executed")
        << QByteArray("#!/nonexistent/interpreter\n") << true
        << QStringLiteral("data/poweroff could not be started: ");
}

void TestShutdownTool::refusedStarts()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(QString, reason);

    if (!content.isEmpty())
        writeFile("data/poweroff", content,
                  executable ? kExecutable : QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QString why;
    QVERIFY(!startShutdownTool({"-a", "\\\\LAB07"}, &why));
    QVERIFY2(why.startsWith(reason), qPrintable(why));
    QTest::qWait(200);
    QVERIFY(!QFile::exists("argv.txt"));
}

QTEST_GUILESS_MAIN(TestShutdownTool)
#include "TestShutdownTool.moc"
