// Benchmark of a whole power-down run: 100 ticked PCs in 10 groups, real
// pauses and real starts of a stand-in tool. Prints the run's wall time
// against the sum of its fixed pauses, and the time spent starting the tool.
#include "run/PowerDownRun.h"
#include "run/ShutdownTool.h"
#include "support/MemoryCheckList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kGroups = 10;
constexpr int kPcsPerGroup = 10;

// A window without widgets: pauses really sleep, starts really start.
class TimedHost : public RunHost {
public:
    MemoryCheckList groups;
    qint64 pausedMs = 0;
    qint64 sleptNs = 0;
    qint64 startNs = 0;
    int started = 0;
    int failed = 0;

    const CheckList& checkList() const override { return groups; }
    void stopTriggers() override {}
    void setGauge(int) override {}
    void setStatus(const QString&) override {}
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}
    bool startTool(const QStringList& arguments, QString* reason) override
    {
        QElapsedTimer timer;
        timer.start();
        const bool ok = startShutdownTool(arguments, reason);
        startNs += timer.nsecsElapsed();
        ok ? ++started : ++failed;
        return ok;
    }
    void pause(int milliseconds) override
    {
        pausedMs += milliseconds;
        QElapsedTimer timer;
        timer.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        sleptNs += timer.nsecsElapsed();
    }
    QString dateTimeText() const override
    {
        return QDateTime::currentDateTime().toString(Qt::ISODate);
    }
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("data"))
        return 1;

    TimedHost host;
    QByteArray groupList;
    for (int g = 1; g <= kGroups; ++g) {
        const QString group = QStringLiteral("Lab%1").arg(g, 2, 10, QLatin1Char('0'));
        host.groups.append(group);
        host.groups.setTicked(g - 1, true);
        groupList += group.toLatin1() + "\r\n";
        QByteArray names, states;
        for (int p = 1; p <= kPcsPerGroup; ++p) {
            names += group.toLatin1() + "-pc" + QByteArray::number(p) + "\r\n";
            states += "checked\r\n";
        }
        if (!writeFile("data/" + group + ".ini", names + "EOF\r\n") ||
            !writeFile("data/" + group + "config.ini", states))
            return 1;
    }
    // The stand-in tool does what the real one does first: nothing visible.
    QFile tool("data/poweroff");
    if (!writeFile("data/groups.ini", groupList + "EOF\r\n") ||
        !writeFile("data/options.ini",
                   "checked\r\nchecked\r\n5 min\r\nPlease save your work\r\n") ||
        !writeFile("data/poweroff", "#!/bin/sh\nexit 0\n") ||
        !tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner))
        return 1;

    QElapsedTimer wall;
    wall.start();
    (void)PowerDownRun(host, RunRequest{}).perform();
    const qint64 wallNs = wall.nsecsElapsed();

    const double wallMs = wallNs / 1e6;
    std::printf("PCs started: %d, not started: %d\n", host.started, host.failed);
    std::printf("run wall time:        %10.1f ms\n", wallMs);
    std::printf("sum of fixed pauses:  %10lld ms\n", static_cast<long long>(host.pausedMs));
    std::printf("ratio:                %10.4f (target < 1.02)\n", wallMs / double(host.pausedMs));
    std::printf("tool start per PC:    %10.3f ms\n",
                host.startNs / 1e6 / double(host.started + host.failed));
    std::printf("time beyond the pauses: %8.1f ms: starting the tool %.1f ms, sleeping longer "
                "than asked %.1f ms, the rest (files, log.txt) %.1f ms\n",
                wallMs - double(host.pausedMs), host.startNs / 1e6,
                host.sleptNs / 1e6 - double(host.pausedMs),
                (wallNs - host.startNs - host.sleptNs) / 1e6);
    QDir::setCurrent(QDir::rootPath());
    return host.failed == 0 ? 0 : 1;
}
