// What each transport starts for a request, and how its child's end reads as
// a results line.
#pragma once

#include "Arguments.h"
#include "ChildRunner.h"
#include "Settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

// One word for a POSIX shell: in single quotes, a ' inside written as '\''.
std::string shellQuote(std::string_view word);

// Whether a check asks sudo: the prefix starts with sudo, so the check runs
// PREFIX -l shutdown; else it runs command -v shutdown.
bool sshCheckAsksSudo(const PcSettings& settings);

// Whether the ssh transport also shows a notice on the PC's desktops: for a
// power-off with a message and for an abort, unless ssh-notify = no.
bool sshNotices(const Request& request, const PcSettings& settings);

// The remote command as the remote shell receives it, every word quoted:
// [prefix ...] shutdown -P -- TIME [MESSAGE]  or  [prefix ...] shutdown -c,
// or, with desktop notices, the notice script that runs the same shutdown
// (see DesktopNotices.h). TIME is "now" for 0, else "+N" minutes rounded up.
// With wol-learn a power-off also reports the PC's MAC address: the bare
// shutdown runs inside reportingWords() (see MacLearning.h).
// A check runs [sudo ...] -l shutdown or command -v shutdown.
std::string sshRemoteCommand(const Request& request, const PcSettings& settings);

// Appends -F CONFIG and -l USER where they are set, then "--" and the host:
// how every ssh command of the tool names its PC.
void appendSshTarget(std::vector<std::string>& argv, const std::string& host,
                     const PcSettings& settings);

// ssh [options] -- HOST REMOTE: the host after "--" so that no name becomes
// an option, the remote command as one argument.
std::vector<std::string> sshCommand(const Request& request, const PcSettings& settings);

// net rpc shutdown|abortshutdown|info -S HOST ...: credentials only by file
// path or Kerberos, the message as --comment=M so that it can never be a
// switch. A check asks "info", which needs the login and changes nothing.
std::vector<std::string> rpcCommand(const Request& request, const PcSettings& settings);

// Why the ssh settings cannot be used: an ssh_config that is not a regular
// file that can be read. Empty when usable.
std::string sshSettingsProblem(const PcSettings& settings);

// Why the rpc settings cannot be used: no credentials, or an authentication
// file that is not a regular file, is readable or writable by group or
// others, or belongs to another user than this one or root. Empty when usable.
std::string rpcSettingsProblem(const PcSettings& settings);

// "power-off in 45 s", "power-off in 2 min", "power-off now", "abort", as the
// transport really sends it.
std::string actionText(const Request& request, Transport transport);

struct Outcome {
    int status = 1; // 0 done, 1 refused or not reachable
    std::string line;
};

// With notices, a done power-off or abort also tells what became of the notice.
Outcome sshOutcome(const Request& request, const ChildResult& child, int timeLimit,
                   bool notices = false);
// A check: "ready", "login refused: ...", "not reachable: ...", "sudo may not
// run shutdown"; with a prefix that is not sudo, "ready; ssh-prefix not checked".
Outcome sshCheckOutcome(const Request& request, const PcSettings& settings,
                        const ChildResult& child);
// For a check: "ready", "login refused: ...", "not reachable: ...".
Outcome rpcOutcome(const Request& request, const ChildResult& child, int timeLimit);
Outcome dryRunOutcome(const Request& request);

} // namespace poweroff
