// Ties the tool's units together; every start ends with one results line.
#include "ToolMain.h"

#include "Arguments.h"
#include "MacLearning.h"
#include "Transports.h"
#include "WakeOnLan.h"
#include "WakeWays.h"
#include "poweroff/ChildRunner.h"
#include "poweroff/MacsFile.h"
#include "poweroff/RegularFiles.h"
#include "poweroff/ResultsLog.h"
#include "poweroff/Settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>
#include <unistd.h>

namespace poweroff {

namespace {

void say(std::FILE* stream, const std::string& text)
{
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

// The results log, opened before anything is contacted.
struct Log {
    std::string path;
    int fd = -1;
    std::string problem; // why it cannot be used, when fd < 0
};

// What a dry run's line says once its results line is in the log.
constexpr std::string_view kRecorded = " recorded (dry run, nothing contacted)";

// Appends the results line, with its code if it has one, to the results
// log, then prints it. A log that cannot take it is said on the line itself:
// the outcome stays the PC's (a PC that accepted is going down), but a dry
// run, whose only deed is the record, then recorded nothing and fails.
int finish(int status, const std::string& rawLine, const Log& log, bool withUsage = false,
           std::string_view code = {})
{
    // Settings keys, paths and remote output all reach the line.
    std::string words = cleanLine(rawLine);
    std::string line = codedLine(words, code);
    const std::string problem =
        log.fd >= 0 ? appendResultLine(log.fd, log.path, line, std::time(nullptr)) : log.problem;
    if (!problem.empty()) {
        if (status == kDone && words.ends_with(kRecorded)) {
            words.resize(words.size() - kRecorded.size());
            words += " not recorded (dry run, nothing contacted): " + problem;
            status = kFailed;
        } else {
            words += "; not in the results log: " + problem;
        }
        line = codedLine(cleanLine(words), code);
    }
    say(status == 0 ? stdout : stderr, line + "\n");
    if (withUsage)
        say(stderr, usageText());
    return status;
}

// An rpc check: the right's holders, then the members of those of them that
// may be groups of the login, all within one time limit.
Outcome checkRpc(const Request& request, const PcSettings& settings)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(settings.timeLimit);
    const ChildResult rights =
        runChild(rpcCommand(request, settings), std::chrono::seconds(settings.timeLimit));
    const RpcAccount account = rpcAccount(settings);
    std::vector<std::string> holders;
    std::vector<std::pair<std::string, ChildResult>> groups;
    if (rights.exitCode == 0 && rightHolders(rights.output, holders)) {
        for (const std::string& group : rpcGroupsToAsk(holders, account)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // What cannot be asked in time stays unknown.
            if (left.count() <= 0)
                break;
            groups.emplace_back(group,
                                runChild(rpcGroupMembersCommand(request, settings, group), left));
        }
    }
    return rpcCheckOutcome(request, rights, settings.timeLimit, account, groups);
}

// Today's check of a woken PC: it answers the check's login, whether or not
// it would take a power-off now.
bool answersCheck(const Request& woken, const PcSettings& settings)
{
    Request request = woken;
    request.action = Action::Check;
    Outcome outcome;
    if (settings.transport == Transport::Ssh) {
        const std::string token = newReportToken();
        if (!sshSettingsProblem(settings).empty() || token.empty())
            return false;
        outcome = sshCheckOutcome(request, settings,
                                  runChild(sshCommand(request, settings, token),
                                           std::chrono::seconds(settings.timeLimit)),
                                  token);
    } else if (settings.transport == Transport::Rpc) {
        if (!rpcSettingsProblem(settings).empty())
            return false;
        outcome = checkRpc(request, settings);
    } else {
        return false;
    }
    return outcome.status == kDone || outcome.status == kNotReady || outcome.status == kUnproven;
}

// How long the look before a wake-up waits for the PC at most.
constexpr int kLookSeconds = 10;

// The wake-up, the same for every transport: the MAC (and where the PC sits)
// from macs.ini, then, unless the PC answers its check already, the ways of
// wol-method (nothing contacted in a dry run). One way sends and leaves the
// check to the program; a list checks between its ways, as the next one goes
// only to a PC that did not wake.
struct WakeOutcome {
    Outcome outcome;
    std::string_view code; // kCodeAlreadyOn, kCodeDidNotWake or none
};

WakeOutcome wake(const Request& request, const PcSettings& settings, const std::string& folder)
{
    Outcome outcome;
    const MacLookup lookup = readMacFor(folder + "/macs.ini", request.host);
    if (!lookup.problem.empty()) {
        outcome.status = kRefused;
        outcome.line = request.host + ": settings refused: " + lookup.problem;
        return {outcome, {}};
    }
    if (!lookup.found) {
        outcome.line = request.host +
                       ": no MAC address: set one with Set MAC, or power the PC off once over ssh";
        return {outcome, {}};
    }
    const WakePlan plan = planWake(settings, request.host, lookup.entry);
    if (!plan.problem.empty()) {
        outcome.status = kRefused;
        outcome.line = request.host + ": settings refused: " + plan.problem;
        return {outcome, {}};
    }
    if (settings.transport == Transport::DryRun) {
        outcome = wakeDryRunOutcome(request, settings);
        if (outcome.status == kDone &&
            !(plan.ways.size() == 1 && plan.ways.front().way == WakeWay::Broadcast)) {
            std::string ways;
            for (const PlannedWay& way : plan.ways)
                ways += (ways.empty() ? "" : ", then ") + way.text;
            outcome.line = request.host + ": wake-up (" + ways + ", " + packets(settings.wolCount) +
                           ") recorded (dry run, nothing contacted)";
        }
        return {outcome, {}};
    }
    // A PC that answers already needs no packet, and did not wake: it was on.
    // The look is short, so that a PC that is off is not kept waiting long.
    PcSettings look = settings;
    look.timeLimit = std::min(settings.timeLimit, kLookSeconds);
    look.sshConnectTimeout = std::min(settings.sshConnectTimeout, kLookSeconds);
    if (answersCheck(request, look))
        return {{kDone, request.host + ": " + kAlreadyOn}, kCodeAlreadyOn};
    if (plan.ways.size() == 1)
        return {sentOutcome(request, settings, plan.ways.front(),
                            sendWay(settings, plan.ways.front(), lookup.entry.mac)),
                {}};
    WakeSteps steps;
    steps.send = [&](const PlannedWay& way) { return sendWay(settings, way, lookup.entry.mac); };
    steps.awake = [&] { return answersCheck(request, settings); };
    steps.sleep = [](int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); };
    // Every way of the list tried, and the PC still silent.
    outcome = wakeInTurn(request, plan.ways, settings.wolWait, steps);
    return {outcome, outcome.status == kDone ? std::string_view() : kCodeDidNotWake};
}

} // namespace

// After a power-off the PC accepted, its MAC address goes into macs.ini.
// Best effort: the outcome stays the PC's; only a macs.ini that cannot be
// written is told, at the end of the line, since the wake-up will miss it.
void learnAcceptedMac(const Request& request, const PcSettings& settings, const std::string& output,
                      const std::string& folder, Outcome& outcome, ResolveBeside* beside)
{
    if (outcome.status != 0 || request.action != Action::PowerOff || !settings.wolLearn ||
        settings.transport == Transport::DryRun)
        return;
    const LearnedMac learned = learnMac(request, settings, output, beside);
    if (!learned.found)
        return;
    const std::string problem =
        appendLearnedMac(folder + "/macs.ini", request.host, learned.mac, std::time(nullptr),
                         learned.source, kCompactAboveBytes, learned.net);
    if (!problem.empty())
        outcome.line += "; MAC address not recorded: " + problem;
}

std::string toolFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

int runTool(const std::vector<std::string_view>& arguments, const std::string& folder)
{
    const ParsedArguments parsed = parseArguments(arguments);
    if (parsed.kind == ParsedArguments::Kind::Help) {
        say(stdout, usageText());
        return 0;
    }

    const std::string settingsPath = folder + "/poweroff.ini";
    const SettingsResult read = readSettingsFile(settingsPath, parsed.host, folder);
    Log log;
    log.path = read.settings.log;
    log.fd = openLogFile(log.path, log.problem);
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                close(fd);
        }
    } closer{log.fd};

    if (parsed.kind == ParsedArguments::Kind::Refused) {
        const std::string who = parsed.host.empty() ? std::string("poweroff") : parsed.host;
        return finish(kRefused, who + ": refused input: " + parsed.problem, log, true);
    }
    const Request& request = parsed.request;
    if (!read.problem.empty())
        return finish(kRefused, request.host + ": settings refused: " + read.problem, log);
    // A log that cannot take the outcome is refused before anything is
    // contacted; the line itself says why, once.
    if (log.fd < 0)
        return finish(kRefused, request.host + ": settings refused: " + log.problem, Log{});

    const PcSettings& settings = read.settings;
    if (request.action == Action::Wake) {
        const WakeOutcome woken = wake(request, settings, folder);
        return finish(woken.outcome.status, woken.outcome.line, log, false, woken.code);
    }
    const std::chrono::seconds limit(settings.timeLimit);
    Outcome outcome;
    ChildResult child;
    std::optional<ResolveBeside> beside;
    switch (settings.transport) {
    case Transport::DryRun:
        outcome = dryRunOutcome(request);
        break;
    case Transport::Ssh: {
        if (const std::string problem = sshSettingsProblem(settings); !problem.empty())
            return finish(kRefused, request.host + ": settings refused: " + problem, log);
        // Only the PC's own report with this token says that its shutdown
        // accepted, or how its check went: neither a message nor other
        // output can hold it.
        const std::string token = newReportToken();
        if (token.empty())
            return finish(kFailed, request.host + ": no random bytes for the report token", log);
        if (request.action == Action::Check) {
            child = runChild(sshCommand(request, settings, token), limit);
            outcome = sshCheckOutcome(request, settings, child, token);
            break;
        }
        // What learning the MAC asks of this machine runs beside the
        // session, not after it.
        if (request.action == Action::PowerOff && settings.wolLearn)
            beside.emplace(request, settings);
        child = runChild(sshCommand(request, settings, token), limit);
        outcome = sshOutcome(request, child, settings.timeLimit, sshNotices(request, settings),
                             token, sshInUseGuard(request, settings));
        if (outcome.status == kDone)
            outcome.line += postponeReport(request, settings, child.output);
        break;
    }
    case Transport::Rpc:
        if (const std::string problem = rpcSettingsProblem(settings); !problem.empty())
            return finish(kRefused, request.host + ": settings refused: " + problem, log);
        if (const std::string problem = rpcRequestProblem(request, settings); !problem.empty())
            return finish(kRefused, request.host + ": refused: " + problem, log);
        if (request.action == Action::Check) {
            outcome = checkRpc(request, settings);
            break;
        }
        child = runChild(rpcCommand(request, settings), limit);
        outcome = rpcOutcome(request, child, settings.timeLimit);
        break;
    }
    learnAcceptedMac(request, settings, child.output, folder, outcome, beside ? &*beside : nullptr);
    return finish(outcome.status, outcome.line, log);
}

} // namespace poweroff
