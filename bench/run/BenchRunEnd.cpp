// Benchmark of a run's end with many PCs: the walk is as fast as the event
// loop (every pause a zero timer), the tool's starts are stand-ins, and every
// outcome arrives after log.txt has been written, one event each, as the
// tools' pipes deliver them. The results are watched as the window watches
// them: a table model, the status summary after each outcome once the walk
// has ended, and at the end the summary and results.csv. Prints, per size,
// the time from log.txt's rename to results.csv's, the time from the last
// outcome to results.csv's rename, and the share of results.csv itself
// (records, bytes, write).
// Run as
//   build/bench/run/BenchRunEnd [PCS ...]   (default 2000 20000)
#include "run/PowerDownRun.h"
#include "run/ResultsModel.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/ResultsFile.h"
#include "targets/PlainCheckList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

constexpr int kPcsPerGroup = 100;

// A window without widgets.
class FastHost : public RunHost {
public:
    PlainCheckList groups;

    const CheckList& checkList() const override { return groups; }
    void stopTriggers() override {}
    void startTrigger() override {}
    void setGauge(int) override {}
    void setStatus(const QString& text) override { status = text; }
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}

    QString status;
};

// Pauses are zero timers, a start keeps the tool's end for later; the clock
// is the real one.
class FastWorld : public RunWorld {
public:
    QList<std::function<void(const ToolEnd&)>> endings;

    Expected<Done> startTool(const QStringList&, std::function<void(const ToolEnd&)> ended) override
    {
        endings.append(std::move(ended));
        return Done{};
    }
    void waitUntil(Moment, std::function<void()> then) override
    {
        QTimer::singleShot(0, std::move(then));
    }
    Moment steadyNow() const override { return RunWorld::real().steadyNow(); }
    QDateTime nowUtc() const override { return RunWorld::real().nowUtc(); }
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool writeData(FastHost& host, int pcs)
{
    QByteArray groupList;
    for (int g = 1; g <= (pcs + kPcsPerGroup - 1) / kPcsPerGroup; ++g) {
        const QString group = QStringLiteral("Lab%1").arg(g, 3, 10, QLatin1Char('0'));
        host.groups.append(group);
        host.groups.setTicked(g - 1, true);
        groupList += group.toLatin1() + "\r\n";
        QByteArray names, states;
        for (int p = 1; p <= kPcsPerGroup && (g - 1) * kPcsPerGroup + p <= pcs; ++p) {
            names += group.toLatin1() + "-pc" + QByteArray::number(p) + "\r\n";
            states += "checked\r\n";
        }
        if (!writeFile("data/" + group + ".ini", names + "EOF\r\n") ||
            !writeFile("data/" + group + "config.ini", states))
            return false;
    }
    return writeFile("data/groups.ini", groupList + "EOF\r\n") &&
           writeFile("data/options.ini", "unchecked\r\nunchecked\r\n30 sec\r\n\r\n");
}

bool measure(int pcs)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("data"))
        return false;
    FastHost host;
    FastWorld world;
    if (!writeData(host, pcs))
        return false;

    QElapsedTimer wall;
    // The renames, in order: log.txt's at the walk's end, then results.csv's.
    QList<double> renamedAt;
    LineFile::setCommitStepHook([&](LineFile::CommitStep step, int) {
        if (step == LineFile::CommitStep::FileRenamed)
            renamedAt.append(wall.nsecsElapsed() / 1e6);
    });

    PowerDownRun run(host, world, RunRequest{});
    RunResults* results = run.results();
    ResultsModel model;
    model.setResults(results);
    QString summary;
    QObject::connect(results, &RunResults::rowChanged, [&] {
        if (results->walkEnded())
            summary = results->summaryText();
    });
    double lastOutcomeMs = 0;
    double csvMs = 0;
    QString saveProblem;
    QEventLoop loop;
    QObject::connect(results, &RunResults::completed, [&] {
        summary = results->summaryText();
        QElapsedTimer csv;
        csv.start();
        saveProblem = ResultsFile::save(results->records()).reason().english();
        csvMs = csv.nsecsElapsed() / 1e6;
        loop.quit();
    });
    // Once the walk has ended, the outcomes arrive one event each.
    QObject::connect(&run, &PowerDownRun::finished, [&] {
        for (qsizetype i = 0; i < world.endings.size(); ++i) {
            QTimer::singleShot(0, [&, i] {
                if (i == world.endings.size() - 1)
                    lastOutcomeMs = wall.nsecsElapsed() / 1e6;
                world.endings[i](
                    ToolEnd{false, i % 10 == 0 ? 1 : 0,
                            QStringLiteral("pc%1: accepted: shutdown in 30 s").arg(i)});
            });
        }
    });
    wall.start();
    run.start();
    loop.exec();
    LineFile::setCommitStepHook({});

    const bool ok = saveProblem.isEmpty() && renamedAt.size() == 2 && results->complete() &&
                    results->total() == pcs;
    if (!ok) {
        std::printf("%d PCs: the run did not end as expected (%s)\n", pcs, qPrintable(saveProblem));
        return false;
    }
    std::printf("%d PCs (%s):\n", pcs, qPrintable(summary));
    std::printf("  log.txt renamed to results.csv renamed: %.1f ms\n", renamedAt[1] - renamedAt[0]);
    std::printf("  last outcome to results.csv renamed: %.1f ms (results.csv itself: %.1f ms)\n",
                renamedAt[1] - lastOutcomeMs, csvMs);
    // results.csv's parts, once more after the run.
    QElapsedTimer part;
    part.start();
    const QList<ResultsRecord> records = results->records();
    const double recordsMs = part.nsecsElapsed() / 1e6;
    part.restart();
    const QByteArray bytes = ResultsFile::toBytes(records);
    const double bytesMs = part.nsecsElapsed() / 1e6;
    part.restart();
    LineFile::writeBytes(DataPaths::results(), bytes);
    const double writeMs = part.nsecsElapsed() / 1e6;
    std::printf("  results.csv's parts: records %.1f ms, their bytes %.1f ms (%lld bytes), the "
                "write %.1f ms\n",
                recordsMs, bytesMs, static_cast<long long>(bytes.size()), writeMs);
    delete results;
    QDir::setCurrent(QDir::rootPath());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString& arg : app.arguments().mid(1))
        sizes << arg.toInt();
    if (sizes.isEmpty())
        sizes = {2000, 20000};
    bool ok = true;
    for (const int pcs : sizes)
        ok = measure(pcs) && ok;
    return ok ? 0 : 1;
}
