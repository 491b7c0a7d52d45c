// Tests of the results history in data/results: newest first, the oldest
// removed once more than twenty are kept, a clock that was wrong, what a
// killed write left, and a folder that is no folder.
#include "errors/UserError.h"
#include "store/LineFile.h"
#include "store/ResultsHistory.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestResultsHistory : public QObject {
    Q_OBJECT
private slots:
    void init() { m_data = std::make_unique<DataFolder>(); }
    void cleanup() { m_data.reset(); }
    void theOldestGoesAtTheTwentyFirst();
    void entriesReadBackWithTheirKind();
    void foreignFilesAreNoEntries();
    void everyEntryIsListedWhateverTheClockSaid_data();
    void everyEntryIsListedWhateverTheClockSaid();
    void recoveryLeavesNoTemporaryOfAKilledWrite_data();
    void recoveryLeavesNoTemporaryOfAKilledWrite();
    void folderThatIsNoFolderIsRefused_data();
    void folderThatIsNoFolderIsRefused();

private:
    std::unique_ptr<DataFolder> m_data;
};

namespace {

QList<ResultsRecord> oneRow(const QString& pc)
{
    return {{"Lab", pc, "Power off now", "Accepted", pc + ": accepted", "2026-12-18T22:00:01+00:00",
             1}};
}

} // namespace

void TestResultsHistory::theOldestGoesAtTheTwentyFirst()
{
    const QDateTime start(QDate(2026, 12, 18), QTime(22, 0));
    for (int i = 0; i < ResultsHistory::kKept; ++i)
        ResultsHistory::add(ResultsHistory::Kind::Run, oneRow(QStringLiteral("pc%1").arg(i)),
                            start.addSecs(i * 60));
    QList<ResultsHistory::Entry> kept = ResultsHistory::entries();
    QCOMPARE(kept.size(), 20);
    const QString oldest = kept.last().path;
    QCOMPARE(ResultsHistory::read(kept.last()).first().pc, QStringLiteral("pc0"));

    ResultsHistory::add(ResultsHistory::Kind::Check, oneRow("pc20"), start.addSecs(20 * 60));
    kept = ResultsHistory::entries();
    QCOMPARE(kept.size(), 20);
    QVERIFY(!QFile::exists(oldest));
    QCOMPARE(ResultsHistory::read(kept.first()).first().pc, QStringLiteral("pc20"));
    QCOMPARE(ResultsHistory::read(kept.last()).first().pc, QStringLiteral("pc1"));
    QCOMPARE(QDir(m_data->path("data/results")).entryList(QDir::Files).size(), 20);
}

void TestResultsHistory::entriesReadBackWithTheirKind()
{
    const QDateTime at(QDate(2026, 12, 18), QTime(22, 0, 5, 250));
    // Two made in the same millisecond keep the order they were made in.
    ResultsHistory::add(ResultsHistory::Kind::PowerOn, oneRow("a"), at);
    ResultsHistory::add(ResultsHistory::Kind::Check, oneRow("b"), at);
    const QList<ResultsHistory::Entry> kept = ResultsHistory::entries();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].kind, ResultsHistory::Kind::Check);
    QCOMPARE(kept[1].kind, ResultsHistory::Kind::PowerOn);
    QCOMPARE(kept[0].time, at);
    QCOMPARE(kept[1].time, at);
    QCOMPARE(QFileInfo(kept[0].path).fileName(),
             QStringLiteral("000002-20261218-220005-250-check.csv"));
    QCOMPARE(QFileInfo(kept[1].path).fileName(),
             QStringLiteral("000001-20261218-220005-250-power-on.csv"));
    QCOMPARE(ResultsHistory::read(kept[0]), oneRow("b"));
}

void TestResultsHistory::foreignFilesAreNoEntries()
{
    QDir().mkdir(m_data->path("data/results"));
    m_data->writeBytes("data/results/notes.txt", "x");
    m_data->writeBytes("data/results/20261218-220005-250-reboot.csv", "x");
    ResultsHistory::add(ResultsHistory::Kind::Run, oneRow("a"), QDateTime::currentDateTime());
    QCOMPARE(ResultsHistory::entries().size(), 1);
}

// Entries come in the order they were kept, whatever the clock said then:
// one kept under a clock at the end of 9999 (or by an earlier version of the
// program, whose names have no number) hides no later one, and none is
// written over.
void TestResultsHistory::everyEntryIsListedWhateverTheClockSaid_data()
{
    QTest::addColumn<QString>("first"); // the file of the first entry, or empty
    QTest::addColumn<QDateTime>("firstTime");
    QTest::addColumn<QDateTime>("laterTime");
    const QDateTime end(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    const QDateTime now(QDate(2026, 12, 18), QTime(22, 0));
    QTest::newRow("a clock at the end of 9999, then right") << QString() << end << now;
    QTest::newRow("an earlier version's entry of 9999, then one now")
        << "99991231-235959-999-run.csv" << end << now;
    QTest::newRow("a clock in the year 10000, then right")
        << QString() << QDateTime(QDate(10000, 1, 1), QTime(0, 0)) << now;
    QTest::newRow("a clock that went back a day") << QString() << now << now.addDays(-1);
}

void TestResultsHistory::everyEntryIsListedWhateverTheClockSaid()
{
    QFETCH(QString, first);
    QFETCH(QDateTime, firstTime);
    QFETCH(QDateTime, laterTime);
    if (first.isEmpty()) {
        ResultsHistory::add(ResultsHistory::Kind::Run, oneRow("first"), firstTime);
    } else {
        QDir().mkdir(m_data->path("data/results"));
        m_data->writeBytes("data/results/" + first, ResultsFile::toBytes(oneRow("first")));
    }
    for (int i = 0; i < 3; ++i)
        ResultsHistory::add(ResultsHistory::Kind::Run, oneRow(QStringLiteral("later%1").arg(i)),
                            laterTime);
    const QList<ResultsHistory::Entry> kept = ResultsHistory::entries();
    QStringList pcs;
    for (const ResultsHistory::Entry& entry : kept)
        pcs << ResultsHistory::read(entry).first().pc;
    QCOMPARE(pcs, (QStringList{"later2", "later1", "later0", "first"}));
    QCOMPARE(kept.last().time, firstTime);
    QCOMPARE(kept.first().time, laterTime);
    QCOMPARE(QDir(m_data->path("data/results")).entryList(QDir::Files).size(), 4);
}

// A write of the history that a kill ended leaves no temporary file once the
// next start has looked at the folder, and no entry half made or half gone.
void TestResultsHistory::recoveryLeavesNoTemporaryOfAKilledWrite_data()
{
    QTest::addColumn<int>("before"); // entries kept before the write
    QTest::addColumn<LineFile::CommitStep>("step");
    QTest::addColumn<bool>("kept"); // the killed write's entry is in after the recovery
    QTest::newRow("killed with its file written aside: the history as before")
        << 1 << LineFile::CommitStep::TemporariesWritten << false;
    // The new entry and the going of the oldest are one step.
    QTest::newRow("killed while the oldest of twenty-one goes: the history after")
        << ResultsHistory::kKept << LineFile::CommitStep::IntentWritten << true;
}

void TestResultsHistory::recoveryLeavesNoTemporaryOfAKilledWrite()
{
    QFETCH(int, before);
    QFETCH(LineFile::CommitStep, step);
    QFETCH(bool, kept);
    const QDateTime start(QDate(2026, 12, 18), QTime(22, 0));
    for (int i = 0; i < before; ++i)
        ResultsHistory::add(ResultsHistory::Kind::Run, oneRow(QStringLiteral("pc%1").arg(i)),
                            start.addSecs(i));
    DataFolder::interrupted(
        [&start] {
            ResultsHistory::add(ResultsHistory::Kind::Check, oneRow("killed"), start.addDays(1));
        },
        step);
    const QDir folder(m_data->path("data/results"));
    const auto hidden = [&folder] {
        return folder.entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    };
    QVERIFY(!hidden().isEmpty());

    ResultsHistory::recoverInterruptedWrites();
    QCOMPARE(hidden(), QStringList());
    const QList<ResultsHistory::Entry> entries = ResultsHistory::entries();
    QCOMPARE(entries.size(), before);
    QCOMPARE(folder.entryList(QDir::Files).size(), before);
    QCOMPARE(ResultsHistory::read(entries.first()).first().pc,
             kept ? QStringLiteral("killed") : QStringLiteral("pc%1").arg(before - 1));
    QCOMPARE(ResultsHistory::read(entries.last()).first().pc,
             QStringLiteral("pc%1").arg(kept ? 1 : 0));

    // A link in place of the folder is never cleared through.
    QTemporaryDir elsewhere;
    QFile stray(elsewhere.filePath(".x.csv.halvern-AbC123"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    QVERIFY(QDir(m_data->path("data/results")).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), m_data->path("data/results")));
    ResultsHistory::recoverInterruptedWrites();
    QVERIFY(stray.exists());
}

void TestResultsHistory::folderThatIsNoFolderIsRefused_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a link to a folder elsewhere") << true;
    QTest::newRow("a plain file") << false;
}

void TestResultsHistory::folderThatIsNoFolderIsRefused()
{
    QFETCH(bool, link);
    QTemporaryDir elsewhere;
    if (link)
        QVERIFY(QFile::link(elsewhere.path(), m_data->path("data/results")));
    else
        m_data->writeBytes("data/results", "x");
    QVERIFY_THROWS_EXCEPTION(IoError, ResultsHistory::add(ResultsHistory::Kind::Run, oneRow("a"),
                                                          QDateTime::currentDateTime()));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    QVERIFY(
        ResultsHistory::save(ResultsHistory::Kind::Run, oneRow("a"), QDateTime::currentDateTime())
            .reason()
            .english()
            .startsWith(QStringLiteral("The results could not be kept in data/results: ")));
}

QTEST_GUILESS_MAIN(TestResultsHistory)
#include "TestResultsHistory.moc"
