// Data folders that another user or a crash left in a state nobody meant,
// through the program's real windows: each ends with its clear message, and
// no file changes but the ones the user's own command writes.
#include "errors/ErrorReport.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"

#include <QListWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders' snapshot without the files that the user's command may write.
QMap<QString, QString> unwritten(const DataFolder& data, const QStringList& written)
{
    QMap<QString, QString> entries = data.snapshot();
    for (const QString& name : written)
        entries.remove(data.path(name));
    return entries;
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
    const QString target = hostile.section(u' ', -1);
    const QMap<QString, DataFolder::Special> specials{
        {QStringLiteral("fifo"), DataFolder::Special::Fifo},
        {QStringLiteral("link-out"), DataFolder::Special::LinkOut},
        {QStringLiteral("huge"), DataFolder::Special::Oversize},
        {QStringLiteral("dir"), DataFolder::Special::Directory}};
    if (kind == u"chmod")
        QCOMPARE(::chmod(QFile::encodeName(m_data->path(target)).constData(),
                         hostile.section(u' ', 1, 1).toUInt(nullptr, 8)),
                 0);
    else
        QVERIFY(specials.contains(kind) && m_data->makeSpecial(target, specials.value(kind)));
    // What the user's command may write: the settings at close, the run's
    // log and results, the stand-in tool's record.
    const QStringList written{"data/halvern.ini", "log.txt", "results.csv", "tool-calls.txt",
                              "data/poweroff"};
    const auto before = unwritten(*m_data, written);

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
    QCOMPARE(unwritten(*m_data, written), before);
}

QTEST_MAIN(TestHostileFolders)
#include "TestHostileFolders.moc"
