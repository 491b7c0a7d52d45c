// Tests of the results history in data/results: newest first, the oldest
// removed once more than twenty are kept, and a folder that is no folder.
#include "errors/UserError.h"
#include "store/ResultsHistory.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestResultsHistory : public QObject {
    Q_OBJECT
private slots:
    void init() { m_data = std::make_unique<DataFolder>(); }
    void cleanup() { m_data.reset(); }
    void theOldestGoesAtTheTwentyFirst();
    void entriesReadBackWithTheirKind();
    void foreignFilesAreNoEntries();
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
    QCOMPARE(kept[1].time, at);
    QVERIFY(kept[0].time > kept[1].time);
    QCOMPARE(QFileInfo(kept[1].path).fileName(),
             QStringLiteral("20261218-220005-250-power-on.csv"));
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
    QVERIFY(ResultsHistory::save(ResultsHistory::Kind::Run, oneRow("a"))
                .startsWith(QStringLiteral("The results could not be kept in data/results: ")));
}

QTEST_GUILESS_MAIN(TestResultsHistory)
#include "TestResultsHistory.moc"
