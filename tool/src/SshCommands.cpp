// What the ssh transport starts: the ssh command line and the remote script
// that runs the shutdown (or the check) and reports its acceptance.
#include "SshCommands.h"

#include "DesktopNotices.h"
#include "MacLearning.h"
#include "Transports.h"
#include "UserSessions.h"
#include "poweroff/RegularFiles.h"

#include <cerrno>
#include <sys/random.h>
#include <unistd.h>

namespace poweroff {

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

std::string sshSettingsProblem(const PcSettings& settings)
{
    if (settings.sshConfig.empty())
        return {};
    return openRegularFile("ssh-config", settings.sshConfig, nullptr);
}

} // namespace poweroff
