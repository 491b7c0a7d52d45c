// Tests of LineFile: the line rules of the data files, the exact bytes written,
// the error texts, and rewrites that never lose what was on disk.
#include "DiskFiles.h"
#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"
#include "store/SwitchesFile.h"
#include "support/DataFolder.h"

#include <QRandomGenerator>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using DiskFiles::bytes;
using DiskFiles::entries;
using DiskFiles::put;

// The store's readers and writers; the writes come after the reads.
enum class Op {
    ReadLines,
    ReadListFile,
    ReadRows,
    ReadSettings,
    ReadSwitches,
    // Enumerators from here on change files: linkInsideTheFolderIsFollowed tests access >=
    // Op::WriteListFile to decide whether the target must differ afterwards, so a new reader
    // belongs above this line and a new writer below it.
    WriteListFile,
    WriteCheckStateFile,
    WriteSettings,
    WritePair,
    WriteSwitches,
    DeleteFile
};
// How failures() lays out the disk before it runs an operation. The value decides both which paths
// the operation gets and which of them the error is expected to name.
enum class Setup {
    MissingFile,
    MissingFolder,
    ReadOnlyFile,
    Directory,
    FileAsFolder,
    StateMissing
};
enum class Failure { DiskFull, FileSizeLimit };
// Registers the enums with Qt's type system, so that QTest::addColumn and QFETCH can carry them
// through the data tables.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(DataFolder::Special)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Failure)

class TestLineFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot before each test function and before each row of its table, so no
    // row sees files left by another.
    void init();

    void readLines_data();
    void readLines();
    void readListFile_data();
    void readListFile();
    void writeListFile_data();
    void writeListFile();
    void rewriteDropsLinesAfterEof();
    void readRows_data();
    void readRows();
    void writeCheckStateFile();
    void readSettings_data();
    void readSettings();
    void writeSettings();

    void failures_data();
    void failures();
    void readOnlyFileStillReads();
    void deleteFile();

    void invalidBytesSurviveReadAndRewrite();
    void binaryJunkReadsSoundly();
    void megabyteLineReadsAndRewrites();
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void failedRewriteKeepsTheOldFileWhole_data();
    void failedRewriteKeepsTheOldFileWhole();
    void rewriteKeepsModeAndLink();
    void tenThousandNames();

    void hostileDataFiles_data();
    void hostileDataFiles();
    void linkInsideTheFolderIsFollowed_data();
    void linkInsideTheFolderIsFollowed();
    void rewriteKeepsOwnerAndGroup_data();
    void rewriteKeepsOwnerAndGroup();
    void allocationFailureIsAnIoError_data();
    void allocationFailureIsAnIoError();

private:
    // Every file of these tests lies in the data folder, which starts empty.
    QString dataDir() const { return m_data->path(QStringLiteral("data")); }
    // The name may hold a folder of its own: path("data/Lab.ini") is Lab.ini in a folder data
    // inside the data folder, which failures() uses to reach a parent that does not exist.
    QString path(const QString& name) const { return dataDir() + u'/' + name; }
    std::unique_ptr<DataFolder> m_data;
};

void TestLineFile::init()
{
    // The old fixture goes first: it makes its own working folder current
    // again when it goes.
    m_data.reset();
    // Assigning without the reset above would build the new fixture first and destroy the old one
    // after it, and the old one's destructor would then move the process out of the new working
    // folder.
    m_data = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
}

void TestLineFile::readLines_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF ends a line") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("a lone LF ends a line") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("a lone CR ends a line") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("text after the last line end is a last line")
        << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // The first CR is followed by another CR, so it ends "a" alone; the second forms one line end
    // with the LF and closes an empty line.
    QTest::newRow("CR CR LF is a line and an empty line")
        << QByteArray("a\r\r\nb\r\n") << QStringList{"a", "", "b"};
    // CR followed by LF is a pair, the reverse is not. Here LF ends "a" and the CR after it ends
    // an empty line, which leaves "b" as the text after the last line end.
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("mixed line ends each end one line")
        << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("an empty file has no lines") << QByteArray() << QStringList{};
    QTest::newRow("lines of only CR LF are empty lines")
        << QByteArray("\r\n\r\n") << QStringList{"", ""};
    QTest::newRow("blanks at either end belong to the value")
        << QByteArray("  a b  \r\n\t\r\n") << QStringList{"  a b  ", "\t"};
    // The lengths 5 and 3 are needed because a conversion from a plain C string stops at the first
    // NUL; without them the row would hold just "a".
    QTest::newRow("a NUL byte is part of the line")
        << QByteArray("a\0b\r\n", 5) << QStringList{QString::fromLatin1("a\0b", 3)};
}

void TestLineFile::readLines()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QStringList, lines);
    put(path("f.ini"), onDisk);
    QCOMPARE(LineFile::readLines(path("f.ini")), lines);
}

void TestLineFile::readListFile_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("the names end at the EOF line")
        << QByteArray("Lab 1\r\nLab 2\r\nEOF\r\n") << QStringList{"Lab 1", "Lab 2"};
    QTest::newRow("lines after EOF are no names")
        << QByteArray("a\r\nEOF\r\nb\r\nEOF\r\n") << QStringList{"a"};
    QTest::newRow("a file without EOF ends at the end of the file")
        << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("an empty group list is the single line EOF")
        << QByteArray("EOF\r\n") << QStringList{};
    QTest::newRow("an empty file is an empty list") << QByteArray() << QStringList{};
    QTest::newRow("EOF without a line end still ends the list")
        << QByteArray("a\r\nEOF") << QStringList{"a"};
    // The end mark is compared as a whole line with no trimming, so this file holds the name "EOF
    // " with its blank, and the list ends at the second line.
    QTest::newRow("EOF followed by a blank is a name")
        << QByteArray("EOF \r\nEOF\r\n") << QStringList{"EOF "};
    QTest::newRow("a blank before EOF makes it a name")
        << QByteArray(" EOF\r\nEOF\r\n") << QStringList{" EOF"};
    QTest::newRow("eof in lower case is a name")
        << QByteArray("eof\r\nEof\r\n") << QStringList{"eof", "Eof"};
    QTest::newRow("an empty line among the names is a name with empty text")
        << QByteArray("a\r\n\r\nb\r\nEOF\r\n") << QStringList{"a", "", "b"};
    QTest::newRow("CR-only line ends read like CR LF ones")
        << QByteArray("a\rb\rEOF\rc\r") << QStringList{"a", "b"};
    QTest::newRow("LF-only line ends read like CR LF ones")
        << QByteArray("a\nb\nEOF\n") << QStringList{"a", "b"};
}

void TestLineFile::readListFile()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QStringList, names);
    put(path("groups.ini"), onDisk);
    QCOMPARE(LineFile::readListFile(path("groups.ini")), names);
}

void TestLineFile::writeListFile_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("onDisk");

    QTest::newRow("every line, EOF included, ends with CR LF")
        << QStringList{"Lab 1", "Lab 2"} << QByteArray("Lab 1\r\nLab 2\r\nEOF\r\n");
    QTest::newRow("an empty list is the single line EOF") << QStringList{} << QByteArray("EOF\r\n");
    // Three names give three lines: a bare CR LF, the x between its blanks, and a bare CR LF
    // again, then EOF. An empty name therefore survives the round trip that writeListFile()
    // checks.
    QTest::newRow("empty names and blanks are written as given")
        << QStringList{"", " x ", ""} << QByteArray("\r\n x \r\n\r\nEOF\r\n");
    // The ü takes two bytes, the euro sign three, and the last character four: QString holds it as
    // a surrogate pair, which must be written as one UTF-8 sequence and not as two halves.
    QTest::newRow("text beyond ASCII is written in UTF-8")
        << QStringList{QStringLiteral("B\u00fcro"), QStringLiteral("\u20ac \U0001F600")}
        << QByteArray("B\xc3\xbcro\r\n\xe2\x82\xac \xf0\x9f\x98\x80\r\nEOF\r\n");
}

void TestLineFile::writeListFile()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, onDisk);
    // The old content is longer than the contents written by the rows of the table, so bytes left
    // over from it would show in the comparison.
    put(path("groups.ini"), "old content that is longer than the new one\r\n");
    LineFile::writeListFile(path("groups.ini"), names);
    QCOMPARE(bytes(path("groups.ini")), onDisk);
    QCOMPARE(LineFile::readListFile(path("groups.ini")), names);
    QCOMPARE(entries(dataDir()), QStringList{"groups.ini"});
}

void TestLineFile::rewriteDropsLinesAfterEof()
{
    put(path("groups.ini"), "a\rb\nEOF\r\nlost\r\nEOF\r\n");
    LineFile::writeListFile(path("groups.ini"), LineFile::readListFile(path("groups.ini")));
    QCOMPARE(bytes(path("groups.ini")), QByteArray("a\r\nb\r\nEOF\r\n"));
}

void TestLineFile::readRows_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("states");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("ticks");

    // Of the six state lines just the first is exactly "checked". Another case, a blank before or
    // after it, or another word leaves the row unticked.
    QTest::newRow("a row is ticked exactly when its state line is checked")
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nEOF\r\n")
        << QByteArray("checked\r\nChecked\r\n checked\r\nchecked \r\nunchecked\r\nCHECKED\r\n")
        << QStringList{"a", "b", "c", "d", "e", "f"}
        << QList<bool>{true, false, false, false, false, false};
    QTest::newRow("a shorter state file leaves the last rows unticked")
        << QByteArray("a\r\nb\r\nc\r\nEOF\r\n") << QByteArray("checked\r\n")
        << QStringList{"a", "b", "c"} << QList<bool>{true, false, false};
    QTest::newRow("a longer state file has its extra lines ignored")
        << QByteArray("a\r\nEOF\r\n") << QByteArray("unchecked\r\nchecked\r\nchecked\r\n")
        << QStringList{"a"} << QList<bool>{false};
    QTest::newRow("an empty state file leaves every row unticked")
        << QByteArray("a\r\nb\r\nEOF\r\n") << QByteArray() << QStringList{"a", "b"}
        << QList<bool>{false, false};
    // The state file has no end mark of its own: EOF is read as the state of the first row, and as
    // it is not "checked", pc1 is unticked.
    QTest::newRow("the new group's single-line EOF state file reads unticked")
        << QByteArray("pc1\r\nEOF\r\n") << QByteArray("EOF\r\n") << QStringList{"pc1"}
        << QList<bool>{false};
    // An empty name still takes a position. Were it skipped, "b" would pair with the first state
    // line and become ticked.
    QTest::newRow("states pair by position, empty names included")
        << QByteArray("\r\nb\r\n\r\nEOF\r\n") << QByteArray("checked\r\n\r\nchecked\r\n")
        << QStringList{"", "b", ""} << QList<bool>{true, false, true};
    QTest::newRow("a state file with CR-only line ends pairs the same")
        << QByteArray("a\r\nb\r\nEOF\r\n") << QByteArray("unchecked\rchecked\r")
        << QStringList{"a", "b"} << QList<bool>{false, true};
    QTest::newRow("a last state line without line end counts")
        << QByteArray("a\r\nb\r\nEOF\r\n") << QByteArray("unchecked\r\nchecked")
        << QStringList{"a", "b"} << QList<bool>{false, true};
    QTest::newRow("an empty list gives no rows")
        << QByteArray("EOF\r\n") << QByteArray("checked\r\n") << QStringList{} << QList<bool>{};
}

void TestLineFile::readRows()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, states);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, ticks);
    put(path("Lab.ini"), list);
    put(path("Labconfig.ini"), states);

    const QList<Row> rows = LineFile::readRows(path("Lab.ini"), path("Labconfig.ini"));
    QStringList gotNames;
    QList<bool> gotTicks;
    for (const Row& row : rows) {
        gotNames << row.name;
        gotTicks << row.ticked;
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotTicks, ticks);
}

void TestLineFile::writeCheckStateFile()
{
    const QString states = path("groupsconfig.ini");
    // Four old lines against three new ones: a fourth line left on disk would show that the file
    // was not replaced as a whole.
    put(states, "checked\r\nchecked\r\nchecked\r\nchecked\r\n");
    LineFile::writeCheckStateFile(states, QList<bool>{true, false, true});
    QCOMPARE(bytes(states), QByteArray("checked\r\nunchecked\r\nchecked\r\n"));

    // The overload for rows writes just the ticks; the names, empty or not, leave no trace in the
    // file, which relies on having the list's order.
    LineFile::writeCheckStateFile(states, QList<Row>{{"a", false}, {"", true}});
    QCOMPARE(bytes(states), QByteArray("unchecked\r\nchecked\r\n"));

    // The type is spelled out because a plain {} would fit both overloads. No states give a file
    // of zero bytes, where writeListFile would write the line EOF.
    LineFile::writeCheckStateFile(states, QList<bool>{});
    QCOMPARE(bytes(states), QByteArray());
    QCOMPARE(entries(dataDir()), QStringList{"groupsconfig.ini"});
}

void TestLineFile::readSettings_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("lines");

    // The result has as many lines as asked for: two from the file and two empty ones, so a caller
    // may index up to count - 1 whatever the file's length.
    QTest::newRow("a two-line halvern.ini reads its last two lines empty")
        << QByteArray("checked\r\nunchecked\r\n") << 4
        << QStringList{"checked", "unchecked", "", ""};
    QTest::newRow("an empty file reads as empty lines")
        << QByteArray() << 4 << QStringList{"", "", "", ""};
    QTest::newRow("lines beyond those needed are ignored")
        << QByteArray("9:05:00 AM\r\n9\r\n05\r\nAM\r\nextra\r\n") << 4
        << QStringList{"9:05:00 AM", "9", "05", "AM"};
    QTest::newRow("the time text alone is the first line")
        << QByteArray("12:59:00 PM\r\n12\r\n59\r\nPM\r\n") << 1 << QStringList{"12:59:00 PM"};
    QTest::newRow("an EOF line is a plain value in a settings file")
        << QByteArray("EOF\r\nchecked\r\n") << 3 << QStringList{"EOF", "checked", ""};
    QTest::newRow("a message with blanks and no line end keeps them")
        << QByteArray("checked\r\nchecked\r\n30 sec\r\n  Going down  ") << 4
        << QStringList{"checked", "checked", "30 sec", "  Going down  "};
}

void TestLineFile::readSettings()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(int, count);
    QFETCH(QStringList, lines);
    put(path("halvern.ini"), onDisk);
    QCOMPARE(LineFile::readSettings(path("halvern.ini"), count), lines);
}

void TestLineFile::writeSettings()
{
    put(path("halvern.ini"), "checked\r\n");
    // writeLines adds no end mark, so the file ends after the last value; an EOF line here would
    // be read back by readSettings as a value.
    LineFile::writeLines(path("halvern.ini"),
                         {"unchecked", "checked", "unchecked", "MacMetal (internal)"});
    QCOMPARE(bytes(path("halvern.ini")),
             QByteArray("unchecked\r\nchecked\r\nunchecked\r\nMacMetal (internal)\r\n"));
    // The empty last value is still a line, which is why the file ends with two CR LF in a row,
    // one after "30 sec" and one for the empty line.
    LineFile::writeLines(path("options.ini"), {"checked", "unchecked", "30 sec", ""});
    QCOMPARE(bytes(path("options.ini")), QByteArray("checked\r\nunchecked\r\n30 sec\r\n\r\n"));
}

void TestLineFile::failures_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("text");

    const QString notFound = "File not found";
    const QString invalid = "Invalid filename";
    const QString denied = "File access denied";

    QTest::newRow("reading lines of a missing file")
        << Op::ReadLines << Setup::MissingFile << notFound;
    QTest::newRow("reading a missing ListFile")
        << Op::ReadListFile << Setup::MissingFile << notFound;
    QTest::newRow("reading rows of a missing ListFile")
        << Op::ReadRows << Setup::MissingFile << notFound;
    QTest::newRow("reading rows whose state file has vanished")
        << Op::ReadRows << Setup::StateMissing << notFound;
    QTest::newRow("reading a missing settings file")
        << Op::ReadSettings << Setup::MissingFile << notFound;

    QTest::newRow("reading in a missing folder")
        << Op::ReadListFile << Setup::MissingFolder << invalid;
    QTest::newRow("reading settings in a missing folder")
        << Op::ReadSettings << Setup::MissingFolder << invalid;
    QTest::newRow("reading rows in a missing folder")
        << Op::ReadRows << Setup::MissingFolder << invalid;
    QTest::newRow("writing a ListFile in a missing folder")
        << Op::WriteListFile << Setup::MissingFolder << invalid;
    QTest::newRow("writing a state file in a missing folder")
        << Op::WriteCheckStateFile << Setup::MissingFolder << invalid;
    QTest::newRow("writing settings in a missing folder")
        << Op::WriteSettings << Setup::MissingFolder << invalid;
    QTest::newRow("deleting in a missing folder")
        << Op::DeleteFile << Setup::MissingFolder << invalid;
    QTest::newRow("reading through a file where the folder should be")
        << Op::ReadListFile << Setup::FileAsFolder << invalid;
    QTest::newRow("writing through a file where the folder should be")
        << Op::WriteListFile << Setup::FileAsFolder << invalid;
    QTest::newRow("deleting through a file where the folder should be")
        << Op::DeleteFile << Setup::FileAsFolder << invalid;

    QTest::newRow("writing a read-only ListFile")
        << Op::WriteListFile << Setup::ReadOnlyFile << denied;
    QTest::newRow("writing a read-only state file")
        << Op::WriteCheckStateFile << Setup::ReadOnlyFile << denied;
    QTest::newRow("writing a read-only settings file")
        << Op::WriteSettings << Setup::ReadOnlyFile << denied;
    // On Linux unlink goes by the permissions of the folder and not by those of the file, so this
    // refusal has to come from a check made in addition to the call.
    QTest::newRow("deleting a read-only file") << Op::DeleteFile << Setup::ReadOnlyFile << denied;

    QTest::newRow("reading a folder where a file should be")
        << Op::ReadListFile << Setup::Directory << denied;
    QTest::newRow("reading rows from a folder") << Op::ReadRows << Setup::Directory << denied;
    QTest::newRow("reading settings from a folder")
        << Op::ReadSettings << Setup::Directory << denied;
    QTest::newRow("writing over a folder") << Op::WriteListFile << Setup::Directory << denied;
    QTest::newRow("writing settings over a folder")
        << Op::WriteSettings << Setup::Directory << denied;
    QTest::newRow("deleting a folder") << Op::DeleteFile << Setup::Directory << denied;
}

namespace {

// Runs op on the list file, or on the check-state file for a write of check
// states; reading rows and writing a pair take both.
void perform(Op op, const QString& list, const QString& states)
{
    // Results are dropped because the callers look at the exception or at the files afterwards.
    // SwitchesFile takes no path and works on its own file, so list and states do not reach it;
    // its callers need the fixture's working folder to be current.
    switch (op) {
    case Op::ReadLines:
        LineFile::readLines(list);
        break;
    case Op::ReadListFile:
        LineFile::readListFile(list);
        break;
    case Op::ReadRows:
        LineFile::readRows(list, states);
        break;
    case Op::ReadSettings:
        LineFile::readSettings(list, 4);
        break;
    case Op::ReadSwitches:
        SwitchesFile::read();
        break;
    case Op::WriteListFile:
        // The new contents must differ from what the fixtures hold: linkInsideTheFolderIsFollowed
        // and rewriteKeepsOwnerAndGroup fail a write that leaves its file as it was.
        LineFile::writeListFile(list, {"new"});
        break;
    case Op::WriteCheckStateFile:
        LineFile::writeCheckStateFile(states, QList<bool>{false});
        break;
    case Op::WriteSettings:
        LineFile::writeLines(list, {"a", "b", "c", "d"});
        break;
    case Op::WritePair:
        LineFile::writePair(list, {"new"}, states, {false});
        break;
    case Op::WriteSwitches:
        SwitchesFile::write(Switches{});
        break;
    case Op::DeleteFile:
        LineFile::deleteFile(list);
        break;
    }
}

} // namespace

// Each failure names the failing file, leaves every file as it was and no
// temporary file behind.
void TestLineFile::failures()
{
    QFETCH(Op, op);
    QFETCH(Setup, setup);
    QFETCH(QString, text);

    QString list = path("Lab.ini");
    QString states = path("Labconfig.ini");
    QString failing = list;
    const QByteArray old = "pc1\r\nEOF\r\n";
    switch (setup) {
    case Setup::MissingFile:
        put(states, "checked\r\n");
        break;
    case Setup::MissingFolder:
        list = path("data/Lab.ini");
        states = path("data/Labconfig.ini");
        failing = list;
        break;
    case Setup::FileAsFolder:
        put(path("data"), "not a folder\r\n");
        list = path("data/Lab.ini");
        states = path("data/Labconfig.ini");
        failing = list;
        break;
    case Setup::ReadOnlyFile:
        put(list, old);
        put(states, old);
        QVERIFY(::chmod(QFile::encodeName(list).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(states).constData(), 0444) == 0);
        break;
    case Setup::Directory:
        QVERIFY(QDir().mkpath(list));
        QVERIFY(QDir().mkpath(states));
        break;
    case Setup::StateMissing:
        put(list, old);
        failing = states;
        break;
    }
    // This write touches the check-state file and not the list, so the error has to name the other
    // path.
    if (op == Op::WriteCheckStateFile)
        failing = states;
    // Names and contents of the whole folder, taken after the setup. A subfolder cannot be opened
    // as a file and is held as the text bytes() gives for that, which is the same before and
    // after.
    QMap<QString, QByteArray> before;
    for (const QString& entry : entries(dataDir()))
        before[entry] = bytes(path(entry));

    QString got;
    QString gotPath;
    try {
        perform(op, list, states);
    } catch (const IoError& error) {
        got = error.message();
        gotPath = error.path();
    }
    QCOMPARE(got, text);
    QCOMPARE(gotPath, failing);

    QMap<QString, QByteArray> after;
    for (const QString& entry : entries(dataDir()))
        after[entry] = bytes(path(entry));
    // Equal maps rule out a changed file, a missing one and an extra one such as a temporary file.
    QCOMPARE(after, before);
    struct stat st;
    if (setup == Setup::ReadOnlyFile) {
        QVERIFY(::stat(QFile::encodeName(list).constData(), &st) == 0);
        // The mask 07777 drops the file type bits, which stat returns in the same field, and keeps
        // the permission bits with setuid, setgid and sticky.
        QCOMPARE(st.st_mode & 07777, mode_t(0444));
    }
}

void TestLineFile::readOnlyFileStillReads()
{
    put(path("groups.ini"), "a\r\nEOF\r\n");
    put(path("groupsconfig.ini"), "checked\r\n");
    QVERIFY(::chmod(QFile::encodeName(path("groups.ini")).constData(), 0444) == 0);
    QVERIFY(::chmod(QFile::encodeName(path("groupsconfig.ini")).constData(), 0444) == 0);
    QCOMPARE(LineFile::readRows(path("groups.ini"), path("groupsconfig.ini")),
             (QList<Row>{{"a", true}}));
}

// Deletes a file that exists, the same path again, and a link. The second call shows that an
// absent file in an existing folder is no error, unlike an absent folder, which failures() expects
// to be refused.
void TestLineFile::deleteFile()
{
    put(path("Lab.ini"), "EOF\r\n");
    put(path("target.ini"), "keep\r\n");
    QVERIFY(QFile::link(path("target.ini"), path("link.ini")));

    LineFile::deleteFile(path("Lab.ini"));
    LineFile::deleteFile(path("Lab.ini"));  // already gone: no error
    LineFile::deleteFile(path("link.ini")); // the link goes, what it names stays
    QCOMPARE(entries(dataDir()), QStringList{"target.ini"});
    QCOMPARE(bytes(path("target.ini")), QByteArray("keep\r\n"));
}

// Bytes that are not valid UTF-8 must come back unchanged, which needs a decoding that keeps each
// of them recognisable in the QString. The literal below is broken off before "b" because a hex
// escape takes in the hex digits that follow it: \xafb would be one escape.
void TestLineFile::invalidBytesSurviveReadAndRewrite()
{
    // Latin-1, a stray continuation byte, an overlong slash, an encoded
    // surrogate, a code point beyond U+10FFFF, a cut-off sequence at a line
    // end, a valid four-byte character followed by a stray byte, and valid
    // UTF-8 beside them.
    const QByteArray names = "B\xfcro\r\n"
                             "\x80\r\n"
                             "a\xc0\xaf"
                             "b\r\n"
                             "\xed\xa0\x80\r\n"
                             "\xf4\x90\x80\x80\r\n"
                             "cut \xe2\x82\r\n"
                             "\xf0\x9f\x98\x80\x80\r\n"
                             "\xfe\xff\r\n"
                             "B\xc3\xbcro \xe2\x82\xac\r\n";
    put(path("groups.ini"), names + "EOF\r\n");
    put(path("groupsconfig.ini"), "checked\r\n");

    const QStringList read = LineFile::readListFile(path("groups.ini"));
    // Nine CR LF in the literal make nine names. The sequence cut off at the end of its line must
    // not take in the CR that follows, or the line would end in the wrong place.
    QCOMPARE(read.size(), 9);
    QCOMPARE(read.last(), QStringLiteral("B\u00fcro \u20ac"));
    // The replacement character would stand for any bad byte alike, and the rewrite below could no
    // longer tell that this one was 0xfc.
    QVERIFY(!read.first().contains(QChar::ReplacementCharacter));

    LineFile::writeListFile(path("groups.ini"), read);
    QCOMPARE(bytes(path("groups.ini")), names + "EOF\r\n");

    // The same through rows and their state file.
    const QList<Row> rows = LineFile::readRows(path("groups.ini"), path("groupsconfig.ini"));
    QStringList rowNames;
    for (const Row& row : rows)
        rowNames << row.name;
    LineFile::writeListFile(path("groups.ini"), rowNames);
    QCOMPARE(bytes(path("groups.ini")), names + "EOF\r\n");

    // Every byte but CR and LF, in one name.
    QByteArray all;
    // 254 bytes, NUL among them, in one name. CR and LF are left out because they would end the
    // line.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all += char(b);
    put(path("all.ini"), all + "\r\nEOF\r\n");
    LineFile::writeListFile(path("all.ini"), LineFile::readListFile(path("all.ini")));
    QCOMPARE(bytes(path("all.ini")), all + "\r\nEOF\r\n");
}

// Junk reads as lines without error; its bytes, less the line ends, are the
// bytes of those lines, and a rewrite reads back the same lines.
void TestLineFile::binaryJunkReadsSoundly()
{
    QRandomGenerator random(20261218);
    QByteArray junk(256 * 1024, Qt::Uninitialized);
    for (char& c : junk)
        c = char(random.bounded(256));
    put(path("junk.ini"), junk);
    put(path("junkconfig.ini"), junk);

    const QStringList lines = LineFile::readLines(path("junk.ini"));
    QByteArray joined;
    for (const QString& line : lines) {
        QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));
        joined += LocalText::encode(line);
    }
    QByteArray bare = junk;
    // Line ends consist of CR and LF alone, so the junk without those two bytes must equal the
    // encoded lines set end to end; a byte lost, added or altered in decoding would break this.
    bare.replace('\r', QByteArray()).replace('\n', QByteArray());
    QVERIFY(joined == bare);

    LineFile::readRows(path("junk.ini"), path("junkconfig.ini"));
    QCOMPARE(LineFile::readSettings(path("junk.ini"), 4).size(), 4);

    // The copy is compared by its lines and not by its bytes, because lone CR and LF line ends in
    // the junk come out as CR LF.
    LineFile::writeLines(path("copy.ini"), lines);
    QCOMPARE(LineFile::readLines(path("copy.ini")), lines);
}

void TestLineFile::megabyteLineReadsAndRewrites()
{
    QByteArray line(1024 * 1024, 'x');
    // Each step of 1000 bytes sets a valid two-byte ü and, 500 bytes on, an invalid byte. The last
    // i is 1048000, so i + 500 is 1048500 and stays below the size of 1048576.
    for (qsizetype i = 0; i < line.size(); i += 1000) {
        line[i] = '\xc3'; // ü, valid
        line[i + 1] = '\xbc';
        line[i + 500] = '\xff'; // invalid
    }
    const QByteArray file = "before\r\n" + line + "\r\nEOF\r\n";
    put(path("big.ini"), file);

    const QStringList names = LineFile::readListFile(path("big.ini"));
    QCOMPARE(names.size(), 2);
    // The count is taken after encoding, since the QString is shorter than the line on disk: each
    // ü is two bytes and one character.
    QCOMPARE(LocalText::encode(names[1]).size(), line.size());
    LineFile::writeListFile(path("big.ini"), names);
    QVERIFY(bytes(path("big.ini")) == file);
}

void TestLineFile::specialFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe in place of the group list") << "fifo";
    QTest::newRow("a link to an endless device") << "device";
    QTest::newRow("a sparse group list of 100 GB") << "huge";
}

// Nothing but a plain file is read: a pipe would wait for a writer and a
// device might never end; nor a file too large to be a list.
void TestLineFile::specialFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    const QString list = path("groups.ini");
    const QByteArray native = QFile::encodeName(list);
    if (kind == "fifo") {
        QVERIFY(::mkfifo(native.constData(), 0644) == 0);
    } else if (kind == "huge") {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // On a file system with sparse files resize writes no data, so the file takes next to no
        // disk space; reading it would yield 100 GB of zero bytes.
        QVERIFY(file.resize(100LL * 1000 * 1000 * 1000));
    } else {
        QVERIFY(::symlink("/dev/zero", native.constData()) == 0);
    }
    QString got;
    try {
        LineFile::readListFile(list);
    } catch (const IoError& error) {
        got = error.message();
    }
    QCOMPARE(got, QString("File access denied"));
}

void TestLineFile::failedRewriteKeepsTheOldFileWhole_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("the disk is full") << Failure::DiskFull << "Disk full";
    QTest::newRow("the file size limit is reached")
        << Failure::FileSizeLimit << IoError::reasonFor(EFBIG).english();
}

// The failure is made in a child process: a small private tmpfs of its own
// mount namespace for the full disk, a file size limit for the other.
void TestLineFile::failedRewriteKeepsTheOldFileWhole()
{
    QFETCH(Failure, failure);
    QFETCH(QString, text);

    const QByteArray folder = QFile::encodeName(dataDir());
    QStringList oldNames;
    // The old list comes to 11895 bytes (1000 names of 8 to 10 characters, their line ends and
    // EOF), the new one to 268895. The limit of 64 KiB, 65536 bytes, lies between them.
    for (int i = 0; i < 1000; ++i)
        oldNames << QStringLiteral("old pc %1").arg(i);
    QStringList newNames;
    for (int i = 0; i < 20000; ++i)
        newNames << QStringLiteral("new pc %1").arg(i);

    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    // Mounts, limits and signal settings made after the fork belong to the child and end with it.
    // The lists are built above, so the child has its own copy of them.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Ends the child by _exit, which runs no destructors and no exit handlers, so the child's
        // copy of the fixture does not clean up folders that the parent still uses.
        auto report = [&](const QByteArray& what) {
            (void)!::write(pipeFds[1], what.constData(), size_t(what.size()));
            ::_exit(0);
        };
        if (failure == Failure::DiskFull) {
            // The three calls build on each other: a mount namespace of its own, then all mounts
            // made private so that nothing spreads back to the parent's namespace, then the tmpfs
            // over the data folder. They need privileges; where one is refused, the test is
            // skipped.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
                report("skip");
        }
        const QString list = path("groups.ini");
        QByteArray result;
        try {
            // The old list is written after the mount, since the tmpfs hides whatever the folder
            // held, and before the file size limit is set.
            LineFile::writeListFile(list, oldNames);
            const QByteArray old = bytes(list);
            // Beyond the limit the kernel sends SIGXFSZ, which ends the process by default. With
            // the signal ignored the write fails with EFBIG instead, and that can become an
            // IoError.
            if (failure == Failure::FileSizeLimit) {
                ::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit;
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 64 * 1024;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            // The inner try catches the failure under test; an IoError from writing the old list
            // goes to the outer one and is told apart as "setup failed".
            try {
                LineFile::writeListFile(list, newNames);
                result = "no error";
            } catch (const IoError& error) {
                result = error.message().toUtf8();
            }
            // Three lines go back: the error text, whether the old file still has its exact bytes,
            // and the names in the folder, where a left-over temporary file would show.
            result += '\n';
            result += bytes(list) == old ? "whole" : "changed";
            result += '\n';
            result += entries(dataDir()).join(u'/').toUtf8();
        } catch (const IoError& error) {
            result = "setup failed: " + error.message().toUtf8();
        }
        report(result);
    }
    ::close(pipeFds[1]);
    QByteArray answer;
    char buffer[4096];
    ssize_t n;
    // The loop ends when read returns 0, which needs every write end to be closed: the parent's
    // own was closed above, the child's goes with its exit.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (answer == "skip")
        QSKIP("no private tmpfs can be mounted here");
    QCOMPARE(QString::fromUtf8(answer), text + "\nwhole\ngroups.ini");
}

void TestLineFile::rewriteKeepsModeAndLink()
{
    put(path("groups.ini"), "a\r\nEOF\r\n");
    QVERIFY(::chmod(QFile::encodeName(path("groups.ini")).constData(), 0640) == 0);
    QVERIFY(QFile::link(path("groups.ini"), path("link.ini")));

    // Writing goes through the link. Replacing the name link.ini itself would turn the link into a
    // regular file and leave groups.ini with its old content.
    LineFile::writeListFile(path("link.ini"), {"b"});
    QCOMPARE(bytes(path("groups.ini")), QByteArray("b\r\nEOF\r\n"));
    QVERIFY(QFileInfo(path("link.ini")).isSymLink());
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(path("groups.ini")).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));

    // A new file gets the usual mode for the umask.
    const mode_t mask = ::umask(022);
    // The umask belongs to the whole process and is put back before the next check, because a
    // failed check would return from the slot with 022 still set.
    LineFile::writeListFile(path("new.ini"), {});
    ::umask(mask);
    QVERIFY(::stat(QFile::encodeName(path("new.ini")).constData(), &st) == 0);
    // 0666 less the bits of 022 is 0644. A file kept at the 0600 that mkstemp gives a temporary
    // file would fail here.
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    QCOMPARE(entries(dataDir()), (QStringList{"groups.ini", "link.ini", "new.ini"}));
}

void TestLineFile::tenThousandNames()
{
    QStringList names;
    QList<bool> ticks;
    QByteArray expected;
    for (int i = 0; i < 10000; ++i) {
        names << QStringLiteral("pc-%1").arg(i, 5, 10, QLatin1Char('0'));
        // Every third row is ticked, so a shift by one position between names and states would
        // show: 9999 is a multiple of 3 and ticked, 9998 leaves 2 and is not.
        ticks << (i % 3 == 0);
        expected += names.last().toLatin1() + "\r\n";
    }
    LineFile::writeListFile(path("Lab.ini"), names);
    LineFile::writeCheckStateFile(path("Labconfig.ini"), ticks);
    QVERIFY(bytes(path("Lab.ini")) == expected + "EOF\r\n");

    const QList<Row> rows = LineFile::readRows(path("Lab.ini"), path("Labconfig.ini"));
    QCOMPARE(rows.size(), 10000);
    QCOMPARE(rows[9999], (Row{"pc-09999", true}));
    QCOMPARE(rows[9998], (Row{"pc-09998", false}));
    QCOMPARE(LineFile::readListFile(path("Lab.ini")), names);
}

namespace {

// The data files of the hostile-folder table and the accesses that read or
// write each of them.
struct AccessOf {
    const char* file;
    Op access;
    // True for accesses that read the file; hostileDataFiles_data leaves out the others when the
    // file is oversized.
    bool reads;
};
// ReadRows and WritePair appear for both files of a pair, because either of them may be the one
// replaced by something else. The table has 17 accesses, which makes 34 rows in
// linkInsideTheFolderIsFollowed_data with its two targets.
const QList<AccessOf> kAccesses = {
    {"groups.ini", Op::ReadListFile, true},
    {"groups.ini", Op::ReadRows, true},
    {"groups.ini", Op::WriteListFile, false},
    {"groups.ini", Op::WritePair, false},
    {"groupsconfig.ini", Op::ReadRows, true},
    {"groupsconfig.ini", Op::WriteCheckStateFile, false},
    {"groupsconfig.ini", Op::WritePair, false},
    {"Lab.ini", Op::ReadListFile, true},
    {"Lab.ini", Op::ReadRows, true},
    {"Lab.ini", Op::WriteListFile, false},
    {"Lab.ini", Op::WritePair, false},
    {"Labconfig.ini", Op::ReadRows, true},
    {"Labconfig.ini", Op::WriteCheckStateFile, false},
    {"Labconfig.ini", Op::WritePair, false},
    {"halvern.ini", Op::ReadSettings, true},
    {"halvern.ini", Op::ReadSwitches, true},
    {"halvern.ini", Op::WriteSwitches, false},
};

const char* accessName(Op access)
{
    switch (access) {
    case Op::ReadLines:
        return "readLines";
    case Op::WriteSettings:
        return "writeLines";
    case Op::DeleteFile:
        return "deleteFile";
    case Op::ReadListFile:
        return "readListFile";
    case Op::ReadRows:
        return "readRows";
    case Op::ReadSettings:
        return "readSettings";
    case Op::ReadSwitches:
        return "SwitchesFile::read";
    case Op::WriteListFile:
        return "writeListFile";
    case Op::WriteCheckStateFile:
        return "writeCheckStateFile";
    case Op::WritePair:
        return "writePair";
    case Op::WriteSwitches:
        return "SwitchesFile::write";
    }
    return "";
}

// The list and check-state file of a data file of the table, relative to the
// working folder: the group list's pair or the group Lab's.
std::pair<QString, QString> pairOf(const QString& file)
{
    // The prefix fits both groups.ini and groupsconfig.ini. Any other file gets Lab's pair. For
    // halvern.ini that pair has no effect, since attempt puts the file's own path in the list's
    // place and its accesses do not touch the check states.
    if (file.startsWith(u"groups"))
        return {DataPaths::groupList(), DataPaths::groupChecks()};
    return {DataPaths::pcList("Lab"), DataPaths::pcChecks("Lab")};
}

// Runs the access on the file (relative to the working folder); the message
// and path of the IoError it ends with, or "no error".
std::pair<QString, QString> attempt(Op access, const QString& file)
{
    const auto [list, states] = pairOf(file);
    const QString path = QStringLiteral("data/") + file;
    const bool checks = file.endsWith(QLatin1String("config.ini"));
    try {
        // The file under test takes its own place in the pair and pairOf fills the other. With
        // Labconfig.ini and ReadRows the call is perform(ReadRows, "data/Lab.ini",
        // "data/Labconfig.ini").
        perform(access, checks ? list : path, checks ? path : states);
    } catch (const IoError& error) {
        return {error.message(), error.path()};
    }
    return {QStringLiteral("no error"), QString()};
}

// The data folder of the table: the group list with Lab, and halvern.ini.
void fillHostileFolder(DataFolder& data)
{
    data.addGroup("Lab", {"ws-1", "ws-2"}, {true, false}, true);
    data.write("data/halvern.ini", {"checked", "unchecked", "unchecked", "MacMetal (internal)"});
}

} // namespace

void TestLineFile::hostileDataFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<DataFolder::Special>("kind");
    QTest::addColumn<Op>("access");

    for (const DataFolder::Special kind : DataFolder::specials()) {
        for (const AccessOf& a : kAccesses) {
            // A writer replaces an oversized file; only reading it is refused.
            if (kind == DataFolder::Special::Oversize && !a.reads)
                continue;
            const QString name = DataFolder::specialName(kind) + QStringLiteral(" as ") +
                                 QLatin1String(a.file) + QStringLiteral(": ") +
                                 QLatin1String(accessName(a.access));
            QTest::newRow(qPrintable(name)) << QString(a.file) << kind << a.access;
        }
    }
}

// Whatever stands in place of a data file, the store refuses it with "File
// access denied" before anything changes: no file of the working folder and
// not the file a link leads to.
void TestLineFile::hostileDataFiles()
{
    QFETCH(QString, file);
    QFETCH(DataFolder::Special, kind);
    QFETCH(Op, access);

    DataFolder& data = *m_data;
    fillHostileFolder(data);
    if (!data.makeSpecial(QStringLiteral("data/") + file, kind))
        QSKIP("this kind of file cannot be made here");
    const QMap<QString, QString> before = data.snapshot();

    const auto [message, path] = attempt(access, file);
    QCOMPARE(message, QStringLiteral("File access denied"));
    // The error names the data file itself, also where that is a link and the refusal is due to
    // what it leads to.
    QCOMPARE(path, QStringLiteral("data/") + file);
    QCOMPARE(data.snapshot(), before);
}

void TestLineFile::linkInsideTheFolderIsFollowed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Op>("access");
    QTest::addColumn<QString>("target");

    for (const char* target : {"real.ini", "kept/real.ini"}) {
        for (const AccessOf& a : kAccesses) {
            const QString name = QStringLiteral("a link to ") + QLatin1String(target) +
                                 QStringLiteral(" as ") + QLatin1String(a.file) +
                                 QStringLiteral(": ") + QLatin1String(accessName(a.access));
            QTest::newRow(qPrintable(name)) << QString(a.file) << a.access << QString(target);
        }
    }
}

// A link to a regular file inside the data folder is read and written
// through: the link stays, its target changes, nothing else does.
void TestLineFile::linkInsideTheFolderIsFollowed()
{
    QFETCH(QString, file);
    QFETCH(Op, access);
    QFETCH(QString, target);

    DataFolder& data = *m_data;
    fillHostileFolder(data);
    QVERIFY(QDir().mkpath(data.path("data/kept")));
    const QString linked = QStringLiteral("data/") + file;
    QVERIFY(QFile::rename(data.path(linked), data.path("data/" + target)));
    // The link text is relative and resolves from the folder the link is in: kept/real.ini leads
    // to data/kept/real.ini, whatever the working folder.
    QVERIFY(::symlink(QFile::encodeName(target).constData(),
                      QFile::encodeName(data.path(linked)).constData()) == 0);
    QMap<QString, QString> before = data.snapshot();

    const auto [message, path] = attempt(access, file);
    QCOMPARE(message, QStringLiteral("no error"));
    QVERIFY(QFileInfo(data.path(linked)).isSymLink());
    QMap<QString, QString> after = data.snapshot();
    if (access >= Op::WriteListFile) {
        // The link's target changes, and a pair's other file.
        const QString targetPath = data.path("data/" + target);
        QVERIFY(after.value(targetPath) != before.value(targetPath));
        QStringList written{targetPath};
        if (access == Op::WritePair) {
            const auto [list, states] = pairOf(file);
            // A pair write also changes the file that was not linked. For Lab.ini that is
            // Labconfig.ini, and for Labconfig.ini it is Lab.ini.
            written << data.path(list == linked ? states : list);
        }
        // What was meant to change leaves both maps, so the comparison below covers the rest: the
        // link, the untouched files and any new one. For a reading access nothing is taken out and
        // the whole folder must be the same.
        for (const QString& w : written) {
            before.remove(w);
            after.remove(w);
        }
    }
    QCOMPARE(after, before);
}

void TestLineFile::rewriteKeepsOwnerAndGroup_data()
{
    QTest::addColumn<Op>("access");
    QTest::addColumn<QString>("file");
    QTest::newRow("a group list rewritten alone") << Op::WriteListFile << "groups.ini";
    QTest::newRow("a group's check marks saved with its list") << Op::WritePair << "Labconfig.ini";
    QTest::newRow("a group's list saved with its check marks") << Op::WritePair << "Lab.ini";
    QTest::newRow("halvern.ini") << Op::WriteSwitches << "halvern.ini";
}

// A rewritten file keeps its owner, group and mode: root's program does not
// make the files root's.
void TestLineFile::rewriteKeepsOwnerAndGroup()
{
    QFETCH(Op, access);
    QFETCH(QString, file);
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    if (!nobody || !nogroup)
        QSKIP("no user nobody or group nogroup here");

    DataFolder& data = *m_data;
    fillHostileFolder(data);
    const QByteArray native = QFile::encodeName(data.path("data/" + file));
    QVERIFY(::chown(native.constData(), nobody->pw_uid, nogroup->gr_gid) == 0);
    QVERIFY(::chmod(native.constData(), 0664) == 0);
    // Kept to prove that the file was rewritten; a write that did nothing would keep the owner and
    // mode trivially.
    const QByteArray old = data.read("data/" + file);

    QCOMPARE(attempt(access, file).first, QStringLiteral("no error"));
    QVERIFY(data.read("data/" + file) != old);
    struct stat st;
    QVERIFY(::stat(native.constData(), &st) == 0);
    QCOMPARE(st.st_uid, nobody->pw_uid);
    QCOMPARE(st.st_gid, nogroup->gr_gid);
    QCOMPARE(st.st_mode & 07777, mode_t(0664));
}

void TestLineFile::allocationFailureIsAnIoError_data()
{
    QTest::addColumn<Op>("op");
    QTest::newRow("reading lines") << Op::ReadLines;
    QTest::newRow("reading a ListFile") << Op::ReadListFile;
    QTest::newRow("reading rows") << Op::ReadRows;
    QTest::newRow("reading settings") << Op::ReadSettings;
}

// Memory that runs out while a file is read ends the operation with an
// IoError, never with an abort: a child process reads a 60 MiB file with
// less address space left than that.
void TestLineFile::allocationFailureIsAnIoError()
{
    QFETCH(Op, op);
    const QString list = path("groups.ini");
    put(path("groupsconfig.ini"), "checked\r\n");
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 60 MiB has to stay within the size that LineFile accepts, because a file refused as too
        // large would give "File access denied" in place of the reason expected below.
        QVERIFY(file.resize(60 * 1024 * 1024));
    }
    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        QByteArray result = "no error";
        // The address space in use now, and 16 MiB more.
        QFile status("/proc/self/status");
        long kib = 0;
        if (status.open(QIODevice::ReadOnly)) {
            // A line such as "VmSize: 200000 kB" loses its first 7 characters, is trimmed to
            // "200000 kB" and cut at the blank, which leaves 200000.
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    kib = line.mid(7).trimmed().split(' ').value(0).toLong();
            }
        }
        struct rlimit limit;
        // With 200000 KiB in use the limit is (200000 + 16384) * 1024 = 221577216 bytes. The file
        // needs 61440 KiB, far more than the 16384 KiB left.
        limit.rlim_cur = limit.rlim_max = rlim_t(kib + 16 * 1024) * 1024;
        // A size of 0 means that it could not be read; the row is then skipped rather than run
        // under a limit far below what the process already uses.
        if (kib == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            result = "skip";
        else {
            try {
                perform(op, list, path("groupsconfig.ini"));
            } catch (const IoError& error) {
                result = error.message().toUtf8() + '|' + error.path().toUtf8();
            } catch (...) {
                // A std::bad_alloc that got out of LineFile would land here, and the text sent
                // back would fail the parent's comparison.
                result = "another exception";
            }
        }
        (void)!::write(pipeFds[1], result.constData(), size_t(result.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // An abort ends the child by SIGABRT, and WIFEXITED is then false; this check comes before the
    // answer is judged.
    QVERIFY2(WIFEXITED(status), "the reading child did not end by itself");
    if (answer == "skip")
        QSKIP("the address space cannot be limited here");
    // The big file is the list in all four rows, so its path is the one to be named, for ReadRows
    // too.
    QCOMPARE(QString::fromUtf8(answer), IoError::reasonFor(ENOMEM).english() + u'|' + list);
}

QTEST_GUILESS_MAIN(TestLineFile)
#include "TestLineFile.moc"
