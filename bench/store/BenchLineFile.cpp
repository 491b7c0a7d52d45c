// Prints how long the line files take for a group of 10,000 PCs: writing and
// reading its list and check marks, in a temporary folder.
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
    qsizetype count = 0;
    const double read = bestOf(5, [&] { count = LineFile::readRows(list, states).size(); });
    std::printf("10000 names: write list and check marks %.2f ms, read rows %.2f ms (%lld rows)\n",
                write, read, static_cast<long long>(count));
    return count == 10000 ? 0 : 1;
}
