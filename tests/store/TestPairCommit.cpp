// Tests of LineFile's pair commit: a list file and its check marks saved
// together survive a kill at every step and at random moments as the old pair
// or the new one, never a mix, and the program's recovery leaves no temporary
// file behind.
#include "DiskFiles.h"
#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/PairCommit.h"
#include "support/DataFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using DiskFiles::entries;

Q_DECLARE_METATYPE(LineFile::CommitStep)

namespace {

// The group of the tests and its two files.
const QString kList = QStringLiteral("data/Lab.ini");
const QString kStates = QStringLiteral("data/Labconfig.ini");

// Two saves of a group of PCs whose names and ticks both differ: A's names
// "a-..." with every third PC ticked, B's names "b-..." with the others.
struct Pair {
    QStringList names;
    QList<bool> ticks;
    QByteArray listBytes;
    QByteArray stateBytes;
};

Pair makePair(char which, int count)
{
    Pair pair;
    for (int i = 0; i < count; ++i) {
        pair.names
            << QStringLiteral("%1-%2").arg(QLatin1Char(which)).arg(i, 5, 10, QLatin1Char('0'));
        pair.ticks << ((i % 3 == 0) == (which == 'a'));
    }
    QStringList lines = pair.names;
    lines << kEofLine;
    pair.listBytes = DataFolder::crlf(lines);
    QStringList states;
    for (const bool ticked : pair.ticks)
        states << (ticked ? kChecked : kUnchecked);
    pair.stateBytes = DataFolder::crlf(states);
    return pair;
}

void save(const Pair& pair)
{
    LineFile::writePair(kList, pair.names, kStates, pair.ticks);
}

// Which save the pair on disk is: 'a', 'b', or 'x' for a mix or anything else.
char pairOnDisk(const Pair& a, const Pair& b)
{
    const QByteArray list = DiskFiles::bytes(kList);
    const QByteArray states = DiskFiles::bytes(kStates);
    if (list == a.listBytes && states == a.stateBytes)
        return 'a';
    if (list == b.listBytes && states == b.stateBytes)
        return 'b';
    return 'x';
}

// The entries of a folder that are not among the files named.
QStringList othersIn(const QString& folder, const QStringList& files)
{
    QStringList others;
    for (const QString& entry : entries(folder)) {
        if (!files.contains(entry))
            others << entry;
    }
    return others;
}

// The child of randomKills(): saves the two pairs in turn, the first one
// named by its argument, for ever, and writes the letter of each save to the
// pipe before it starts it.
int saveInALoop(char first, int announceFd)
{
    const Pair a = makePair('a', 10000);
    const Pair b = makePair('b', 10000);
    for (char next = first;; next = next == 'a' ? 'b' : 'a') {
        if (::write(announceFd, &next, 1) != 1)
            return 1;
        try {
            save(next == 'a' ? a : b);
        } catch (const UserError& error) {
            std::fprintf(stderr, "save failed: %s\n", error.what());
            return 1;
        }
    }
}

} // namespace

class TestPairCommit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void killAtEachStep_data();
    void killAtEachStep();
    void leftOversOfEarlierKills_data();
    void leftOversOfEarlierKills();
    void readerWaitsForACommitInProgress();
    void randomKills();

private:
    std::unique_ptr<DataFolder> m_data;
};

void TestPairCommit::init()
{
    m_data.reset();
    m_data = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
}

void TestPairCommit::cleanup()
{
    LineFile::setCommitStepHook({});
    m_data.reset();
}

void TestPairCommit::killAtEachStep_data()
{
    QTest::addColumn<LineFile::CommitStep>("step");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("withDeletions");
    QTest::addColumn<bool>("byReader");
    QTest::addColumn<bool>("committed");

    using S = LineFile::CommitStep;
    const struct {
        const char* name;
        S step;
        int index;
        bool committed;
    } steps[] = {
        {"before the intent, the temporary files written", S::TemporariesWritten, 0, false},
        {"after the intent", S::IntentWritten, 0, true},
        {"between the two renames", S::FileRenamed, 0, true},
        {"after both renames", S::FileRenamed, 1, true},
        {"after the deletions", S::FilesDeleted, 0, true},
        {"after the folder is synced, the intent still there", S::FolderSynced, 0, true},
    };
    for (const auto& s : steps) {
        for (const bool deletions : {false, true}) {
            for (const bool reader : {false, true}) {
                const QString name = QStringLiteral("a kill ") + QLatin1String(s.name) +
                                     (deletions ? QStringLiteral(" of a save that deletes a group")
                                                : QStringLiteral(" of a pair")) +
                                     (reader ? QStringLiteral(", then readRows")
                                             : QStringLiteral(", then recovery"));
                QTest::newRow(qPrintable(name))
                    << s.step << s.index << deletions << reader << s.committed;
            }
        }
    }
}

// A kill before the intent exists leaves the old pair and temporary files
// that recovery removes; from the intent on, whoever reads first completes
// the new pair, and completing it again is harmless.
void TestPairCommit::killAtEachStep()
{
    QFETCH(LineFile::CommitStep, step);
    QFETCH(int, index);
    QFETCH(bool, withDeletions);
    QFETCH(bool, byReader);
    QFETCH(bool, committed);

    const Pair a = makePair('a', 100);
    const Pair b = makePair('b', 100);
    save(a);
    m_data->write("data/Gone.ini", {"pc-1", "EOF"});
    m_data->write("data/Goneconfig.ini", {"checked"});
    const QStringList deletions =
        withDeletions ? QStringList{"data/Gone.ini", "data/Goneconfig.ini"} : QStringList{};

    QStringList lines = b.names;
    lines << kEofLine;
    QStringList states;
    for (const bool ticked : b.ticks)
        states << (ticked ? kChecked : kUnchecked);
    DataFolder::interruptedCommit({{kList, lines}, {kStates, states}}, deletions, step, index);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_data->exists("data/.halvern-intent"),
             step != LineFile::CommitStep::TemporariesWritten);

    if (byReader) {
        const QList<Row> rows = LineFile::readRows(kList, kStates);
        QCOMPARE(rows.size(), 100);
        QCOMPARE(rows.first().name,
                 committed ? QStringLiteral("b-00000") : QStringLiteral("a-00000"));
        QCOMPARE(rows.first().ticked, !committed);
    } else {
        const LineFile::Recovery done = LineFile::recoverPendingWrites();
        QCOMPARE(done.completedCommits, committed ? 1 : 0);
        QCOMPARE(done.removedTemporaries, committed ? 0 : 2);
        QCOMPARE(LineFile::recoverPendingWrites(), LineFile::Recovery{});
    }
    QCOMPARE(pairOnDisk(a, b), committed ? 'b' : 'a');
    QStringList kept{"Lab.ini", "Labconfig.ini"};
    if (!(withDeletions && committed))
        kept << "Gone.ini"
             << "Goneconfig.ini";
    QStringList left = othersIn(m_data->path("data"), kept);
    // A reader completes a pending commit but leaves the removal of stray
    // temporary files to recovery.
    if (byReader && !committed)
        QCOMPARE(left.size(), 2);
    else
        QCOMPARE(left, QStringList{});
    for (const QString& file : kept)
        QVERIFY2(m_data->exists("data/" + file), qPrintable(file));
}

void TestPairCommit::leftOversOfEarlierKills_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("error");

    const QByteArray junk = "pc-1\r\npc-";
    QTest::newRow("a temporary file of a write cut short is removed")
        << "data/.Lab.ini.halvern-Ab12Cd"
        << "file" << junk << true << "";
    QTest::newRow("the temporary file of an intent is removed")
        << "data/.halvern-intent.halvern-Xy12Zz"
        << "file" << QByteArray("halvern-") << true << "";
    QTest::newRow("a temporary file of an earlier version is removed")
        << "data/.Labconfig.ini.q7Rt2a"
        << "file" << junk << true << "";
    QTest::newRow("an earlier version's temporary file without its file stays")
        << "data/.Gone.ini.q7Rt2a"
        << "file" << junk << false << "";
    QTest::newRow("a hidden file that only looks like an earlier temporary one stays")
        << "data/.Lab.ini.backup"
        << "file" << junk << false << "";
    QTest::newRow("a folder of the temporary pattern stays")
        << "data/.Lab.ini.halvern-Ab12Cd"
        << "dir" << QByteArray() << false << "";
    QTest::newRow("a link of the temporary pattern stays")
        << "data/.Lab.ini.halvern-Ab12Cd"
        << "link" << QByteArray("Lab.ini") << false << "";
    QTest::newRow("a temporary file of log.txt is removed") << ".log.txt.halvern-Ab12Cd"
                                                            << "file" << junk << true << "";
    QTest::newRow("a temporary file of results.csv is removed") << ".results.csv.halvern-Ab12Cd"
                                                                << "file" << junk << true << "";
    QTest::newRow("a file of the pattern beside the data folder that is not the program's stays")
        << ".notes.txt.halvern-Ab12Cd"
        << "file" << junk << false << "";
    QTest::newRow("an intent that is not one is removed, naming nothing")
        << "data/.halvern-intent"
        << "file" << QByteArray("rename x y\n") << true << "";
    QTest::newRow("an intent naming a file out of the folder is removed, acting on nothing")
        << "data/.halvern-intent"
        << "file"
        << QByteArray("halvern-intent 1\nrename .Lab.ini.halvern-Ab12Cd ../outside.ini\nend\n")
        << true << "";
    QTest::newRow("an intent that is a fifo is refused")
        << "data/.halvern-intent"
        << "fifo" << QByteArray() << false << "File access denied";
}

// Recovery removes only the program's own temporary files, as regular files,
// and acts on no intent that it did not write.
void TestPairCommit::leftOversOfEarlierKills()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, removed);
    QFETCH(QString, error);

    const Pair a = makePair('a', 10);
    save(a);
    m_data->writeBytes("outside.ini", "outside\r\n");
    m_data->writeBytes("data/.Lab.ini.halvern-Ab12Cd.keep", "a file of another name\r\n");
    const QByteArray native = QFile::encodeName(m_data->path(entry));
    if (kind == "file")
        m_data->writeBytes(entry, content);
    else if (kind == "dir")
        QVERIFY(::mkdir(native.constData(), 0755) == 0);
    else if (kind == "link")
        QVERIFY(::symlink(content.constData(), native.constData()) == 0);
    else
        QVERIFY(::mkfifo(native.constData(), 0644) == 0);
    QMap<QString, QString> before = m_data->snapshot();

    QString got;
    try {
        LineFile::recoverPendingWrites();
    } catch (const IoError& e) {
        got = e.message();
    }
    QCOMPARE(got, error);
    QMap<QString, QString> after = m_data->snapshot();
    QCOMPARE(after.contains(m_data->path(entry)), !removed);
    before.remove(m_data->path(entry));
    after.remove(m_data->path(entry));
    QCOMPARE(after, before);
}

// A second instance of the program (a console run beside the window) that
// reads a pair while the window commits one waits for the commit to end.
void TestPairCommit::readerWaitsForACommitInProgress()
{
    const Pair a = makePair('a', 100);
    const Pair b = makePair('b', 100);
    save(a);
    int go[2];
    int paused[2];
    QVERIFY(::pipe(go) == 0 && ::pipe(paused) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        LineFile::setCommitStepHook([&](LineFile::CommitStep step, int index) {
            if (step == LineFile::CommitStep::FileRenamed && index == 0) {
                char c = 'p';
                (void)!::write(paused[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            }
        });
        save(b);
        ::_exit(0);
    }
    char c;
    QCOMPARE(::read(paused[0], &c, 1), ssize_t(1));
    // The child has renamed the list file, not yet its check marks.
    std::atomic<bool> read{false};
    QList<Row> rows;
    std::thread reader([&] {
        rows = LineFile::readRows(kList, kStates);
        read = true;
    });
    QTest::qSleep(300);
    const bool waited = !read;
    (void)!::write(go[1], &c, 1);
    reader.join();
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(waited);
    QCOMPARE(rows.first(), (Row{"b-00000", false}));
    QCOMPARE(rows.at(1), (Row{"b-00001", true}));
}

// A child saves a 10,000-PC group's pair in a loop and is killed with
// SIGKILL at random moments; after each kill the program's own recovery runs
// and the pair on disk is the save before the one in progress or that one.
void TestPairCommit::randomKills()
{
    const Pair a = makePair('a', 10000);
    const Pair b = makePair('b', 10000);
    // How long one save takes here: the kills fall within two of them.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 4; ++i)
        save(i % 2 ? a : b);
    const qint64 saveNs = std::max<qint64>(timer.nsecsElapsed() / 4, 100000);

    QRandomGenerator random(20261218);
    int kills = 0, old = 0, fresh = 0, mixed = 0, strays = 0, completed = 0, removed = 0;
    char onDisk = 'a';
    QElapsedTimer wall;
    wall.start();
    while (kills < 200 && wall.elapsed() < 120000) {
        int announce[2];
        QVERIFY(::pipe2(announce, O_CLOEXEC) == 0);
        // The child's end stays open across exec under the number it has.
        const int childEnd = ::fcntl(announce[1], F_DUPFD, 10);
        QVERIFY(childEnd >= 0);
        const QByteArray first(1, onDisk == 'a' ? 'b' : 'a');
        const QByteArray fd = QByteArray::number(childEnd);
        char* argv[] = {const_cast<char*>("TestPairCommit"), const_cast<char*>("--save-in-a-loop"),
                        const_cast<char*>(first.constData()), const_cast<char*>(fd.constData()),
                        nullptr};
        pid_t child = 0;
        const int spawned =
            ::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
        ::close(childEnd);
        ::close(announce[1]);
        QCOMPARE(spawned, 0);
        char last = 0;
        QCOMPARE(::read(announce[0], &last, 1), ssize_t(1));
        ::usleep(useconds_t(random.bounded(2 * saveNs) / 1000));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), "the saving child ended by itself");
        char more[4096];
        for (ssize_t n; (n = ::read(announce[0], more, sizeof more)) > 0;)
            last = more[n - 1];
        ::close(announce[0]);
        ++kills;

        const LineFile::Recovery done = LineFile::recoverPendingWrites();
        completed += done.completedCommits;
        removed += done.removedTemporaries;
        const char now = pairOnDisk(a, b);
        if (now == 'x')
            ++mixed;
        else if (now == last)
            ++fresh;
        else
            ++old;
        strays += int(othersIn(m_data->path("data"), {"Lab.ini", "Labconfig.ini"}).size());
        if (now == 'x')
            save(a);
        onDisk = now == 'x' ? 'a' : now;
    }
    std::printf("randomKills: kills %d, old %d, new %d, mixed %d, stray temporaries %d "
                "(recovery completed %d commits, removed %d temporary files; a save takes "
                "%.1f ms)\n",
                kills, old, fresh, mixed, strays, completed, removed, saveNs / 1e6);
    std::fflush(stdout);
    QCOMPARE(kills, 200);
    QCOMPARE(mixed, 0);
    QCOMPARE(strays, 0);
    QCOMPARE(old + fresh, kills);
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--save-in-a-loop") == 0)
        return saveInALoop(argv[2][0], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestPairCommit test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPairCommit.moc"
