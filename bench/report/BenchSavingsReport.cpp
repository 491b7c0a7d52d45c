// Times the savings report over a year of power history and prints the
// figures: 2,000 PCs in 40 groups, each seen off at night and on in the
// morning (about 1.5 million lines), and 200 of them (a tenth of the lines),
// each reported for a month and for the year. The history (YearOfHistory.h)
// is written into a temporary folder as power-history.1.csv and
// power-history.csv, half a year each: a year of so large a lab is more than
// the two files that the appends keep (16 MiB each, about 640,000 lines
// together), which the report's note on where the history begins then says.
// Each figure is the median of several runs of SavingsReport::make.
#include "MedianRun.h"
#include "YearOfHistory.h"
#include "report/SavingsReport.h"
#include "store/PowerHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace YearOfHistory;

constexpr int kRuns = 5;

double reportMs(const QDate& first, const QDate& last, Savings* savings)
{
    const QDateTime now(kLastDay.addDays(1), QTime(12, 0));
    return medianMs(
        kRuns, [] {},
        [&] {
            const Expected<Savings> made = SavingsReport::make({{first, last}, {}}, now);
            if (!made)
                std::fprintf(stderr, "no report: %s\n", qPrintable(made.reason().english()));
            else
                *savings = made.value();
        });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const int pcs : {200, 2000}) {
        QTemporaryDir dir;
        const Written written = writeYear(dir.path(), pcs);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        Savings month, year;
        const double monthMs = reportMs(QDate(2026, 11, 1), QDate(2026, 11, 30), &month);
        const double yearMs = reportMs(kFirstDay, kLastDay, &year);
        std::printf("%d PCs, %lld lines (%.1f MiB): report of a month %.0f ms (%.0f kWh saved), "
                    "of the year %.0f ms (%.0f kWh saved, %d nights left on)\n",
                    pcs, static_cast<long long>(written.lines),
                    double(written.bytes) / (1024.0 * 1024.0), monthMs, month.total.kwh, yearMs,
                    year.total.kwh, year.total.nightsLeftOn);

        // An append of a watch's batch: every PC's state at once.
        QList<PowerEntry> batch;
        for (int pc = 0; pc < pcs; ++pc)
            batch.append({QDateTime(kLastDay.addDays(1), QTime(6, 0), Qt::UTC),
                          QStringLiteral("Lab %1").arg(pc % kGroups + 1),
                          QStringLiteral("lab-%1").arg(pc, 4, 10, QLatin1Char('0')), PowerState::On,
                          PowerSeen::Look});
        const double appendMs = medianMs(
            kRuns, [] {},
            [&] {
                if (!PowerHistory::append(batch))
                    std::fprintf(stderr, "append failed\n");
            });
        std::printf("%d PCs: an append of a batch of %d entries %.1f ms\n", pcs, pcs, appendMs);
        QDir::setCurrent(previous);
    }
    return 0;
}
