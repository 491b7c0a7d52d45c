// Wall time of Halvern --check over 200 PCs on one loopback sshd (200 host
// aliases; the peer allows 400 unauthenticated connections at once) against
// the ideal of its 32-at-once batches: the slowest single check, alone,
// times ceil(200 / 32). Prints figures; asserts nothing.
#include "console/ConsoleProgram.h"
#include "peers/SshPeer.h"
#include "peers/ToolRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPcs = 200;
constexpr int kAtOnce = 32; // PcCheck::kMaxAtOnce
// Must not exceed kPcs, which is divided into this many steps to choose the PCs.
constexpr int kSingles = 20;
constexpr int kRounds = 5;

// Replaces the whole file, each line ending in CR LF. False means that it could not be opened.
bool writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
    return true;
}

// One group of the PCs, the first ticked ones checked.
bool writeData(const QString& data, const QStringList& pcs, int checked)
{
    // The name lists close with an EOF line; the lists of states have none and match the names by
    // position.
    QStringList names = pcs;
    names << QStringLiteral("EOF");
    QStringList states;
    for (int i = 0; i < pcs.size(); ++i)
        states << (i < checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    // && stops at the first file that cannot be written. The group's two files take their names
    // from its entry in groups.ini, "Lab".
    return writeLines(data + "/groups.ini", {"Lab", "EOF"}) &&
           writeLines(data + "/groupsconfig.ini", {"checked"}) &&
           writeLines(data + "/Lab.ini", names) && writeLines(data + "/Labconfig.ini", states) &&
           writeLines(data + "/halvern.ini", {"checked", "unchecked", "unchecked", ""}) &&
           writeLines(data + "/options.ini", {"unchecked", "unchecked", "30 sec", ""});
}

double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList pcs;
    for (int i = 0; i < kPcs; ++i)
        pcs << QStringLiteral("pc%1").arg(i, 3, 10, QLatin1Char('0'));
    SshPeer peer(pcs);
    if (peer.start() != SshPeer::Start::Running) {
        std::printf("BenchConsoleCheck: no loopback sshd: %s\n", qPrintable(peer.problem()));
        return 1;
    }
    // Removed with all its content when main() returns, on the error paths too.
    QTemporaryDir work;
    const QString data = work.filePath(QStringLiteral("data"));
    // The tool the program carries, in place, so that every figure below
    // times the same binary and none of them its writing.
    if (!installTool(data) || !writeData(data, pcs, kPcs)) {
        std::printf("BenchConsoleCheck: cannot write the data folder\n");
        return 1;
    }
    peer.writePoweroffIni(data);

    // Single checks, one at a time, of PCs across the list.
    std::vector<double> singles;
    for (int i = 0; i < kSingles; ++i) {
        // Steps of 10 through the list: pc000, pc010, up to pc190.
        const QString pc = pcs[i * kPcs / kSingles];
        QElapsedTimer timer;
        timer.start();
        const ToolRun run = runTool(data, {"-c", "\\\\" + pc});
        const double ms = milliseconds(timer);
        // A failed check ends the benchmark, as its time would distort the slowest one, on which
        // the ideal rests.
        if (run.status != 0) {
            std::printf("BenchConsoleCheck: %s: %s\n", qPrintable(pc), qPrintable(run.line()));
            return 1;
        }
        singles.push_back(ms);
    }
    // Once sorted, the last value is the slowest and the middle one the median.
    std::sort(singles.begin(), singles.end());
    const double slowest = singles.back();
    // Division rounded up: (200 + 31) / 32 = 7, six full batches and one of 8. With a slowest
    // check of 150 ms the ideal is 7 x 150 = 1050 ms.
    const int batches = (kPcs + kAtOnce - 1) / kAtOnce;
    const double ideal = slowest * batches;
    std::printf("single check (the tool alone, %d PCs one after the other): median %.1f ms, "
                "slowest %.1f ms\n",
                kSingles, singles[singles.size() / 2], slowest);

    // Halvern --check of one PC: the program's own share of a check.
    if (!writeData(data, pcs, 1))
        return 1;
    // The group still holds all 200 PCs, but only pc000 is ticked, so a run here includes reading
    // the full list and makes one check.
    std::vector<double> ones;
    for (int i = 0; i < kSingles / 2; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ConsoleResult one = runHalvern(work.path(), {"--check"});
        ones.push_back(milliseconds(timer));
        if (one.status != 0) {
            std::printf("BenchConsoleCheck: Halvern --check of one PC: %s%s\n", qPrintable(one.out),
                        qPrintable(one.err));
            return 1;
        }
    }
    std::sort(ones.begin(), ones.end());
    std::printf("Halvern --check of 1 PC: median %.1f ms, slowest %.1f ms\n", ones[ones.size() / 2],
                ones.back());

    // The same 200 checks by the tool alone, in batches of 32 that each wait
    // for their last check: what the machine gives 32 checks at once.
    std::vector<double> batchRuns;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        // The last batch starts at 192, where std::min stops it at 200 instead of 224.
        for (int first = 0; first < kPcs; first += kAtOnce) {
            // Owns the processes of one batch and goes before the next batch begins, so no more
            // than 32 run at once.
            std::vector<std::unique_ptr<QProcess>> tools;
            for (int i = first; i < std::min(kPcs, first + kAtOnce); ++i) {
                tools.push_back(std::make_unique<QProcess>());
                tools.back()->start(data + "/poweroff", {"-c", "\\\\" + pcs[i]});
            }
            // Waiting in the order of starting is enough: the loop ends only when the slowest tool
            // has ended, whichever it is.
            for (const auto& tool : tools) {
                if (!tool->waitForFinished(120000) || tool->exitCode() != 0) {
                    std::printf("BenchConsoleCheck: a check of the tool alone failed\n");
                    return 1;
                }
            }
        }
        batchRuns.push_back(milliseconds(timer));
    }
    std::sort(batchRuns.begin(), batchRuns.end());
    const double batched = batchRuns[batchRuns.size() / 2];
    // The last figure tells how much the checks slow each other down: 1400 ms in 7 batches is 200
    // ms a batch, which against a slowest single check of 150 ms prints 1.33.
    std::printf("the tool alone, %d batches of up to %d checks at once: median %.1f ms "
                "(%.1f ms a batch, %.2f x the slowest single check)\n",
                batches, kAtOnce, batched, batched / batches, batched / batches / slowest);

    // Ticks all the PCs again, as the runs of one PC left only the first ticked.
    if (!writeData(data, pcs, kPcs))
        return 1;
    std::printf("Halvern --check of %d PCs, %d at once: ideal = slowest single check x %d = "
                "%.1f ms\n",
                kPcs, kAtOnce, batches, ideal);
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const ConsoleResult all = runHalvern(work.path(), {"--check"}, 300000);
        const double ms = milliseconds(timer);
        // With no output the index is -1, for which value() gives an empty string where [] would
        // be out of range.
        const QString last = all.outLines().value(all.outLines().size() - 1);
        if (all.status != 0) {
            std::printf("BenchConsoleCheck: round %d ended with %d: %s\n%s", round + 1, all.status,
                        qPrintable(last), qPrintable(all.err));
            return 1;
        }
        ratios.push_back(ms / ideal);
        // Two yardsticks: the ideal assumes that checks at once cost each other nothing, while the
        // tool's own batches include what this machine loses by running them together. The second
        // ratio is thus nearer to the program's own share.
        std::printf("  round %d: %.1f ms, ratio %.2f; against the tool's own batches %.2f (%s)\n",
                    round + 1, ms, ms / ideal, ms / batched, qPrintable(last));
    }
    std::sort(ratios.begin(), ratios.end());
    // The target is only printed; the exit status is 0 whatever the ratio.
    std::printf("ratio wall / (slowest single x %d): median %.2f, worst %.2f (target under 1.2)\n",
                batches, ratios[ratios.size() / 2], ratios.back());
    return 0;
}
