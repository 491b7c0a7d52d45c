// How the ssh transport's child's end reads as a results line: the PC's
// report of its acceptance with the call's token (whatever became of the
// connection after it), ssh's own words, and the steps of a check.
#pragma once

#include "Answers.h"
#include "Arguments.h"
#include "poweroff/ChildRunner.h"
#include "poweroff/Settings.h"

#include <string>
#include <string_view>

namespace poweroff {

// Whether output holds the line "halvern-ok TOKEN" of this token, as a line
// of its own. An empty token is never reported.
bool acceptanceReported(std::string_view output, std::string_view token);

// How a power-off or restart with a postpone setting went, as the end of its
// results line: "; postponing offered", or why not ("; postponing not
// offered: no message"); empty without the setting.
std::string postponeReport(const Request& request, const PcSettings& settings,
                           std::string_view output);

// An ssh power-off or abort. With the report of token in the output the PC
// accepted, whatever became of the connection after it: the line says when
// it closed or stayed silent until the time limit, and what else the PC said
// (its own report lines aside). Without the report it is never accepted,
// whatever ssh's status: an exit 0 is a failure that says no acceptance
// report came back; other statuses say what ssh or the PC said. With notices, a done power-off or
// abort also tells what became of the notice. guarded: the request ran inside the in-use guard
// (sshInUseGuard()), whose answer must be the PC's acceptance or its skip: an end without either is
// a failure, whatever ssh's status.
Outcome sshOutcome(const Request& request, const ChildResult& child, int timeLimit, bool notices,
                   const std::string& token, bool guarded = false);
// A check over ssh: "ready" (kDone), "sudo needs a password for shutdown",
// "power-off needs authentication", ... (kNotReady), "logged in; readiness
// unproven: ..." (kUnproven), "login refused: ...", "not reachable: ..." (kFailed).
// Only the report lines of token count, and only those of the branch the
// tool's own settings chose (sudo, another prefix, none).
Outcome sshCheckOutcome(const Request& request, const PcSettings& settings,
                        const ChildResult& child, const std::string& token);
// How an ssh request of the tool's ended, whoever ran its ssh (the tool, or
// Ansible for the tool's remote command): a check as sshCheckOutcome() reads
// it, anything else as sshOutcome() with the postpone report of a done
// power-off or restart.
Outcome sshRequestOutcome(const Request& request, const PcSettings& settings,
                          const ChildResult& child, const std::string& token);
} // namespace poweroff
