// What each transport starts for a request, and how its child's end reads
// as a results line: ssh (SshCommands.h, SshAnswers.h), rpc (RpcTransport.h),
// the dry run, and what they share (Answers.h), all reached through here.
#pragma once

#include "Answers.h"
#include "Arguments.h"
#include "RpcTransport.h"
#include "SshAnswers.h"
#include "SshCommands.h"

#include <string>

namespace poweroff {

// How ssh sends a countdown: whole minutes, rounded up.
long minutesUp(long seconds);

// Samba's net cannot send a countdown of 0 (it sends its default of 20 s),
// so the shortest it can really send is 1.
long rpcCountdown(long seconds);

// "power-off in 45 s", "power-off in 2 min", "power-off now", "abort",
// "restart in 5 min", "sleep now", "log off now", as the transport really
// sends it.
std::string actionText(const Request& request, Transport transport);

// A dry run's outcome: what would have been sent, and that nothing was
// contacted.
Outcome dryRunOutcome(const Request& request);

} // namespace poweroff
