// The ways a wake-up reaches a PC (wol-method): which address each sends to,
// the relay over ssh, and a list tried in order until the PC answers.
#pragma once

#include "Arguments.h"
#include "Transports.h"
#include "poweroff/ChildRunner.h"
#include "poweroff/MacsFile.h"
#include "poweroff/Settings.h"
#include "poweroff/WakeLines.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

// One way as it is tried for one PC.
struct PlannedWay {
    WakeWay way = WakeWay::Broadcast;
    std::string address; // where the packets go; for a relay, the relay host
    // "broadcast to 255.255.255.255", "directed broadcast to 10.1.2.255",
    // "unicast to 10.1.2.7", "relay lab-gw"
    std::string text;
};

struct WakePlan {
    std::vector<PlannedWay> ways;
    std::string problem; // why the settings make no sense for this PC; no ways then
};

// The ways of wol-method for host, whose macs.ini entry is entry. A directed
// way needs wol-subnet or the PC's learned ADDRESS/PREFIX, a unicast way the
// PC's address (learned, else its name resolved) and, with wol-subnet, one
// inside it; a relay needs wol-relay and usable ssh settings.
WakePlan planWake(const PcSettings& settings, const std::string& host, const MacEntry& entry);

// The relay's ssh command: this PC's ssh options and ssh-config, the relay
// host after "--", and a script that sends wol-count packets for mac to the
// limited broadcast at wol-port with the first of wakeonlan, etherwake and
// python3 that the relay has, and prints "halvern-relay TOKEN sent TOOL",
// "halvern-relay TOKEN failed TOOL" or "halvern-relay TOKEN none", token a
// token of the call (newReportToken()).
// The relay's script alone: /bin/sh -c SCRIPT sh TOKEN MAC COUNT GAP PORT.
std::string relayScript();

std::vector<std::string> relayCommand(const PcSettings& settings, const std::string& relay,
                                      const MacAddress& mac, const std::string& token);

struct WayResult {
    bool sent = false;
    int status = 1;   // 0 sent, 1 not sent, 2 the settings cannot be used
    std::string what; // sent: "3 packets", "3 packets with wakeonlan"; else why not
};

// What the relay's ssh child did: sent only with this call's report of one
// of the three tools and ssh's success; other report lines are the relay's
// words.
WayResult relayResult(const std::string& relay, const ChildResult& child, int count, int timeLimit,
                      const std::string& token);

// Sends the packets of one way (the relay through runChild()).
WayResult sendWay(const PcSettings& settings, const PlannedWay& way, const MacAddress& mac);

// "lab07: wake-up sent (3 packets to 255.255.255.255:9)" as before for the
// broadcast, "lab07: wake-up sent (directed broadcast to 10.1.2.255: 3
// packets to 10.1.2.255:9)", "lab07: wake-up sent (relay lab-gw: 3 packets
// with wakeonlan)".
Outcome sentOutcome(const Request& request, const PcSettings& settings, const PlannedWay& way,
                    const WayResult& result);

// The wake-up's line of a PC that answered its check before any packet:
// "lab07: already on (it answered before any wake-up packet)", status 0.
inline constexpr const char* kAlreadyOn = "already on (it answered before any wake-up packet)";

// What a list of ways needs besides the packets.
struct WakeSteps {
    std::function<WayResult(const PlannedWay&)> send;
    std::function<bool()> awake; // today's check: the PC answers its login
    std::function<void(int seconds)> sleep;
};

// The ways in order, each given its share of waitSeconds: its packets, then
// the check every checkSeconds (the last within its share) until the PC is
// awake. Status 0 "lab07: woke after directed broadcast to 10.1.2.255 (3
// packets)" or "lab07: woke after relay lab-gw"; else status 1 "lab07: did
// not wake: WAY: WHAT; ..." with every way and what it did.
Outcome wakeInTurn(const Request& request, const std::vector<PlannedWay>& ways, int waitSeconds,
                   const WakeSteps& steps, int checkSeconds = 15);

} // namespace poweroff
