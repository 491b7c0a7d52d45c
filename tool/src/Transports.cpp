// ssh for POSIX PCs, Samba's net rpc for Windows PCs, and the dry run.
#include "Transports.h"

#include "DesktopNotices.h"
#include "InputChecks.h"
#include "MacLearning.h"
#include "RegularFiles.h"
#include "ResultsLog.h"
#include "SudoListing.h"
#include "UserSessions.h"

#include <algorithm>
#include <cerrno>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace poweroff {

namespace {

long minutesUp(long seconds)
{
    return (seconds + 59) / 60;
}

// Samba's net cannot send a countdown of 0 (it sends its default of 20 s),
// so the shortest it can really send is 1.
long rpcCountdown(long seconds)
{
    return seconds == 0 ? 1 : seconds;
}

std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> result;
    for (std::string_view line : splitLines(text)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (!line.empty())
            result.emplace_back(line);
    }
    return result;
}

// A reason from outside output goes into one results line: control
// characters and bytes that are not UTF-8 shown as escapes, not too long.
std::string oneLine(const std::string& text)
{
    return cleanLine(text, 200);
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string lastLine(std::string_view output)
{
    const std::vector<std::string> said = lines(output);
    return said.empty() ? std::string() : said.back();
}

// What ssh itself said went wrong, from its last line: "ssh: connect to
// host H port P: Connection refused" gives "Connection refused", "root@H:
// Permission denied (publickey)." gives "Permission denied (publickey).".
std::string sshFailure(std::string line)
{
    const std::size_t colon = line.rfind(": ");
    if (colon != std::string::npos)
        line = line.substr(colon + 2);
    return line.empty() ? "ssh failed" : line;
}

// ssh's own words for a login the PC refused, as against one it never saw.
bool sshRefusal(std::string_view reason)
{
    return contains(reason, "Permission denied") || contains(reason, "Host key verification") ||
           contains(reason, "REMOTE HOST IDENTIFICATION") || contains(reason, "host key");
}

// ssh's own words for a connection that ended under it, which it prints last
// when the PC went away: "Connection to lab07 closed by remote host.",
// "client_loop: send disconnect: Broken pipe", ...
bool sshClosingWords(std::string_view line)
{
    return (line.starts_with("Connection to ") && contains(line, " closed")) ||
           line.starts_with("client_loop: ") || line.starts_with("Read from remote host") ||
           line.starts_with("Connection closed by ") || line.starts_with("Connection reset by ") ||
           line.starts_with("packet_write_wait: ") || line.starts_with("Timeout, server ");
}

// What the PC said beside its report lines (halvern-...), one line of at most
// 200 bytes; without ssh's own closing words when the connection broke.
std::string pcSaid(std::string_view output, bool broken)
{
    std::string said;
    for (const std::string& line : lines(output)) {
        if (line.starts_with("halvern-") || (broken && sshClosingWords(line)))
            continue;
        if (!said.empty())
            said += " / ";
        said += line;
    }
    return said.empty() ? said : oneLine(said);
}

// One step of a check as its script reported it: "halvern-check TOKEN STEP
// VALUE" after what the step printed.
struct CheckStep {
    std::string name;
    std::string value;
    std::vector<std::string> said; // the lines since the step before
};

// The steps of this call's token, in order; what came before the first one
// (a login shell's own words) belongs to none. Lines of another token are
// only words.
std::vector<CheckStep> checkSteps(const std::vector<std::string>& said, std::string_view token)
{
    std::vector<CheckStep> steps;
    std::vector<std::string> since;
    const std::string mark = "halvern-check " + std::string(token) + " ";
    for (const std::string& line : said) {
        if (!token.empty() && line.starts_with(mark)) {
            const std::string rest = line.substr(mark.size());
            const std::size_t blank = rest.find(' ');
            CheckStep step;
            step.name = rest.substr(0, blank);
            step.value = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
            step.said = std::move(since);
            since.clear();
            steps.push_back(std::move(step));
        } else {
            since.push_back(line);
        }
    }
    return steps;
}

const CheckStep* findStep(const std::vector<CheckStep>& steps, std::string_view name)
{
    for (const CheckStep& step : steps) {
        if (step.name == name)
            return &step;
    }
    return nullptr;
}

// Lines joined as one text, without report lines.
std::string joined(const std::vector<std::string>& said)
{
    std::string text;
    for (const std::string& line : said) {
        if (line.starts_with("halvern-"))
            continue;
        if (!text.empty())
            text += " / ";
        text += line;
    }
    return text;
}

std::string joinedLines(const std::vector<std::string>& said)
{
    std::string text;
    for (const std::string& line : said)
        text += line + "\n";
    return text;
}

Outcome common(const Request& request, const ChildResult& child, int timeLimit, const char* program)
{
    Outcome outcome;
    if (!child.started)
        outcome.line = request.host + ": could not start " + program + ": " + child.startError;
    else if (child.timedOut)
        outcome.line = request.host + ": not reachable: no answer within " +
                       std::to_string(timeLimit) + " s, " + program + " stopped";
    else if (child.exitCode < 0)
        outcome.line = request.host + ": failed: " + program + " ended by signal " +
                       std::to_string(child.signal);
    return outcome;
}

} // namespace

std::string shellQuote(std::string_view word)
{
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

bool sshCheckAsksSudo(const PcSettings& settings)
{
    if (settings.sshPrefix.empty())
        return false;
    const std::string& first = settings.sshPrefix.front();
    return first == "sudo" || (first.size() > 5 && first.ends_with("/sudo"));
}

bool sshInUseGuard(const Request& request, const PcSettings& settings)
{
    // Log off is meant for the people at the PC; the rest waits for them.
    return settings.skipInUse && request.action != Action::Check &&
           request.action != Action::Abort && request.action != Action::LogOff &&
           request.action != Action::Wake;
}

bool sshNotices(const Request& request, const PcSettings& settings)
{
    return settings.sshNotify &&
           (request.action == Action::Abort || (timedAction(request.action) && request.hasMessage));
}

std::string newReportToken()
{
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += static_cast<std::size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 0xF];
    }
    return token;
}

bool acceptanceReported(std::string_view output, std::string_view token)
{
    if (token.empty())
        return false;
    const std::string report = "halvern-ok " + std::string(token);
    const std::vector<std::string> said = lines(output);
    return std::find(said.begin(), said.end(), report) != said.end();
}

std::vector<std::string> reportingWords(const std::vector<std::string>& words,
                                        const std::string& token, bool now, bool reportMac)
{
    std::string script = reportMac ? macReportFunction() + "; " : std::string();
    script += postponedFunction() + "; tok=$1; shift; halvern_postponed; ";
    if (now)
        script += std::string(reportMac ? "halvern_mac; " : "") + "\"$@\" && " + kReportAccepted;
    else
        script += std::string("\"$@\" || exit; ") + kReportAccepted +
                  (reportMac ? "; halvern_mac; exit 0" : "; exit 0");
    std::vector<std::string> result{"/bin/sh", "-c", script, "sh", token};
    result.insert(result.end(), words.begin(), words.end());
    return result;
}

std::vector<long> warningSeconds(long countdown)
{
    const long minutes = minutesUp(countdown);
    std::vector<long> after;
    if (minutes >= 10) {
        for (const long before : {10L, 5L, 1L}) {
            if (minutes > before)
                after.push_back((minutes - before) * 60);
        }
    } else if (minutes >= 2) {
        after.push_back((minutes - 1) * 60);
    }
    return after;
}

namespace {

// $1 the call's token, $2 the mode (sudo, prefix or none), then a sudo
// prefix' words. Each step ends with its line "halvern-check TOKEN STEP
// VALUE", after what it printed; nothing in it starts, moves or cancels a
// shutdown. Through sudo only sudo's listings run: first the user's rules
// (sudo -n -ll), which names no command, so that a sudo that runs what it
// is given runs nothing; only after a real listing of rules the listing of
// the command line (sudo -n -l ... shutdown -P -- +1), which sudo only
// prints. sudo speaks English for the check to read it; the login's uid
// tells root, whom sudo never asks for a password.
const char* const kCheckScript =
    "tok=$1; m=$2; shift 2; "
    "if [ \"$m\" = sudo ]; then p=$1; shift; "
    "if ! command -v \"$p\" >/dev/null 2>&1; then echo \"halvern-check $tok found 127\"; exit 0; "
    "fi; "
    "echo \"halvern-check $tok uid $(id -u 2>/dev/null)\"; "
    "r=$(LC_ALL=C \"$p\" -n -ll </dev/null 2>&1); s=$?; printf '%s\\n' \"$r\"; "
    "echo \"halvern-check $tok rules $s\"; "
    "case $s:$r in 0:*'Sudoers entry:'*|0:*'LDAP Role:'*) ;; *) exit 0 ;; esac; "
    "LC_ALL=C \"$p\" -n -l \"$@\" shutdown -P -- +1 </dev/null 2>&1; "
    "echo \"halvern-check $tok command $?\"; exit 0; fi; "
    "command -v shutdown >/dev/null 2>&1; f=$?; "
    "if [ \"$m\" = prefix ]; then echo \"halvern-check $tok found $f\"; exit 0; fi; "
    "if [ \"$(id -u 2>/dev/null)\" = 0 ]; then echo \"halvern-check $tok root $f\"; exit 0; fi; "
    "echo \"halvern-check $tok user $(id -un 2>/dev/null)\"; "
    "if [ $f -ne 0 ]; then echo \"halvern-check $tok found $f\"; exit 0; fi; "
    "LC_ALL=C busctl call org.freedesktop.login1 /org/freedesktop/login1 "
    "org.freedesktop.login1.Manager CanPowerOff </dev/null 2>&1; "
    "echo \"halvern-check $tok busctl $?\"; exit 0";

} // namespace

std::string sshRemoteCommand(const Request& request, const PcSettings& settings,
                             const std::string& token)
{
    const std::string time =
        request.countdown == 0 ? "now" : "+" + std::to_string(minutesUp(request.countdown));
    std::vector<std::string> words;
    if (request.action == Action::Check) {
        words = {"/bin/sh", "-c", postponedFunction() + "; halvern_postponed; " + kCheckScript,
                 "sh", token};
        if (sshCheckAsksSudo(settings)) {
            words.push_back("sudo");
            words.push_back(settings.sshPrefix.front());
            // The probe's own -n comes first; the prefix' -n again does no harm.
            words.insert(words.end(), settings.sshPrefix.begin() + 1, settings.sshPrefix.end());
        } else {
            words.push_back(settings.sshPrefix.empty() ? "none" : "prefix");
        }
    } else if (sshNotices(request, settings) && request.action == Action::Abort) {
        words = noticeAbortWords(token, settings.sshPrefix);
    } else if (request.action == Action::Sleep || request.action == Action::LogOff) {
        const ActionNotice notice{warningSeconds(request.countdown), request.message};
        const ActionNotice* warned = sshNotices(request, settings) ? &notice : nullptr;
        words =
            request.action == Action::Sleep
                ? sleepWords(token, minutesUp(request.countdown) * 60, warned, settings.sshPrefix)
                : logOffWords(token, minutesUp(request.countdown) * 60, warned, settings.sshPrefix);
    } else if (sshNotices(request, settings)) {
        words = noticePowerOffWords(
            token, time, warningSeconds(request.countdown), request.message, settings.sshPrefix,
            request.action == Action::PowerOff && settings.wolLearn,
            request.action == Action::Restart, settings.postpone, settings.postponeMax);
    } else {
        words = settings.sshPrefix;
        words.push_back("shutdown");
        if (request.action == Action::Abort) {
            words.push_back("-c");
        } else {
            words.push_back(request.action == Action::Restart ? "-r" : "-P");
            // After "--" neither the time nor a message starting with '-' can be
            // taken for an option of shutdown.
            words.push_back("--");
            words.push_back(time);
            if (request.hasMessage)
                words.push_back(request.message);
        }
        words =
            reportingWords(words, token, request.action == Action::Abort || request.countdown == 0,
                           request.action == Action::PowerOff && settings.wolLearn);
    }
    if (sshInUseGuard(request, settings))
        words = inUseGuardWords(token, settings.inUseIdle, words);
    std::string command;
    for (const std::string& word : words) {
        if (!command.empty())
            command += ' ';
        command += shellQuote(word);
    }
    return command;
}

void appendSshTarget(std::vector<std::string>& argv, const std::string& host,
                     const PcSettings& settings)
{
    if (!settings.sshConfig.empty()) {
        argv.push_back("-F");
        argv.push_back(settings.sshConfig);
    }
    if (!settings.sshUser.empty()) {
        argv.push_back("-l");
        argv.push_back(settings.sshUser);
    }
    argv.push_back("--");
    argv.push_back(host);
}

std::vector<std::string> sshCommand(const Request& request, const PcSettings& settings,
                                    const std::string& token)
{
    std::vector<std::string> argv{
        "ssh",           "-T", "-o",
        "BatchMode=yes", "-o", "ConnectTimeout=" + std::to_string(settings.sshConnectTimeout)};
    appendSshTarget(argv, request.host, settings);
    argv.push_back(sshRemoteCommand(request, settings, token));
    return argv;
}

namespace {

// net rpc WORDS... -S HOST and how to reach and log in to it.
std::vector<std::string> rpcCall(std::vector<std::string> argv, const Request& request,
                                 const PcSettings& settings)
{
    argv.insert(argv.end(), {"-S", request.host});
    if (!settings.rpcAddress.empty())
        argv.push_back("--ipaddress=" + settings.rpcAddress);
    if (settings.rpcPort != 0)
        argv.push_back("--port=" + std::to_string(settings.rpcPort));
    if (settings.rpcKerberos)
        argv.push_back("--use-kerberos=required");
    else
        argv.push_back("--authentication-file=" + settings.rpcAuth);
    return argv;
}

bool sameText(std::string_view a, std::string_view b)
{
    return lower(a) == lower(b);
}

// A holder of the right that stands for the account: "user", "DOMAIN\user"
// (of the account's domain when the file names one), never an alias of
// BUILTIN or NT AUTHORITY.
bool isAccount(std::string_view holder, const RpcAccount& account)
{
    if (account.user.empty())
        return false;
    const std::size_t slash = holder.find('\\');
    if (slash == std::string_view::npos)
        return sameText(holder, account.user);
    const std::string_view domain = holder.substr(0, slash);
    if (sameText(domain, "BUILTIN") || sameText(domain, "NT AUTHORITY"))
        return false;
    return sameText(holder.substr(slash + 1), account.user) &&
           (account.domain.empty() || sameText(domain, account.domain));
}

// A group that every login of the PC belongs to.
bool everyLogin(std::string_view holder)
{
    return sameText(holder, "Everyone") || sameText(holder, "\\Everyone") ||
           sameText(holder, "NT AUTHORITY\\Authenticated Users");
}

} // namespace

std::vector<std::string> rpcCommand(const Request& request, const PcSettings& settings)
{
    if (request.action == Action::Check)
        return rpcCall({"net", "rpc", "rights", "list", "privileges", "SeRemoteShutdownPrivilege"},
                       request, settings);
    std::vector<std::string> argv =
        rpcCall({"net", "rpc", request.action == Action::Abort ? "abortshutdown" : "shutdown"},
                request, settings);
    if (request.action == Action::Restart)
        argv.push_back("-r");
    if (request.action == Action::PowerOff || request.action == Action::Restart) {
        argv.push_back("-t");
        argv.push_back(std::to_string(rpcCountdown(request.countdown)));
        argv.push_back("-f");
        // Without a message net would send a text of its own.
        argv.push_back("--comment=" + request.message);
    }
    return argv;
}

std::vector<std::string> rpcGroupMembersCommand(const Request& request, const PcSettings& settings,
                                                const std::string& group)
{
    return rpcCall({"net", "rpc", "group", "members", group}, request, settings);
}

RpcAccount rpcAccount(const PcSettings& settings)
{
    RpcAccount account;
    if (settings.rpcKerberos || settings.rpcAuth.empty())
        return account;
    const FileText file = readRegularFile("rpc-auth", settings.rpcAuth, 64 * 1024);
    if (!file.problem.empty() || file.missing)
        return account;
    // Samba's own reading: KEY = VALUE, the value to the end of the line.
    for (const std::string_view line : splitLines(file.text)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string key = lower(trimmed(line.substr(0, equals)));
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (key == "username")
            account.user = std::string(value);
        else if (key == "domain")
            account.domain = std::string(value);
    }
    if (const std::size_t slash = account.user.find('\\'); slash != std::string::npos) {
        account.domain = account.user.substr(0, slash);
        account.user = account.user.substr(slash + 1);
    }
    return account;
}

bool rightHolders(std::string_view output, std::vector<std::string>& holders)
{
    bool listed = false;
    for (const std::string_view raw : splitLines(output)) {
        std::string_view line = raw;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line == "SeRemoteShutdownPrivilege:") {
            listed = true;
        } else if (listed && (line.starts_with(" ") || line.starts_with("\t"))) {
            const std::string_view holder = trimmed(line);
            if (!holder.empty())
                holders.emplace_back(holder);
        } else if (listed) {
            break;
        }
    }
    return listed;
}

std::vector<std::string> rpcGroupsToAsk(const std::vector<std::string>& holders,
                                        const RpcAccount& account)
{
    std::vector<std::string> groups;
    for (const std::string& holder : holders) {
        const std::string domain = lower(holder.substr(0, holder.find('\\')));
        if (isAccount(holder, account) || everyLogin(holder) ||
            (holder.find('\\') != std::string::npos &&
             (domain == "builtin" || domain == "nt authority")))
            continue;
        groups.push_back(holder);
    }
    return groups;
}

std::string sshSettingsProblem(const PcSettings& settings)
{
    if (settings.sshConfig.empty())
        return {};
    return openRegularFile("ssh-config", settings.sshConfig, nullptr);
}

std::string rpcSettingsProblem(const PcSettings& settings)
{
    if (settings.rpcKerberos)
        return {};
    if (settings.rpcAuth.empty())
        return "the rpc transport needs rpc-auth or rpc-kerberos = yes";
    struct stat info {};
    if (std::string problem = openRegularFile("rpc-auth", settings.rpcAuth, nullptr, &info);
        !problem.empty())
        return problem;
    if (info.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH))
        return "rpc-auth " + settings.rpcAuth +
               " can be read or changed by group or others (chmod 600 it)";
    // Another user could change it whatever its mode says.
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return "rpc-auth " + settings.rpcAuth + " belongs to uid " + std::to_string(info.st_uid) +
               ", neither to this user nor to root";
    return {};
}

std::string rpcRequestProblem(const Request& request, const PcSettings& settings)
{
    if (request.action == Action::Sleep)
        return "sleep needs the ssh transport";
    if (request.action == Action::LogOff)
        return "log off needs the ssh transport";
    if (settings.skipInUse &&
        (request.action == Action::PowerOff || request.action == Action::Restart))
        return "skip-in-use needs the ssh transport";
    // The people at the PC were promised that they may postpone it.
    if (settings.postpone > 0 && request.countdown > 0 &&
        (request.action == Action::PowerOff || request.action == Action::Restart))
        return "postpone needs the ssh transport";
    return {};
}

std::string actionText(const Request& request, Transport transport)
{
    if (request.action == Action::Abort)
        return "abort";
    if (request.action == Action::Check)
        return "check";
    if (request.action == Action::Wake)
        return "wake-up";
    const std::string what = request.action == Action::Restart  ? "restart"
                             : request.action == Action::Sleep  ? "sleep"
                             : request.action == Action::LogOff ? "log off"
                                                                : "power-off";
    switch (transport) {
    case Transport::Ssh:
        return request.countdown == 0
                   ? what + " now"
                   : what + " in " + std::to_string(minutesUp(request.countdown)) + " min";
    case Transport::Rpc:
        return what + " in " + std::to_string(rpcCountdown(request.countdown)) + " s";
    case Transport::DryRun:
        break;
    }
    return what + " in " + std::to_string(request.countdown) + " s";
}

std::string postponeReport(const Request& request, const PcSettings& settings,
                           std::string_view output)
{
    if (settings.postpone == 0 ||
        (request.action != Action::PowerOff && request.action != Action::Restart))
        return {};
    const std::vector<std::string> said = lines(output);
    const auto reported = [&](const char* line) {
        return std::find(said.begin(), said.end(), line) != said.end();
    };
    if (reported("halvern-postpone offered"))
        return "; postponing offered";
    if (request.countdown == 0)
        return "; postponing not offered: no countdown";
    if (!settings.sshNotify)
        return "; postponing not offered: ssh-notify = no";
    if (!request.hasMessage)
        return "; postponing not offered: no message";
    if (reported("halvern-postpone missing systemd-run"))
        return "; postponing not offered: systemd-run missing on the PC";
    return "; postponing not offered: systemd-run failed on the PC";
}

Outcome sshOutcome(const Request& request, const ChildResult& child, int timeLimit, bool notices,
                   const std::string& token, bool guarded)
{
    const std::string requested =
        request.host + ": " + actionText(request, Transport::Ssh) + " requested";
    const bool accepted = child.started && acceptanceReported(child.output, token);
    if (std::string who; child.started && !accepted && skippedInUse(child.output, token, who))
        return {kSkipped, request.host + ": in use by " + cleanLine(who, 400)};
    if (child.started && !accepted && inUseUnread(child.output, token))
        return {kFailed, request.host + ": left on: its sessions cannot be read, so whether "
                                        "somebody uses it is unknown (skip-in-use)"};
    if (accepted) {
        // The PC's shutdown said yes; a PC going down often ends the
        // session before ssh could see its end.
        Outcome outcome{kDone, requested};
        // ssh ends with 255, or with the status the PC sent just before it
        // went, and says that the connection closed.
        const bool broken =
            child.exitCode == 255 || child.exitCode < 0 || sshClosingWords(lastLine(child.output));
        if (child.timedOut)
            outcome.line += "; no answer after it";
        else if (broken)
            outcome.line += "; the connection closed as the PC went down";
        outcome.line += postponedReport(child.output);
        if (notices)
            outcome.line += noticeReport(child.output, request.action == Action::Abort);
        if (request.action == Action::LogOff)
            outcome.line += logOffReport(child.output);
        if (const std::string said = pcSaid(child.output, broken || child.timedOut); !said.empty())
            outcome.line += "; PC said: " + said;
        return outcome;
    }
    Outcome outcome = common(request, child, timeLimit, "ssh");
    if (!outcome.line.empty())
        return outcome;
    if (child.exitCode == 0 && guarded) {
        // Neither accepted nor skipped: what the guard decided is not known.
        outcome.line = request.host + ": failed: no report of its in-use check came back "
                                      "(skip-in-use)";
        return outcome;
    }
    if (child.exitCode == 0) {
        outcome.status = kDone;
        outcome.line = requested;
        if (notices)
            outcome.line += noticeReport(child.output, request.action == Action::Abort);
        return outcome;
    }
    std::string reason = lastLine(child.output);
    if (child.exitCode == 255) {
        reason = sshFailure(reason);
        outcome.line = request.host + (sshRefusal(reason) ? ": refused: " : ": not reachable: ") +
                       oneLine(reason);
        return outcome;
    }
    // The remote command's own failure, for example "sudo: a password is
    // required" or "bash: line 1: shutdown: command not found" (127).
    if (reason.empty())
        reason = "remote shutdown ended with status " + std::to_string(child.exitCode);
    outcome.line = request.host + ": refused: " + oneLine(reason);
    return outcome;
}

namespace {

// The user a sudo prefix runs its command as: -u USER, -uUSER or
// --user=USER among its words; root without one.
std::string sudoRunAs(const std::vector<std::string>& prefix)
{
    for (std::size_t i = 1; i < prefix.size(); ++i) {
        const std::string& word = prefix[i];
        if (word == "-u" && i + 1 < prefix.size())
            return prefix[i + 1];
        if (word.starts_with("--user="))
            return word.substr(7);
        if (word.size() > 2 && word.starts_with("-u"))
            return word.substr(2);
    }
    return "root";
}

// The line of said that is sudo's listing of the command line the check
// asked about: an absolute path, ending in shutdown -P -- +1 (after the
// prefix' own command words, if it has any).
std::string listedCommand(const std::vector<std::string>& said)
{
    constexpr std::string_view asked = "shutdown -P -- +1";
    for (const std::string& line : said) {
        if (!line.starts_with("/") || !line.ends_with(asked) || line.size() == asked.size())
            continue;
        const char before = line[line.size() - asked.size() - 1];
        if (before == '/' || before == ' ')
            return line;
    }
    return {};
}

// sudo's refusals under -n, in the C locale.
bool sudoWantsPassword(std::string_view text)
{
    return contains(text, "a password is required");
}

bool sudoRefusesUser(std::string_view text)
{
    return contains(text, "is not in the sudoers file") || contains(text, "may not run sudo") ||
           contains(text, "is not allowed to execute");
}

} // namespace

Outcome sshCheckOutcome(const Request& request, const PcSettings& settings,
                        const ChildResult& child, const std::string& token)
{
    Outcome outcome = common(request, child, settings.timeLimit, "ssh");
    if (!outcome.line.empty())
        return outcome;
    const std::vector<std::string> said = lines(child.output);
    if (child.exitCode == 255) {
        const std::string reason = sshFailure(lastLine(child.output));
        outcome.line = request.host +
                       (sshRefusal(reason) ? ": login refused: " : ": not reachable: ") +
                       oneLine(reason);
        return outcome;
    }
    const std::string host = request.host + ": ";
    const std::string postponed = postponedReport(child.output);
    const auto done = [&](int status, const std::string& text) {
        return Outcome{status, host + text + postponed};
    };
    const auto unproven = [&](const std::string& why) {
        return done(kUnproven, "logged in; readiness unproven" +
                                   (why.empty() ? std::string() : ": " + oneLine(why)));
    };
    const auto uncheckable = [&](const std::string& why, const std::vector<std::string>& words) {
        const std::string text = joined(words);
        return done(kUnproven,
                    "logged in; sudo cannot be checked: " + why +
                        (text.empty() ? std::string() : "; sudo said: " + oneLine(text)));
    };
    // Only this call's steps, and only those of the check the tool asked
    // for: the PC's words cannot choose the branch.
    const std::vector<CheckStep> steps = checkSteps(said, token);
    const CheckStep* found = findStep(steps, "found");
    if (sshCheckAsksSudo(settings)) {
        const std::string& sudo = settings.sshPrefix.front();
        if (found && found->value == "127")
            return done(kNotReady, oneLine(sudo) + " not found on the PC");
        const CheckStep* rules = findStep(steps, "rules");
        if (!rules)
            return unproven(joined(said).empty()
                                ? "remote check ended with status " + std::to_string(child.exitCode)
                                : joined(said));
        const std::string rulesText = joined(rules->said);
        if (rules->value != "0") {
            if (sudoWantsPassword(rulesText))
                return done(kNotReady, "sudo needs a password for shutdown");
            if (sudoRefusesUser(rulesText))
                return done(kNotReady, "sudo may not run shutdown");
            return uncheckable("its list of rules (sudo -n -ll) ended with status " +
                                   oneLine(rules->value),
                               rules->said);
        }
        const std::string listing = joinedLines(rules->said);
        if (!sudoRulesListed(listing))
            return uncheckable("it listed no rules (sudo -n -ll)", rules->said);
        const CheckStep* command = findStep(steps, "command");
        if (!command)
            return uncheckable("no answer to the listing of shutdown (sudo -n -l)", {});
        if (command->value != "0") {
            const std::string text = joined(command->said);
            if (sudoWantsPassword(text))
                return done(kNotReady, "sudo needs a password for shutdown");
            if (text.empty() || sudoRefusesUser(text))
                return done(kNotReady, "sudo may not run shutdown");
            return uncheckable("its listing of shutdown (sudo -n -l) ended with status " +
                                   oneLine(command->value),
                               command->said);
        }
        const std::string listed = listedCommand(command->said);
        if (listed.empty())
            return uncheckable("its listing of shutdown (sudo -n -l) names no command",
                               command->said);
        // sudo asks root for no password, whatever its rules say.
        const CheckStep* uid = findStep(steps, "uid");
        if (uid && uid->value == "0")
            return done(kDone, "ready");
        switch (sudoPasswordFor(listing, listed, sudoRunAs(settings.sshPrefix))) {
        case SudoPassword::NotNeeded:
            return done(kDone, "ready");
        case SudoPassword::Needed:
            return done(kNotReady, "sudo needs a password for shutdown");
        case SudoPassword::Unknown:
            break;
        }
        return uncheckable(
            "the rule that lets it run " + oneLine(listed) + " is not one the check can read", {});
    }
    if (!settings.sshPrefix.empty()) {
        if (found)
            return found->value == "0"
                       ? unproven("ssh-prefix " + settings.sshPrefix.front() + " not checked")
                       : done(kNotReady, "shutdown not found on the PC");
    } else if (const CheckStep* root = findStep(steps, "root")) {
        return root->value == "0" ? done(kDone, "ready")
                                  : done(kNotReady, "shutdown not found on the PC");
    } else if (const CheckStep* user = findStep(steps, "user")) {
        const std::string name = user->value.empty() ? std::string("this user") : user->value;
        if (found && found->value != "0")
            return done(kNotReady, "shutdown not found on the PC");
        if (const CheckStep* busctl = findStep(steps, "busctl")) {
            // logind's answer for this user, as busctl prints a string: s "yes".
            const auto answered = [&](const char* answer) {
                return std::find(busctl->said.begin(), busctl->said.end(), answer) !=
                       busctl->said.end();
            };
            if (busctl->value == "0" && answered("s \"yes\""))
                return done(kDone, "ready");
            if (busctl->value == "0" && answered("s \"challenge\""))
                return done(kNotReady, "power-off needs authentication");
            if (busctl->value == "0" && answered("s \"no\""))
                return done(kNotReady, "power-off not allowed for " + oneLine(name));
            if (busctl->value == "0" && answered("s \"na\""))
                return done(kNotReady, "power-off not available on the PC");
            if (busctl->value == "127")
                return unproven("busctl not found");
            const std::string text = joined(busctl->said);
            return unproven(text.empty() ? "busctl ended with status " + oneLine(busctl->value)
                                         : "busctl said: " + text);
        }
    }
    const std::string text = joined(said);
    return unproven(
        text.empty() ? "remote check ended with status " + std::to_string(child.exitCode) : text);
}

Outcome sshRequestOutcome(const Request& request, const PcSettings& settings,
                          const ChildResult& child, const std::string& token)
{
    if (request.action == Action::Check)
        return sshCheckOutcome(request, settings, child, token);
    Outcome outcome = sshOutcome(request, child, settings.timeLimit, sshNotices(request, settings),
                                 token, sshInUseGuard(request, settings));
    if (outcome.status == kDone)
        outcome.line += postponeReport(request, settings, child.output);
    return outcome;
}

Outcome rpcOutcome(const Request& request, const ChildResult& child, int timeLimit)
{
    Outcome outcome = common(request, child, timeLimit, "net");
    if (!outcome.line.empty())
        return outcome;
    const bool check = request.action == Action::Check;
    // A check's call reaches the PC only through the login, so whatever the
    // PC refuses refuses the login.
    const std::string refused = check ? ": login refused: " : ": refused: ";
    if (child.exitCode == 0) {
        outcome.status = kDone;
        outcome.line = request.host + ": " + actionText(request, Transport::Rpc) + " requested";
        return outcome;
    }
    // net exits 255 for every remote failure; the status code in its output
    // tells a PC that cannot be reached from one that refuses.
    struct Known {
        const char* code;
        bool reachable;
        const char* text;
    };
    static const Known known[] = {
        {"NT_STATUS_CONNECTION_REFUSED", false, "Connection refused"},
        {"NT_STATUS_HOST_UNREACHABLE", false, "Host unreachable"},
        {"NT_STATUS_NETWORK_UNREACHABLE", false, "Network unreachable"},
        {"NT_STATUS_IO_TIMEOUT", false, "Timed out"},
        {"NT_STATUS_CONNECTION_RESET", false, "Connection reset"},
        {"NT_STATUS_CONNECTION_DISCONNECTED", false, "Connection closed"},
        {"NT_STATUS_BAD_NETWORK_NAME", false, "Bad network name"},
        {"NT_STATUS_NOT_FOUND", false, "Name not found"},
        {"NT_STATUS_LOGON_FAILURE", true, "Logon failure: wrong user name or password"},
        {"NT_STATUS_ACCOUNT_DISABLED", true, "Account disabled"},
        {"NT_STATUS_ACCESS_DENIED", true, "Access denied"},
        {"WERR_ACCESS_DENIED", true, "Access denied: no remote-shutdown right"},
        {"WERR_SHUTDOWN_IN_PROGRESS", true, "A shutdown is already in progress"},
        {"WERR_NO_SHUTDOWN_IN_PROGRESS", true, "No shutdown in progress"},
    };
    for (const Known& k : known) {
        if (contains(child.output, k.code)) {
            outcome.line = request.host + (k.reachable ? refused : ": not reachable: ") + k.text +
                           " (" + k.code + ")";
            return outcome;
        }
    }
    const std::vector<std::string> said = lines(child.output);
    std::string reason;
    for (const std::string& line : said) {
        if (contains(line, "NT_STATUS_") || contains(line, "WERR_"))
            reason = line;
    }
    if (reason.empty() && !said.empty())
        reason = said.back();
    if (reason.empty())
        reason = "net ended with status " + std::to_string(child.exitCode);
    const bool reachable = !contains(child.output, "Unable to find a suitable server") &&
                           !contains(child.output, "Could not connect");
    outcome.line = request.host + (reachable ? refused : ": not reachable: ") + oneLine(reason);
    return outcome;
}

Outcome rpcCheckOutcome(const Request& request, const ChildResult& rights, int timeLimit,
                        const RpcAccount& account,
                        const std::vector<std::pair<std::string, ChildResult>>& groups)
{
    const std::string host = request.host + ": ";
    const Outcome cannot{kUnproven,
                         host + "logged in; the shutdown right cannot be checked without using it"};
    std::vector<std::string> holders;
    if (rights.started && !rights.timedOut && rights.exitCode == 0 &&
        rightHolders(rights.output, holders)) {
        bool unknown = false;
        for (const std::string& holder : holders) {
            if (isAccount(holder, account) || everyLogin(holder))
                return {kDone, host + "ready"};
        }
        for (const std::string& group : rpcGroupsToAsk(holders, account)) {
            const auto asked = std::find_if(groups.begin(), groups.end(),
                                            [&](const auto& g) { return g.first == group; });
            if (asked == groups.end() || !asked->second.started || asked->second.timedOut) {
                unknown = true;
                continue;
            }
            const ChildResult& members = asked->second;
            if (members.exitCode == 0) {
                for (const std::string& member : lines(members.output)) {
                    if (isAccount(trimmed(member), account))
                        return {kDone, host + "ready"};
                }
            } else if (!contains(members.output, "Couldn't find group") &&
                       !contains(members.output, "Could not find")) {
                // A group whose members this login is not shown.
                unknown = true;
            }
            // Otherwise no group at all: another account that holds the right.
        }
        // Holders left that are aliases of BUILTIN or NT AUTHORITY, or
        // groups not shown: the login may belong to them.
        for (const std::string& holder : holders) {
            const std::size_t slash = holder.find('\\');
            const std::string domain =
                slash == std::string::npos ? "" : lower(holder.substr(0, slash));
            if (domain == "builtin" || domain == "nt authority" || account.user.empty())
                unknown = true;
        }
        if (unknown)
            return cannot;
        return {kNotReady, host +
                               (account.user.empty() ? std::string("this login")
                                                     : "the account " + oneLine(account.user)) +
                               " lacks the remote-shutdown right"};
    }
    Outcome outcome = rpcOutcome(request, rights, timeLimit);
    if (outcome.status == kDone || contains(rights.output, "ACCESS_DENIED")) {
        // Logged in, but the list of the right's holders is not readable.
        return cannot;
    }
    return outcome;
}

Outcome dryRunOutcome(const Request& request)
{
    Outcome outcome;
    outcome.status = 0;
    if (request.action == Action::Check) {
        outcome.line = request.host + ": ready (dry run, nothing contacted)";
        return outcome;
    }
    std::string what = actionText(request, Transport::DryRun);
    if (request.hasMessage)
        what += " with message \"" + request.message + "\"";
    outcome.line = request.host + ": " + what + " recorded (dry run, nothing contacted)";
    return outcome;
}

std::vector<std::string> reportLines(std::string_view output)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t stop = output.find('\n', start);
        if (stop == std::string_view::npos)
            stop = output.size();
        std::string_view line = output.substr(start, stop - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        result.emplace_back(line);
        start = stop + 1;
    }
    return result;
}

} // namespace poweroff
