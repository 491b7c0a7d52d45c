// ssh for POSIX PCs, Samba's net rpc for Windows PCs, and the dry run.
#include "Transports.h"

#include "DesktopNotices.h"
#include "InputChecks.h"
#include "MacLearning.h"
#include "RegularFiles.h"
#include "ResultsLog.h"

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

bool sshNotices(const Request& request, const PcSettings& settings)
{
    return settings.sshNotify && (request.action == Action::Abort ||
                                  (request.action == Action::PowerOff && request.hasMessage));
}

std::string sshRemoteCommand(const Request& request, const PcSettings& settings)
{
    const std::string time =
        request.countdown == 0 ? "now" : "+" + std::to_string(minutesUp(request.countdown));
    std::vector<std::string> words;
    if (request.action == Action::Check) {
        // Nothing that changes the PC: sudo only lists, command -v only looks.
        if (sshCheckAsksSudo(settings)) {
            words = settings.sshPrefix;
            words.insert(words.end(), {"-l", "shutdown"});
        } else {
            words = {"command", "-v", "shutdown"};
        }
    } else if (sshNotices(request, settings) && request.action == Action::Abort) {
        words = noticeAbortWords(settings.sshPrefix);
    } else if (sshNotices(request, settings)) {
        // The timer shows the message again one minute before; with one
        // minute to go the first notice is that one.
        const long minutes = minutesUp(request.countdown);
        words = noticePowerOffWords(time, minutes >= 2 ? (minutes - 1) * 60 : 0, request.message,
                                    settings.sshPrefix, settings.wolLearn);
    } else {
        words = settings.sshPrefix;
        words.push_back("shutdown");
        if (request.action == Action::Abort) {
            words.push_back("-c");
        } else {
            words.push_back("-P");
            // After "--" neither the time nor a message starting with '-' can be
            // taken for an option of shutdown.
            words.push_back("--");
            words.push_back(time);
            if (request.hasMessage)
                words.push_back(request.message);
            if (settings.wolLearn)
                words = reportingWords(words, request.countdown == 0);
        }
    }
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

std::vector<std::string> sshCommand(const Request& request, const PcSettings& settings)
{
    std::vector<std::string> argv{
        "ssh",           "-T", "-o",
        "BatchMode=yes", "-o", "ConnectTimeout=" + std::to_string(settings.sshConnectTimeout)};
    appendSshTarget(argv, request.host, settings);
    argv.push_back(sshRemoteCommand(request, settings));
    return argv;
}

std::vector<std::string> rpcCommand(const Request& request, const PcSettings& settings)
{
    // A check asks for the domain's name and counts: a read that needs the
    // login and changes nothing.
    const char* call = request.action == Action::Abort   ? "abortshutdown"
                       : request.action == Action::Check ? "info"
                                                         : "shutdown";
    std::vector<std::string> argv{"net", "rpc", call, "-S", request.host};
    if (!settings.rpcAddress.empty())
        argv.push_back("--ipaddress=" + settings.rpcAddress);
    if (settings.rpcPort != 0)
        argv.push_back("--port=" + std::to_string(settings.rpcPort));
    if (settings.rpcKerberos)
        argv.push_back("--use-kerberos=required");
    else
        argv.push_back("--authentication-file=" + settings.rpcAuth);
    if (request.action == Action::PowerOff) {
        argv.push_back("-t");
        argv.push_back(std::to_string(rpcCountdown(request.countdown)));
        argv.push_back("-f");
        // Without a message net would send a text of its own.
        argv.push_back("--comment=" + request.message);
    }
    return argv;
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

std::string actionText(const Request& request, Transport transport)
{
    if (request.action == Action::Abort)
        return "abort";
    if (request.action == Action::Check)
        return "check";
    if (request.action == Action::Wake)
        return "wake-up";
    switch (transport) {
    case Transport::Ssh:
        return request.countdown == 0
                   ? "power-off now"
                   : "power-off in " + std::to_string(minutesUp(request.countdown)) + " min";
    case Transport::Rpc:
        return "power-off in " + std::to_string(rpcCountdown(request.countdown)) + " s";
    case Transport::DryRun:
        break;
    }
    return "power-off in " + std::to_string(request.countdown) + " s";
}

Outcome sshOutcome(const Request& request, const ChildResult& child, int timeLimit, bool notices)
{
    Outcome outcome = common(request, child, timeLimit, "ssh");
    if (!outcome.line.empty())
        return outcome;
    if (child.exitCode == 0) {
        outcome.status = 0;
        outcome.line = request.host + ": " + actionText(request, Transport::Ssh) + " requested";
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

Outcome sshCheckOutcome(const Request& request, const PcSettings& settings,
                        const ChildResult& child)
{
    Outcome outcome = common(request, child, settings.timeLimit, "ssh");
    if (!outcome.line.empty())
        return outcome;
    const bool sudo = sshCheckAsksSudo(settings);
    if (child.exitCode == 0) {
        outcome.status = 0;
        outcome.line = request.host + ": ready";
        if (!sudo && !settings.sshPrefix.empty())
            outcome.line += "; ssh-prefix not checked";
        return outcome;
    }
    std::string reason = lastLine(child.output);
    if (child.exitCode == 255) {
        reason = sshFailure(reason);
        outcome.line = request.host +
                       (sshRefusal(reason) ? ": login refused: " : ": not reachable: ") +
                       oneLine(reason);
    } else if (sudo && child.exitCode == 1) {
        // sudo -l names nothing for a command it would not run; asked for a
        // password it cannot ask for under -n, it says so.
        outcome.line = request.host + ": sudo may not run shutdown" +
                       (reason.empty() ? std::string() : ": " + oneLine(reason));
    } else if (!sudo && child.exitCode == 1 && reason.empty()) {
        outcome.line = request.host + ": refused: shutdown not found on the PC";
    } else {
        if (reason.empty())
            reason = "remote check ended with status " + std::to_string(child.exitCode);
        outcome.line = request.host + ": refused: " + oneLine(reason);
    }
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
        outcome.status = 0;
        outcome.line =
            request.host + (check ? std::string(": ready")
                                  : ": " + actionText(request, Transport::Rpc) + " requested");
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
            const std::string text = check && std::string_view(k.code) == "WERR_ACCESS_DENIED"
                                         ? "Access denied"
                                         : k.text;
            outcome.line = request.host + (k.reachable ? refused : ": not reachable: ") + text +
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

} // namespace poweroff
