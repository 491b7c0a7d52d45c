// Tests of the periods a report window offers by name, on days where a week
// or a month turns, for weeks that begin on Monday and on Sunday.
#include "report/SavingsPeriods.h"

#include <QTest>

// Checks SavingsPeriods::of against a table of days worked out by hand. periodsOnToday_data fills
// the rows, and QTest runs periodsOnToday once for each, matching the two by name. A row holds the
// period, the day taken as today and the first weekday, then both ends expected, each counted in.
// The metatype lets the enum be a column.
Q_DECLARE_METATYPE(NamedPeriod)

class TestSavingsPeriods : public QObject {
    Q_OBJECT
private slots:
    void periodsOnToday_data();
    void periodsOnToday();
};

namespace {

QDate day(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

void TestSavingsPeriods::periodsOnToday_data()
{
    QTest::addColumn<NamedPeriod>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("firstDayOfWeek");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // The column is an int, so each row streams an int; the test casts it back to Qt::DayOfWeek.
    const int monday = Qt::Monday, sunday = Qt::Sunday;
    // 2026-10-21 is a Wednesday, 2026-10-25 a Sunday, 2027-03-01 a Monday.
    QTest::newRow("this week from Monday to a Wednesday")
        << NamedPeriod::ThisWeek << day("2026-10-21") << monday << day("2026-10-19")
        << day("2026-10-21");
    QTest::newRow("this week on its first day is today alone")
        << NamedPeriod::ThisWeek << day("2027-03-01") << monday << day("2027-03-01")
        << day("2027-03-01");
    // With the next row: the same Sunday is a week of one day or the last of seven, by
    // firstDayOfWeek alone.
    QTest::newRow("this week on a Sunday that begins it")
        << NamedPeriod::ThisWeek << day("2026-10-25") << sunday << day("2026-10-25")
        << day("2026-10-25");
    QTest::newRow("this week on a Sunday that ends it")
        << NamedPeriod::ThisWeek << day("2026-10-25") << monday << day("2026-10-19")
        << day("2026-10-25");
    QTest::newRow("last week across a month's end")
        << NamedPeriod::LastWeek << day("2027-03-03") << monday << day("2027-02-22")
        << day("2027-02-28");
    // The week of Wednesday the 21st began on Sunday the 18th, so the one before is the 11th to
    // the 17th.
    QTest::newRow("last week from Sunday to Saturday")
        << NamedPeriod::LastWeek << day("2026-10-21") << sunday << day("2026-10-11")
        << day("2026-10-17");
    QTest::newRow("this month so far") << NamedPeriod::ThisMonth << day("2026-10-25") << monday
                                       << day("2026-10-01") << day("2026-10-25");
    QTest::newRow("last month in January is December")
        << NamedPeriod::LastMonth << day("2027-01-15") << monday << day("2026-12-01")
        << day("2026-12-31");
    // February has no 31st, so a month's step back from today must still give the whole month, 29
    // days here.
    QTest::newRow("last month of a leap February")
        << NamedPeriod::LastMonth << day("2028-03-31") << monday << day("2028-02-01")
        << day("2028-02-29");
}

void TestSavingsPeriods::periodsOnToday()
{
    QFETCH(NamedPeriod, period);
    QFETCH(QDate, today);
    QFETCH(int, firstDayOfWeek);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QCOMPARE(SavingsPeriods::of(period, today, Qt::DayOfWeek(firstDayOfWeek)),
             (SavingsPeriod{first, last}));
}

QTEST_GUILESS_MAIN(TestSavingsPeriods)
#include "TestSavingsPeriods.moc"
