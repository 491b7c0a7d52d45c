// Times the import and prints the figures, for each size of list asked for
// (10,000 and 100,000 lines unless others are named on the command line):
// reading and previewing a CSV of that many lines against reading the same
// file with a plain CSV split, and the one commit of that many new PCs with
// their MAC addresses against Save Config of a shown list of as many; then
// how much longer the largest preview takes than the smallest, against how
// many more lines it has. Each figure is the median of several runs, files
// written to disk included.
//   build/bench/targets/BenchImport [LINES ...]
#include "FakeTargetsHost.h"
#include "MedianRun.h"
#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "targets/ImportPlan.h"
#include "targets/TargetLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 7;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

double median(const std::function<void()>& setup, const std::function<void()>& step)
{
    return medianMs(kRuns, setup, step);
}

// A lab's export: heading, then group, PC, MAC, ticked.
QByteArray csv(int pcs)
{
    QByteArray out = "group,PC,MAC,ticked\r\n";
    for (int i = 0; i < pcs; ++i)
        out += QStringLiteral("Lab,ws-%1,52:54:%2:%3:%4:%5,no\r\n")
                   .arg(i)
                   .arg((i >> 24) & 0xFF, 2, 16, QChar(u'0'))
                   .arg((i >> 16) & 0xFF, 2, 16, QChar(u'0'))
                   .arg((i >> 8) & 0xFF, 2, 16, QChar(u'0'))
                   .arg(i & 0xFF, 2, 16, QChar(u'0'))
                   .toLatin1();
    return out;
}

void resetFolder()
{
    writeFile("data/groups.ini", "Lab\r\nEOF\r\n");
    writeFile("data/groupsconfig.ini", "checked\r\n");
    writeFile("data/Lab.ini", "EOF\r\n");
    writeFile("data/Labconfig.ini", "EOF\r\n");
    QFile::remove("data/macs.ini");
}

struct Figures {
    double plain = 0;
    double preview = 0;
    double apply = 0;
    double save = 0;
};

Figures measure(int pcs)
{
    Figures figures;
    const QByteArray bytes = csv(pcs);
    writeFile("pcs.csv", bytes);
    resetFolder();

    int plainRows = 0;
    figures.plain = median([] {},
                           [&] {
                               QFile file("pcs.csv");
                               if (!file.open(QIODevice::ReadOnly))
                                   qFatal("cannot read pcs.csv");
                               plainRows = 0;
                               for (const QByteArray& line : file.readAll().split('\n'))
                                   plainRows +=
                                       QString::fromUtf8(line).trimmed().split(u',').size() >= 4;
                           });
    ImportPlan plan;
    // The last run's preview is let go before the clock starts: its freeing
    // is not part of making the next one.
    figures.preview = median([&plan] { plan = ImportPlan(); },
                             [&] {
                                 QFile file("pcs.csv");
                                 if (!file.open(QIODevice::ReadOnly))
                                     qFatal("cannot read pcs.csv");
                                 const QByteArray read = file.readAll();
                                 plan = ImportPlanner::preview(
                                     ImportSource::read(read, ImportSource::detect(read), {}),
                                     QStringLiteral("Lab"));
                             });
    if (plainRows != pcs + 1 || plan.added() != pcs || plan.macs() != pcs)
        qFatal("the preview did not run as expected");

    // The tool reads a macs.ini of a bounded size: a commit that would make
    // a larger one is refused, and there is nothing to save.
    const QList<ImportLine> lines = ImportSource::read(bytes, ImportFormat::Csv, {});
    try {
        figures.apply =
            median(resetFolder, [&] { plan = ImportPlanner::apply(lines, QStringLiteral("Lab")); });
    } catch (const IoError&) {
        figures.apply = figures.save = -1;
        return figures;
    }
    if (plan.added() != pcs || QFile("data/macs.ini").size() < qint64(pcs) * 20)
        qFatal("the import did not run as expected");

    // Save Config of the same PCs shown in the PC view.
    FakeTargetsHost host;
    TargetLists lists(host);
    lists.fillGroupView();
    host.list().setHighlighted(0);
    lists.click();
    lists.viewGroup();
    figures.save = median([] {}, [&] { lists.saveShown(); });
    if (host.list().count() != pcs)
        qFatal("Save Config did not run as expected");
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int pcs = QByteArray(argv[i]).toInt(&number);
        if (!number || pcs < 1)
            qFatal("usage: BenchImport [LINES ...]");
        sizes.append(pcs);
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    std::sort(sizes.begin(), sizes.end());

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("data"))
        qFatal("cannot make a data folder");
    QList<Figures> figures;
    for (const int pcs : sizes) {
        figures.append(measure(pcs));
        const Figures& f = figures.back();
        std::printf("%d lines   plain CSV read %8.2f ms   import preview %8.2f ms\n", pcs, f.plain,
                    f.preview);
        if (f.apply < 0)
            std::printf("%d PCs     import commit  refused: macs.ini would be larger than the tool "
                        "reads\n",
                        pcs);
        else
            std::printf("%d PCs     import commit  %8.2f ms   Save Config    %8.2f ms\n", pcs,
                        f.apply, f.save);
        std::fflush(stdout);
    }
    if (sizes.size() > 1)
        std::printf("preview of %d lines: %.2f times that of %d (%.0f times the lines)\n",
                    sizes.back(), figures.back().preview / figures.front().preview, sizes.front(),
                    double(sizes.back()) / sizes.front());
    return 0;
}
