// What Halvern's callback in ansible-playbook (halvern_events) says, line by
// line, and how one host's event reads as the outcome that the shutdown tool
// gives for the same answer of the PC: the tool's own reading, never a copy.
#pragma once

#include "Arguments.h"
#include "SshAnswers.h"
#include "Transports.h"
#include "poweroff/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct AnsibleEvent {
    enum class Kind {
        None,        // not a line of this call's callback
        Play,        // a play starts: hosts are its hosts, when Ansible told them
        Ok,          // a host's task ended with status 0
        Failed,      // a host's task failed: with rc, the remote command's status
        Unreachable, // ssh ended with 255 (Ansible's UNREACHABLE)
        Skipped,     // a host the play left alone
        End,         // the play's recap: the call is over
    };
    Kind kind = Kind::None;
    QString host;
    std::optional<QStringList> hosts;
    std::optional<int> rc;
    // The texts as Ansible had them, back in the PC's bytes.
    QByteArray out;
    QByteArray err;
    QByteArray msg;
};

namespace AnsibleEvents {

// The longest line read; the callback keeps a PC's answer to 128 KiB, which
// JSON's escapes can make six times as long.
inline constexpr qsizetype kMaxLineBytes = 1024 * 1024;

// One line of the callback's output: an event when it is a JSON object with
// this call's mark, Kind::None for any other line.
AnsibleEvent read(const QByteArray& line, const QByteArray& mark);

// What ssh did for a host's event of the command playbook, as the tool's
// child runner would have seen it: its status (255 when unreachable), the
// PC's answer and ssh's own words, and whether Halvern's ssh ended it at the
// PC's time limit (a last line with the mark). Nothing for an event without
// an ssh of its own (a task that Ansible itself failed, without rc).
std::optional<poweroff::ChildResult> childOf(const AnsibleEvent& event, const QByteArray& mark);

// The tool's exit status and results line for request's PC from its event
// (request.host is the PC's name): the tool's reading of the same ssh end,
// and for a task that Ansible failed by itself "PC: failed: Ansible: MSG".
poweroff::Outcome outcomeOf(const AnsibleEvent& event, const poweroff::Request& request,
                            const poweroff::PcSettings& settings, const std::string& token,
                            const QByteArray& mark);

} // namespace AnsibleEvents
