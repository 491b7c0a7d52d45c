// Benchmark of Power On's checks when no woken PC ever answers: every PC's
// check is a real start of a stand-in data/poweroff, a shell that waits in a
// child process (as the tool waits for its ssh) and then says the PC is not
// reachable. The waits between checks are timers, shorter than 15 s so that
// the run ends soon. While it runs, /proc is read every 20 ms: the tools
// alive (the program's children), all their processes, and the resident
// memory of the program and every process below it, summed. Prints the
// most of each, the program's own peak, and how the PCs ended.
// Run as
//   build/bench/run/BenchAwakeWatch [PCS [CHECK_SECONDS [WOL_WAIT]]]
//   (default 2000 PCs, each check 0.2 s, a wol-wait of 30 s: two checks each)
#include "run/AwakeWatch.h"
#include "run/RunResults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kIntervalMs = 100;
constexpr int kSampleMs = 20;

struct Process {
    pid_t parent = 0;
    qint64 residentKiB = 0;
    bool zombie = false;
};

QByteArray readSmall(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(4096) : QByteArray();
}

// The program and every live process below it, from /proc.
struct Sample {
    int tools = 0;     // the program's live children: the tools
    int processes = 0; // every live process below the program
    qint64 residentKiB = 0;
};

Sample sample()
{
    static const qint64 pageKiB = ::sysconf(_SC_PAGESIZE) / 1024;
    QHash<pid_t, Process> all;
    QHash<pid_t, QList<pid_t>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        const QByteArray stat = readSmall(QStringLiteral("/proc/%1/stat").arg(pid));
        // pid (comm) state ppid ...: the name may hold blanks, the last ')' ends it.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 2)
            continue;
        Process p;
        p.zombie = fields[0] == "Z";
        p.parent = fields[1].toInt();
        const QList<QByteArray> statm =
            readSmall(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
        p.residentKiB = statm.size() > 1 ? statm[1].toLongLong() * pageKiB : 0;
        all.insert(pid, p);
        children[p.parent].append(pid);
    }
    Sample s;
    const pid_t self = ::getpid();
    s.residentKiB = all.value(self).residentKiB;
    QList<pid_t> below = children.value(self);
    for (const pid_t tool : below) {
        if (!all.value(tool).zombie)
            ++s.tools;
    }
    for (qsizetype i = 0; i < below.size(); ++i) {
        const Process p = all.value(below[i]);
        if (p.zombie)
            continue;
        ++s.processes;
        s.residentKiB += p.residentKiB;
        below += children.value(below[i]);
    }
    return s;
}

qint64 peakOfProgramKiB()
{
    for (const QByteArray& line : readSmall(QStringLiteral("/proc/self/status")).split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

bool writeStandIn(double checkSeconds)
{
    QFile tool(QStringLiteral("data/poweroff"));
    if (!tool.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    tool.write("#!/bin/sh\n"
               "# A check of a PC that never answers.\n"
               "sleep " +
               QByteArray::number(checkSeconds) +
               "\n"
               "echo \"${2#??}: not reachable: No route to host\"\n"
               "exit 1\n");
    tool.close();
    return tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
}

// The real world, counting the checks it starts and those alive at once.
class CountingWorld : public RunWorld {
public:
    int alive = 0;
    int mostAlive = 0;
    int checks = 0;

    Expected<Done> startTool(const QStringList& arguments,
                             std::function<void(const ToolEnd&)> ended) override
    {
        Expected<Done> started = RunWorld::real().startTool(
            arguments, [this, ended = std::move(ended)](const ToolEnd& end) {
                --alive;
                ended(end);
            });
        if (started) {
            ++checks;
            mostAlive = std::max(mostAlive, ++alive);
        }
        return started;
    }
    void waitUntil(Moment deadline, std::function<void()> then) override
    {
        RunWorld::real().waitUntil(deadline, std::move(then));
    }
    Moment steadyNow() const override { return RunWorld::real().steadyNow(); }
    QDateTime nowUtc() const override { return RunWorld::real().nowUtc(); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pcs = args.size() > 1 ? args[1].toInt() : 2000;
    const double checkSeconds = args.size() > 2 ? args[2].toDouble() : 0.2;
    const int wolWait = args.size() > 3 ? args[3].toInt() : 30;

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("data") ||
        !writeStandIn(checkSeconds))
        return 1;

    RunResults results;
    results.setWakeUp(true);
    for (int i = 0; i < pcs; ++i)
        results.add(QStringLiteral("Lab"), QStringLiteral("pc%1").arg(i),
                    QStringLiteral("Power on"));
    results.endWalk();

    CountingWorld world;
    auto* watch = new AwakeWatch(&results, world, kIntervalMs);

    Sample most;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&most] {
        const Sample now = sample();
        most.tools = std::max(most.tools, now.tools);
        most.processes = std::max(most.processes, now.processes);
        most.residentKiB = std::max(most.residentKiB, now.residentKiB);
    });
    QEventLoop loop;
    QObject::connect(&results, &RunResults::completed, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < pcs; ++i)
        watch->watch(i, QStringLiteral("pc%1").arg(i), wolWait);
    sampler.start(kSampleMs);
    loop.exec();
    sampler.stop();

    std::printf("%d woken PCs that never answer, each check %.1f s, wol-wait %d s (%d checks "
                "each), %d ms between checks:\n",
                pcs, checkSeconds, wolWait,
                std::max(1, (wolWait + AwakeWatch::kCheckSeconds - 1) / AwakeWatch::kCheckSeconds),
                kIntervalMs);
    std::printf("  %s in %.1f s, %d checks started\n", qPrintable(results.summaryText()),
                wall.nsecsElapsed() / 1e9, world.checks);
    std::printf("  checks alive at once: at most %d as counted by the starts, %d tools and %d "
                "processes seen in /proc (target: at most 32 tools)\n",
                world.mostAlive, most.tools, most.processes);
    std::printf("  resident memory, program and every process below it summed: at most %.1f MB "
                "(target < 300 MB); the program's own peak %.1f MB\n",
                most.residentKiB / 1024.0, peakOfProgramKiB() / 1024.0);
    QDir::setCurrent(QDir::rootPath());
    return results.count(Outcome::DidNotWake) == pcs ? 0 : 1;
}
