// Shaping the report's kWh per day into the chart's bars.
#include "report/SavingsBars.h"

#include <algorithm>
#include <numeric>

SavingsBars SavingsBars::of(const Savings& savings, int mostStacks)
{
    SavingsBars bars;
    bars.total = savings.total.kwh;
    const qsizetype days = savings.days.size();
    // The bar of each day.
    QList<qsizetype> barOf(days);
    // 366 days still get a bar each, so a whole leap year is shown by day; 367 days switch to
    // months.
    bars.step = days > kMostDailyDays ? Step::Month : Step::Day;
    for (qsizetype d = 0; d < days; ++d) {
        const QDate& day = savings.days[d];
        // The first day opens a bar even in mid-month: a monthly chart from 15 January has bars
        // starting on 15 January, 1 February and so on.
        if (bars.step == Step::Day || bars.starts.isEmpty() || day.day() == 1)
            bars.starts.append(day);
        barOf[d] = bars.starts.size() - 1;
    }
    const auto summed = [&](const QList<double>& perDay) {
        QList<double> perBar(bars.starts.size(), 0.0);
        // A series shorter than the period adds nothing for its missing days, and values past the
        // last day are ignored.
        for (qsizetype d = 0; d < days && d < perDay.size(); ++d)
            perBar[barOf[d]] += perDay[d];
        return perBar;
    };

    // The groups that keep a stack of their own: all, or those that saved
    // most (the first by name among equals), shown by name.
    const qsizetype groups = savings.perDay.size();
    QList<qsizetype> order(groups);
    std::iota(order.begin(), order.end(), 0);
    // One stack is set aside for the rest: with 10 groups and 8 stacks, 7 keep their own and 3
    // share the last. The maximum keeps own from going negative when mostStacks is 0.
    const qsizetype own = groups > mostStacks ? std::max(mostStacks - 1, 0) : groups;
    if (own < groups) {
        QList<double> sums;
        for (const DaySeries& series : savings.perDay)
            sums.append(std::accumulate(series.kwh.cbegin(), series.kwh.cend(), 0.0));
        std::stable_sort(order.begin(), order.end(),
                         [&sums](qsizetype a, qsizetype b) { return sums[a] > sums[b]; });
        // Sorting the chosen indices puts those groups back in the report's order; the tail needs
        // no order, since it is only summed.
        std::sort(order.begin(), order.begin() + own);
    }
    for (qsizetype i = 0; i < own; ++i) {
        const DaySeries& series = savings.perDay[order[i]];
        bars.stacks.append({series.group, 1, summed(series.kwh)});
    }
    if (own < groups) {
        Stack others{QString(), int(groups - own), QList<double>(bars.starts.size(), 0.0)};
        for (qsizetype i = own; i < groups; ++i) {
            const QList<double> perBar = summed(savings.perDay[order[i]].kwh);
            for (qsizetype b = 0; b < perBar.size(); ++b)
                others.kwh[b] += perBar[b];
        }
        bars.stacks.append(others);
    }
    return bars;
}
