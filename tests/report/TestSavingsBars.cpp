// Tests of the chart's bars made from a report's kWh per day: a bar a day
// stacked by group, the groups past the chart's stacks together, and a bar
// a month over a period longer than a year.
#include "report/SavingsBars.h"

#include <QTest>

class TestSavingsBars : public QObject {
    Q_OBJECT
private slots:
    void aBarADayAStackAGroup();
    void groupsThatSavedLeastShareTheLastStack();
    void aLongPeriodHasABarAMonth();
};

namespace {

// A report of the days from first with each group's kWh per day.
Savings savingsOf(const QDate& first, const QList<DaySeries>& perDay)
{
    Savings savings;
    const qsizetype days = perDay.isEmpty() ? 0 : perDay.first().kwh.size();
    savings.request.period = {first, first.addDays(days - 1)};
    for (qsizetype d = 0; d < days; ++d)
        savings.days.append(first.addDays(d));
    savings.perDay = perDay;
    for (const DaySeries& series : perDay)
        for (const double kwh : series.kwh)
            savings.total.kwh += kwh;
    return savings;
}

QStringList groupsOf(const SavingsBars& bars)
{
    QStringList groups;
    for (const SavingsBars::Stack& stack : bars.stacks)
        groups << (stack.groups > 1 ? QStringLiteral("%1 others").arg(stack.groups) : stack.group);
    return groups;
}

} // namespace

void TestSavingsBars::aBarADayAStackAGroup()
{
    const QDate first(2026, 10, 23);
    const SavingsBars bars = SavingsBars::of(
        savingsOf(first, {{"Lab A", {0.12, 0.57, 1.29}}, {"Lab B", {0.04, 0.32, 0.16}}}));
    QCOMPARE(bars.step, SavingsBars::Step::Day);
    QCOMPARE(bars.starts, QList<QDate>({first, first.addDays(1), first.addDays(2)}));
    QCOMPARE(groupsOf(bars), QStringList({"Lab A", "Lab B"}));
    QCOMPARE(bars.stacks[1].kwh, QList<double>({0.04, 0.32, 0.16}));
    QVERIFY(qFuzzyCompare(bars.total, 2.5));
    // A report without a group has bars without stacks.
    QCOMPARE(SavingsBars::of(savingsOf(first, {})).stacks.size(), 0);
}

void TestSavingsBars::groupsThatSavedLeastShareTheLastStack()
{
    // Five groups, three stacks: the two that saved most keep theirs, shown
    // by name (of Lab A, D and E, equal, the first by name); the other three
    // together.
    const QList<DaySeries> perDay{{"Lab A", {1, 1}},
                                  {"Lab B", {5, 0}},
                                  {"Lab C", {0, 0}},
                                  {"Lab D", {2, 0}},
                                  {"Lab E", {1, 1}}};
    const SavingsBars bars = SavingsBars::of(savingsOf(QDate(2026, 10, 23), perDay), 3);
    QCOMPARE(groupsOf(bars), QStringList({"Lab A", "Lab B", "3 others"}));
    QCOMPARE(bars.stacks[2].kwh, QList<double>({3, 1}));
    // As many groups as stacks: each its own.
    QCOMPARE(groupsOf(SavingsBars::of(savingsOf(QDate(2026, 10, 23), perDay), 5)),
             QStringList({"Lab A", "Lab B", "Lab C", "Lab D", "Lab E"}));
}

void TestSavingsBars::aLongPeriodHasABarAMonth()
{
    // 2026-01-15 to 2027-01-16: 367 days, one more than a bar a day takes;
    // the first bar begins on the period's first day.
    const QDate first(2026, 1, 15);
    const int days = int(first.daysTo(QDate(2027, 1, 16))) + 1;
    QCOMPARE(days, SavingsBars::kMostDailyDays + 1);
    const SavingsBars bars = SavingsBars::of(savingsOf(first, {{"Lab A", QList<double>(days, 1)}}));
    QCOMPARE(bars.step, SavingsBars::Step::Month);
    QCOMPARE(bars.starts.size(), 13);
    QCOMPARE(bars.starts.first(), first);
    QCOMPARE(bars.starts[1], QDate(2026, 2, 1));
    QCOMPARE(bars.starts.last(), QDate(2027, 1, 1));
    QCOMPARE(bars.stacks[0].kwh.first(), 17.0); // Jan 15 to 31
    QCOMPARE(bars.stacks[0].kwh[1], 28.0);
    QCOMPARE(bars.stacks[0].kwh.last(), 16.0);
    // A year of 366 days keeps a bar a day.
    QCOMPARE(SavingsBars::of(savingsOf(first, {{"Lab A", QList<double>(366, 1)}})).starts.size(),
             366);
}

QTEST_GUILESS_MAIN(TestSavingsBars)
#include "TestSavingsBars.moc"
