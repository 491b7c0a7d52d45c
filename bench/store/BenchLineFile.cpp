// Prints how long the line files take for a group of 10,000 PCs: writing and
// reading its list and check marks (as two files and as one pair commit), in
// a temporary folder, and the start-up recovery of a folder of 1,000 groups.
#include "store/LineFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The best of a few rounds, in milliseconds.
template <class F> double bestOf(int rounds, F&& body)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString list = dir.filePath("Lab.ini");
    const QString states = dir.filePath("Labconfig.ini");

    QStringList names;
    QList<bool> ticks;
    for (int i = 0; i < 10000; ++i) {
        names << QStringLiteral("pc-%1.lab.example").arg(i, 5, 10, QLatin1Char('0'));
        ticks << (i % 2 == 0);
    }
    const double write = bestOf(5, [&] {
        LineFile::writeListFile(list, names);
        LineFile::writeCheckStateFile(states, ticks);
    });
    const double pair = bestOf(5, [&] { LineFile::writePair(list, names, states, ticks); });
    qsizetype count = 0;
    const double read = bestOf(5, [&] { count = LineFile::readRows(list, states).size(); });
    std::printf("10000 names: write list and check marks %.2f ms, as one pair commit %.2f ms, "
                "read rows %.2f ms (%lld rows)\n",
                write, pair, read, static_cast<long long>(count));

    // The recovery at start-up in a data folder of 1,000 groups with nothing
    // to recover, which is what it meets nearly always.
    for (int g = 0; g < 1000; ++g) {
        LineFile::writeLines(dir.filePath(QStringLiteral("g%1.ini").arg(g)), {"EOF"});
        LineFile::writeLines(dir.filePath(QStringLiteral("g%1config.ini").arg(g)), {});
    }
    const double recover = bestOf(5, [&] { LineFile::recoverPendingWrites(dir.path()); });
    std::printf("recovery of a folder of 2,002 files with nothing to recover: %.2f ms\n", recover);
    return count == 10000 ? 0 : 1;
}
