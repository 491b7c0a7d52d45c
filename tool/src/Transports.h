// What each transport starts for a request, and how its child's end reads as
// a results line.
#pragma once

#include "Arguments.h"
#include "ChildRunner.h"
#include "Settings.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poweroff {

// One word for a POSIX shell: in single quotes, a ' inside written as '\''.
std::string shellQuote(std::string_view word);

// Whether a check asks sudo: the prefix starts with sudo, so the check asks
// sudo whether it would run shutdown without a password (see sshRemoteCommand).
bool sshCheckAsksSudo(const PcSettings& settings);

// The shell words that print the report line of the token in $tok.
inline constexpr const char* kReportAccepted = "printf 'halvern-ok %s\\n' \"$tok\"";

// A new random token (128 bits from the kernel, 32 hex digits) for the
// report line "halvern-ok TOKEN" that the remote side prints once its
// shutdown returned 0; empty when the kernel gives no random bytes.
std::string newReportToken();

// The lines of a remote script's output, each without its trailing CR and
// blanks.
std::vector<std::string> reportLines(std::string_view output);

// Whether output holds the line "halvern-ok TOKEN" of this token, as a line
// of its own. An empty token is never reported.
bool acceptanceReported(std::string_view output, std::string_view token);

// The words, unquoted, of a power-off or abort without notices that reports
// its acceptance: /bin/sh -c SCRIPT sh TOKEN WORDS..., WORDS the bare
// [PREFIX ...] shutdown ..., which keep their status. The report line comes
// right after the shutdown returned 0, before anything that could still
// fail. With reportMac the script also reports the PC's MAC address (see
// MacLearning.h): after the report, or, for a power-off now, before the
// shutdown, as the PC would end the session before it.
std::vector<std::string> reportingWords(const std::vector<std::string>& words,
                                        const std::string& token, bool now, bool reportMac);

// When the notices of a power-off or restart in countdown seconds show again,
// in seconds after the first: a countdown of 10 minutes or more warns 10, 5
// and 1 minute before, a shorter one 1 minute before (none with 1 minute to
// go, when the first notice is that one).
std::vector<long> warningSeconds(long countdown);

// Whether the request runs inside the in-use guard of UserSessions.h:
// skip-in-use, for every request but a check, an abort and a log off.
bool sshInUseGuard(const Request& request, const PcSettings& settings);

// Whether the ssh transport also shows a notice on the PC's desktops: for a
// power-off, restart, sleep or log off with a message and for an abort,
// unless ssh-notify = no.
bool sshNotices(const Request& request, const PcSettings& settings);

// The remote command as the remote shell receives it, every word quoted: the
// script of reportingWords() around [prefix ...] shutdown -P -- TIME
// [MESSAGE] or [prefix ...] shutdown -c, or, with desktop notices, the notice
// script that runs the same shutdown (see DesktopNotices.h); both print
// "halvern-ok TOKEN" once the shutdown returned 0. TIME is "now" for 0, else
// "+N" minutes rounded up. A restart is the same with shutdown -r; a sleep
// and a log off are the scripts of UserSessions.h. With skip-in-use, every
// request but a check, an abort and a log off runs inside the in-use guard
// of UserSessions.h, which prints "halvern-skip TOKEN" in place of running it.
// A check changes nothing; its script (/bin/sh -c SCRIPT sh TOKEN MODE
// [PREFIX ...]) prints "halvern-check TOKEN STEP VALUE" lines that
// sshCheckOutcome() reads:
//   a sudo prefix: sudo's own listings, which run nothing: sudo -n -ll, the
//     user's rules, and only after a real listing sudo -n -l [rest of
//     prefix] shutdown -P -- +1; ready when sudo lists that command line
//     and the rule that decides it needs no password (SudoListing.h); a
//     sudo that gives no listing cannot be checked;
//   another prefix: only whether shutdown is there;
//   no prefix, as root: whether shutdown is there;
//   no prefix, as another user: whether shutdown is there, and logind's
//     CanPowerOff for that user (busctl).
std::string sshRemoteCommand(const Request& request, const PcSettings& settings,
                             const std::string& token = {});

// Appends -F CONFIG and -l USER where they are set, then "--" and the host:
// how every ssh command of the tool names its PC.
void appendSshTarget(std::vector<std::string>& argv, const std::string& host,
                     const PcSettings& settings);

// ssh [options] -- HOST REMOTE: the host after "--" so that no name becomes
// an option, the remote command as one argument.
std::vector<std::string> sshCommand(const Request& request, const PcSettings& settings,
                                    const std::string& token = {});

// net rpc shutdown|abortshutdown -S HOST ...: credentials only by file path
// or Kerberos, the message as --comment=M so that it can never be a switch.
// A check asks "rights list privileges SeRemoteShutdownPrivilege", which a
// normal login may read and which changes nothing.
std::vector<std::string> rpcCommand(const Request& request, const PcSettings& settings);

// net rpc group members GROUP -S HOST ...: whom a holder of the right holds it
// for, as far as the login may read it.
std::vector<std::string> rpcGroupMembersCommand(const Request& request, const PcSettings& settings,
                                                const std::string& group);

// The account an rpc login uses: the username (and domain) lines of the
// authentication file, DOMAIN\user split; empty with Kerberos or when the
// file names none. The password line is never kept.
struct RpcAccount {
    std::string domain;
    std::string user;
};
RpcAccount rpcAccount(const PcSettings& settings);

// The holders that net rpc rights list privileges printed under
// "SeRemoteShutdownPrivilege:"; false when the output holds no such list.
bool rightHolders(std::string_view output, std::vector<std::string>& holders);

// The holders of a readable list whose members the check asks for: neither
// the account itself nor a group every login belongs to, nor a BUILTIN or NT
// AUTHORITY alias, whose members a login is not shown.
std::vector<std::string> rpcGroupsToAsk(const std::vector<std::string>& holders,
                                        const RpcAccount& account);

// Why the ssh settings cannot be used: an ssh_config that is not a regular
// file that can be read. Empty when usable.
std::string sshSettingsProblem(const PcSettings& settings);

// Why the rpc settings cannot be used: no credentials, or an authentication
// file that is not a regular file, is readable or writable by group or
// others, or belongs to another user than this one or root. Empty when usable.
std::string rpcSettingsProblem(const PcSettings& settings);

// Why an rpc request cannot be sent: sleep and log off, and skip-in-use,
// which only the ssh transport can do. Empty when it can.
std::string rpcRequestProblem(const Request& request, const PcSettings& settings);

// "power-off in 45 s", "power-off in 2 min", "power-off now", "abort",
// "restart in 5 min", "sleep now", "log off now", as the transport really
// sends it.
std::string actionText(const Request& request, Transport transport);

// The tool's exit statuses. A power-off, an abort or a wake-up ends with
// Done, Failed or Refused; a check with any of them.
enum ExitStatus {
    kDone = 0,     // the PC accepted; for a check: a power-off would be accepted now
    kFailed = 1,   // refused, not reachable, login refused, timed out
    kRefused = 2,  // the tool refused its input or its settings; nothing was contacted
    kNotReady = 3, // a check logged in, and a power-off would be refused
    kUnproven = 4, // a check logged in, and cannot prove whether a power-off would be accepted
    kSkipped = 5,  // skip-in-use: somebody uses the PC, which was left as it is
};

struct Outcome {
    int status = kFailed;
    std::string line;
};

// An ssh power-off or abort. With the report of token in the output the PC
// accepted, whatever became of the connection after it: the line says when
// it closed or stayed silent until the time limit, and what else the PC said
// (its own report lines aside). Without the report, the status of ssh
// decides. With notices, a done power-off or abort also tells what became of
// the notice.
// How a power-off or restart with a postpone setting went, as the end of its
// results line: "; postponing offered", or why not ("; postponing not
// offered: no message"); empty without the setting.
std::string postponeReport(const Request& request, const PcSettings& settings,
                           std::string_view output);

// guarded: the request ran inside the in-use guard (sshInUseGuard()), whose
// answer must be the PC's acceptance or its skip: an end without either is
// a failure, whatever ssh's status.
Outcome sshOutcome(const Request& request, const ChildResult& child, int timeLimit, bool notices,
                   const std::string& token, bool guarded = false);
// A check over ssh: "ready" (kDone), "sudo needs a password for shutdown",
// "power-off needs authentication", ... (kNotReady), "logged in; readiness
// unproven: ..." (kUnproven), "login refused: ...", "not reachable: ..." (kFailed).
// Only the report lines of token count, and only those of the branch the
// tool's own settings chose (sudo, another prefix, none).
Outcome sshCheckOutcome(const Request& request, const PcSettings& settings,
                        const ChildResult& child, const std::string& token);
// How an ssh request of the tool's ended, whoever ran its ssh (the tool, or
// Ansible for the tool's remote command): a check as sshCheckOutcome() reads
// it, anything else as sshOutcome() with the postpone report of a done
// power-off or restart.
Outcome sshRequestOutcome(const Request& request, const PcSettings& settings,
                          const ChildResult& child, const std::string& token);
// An rpc power-off or abort.
Outcome rpcOutcome(const Request& request, const ChildResult& child, int timeLimit);
// An rpc check from the list of the right's holders and, for the groups
// among them that were asked, net rpc group members' answers: "ready" when
// the account or a group it is shown to belong to holds the right, "the
// account USER lacks the remote-shutdown right" when none does, "logged in;
// the shutdown right cannot be checked without using it" when the rest are
// groups whose members the login is not shown.
Outcome rpcCheckOutcome(const Request& request, const ChildResult& rights, int timeLimit,
                        const RpcAccount& account,
                        const std::vector<std::pair<std::string, ChildResult>>& groups);
Outcome dryRunOutcome(const Request& request);

} // namespace poweroff
