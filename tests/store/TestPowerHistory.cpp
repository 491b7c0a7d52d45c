// Tests of the power history: a line for each entry, whole lines only, a
// line cut by a crash left out and the next append starting clean, the turn
// above 16 MiB, anything but a regular file in its place refused, formula
// cells guarded, and appends of several processes at once.
#include "store/PowerHistory.h"
#include "support/DataFolder.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs PowerHistory's append, scan and lastStates against real files in a scratch DataFolder and
// compares the CSV byte for byte, so a change of the line format shows up here first. init()
// builds a fresh folder before each test function and each data row, so no row sees the lines of
// another. Tests either append entries and read them back through readAll(), or write raw bytes
// themselves to stage a state that append would not leave. The _data slots fill the table of the
// slot of the same name, which fetches one row per run.
Q_DECLARE_METATYPE(PowerEntry)
Q_DECLARE_METATYPE(DataFolder::Special)

class TestPowerHistory : public QObject {
    Q_OBJECT
private slots:
    void init() { m_data = std::make_unique<DataFolder>(); }
    void cleanup() { m_data.reset(); }
    void aLineForEachEntry();
    void lastStatesAreTheNewest();
    void tornLastLine_data();
    void tornLastLine();
    void linesThatAreNoEntry_data();
    void linesThatAreNoEntry();
    void unfitEntriesFailTheWholeBatch_data();
    void unfitEntriesFailTheWholeBatch();
    void turnsAbove16MiBKeepingOne();
    void refusedInPlaceOfTheFile_data();
    void refusedInPlaceOfTheFile();
    void appendsOfSeveralProcessesNeverMix();

private:
    // Owned for the length of one test or data row and null in between; the tests reach the
    // history's files through it.
    std::unique_ptr<DataFolder> m_data;
};

namespace {

// Ends in CR LF as the entry lines do; expected file contents are built by putting lines straight
// after it.
const QByteArray kHeading = "Time,Group,PC,State,Seen\r\n";

// Text that does not parse gives an invalid QDateTime without a warning, so a typing slip in a
// test shows only as a failed append or comparison.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

PowerEntry entry(const char* time, const QString& group, const QString& pc, PowerState state,
                 PowerSeen seen = PowerSeen::Confirmed)
{
    return {utc(time), group, pc, state, seen};
}

// entries and pcs run in parallel: pcs[i] is the index in scan.pcs of the PC that entries[i]
// belongs to.
struct Read {
    QList<PowerEntry> entries;
    QList<int> pcs;
    PowerHistory::Scan scan;
};

// An invalid before, the default, sets no bound. A failed scan only warns and leaves scan at its
// defaults, so callers notice it through their own comparisons.
Read readAll(const QDateTime& before = QDateTime())
{
    Read read;
    const Expected<PowerHistory::Scan> scan = PowerHistory::scan(
        [&read](const PowerEntry& entry, int pc) {
            read.entries.append(entry);
            read.pcs.append(pc);
        },
        before);
    if (!scan)
        qWarning("scan failed: %s", qPrintable(scan.reason().english()));
    else
        read.scan = scan.value();
    return read;
}

// Gives count lines for pc<from> up to pc<from + count - 1>, all with the same time and state, so
// that consecutive calls can be joined without repeating a PC.
QByteArray lines(int from, int count)
{
    QByteArray bytes;
    for (int i = from; i < from + count; ++i)
        bytes += PowerHistory::lineOf(
            entry("2026-11-03T21:00:00Z", "Lab A", QStringLiteral("pc%1").arg(i), PowerState::Off));
    return bytes;
}

} // namespace

void TestPowerHistory::aLineForEachEntry()
{
    const QList<PowerEntry> first{
        entry("2026-11-03T21:03:05Z", "Lab A", "lab01", PowerState::Off),
        entry("2026-11-03T21:03:15Z", "Lab, B", "=1+1", PowerState::Asleep, PowerSeen::Look)};
    const QList<PowerEntry> second{
        entry("2026-11-04T06:59:00Z", "-Lab", "lab01", PowerState::On, PowerSeen::PowerOn),
        entry("2026-11-04T07:00:00Z", "Lab A", "lab01", PowerState::On, PowerSeen::Run),
        entry("2026-11-04T07:01:00Z", "Lab A", "lab02", PowerState::On, PowerSeen::Check)};
    QVERIFY(PowerHistory::append(first).ok());
    QVERIFY(PowerHistory::append(second).ok());
    // An empty batch succeeds and adds nothing: the bytes below show no blank line and no second
    // heading after three appends.
    QVERIFY(PowerHistory::append({}).ok());
    // Formula-like cells carry an apostrophe, a comma is quoted.
    QCOMPARE(m_data->read("data/power-history.csv"),
             kHeading + "2026-11-03T21:03:05Z,Lab A,lab01,off,confirmed\r\n"
                        "2026-11-03T21:03:15Z,\"Lab, B\",'=1+1,asleep,look\r\n"
                        "2026-11-04T06:59:00Z,'-Lab,lab01,on,power-on\r\n"
                        "2026-11-04T07:00:00Z,Lab A,lab01,on,run\r\n"
                        "2026-11-04T07:01:00Z,Lab A,lab02,on,check\r\n");

    const Read read = readAll();
    // Reading takes the guard and the quotes off again, so '=1+1 in the file comes back as =1+1.
    QCOMPARE(read.entries, first + second);
    // PCs are numbered in the order they first appear, by group and name together. The fourth
    // entry is Lab A/lab01 again and gets 0 again, while lab01 in -Lab has its own number 2.
    QCOMPARE(read.pcs, QList<int>({0, 1, 2, 0, 3}));
    QCOMPARE(read.scan.pcs,
             QList<PowerPc>(
                 {{"Lab A", "lab01"}, {"Lab, B", "=1+1"}, {"-Lab", "lab01"}, {"Lab A", "lab02"}}));
    QCOMPARE(read.scan.damaged, 0);
    QCOMPARE(read.scan.first, utc("2026-11-03T21:03:05Z"));

    // Entries from a time on are left out, and still count for the first.
    const Read early = readAll(utc("2026-11-04T07:00:00Z"));
    // The bound itself is left out: of the second batch only the entry of 06:59 is before 07:00.
    QCOMPARE(early.entries, first + second.mid(0, 1));
    QCOMPARE(early.scan.first, utc("2026-11-03T21:03:05Z"));
}

void TestPowerHistory::lastStatesAreTheNewest()
{
    QVERIFY(PowerHistory::append({entry("2026-11-03T22:00:00Z", "Lab A", "lab01", PowerState::Off),
                                  entry("2026-11-03T21:00:00Z", "Lab A", "lab02", PowerState::Off),
                                  entry("2026-11-03T21:00:00Z", "Lab B", "lab01", PowerState::Off)})
                .ok());
    // Written later with an earlier time (another program's clock): not the newest.
    QVERIFY(PowerHistory::append({entry("2026-11-03T21:30:00Z", "Lab A", "lab01", PowerState::On),
                                  entry("2026-11-03T21:00:00Z", "Lab A", "lab02", PowerState::On)})
                .ok());
    const Expected<QHash<PowerPc, PowerEntry>> last = PowerHistory::lastStates();
    QVERIFY(last.ok());
    // Five entries give three states, because lab01 in Lab A and lab01 in Lab B are different
    // keys.
    QCOMPARE(last.value().size(), 3);
    QCOMPARE(last.value().value({"Lab A", "lab01"}).state, PowerState::Off);
    // Both entries of lab02 have the time 21:00, and on a tie the one written later wins.
    QCOMPARE(last.value().value({"Lab A", "lab02"}).state, PowerState::On);
    QCOMPARE(last.value().value({"Lab B", "lab01"}).time, utc("2026-11-03T21:00:00Z"));
}

void TestPowerHistory::tornLastLine_data()
{
    // joint is what the next append must put after the torn bytes to end their line; entriesAfter
    // counts the good line, the new entry and, where it proves whole, the torn one.
    QTest::addColumn<QByteArray>("torn");
    QTest::addColumn<QByteArray>("joint");
    QTest::addColumn<int>("entriesAfter");
    QTest::newRow("cut inside its time")
        << QByteArray("2026-11-03T22:0") << QByteArray("\r\n") << 2;
    QTest::newRow("cut before its line end: the entry was whole")
        << QByteArray("2026-11-03T22:05:00Z,Lab A,lab02,off,confirmed") << QByteArray("\r\n") << 3;
    // The CR is already there, so only LF is missing; a full CR LF would leave a stray CR at the
    // end of the last field.
    QTest::newRow("cut between CR and LF: the line was whole")
        << QByteArray("2026-11-03T22:05:00Z,Lab A,lab02,off,confirmed\r") << QByteArray("\n") << 3;
}

void TestPowerHistory::tornLastLine()
{
    QFETCH(QByteArray, torn);
    QFETCH(QByteArray, joint);
    QFETCH(int, entriesAfter);
    const QByteArray good = "2026-11-03T22:00:00Z,Lab A,lab01,off,confirmed\r\n";
    m_data->writeBytes("data/power-history.csv", kHeading + good + torn);
    Read read = readAll();
    QCOMPARE(read.entries.size(), 1);
    // Until its line end is written, the last line counts as damaged in all three rows, even where
    // its text is complete.
    QCOMPARE(read.scan.damaged, 1);

    const PowerEntry next = entry("2026-11-04T06:00:00Z", "Lab A", "lab01", PowerState::On);
    QVERIFY(PowerHistory::append({next}).ok());
    // The torn bytes stay where they are; append only closes their line, so the new entry starts
    // on a line of its own.
    QCOMPARE(m_data->read("data/power-history.csv"),
             kHeading + good + torn + joint + PowerHistory::lineOf(next));
    read = readAll();
    QCOMPARE(read.entries.size(), entriesAfter);
    QCOMPARE(read.entries.last(), next);
    // Three lines follow the heading. With 2 entries the torn one stays damaged, 3 - 2 = 1; with 3
    // entries nothing is, 3 - 3 = 0.
    QCOMPARE(read.scan.damaged, 3 - entriesAfter);
}

void TestPowerHistory::linesThatAreNoEntry_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("damaged");
    QTest::newRow("a time without its zone")
        << QByteArray("2026-11-03T22:00:00,Lab A,x,off,look") << 1;
    QTest::newRow("a day that is none") << QByteArray("2026-02-30T22:00:00Z,Lab A,x,off,look") << 1;
    QTest::newRow("a state of no kind")
        << QByteArray("2026-11-03T22:00:00Z,Lab A,x,gone,look") << 1;
    QTest::newRow("a way of seeing of no kind")
        << QByteArray("2026-11-03T22:00:00Z,Lab A,x,off,guess") << 1;
    QTest::newRow("four fields") << QByteArray("2026-11-03T22:00:00Z,Lab A,x,off") << 1;
    QTest::newRow("a quote that is not closed")
        << QByteArray("2026-11-03T22:00:00Z,\"Lab A,x,off,look") << 1;
    // The quotes make this a well-formed CSV field, so it is the CR within the name that rules the
    // line out.
    QTest::newRow("a control character in a name")
        << QByteArray("2026-11-03T22:00:00Z,Lab A,\"x\ry\",off,look") << 1;
    QTest::newRow("an empty name") << QByteArray("2026-11-03T22:00:00Z,,x,off,look") << 1;
    QTest::newRow("an empty line") << QByteArray("") << 1;
    QTest::newRow("a line longer than the bound")
        << QByteArray("2026-11-03T22:00:00Z,Lab A,") + QByteArray(5000, 'x') + ",off,look" << 1;
    QTest::newRow("a sixth field of a later version is read")
        << QByteArray("2026-11-03T22:00:00Z,Lab A,x,off,look,more") << 0;
    QTest::newRow("the heading again is no entry and no damage")
        << QByteArray("Time,Group,PC,State,Seen") << 0;
}

void TestPowerHistory::linesThatAreNoEntry()
{
    QFETCH(QByteArray, line);
    QFETCH(int, damaged);
    // The line under test sits between two good ones, so the row also shows whether reading goes
    // on after it.
    m_data->writeBytes("data/power-history.csv",
                       kHeading + "2026-11-03T21:00:00Z,Lab A,a,off,look\r\n" + line +
                           "\r\n2026-11-03T23:00:00Z,Lab A,b,off,look\r\n");
    const Read read = readAll();
    QCOMPARE(read.scan.damaged, damaged);
    // Two rows have no damage: the six-field line yields an entry and the repeated heading does
    // not, so the start of the line tells them apart.
    const bool third = damaged == 0 && line.startsWith("2026");
    QCOMPARE(read.entries.size(), third ? 3 : 2);
    // Entry b must still be read after an unclosed quote, which therefore may not run on past its
    // own line.
    QCOMPARE(read.entries.last().pc, QStringLiteral("b"));
}

void TestPowerHistory::unfitEntriesFailTheWholeBatch_data()
{
    QTest::addColumn<PowerEntry>("unfit");
    QTest::newRow("no time") << PowerEntry{QDateTime(), "Lab A", "x", PowerState::Off,
                                           PowerSeen::Look};
    // One hour before the epoch, so its count of seconds since 1970 would be negative, -3600.
    QTest::newRow("a time before 1970")
        << entry("1969-12-31T23:00:00Z", "Lab A", "x", PowerState::Off);
    QTest::newRow("an empty PC") << entry("2026-11-03T22:00:00Z", "Lab A", "", PowerState::Off);
    QTest::newRow("a line end in a PC's name")
        << entry("2026-11-03T22:00:00Z", "Lab A", "x\ny", PowerState::Off);
    QTest::newRow("an escape in a group's name")
        << entry("2026-11-03T22:00:00Z", "Lab\x1b[2J", "x", PowerState::Off);
}

void TestPowerHistory::unfitEntriesFailTheWholeBatch()
{
    QFETCH(PowerEntry, unfit);
    const Expected<Done> appended = PowerHistory::append(
        {entry("2026-11-03T21:00:00Z", "Lab A", "good", PowerState::Off), unfit});
    QVERIFY(!appended);
    QVERIFY(!appended.reason().isNone());
    // Not even a file with just the heading may be left behind.
    QVERIFY(!m_data->exists("data/power-history.csv"));
}

void TestPowerHistory::turnsAbove16MiBKeepingOne()
{
    // A full file just above the turn, with a mode of its own, and an older
    // kept one that the turn replaces.
    QByteArray full = kHeading;
    // The size is tested before each block of 1000 lines, so the file ends above the limit by at
    // most one block, and the next append has to turn it.
    for (int i = 0; full.size() <= PowerHistory::kTurnAbove; i += 1000)
        full += lines(i, 1000);
    m_data->writeBytes("data/power-history.csv", full);
    m_data->writeBytes("data/power-history.1.csv", kHeading + lines(0, 3));
    // Mode 0640, checked again on the new file below, which must take over the mode of the file it
    // follows.
    QVERIFY(QFile::setPermissions(m_data->path("data/power-history.csv"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // One line end belongs to the heading and is no entry.
    const qint64 fullEntries = full.count('\n') - 1;

    // A link out in place of the kept file is not replaced through.
    QVERIFY(m_data->makeSpecial("data/power-history.1.csv", DataFolder::Special::LinkOut));
    const PowerEntry next = entry("2026-11-04T06:00:00Z", "Lab A", "lab01", PowerState::On);
    QVERIFY(!PowerHistory::append({next}));
    // When the turn fails the append fails with it, and the full file keeps its size instead of
    // growing further.
    QCOMPARE(m_data->read("data/power-history.csv").size(), full.size());
    m_data->remove("data/power-history.1.csv");

    QVERIFY(PowerHistory::append({next}).ok());
    QCOMPARE(m_data->read("data/power-history.1.csv"), full);
    QCOMPARE(m_data->read("data/power-history.csv"), kHeading + PowerHistory::lineOf(next));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(m_data->path("data/power-history.csv")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0640u);
    const Read read = readAll();
    // One scan covers both files, the kept one first, since the new entry comes last. The heading
    // of the second file counts neither as an entry nor as damage.
    QCOMPARE(read.scan.entries, fullEntries + 1);
    QCOMPARE(read.entries.last(), next);
    QCOMPARE(read.scan.damaged, 0);

    // The next append goes on in the new file.
    QVERIFY(PowerHistory::append({next}).ok());
    // Another turn here would replace the large kept file with one holding a single entry.
    QCOMPARE(m_data->read("data/power-history.1.csv").size(), full.size());
    QCOMPARE(m_data->read("data/power-history.csv"),
             kHeading + PowerHistory::lineOf(next) + PowerHistory::lineOf(next));
}

void TestPowerHistory::refusedInPlaceOfTheFile_data()
{
    QTest::addColumn<DataFolder::Special>("kind");
    for (const DataFolder::Special kind :
         {DataFolder::Special::Fifo, DataFolder::Special::DevNullLink,
          DataFolder::Special::Directory, DataFolder::Special::Socket,
          DataFolder::Special::DanglingLink, DataFolder::Special::LinkLoop,
          DataFolder::Special::LinkOut})
        QTest::newRow(qPrintable(DataFolder::specialName(kind))) << kind;
}

void TestPowerHistory::refusedInPlaceOfTheFile()
{
    QFETCH(DataFolder::Special, kind);
    QVERIFY(m_data->makeSpecial("data/power-history.csv", kind));
    // Compared after the append, so a refusal that still changed or replaced something in the
    // folder fails too.
    const QMap<QString, QString> before = m_data->snapshot();
    const Expected<Done> appended =
        PowerHistory::append({entry("2026-11-03T21:00:00Z", "Lab A", "lab01", PowerState::Off)});
    QVERIFY(!appended);
    // Only the fixed start is compared, as the cause after the colon may differ from kind to kind.
    QVERIFY2(appended.reason().english().startsWith(QStringLiteral(
                 "The power history could not be written: data/power-history.csv: ")),
             qPrintable(appended.reason().english()));
    QCOMPARE(m_data->snapshot(), before);
    const Expected<PowerHistory::Scan> scan = PowerHistory::scan([](const PowerEntry&, int) {});
    QVERIFY(!scan);
    QVERIFY2(scan.reason().english().startsWith(
                 QStringLiteral("The power history could not be read: data/power-history.csv: ")),
             qPrintable(scan.reason().english()));
}

void TestPowerHistory::appendsOfSeveralProcessesNeverMix()
{
    constexpr int kChildren = 4, kBatches = 50, kPerBatch = 20;
    QList<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        // Each child inherits the folder made by init(), so all four append to the same file.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (int b = 0; b < kBatches; ++b) {
                QList<PowerEntry> batch;
                for (int i = 0; i < kPerBatch; ++i)
                    batch.append(entry("2026-11-03T21:00:00Z", QStringLiteral("Lab %1").arg(c),
                                       QStringLiteral("pc%1").arg(i), PowerState::Off));
                if (!PowerHistory::append(batch))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.append(child);
    }
    // All children must have ended before the file is read, or the counts would depend on timing.
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Read read = readAll();
    // 4 children x 50 batches x 20 entries make 4000; a lost batch lowers the count, and mixed
    // lines would show as damage.
    QCOMPARE(read.scan.entries, qint64(kChildren * kBatches * kPerBatch));
    QCOMPARE(read.scan.damaged, 0);
    QCOMPARE(read.scan.pcs.size(), kChildren * kPerBatch);
    // The children also race to create the file, yet only one of them may write the heading.
    QCOMPARE(m_data->read("data/power-history.csv").count("Time,Group"), 1);
}

// Makes a main() with a QCoreApplication, so no display is needed. The class is declared in a
// .cpp, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestPowerHistory)
#include "TestPowerHistory.moc"
