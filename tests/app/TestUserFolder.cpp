// The user's working folder of a start with --user-folder: where it is, the
// starter data folder it gets, the window that data opens, and folders that
// are already there.
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "app/UserFolder.h"
#include "poweroff/Settings.h"
#include "schedule/ClockWatch.h"
#include "support/ErrorRecorder.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

using Snapshot = std::map<QString, QByteArray>;

// Every file and folder under root, with the bytes of each file.
Snapshot snapshot(const QString& root)
{
    // The map is sorted by relative path, so two snapshots compare equal whatever order the
    // iterator returns the entries in.
    Snapshot result;
    // Hidden and system entries are listed too, so that a stray dot file also shows up as a
    // difference.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QString relative = QDir(root).relativeFilePath(path);
        // The trailing slash makes an empty folder visible in the snapshot and keeps a folder
        // named data apart from a file named data.
        if (it.fileInfo().isDir())
            result[relative + u'/'] = QByteArray();
        else if (file.open(QIODevice::ReadOnly))
            result[relative] = file.readAll();
    }
    return result;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not make its parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Collects the texts handed to recordApplicationError, which is a plain function and so has no
// object to keep them in. A test that uses the list clears it first.
QStringList g_applicationErrors;
void recordApplicationError(const QString& text)
{
    g_applicationErrors.append(text);
}

} // namespace

// Each test, and each row of a table, gets its own temporary home. init saves the process-wide
// state that the tests change, namely the working folder and two environment variables, and
// cleanup puts it back, so that one test does not see the folders of another.
class TestUserFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pathFollowsTheDataHome_data();
    void pathFollowsTheDataHome();
    void firstStartMakesTheStarterDataFolder();
    void starterPoweroffIniSelectsSshAndItsRpcExampleWorks();
    void starterDataOpensAnEmptyWindow();
    void folderThatIsThereIsLeftAsItIs_data();
    void folderThatIsThereIsLeftAsItIs();
    void folderThatCannotBeMadeIsReported();

private:
    // The temporary folder and all that is in it are deleted when this is reset.
    std::unique_ptr<QTemporaryDir> m_home;
    // Saved because a successful UserFolder::enter() changes the working folder of the whole
    // process.
    QString m_previousFolder;
    QByteArray m_previousXdg;
    QByteArray m_previousHome;
};

void TestUserFolder::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_previousFolder = QDir::currentPath();
    m_previousXdg = qgetenv("XDG_DATA_HOME");
    m_previousHome = qgetenv("HOME");
    // The xdg folder is only named here, not made, so a first start has to make the whole path
    // itself.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("xdg"))));
}

void TestUserFolder::cleanup()
{
    // Leaves the temporary folder before m_home.reset() deletes it, so that the process does not
    // stand in a removed folder.
    QDir::setCurrent(m_previousFolder);
    qputenv("XDG_DATA_HOME", m_previousXdg);
    qputenv("HOME", m_previousHome);
    m_home.reset();
}

void TestUserFolder::pathFollowsTheDataHome_data()
{
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    // The slash at the end of the value does not lead to a double slash in the result.
    QTest::newRow("XDG_DATA_HOME names the data home")
        << QByteArray("/srv/people/ann/data/") << "/srv/people/ann/data/halvern";
    // HOME in an expected path is a placeholder, which the test replaces with the home folder it
    // has set.
    QTest::newRow("without XDG_DATA_HOME: ~/.local/share")
        << QByteArray() << "HOME/.local/share/halvern";
    QTest::newRow("a relative XDG_DATA_HOME is not taken")
        << QByteArray("share") << "HOME/.local/share/halvern";
}

void TestUserFolder::pathFollowsTheDataHome()
{
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QString, expected);
    const QString home = m_home->filePath(QStringLiteral("ann"));
    qputenv("HOME", QFile::encodeName(home));
    // An empty column means that the variable is absent. It has to be removed, since init has
    // already set it.
    if (xdgDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome);
    // For the second row, HOME/.local/share/halvern becomes the temporary home followed by
    // /.local/share/halvern. The first row has no placeholder and is compared as it stands.
    QCOMPARE(UserFolder::path(), QString(expected).replace(QStringLiteral("HOME"), home));
}

void TestUserFolder::firstStartMakesTheStarterDataFolder()
{
    {
        const Expected<Done> entered = UserFolder::enter();
        QVERIFY2(entered, qPrintable(entered.reason().english()));
    }
    const QString folder = m_home->filePath(QStringLiteral("xdg/halvern"));
    QCOMPARE(UserFolder::path(), folder);
    // Entering also makes the folder current, which is why the later tests can open
    // data/poweroff.ini by a relative path.
    QCOMPARE(QDir::currentPath(), folder);
    // Only the user may enter the folders it made.
    for (const char* made : {"xdg", "xdg/halvern", "xdg/halvern/data"})
        QCOMPARE(QFileInfo(m_home->filePath(QLatin1String(made))).permissions() & 0x0077, 0);

    Snapshot files = snapshot(folder);
    // Checked before the lookup below, because operator[] on the map would quietly add an empty
    // entry for a missing file.
    QVERIFY(files.count(QStringLiteral("data/poweroff.ini")));
    const QByteArray poweroffIni = files[QStringLiteral("data/poweroff.ini")];
    // Taken out so that the rest can be compared as a whole: a missing file, an extra file or a
    // single changed byte then fails the test. The settings in this file have a test of their own.
    files.erase(QStringLiteral("data/poweroff.ini"));
    // The key data/ is the folder itself, as snapshot() writes it. The lines end in CR LF, and a
    // groups.ini with only the EOF line holds no groups.
    const Snapshot expected{
        {"data/", ""},
        {"data/groups.ini", "EOF\r\n"},
        {"data/groupsconfig.ini", ""},
        {"data/halvern.ini", "checked\r\nunchecked\r\nunchecked\r\nMacMetal (internal)\r\n"},
        {"data/options.ini", "unchecked\r\nunchecked\r\n30 sec\r\nThis PC is being switched off by "
                             "the administrator.\r\n"},
        {"data/timer.ini", "12:59:00 PM\r\n12\r\n59\r\nPM\r\n"},
    };
    QCOMPARE(files, expected);
    QVERIFY(poweroffIni.startsWith("# "));
    // The files are the user's to change.
    QVERIFY(QFileInfo(folder + QStringLiteral("/data/groups.ini")).isWritable());
}

void TestUserFolder::starterPoweroffIniSelectsSshAndItsRpcExampleWorks()
{
    {
        const Expected<Done> entered = UserFolder::enter();
        QVERIFY2(entered, qPrintable(entered.reason().english()));
    }
    QFile file(QStringLiteral("data/poweroff.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const std::string folder =
        QDir::current().absoluteFilePath(QStringLiteral("data")).toStdString();
    // win-07 would match the rpc example, but as long as that example is commented out both names
    // must get SSH.
    for (const char* pc : {"lab01", "win-07"}) {
        const poweroff::SettingsResult as = poweroff::settingsFor(text.toStdString(), pc, folder);
        QVERIFY2(as.problem.empty(), as.problem.c_str());
        QVERIFY(as.settings.transport == poweroff::Transport::Ssh);
    }
    QVERIFY(text.contains("rpc"));

    // Every commented key and section, taken in, is a working setting: the
    // rpc example then reaches the Windows PCs it names.
    QByteArray uncommented;
    // Takes the hash off section headers and off lines such as "#transport = rpc", which have no
    // space after the hash and contain " = ". Lines that start with a hash and a space are prose
    // and stay comments, even if they contain an equals sign.
    for (const QByteArray& line : text.split('\n')) {
        const bool setting =
            line.startsWith("#[") ||
            (line.startsWith('#') && !line.startsWith("# ") && line.contains(" = "));
        uncommented += (setting ? line.mid(1) : line) + '\n';
    }
    // Shows that the loop really uncovered the example; otherwise the checks below would run on
    // text without it. The leading line break makes sure that the header starts its line.
    QVERIFY(uncommented.contains("\n[win-* ws??]\ntransport = rpc\n"));
    const poweroff::SettingsResult windows =
        poweroff::settingsFor(uncommented.toStdString(), "win-07", folder);
    QVERIFY2(windows.problem.empty(), windows.problem.c_str());
    QVERIFY(windows.settings.transport == poweroff::Transport::Rpc);
    QVERIFY(!windows.settings.rpcAuth.empty());
    const poweroff::SettingsResult linux =
        poweroff::settingsFor(uncommented.toStdString(), "lab01", folder);
    QVERIFY2(linux.problem.empty(), linux.problem.c_str());
    QVERIFY(linux.settings.transport == poweroff::Transport::Ssh);
    QCOMPARE(linux.settings.sshPrefix, (std::vector<std::string>{"sudo", "-n"}));
}

void TestUserFolder::starterDataOpensAnEmptyWindow()
{
    {
        const Expected<Done> entered = UserFolder::enter();
        QVERIFY2(entered, qPrintable(entered.reason().english()));
    }
    // Made before the start, so that errors reported while the windows are being built are
    // recorded as well.
    ErrorRecorder errors;
    g_applicationErrors.clear();
    const auto windows = StartUp::start(recordApplicationError);
    QVERIFY(windows);
    QCOMPARE(g_applicationErrors, QStringList());
    QCOMPARE(errors.texts(), QStringList());
    // The form is reached through windows, which therefore has to live until the end of the test.
    TForm1& form = windows->form1();
    QVERIFY(form.isVisible());
    QCOMPARE(form.list().count(), 0);
    QCOMPARE(form.status(),
             QStringLiteral("No groups yet: Edit → Add Group or Edit → Import PCs."));
    // This is the fourth line of the starter halvern.ini.
    QCOMPARE(form.skinName(), QStringLiteral("MacMetal (internal)"));
    // The starter timer.ini already holds a time, but that alone must not set the watch running.
    QVERIFY(!form.clockWatch()->isRunning());
    // The menu's Set Timer and Options read their files without a box.
    form.findChild<QAction*>(QStringLiteral("SetTimer1"))->trigger();
    form.findChild<QAction*>(QStringLiteral("Options1"))->trigger();
    QCOMPARE(errors.texts(), QStringList());
    // Closing is checked separately, since an error could also be reported on the way out.
    form.close();
    QCOMPARE(errors.texts(), QStringList());
}

void TestUserFolder::folderThatIsThereIsLeftAsItIs_data()
{
    // Each entry is a path, an equals sign and the text of the file.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("starterAdded");
    // Paths under the user folder; a trailing '/' makes a folder.
    QTest::newRow("a changed data folder with a file missing")
        << QStringList{"data/groups.ini=Lab\r\nEOF\r\n", "data/groupsconfig.ini=checked\r\n",
                       "log.txt=run"}
        << false;
    // What counts is whether something named data exists, not what it holds: an empty folder, a
    // folder with files missing and even a plain file are all left without starter files.
    QTest::newRow("an empty data folder") << QStringList{"data/"} << false;
    QTest::newRow("a file named data") << QStringList{"data=not a folder"} << false;
    QTest::newRow("a folder without data gets the starter data beside its files")
        << QStringList{"log.txt=last run", "notes/"} << true;
}

void TestUserFolder::folderThatIsThereIsLeftAsItIs()
{
    QFETCH(QStringList, files);
    QFETCH(bool, starterAdded);
    const QString folder = m_home->filePath(QStringLiteral("xdg/halvern"));
    QDir().mkpath(folder);
    for (const QString& entry : files) {
        if (entry.endsWith(u'/')) {
            QDir().mkpath(folder + u'/' + entry);
            continue;
        }
        // Splits at the first equals sign, so "log.txt=run" gives the path log.txt and the text
        // run, and later equals signs would stay in the text.
        const qsizetype equals = entry.indexOf(u'=');
        writeFile(folder + u'/' + entry.left(equals), entry.mid(equals + 1).toUtf8());
    }
    const Snapshot before = snapshot(folder);

    {
        const Expected<Done> entered = UserFolder::enter();
        QVERIFY2(entered, qPrintable(entered.reason().english()));
    }
    QCOMPARE(QDir::currentPath(), folder);
    Snapshot after = snapshot(folder);
    // The new data entries are checked by one sample and then removed, so that what remains, such
    // as log.txt and notes/, must equal the state before the start.
    if (starterAdded) {
        QCOMPARE(after[QStringLiteral("data/groups.ini")], QByteArray("EOF\r\n"));
        std::erase_if(after, [](const auto& entry) {
            return entry.first.startsWith(QStringLiteral("data"));
        });
    }
    QCOMPARE(after, before);

    // A second start changes nothing either.
    const Snapshot once = snapshot(folder);
    {
        const Expected<Done> entered = UserFolder::enter();
        QVERIFY2(entered, qPrintable(entered.reason().english()));
    }
    // The whole folder is compared here, including starter data from the first start, so a second
    // start may neither rewrite nor add to it.
    QCOMPARE(snapshot(folder), once);
}

void TestUserFolder::folderThatCannotBeMadeIsReported()
{
    // A plain file stands where the path needs a folder, so making the folder below it fails
    // whatever rights the user has.
    writeFile(m_home->filePath(QStringLiteral("plain")), "a file");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("plain/share"))));
    const Expected<Done> refused = UserFolder::enter();
    QVERIFY(!refused);
    const QString reason = refused.reason().english();
    // The reason must name the folder concerned, so that the user can tell which path failed.
    QVERIFY2(reason.contains(m_home->filePath(QStringLiteral("plain/share"))), qPrintable(reason));
    // A refused start leaves the working folder as it was.
    QCOMPARE(QDir::currentPath(), m_previousFolder);
}

// The window test needs the application object that this main function builds.
QTEST_MAIN(TestUserFolder)
#include "TestUserFolder.moc"
