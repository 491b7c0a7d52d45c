// Learning a PC's MAC address after a power-off it accepted: from the PC's own
// report over ssh, else from this machine's neighbour (ARP) table, whose
// address over ssh comes from ssh -G, run beside the power-off.
#pragma once

#include "Arguments.h"
#include "poweroff/ChildRunner.h"
#include "poweroff/Ipv4Net.h"
#include "poweroff/MacAddress.h"
#include "poweroff/Settings.h"

#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace poweroff {

// The sh function halvern_mac, without a line break, that the remote side of
// an ssh power-off runs: it prints "halvern-mac IFACE MAC" for the interface
// of the route back to the address in $SSH_CLIENT (ip route get ADDRESS, then
// /sys/class/net/IFACE/address), and nothing when it cannot tell. It only
// reads, needs no root, and always succeeds. The scripts of the power-off
// run it (see reportingWords() in SshCommands.h and DesktopNotices.h).
std::string macReportFunction();

// The MAC of the last report line in output whose address the checks accept.
std::optional<MacAddress> reportedMac(std::string_view output);

// The address and prefix of interface in lines of "ip -o addr" (or "ip -o -4
// addr show dev IFACE"): its first primary IPv4 address of global scope.
std::optional<Ipv4Net> interfaceNet(std::string_view ipLines, std::string_view interface);

// The address and prefix that the PC reported ("halvern-addr" lines of ip's
// output) for the interface of its last accepted MAC report line.
std::optional<Ipv4Net> reportedNet(std::string_view output);

// The MAC of address in the text of /proc/net/arp: a complete (flag 0x2)
// Ethernet (type 0x1) entry whose address the checks accept.
std::optional<MacAddress> neighbourMac(std::string_view table, const in_addr& address);

// The IPv4 addresses of name: a dotted address as it is, else the resolver's.
std::vector<in_addr> ipv4Addresses(const std::string& name);

// ssh -G -T [-F FILE] [-l USER] -- PC: the client's own view of the host it
// connects to for PC, with nothing contacted.
std::vector<std::string> sshResolveCommand(const Request& request, const PcSettings& settings);

struct SshTarget {
    std::string hostName; // empty when ssh -G named none
    bool proxied = false; // through ProxyJump or ProxyCommand: not a neighbour
};

// What the output of ssh -G says of the host it connects to.
SshTarget sshTarget(std::string_view output);

// The local step of learning over ssh, ssh -G, beside the power-off rather
// than after it: started on a thread of its own as the power-off's session
// starts, it is done long before the session ends, so that the neighbour
// table is read without waiting for it. It only reads ssh's configuration and
// contacts nothing, so that it costs nothing the PC would see when its own
// report makes it needless.
class ResolveBeside {
public:
    ResolveBeside(const Request& request, const PcSettings& settings);
    ~ResolveBeside(); // waits for the ssh -G it started
    ResolveBeside(const ResolveBeside&) = delete;
    ResolveBeside& operator=(const ResolveBeside&) = delete;

    // What ssh -G answered: the one started beside, once it ended; else (no
    // thread could be started) one run now.
    ChildResult result();

private:
    std::vector<std::string> m_argv;
    bool m_started = false;
    std::thread m_thread;
    ChildResult m_result;
};

struct LearnedMac {
    bool found = false;
    MacAddress mac{};
    std::optional<Ipv4Net> net; // from the PC's report only
    std::string source;         // "the PC" or "the neighbour table"
};

// After an accepted power-off of request's PC: over ssh, the PC's own report
// in output; else the neighbour table's entry for the address the transport
// reached (ssh: the HostName of ssh -G, from beside when given, rpc:
// rpc-address or the PC name).
LearnedMac learnMac(const Request& request, const PcSettings& settings, std::string_view output,
                    ResolveBeside* beside = nullptr);

} // namespace poweroff
