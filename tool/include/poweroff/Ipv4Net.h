// An IPv4 address with its prefix length, as "10.1.2.7/24": where a PC sits,
// and the subnet broadcast a directed wake-up goes to.
#pragma once

#include "poweroff/InputChecks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace poweroff {

struct Ipv4Net {
    std::uint32_t address = 0; // host byte order
    int prefix = 0;            // 1 to 30: a subnet with a broadcast of its own
    friend bool operator==(const Ipv4Net&, const Ipv4Net&) = default;
};

// "10.1.2.7" as the address in host byte order; nothing for anything else
// (names, leading zeros, fewer than four numbers).
std::optional<std::uint32_t> ipv4Address(std::string_view text);

// "10.1.2.7"
std::string ipv4Text(std::uint32_t address);

// Why text is no ADDRESS/PREFIX that a wake-up can use, or nothing:
// the prefix must leave a subnet with a broadcast of its own (1 to 30), and
// the address may be neither 0.0.0.0, a multicast or class E address, nor
// its subnet's broadcast. With net, the value read.
InputProblem ipv4NetProblem(std::string_view text, Ipv4Net* net = nullptr);

// "10.1.2.7/24"
std::string ipv4NetText(const Ipv4Net& net);

// The subnet broadcast: every host bit set (10.1.2.255 for 10.1.2.7/24).
std::uint32_t subnetBroadcast(const Ipv4Net& net);

// Whether address lies in net's subnet.
bool inSubnet(const Ipv4Net& net, std::uint32_t address);

} // namespace poweroff
