// The remote MAC report, the neighbour table and the names that lead to it.
#include "MacLearning.h"

#include "Transports.h"
#include "poweroff/ChildRunner.h"
#include "poweroff/InputChecks.h"
#include "poweroff/RegularFiles.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <system_error>

namespace poweroff {

namespace {

// Reads the interface name from ip's words ("... dev eth0 src ..."), refuses
// a name that could leave /sys/class/net, and reads its address with the
// shell's own read; then ip's own lines of that interface's IPv4 addresses,
// each as a line "halvern-addr ...". set -f keeps ip's words from being
// taken as patterns.
const char* const kReportFunction =
    "halvern_mac() { a=${SSH_CLIENT%% *}; case $a in \"\"|-*) return 0 ;; esac; "
    "command -v ip >/dev/null 2>&1 || return 0; "
    "set -f; set -- $(ip route get \"$a\" </dev/null 2>/dev/null); set +f; "
    "d=; while [ $# -gt 1 ]; do if [ \"$1\" = dev ]; then d=$2; break; fi; shift; done; "
    "case $d in \"\"|.|..|*/*) return 0 ;; esac; "
    "m=; { read -r m <\"/sys/class/net/$d/address\"; } 2>/dev/null; "
    "[ -n \"$m\" ] && { printf 'halvern-mac %s %s\\n' \"$d\" \"$m\"; "
    "ip -o -4 addr show dev \"$d\" </dev/null 2>/dev/null | "
    "while IFS= read -r l; do printf 'halvern-addr %s\\n' \"$l\"; done; }; return 0; }";

// ssh -G contacts nothing; it only reads its configuration.
constexpr std::chrono::seconds kResolveLimit(5);

// Both marks must match what the printf calls in kReportFunction write, trailing space included.
// The space keeps a longer word with the same beginning from passing as a mark.
constexpr std::string_view kReportMark = "halvern-mac ";
constexpr std::string_view kAddressMark = "halvern-addr ";

// A carriage return separates words like a blank does, so one left at the end of a line never
// sticks to the last word. Runs of separators give no empty words. The views point into the text
// behind line and are valid only as long as it is.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        if (end > i)
            result.push_back(line.substr(i, end - i));
        i = end;
    }
    return result;
}

// A hex number as the table writes it: 0x2.
bool hexNumber(std::string_view text, unsigned long& value)
{
    // One to eight digits must follow 0x: a bare "0x" is refused, and eight digits fit in 32 bits,
    // so value cannot overflow in the loop. For 0x1a it goes from 0 to 1 to 1 * 16 + 10 = 26.
    if (text.size() < 3 || text.size() > 10 || text.substr(0, 2) != "0x")
        return false;
    value = 0;
    for (const char c : text.substr(2)) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return true;
}

// Tries the addresses of name in the order ipv4Addresses() gives them; the first with a usable
// entry decides. An unresolved name, a missing or unreadable table and a table without the entry
// all end in nullopt, so the caller cannot tell them apart.
std::optional<MacAddress> fromNeighbours(const PcSettings& settings, const std::string& name)
{
    const std::vector<in_addr> addresses = ipv4Addresses(name);
    if (addresses.empty())
        return std::nullopt;
    // /proc/net/arp says it is a regular file of size 0; it is read to its end.
    const FileText table =
        readRegularFile("wol-neighbour-table", settings.wolNeighbourTable, 1024 * 1024);
    if (!table.problem.empty() || table.missing)
        return std::nullopt;
    for (const in_addr& address : addresses) {
        if (const std::optional<MacAddress> mac = neighbourMac(table.text, address))
            return mac;
    }
    return std::nullopt;
}

} // namespace

std::string macReportFunction()
{
    return kReportFunction;
}

std::optional<MacAddress> reportedMac(std::string_view output)
{
    // Each accepted line overwrites found, so the last one wins. A line with other than two words,
    // or with an address that macProblem() refuses, leaves an earlier find in place.
    std::optional<MacAddress> found;
    for (const std::string_view line : splitLines(output)) {
        if (!line.starts_with(kReportMark))
            continue;
        const std::vector<std::string_view> w = words(line.substr(kReportMark.size()));
        MacAddress mac{};
        if (w.size() == 2 && macProblem(w[1], &mac).empty())
            found = mac;
    }
    return found;
}

std::optional<Ipv4Net> interfaceNet(std::string_view ipLines, std::string_view interface)
{
    std::optional<Ipv4Net> found;
    // "2: eth0    inet 10.1.2.7/24 brd 10.1.2.255 scope global dynamic eth0\ ..."
    for (const std::string_view line : splitLines(ipLines)) {
        const std::vector<std::string_view> w = words(line);
        if (w.size() < 4 || !w[0].ends_with(':') || w[2] != "inet")
            continue;
        // ip writes some interfaces with the one they sit on, as in eth0@if5; only the part before
        // '@' is compared, here eth0.
        std::string_view name = w[1];
        if (const std::size_t at = name.find('@'); at != std::string_view::npos)
            name = name.substr(0, at);
        if (name != interface)
            continue;
        bool secondary = false, global = true;
        for (std::size_t i = 4; i < w.size() && !w[i].starts_with("valid_lft"); ++i) {
            secondary = secondary || w[i] == "secondary";
            if (w[i] == "scope" && i + 1 < w.size())
                global = w[i + 1] == "global";
        }
        Ipv4Net net;
        if (secondary || !global || !ipv4NetProblem(w[3], &net).empty())
            continue;
        // The first fitting line is kept, but the loop runs on; later ones change nothing.
        if (!found)
            found = net;
    }
    return found;
}

std::optional<Ipv4Net> reportedNet(std::string_view output)
{
    std::string interface;
    std::string ipLines;
    for (const std::string_view line : splitLines(output)) {
        if (line.starts_with(kReportMark)) {
            // A report line that is refused empties interface, so the address lines after it are
            // skipped rather than credited to the interface of an earlier report.
            const std::vector<std::string_view> w = words(line.substr(kReportMark.size()));
            // Only the lines after the last MAC report belong to it.
            interface = w.size() == 2 && macProblem(w[1]).empty() ? std::string(w[0]) : "";
            ipLines.clear();
        } else if (line.starts_with(kAddressMark) && !interface.empty()) {
            ipLines += line.substr(kAddressMark.size());
            ipLines += '\n';
        }
    }
    if (interface.empty())
        return std::nullopt;
    return interfaceNet(ipLines, interface);
}

std::optional<MacAddress> neighbourMac(std::string_view table, const in_addr& address)
{
    // The table is compared as text, so the address is first brought into the plain dotted form in
    // which the table writes it.
    char wanted[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, wanted, sizeof wanted))
        return std::nullopt;
    std::optional<MacAddress> found;
    // IP address, HW type, Flags, HW address, Mask, Device; the first line
    // names the columns.
    for (const std::string_view line : splitLines(table)) {
        const std::vector<std::string_view> w = words(line);
        unsigned long type = 0, flags = 0;
        MacAddress mac{};
        // The flags are bits, so 0x2 is tested with & and not with ==: 0x6, complete and
        // permanent, passes, while 0x0, an entry still without an answer, does not. The column
        // titles fail at w[0]. Once found is set, the remaining lines are skipped, so the first
        // match wins.
        if (found || w.size() < 4 || w[0] != wanted || !hexNumber(w[1], type) ||
            !hexNumber(w[2], flags) || type != 0x1 || !(flags & 0x2) ||
            !macProblem(w[3], &mac).empty())
            continue;
        found = mac;
    }
    return found;
}

std::vector<in_addr> ipv4Addresses(const std::string& name)
{
    in_addr literal{};
    // A dotted address is answered here and never reaches the resolver.
    if (inet_pton(AF_INET, name.c_str(), &literal) == 1)
        return {literal};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // With one socket type asked for, getaddrinfo() does not repeat an address for stream,
    // datagram and raw sockets.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (name.empty() || name.front() == '-' ||
        getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0)
        return {};
    std::vector<in_addr> result;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in))
            result.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
    }
    freeaddrinfo(list);
    return result;
}

// Used by ResolveBeside and by learnMac() alike, so that the same question is asked whether ssh -G
// runs beside the power-off or after it.
std::vector<std::string> sshResolveCommand(const Request& request, const PcSettings& settings)
{
    std::vector<std::string> argv{"ssh", "-G", "-T"};
    appendSshTarget(argv, request.host, settings);
    return argv;
}

// m_argv is complete before the thread starts. From then on the thread alone writes m_result, and
// no other member function may read it before a join. The thread holds this, which is why the
// object can be neither copied nor assigned.
ResolveBeside::ResolveBeside(const Request& request, const PcSettings& settings)
    : m_argv(sshResolveCommand(request, settings))
{
    try {
        m_thread = std::thread([this] { m_result = runChild(m_argv, kResolveLimit); });
        m_started = true;
    } catch (const std::system_error&) {
        // No thread: result() runs ssh -G when it is asked.
    }
}

ResolveBeside::~ResolveBeside()
{
    // Destroying a std::thread that is still joinable ends the program, and the thread still uses
    // m_argv and m_result, so the join has to come before the members go.
    if (m_thread.joinable())
        m_thread.join();
}

ChildResult ResolveBeside::result()
{
    if (!m_started)
        return runChild(m_argv, kResolveLimit);
    // The join is what makes reading m_result valid. A second call finds nothing to join and
    // returns the same answer, whereas without a thread every call runs ssh -G anew.
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

SshTarget sshTarget(std::string_view output)
{
    SshTarget target;
    for (const std::string_view line : splitLines(output)) {
        const std::vector<std::string_view> w = words(line);
        if (w.size() < 2)
            continue;
        // The first hostname line counts. A proxycommand usually has several words, so only its
        // first value is looked at; "none" there means that no proxy is used.
        if (w[0] == "hostname" && w.size() == 2 && target.hostName.empty())
            target.hostName = std::string(w[1]);
        else if ((w[0] == "proxyjump" || w[0] == "proxycommand") && w[1] != "none")
            target.proxied = true;
    }
    return target;
}

LearnedMac learnMac(const Request& request, const PcSettings& settings, std::string_view output,
                    ResolveBeside* beside)
{
    LearnedMac learned;
    std::string name;
    // The PC's own report comes first, and it alone can fill net. Without it, ssh -G has to name
    // the host before the neighbour table can be asked. Every early return hands back learned with
    // found still false.
    if (settings.transport == Transport::Ssh) {
        if (const std::optional<MacAddress> mac = reportedMac(output)) {
            learned.found = true;
            learned.mac = *mac;
            learned.net = reportedNet(output);
            learned.source = "the PC";
            return learned;
        }
        const ChildResult resolved =
            beside ? beside->result()
                   : runChild(sshResolveCommand(request, settings), kResolveLimit);
        if (!resolved.started || resolved.timedOut || resolved.exitCode != 0)
            return learned;
        const SshTarget target = sshTarget(resolved.output);
        // Behind a proxy this machine does not talk to the PC directly, so an entry found under
        // that address could belong to another machine.
        if (target.proxied)
            return learned;
        name = target.hostName;
    } else if (settings.transport == Transport::Rpc) {
        name = settings.rpcAddress.empty() ? request.host : settings.rpcAddress;
    }
    // Also the way out for any transport other than Ssh and Rpc, which leaves name empty.
    if (name.empty())
        return learned;
    if (const std::optional<MacAddress> mac = fromNeighbours(settings, name)) {
        learned.found = true;
        learned.mac = *mac;
        learned.source = "the neighbour table";
    }
    return learned;
}

} // namespace poweroff
