// How the ssh transport's child's end reads as a results line: the PC's
// report of its acceptance, ssh's own words, and a check's steps.
#include "SshAnswers.h"

#include "Answers.h"
#include "DesktopNotices.h"
#include "SshCommands.h"
#include "SudoListing.h"
#include "Transports.h"
#include "UserSessions.h"
#include "poweroff/ResultsLog.h"

#include <algorithm>

namespace poweroff {

namespace {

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

} // namespace

bool acceptanceReported(std::string_view output, std::string_view token)
{
    if (token.empty())
        return false;
    const std::string report = "halvern-ok " + std::string(token);
    const std::vector<std::string> said = lines(output);
    return std::find(said.begin(), said.end(), report) != said.end();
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
        outcome.line += postponedReport(child.output, token);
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
        // Only the report says that the PC's shutdown took it: a login that
        // ends with 0 may not have run it at all (a shell that ignores its
        // command, a forced command, a prefix that said nothing).
        outcome.line = request.host + ": failed: " + actionText(request, Transport::Ssh) +
                       " requested, but no acceptance report came back";
        if (const std::string said = pcSaid(child.output, false); !said.empty())
            outcome.line += "; PC said: " + said;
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
// asked about: an absolute path, ending in asked (after the prefix' own
// command words, if it has any).
std::string listedCommand(const std::vector<std::string>& said, const std::string& asked)
{
    for (const std::string& line : said) {
        if (!line.starts_with("/") || !line.ends_with(asked) || line.size() == asked.size())
            continue;
        const char before = line[line.size() - asked.size() - 1];
        if (before == '/' || before == ' ')
            return line;
    }
    return {};
}

// The command line the check asked sudo to list, as sudo prints it (its
// words joined by blanks) and as lines() reads it back.
std::string askedCommand(const Request& request)
{
    std::string asked;
    for (const std::string& word : checkedCommandWords(request))
        asked += (asked.empty() ? "" : " ") + word;
    while (!asked.empty() && (asked.back() == ' ' || asked.back() == '\r'))
        asked.pop_back();
    return asked;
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
    const std::string postponed = postponedReport(child.output, token);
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
        const std::string listed = listedCommand(command->said, askedCommand(request));
        if (listed.empty())
            return uncheckable("its listing of shutdown (sudo -n -l) names no command",
                               command->said);
        // Sleep and log off send systemctl, systemd-run and loginctl with
        // words known only then (the sessions to end): no listing proves them.
        if (request.checked == Action::Sleep || request.checked == Action::LogOff)
            return uncheckable("only a power-off's or a restart's command line can be listed", {});
        // ssh -T gives no terminal: under requiretty sudo refuses the run's
        // command whatever its rules.
        switch (sudoTerminalFor(listing)) {
        case SudoTerminal::Required:
            return done(kNotReady, "sudo wants a terminal (requiretty), which the tool's ssh "
                                   "session does not have");
        case SudoTerminal::Unknown:
            return uncheckable("its Defaults for commands or users set requiretty or use_pty", {});
        case SudoTerminal::NotNeeded:
            break;
        }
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

} // namespace poweroff
