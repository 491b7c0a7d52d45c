// What the transports share: how each sends a countdown, the action as it
// is really sent, and the dry run, which contacts nothing.
#include "Transports.h"

namespace poweroff {

// Adding 59 before the integer division rounds up: 60 s gives 119 / 60 = 1 minute, 61 s gives 120
// / 60 = 2, and 0 stays 0.
long minutesUp(long seconds)
{
    return (seconds + 59) / 60;
}

long rpcCountdown(long seconds)
{
    return seconds == 0 ? 1 : seconds;
}

std::string actionText(const Request& request, Transport transport)
{
    // These three carry no countdown, so they return before the transport matters.
    if (request.action == Action::Abort)
        return "abort";
    if (request.action == Action::Check)
        return "check";
    if (request.action == Action::Wake)
        return "wake-up";
    // An action that none of the tests names is worded as a power-off.
    const std::string what = request.action == Action::Restart  ? "restart"
                             : request.action == Action::Sleep  ? "sleep"
                             : request.action == Action::LogOff ? "log off"
                                                                : "power-off";
    switch (transport) {
    case Transport::Ssh:
        // Zero needs its own wording here, as it would otherwise read "in 0 min"; 90 s reads "in 2
        // min".
        return request.countdown == 0
                   ? what + " now"
                   : what + " in " + std::to_string(minutesUp(request.countdown)) + " min";
    case Transport::Rpc:
        return what + " in " + std::to_string(rpcCountdown(request.countdown)) + " s";
    case Transport::DryRun:
        // A dry run leaves the switch for the line below, which gives the requested seconds
        // unchanged: 90 stays "in 90 s" and 0 reads "in 0 s".
        break;
    }
    return what + " in " + std::to_string(request.countdown) + " s";
}

Outcome dryRunOutcome(const Request& request)
{
    Outcome outcome;
    outcome.status = 0;
    // A check sends no action that could be recorded, so it gets its own line.
    if (request.action == Action::Check) {
        outcome.line = request.host + ": ready (dry run, nothing contacted)";
        return outcome;
    }
    std::string what = actionText(request, Transport::DryRun);
    if (request.hasMessage)
        what += " with message \"" + request.message + "\"";
    outcome.line = request.host + ": " + what + " recorded (dry run, nothing contacted)";
    return outcome;
}

} // namespace poweroff
