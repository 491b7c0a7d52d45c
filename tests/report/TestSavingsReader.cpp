// Tests of the savings report made in its own thread: the same report as
// SavingsReport::make, the newest of several requests alone coming back, and
// a reader that goes while a report is under way.
#include "report/SavingsReader.h"
#include "report/SavingsTable.h"
#include "support/DataFolder.h"
#include "support/SavingsFixture.h"

#include <QTest>

#include <ctime>

class TestSavingsReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theReportOfMake();
    void onlyTheNewestRequestComesBack();
    void goingWhileReadingEndsNothingBadly();
};

namespace {

const SavingsPeriod kWeekend{QDate(2026, 10, 23), QDate(2026, 10, 25)};

// What came back from a reader, in order.
struct Received {
    explicit Received(SavingsReader* reader)
    {
        QObject::connect(reader, &SavingsReader::finished,
                         [this](const SavingsRequest& request, const Expected<Savings>& made) {
                             groups.append(request.group);
                             made.ok() ? tables.append(SavingsTable::cells(made.value()))
                                       : problems.append(made.reason().english());
                         });
    }
    QStringList groups;
    QList<QList<QStringList>> tables;
    QStringList problems;
};

} // namespace

void TestSavingsReader::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestSavingsReader::theReportOfMake()
{
    DataFolder data;
    writeSavingsFixture(data);
    SavingsReader reader;
    const Received received(&reader);
    reader.start({kWeekend, QStringLiteral("Lab B")}, kSavingsNow);
    QVERIFY(reader.busy());
    QTRY_VERIFY(!reader.busy());
    QCOMPARE(received.groups, QStringList({"Lab B"}));
    const Expected<Savings> direct =
        SavingsReport::make({kWeekend, QStringLiteral("Lab B")}, kSavingsNow);
    QCOMPARE(received.tables.value(0), SavingsTable::cells(direct.value()));
    QCOMPARE(received.tables.value(0).last(),
             QStringList({"Total", "13.0", "3", "0.52", "0.10 EUR"}));

    // A failure comes back as one.
    reader.start({kWeekend, QStringLiteral("Lab Z")}, kSavingsNow);
    QTRY_VERIFY(!reader.busy());
    QCOMPARE(received.problems, QStringList({"there is no group 'Lab Z'"}));
}

void TestSavingsReader::onlyTheNewestRequestComesBack()
{
    DataFolder data;
    writeSavingsFixture(data);
    SavingsReader reader;
    const Received received(&reader);
    // The first is under way; the second waits and the third replaces it.
    reader.start({kWeekend, QStringLiteral("Lab A")}, kSavingsNow);
    reader.start({kWeekend, QStringLiteral("Lab B")}, kSavingsNow);
    reader.start({kWeekend, QString()}, kSavingsNow);
    QTRY_VERIFY(!reader.busy());
    QCOMPARE(received.groups, QStringList({QString()}));
    QCOMPARE(received.tables.value(0).last(),
             QStringList({"Total", "5", "46.0", "5", "2.50", "0.50 EUR"}));
}

void TestSavingsReader::goingWhileReadingEndsNothingBadly()
{
    DataFolder data;
    writeSavingsFixture(data);
    auto reader = std::make_unique<SavingsReader>();
    const Received received(reader.get());
    reader->start({kWeekend, QString()}, kSavingsNow);
    reader->start({kWeekend, QStringLiteral("Lab A")}, kSavingsNow);
    // Waits for the thread; nothing comes afterwards.
    reader.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(received.groups, QStringList());
}

QTEST_GUILESS_MAIN(TestSavingsReader)
#include "TestSavingsReader.moc"
