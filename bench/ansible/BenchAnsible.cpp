// A power-off of PCS host aliases (2,000 by default) of one loopback sshd,
// run by the run controller as a window runs it: with engine = ansible
// (forks 50), with engine = tool (its walk, 100 ms per PC), and the same
// playbook, inventory and extra vars under ansible-playbook alone, with its
// default output. Prints the wall times and their ratios, when the first
// outcome arrived, and this process's memory over each run. Asserts nothing.
#include "peers/SshPeer.h"
#include "run/RunController.h"
#include "run/RunWorld.h"
#include "support/DataFolder.h"
#include "targets/PlainCheckList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace {

// The host a RunController needs, with no window behind it: its check list is a single row, "Lab",
// the name of the group main() writes to the data folder, and calls for triggers, gauge and status
// are dropped, so the figures hold no cost of drawing.
class BenchHost : public RunHost {
public:
    PlainCheckList rows{QList<Row>{Row{QStringLiteral("Lab"), true}}};
    const CheckList& checkList() const override { return rows; }
    void stopTriggers() override {}
    void startTrigger() override {}
    void setGauge(int) override {}
    void setStatus(const QString&) override {}
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}
};

// This process's resident memory now and at its peak, in MiB.
std::pair<double, double> memory()
{
    // The kernel writes lines such as "VmRSS:   51200 kB"; simplified() folds the run of blanks so
    // that words[1] is the number, and 51200 / 1024 gives 50 MiB. If the file cannot be opened,
    // both figures stay 0.
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0;
    double peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() >= 2 && words[0] == "VmRSS:")
                now = words[1].toDouble() / 1024;
            // VmHWM is the highest value since the process started and does not fall back between
            // runs, so the peak printed for the second run also covers the first.
            if (words.size() >= 2 && words[0] == "VmHWM:")
                peak = words[1].toDouble() / 1024;
        }
    }
    return {now, peak};
}

struct Figures {
    double wallMs = 0;
    // Below 0 means that no outcome has arrived yet.
    double firstMs = -1;
    int accepted = 0;
    int total = 0;
    double rssBefore = 0;
    double rssAfter = 0;
    double peak = 0;
};

// Starts one run and turns a local event loop until resultsCompleted, then reads the counts from
// the controller's results. If the run does not start, the figures come back with wallMs 0 and
// firstMs -1.
Figures runOnce(RunController& controller)
{
    Figures figures;
    figures.rssBefore = memory().first;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&controller, &RunController::resultsCompleted, &loop, &QEventLoop::quit);
    QMetaObject::Connection first;
    // The results object is known only once the controller announces it, so its rows are connected
    // from here. The loop is the context of these connections: they end with it, which matters
    // because the lambdas refer to locals and the controller is used again for the second run.
    QObject::connect(&controller, &RunController::resultsReplaced, &loop, [&](RunResults* results) {
        first = QObject::connect(results, &RunResults::rowChanged, &loop, [&] {
            // Rows go on changing through the run; only the first change may set the time.
            if (figures.firstMs < 0)
                figures.firstMs = clock.nsecsElapsed() / 1e6;
        });
    });
    // Return before exec(): without a run, nothing here would end the loop.
    if (const Expected<Done> started = controller.start(RunRequest{}); !started) {
        std::printf("the run did not start: %s\n", qPrintable(started.reason().english()));
        return figures;
    }
    loop.exec();
    figures.wallMs = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(first);
    figures.total = controller.results()->total();
    figures.accepted = controller.results()->accepted();
    const auto [now, peak] = memory();
    figures.rssAfter = now;
    figures.peak = peak;
    return figures;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-34s %9.1f s  first outcome %7.2f s  %d of %d accepted  RSS %.1f -> %.1f MiB "
                "(peak %.1f)\n",
                what, f.wallMs / 1000, f.firstMs / 1000, f.accepted, f.total, f.rssBefore,
                f.rssAfter, f.peak);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so "abc" and "-5" both become 1 PC; no argument
    // means 2000.
    const int pcs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const QString playbook = QStandardPaths::findExecutable(QStringLiteral("ansible-playbook"));
    if (playbook.isEmpty()) {
        std::printf("ansible-playbook is not installed\n");
        return 0;
    }
    QStringList names;
    // pc0001 to pc2000 by default. Four digits are the least width, so 10000 gives pc10000.
    for (int i = 1; i <= pcs; ++i)
        names << QStringLiteral("pc%1").arg(i, 4, 10, QChar(u'0'));
    SshPeer peer(names);
    if (peer.start() != SshPeer::Start::Running) {
        std::printf("no loopback peer: %s\n", qPrintable(peer.problem()));
        return 0;
    }
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), names, QList<bool>(pcs, true), true);
    data.write(QStringLiteral("data/options.ini"), {"checked", "unchecked", "5 min", ""});

    // ansible-playbook through a wrapper that keeps a copy of the call's
    // private folder and its arguments, for the run of ansible-playbook alone.
    const QString kept = data.path(QStringLiteral("kept"));
    QFile wrapper(data.path(QStringLiteral("data/keeping-playbook")));
    wrapper.open(QIODevice::WriteOnly);
    // The script looks for the argument of the form @/some/folder/vars.yml and takes /some/folder
    // from it. It copies that folder before the playbook runs, as it is gone afterwards, and notes
    // its path in kept.from and the arguments, one a line, in kept.argv. exec then puts
    // ansible-playbook in the shell's place, so its exit status is what the caller sees.
    wrapper.write("#!/bin/sh\nfor a; do case \"$a\" in @*vars.yml) d=$(dirname \"${a#@}\");; "
                  "esac; done\nrm -rf '" +
                  kept.toUtf8() + "'; cp -a \"$d\" '" + kept.toUtf8() +
                  "'\nprintf '%s\\n' \"$d\" > '" + kept.toUtf8() +
                  ".from'\nfor a; do printf '%s\\n' \"$a\"; done > '" + kept.toUtf8() +
                  ".argv'\nexec '" + playbook.toUtf8() + "' \"$@\"\n");
    // Closed before use: this writes out the buffered text, and Linux refuses to execute a file
    // that is still open for writing.
    wrapper.close();
    wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    std::printf("%d host aliases of one loopback sshd, power-off in 5 min\n", pcs);
    BenchHost host;
    RunController controller(host, RunWorld::real(), ToolUse::Holder::Console);

    // Both runs switch ssh-notify and wol-learn off, so that they differ only in the engine
    // settings.
    peer.writePoweroffIni(data.path(QStringLiteral("data")),
                          "ssh-notify = no\nwol-learn = no\nengine = ansible\nansible-forks = "
                          "50\nansible-playbook = " +
                              wrapper.fileName().toUtf8() + "\n");
    const Figures ansible = runOnce(controller);
    print("engine = ansible (forks 50)", ansible);

    // The same call again, under ansible-playbook alone: the kept folder in
    // place of the one that went, Ansible's default output.
    const QString from = QString::fromUtf8(data.read(QStringLiteral("kept.from"))).trimmed();
    // The last line break would otherwise leave an empty argument at the end of the call.
    QStringList arguments =
        QString::fromUtf8(data.read(QStringLiteral("kept.argv"))).split('\n', Qt::SkipEmptyParts);
    // With /tmp/a as the old folder, @/tmp/a/vars.yml becomes vars.yml in the kept folder, still
    // with its @.
    for (QString& argument : arguments)
        argument.replace(from, kept);
    // The copied files may name the old folder in their text too. Each is read whole and closed
    // before it is opened again with Truncate, so no tail of the old text remains if the new one
    // is shorter.
    for (const QString& name : QDir(kept).entryList({"ssh-*", "vars.yml"}, QDir::Files)) {
        QFile file(kept + u'/' + name);
        file.open(QIODevice::ReadOnly);
        QByteArray text = file.readAll().replace(from.toUtf8(), kept.toUtf8());
        file.close();
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    QProcess bare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ANSIBLE_HOME"), kept + QStringLiteral("/home"));
    env.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), kept + QStringLiteral("/tmp"));
    // Takes the place of Ansible's default ssh arguments, which share connections through
    // ControlMaster.
    env.insert(QStringLiteral("ANSIBLE_SSH_ARGS"), QStringLiteral("-o ControlMaster=no"));
    env.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    bare.setProcessEnvironment(env);
    bare.setWorkingDirectory(data.path(QStringLiteral("data")));
    bare.setStandardOutputFile(QProcess::nullDevice());
    bare.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    bare.start(playbook, arguments);
    // -1 waits without limit; the default of 30 s could end the wait before a long playbook does.
    bare.waitForFinished(-1);
    const double bareMs = clock.nsecsElapsed() / 1e6;
    std::printf("%-34s %9.1f s  exit %d\n", "ansible-playbook alone", bareMs / 1000,
                bare.exitCode());

    // Written before the run starts, and without an engine line, which gives the tool's own walk.
    peer.writePoweroffIni(data.path(QStringLiteral("data")), "ssh-notify = no\nwol-learn = no\n");
    const Figures tool = runOnce(controller);
    print("engine = tool (its walk)", tool);

    // Above 1 the first run named took longer: 200 s against 50 s prints 4.00. The second ratio
    // shows what the controller and its handling of outcomes add to the bare playbook.
    std::printf("ratios: tool / ansible %.2f, ansible / ansible-playbook alone %.2f\n",
                tool.wallMs / ansible.wallMs, ansible.wallMs / bareMs);
    controller.finish();
    return 0;
}
