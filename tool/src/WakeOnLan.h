// The wake-up: Wake-on-LAN magic packets over UDP to the broadcast address of
// the PC's settings.
#pragma once

#include "Arguments.h"
#include "Transports.h"
#include "poweroff/MacAddress.h"
#include "poweroff/Settings.h"

#include <array>
#include <string>

namespace poweroff {

// 6 bytes 0xFF, then the MAC 16 times: what a sleeping network card looks for.
using MagicPacket = std::array<unsigned char, 6 + 16 * 6>;
MagicPacket magicPacket(const MacAddress& mac);

// "1 packet", "3 packets"
std::string packets(int count);

struct PacketsSent {
    int status = 1;      // 0 sent, 1 a packet could not be sent, 2 the settings cannot be used
    std::string problem; // for 1 and 2: "10.1.2.255:9: Network is unreachable (after 1 packet)"
};

// Sends wol-count packets to address:wol-port, wol-gap milliseconds apart,
// SO_BROADCAST set and, with wol-interface, bound to it (SO_BINDTODEVICE).
PacketsSent sendMagicPackets(const PcSettings& settings, const std::string& address,
                             const MacAddress& mac);

// Why wol-interface cannot be used: no interface of that name. Empty when it
// is not set or exists.
std::string wakeInterfaceProblem(const PcSettings& settings);

// "3 packets to 255.255.255.255:9", with " on eth0" for wol-interface.
std::string wakeTarget(const PcSettings& settings);

// sendMagicPackets() to wol-broadcast. Status 0 "PC: wake-up sent (3 packets to ...)", 1 when
// a packet could not be sent, 2 when the interface cannot be bound.
Outcome wakeOutcome(const Request& request, const PcSettings& settings, const MacAddress& mac);

// The dry run: checks what wakeOutcome() checks first, sends nothing.
Outcome wakeDryRunOutcome(const Request& request, const PcSettings& settings);

} // namespace poweroff
