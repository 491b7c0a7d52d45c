// A PC's MAC address as a Wake-on-LAN packet needs it: read strictly from the
// forms people copy from ip, ipconfig and switches, written in one form.
#pragma once

#include "poweroff/InputChecks.h"

#include <array>
#include <string>
#include <string_view>

namespace poweroff {

using MacAddress = std::array<unsigned char, 6>;

// Why text is refused as a PC's MAC address, or nothing when it is
// accepted; then *mac (when given) holds it. Accepted: aa:bb:cc:dd:ee:ff,
// AA-BB-CC-DD-EE-FF and aabb.ccdd.eeff, in either case, nothing around them.
// Refused: another shape or length, a character that is not a hex digit, and
// the addresses no PC has: all zero, the broadcast address and group
// (multicast) addresses.
InputProblem macProblem(std::string_view text, MacAddress* mac = nullptr);

// aa:bb:cc:dd:ee:ff, lower case: the one form the tool writes.
std::string macText(const MacAddress& mac);

} // namespace poweroff
