// What the ssh transport starts for a request: ssh with the host after "--"
// and one remote command, every word quoted, that runs the shutdown (or the
// check) and reports its acceptance with the call's token.
#pragma once

#include "Arguments.h"
#include "poweroff/Settings.h"

#include <string>
#include <string_view>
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

// Why the ssh settings cannot be used: an ssh_config that is not a regular
// file that can be read. Empty when usable.
std::string sshSettingsProblem(const PcSettings& settings);

} // namespace poweroff
