// Benchmark of whole power-down runs on the event loop, with real starts of
// the carried tool (dry-run transport: it contacts nothing) and the real
// world's pauses, each ending at its deadline from the run's start:
// 100 and 2,000 ticked PCs in groups of 100. For each it prints the run's wall
// time against the sum of its fixed pauses, the longest wait of an event that
// another thread posts every 10 ms during the run, the time to start the tool
// per PC, and the program's CPU time per PC: in the starts, in the walk's
// steps, and the rest: reading the outcomes, with the event loop's own work.
// Run as
//   build/bench/run/BenchPowerDownRun [PCS ...]   (default 100 2000)
#include "run/PowerDownRun.h"
#include "targets/PlainCheckList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace {

constexpr int kPcsPerGroup = 100;

using Clock = std::chrono::steady_clock;

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// A window without widgets.
class QuietHost : public RunHost {
public:
    PlainCheckList groups;

    const CheckList& checkList() const override { return groups; }
    void stopTriggers() override {}
    void startTrigger() override {}
    void setGauge(int) override {}
    void setStatus(const QString&) override {}
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}
};

// The real world, timed: pauses are its timers, starts really start.
class TimedWorld : public RunWorld {
public:
    double startMs = 0;    // wall time inside the starts
    double startCpuMs = 0; // the program's CPU time inside the starts
    int started = 0;
    int failed = 0;
    double overshootMs = 0; // how much later than their deadlines the pauses ended
    double stepMs = 0;      // the run's own steps between the pauses
    double stepCpuMs = 0;   // the program's CPU time in those steps

    Expected<Done> startTool(const QStringList& arguments,
                             std::function<void(const ToolEnd&)> ended) override
    {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuMs();
        Expected<Done> ok = RunWorld::real().startTool(arguments, std::move(ended));
        startCpuMs += cpuMs() - cpu;
        startMs += timer.nsecsElapsed() / 1e6;
        ok ? ++started : ++failed;
        return ok;
    }
    void waitUntil(Moment deadline, std::function<void()> then) override
    {
        RunWorld::real().waitUntil(deadline, [this, deadline, then = std::move(then)] {
            overshootMs +=
                std::chrono::duration<double, std::milli>(steadyNow() - deadline).count();
            QElapsedTimer step;
            step.start();
            const double cpu = cpuMs();
            then();
            stepCpuMs += cpuMs() - cpu;
            stepMs += step.nsecsElapsed() / 1e6;
        });
    }
    Moment steadyNow() const override { return RunWorld::real().steadyNow(); }
    QDateTime nowUtc() const override { return RunWorld::real().nowUtc(); }
};

// An event posted by the probe thread, stamped with the moment it was posted.
class Probe : public QEvent {
public:
    explicit Probe(Clock::time_point posted) : QEvent(QEvent::User), posted(posted) {}
    Clock::time_point posted;
};

class ProbeReceiver : public QObject {
public:
    double longestMs = 0;
    Clock::time_point longestAt; // when the longest wait ended
    int received = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        const double waited =
            std::chrono::duration<double, std::milli>(Clock::now() - static_cast<Probe*>(e)->posted)
                .count();
        if (waited > longestMs) {
            longestMs = waited;
            longestAt = Clock::now();
        }
        ++received;
        return true;
    }
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool measure(int pcs)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("data"))
        return false;
    QuietHost host;
    TimedWorld world;
    QByteArray groupList;
    for (int g = 1; g <= (pcs + kPcsPerGroup - 1) / kPcsPerGroup; ++g) {
        const QString group = QStringLiteral("Lab%1").arg(g, 2, 10, QLatin1Char('0'));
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
    if (!writeFile("data/groups.ini", groupList + "EOF\r\n") ||
        !writeFile("data/options.ini",
                   "checked\r\nchecked\r\n5 min\r\nPlease save your work\r\n") ||
        !writeFile("data/poweroff.ini", "transport = dry-run\n") ||
        !QFile::copy(POWEROFF_BINARY, "data/poweroff") ||
        !QFile::setPermissions("data/poweroff", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner))
        return false;

    ProbeReceiver receiver;
    std::atomic<bool> probing{true};
    std::thread probe([&] {
        while (probing) {
            QCoreApplication::postEvent(&receiver, new Probe(Clock::now()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    PowerDownRun run(host, world, RunRequest{});
    RunResults* results = run.results();
    QElapsedTimer wall;
    double walkMs = 0;
    double lastOutcomeMs = 0;
    bool walkEnded = false;
    QEventLoop loop;
    QObject::connect(&run, &PowerDownRun::finished, [&] {
        walkMs = wall.nsecsElapsed() / 1e6;
        walkEnded = true;
        if (results->complete())
            loop.quit();
    });
    QObject::connect(results, &RunResults::completed, [&] {
        lastOutcomeMs = wall.nsecsElapsed() / 1e6;
        if (walkEnded)
            loop.quit();
    });
    const double cpuBefore = cpuMs();
    const Clock::time_point started = Clock::now();
    wall.start();
    run.start();
    loop.exec();
    const double cpu = cpuMs() - cpuBefore;
    probing = false;
    probe.join();
    QCoreApplication::removePostedEvents(&receiver);

    const int acted = world.started + world.failed;
    const auto pausedMs = static_cast<long long>(run.paused().count());
    std::printf("%d PCs (%d started, %d not started, %d accepted):\n", pcs, world.started,
                world.failed, results->accepted());
    std::printf("  run wall time %.1f ms, sum of fixed pauses %lld ms: ratio %.4f (target < "
                "1.01)\n",
                walkMs, pausedMs, walkMs / double(pausedMs));
    std::printf("  longest wait of an event posted every 10 ms: %.2f ms over %d events (target "
                "< 20 ms), %.0f ms into the run\n",
                receiver.longestMs, receiver.received,
                std::chrono::duration<double, std::milli>(receiver.longestAt - started).count());
    std::printf(
        "  beyond the pauses: the pauses ended %.1f ms after their deadlines in all, the steps "
        "took %.1f ms\n",
        world.overshootMs, world.stepMs);
    std::printf("  last outcome %.1f ms after the walk ended\n", lastOutcomeMs - walkMs);
    std::printf("  starting the tool: %.3f ms per PC (wall)\n", world.startMs / acted);
    std::printf(
        "  program CPU per PC: starting the tool %.3f ms, the walk's steps %.3f ms, "
        "the rest %.3f ms (reading the outcome: its pipe, its exit status, its results row; with "
        "the event loop's own work, the probe's 100 events a second included)\n",
        world.startCpuMs / acted, world.stepCpuMs / acted,
        (cpu - world.startCpuMs - world.stepCpuMs) / acted);
    delete results;
    QDir::setCurrent(QDir::rootPath());
    return world.failed == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString& arg : app.arguments().mid(1))
        sizes << arg.toInt();
    if (sizes.isEmpty())
        sizes = {100, 2000};
    bool ok = true;
    for (const int pcs : sizes)
        ok = measure(pcs) && ok;
    return ok ? 0 : 1;
}
