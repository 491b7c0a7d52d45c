// The rpc transport for Windows PCs: Samba's net rpc, its command lines and
// how its answers read as a results line.
#include "RpcTransport.h"

#include "Answers.h"
#include "Transports.h"
#include "poweroff/InputChecks.h"
#include "poweroff/RegularFiles.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace poweroff {

namespace {

// net rpc WORDS... -S HOST and how to reach and log in to it.
std::vector<std::string> rpcCall(std::vector<std::string> argv, const Request& request,
                                 const PcSettings& settings)
{
    // The words of the subcommand stay in front, and the options common to all calls follow. The
    // host stays the server's name even when an address is set, which only tells net where to
    // connect.
    argv.insert(argv.end(), {"-S", request.host});
    if (!settings.rpcAddress.empty())
        argv.push_back("--ipaddress=" + settings.rpcAddress);
    if (settings.rpcPort != 0)
        argv.push_back("--port=" + std::to_string(settings.rpcPort));
    // Kerberos wins over an authentication file when both are set; the file is then not named at
    // all.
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
    // Without a known user nothing matches, so a login whose name could not be read is never
    // reported as a holder itself.
    if (account.user.empty())
        return false;
    // A bare name is compared with the user alone, even when the account has a domain.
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

// Call rpcRequestProblem first: an action that is neither Check nor Abort gets the shutdown
// subcommand here, so Sleep and LogOff must have been turned away before.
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
    // An abort takes none of these options and ends with the login options.
    if (request.action == Action::PowerOff || request.action == Action::Restart) {
        argv.push_back("-t");
        argv.push_back(std::to_string(rpcCountdown(request.countdown)));
        // Forces running applications to close, so that one with unsaved work does not hold up the
        // shutdown.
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

// Reads only who logs in, for comparing with the holders of the right. An empty user is a valid
// answer meaning "not known", and rpcCheckOutcome then avoids a verdict that depends on the name.
RpcAccount rpcAccount(const PcSettings& settings)
{
    RpcAccount account;
    if (settings.rpcKerberos || settings.rpcAuth.empty())
        return account;
    const FileText file = readRegularFile("rpc-auth", settings.rpcAuth, 64 * 1024);
    // A file that cannot be read is not reported here; rpcSettingsProblem is the one that gives
    // reasons.
    if (!file.problem.empty() || file.missing)
        return account;
    // Samba's own reading: KEY = VALUE, the value to the end of the line.
    for (const std::string_view line : splitLines(file.text)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string key = lower(trimmed(line.substr(0, equals)));
        // Only the blanks in front are dropped. Those at the end belong to the value, unlike in
        // poweroff.ini, where both ends are trimmed.
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        // A later line with the same key replaces an earlier one. Other keys, the password among
        // them, are passed over.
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

// Holders are added to what the vector already has, as copies that do not depend on output. True
// with no holders is a real answer: the list was readable and nobody is on it.
bool rightHolders(std::string_view output, std::vector<std::string>& holders)
{
    bool listed = false;
    for (const std::string_view raw : splitLines(output)) {
        std::string_view line = raw;
        // A carriage return or blank left at the end would keep the heading from matching exactly.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line == "SeRemoteShutdownPrivilege:") {
            listed = true;
        } else if (listed && (line.starts_with(" ") || line.starts_with("\t"))) {
            const std::string_view holder = trimmed(line);
            if (!holder.empty())
                holders.emplace_back(holder);
        } else if (listed) {
            // The first line that is not indented ends the list, and so does an empty one. Text
            // that net prints further down is not taken for a holder.
            break;
        }
    }
    return listed;
}

// The caller runs rpcGroupMembersCommand for each name returned and hands the answers to
// rpcCheckOutcome under the same spelling, which looks them up by exact text.
std::vector<std::string> rpcGroupsToAsk(const std::vector<std::string>& holders,
                                        const RpcAccount& account)
{
    std::vector<std::string> groups;
    for (const std::string& holder : holders) {
        // Without a backslash, substr yields the whole name. That is why the test below also asks
        // for a backslash: a plain holder called "builtin" is no alias and is still asked about.
        // BUILTIN\Administrators is skipped, HOME\Operators is kept.
        const std::string domain = lower(holder.substr(0, holder.find('\\')));
        if (isAccount(holder, account) || everyLogin(holder) ||
            (holder.find('\\') != std::string::npos &&
             (domain == "builtin" || domain == "nt authority")))
            continue;
        groups.push_back(holder);
    }
    return groups;
}

std::string rpcSettingsProblem(const PcSettings& settings)
{
    if (settings.rpcKerberos)
        return {};
    if (settings.rpcAuth.empty())
        return "the rpc transport needs rpc-auth or rpc-kerberos = yes";
    struct stat info {};
    // No descriptor is wanted, so openRegularFile closes the file again. It fills info from the
    // file it opened, and the mode and owner tests below use that same look. A file this user
    // cannot open is refused here too.
    if (std::string problem = openRegularFile("rpc-auth", settings.rpcAuth, nullptr, &info);
        !problem.empty())
        return problem;
    // One such bit is enough: 0640 is refused for the group's read bit, 0600 passes.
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
    // Check and Abort pass with skip-in-use set, since neither of them turns off a PC that someone
    // is using. Postponing matters only with a countdown above 0; without one there is no time in
    // which to postpone.
    if (settings.skipInUse &&
        (request.action == Action::PowerOff || request.action == Action::Restart))
        return "skip-in-use needs the ssh transport";
    // The people at the PC were promised that they may postpone it.
    if (settings.postpone > 0 && request.countdown > 0 &&
        (request.action == Action::PowerOff || request.action == Action::Restart))
        return "postpone needs the ssh transport";
    return {};
}

Outcome rpcOutcome(const Request& request, const ChildResult& child, int timeLimit)
{
    // A line already filled in by common settles the outcome; the rest is for ends of net that it
    // leaves open.
    Outcome outcome = common(request, child, timeLimit, "net");
    if (!outcome.line.empty())
        return outcome;
    const bool check = request.action == Action::Check;
    // A check's call reaches the PC only through the login, so whatever the
    // PC refuses refuses the login.
    const std::string refused = check ? ": login refused: " : ": refused: ";
    // For a check this wording is not final: rpcCheckOutcome replaces a done status that came
    // without a readable list.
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
    // The order of the table decides, not the order in the output: if several codes appear, the
    // first entry found wins, so the codes for an unreachable PC go before the refusals. The two
    // WERR shutdown codes cannot be confused, because the NO_ in the middle keeps one from being a
    // substring of the other.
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
    // For output without a known code, the reason is the last line that carries any status code,
    // else the last line of all, else the exit status.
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
    // Anything not recognised as a failed connection counts as a refusal by the PC.
    const bool reachable = !contains(child.output, "Unable to find a suitable server") &&
                           !contains(child.output, "Could not connect");
    outcome.line = request.host + (reachable ? refused : ": not reachable: ") + oneLine(reason);
    return outcome;
}

// Looks for proof in steps: a direct holder or a group of every login, then the members of the
// groups asked. "Lacks the right" is said only when no holder was left undecided.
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
            // This pass over all holders comes first, so that a direct match is not overshadowed
            // by a group that gave no answer.
            if (isAccount(holder, account) || everyLogin(holder))
                return {kDone, host + "ready"};
        }
        for (const std::string& group : rpcGroupsToAsk(holders, account)) {
            const auto asked = std::find_if(groups.begin(), groups.end(),
                                            [&](const auto& g) { return g.first == group; });
            // A group that was not asked, or whose call did not start or ran out of time, proves
            // nothing either way. The search goes on, because another group may still show the
            // account.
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
            // With no known user, any holder left could be this login, so a single one is enough
            // to withhold the verdict.
            if (domain == "builtin" || domain == "nt authority" || account.user.empty())
                unknown = true;
        }
        if (unknown)
            return cannot;
        // The wording "this login" comes up only when the list has no holders at all: with an
        // unnamed account, each holder would have set unknown above.
        return {kNotReady, host +
                               (account.user.empty() ? std::string("this login")
                                                     : "the account " + oneLine(account.user)) +
                               " lacks the remote-shutdown right"};
    }
    // Reached when the list call failed or its output had no list. rpcOutcome then explains the
    // failure in the terms of a login.
    Outcome outcome = rpcOutcome(request, rights, timeLimit);
    if (outcome.status == kDone || contains(rights.output, "ACCESS_DENIED")) {
        // Logged in, but the list of the right's holders is not readable.
        return cannot;
    }
    return outcome;
}

} // namespace poweroff
