// Reads poweroff.ini: key = value lines, # comments, [glob ...] sections.
#include "poweroff/Settings.h"

#include "poweroff/InputChecks.h"
#include "poweroff/Ipv4Net.h"

#include "poweroff/RegularFiles.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fnmatch.h>
#include <net/if.h>

namespace poweroff {

namespace {

// On refusal value keeps what it had, so a setting is not half changed by a bad number.
bool readNumber(std::string_view text, int low, int high, int& value)
{
    long result = 0;
    if (!readDecimal(text, low, high, result))
        return false;
    value = static_cast<int>(result);
    return true;
}

// Splits at blanks and tabs only. Quotes and backslashes have no special meaning, so no word can
// contain a blank.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        // Blanks at the end of the text leave end equal to i, and no empty word is added: "a  b "
        // gives a and b.
        if (end > i)
            result.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return result;
}

// An empty path stays empty, so that a key such as ssh-config can be cleared and does not turn
// into the folder itself. With the folder /etc/p, keys/a becomes /etc/p/keys/a.
std::string resolved(std::string_view path, const std::string& folder)
{
    if (path.empty() || path.front() == '/')
        return std::string(path);
    return folder + "/" + std::string(path);
}

// A user name that ssh cannot take for an option and the remote side cannot
// take for anything but a name.
bool plainUser(std::string_view user)
{
    if (user.empty() || user.front() == '-')
        return false;
    for (const unsigned char c : user) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return false;
    }
    return true;
}

// An interface name as the kernel takes it: at most 15 bytes, no '/', no
// blank, not "." or "..".
bool interfaceName(std::string_view name)
{
    // IFNAMSIZ counts the closing NUL, hence >= and not >.
    if (name.empty() || name.size() >= IFNAMSIZ || name == "." || name == "..")
        return false;
    for (const unsigned char c : name) {
        if (c <= 0x20 || c == '/' || c == ':' || c >= 0x7F)
            return false;
    }
    return true;
}

// The options of ansible-playbook that Halvern gives itself: its inventory,
// its extra vars, the hosts and their number at once.
std::string ansibleArgsProblem(const std::vector<std::string>& args)
{
    static const char* const own[] = {"-i",      "--inventory",  "--inventory-file",
                                      "-e",      "--extra-vars", "-l",
                                      "--limit", "-f",           "--forks"};
    // An option can come as a word of its own, with its value in the next word, or joined to its
    // value. A two-character name is joined directly, as in -f10; a long one needs the equals
    // sign, as in --forks=10. A longer option that merely starts the same, such as --limit-x, is
    // let through.
    for (const std::string& arg : args) {
        for (const char* option : own) {
            const std::string_view name(option);
            const bool joined = name.size() == 2 ? arg.size() > 2 && arg.starts_with(name)
                                                 : arg.starts_with(std::string(name) + "=");
            if (arg == name || joined)
                return "ansible-args must not hold " + std::string(name) +
                       ": Halvern sets it itself";
        }
    }
    return {};
}

// Applies one key to settings; returns why it is refused, or an empty text.
std::string apply(PcSettings& settings, const std::string& key, std::string_view value,
                  const std::string& folder)
{
    // Key must arrive in lower case. settingsFor calls this twice for a line that counts, first on
    // a scratch object and later on the real settings, so a verdict may depend only on key, value
    // and folder, never on what settings already holds. A new key needs its branch here, or the
    // whole file is refused as soon as it is used.
    if (key == "transport") {
        if (value == "ssh")
            settings.transport = Transport::Ssh;
        else if (value == "rpc")
            settings.transport = Transport::Rpc;
        else if (value == "dry-run")
            settings.transport = Transport::DryRun;
        else
            return "transport must be ssh, rpc or dry-run";
    } else if (key == "time-limit") {
        // readNumber stores straight into the field, so there is no assignment after the test.
        if (!readNumber(value, 1, 3600, settings.timeLimit))
            return "time-limit must be 1 to 3600 seconds";
    } else if (key == "log") {
        if (value.empty())
            return "log needs a file name";
        settings.log = resolved(value, folder);
    } else if (key == "ssh-config") {
        settings.sshConfig = resolved(value, folder);
    } else if (key == "ssh-user") {
        // Empty is allowed and clears a name given in the defaults; wol-interface and rpc-address
        // work the same way.
        if (!value.empty() && !plainUser(value))
            return "ssh-user must be a plain user name";
        settings.sshUser = std::string(value);
    } else if (key == "ssh-prefix") {
        settings.sshPrefix = words(value);
    } else if (key == "ssh-connect-timeout") {
        if (!readNumber(value, 1, 3600, settings.sshConnectTimeout))
            return "ssh-connect-timeout must be 1 to 3600 seconds";
    } else if (key == "ssh-notify") {
        if (value == "yes")
            settings.sshNotify = true;
        else if (value == "no")
            settings.sshNotify = false;
        else
            return "ssh-notify must be yes or no";
    } else if (key == "skip-in-use") {
        if (value == "yes")
            settings.skipInUse = true;
        else if (value == "no")
            settings.skipInUse = false;
        else
            return "skip-in-use must be yes or no";
    } else if (key == "in-use-idle") {
        if (!readNumber(value, 1, 1440, settings.inUseIdle))
            return "in-use-idle must be 1 to 1440 minutes";
    } else if (key == "postpone") {
        if (!readNumber(value, 0, 1440, settings.postpone))
            return "postpone must be 0 to 1440 minutes";
    } else if (key == "postpone-max") {
        if (!readNumber(value, 1, 100, settings.postponeMax))
            return "postpone-max must be 1 to 100";
    } else if (key == "rpc-auth") {
        settings.rpcAuth = resolved(value, folder);
    } else if (key == "rpc-kerberos") {
        if (value == "yes")
            settings.rpcKerberos = true;
        else if (value == "no")
            settings.rpcKerberos = false;
        else
            return "rpc-kerberos must be yes or no";
    } else if (key == "rpc-address") {
        // Only the shape is tested here, not whether the text is an address that exists or can be
        // reached.
        if (!value.empty() &&
            (value.front() == '-' || value.find_first_of(" \t") != std::string_view::npos))
            return "rpc-address must be an address";
        settings.rpcAddress = std::string(value);
    } else if (key == "rpc-port") {
        if (!readNumber(value, 1, 65535, settings.rpcPort))
            return "rpc-port must be 1 to 65535";
    } else if (key == "wol-broadcast") {
        in_addr address{};
        // inet_pton wants a closing NUL, which a view into the file's text does not have.
        const std::string text(value);
        // inet_pton takes only the full dotted form with four numbers. The second test refuses
        // 0.0.0.0.
        if (inet_pton(AF_INET, text.c_str(), &address) != 1 || address.s_addr == 0)
            return "wol-broadcast must be an IPv4 address such as 192.168.1.255";
        // Only a broadcast (the limited one, or a subnet's, which reads like
        // any address) or a PC's own address; never a group of listeners.
        if (const std::uint32_t host = ntohl(address.s_addr);
            host >= 0xE0000000u && host != 0xFFFFFFFFu)
            return "wol-broadcast must be a broadcast address, not " + text +
                   " (a multicast or reserved address)";
        settings.wolBroadcast = text;
    } else if (key == "wol-port") {
        if (!readNumber(value, 1, 65535, settings.wolPort))
            return "wol-port must be 1 to 65535";
    } else if (key == "wol-interface") {
        if (!value.empty() && !interfaceName(value))
            return "wol-interface must be an interface name such as eth0";
        settings.wolInterface = std::string(value);
    } else if (key == "wol-count") {
        if (!readNumber(value, 1, 20, settings.wolCount))
            return "wol-count must be 1 to 20 packets";
    } else if (key == "wol-gap") {
        if (!readNumber(value, 0, 5000, settings.wolGap))
            return "wol-gap must be 0 to 5000 milliseconds";
    } else if (key == "wol-wait") {
        if (!readNumber(value, 15, 3600, settings.wolWait))
            return "wol-wait must be 15 to 3600 seconds";
    } else if (key == "wol-learn") {
        if (value == "yes")
            settings.wolLearn = true;
        else if (value == "no")
            settings.wolLearn = false;
        else
            return "wol-learn must be yes or no";
    } else if (key == "wol-neighbour-table") {
        if (value.empty())
            return "wol-neighbour-table needs a file name";
        settings.wolNeighbourTable = resolved(value, folder);
    } else if (key == "wol-method") {
        // The function words its own messages and changes the list only on success.
        if (const std::string why = readWakeMethods(value, settings.wolMethods); !why.empty())
            return why;
    } else if (key == "wol-subnet") {
        if (!value.empty()) {
            Ipv4Net net;
            // The parsed net serves only for the test; the setting keeps the text as written.
            if (const InputProblem why = ipv4NetProblem(value, &net))
                return "wol-subnet must be the PC's subnet such as 10.1.2.0/24: " + why.text();
        }
        settings.wolSubnet = std::string(value);
    } else if (key == "wol-relay") {
        // An empty value skips the host test and means that no relay is set.
        if (const InputProblem why = value.empty() ? InputProblem{} : hostProblem(value))
            return "wol-relay must be a host name: " + why.text();
        settings.wolRelay = std::string(value);
    } else if (key == "engine") {
        if (value == "tool")
            settings.engine = Engine::Tool;
        else if (value == "ansible")
            settings.engine = Engine::Ansible;
        else
            return "engine must be tool or ansible";
    } else if (key == "ansible-forks") {
        if (!readNumber(value, 1, 1000, settings.ansibleForks))
            return "ansible-forks must be 1 to 1000";
    } else if (key == "ansible-inventory") {
        settings.ansibleInventory = resolved(value, folder);
    } else if (key == "ansible-playbook") {
        if (value.empty())
            return "ansible-playbook needs a program";
        // A bare name is looked up in PATH, anything else taken as a path.
        settings.ansiblePlaybook = value.find('/') == std::string_view::npos
                                       ? std::string(value)
                                       : resolved(value, folder);
    } else if (key == "ansible-args") {
        std::vector<std::string> args = words(value);
        // Tested before it is stored, so settings never hold an option that Halvern gives itself.
        if (const std::string why = ansibleArgsProblem(args); !why.empty())
            return why;
        settings.ansibleArgs = std::move(args);
    } else {
        return "unknown key '" + key + "'";
    }
    return {};
}

} // namespace

// Builds the settings for one PC from the text in a single pass. Errors end it at once with the
// line's number in problem, and the settings returned along with it are then incomplete.
SettingsResult settingsFor(std::string_view text, std::string_view host, const std::string& folder)
{
    SettingsResult result;
    // Done before anything can fail, so that a refused file still leaves a full path for the log.
    result.settings.log = resolved(result.settings.log, folder);
    const std::string pc = lower(host);
    // readRegularFile hands over at most one byte more than the limit without complaint, and that
    // extra byte is what this test sees.
    if (text.size() > kMaxSettingsBytes) {
        result.problem = "poweroff.ini is larger than 1 MiB";
        return result;
    }
    // A NUL would cut a value short wherever the text is taken as a C string.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::size_t line =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
        result.problem = "poweroff.ini line " + std::to_string(line) + ": a NUL byte";
        return result;
    }

    // Defaults apply at once; the lines of the first section that matches
    // apply over them at the end, wherever that section stands.
    enum { InDefaults, InChosen, InOther } where = InDefaults;
    // Once a section has matched, later ones are treated as other sections even if they match too.
    // For the host pc07, [pc0*] followed by [pc07] uses only the lines of the first, so the
    // narrower pattern has to stand first.
    bool chosen = false;
    std::vector<std::pair<std::string, std::string>> overrides;
    std::size_t number = 0;
    for (const std::string_view raw : splitLines(text)) {
        const std::string_view line = trimmed(raw);
        ++number;
        // Captures by reference, so the message carries the number of the line being read at the
        // time of the call.
        const auto refused = [&](const std::string& why) {
            result.problem = "poweroff.ini line " + std::to_string(number) + ": " + why;
            return result;
        };
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::vector<std::string> patterns = line.back() == ']'
                                                          ? words(line.substr(1, line.size() - 2))
                                                          : std::vector<std::string>{};
            // Covers both a missing closing bracket and an empty pair of brackets.
            if (patterns.empty())
                return refused("a section is written [PATTERN ...]");
            bool matches = false;
            // Both sides are in lower case, which makes the match ignore case; the patterns are
            // those of the shell, with *, ? and [].
            for (const std::string& pattern : patterns)
                matches = matches || fnmatch(lower(pattern).c_str(), pc.c_str(), 0) == 0;
            where = matches && !chosen ? InChosen : InOther;
            chosen = chosen || matches;
            continue;
        }
        // The first equals sign divides the line, so a value may contain more of them:
        // ansible-args = --tags=off gives the value --tags=off. A # inside a value is part of it,
        // since only one at the start of a line makes a comment.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return refused("expected key = value");
        const std::string key = lower(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        // Each line is checked wherever it stands, also in sections that do
        // not match this PC.
        PcSettings scratch;
        // A mistake in any section is thus found for every PC, not just for those the section is
        // for.
        if (const std::string why = apply(scratch, key, value, folder); !why.empty())
            return refused(why);
        // No section header leads back to InDefaults, so default lines must stand above the first
        // section. The result of apply is not looked at, because the same key and value have just
        // passed.
        if (where == InDefaults)
            apply(result.settings, key, value, folder);
        else if (where == InChosen)
            overrides.emplace_back(key, std::string(value));
    }
    // Applied in the order of the file, so the last of several equal keys wins. A list such as
    // ssh-prefix is replaced, not extended.
    for (const auto& [key, value] : overrides)
        apply(result.settings, key, value, folder);
    return result;
}

SettingsResult readSettingsFile(const std::string& path, std::string_view host,
                                const std::string& folder)
{
    const FileText file = readRegularFile("settings file", path, kMaxSettingsBytes);
    // A missing file is no problem: its text is empty, and settingsFor then returns the built-in
    // defaults.
    if (!file.problem.empty()) {
        SettingsResult result;
        result.settings.log = resolved(result.settings.log, folder);
        result.problem = file.problem;
        return result;
    }
    return settingsFor(file.text, host, folder);
}

// These are the words that the transport key accepts in apply; the two have to change together.
std::string transportName(Transport transport)
{
    switch (transport) {
    case Transport::Ssh:
        return "ssh";
    case Transport::Rpc:
        return "rpc";
    case Transport::DryRun:
        return "dry-run";
    }
    return {};
}

// The names match the words that readWakeMethods reads.
std::string wakeWayName(WakeWay way)
{
    switch (way) {
    case WakeWay::Broadcast:
        return "broadcast";
    case WakeWay::Directed:
        return "directed";
    case WakeWay::Unicast:
        return "unicast";
    case WakeWay::Relay:
        return "relay";
    }
    return {};
}

// Reads a comma-separated list and keeps its order. The new list is built on the side, so ways is
// unchanged when a word is refused.
std::string readWakeMethods(std::string_view value, std::vector<WakeWay>& ways)
{
    const char* const expected =
        "wol-method must be broadcast, directed, unicast or relay, or a list of them such as "
        "directed, relay";
    std::vector<WakeWay> read;
    std::size_t start = 0;
    // The <= lets the loop run once more when the text is empty or ends in a comma. The word is
    // then empty and is refused, so "directed," fails. For "directed, relay" the start goes 0, 9,
    // 16, and 16 is past the size of 15.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos)
            comma = value.size();
        const std::string_view word = trimmed(value.substr(start, comma - start));
        WakeWay way;
        if (word == "broadcast")
            way = WakeWay::Broadcast;
        else if (word == "directed")
            way = WakeWay::Directed;
        else if (word == "unicast")
            way = WakeWay::Unicast;
        else if (word == "relay")
            way = WakeWay::Relay;
        else
            return expected;
        if (std::find(read.begin(), read.end(), way) != read.end())
            return "wol-method names " + std::string(word) + " twice";
        read.push_back(way);
        start = comma + 1;
    }
    ways = std::move(read);
    return {};
}

} // namespace poweroff
