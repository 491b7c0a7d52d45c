// The notice scripts run by the remote /bin/sh, and the reading of their report.
#include "DesktopNotices.h"

#include "MacLearning.h"
#include "Transports.h"

namespace poweroff {

namespace {

// Runs as the session's user (through runuser), with the session's bus:
//   $1 runtime folder, $2 session, $3 show|cancel, $4 title, $5 body.
// The id of the shown notice is kept in the user's own runtime folder, so that
// the reminder and the abort replace it instead of piling up beside it; a
// notify-send older than its -p and -r options still shows the notice.
const char* const kUserScript =
    "rt=$1; sid=$2; mode=$3; title=$4; body=$5; "
    "export DBUS_SESSION_BUS_ADDRESS=\"unix:path=$rt/bus\"; "
    "f=\"$rt/halvern-notice-$sid\"; old=; "
    "if [ -f \"$f\" ]; then read -r old <\"$f\"; fi; "
    "case $old in \"\"|*[!0-9]*) set -- ;; *) set -- -r \"$old\" ;; esac; "
    "urgency=critical; if [ \"$mode\" = cancel ]; then urgency=normal; fi; "
    "if id=$(notify-send -p \"$@\" -u \"$urgency\" -a Halvern -- \"$title\" \"$body\" "
    "</dev/null 2>/dev/null); then :; "
    "else notify-send -u \"$urgency\" -a Halvern -- \"$title\" \"$body\" "
    "</dev/null >/dev/null 2>&1 || exit 1; id=; fi; "
    "if [ \"$mode\" = cancel ]; then id=; fi; "
    "printf '%s\\n' \"$id\" 2>/dev/null >\"$f\"; exit 0";

// halvern_desktop SESSION USER: whether the session is a person's on a
// graphical seat (x11 or wayland, class user), not a login screen (class
// greeter, or the account of a display manager).
// notices MODE TITLE BODY [PREFIX ...], as root or through the prefix: one
// report line per such session and one at the end. The loop runs in a
// pipeline's subshell, so it reports instead of counting.
const char* const kNoticesFunction =
    "halvern_desktop() { "
    "case $2 in gdm|Debian-gdm|gdm-greeter|gdm-greeter-*|lightdm|sddm) return 1 ;; esac; "
    "loginctl show-session \"$1\" -p Type -p Class </dev/null 2>/dev/null | { t=; c=; "
    "while IFS= read -r l; do case $l in Type=*) t=${l#Type=} ;; Class=*) c=${l#Class=} ;; "
    "esac; done; "
    "case $t in x11|wayland) ;; *) exit 1 ;; esac; "
    "case $c in user|user-*) exit 0 ;; esac; exit 1; }; }; "
    "notices() { mode=$1; title=$2; body=$3; shift 3; "
    "if ! command -v loginctl >/dev/null 2>&1; then "
    "echo 'halvern-notice missing loginctl'; return 0; fi; "
    "loginctl list-sessions --no-legend </dev/null 2>/dev/null | "
    "while read -r sid uid user rest; do "
    "case $sid in \"\"|*[!A-Za-z0-9]*) continue ;; esac; "
    "case $uid in \"\"|*[!0-9]*) continue ;; esac; "
    "[ -n \"$user\" ] || continue; "
    "halvern_desktop \"$sid\" \"$user\" || continue; "
    "if ! command -v notify-send >/dev/null 2>&1; then "
    "echo 'halvern-notice missing notify-send'; continue; fi; "
    "rt=$(loginctl show-user \"$uid\" -p RuntimePath --value </dev/null 2>/dev/null); "
    "case $rt in /*) ;; *) rt=/run/user/$uid ;; esac; "
    "if \"$@\" runuser -u \"$user\" -- /bin/sh -c \"$u\" sh \"$rt\" \"$sid\" \"$mode\" "
    "\"$title\" \"$body\" </dev/null >/dev/null 2>&1; "
    "then echo 'halvern-notice shown'; else echo 'halvern-notice failed'; fi; "
    "done; echo 'halvern-notice end'; }";

// Stops a timer of an earlier power-off, and the timer of a pending sleep or
// log off (stopping one that does not exist fails quietly). Only a PC with
// systemd-run can have one.
const char* const kStopTimer = "if command -v systemd-run >/dev/null 2>&1; then "
                               "\"$@\" systemctl stop halvern-notice.timer halvern-notice.service "
                               "halvern-action.timer halvern-action.service "
                               "halvern-postpone.service "
                               "</dev/null >/dev/null 2>&1; fi; ";

// Runs as the session's user, with the session's bus:
//   $1 runtime folder, $2 title, $3 body, $4 the action's label.
// Offers the postponement as a notice of its own beside the message, and
// waits until the user chooses it or closes the notice; prints "postpone"
// when chosen.
const char* const kOfferScript =
    "export DBUS_SESSION_BUS_ADDRESS=\"unix:path=$1/bus\"; "
    "exec notify-send \"--action=postpone=$4\" --wait -u critical -a Halvern -- \"$2\" \"$3\" "
    "</dev/null 2>/dev/null";

// The reminders of a power-off at $at (seconds since the epoch), 10, 5 and
// 1 minute before it, by the timer unit whose service runs $HALVERN_REMINDER
// (already escaped for systemd's command line).
const char* const kRemindFunction =
    "remind_at() { now=$(date +%s); ons=; for b in 600 300 60; do "
    "d=$((at - now - b)); [ \"$d\" -gt 0 ] && ons=\"$ons --on-active=${d}s\"; done; "
    "systemctl stop halvern-notice.timer halvern-notice.service </dev/null >/dev/null 2>&1; "
    "[ -n \"$ons\" ] || return 0; "
    "systemd-run --quiet --unit=halvern-notice $ons --timer-property=AccuracySec=1s "
    "\"--setenv=HALVERN_TITLE=$1\" \"--setenv=HALVERN_MESSAGE=$msg\" -- "
    "/bin/sh -c \"$HALVERN_REMINDER\" sh </dev/null >/dev/null 2>&1; }";

std::string functions()
{
    return "u=" + shellQuote(kUserScript) + "; " + kNoticesFunction + "; ";
}

// The transient service halvern-postpone runs this as root while the
// power-off is pending: it offers the postponement in every graphical
// session, and when someone chooses it moves the shutdown by
// $HALVERN_POSTPONE minutes, records who did it until when in
// /run/halvern/postponed (with the time systemd scheduled, so that a record
// of a shutdown since cancelled or replaced is known as stale), sets the
// reminders anew, says so in a notice and offers again, at most
// $HALVERN_POSTPONE_MAX times. It ends when every offer was closed without a
// choice, or with the power-off; stopping it (Abort!, the next run) ends the
// offers.
std::string postponeScript(bool restart)
{
    const std::string what = restart ? "restart" : "power-off";
    const std::string how = restart ? "-r" : "-P";
    return functions() + kRemindFunction + "; o=" + shellQuote(kOfferScript) +
           "; m=$HALVERN_POSTPONE; max=$HALVERN_POSTPONE_MAX; at=$HALVERN_AT; "
           "msg=$HALVERN_MESSAGE; n=0; w=/run/halvern; "
           "case $m$max$at in \"\"|*[!0-9]*) exit 1 ;; esac; "
           "mkdir -p \"$w/offers\" || exit 1; "
           "while [ \"$n\" -lt \"$max\" ]; do "
           "rm -f \"$w/offers/\"*; "
           "title=\"Halvern: " +
           what +
           " at $(date -d \"@$at\" +%H:%M)\"; "
           "loginctl list-sessions --no-legend </dev/null 2>/dev/null | "
           "while read -r sid uid user rest; do "
           "case $sid in \"\"|*[!A-Za-z0-9]*) continue ;; esac; "
           "case $uid in \"\"|*[!0-9]*) continue ;; esac; "
           "case $user in \"\"|*[!A-Za-z0-9._-]*) continue ;; esac; "
           "halvern_desktop \"$sid\" \"$user\" || continue; "
           "rt=$(loginctl show-user \"$uid\" -p RuntimePath --value </dev/null 2>/dev/null); "
           "case $rt in /*) ;; *) rt=/run/user/$uid ;; esac; "
           "printf '%s\\n' \"$user\" >\"$w/offers/$sid.user\"; "
           "runuser -u \"$user\" -- /bin/sh -c \"$o\" sh \"$rt\" \"$title\" "
           "\"You may postpone the " +
           what +
           " by $m min.\" \"Postpone $m min\" "
           "</dev/null >\"$w/offers/$sid.out\" 2>/dev/null & "
           "echo $! >\"$w/offers/$sid.pid\"; "
           "done; "
           // The first choice wins; the offer ends when every notice is gone.
           "who=; while :; do "
           "for f in \"$w/offers/\"*.out; do [ -f \"$f\" ] || continue; a=; read -r a <\"$f\"; "
           "if [ \"$a\" = postpone ]; then read -r who <\"${f%.out}.user\"; break 2; fi; done; "
           "live=; for f in \"$w/offers/\"*.pid; do [ -f \"$f\" ] || continue; p=; read -r p "
           "<\"$f\"; "
           "[ -n \"$p\" ] && kill -0 \"$p\" 2>/dev/null && live=yes; done; "
           "[ -n \"$live\" ] || break; sleep 1; done; "
           "for f in \"$w/offers/\"*.pid; do [ -f \"$f\" ] || continue; p=; read -r p <\"$f\"; "
           "[ -n \"$p\" ] && kill \"$p\" 2>/dev/null; done; "
           "[ -n \"$who\" ] || exit 0; "
           "n=$((n + 1)); at=$((at + m * 60)); now=$(date +%s); left=$(((at - now + 59) / 60)); "
           "[ \"$left\" -ge 1 ] || left=1; "
           "shutdown " +
           how +
           " -- \"+$left\" \"$msg\" </dev/null || exit 1; "
           "until=$(date -d \"@$at\" +%H:%M); s=; g=/run/systemd/shutdown/scheduled; "
           "if [ -r \"$g\" ]; then while IFS='=' read -r k v; do "
           "[ \"$k\" = USEC ] && s=$v; done <\"$g\"; fi; "
           "printf '%s %s %s\\n' \"$who\" \"$until\" \"$s\" >\"$w/postponed\"; "
           "title=\"Halvern: " +
           what +
           " at $until\"; remind_at \"$title\"; "
           "body=\"Postponed by $who until $until\"; "
           "if [ \"$n\" -ge \"$max\" ]; then body=\"$body; it cannot be postponed again\"; fi; "
           "notices show \"$title\" \"$body\" >/dev/null; "
           "done";
}

// The timer's service runs this as root; title and message come from its
// environment, which systemd passes on without expansion.
std::string reminderScript()
{
    return functions() + "notices show \"$HALVERN_TITLE\" \"$HALVERN_MESSAGE\"";
}

// With reportMac, halvern_mac reports the PC's MAC address (MacLearning.h);
// else it does nothing. A restart is the same with shutdown -r. With $pp
// minutes (not 0) and a countdown, the transient service halvern-postpone
// offers to postpone it (see postponeScript()).
std::string powerOffScript(bool reportMac, bool restart)
{
    const std::string what = restart ? "restart" : "power-off";
    const std::string how = restart ? "-r" : "-P";
    return functions() + (reportMac ? macReportFunction() : std::string("halvern_mac() { :; }")) +
           "; r=" + shellQuote(systemdEscaped(reminderScript())) +
           "; "
           "p=" +
           shellQuote(systemdEscaped(postponeScript(restart))) + "; " + postponedFunction() +
           "; tok=$1; t=$2; remind=$3; msg=$4; pp=$5; pmax=$6; shift 6; halvern_postponed; "
           // The PC's own clock and time zone name the time it goes down.
           "if [ \"$t\" = now ]; then title='Halvern: " +
           what +
           " now'; else "
           "at=$(date -d \"$t min\" +%H:%M </dev/null 2>/dev/null); "
           "case $at in [0-2][0-9]:[0-5][0-9]) title=\"Halvern: " +
           what + " at $at\" ;; *) title=\"Halvern: " + what +
           " in ${t#+} min\" ;; esac; fi; "
           // Going down now, the PC would end the session before a notice
           // after the shutdown; so the notice comes first, and is taken back
           // when the shutdown fails.
           "if [ \"$t\" = now ]; then halvern_mac; notices show \"$title\" \"$msg\" \"$@\"; "
           "\"$@\" shutdown " +
           how + " -- now \"$msg\" && { " + kReportAccepted +
           "; exit 0; }; s=$?; "
           "notices cancel Halvern 'Shutdown cancelled' \"$@\" >/dev/null; exit $s; fi; "
           "\"$@\" shutdown " +
           how + " -- \"$t\" \"$msg\" || exit; " + kReportAccepted + "; halvern_mac; " +
           kStopTimer +
           // REMIND holds only digits and blanks: each word one --on-active.
           "ons=; for s in $remind; do ons=\"$ons --on-active=${s}s\"; done; "
           "if [ -n \"$ons\" ] && command -v systemd-run >/dev/null 2>&1; then "
           "\"$@\" systemd-run --quiet --unit=halvern-notice $ons "
           "--timer-property=AccuracySec=1s \"--setenv=HALVERN_TITLE=$title\" "
           "\"--setenv=HALVERN_MESSAGE=$msg\" -- /bin/sh -c \"$r\" sh "
           "</dev/null >/dev/null 2>&1; fi; "
           "case $pp$pmax in \"\"|*[!0-9]*) pp=0 ;; esac; "
           "if [ \"$pp\" -gt 0 ] && command -v systemd-run >/dev/null 2>&1; then "
           "at=$(($(date +%s) + ${t#+} * 60)); "
           "\"$@\" systemd-run --quiet --unit=halvern-postpone \"--setenv=HALVERN_MESSAGE=$msg\" "
           "\"--setenv=HALVERN_POSTPONE=$pp\" \"--setenv=HALVERN_POSTPONE_MAX=$pmax\" "
           "\"--setenv=HALVERN_AT=$at\" \"--setenv=HALVERN_REMINDER=$r\" -- /bin/sh -c \"$p\" sh "
           "</dev/null >/dev/null 2>&1 && echo 'halvern-postpone offered'; "
           "elif [ \"$pp\" -gt 0 ]; then echo 'halvern-postpone missing systemd-run'; fi; "
           "notices show \"$title\" \"$msg\" \"$@\"";
}

// halvern_remind TITLE MESSAGE REMIND [PREFIX ...]: the reminders of a
// sleep or log off, by the same timer unit and service as a power-off's,
// in place of those of an earlier request.
const char* const kActionRemindFunction =
    "halvern_remind() { rt=$1; rm=$2; ons=; for s in $3; do ons=\"$ons --on-active=${s}s\"; "
    "done; shift 3; "
    "command -v systemd-run >/dev/null 2>&1 || return 0; "
    "\"$@\" systemctl stop halvern-notice.timer halvern-notice.service "
    "</dev/null >/dev/null 2>&1; "
    "[ -n \"$ons\" ] || return 0; "
    "\"$@\" systemd-run --quiet --unit=halvern-notice $ons --timer-property=AccuracySec=1s "
    "\"--setenv=HALVERN_TITLE=$rt\" \"--setenv=HALVERN_MESSAGE=$rm\" -- /bin/sh -c \"$r\" sh "
    "</dev/null >/dev/null 2>&1; return 0; }";

std::string abortScript()
{
    return functions() + postponedFunction() +
           "; tok=$1; shift; halvern_postponed; \"$@\" shutdown -c || exit; " + kReportAccepted +
           "; " + kStopTimer + "notices cancel Halvern 'Shutdown cancelled' \"$@\"";
}

std::string sessions(int count)
{
    return std::to_string(count) + (count == 1 ? " desktop session" : " desktop sessions");
}

} // namespace

std::string systemdEscaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        escaped += c;
        if (c == '$')
            escaped += '$';
    }
    return escaped;
}

std::string actionNoticeFunctions()
{
    return functions() + "r=" + shellQuote(systemdEscaped(reminderScript())) + "; " +
           kActionRemindFunction + "; ";
}

std::string postponedFunction()
{
    return "halvern_postponed() { f=/run/halvern/postponed; g=/run/systemd/shutdown/scheduled; "
           "[ -r \"$f\" ] && [ -r \"$g\" ] || return 0; pw=; pu=; ps=; s=; "
           "read -r pw pu ps <\"$f\"; "
           "while IFS='=' read -r k v; do [ \"$k\" = USEC ] && s=$v; done <\"$g\"; "
           "if [ -n \"$ps\" ] && [ \"$s\" = \"$ps\" ]; then "
           "printf 'halvern-postponed %s %s %s\\n' \"$tok\" \"$pw\" \"$pu\"; fi; return 0; }";
}

std::string postponedReport(std::string_view output, std::string_view token)
{
    if (token.empty())
        return {};
    const std::string mark = "halvern-postponed " + std::string(token) + " ";
    for (const std::string& reported : reportLines(output)) {
        std::string_view line = reported;
        if (!line.starts_with(mark))
            continue;
        line.remove_prefix(mark.size());
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            continue;
        const std::string_view who = line.substr(0, blank);
        const std::string_view until = line.substr(blank + 1);
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const bool time = until.size() == 5 && digit(until[0]) && digit(until[1]) &&
                          until[2] == ':' && digit(until[3]) && digit(until[4]);
        bool name = !who.empty() && who.size() <= 64;
        for (const char c : who)
            name = name && (digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            c == '.' || c == '_' || c == '-');
        if (time && name)
            return "; Postponed by " + std::string(who) + " until " + std::string(until);
    }
    return {};
}

std::vector<std::string> noticePowerOffWords(const std::string& token, const std::string& time,
                                             const std::vector<long>& remindSeconds,
                                             const std::string& message,
                                             const std::vector<std::string>& prefix, bool reportMac,
                                             bool restart, int postpone, int postponeMax)
{
    std::string remind;
    for (const long seconds : remindSeconds) {
        if (seconds <= 0)
            continue;
        if (!remind.empty())
            remind += ' ';
        remind += std::to_string(seconds);
    }
    std::vector<std::string> words{"/bin/sh",
                                   "-c",
                                   powerOffScript(reportMac, restart),
                                   "sh",
                                   token,
                                   time,
                                   remind,
                                   message,
                                   std::to_string(time == "now" ? 0 : postpone),
                                   std::to_string(postponeMax)};
    words.insert(words.end(), prefix.begin(), prefix.end());
    return words;
}

std::vector<std::string> noticeAbortWords(const std::string& token,
                                          const std::vector<std::string>& prefix)
{
    std::vector<std::string> words{"/bin/sh", "-c", abortScript(), "sh", token};
    words.insert(words.end(), prefix.begin(), prefix.end());
    return words;
}

std::string noticeReport(std::string_view output, bool abort)
{
    const std::string notice = abort ? "cancellation" : "message";
    int shown = 0, failed = 0, missingNotifySend = 0;
    bool missingLoginctl = false, end = false;
    for (const std::string& reported : reportLines(output)) {
        std::string_view line = reported;
        if (line == "halvern-notice shown")
            ++shown;
        else if (line == "halvern-notice failed")
            ++failed;
        else if (line == "halvern-notice missing notify-send")
            ++missingNotifySend;
        else if (line == "halvern-notice missing loginctl")
            missingLoginctl = true;
        else if (line == "halvern-notice end")
            end = true;
    }
    if (missingLoginctl)
        return "; " + notice + " not shown: loginctl missing";
    if (!end)
        return "; " + notice + " not shown: no report from the PC";
    if (shown > 0)
        return "; " + notice + " shown in " + sessions(shown) +
               (failed > 0 ? ", not in " + std::to_string(failed) : std::string());
    if (failed > 0)
        return "; " + notice + " not shown: notify-send failed in " + sessions(failed);
    if (missingNotifySend > 0)
        return "; " + notice + " not shown: notify-send missing";
    return "; no desktop session";
}

} // namespace poweroff
