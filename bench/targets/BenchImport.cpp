// Times the import on 10,000 PCs and prints the figures: reading and
// previewing a CSV of 10,000 lines against reading the same file with a plain
// CSV split, and the one commit of 10,000 new PCs with their MAC addresses
// against Save Config of a shown list of 10,000. Each figure is the median of
// several runs, files written to disk included.
#include "FakeTargetsHost.h"
#include "MedianRun.h"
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
constexpr int kPcs = 10000;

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
QByteArray csv()
{
    QByteArray out = "group,PC,MAC,ticked\r\n";
    for (int i = 0; i < kPcs; ++i)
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("data"))
        qFatal("cannot make a data folder");
    const QByteArray bytes = csv();
    writeFile("pcs.csv", bytes);
    resetFolder();

    int plainRows = 0;
    const double plain =
        median([] {},
               [&] {
                   QFile file("pcs.csv");
                   if (!file.open(QIODevice::ReadOnly))
                       qFatal("cannot read pcs.csv");
                   plainRows = 0;
                   for (const QByteArray& line : file.readAll().split('\n'))
                       plainRows += QString::fromUtf8(line).trimmed().split(u',').size() >= 4;
               });
    ImportPlan plan;
    const double preview = median([] {},
                                  [&] {
                                      QFile file("pcs.csv");
                                      if (!file.open(QIODevice::ReadOnly))
                                          qFatal("cannot read pcs.csv");
                                      const QByteArray read = file.readAll();
                                      plan = ImportPlanner::preview(
                                          ImportSource::read(read, ImportSource::detect(read), {}),
                                          QStringLiteral("Lab"));
                                  });
    if (plainRows != kPcs + 1 || plan.added() != kPcs || plan.macs() != kPcs)
        qFatal("the preview did not run as expected");

    const QList<ImportLine> lines = ImportSource::read(bytes, ImportFormat::Csv, {});
    const double apply =
        median(resetFolder, [&] { plan = ImportPlanner::apply(lines, QStringLiteral("Lab")); });
    if (plan.added() != kPcs || QFile("data/macs.ini").size() < kPcs * 20)
        qFatal("the import did not run as expected");

    // Save Config of the same 10,000 PCs shown in the PC view.
    FakeTargetsHost host;
    TargetLists lists(host);
    lists.fillGroupView();
    host.list().setHighlighted(0);
    lists.click();
    lists.viewGroup();
    const double save = median([] {}, [&] { lists.saveShown(); });
    if (host.list().count() != kPcs)
        qFatal("Save Config did not run as expected");

    std::printf("%d lines   plain CSV read %8.2f ms   import preview %8.2f ms\n", kPcs, plain,
                preview);
    std::printf("%d PCs     import commit  %8.2f ms   Save Config    %8.2f ms\n", kPcs, apply,
                save);
    return 0;
}
