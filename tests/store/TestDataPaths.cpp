// Tests of DataPaths: the file names of the data folder and which group names
// may become part of one.
#include "DiskFiles.h"
#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"

#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <unistd.h>

// Pins the relative paths that DataPaths builds and the rule for which group names may be part of
// a file name. checkGroupFileName gives the verdict, and pcList and pcChecks are held to it: an
// accepted name such as Lab is joined into data/Lab.ini and data/Labconfig.ini, a refused one
// makes both throw. The last two slots go on to real files: they move the process into a temporary
// directory with a data folder, write through LineFile, and restore the working directory before
// they compare the results, because a failed comparison returns from the slot at once.
class TestDataPaths : public QObject {
    Q_OBJECT

private slots:
    void paths();
    void acceptedGroupNames_data();
    void acceptedGroupNames();
    void refusedGroupNames_data();
    void refusedGroupNames();
    void longestAcceptedNameCanBeWritten();
    void foreignBytesOfANameReachTheFileName();
};

void TestDataPaths::paths()
{
    QCOMPARE(DataPaths::dataFolder(), QString("data"));
    QCOMPARE(DataPaths::groupList(), QString("data/groups.ini"));
    QCOMPARE(DataPaths::groupChecks(), QString("data/groupsconfig.ini"));
    QCOMPARE(DataPaths::pcList(" Lab 2 "), QString("data/ Lab 2 .ini"));
    // The blanks of the name stay, and "config" follows it directly, so the two files of a group
    // differ just by that word.
    QCOMPARE(DataPaths::pcChecks(" Lab 2 "), QString("data/ Lab 2 config.ini"));
    QCOMPARE(DataPaths::halvernIni(), QString("data/halvern.ini"));
    QCOMPARE(DataPaths::optionsIni(), QString("data/options.ini"));
    QCOMPARE(DataPaths::timerIni(), QString("data/timer.ini"));
    QCOMPARE(DataPaths::tool(), QString("data/poweroff"));
    QCOMPARE(DataPaths::runLog(), QString("log.txt"));
}

void TestDataPaths::acceptedGroupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a name with blanks inside and at either end") << " Lab 2 ";
    QTest::newRow("a name beyond ASCII") << QStringLiteral("B\u00fcro \u20ac");
    QTest::newRow("a name with dots that is not . or ..") << "...";
    QTest::newRow("a hidden-looking name") << ".lab";
    // 245 is the longest that fits: with the 10 bytes of config.ini the file name has 255 bytes,
    // the usual limit on Linux.
    QTest::newRow("a name of 245 bytes") << QString(245, u'g');
    QTest::newRow("a name holding bytes of another encoding")
        << LocalText::decode(QByteArrayView("B\xfcro"));
}

void TestDataPaths::acceptedGroupNames()
{
    QFETCH(QString, name);
    QVERIFY(DataPaths::checkGroupFileName(name).ok());
    QCOMPARE(DataPaths::pcList(name), "data/" + name + ".ini");
    QCOMPARE(DataPaths::pcChecks(name), "data/" + name + "config.ini");
}

void TestDataPaths::refusedGroupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("an empty name") << "";
    for (const char c : QByteArray("\\/:*?\"<>|"))
        QTest::addRow("a name holding %c", c) << "a" + QString(QChar(c)) + "b";
    QTest::newRow("a name leading up out of the folder") << "../etc/passwd";
    QTest::newRow("the name ..") << "..";
    QTest::newRow("the name .") << ".";
    QTest::newRow("a name holding a tab") << "a\tb";
    QTest::newRow("a name holding a line end") << "a\rb";
    QTest::newRow("a name of 246 bytes") << QString(246, u'g');
    // Each ü takes two bytes in UTF-8, so 123 of them make 246 and, with config.ini, 256. The
    // limit counts bytes and not characters.
    QTest::newRow("a name of 123 two-byte characters") << QString(123, QChar(0xfc));
    // With .ini added, this name would give the path of a file the program keeps for itself,
    // data/groups.ini.
    QTest::newRow("the name of the group list") << "groups";
    QTest::newRow("the name of the group list's check marks") << "groupsconfig";
    QTest::newRow("the name of the main settings") << "halvern";
    QTest::newRow("the name of the options") << "options";
    QTest::newRow("the name of the set time") << "timer";
    QTest::newRow("the name of the shutdown tool's settings") << "poweroff";
    QTest::newRow("the name of the PCs' MAC addresses") << "Macs";
    QTest::newRow("a program file's name in other case") << "Halvern";
}

// A refused name has a reason and forms no path at all.
void TestDataPaths::refusedGroupNames()
{
    QFETCH(QString, name);
    QVERIFY(!DataPaths::checkGroupFileName(name).reason().english().isEmpty());
    for (auto form : {&DataPaths::pcList, &DataPaths::pcChecks}) {
        // Stays empty if the call throws nothing, so a name that gets through fails the
        // comparison.
        QString text;
        try {
            form(name);
        } catch (const IoError& error) {
            text = error.message();
        }
        QCOMPARE(text, QString("Invalid filename"));
    }
}

// The two files of a group with the longest name accepted can be written and
// read back, from a working directory with a data folder.
void TestDataPaths::longestAcceptedNameCanBeWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkdir(DataPaths::dataFolder()));

    const QString name(245, u'g');
    // The error is carried out of the try block and judged after the working directory is
    // restored; a QCOMPARE failing inside it would return and leave the process in a folder that
    // is about to be removed.
    QString failure;
    try {
        LineFile::writeListFile(DataPaths::pcList(name), {"pc1"});
        LineFile::writeCheckStateFile(DataPaths::pcChecks(name), QList<bool>{true});
    } catch (const IoError& error) {
        failure = error.message();
    }
    const QList<Row> rows =
        failure.isEmpty() ? LineFile::readRows(DataPaths::pcList(name), DataPaths::pcChecks(name))
                          : QList<Row>{};
    const QStringList left = DiskFiles::entries(DataPaths::dataFolder());
    QVERIFY(QDir::setCurrent(saved));

    QCOMPARE(failure, QString());
    QCOMPARE(rows, (QList<Row>{{"pc1", true}}));
    // QDir::Name sorts by file name, and the dot of .ini comes before the c of config.ini.
    QCOMPARE(left, (QStringList{name + ".ini", name + "config.ini"}));
}

// A group list brought from another encoding keeps its groups usable: the
// name's bytes are the bytes of its file names.
void TestDataPaths::foreignBytesOfANameReachTheFileName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkdir(DataPaths::dataFolder()));

    const QString name = LocalText::decode(QByteArrayView("B\xfcro"));
    LineFile::writeListFile(DataPaths::pcList(name), {"pc1"});
    const QStringList names = LineFile::readListFile(DataPaths::pcList(name));
    QByteArrayList entries;
    // opendir and readdir give the names as raw bytes, so the comparison does not depend on how Qt
    // decodes file names.
    if (DIR* folder = ::opendir("data")) {
        while (const dirent* entry = ::readdir(folder))
            if (entry->d_name[0] != '.')
                entries.append(QByteArray(entry->d_name));
        ::closedir(folder);
    }
    // By its bytes: the temporary folder's own clean-up cannot name it.
    ::unlink("data/B\xfcro.ini");
    QVERIFY(QDir::setCurrent(saved));

    QCOMPARE(names, QStringList{"pc1"});
    QCOMPARE(entries, QByteArrayList{"B\xfcro.ini"});
}

QTEST_GUILESS_MAIN(TestDataPaths)
#include "TestDataPaths.moc"
