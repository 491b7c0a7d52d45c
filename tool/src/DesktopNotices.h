// The remote side of the desktop notices of the ssh transport: the sh scripts
// that power off or abort and show a notice in every graphical session of the
// PC, and how their report reads in the results line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace poweroff {

// The name of the remote timer unit (halvern-notice.timer and .service) that
// shows the message again before the power-off (see warningSeconds()).
inline constexpr const char* kNoticeUnit = "halvern-notice";

// text with every '$' doubled: systemd expands $NAME in a unit's command line
// and gives "$$" back as "$", so the doubled text reaches the shell as it was.
std::string systemdEscaped(std::string_view text);

// The words, unquoted, of a power-off that also shows message on the desktops:
//   /bin/sh -c SCRIPT sh TOKEN TIME REMIND MESSAGE [PREFIX ...]
// TIME is shutdown's "now" or "+N"; REMIND the seconds after which the timer
// shows the message again, blank-separated (empty: no timer). The token, the message, the time and
// the prefix are positional parameters of the script, never a part of its
// text, and the script holds no line break, so that any login shell passes it
// through as one quoted word. Once the shutdown returned 0 the script prints
// "halvern-ok TOKEN", before the notices. With reportMac it also reports the
// PC's MAC address, as reportingWords() does (Transports.h). With restart
// the shutdown is -r and the notice says "restart".
// With postpone minutes (not 0) and a countdown, the notice offers to move
// the power-off by that much, at most postponeMax times; the transient
// service halvern-postpone on the PC waits for the choice.
std::vector<std::string> noticePowerOffWords(const std::string& token, const std::string& time,
                                             const std::vector<long>& remindSeconds,
                                             const std::string& message,
                                             const std::vector<std::string>& prefix,
                                             bool reportMac = false, bool restart = false,
                                             int postpone = 0, int postponeMax = 1);

// The shell text, without a line break, that a sleep's or a log off's
// script needs to warn as a power-off does (UserSessions.h): the functions
// notices MODE TITLE BODY [PREFIX ...] (the report lines of noticeReport())
// and halvern_remind TITLE MESSAGE REMIND [PREFIX ...], which sets the
// timer unit kNoticeUnit to show the notice again after each of REMIND's
// seconds, in place of the reminders of an earlier request.
std::string actionNoticeFunctions();

// The shell function halvern_postponed, which prints
// "halvern-postponed TOKEN USER HH:MM" (TOKEN the call's, from $tok) when
// the PC's pending shutdown is one that USER postponed until HH:MM (the
// record in /run/halvern/postponed names the shutdown systemd has
// scheduled); it prints nothing else and returns 0.
std::string postponedFunction();

// What the "halvern-postponed" line of token in output says, as the end of
// a results line: "; Postponed by alice until 22:45"; empty without one. A
// line of another token, or none, is only the PC's words: a login script can
// print anything.
std::string postponedReport(std::string_view output, std::string_view token);

// The same for an abort: cancel, report, stop the timer, replace the shown
// notices by "Shutdown cancelled":  /bin/sh -c SCRIPT sh TOKEN [PREFIX ...]
std::vector<std::string> noticeAbortWords(const std::string& token,
                                          const std::vector<std::string>& prefix);

// What the script's report lines ("halvern-notice shown", ... "halvern-notice
// end") in output say, as the end of a results line:
//   "; message shown in 2 desktop sessions", "; no desktop session",
//   "; message not shown: notify-send missing", ...
// For an abort the notice is the cancellation: "; cancellation shown in ...".
std::string noticeReport(std::string_view output, bool abort);

} // namespace poweroff
