// Data folders that another user or a crash left in a state nobody meant,
// through the program's real windows: each ends with its clear message, and
// no file changes but the ones the user's own command writes.
#include "store/ErrorReport.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QListWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file under the folder (and the outside file a link may lead to) with
// its checksum, and the type and mode of every entry.
QMap<QString, QByteArray> snapshot(const QString& folder, const QStringList& skip)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (skip.contains(name))
            continue;
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QByteArray entry = QByteArray::number(st.st_mode, 8);
        if (S_ISREG(st.st_mode)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && st.st_size < 4 * 1024 * 1024)
                entry +=
                    ' ' +
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
            else
                entry += ' ' + QByteArray::number(qint64(st.st_size));
        }
        files.insert(name, entry);
    }
    return files;
}

} // namespace

class TestHostileFolders : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachEndsInItsMessage_data();
    void eachEndsInItsMessage();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
    QTemporaryDir m_outside;
};

void TestHostileFolders::init()
{
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup("Lab", {"pc1"}, {true}, true);
    m_errors = std::make_unique<ErrorRecorder>();
}

void TestHostileFolders::cleanup()
{
    ::chmod(QFile::encodeName(m_data->path("data")).constData(), 0755);
    ::chmod(QFile::encodeName(m_data->folder()).constData(), 0700);
    m_errors.reset();
    m_data.reset();
}

void TestHostileFolders::eachEndsInItsMessage_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("command"); // what the user does: start, save, run
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("logLine"); // the PC's line in log.txt after a run

    QTest::newRow("a fifo in place of the group list")
        << "fifo data/groups.ini"
        << "start" << QStringList{"File access denied."} << "";
    QTest::newRow("the group list a link to a file outside the data folder")
        << "link-out data/groups.ini"
        << "start" << QStringList{"File access denied."} << "";
    QTest::newRow("a group list of 64 MiB and a byte")
        << "huge data/groups.ini"
        << "start" << QStringList{"File access denied."} << "";
    // Read at creation, refused by Save Config, and by the close.
    QTest::newRow("the settings file a link to a file outside, saved")
        << "link-out data/halvern.ini"
        << "save"
        << QStringList{"File access denied.", "File access denied.", "File access denied."} << "";
    QTest::newRow("a folder in place of a group's check marks, run")
        << "dir data/Labconfig.ini"
        << "run" << QStringList{"File access denied."} << "";
    QTest::newRow("a planted tool that others may change")
        << "chmod 0777 data/poweroff"
        << "run" << QStringList()
        << "Not Powered Down : pc1 (data/poweroff is writable by other users)";
    QTest::newRow("a data folder that others may write to")
        << "chmod 0777 data"
        << "run" << QStringList()
        << "Not Powered Down : pc1 (the data folder is writable by other users)";
}

void TestHostileFolders::eachEndsInItsMessage()
{
    QFETCH(QString, hostile);
    QFETCH(QString, command);
    QFETCH(QStringList, boxes);
    QFETCH(QString, logLine);

    ProgramWindows::writeStandInTool(*m_data);
    const QString kind = hostile.section(u' ', 0, 0);
    const QString target = m_data->path(hostile.section(u' ', -1));
    const QByteArray native = QFile::encodeName(target);
    QString outside;
    if (kind == u"fifo") {
        QFile::remove(target);
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    } else if (kind == u"link-out") {
        outside = m_outside.filePath(QStringLiteral("elsewhere.ini"));
        QFile::copy(target, outside);
        QFile::remove(target);
        QVERIFY(QFile::link(outside, target));
    } else if (kind == u"huge") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(file.resize(64 * 1024 * 1024 + 1));
    } else if (kind == u"dir") {
        QFile::remove(target);
        QVERIFY(QDir().mkdir(target));
    } else if (kind == u"chmod") {
        QCOMPARE(::chmod(native.constData(), hostile.section(u' ', 1, 1).toUInt(nullptr, 8)), 0);
    }
    // What the user's command may write: the settings at close, the run's
    // log and results, the stand-in tool's record.
    const QStringList written{"data/halvern.ini", "log.txt", "results.csv", "tool-calls.txt",
                              "data/poweroff"};
    const auto before = snapshot(m_data->folder(), written);
    const auto outsideBefore = snapshot(m_outside.path(), {});

    {
        ProgramWindows program;
        TForm1& form = program.form();
        if (command == u"save") {
            ErrorReport::run([&form] { form.Save1Click(); });
        } else if (command == u"run") {
            form.Button1Click();
            // Timer5 starts the run and goes off.
            QTRY_VERIFY(!program.timer("Timer5")->isActive());
            QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 5000);
        }
        form.close();
    }
    QCOMPARE(m_errors->texts(), boxes);
    if (!logLine.isEmpty()) {
        QVERIFY2(m_data->read("log.txt").contains(logLine.toUtf8()), m_data->read("log.txt"));
        QCOMPARE(ProgramWindows::toolCalls(*m_data), QStringList());
    }
    QCOMPARE(snapshot(m_data->folder(), written), before);
    QCOMPARE(snapshot(m_outside.path(), {}), outsideBefore);
}

QTEST_MAIN(TestHostileFolders)
#include "TestHostileFolders.moc"
