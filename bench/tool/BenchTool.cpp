// Wall time of one start of the shutdown tool against the bare ssh and net
// calls it makes, of 100 tools started at once, of a power-off with desktop
// notices against one without, of learning the PC's MAC address and of a
// wake-up, on loopback peers.
// Prints figures; asserts nothing. BenchTool [ROUNDS]: the median of ROUNDS
// runs of each (20 unless given), more on a machine that others share.
#include "Arguments.h"
#include "Transports.h"
#include "peers/Loopback.h"
#include "peers/SmbPeer.h"
#include "peers/SshPeer.h"
#include "peers/ToolRun.h"
#include "poweroff/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int roundsOfEach = 20; // the runs of each figure; BenchTool ROUNDS sets it
constexpr int kAtOnce = 100;

QStringList qt(const std::vector<std::string>& words)
{
    QStringList list;
    for (const std::string& w : words)
        list << QString::fromStdString(w);
    return list;
}

// Wall milliseconds of one process from start to end; -1 when it failed.
double timed(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The bare call the tool makes for a power-off of pc, built by the tool's own code.
QStringList bareCall(const QString& folder, const QString& pc, poweroff::Transport expected)
{
    const std::string dir = folder.toStdString();
    const poweroff::SettingsResult read =
        poweroff::readSettingsFile(dir + "/poweroff.ini", pc.toStdString(), dir);
    if (!read.problem.empty() || read.settings.transport != expected)
        return {};
    poweroff::Request request;
    request.host = pc.toStdString();
    request.countdown = 300;
    request.hasMessage = true;
    request.message = "Benchmark: nothing goes down";
    // The same remote script, with a token of its own, as the tool sends it.
    return qt(expected == poweroff::Transport::Ssh
                  ? poweroff::sshCommand(request, read.settings, poweroff::newReportToken())
                  : poweroff::rpcCommand(request, read.settings));
}

// Alternates tool and bare call so that drift hits both alike.
void compare(const char* name, const QString& folder, const QString& pc,
             poweroff::Transport transport)
{
    const QStringList bare = bareCall(folder, pc, transport);
    const QStringList toolArguments{
        "-f", "-k", "-t", "300", "-m", "Benchmark: nothing goes down", "\\\\" + pc};
    std::vector<double> tool, call;
    for (int i = 0; i < roundsOfEach; ++i) {
        const double t = timed(folder + "/poweroff", toolArguments);
        const double b = timed(bare.first(), bare.mid(1));
        if (t < 0 || b < 0) {
            std::printf("%-4s  a run failed; no figures\n", name);
            return;
        }
        tool.push_back(t);
        call.push_back(b);
    }
    const double mt = median(tool), mb = median(call);
    std::printf("%-4s  tool %7.1f ms   bare %-4s %7.1f ms   ratio %.3f   (tool adds %+.1f%%, "
                "median of %d)\n",
                name, mt, name, mb, mt / mb, (mt / mb - 1) * 100, roundsOfEach);
}

// Starts count processes at once and waits for all; wall ms and how many succeeded.
std::pair<double, int> together(const QString& program,
                                const std::vector<QStringList>& argumentLists)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer timer;
    timer.start();
    for (const QStringList& arguments : argumentLists) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(program, arguments);
    }
    int succeeded = 0;
    for (auto& p : processes) {
        if (p->waitForFinished(120000) && p->exitStatus() == QProcess::NormalExit &&
            p->exitCode() == 0)
            ++succeeded;
    }
    return {timer.nsecsElapsed() / 1e6, succeeded};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1) {
        bool number = false;
        roundsOfEach = QString(argv[1]).toInt(&number);
        if (!number || roundsOfEach < 1 || roundsOfEach > 10000) {
            std::printf("usage: BenchTool [ROUNDS], ROUNDS from 1 to 10000\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    const QString ssh = dir.filePath("ssh-data"), rpc = dir.filePath("rpc-data"),
                  dry = dir.filePath("dry-data");
    if (!installTool(ssh) || !installTool(rpc) || !installTool(dry)) {
        std::printf("cannot install the tool\n");
        return 1;
    }

    // The tool alone, contacting nothing.
    {
        QFile ini(dry + "/poweroff.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("transport = dry-run\n");
        ini.close();
        std::vector<double> times;
        for (int i = 0; i < roundsOfEach; ++i)
            times.push_back(timed(dry + "/poweroff", {"-f", "-k", "-t", "300", "\\\\lab001"}));
        std::vector<double> bare;
        for (int i = 0; i < roundsOfEach; ++i)
            bare.push_back(timed("/bin/true", {}));
        std::printf("dry-run tool start alone: %.2f ms   /bin/true: %.2f ms   (median of %d)\n",
                    median(times), median(bare), roundsOfEach);
    }

    QStringList names;
    for (int i = 1; i <= kAtOnce; ++i)
        names << QString("lab%1").arg(i, 3, 10, QChar('0'));
    SshPeer sshPeer(names);
    if (sshPeer.start() != SshPeer::Start::Running) {
        std::printf("ssh peer not running: %s\n", qPrintable(sshPeer.problem()));
    } else {
        sshPeer.writePoweroffIni(ssh);
        compare("ssh", ssh, "lab001", poweroff::Transport::Ssh);

        std::vector<QStringList> toolLists, bareLists;
        for (const QString& name : names) {
            toolLists.push_back({"-f", "-k", "-t", "300", "\\\\" + name});
            bareLists.push_back(bareCall(ssh, name, poweroff::Transport::Ssh).mid(1));
        }
        sshPeer.clearRecords();
        const auto [toolMs, toolOk] = together(ssh + "/poweroff", toolLists);
        const int recorded = sshPeer.calls().size();
        const auto [bareMs, bareOk] = together("ssh", bareLists);
        std::printf("%d tools at once (ssh): %.0f ms, %d succeeded, %d recorded on the peer\n",
                    kAtOnce, toolMs, toolOk, recorded);
        std::printf("%d bare ssh at once:    %.0f ms, %d succeeded\n", kAtOnce, bareMs, bareOk);

        // The notice script against the bare shutdown, on a PC with two
        // graphical sessions and a text console, alternating.
        sshPeer.setDesktop(
            {{"2", 1000, "alice", "x11"}, {"5", 1001, "bob", "wayland"}, {"7", 0, "root", "tty"}});
        const QStringList arguments{"-f", "-k", "-t", "300", "-m", "Benchmark", "\\\\lab001"};
        std::vector<double> notices, plain;
        for (int i = 0; i < roundsOfEach; ++i) {
            sshPeer.writePoweroffIni(ssh);
            notices.push_back(timed(ssh + "/poweroff", arguments));
            sshPeer.writePoweroffIni(ssh, "ssh-notify = no\n");
            plain.push_back(timed(ssh + "/poweroff", arguments));
        }
        sshPeer.removeDesktop();
        std::printf(
            "ssh power-off with notices in 2 sessions: %.1f ms   ssh-notify = no: %.1f ms   "
            "(median of %d)\n",
            median(notices), median(plain), roundsOfEach);

        // Learning the MAC address after a power-off: from the PC's own
        // report, from ssh -G and the neighbour table when it reports none,
        // and not at all (the bare shutdown), alternating.
        const QStringList powerOff{"-f", "-k", "-t", "300", "\\\\lab001"};
        std::vector<double> reported, neighbours, unlearned;
        for (int i = 0; i < roundsOfEach; ++i) {
            sshPeer.writePoweroffIni(ssh);
            sshPeer.setInterfaces({{"lab001", "02:00:5e:10:00:01\n"}});
            reported.push_back(timed(ssh + "/poweroff", powerOff));
            sshPeer.removeInterfaces();
            neighbours.push_back(timed(ssh + "/poweroff", powerOff));
            sshPeer.writePoweroffIni(ssh, "wol-learn = no\n");
            unlearned.push_back(timed(ssh + "/poweroff", powerOff));
        }
        std::printf("ssh power-off learning the MAC from the PC: %.1f ms   from ssh -G and the "
                    "neighbour table: %.1f ms   wol-learn = no: %.1f ms   (median of %d)\n",
                    median(reported), median(neighbours), median(unlearned), roundsOfEach);

        // A wake-up of three packets without a gap to a loopback listener:
        // the tool's start, macs.ini and the sends.
        UdpListener listener;
        sshPeer.writePoweroffIni(ssh, "wol-broadcast = 127.0.0.1\nwol-port = " +
                                          QByteArray::number(listener.port()) + "\nwol-gap = 0\n");
        std::vector<double> wakes;
        for (int i = 0; i < roundsOfEach; ++i) {
            wakes.push_back(timed(ssh + "/poweroff", {"-w", "\\\\lab001"}));
            listener.receive(3, 100);
        }
        std::printf("wake-up, 3 packets to loopback: %.2f ms   (median of %d)\n", median(wakes),
                    roundsOfEach);
    }

    SmbPeer smbPeer;
    if (smbPeer.start() != SmbPeer::Start::Running) {
        std::printf("Samba peer not running: %s\n", qPrintable(smbPeer.problem()));
    } else {
        QFile ini(rpc + "/poweroff.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write("transport = rpc\nrpc-address = 127.0.0.1\nrpc-port = " +
                  QByteArray::number(smbPeer.port()) +
                  "\nrpc-auth = " + smbPeer.rootAuthFile().toUtf8() + "\n");
        ini.close();
        timed(rpc + "/poweroff", {"-a", "\\\\lab001"}); // the first call starts Samba's RPC helpers
        compare("net", rpc, "lab001", poweroff::Transport::Rpc);
    }
    return 0;
}
