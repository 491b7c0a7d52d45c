// The rpc transport for Windows PCs: what Samba's net rpc is started with
// for a request (credentials only by file or Kerberos), and how its end reads
// as a results line.
#pragma once

#include "Answers.h"
#include "Arguments.h"
#include "poweroff/ChildRunner.h"
#include "poweroff/Settings.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poweroff {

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

// Why the rpc settings cannot be used: no credentials, or an authentication
// file that is not a regular file, is readable or writable by group or
// others, or belongs to another user than this one or root. Empty when usable.
std::string rpcSettingsProblem(const PcSettings& settings);

// Why an rpc request cannot be sent: sleep and log off, and skip-in-use,
// which only the ssh transport can do. Empty when it can.
std::string rpcRequestProblem(const Request& request, const PcSettings& settings);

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
} // namespace poweroff
