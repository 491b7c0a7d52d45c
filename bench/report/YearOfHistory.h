// A year of power history for the benchmarks of the savings report and of
// the Report window: PCs in 40 groups, each on at about 06:30 UTC and off at
// about 20:30, left on one night in twenty; the first half of the year in
// power-history.1.csv, the second in power-history.csv, and the groups in
// groups.ini.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

namespace YearOfHistory {

inline constexpr int kGroups = 40;
inline const QDate kFirstDay(2026, 1, 1);
inline const QDate kLastDay(2026, 12, 31);

// A number the same on every run, spread over 0..99.
inline int spread(int pc, int day)
{
    quint32 x = quint32(pc) * 2654435761u ^ quint32(day) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    return int((x ^ (x >> 15)) % 100);
}

// "2026-03-04T21:07:00Z".
inline QByteArray stamp(const QDate& date, int minuteOfDay)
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

// Writes the year of pcs PCs into folder's data folder.
inline Written writeYear(const QString& folder, int pcs)
{
    QDir(folder).mkpath(QStringLiteral("data"));
    QByteArray groups;
    for (int g = 0; g < kGroups; ++g)
        groups += "Lab " + QByteArray::number(g + 1) + "\r\n";
    QFile list(folder + QStringLiteral("/data/groups.ini"));
    list.open(QIODevice::WriteOnly);
    list.write(groups + "EOF\r\n");
    list.close();

    // Written a day at a time: a buffer of half a year would be freed back
    // to the allocator in one piece and move its thresholds of trimming,
    // which the program never meets.
    Written written;
    const QByteArray heading = "Time,Group,PC,State,Seen\r\n";
    QFile half[2];
    half[0].setFileName(folder + QStringLiteral("/data/power-history.1.csv"));
    half[1].setFileName(folder + QStringLiteral("/data/power-history.csv"));
    for (QFile& file : half) {
        file.open(QIODevice::WriteOnly);
        file.write(heading);
        written.bytes += heading.size();
    }
    const int days = int(kFirstDay.daysTo(kLastDay)) + 1;
    QByteArray text;
    for (int d = 0; d < days; ++d) {
        const QDate date = kFirstDay.addDays(d);
        text.clear();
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
        half[date.month() > 6 ? 1 : 0].write(text);
        written.bytes += text.size();
    }
    return written;
}

} // namespace YearOfHistory
