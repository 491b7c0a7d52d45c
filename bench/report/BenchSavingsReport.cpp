// Times the savings report over a year of power history and prints the
// figures: 2,000 PCs in 40 groups, each seen off at night and on in the
// morning (about 1.5 million lines), and 200 of them (a tenth of the lines),
// each reported for a month and for the year. The history is written into a
// temporary folder as power-history.1.csv and power-history.csv, half a
// year each: a year of so large a lab is more than the two files that the
// appends keep (16 MiB each, about 640,000 lines together), which the
// report's note on where the history begins then says. Each figure is the
// median of several runs of SavingsReport::make.
#include "MedianRun.h"
#include "report/SavingsReport.h"
#include "store/PowerHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRuns = 5;
constexpr int kGroups = 40;
const QDate kFirstDay(2026, 1, 1);
const QDate kLastDay(2026, 12, 31);

// A number the same on every run, spread over 0..99.
int spread(int pc, int day)
{
    quint32 x = quint32(pc) * 2654435761u ^ quint32(day) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    return int((x ^ (x >> 15)) % 100);
}

// "2026-03-04T21:07:00Z".
QByteArray stamp(const QDate& date, int minuteOfDay)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00Z", date.year(), date.month(),
                  date.day(), minuteOfDay / 60, minuteOfDay % 60);
    return QByteArray(text);
}

struct Written {
    qint64 lines = 0;
    qint64 bytes = 0;
};

// A year of PCs: each on at about 06:30 UTC and off at about 20:30, left on
// one night in twenty; the first half of the year in the kept file.
Written writeYear(const QString& folder, int pcs)
{
    QDir(folder).mkpath(QStringLiteral("data"));
    QByteArray groups;
    for (int g = 0; g < kGroups; ++g)
        groups += "Lab " + QByteArray::number(g + 1) + "\r\n";
    QFile list(folder + QStringLiteral("/data/groups.ini"));
    list.open(QIODevice::WriteOnly);
    list.write(groups + "EOF\r\n");
    list.close();

    Written written;
    const QByteArray heading = "Time,Group,PC,State,Seen\r\n";
    QByteArray half[2] = {heading, heading};
    const int days = int(kFirstDay.daysTo(kLastDay)) + 1;
    for (int d = 0; d < days; ++d) {
        const QDate date = kFirstDay.addDays(d);
        QByteArray& text = half[date.month() > 6 ? 1 : 0];
        for (int pc = 0; pc < pcs; ++pc) {
            const QByteArray name = "Lab " + QByteArray::number(pc % kGroups + 1) + ",lab-" +
                                    QByteArray::number(pc).rightJustified(4, '0');
            const int r = spread(pc, d);
            text += stamp(date, 6 * 60 + 30 + r % 30) + ',' + name + ",on,look\r\n";
            ++written.lines;
            if (r >= 5) {
                text += stamp(date, 20 * 60 + 30 + r % 40) + ',' + name + ",off,confirmed\r\n";
                ++written.lines;
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        QFile file(folder + (i == 0 ? QStringLiteral("/data/power-history.1.csv")
                                    : QStringLiteral("/data/power-history.csv")));
        file.open(QIODevice::WriteOnly);
        file.write(half[i]);
        written.bytes += half[i].size();
    }
    return written;
}

double reportMs(const QDate& first, const QDate& last, Savings* savings)
{
    const QDateTime now(kLastDay.addDays(1), QTime(12, 0));
    return medianMs(
        kRuns, [] {},
        [&] {
            const Expected<Savings> made = SavingsReport::make({{first, last}, {}}, now);
            if (!made)
                std::fprintf(stderr, "no report: %s\n", qPrintable(made.problem()));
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
