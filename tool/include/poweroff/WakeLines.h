// A wake-up's results line as the program reads it back, once the PC
// answered: what the row of that PC then says (WakeWays.h makes the line).
#pragma once

#include <string>
#include <string_view>

namespace poweroff {

// What a results row says once the PC answered after the wake-up line: "woke
// after broadcast to 255.255.255.255 (3 packets)", "woke after directed
// broadcast to 10.1.2.255 (3 packets)", "woke after relay lab-gw", from the
// sentOutcome() line of one way; the wakeInTurn() line of a list without
// its PC name. Empty for any other line, that of a PC that answered before
// any packet among them (its code, kCodeAlreadyOn, says so).
std::string wokeDetail(std::string_view line);

} // namespace poweroff
