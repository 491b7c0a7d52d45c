// Times the target list commands on large lists and prints the figures: View
// Group, Add PC and Del PC on groups of 1,000 to 20,000 PCs, and filling,
// sorting and saving a group list of 10,000 names. Each figure is the median
// of several runs, files written to disk included.
#include "FakeTargetsHost.h"
#include "MedianRun.h"
#include "targets/TargetLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// An odd count leaves one true middle value: medianMs sorts the seven times and takes index 7 / 2
// = 3, the fourth.
constexpr int kRuns = 7;

// Replaces the whole file and ends each line with CRLF. The QFile closes on return, so the bytes
// are flushed before a timed step opens the same path.
void writeFile(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
}

// Names in no particular order, so that Sort has work to do.
QStringList names(const char* prefix, int count)
{
    QStringList list;
    list.reserve(count);
    // Seeded with the count, so a given size gets the same names on every run of the program. The
    // random part may repeat; the index at the end keeps each name unique.
    QRandomGenerator random(count);
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("%1-%2-%3")
                        .arg(QLatin1String(prefix))
                        .arg(random.bounded(100000))
                        .arg(i));
    return list;
}

// Rows 0, 3, 6 and so on are checked, so 1,000 rows give 334 checked and 666 unchecked.
QStringList ticks(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(i % 3 == 0 ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    return list;
}

double median(const std::function<void()>& setup, const std::function<void()>& step)
{
    return medianMs(kRuns, setup, step);
}

// One host and one TargetLists serve all four figures, so each untimed setup must bring files and
// view back to a known state. The checks see only what the last run left.
void benchGroup(int pcs)
{
    QStringList pcNames = names("ws", pcs);
    writeFile("data/groups.ini", {"Big", "EOF"});
    writeFile("data/groupsconfig.ini", {"checked"});
    FakeTargetsHost host;
    TargetLists lists(host);
    lists.setInitialAvailability();

    const auto resetFiles = [&] {
        writeFile("data/Big.ini", pcNames + QStringList{"EOF"});
        writeFile("data/Bigconfig.ini", ticks(pcs));
    };
    // Leaves the PC view if a previous run ended there, then selects row 0, the only group, for
    // viewGroup to open.
    const auto toGroupView = [&] {
        resetFiles();
        lists.done();
        host.list().setHighlighted(0);
        lists.click();
    };
    const auto inPcView = [&] {
        toGroupView();
        lists.viewGroup();
    };

    const double view = median(toGroupView, [&] { lists.viewGroup(); });
    if (lists.view() != View::Pcs || host.list().count() != pcs)
        qFatal("View Group did not run as expected");
    const double add = median(inPcView, [&] {
        host.textAnswers = {QStringLiteral("new-pc")};
        lists.addPc();
    });
    // Seven runs each add a PC, yet just one extra is expected, because inPcView rewrites the
    // files and reopens the group before each run.
    if (host.list().count() != pcs + 1)
        qFatal("Add PC did not run as expected");
    const double del = median(
        [&] {
            inPcView();
            // Picks the middle row, such as 500 of 1,000, so the deletion is at neither end of the
            // list.
            host.list().setHighlighted(pcs / 2);
            lists.click();
        },
        [&] {
            host.yesNoAnswers = {Answer::Yes};
            lists.delPc();
        });
    if (host.list().count() != pcs - 1)
        qFatal("Del PC did not run as expected");
    const double done = median(inPcView, [&] { lists.done(); });
    // Back in the group view the list holds a single row, the group Big.
    if (host.list().count() != 1 || lists.view() != View::Groups)
        qFatal("the commands did not run as expected");
    std::printf(
        "%8d PCs   View Group %8.2f ms   Add PC %8.2f ms   Del PC %8.2f ms   Done %6.2f ms\n", pcs,
        view, add, del, done);
}

void benchGroupList(int groups)
{
    const QStringList groupNames = names("group", groups);
    FakeTargetsHost host;
    TargetLists lists(host);
    const auto resetFiles = [&] {
        writeFile("data/groups.ini", groupNames + QStringList{"EOF"});
        writeFile("data/groupsconfig.ini", ticks(groups));
    };
    const double load = median(resetFiles, [&] { lists.fillGroupView(); });
    const double sort = median([&] { lists.fillGroupView(); }, [&] { lists.sort(); });
    // Needs no setup: each run saves the same list, the one the last sort left shown.
    const double save = median([] {}, [&] { lists.saveShown(); });
    if (host.list().count() != groups)
        qFatal("the group list did not load");
    std::printf("%8d groups   load %8.2f ms   sort %8.2f ms   save %8.2f ms\n", groups, load, sort,
                save);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The data/ paths above are relative, so the working directory must be the temporary folder
    // before any benchmark writes; otherwise the files would land in the caller's own data folder.
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("data"))
        qFatal("cannot prepare a working folder");
    std::printf("median of %d runs; list kept in memory (no widgets), files on disk\n", kRuns);
    for (const int pcs : {1000, 10000, 20000})
        benchGroup(pcs);
    for (const int groups : {1000, 10000, 20000})
        benchGroupList(groups);
    return 0;
}
