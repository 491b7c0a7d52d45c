// The people at a PC as logind knows them: the remote scripts that leave a PC
// in use on, log its users off or put it to sleep, and how their reports read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

// The remote timer unit of a sleep or log off that waits for its countdown.
inline constexpr const char* kActionUnit = "halvern-action";

// The words, unquoted, that run words only when nobody uses the PC:
//   /bin/sh -c GUARD sh TOKEN IDLE WORDS...
// A user session (graphical or on a terminal, not the login's own, nor a
// login screen) whose logind idle hint is off, or on for less than IDLE
// minutes, keeps the PC on: the guard prints "halvern-skip TOKEN" first,
// then "halvern-inuse USER KIND MINUTES" for each of the first kNamedUsers (KIND
// graphical or terminal, MINUTES -1 while active) and "halvern-inuse-more"
// when there are more, and ends with 0 without running words. Sessions it
// cannot read, while nobody is known to use the PC, leave it on as well:
// "halvern-unread TOKEN". A PC without loginctl is not powered off.
std::vector<std::string> inUseGuardWords(const std::string& token, int idleMinutes,
                                         const std::vector<std::string>& words);

// How many users a skip names at most.
inline constexpr int kNamedUsers = 5;

// Whether output holds the guard's "halvern-skip TOKEN" line; who then names
// the users: "alice (graphical, idle 2 min), bob (terminal, active)", and
// ", and others" after the first kNamedUsers.
bool skippedInUse(std::string_view output, std::string_view token, std::string& who);

// Whether output holds the guard's "halvern-unread TOKEN" line.
bool inUseUnread(std::string_view output, std::string_view token);

// What a sleep or a log off shows the people at the PC, as a power-off
// does (DesktopNotices.h): its message at once, in every desktop session,
// and again after each of remindSeconds (see warningSeconds()), titled
// "Halvern: sleep at 21:05" ("Halvern: log off now").
struct ActionNotice {
    std::vector<long> remindSeconds;
    std::string message;
};

// The words, unquoted, of a log off of every user session (graphical or on a
// terminal, not the login's own) after seconds (0: now):
//   /bin/sh -c SCRIPT sh TOKEN SECONDS REMIND MESSAGE [PREFIX ...]
// Now, loginctl terminate-session ends them and the script prints
// "halvern-ok TOKEN" and "halvern-logoff COUNT"; later, systemd-run starts
// the timer unit halvern-action, whose service ends the sessions there are
// then, and the report follows the timer's start. With a notice (else
// REMIND and MESSAGE are empty), the notice follows the report, with the
// reminder timer; going now, it comes first, and is taken back when the
// log off fails.
std::vector<std::string> logOffWords(const std::string& token, long seconds,
                                     const ActionNotice* notice,
                                     const std::vector<std::string>& prefix);

// The same for a sleep (systemctl suspend), now or by the timer unit:
//   /bin/sh -c SCRIPT sh TOKEN SECONDS REMIND MESSAGE [PREFIX ...]
std::vector<std::string> sleepWords(const std::string& token, long seconds,
                                    const ActionNotice* notice,
                                    const std::vector<std::string>& prefix);

// "; 2 sessions ended", "; no user session", from a log off's report.
std::string logOffReport(std::string_view output);

} // namespace poweroff
