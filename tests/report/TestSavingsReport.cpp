// Tests of the savings report over histories whose hours, nights and kWh are
// worked out by hand (support/SavingsFixture.h and below): the table per
// group and per PC, the kWh per day, the PCs most often left on with their
// last outcome, the notes on what the history cannot know, and the period
// of the console's dates. In the time zone Europe/Berlin.
#include "report/SavingsReport.h"
#include "report/SavingsTable.h"
#include "support/DataFolder.h"
#include "support/SavingsFixture.h"

#include <QTest>

#include <ctime>

// Runs SavingsReport::make over small data folders and compares what SavingsTable prints from the
// result, and some raw fields, with sums done by hand. Each report test writes its own DataFolder
// first and then asks for a report, mostly through made, which turns dates in text into a request.
// initTestCase sets the time zone before the first of them, as day borders and nights depend on
// it. The last test needs no folder: it feeds rows of console dates to SavingsReport::periodOf
// with a fixed today.
class TestSavingsReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyGroup();
    void oneGroupPcByPc();
    void intervalsAreCutAtThePeriod();
    void historyBeginsInsideThePeriod();
    void springNightIsSevenHours();
    void lastNightIsSeenPastThePeriod();
    void withoutPriceNoCost();
    void emptyHistoryAndUnknownGroup();
    void periodOfTheConsolesDates_data();
    void periodOfTheConsolesDates();

private:
    // The default now is the fixture's; a test whose history lies elsewhere in time passes its
    // own.
    static Savings made(const QString& first, const QString& last, const QString& group,
                        const QDateTime& now = kSavingsNow);
};

namespace {

// Rounds to two decimals so that sums of doubles can be compared with figures written by hand:
// 0.5699999 and 0.57 both give 0.57.
QList<double> rounded(const QList<double>& values)
{
    QList<double> out;
    for (const double value : values)
        out.append(qRound(value * 100) / 100.0);
    return out;
}

// A text that is no ISO date gives an invalid QDate, not an error, so a typing slip shows only as
// a failed comparison.
QDate day(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

Savings TestSavingsReport::made(const QString& first, const QString& last, const QString& group,
                                const QDateTime& now)
{
    const Expected<Savings> savings = SavingsReport::make(
        {{QDate::fromString(first, Qt::ISODate), QDate::fromString(last, Qt::ISODate)}, group},
        now);
    // A failure is logged and becomes an empty Savings, so the caller's comparison fails with the
    // reason printed above it. A test of the failure itself has to call SavingsReport::make
    // directly.
    if (!savings)
        qWarning("no report: %s", qPrintable(savings.reason().english()));
    return savings.ok() ? savings.value() : Savings{};
}

// QTest calls this once before the first test. tzset makes the C library read TZ anew; without it
// the zone of the machine could remain and move every day border.
void TestSavingsReport::initTestCase()
{
    // The days, nights and clock changes of the fixtures are Berlin's.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestSavingsReport::everyGroup()
{
    DataFolder data;
    writeSavingsFixture(data);
    const Savings savings = made("2026-10-23", "2026-10-25", {});
    QCOMPARE(SavingsTable::title(savings),
             QStringLiteral("What the lab saved from 2026-10-23 to 2026-10-25, all groups"));
    // The figures agree with 60 W saved per hour off in Lab A and 40 W in Lab B, at 0.20 EUR per
    // kWh: 33.0 h x 60 W = 1.98 kWh, or 0.396 EUR, shown as 0.40.
    QCOMPARE(
        SavingsTable::cells(savings),
        QList<QStringList>({{"Group", "PCs", "Hours off", "Nights left on", "kWh saved", "Cost"},
                            {"Lab A", "3", "33.0", "2", "1.98", "0.40 EUR"},
                            {"Lab B", "2", "13.0", "3", "0.52", "0.10 EUR"},
                            {"Total", "5", "46.0", "5", "2.50", "0.50 EUR"}}));
    // Unlike the table, the CSV of all groups has no Total line, and its currency stands in a
    // column of its own. PC stays empty, as each line is a whole group.
    QCOMPARE(SavingsTable::csv(savings),
             DataFolder::crlf({"Group,PC,PCs,Hours off,Nights left on,kWh saved,Cost,Currency",
                               "Lab A,,3,33.0,2,1.98,0.40,EUR", "Lab B,,2,13.0,3,0.52,0.10,EUR"}));

    QCOMPARE(savings.days, QList<QDate>({day("2026-10-23"), day("2026-10-24"), day("2026-10-25")}));
    // The size is compared before the entries are read: QCOMPARE leaves the test on a mismatch, so
    // the indexes below are not reached with too few series.
    QCOMPARE(savings.perDay.size(), 2);
    QCOMPARE(savings.perDay[0].group, QStringLiteral("Lab A"));
    // One value for each entry of savings.days, in the same order; 0.12 + 0.57 + 1.29 is the 1.98
    // of Lab A in the table.
    QCOMPARE(rounded(savings.perDay[0].kwh), QList<double>({0.12, 0.57, 1.29}));
    QCOMPARE(savings.perDay[1].group, QStringLiteral("Lab B"));
    QCOMPARE(rounded(savings.perDay[1].kwh), QList<double>({0.04, 0.32, 0.16}));
    // Adds the unrounded values, since rounded ones could miss the total by a cent of a kWh.
    // qFuzzyCompare allows for the error of adding doubles in another order.
    double sum = 0;
    for (const DaySeries& series : savings.perDay)
        for (const double kwh : series.kwh)
            sum += kwh;
    QVERIFY(qFuzzyCompare(sum, savings.total.kwh));

    // The most nights come first, and the nights add up to the table's 5. A PC without a kept
    // outcome still has its line, with an empty When.
    QCOMPARE(SavingsTable::leftOnCells(savings),
             QList<QStringList>({{"PC", "Group", "Nights left on", "Last outcome", "When"},
                                 {"a2", "Lab A", "2", "Accepted", "2026-10-24 22:00"},
                                 {"b1", "Lab B", "2", "Failed", "2026-10-24 22:00"},
                                 {"b2", "Lab B", "1", "none kept", ""}}));
    QCOMPARE(
        SavingsTable::notes(savings),
        QStringList({"a3 in Lab A is first seen at 2026-10-24 23:00: before it, unknown.",
                     "1 line of the power history is no entry (cut short or damaged) and is left "
                     "out."}));
    // The line for a group that is not there is told; the others count.
    QCOMPARE(savings.energyProblems.size(), 1);
    QCOMPARE(savings.energyProblems[0].line, 5);
}

void TestSavingsReport::oneGroupPcByPc()
{
    DataFolder data;
    writeSavingsFixture(data);
    const Savings savings = made("2026-10-23", "2026-10-25", "Lab A");
    QCOMPARE(SavingsTable::title(savings),
             QStringLiteral("What the lab saved from 2026-10-23 to 2026-10-25, group Lab A"));
    // For one group the rows are PCs, so the Group and PCs columns go. The Total's cost comes from
    // the unrounded sum: 0.282 + 0.114 = 0.396 gives 0.40, while the shown 0.28 and 0.11 would
    // give 0.39.
    QCOMPARE(SavingsTable::cells(savings),
             QList<QStringList>({{"PC", "Hours off", "Nights left on", "kWh saved", "Cost"},
                                 {"a1", "23.5", "0", "1.41", "0.28 EUR"},
                                 {"a2", "0.0", "2", "0.00", "0.00 EUR"},
                                 {"a3", "9.5", "0", "0.57", "0.11 EUR"},
                                 {"Total", "33.0", "2", "1.98", "0.40 EUR"}}));
    // Here the group's own line follows its PCs, with PC empty and 3 in PCs. Whoever adds up the
    // column must leave that line out, or the group counts twice.
    QCOMPARE(SavingsTable::csv(savings),
             DataFolder::crlf({"Group,PC,PCs,Hours off,Nights left on,kWh saved,Cost,Currency",
                               "Lab A,a1,1,23.5,0,1.41,0.28,EUR", "Lab A,a2,1,0.0,2,0.00,0.00,EUR",
                               "Lab A,a3,1,9.5,0,0.57,0.11,EUR", "Lab A,,3,33.0,2,1.98,0.40,EUR"}));
    QCOMPARE(savings.perDay.size(), 1);
    // The same series as in the report of all groups: choosing a group must not change its
    // figures.
    QCOMPARE(rounded(savings.perDay[0].kwh), QList<double>({0.12, 0.57, 1.29}));
    // Only a PC with at least one night left on is listed; a1 and a3 have none.
    QCOMPARE(savings.leftOn.size(), 1);
    QCOMPARE(savings.leftOn[0].pc, QStringLiteral("a2"));
}

void TestSavingsReport::intervalsAreCutAtThePeriod()
{
    DataFolder data;
    writeSavingsFixture(data);
    // Oct 24 alone, [10-23 22:00Z, 10-24 22:00Z): a1 off from 22:00Z (its
    // interval began at 20:00Z) to 05:00Z and from 20:30Z, 8.5 h, 0.51 kWh;
    // a3 1 h, 0.06; b2 from 22:00Z (asleep since 21:00Z) to 06:00Z, 8 h,
    // 0.32. The night of Oct 24 runs into Oct 25 and is the day's: a2, b1
    // and b2 were left on, a1 was not, a3 is not known all of it.
    const Savings savings = made("2026-10-24", "2026-10-24", {});
    // Costs are rounded last here too: 0.89 kWh x 0.20 EUR = 0.178, shown as 0.18, though the rows
    // show 0.11 and 0.06.
    QCOMPARE(
        SavingsTable::cells(savings),
        QList<QStringList>({{"Group", "PCs", "Hours off", "Nights left on", "kWh saved", "Cost"},
                            {"Lab A", "3", "9.5", "1", "0.57", "0.11 EUR"},
                            {"Lab B", "2", "8.0", "2", "0.32", "0.06 EUR"},
                            {"Total", "5", "17.5", "3", "0.89", "0.18 EUR"}}));
}

void TestSavingsReport::historyBeginsInsideThePeriod()
{
    DataFolder data;
    writeSavingsFixture(data);
    // From Oct 18: the history's first line is b2's at 10-19 12:00 CEST. The
    // PCs first seen later than that day are named; the sums are those of
    // the weekend, as nothing is known before.
    const Savings savings = made("2026-10-18", "2026-10-25", {});
    // The notes on single PCs go by the time first seen, not by group or name. b2 has none of its
    // own, as the first note covers the day on which it appears.
    QCOMPARE(SavingsTable::notes(savings),
             QStringList({"The history begins on 2026-10-19: earlier hours are not counted.",
                          "b1 in Lab B is first seen at 2026-10-20 14:00: before it, unknown.",
                          "a1 in Lab A is first seen at 2026-10-20 18:00: before it, unknown.",
                          "a2 in Lab A is first seen at 2026-10-21 10:00: before it, unknown.",
                          "a3 in Lab A is first seen at 2026-10-24 23:00: before it, unknown.",
                          "1 line of the power history is no entry (cut short or damaged) and "
                          "is left out."}));
    // Hours and kWh are the weekend's, but the nights rise from 5 to 17: the PCs already seen were
    // on in the nights of Oct 19 to 22. That is 4 for b2, 3 each for b1 and a1 and 2 for a2, 12
    // more.
    QCOMPARE(SavingsTable::cells(savings).last(),
             QStringList({"Total", "5", "46.0", "17", "2.50", "0.50 EUR"}));
}

// On 2026-03-29 the clock goes from 02:00 to 03:00, so the night from 22:00 to 06:00 has 7 hours,
// not 8. Code that took a fixed length would misjudge it.
void TestSavingsReport::springNightIsSevenHours()
{
    DataFolder data;
    writeSpringFixture(data);
    const Savings savings = made("2026-03-28", "2026-03-29", {});
    // 6.8 h at 48 W is 0.33 kWh. No price is known here, so the Cost column is absent.
    QCOMPARE(SavingsTable::cells(savings),
             QList<QStringList>({{"Group", "PCs", "Hours off", "Nights left on", "kWh saved"},
                                 {"Lab A", "1", "6.8", "0", "0.33"},
                                 {"Lab B", "1", "0.0", "2", "0.00"},
                                 {"Total", "2", "6.8", "2", "0.33"}}));
    QCOMPARE(savings.days.size(), 2);
    // The saving falls on the 29th, the day in which the hours off lie, although the night began
    // on the 28th.
    QCOMPARE(rounded(savings.perDay[0].kwh), QList<double>({0.0, 0.33}));
    QCOMPARE(SavingsTable::notes(savings), QStringList());
}

void TestSavingsReport::lastNightIsSeenPastThePeriod()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab C"), {"c1", "c2"});
    // Nov 10 is [11-09 23:00Z, 11-10 23:00Z), its night [11-10 21:00Z,
    // 11-11 05:00Z). c1 is off from 23:00 to 01:00 local: 1 h in the
    // period, 48 W x 1 h = 0.05 kWh, and on for 6 h of the night: left on.
    // c2 is first seen after the period and is not in it.
    data.write("data/power-history.csv",
               {"Time,Group,PC,State,Seen", "2026-11-10T08:00:00Z,Lab C,c1,on,check",
                "2026-11-10T22:00:00Z,Lab C,c1,off,confirmed",
                "2026-11-11T00:00:00Z,Lab C,c1,on,power-on",
                "2026-11-11T02:00:00Z,Lab C,c2,on,check"});
    // Passes its own now, a day and more after the night ends at 11-11 05:00Z, so that the night
    // is over when the report is made.
    const Savings savings =
        made("2026-11-10", "2026-11-10", {}, QDateTime(QDate(2026, 11, 12), QTime(12, 0), Qt::UTC));
    QCOMPARE(SavingsTable::cells(savings),
             QList<QStringList>({{"Group", "PCs", "Hours off", "Nights left on", "kWh saved"},
                                 {"Lab C", "1", "1.0", "1", "0.05"},
                                 {"Total", "1", "1.0", "1", "0.05"}}));
}

void TestSavingsReport::withoutPriceNoCost()
{
    DataFolder data;
    writeSavingsFixture(data);
    // Has to come after writeSavingsFixture, which puts the file there.
    data.remove("data/energy.ini");
    // The defaults, 50 W and 2 W, for both labs: 48 W x 46 h = 2.208 kWh.
    const Savings savings = made("2026-10-23", "2026-10-25", {});
    QVERIFY(!savings.price);
    QCOMPARE(SavingsTable::cells(savings).first(),
             QStringList({"Group", "PCs", "Hours off", "Nights left on", "kWh saved"}));
    QCOMPARE(SavingsTable::cells(savings).last(), QStringList({"Total", "5", "46.0", "5", "2.21"}));
    QCOMPARE(SavingsTable::csv(savings).split('\n').at(1), QByteArray("Lab A,,3,33.0,2,1.58,,\r"));
}

void TestSavingsReport::emptyHistoryAndUnknownGroup()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab A"), {"a1"});
    const Savings empty = made("2026-10-23", "2026-10-25", {});
    // With no entries there is no row for Lab A, though the group is listed: only the header and a
    // Total of zeros.
    QCOMPARE(SavingsTable::cells(empty),
             QList<QStringList>({{"Group", "PCs", "Hours off", "Nights left on", "kWh saved"},
                                 {"Total", "0", "0.0", "0", "0.00"}}));
    QCOMPARE(SavingsTable::notes(empty),
             QStringList({"The power history holds no entries: nothing is counted."}));
    // A listed group without a line in the history is a report of nothing.
    const Savings listed = made("2026-10-23", "2026-10-25", "Lab A");
    QCOMPARE(SavingsTable::cells(listed).last(), QStringList({"Total", "0.0", "0", "0.00"}));

    // Calls make itself, as made would swallow the reason.
    const Expected<Savings> unknown = SavingsReport::make(
        {{day("2026-10-23"), day("2026-10-25")}, QStringLiteral("Lab Z")}, kSavingsNow);
    QVERIFY(!unknown);
    QCOMPARE(unknown.reason().english(), QStringLiteral("there is no group 'Lab Z'"));

    DataFolder weekend;
    writeSavingsFixture(weekend);
    // Ten days earlier, now lies before Oct 23, so the whole period is still to come.
    const Savings later = made("2026-10-23", "2026-10-25", {}, kSavingsNow.addDays(-10));
    QCOMPARE(SavingsTable::notes(later).first(),
             QStringLiteral("The period begins after now: nothing is counted."));
    // Ends nine days before the first line of the history, which gives a different note from a
    // period that the history begins inside.
    const Savings before = made("2026-10-01", "2026-10-10", {});
    QCOMPARE(SavingsTable::notes(before).first(),
             QStringLiteral("The history begins on 2026-10-19, after the period: nothing is "
                            "counted."));
}

void TestSavingsReport::periodOfTheConsolesDates_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("problem");
    // An invalid date fills the two date columns of rows that expect a problem; they are not
    // compared there.
    const QDate none;
    // Today is 2026-12-19 in all rows, set by the test below. An empty text stands for a date not
    // given.
    QTest::newRow("no dates: this month so far")
        << ""
        << "" << day("2026-12-01") << day("2026-12-19") << "";
    QTest::newRow("both dates, the last counted")
        << "2026-10-23"
        << "2026-10-25" << day("2026-10-23") << day("2026-10-25") << "";
    QTest::newRow("only the first: until today")
        << "2026-11-15"
        << "" << day("2026-11-15") << day("2026-12-19") << "";
    // The month is that of the last day, not of today: 2026-02-14 begins on 02-01, not on 12-01.
    QTest::newRow("only the last: from the first of its month")
        << ""
        << "2026-02-14" << day("2026-02-01") << day("2026-02-14") << "";
    // Both ends are counted, so equal dates are one whole day and not an empty period.
    QTest::newRow("one day") << "2026-10-25"
                             << "2026-10-25" << day("2026-10-25") << day("2026-10-25") << "";
    QTest::newRow("a day that is none")
        << "2026-02-30"
        << "" << none << none << "'2026-02-30' is not a date (YYYY-MM-DD)";
    QTest::newRow("another way of writing a date")
        << ""
        << "25.10.2026" << none << none << "'25.10.2026' is not a date (YYYY-MM-DD)";
    // The day itself exists; it is the form that is refused, as month and day need two digits.
    QTest::newRow("a date without its leading zero")
        << "2026-1-05"
        << "" << none << none << "'2026-1-05' is not a date (YYYY-MM-DD)";
    QTest::newRow("ends before it begins")
        << "2026-10-25"
        << "2026-10-24" << none << none << "the period ends before it begins";
    QTest::newRow("longer than ten years")
        << "2000-01-01"
        << "2026-01-01" << none << none << "the period is longer than ten years";
}

void TestSavingsReport::periodOfTheConsolesDates()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, problem);
    // Today is passed in, so the rows hold on whatever day the test runs.
    const Expected<SavingsPeriod> period = SavingsReport::periodOf(from, to, day("2026-12-19"));
    // Compared for good rows too, where the reason must read as empty. On a mismatch the test ends
    // here, before value() is asked of a failed result.
    QCOMPARE(period.reason().english(), problem);
    if (problem.isEmpty())
        QCOMPARE(period.value(), (SavingsPeriod{first, last}));
}

// Runs with a QCoreApplication, so no display is needed. The moc include below belongs to it,
// since the class with Q_OBJECT is declared in a .cpp.
QTEST_GUILESS_MAIN(TestSavingsReport)
#include "TestSavingsReport.moc"
