// The remote scripts about the PC's user sessions, run by the remote /bin/sh.
#include "UserSessions.h"

#include "DesktopNotices.h"
#include "Transports.h"

namespace poweroff {

namespace {

// halvern_sessions prints "SESSION USER KIND MINUTES" for every session of a
// person: logind's class user (user-early, ... too), a graphical seat or a
// terminal, neither this shell's own session nor another connection of the
// login's own user, nor a login screen (class greeter, or the account of a
// display manager). MINUTES is -1 while logind's idle hint is off, else the
// minutes since it went on (99999 when logind does not say since when).
// logind gives IdleSinceHint in microseconds of the wall clock. A session
// it cannot read (an id or a class it does not know, no answer for it) is
// "? SESSION": nobody can tell whether a person uses it. A name that could
// not stand in a report line still counts, as "unnamed"; a long one is cut.
const char* const kSessionsFunction =
    "halvern_sessions() { me=$(id -un 2>/dev/null); own=${XDG_SESSION_ID-}; "
    "now=$(date +%s </dev/null 2>/dev/null); "
    "loginctl list-sessions --no-legend </dev/null 2>/dev/null | "
    "while read -r sid rest; do "
    "case $sid in \"\") continue ;; *[!A-Za-z0-9]*) echo '? -' || break; continue ;; esac; "
    "[ \"$sid\" = \"$own\" ] && continue; "
    "loginctl show-session \"$sid\" -p Name -p Class -p Type -p Remote -p IdleHint "
    "-p IdleSinceHint </dev/null 2>/dev/null | { "
    "n=; c=; t=; r=; ih=; is=; "
    "while IFS= read -r l; do case $l in "
    "Name=*) n=${l#Name=} ;; Class=*) c=${l#Class=} ;; Type=*) t=${l#Type=} ;; "
    "Remote=*) r=${l#Remote=} ;; IdleHint=*) ih=${l#IdleHint=} ;; "
    "IdleSinceHint=*) is=${l#IdleSinceHint=} ;; esac; done; "
    "case $c in user|user-*) ;; "
    "greeter|lock-screen|background|background-*|manager|manager-*) exit 0 ;; "
    "*) echo \"? $sid\" || exit 1; exit 0 ;; esac; "
    "case $n in gdm|Debian-gdm|gdm-greeter|gdm-greeter-*|lightdm|sddm) exit 0 ;; esac; "
    "case $t in x11|wayland|mir) k=graphical ;; tty) k=terminal ;; "
    "\"\") echo \"? $sid\" || exit 1; exit 0 ;; *) exit 0 ;; esac; "
    "[ \"$r\" = yes ] && [ \"$n\" = \"$me\" ] && exit 0; "
    "case $n in \"\"|*[!A-Za-z0-9._@-]*) n=unnamed ;; esac; "
    "[ ${#n} -gt 32 ] && n=\"$(printf '%.32s' \"$n\")...\"; "
    "i=-1; if [ \"$ih\" = yes ]; then i=99999; "
    "case $is$now in \"\"|*[!0-9]*) ;; *) "
    "if [ \"$is\" -gt 0 ]; then i=$(( (now - is / 1000000) / 60 )); "
    "[ \"$i\" -lt 0 ] && i=0; fi ;; esac; fi; "
    // Once nobody reads any more (the guard has its answer), the walk ends.
    "echo \"$sid $n $k $i\" || exit 1; } || break; done; }";

const char* const kNoLoginctl = "command -v loginctl >/dev/null 2>&1 || "
                                "{ echo 'loginctl not found on the PC' >&2; exit 1; }; ";

// The guard's answer comes first and is short, so that no amount of other
// output can hide it: "halvern-skip TOKEN", then the first users, or
// "halvern-unread TOKEN" for sessions it cannot read while nobody is
// known to use the PC, which is then left as it is too.
std::string guardScript()
{
    return std::string(kSessionsFunction) + "; " + kNoLoginctl +
           "tok=$1; idle=$2; shift 2; "
           "u=$(halvern_sessions | { c=0; q=; while read -r sid n k i; do "
           "if [ \"$sid\" = \"?\" ]; then q=yes; continue; fi; "
           "case $i in \"\"|*[!0-9-]*) q=yes; continue ;; esac; "
           "[ \"$i\" -lt \"$idle\" ] || continue; "
           "c=$((c + 1)); if [ \"$c\" -gt " +
           std::to_string(kNamedUsers) +
           " ]; then echo halvern-inuse-more; break; fi; "
           "echo \"halvern-inuse $n $k $i\"; done; "
           "if [ -n \"$q\" ]; then echo halvern-inuse-unread; fi; }); "
           "case $u in *'halvern-inuse '*) printf 'halvern-skip %s\\n' \"$tok\"; "
           "printf '%s\\n' \"$u\"; exit 0 ;; esac; "
           "case $u in *halvern-inuse-unread*) printf 'halvern-unread %s\\n' \"$tok\"; exit 0 ;; "
           "esac; "
           "exec \"$@\"";
}

// Ends the sessions there are now; "$@" is the prefix. A log off that
// fails takes its notice back (halvern_undo).
const char* const kLogOffNow =
    "ids=$(halvern_sessions | while read -r sid n k i; do "
    "[ \"$sid\" = \"?\" ] || echo \"$sid\"; done); "
    "c=0; for x in $ids; do c=$((c + 1)); done; "
    "if [ \"$c\" -gt 0 ]; then \"$@\" loginctl terminate-session $ids </dev/null || "
    "{ s=$?; halvern_undo \"$@\"; exit $s; }; fi; ";

// The script's parameters: TOKEN SECONDS REMIND MESSAGE [PREFIX ...].
const char* const kActionParameters = "tok=$1; secs=$2; remind=$3; msg=$4; shift 4; ";

// The notice's title, from the PC's own clock and time zone: "Halvern:
// sleep at 21:05", or "Halvern: sleep now".
std::string titleScript(const std::string& what)
{
    return "if [ \"$secs\" -gt 0 ]; then m=$((secs / 60)); "
           "at=$(date -d \"+$m min\" +%H:%M </dev/null 2>/dev/null); "
           "case $at in [0-2][0-9]:[0-5][0-9]) title=\"Halvern: " +
           what + " at $at\" ;; *) title=\"Halvern: " + what +
           " in $m min\" ;; esac; "
           "else title='Halvern: " +
           what + " now'; fi; ";
}

// After a countdown's timer was set: the reminders, then the notice.
const char* const kWarnLater = "halvern_remind \"$title\" \"$msg\" \"$remind\" \"$@\"; "
                               "notices show \"$title\" \"$msg\" \"$@\"; ";

// A countdown waits on the PC in the timer unit, which replaces one that an
// earlier request left; after is what follows the report.
std::string timerStart(const std::string& command, const std::string& after)
{
    return std::string("\"$@\" systemctl stop ") + kActionUnit + ".timer " + kActionUnit +
           ".service </dev/null >/dev/null 2>&1; "
           "\"$@\" systemd-run --quiet --unit=" +
           kActionUnit + " \"--on-active=${secs}s\" --timer-property=AccuracySec=1s -- " + command +
           " </dev/null || exit; " + kReportAccepted + "; " + after + "exit 0";
}

std::string logOffScript(bool notice)
{
    const std::string later = shellQuote(systemdEscaped(
        std::string(kSessionsFunction) + "; halvern_undo() { :; }; " + kLogOffNow + "exit 0"));
    const std::string warn = notice ? actionNoticeFunctions() +
                                          "halvern_undo() { notices cancel Halvern "
                                          "'Log off cancelled' \"$@\" >/dev/null; }; "
                                    : std::string("halvern_undo() { :; }; ");
    return std::string(kSessionsFunction) + "; " + kNoLoginctl + warn + kActionParameters +
           (notice ? titleScript("log off") : std::string()) +
           "if [ \"$secs\" -gt 0 ]; then lr=" + later + "; " +
           timerStart("/bin/sh -c \"$lr\" sh", notice ? kWarnLater : "") + "; fi; " +
           // Going now, the notice comes first: the sessions end after it.
           (notice ? "notices show \"$title\" \"$msg\" \"$@\"; " : "") + kLogOffNow +
           kReportAccepted + "; echo \"halvern-logoff $c\"; exit 0";
}

std::string sleepScript(bool notice)
{
    return (notice ? actionNoticeFunctions() : std::string()) + kActionParameters +
           (notice ? titleScript("sleep") : std::string()) + "if [ \"$secs\" -gt 0 ]; then " +
           timerStart("systemctl suspend", notice ? kWarnLater : "") + "; fi; " +
           (notice ? "notices show \"$title\" \"$msg\" \"$@\"; " : "") +
           "\"$@\" systemctl suspend </dev/null && { " + kReportAccepted + "; exit 0; }; s=$?; " +
           (notice ? "notices cancel Halvern 'Sleep cancelled' \"$@\" >/dev/null; " : "") +
           "exit $s";
}

std::vector<std::string> withPrefix(std::vector<std::string> words,
                                    const std::vector<std::string>& prefix)
{
    words.insert(words.end(), prefix.begin(), prefix.end());
    return words;
}

} // namespace

std::vector<std::string> inUseGuardWords(const std::string& token, int idleMinutes,
                                         const std::vector<std::string>& words)
{
    std::vector<std::string> result{"/bin/sh", "-c",  guardScript(),
                                    "sh",      token, std::to_string(idleMinutes)};
    result.insert(result.end(), words.begin(), words.end());
    return result;
}

bool skippedInUse(std::string_view output, std::string_view token, std::string& who)
{
    if (token.empty())
        return false;
    const std::string skip = "halvern-skip " + std::string(token);
    bool skipped = false;
    bool more = false;
    int named = 0;
    std::string users;
    for (const std::string& line : reportLines(output)) {
        if (line == skip) {
            skipped = true;
            continue;
        }
        if (line == "halvern-inuse-more")
            more = true;
        if (!line.starts_with("halvern-inuse ") || named == kNamedUsers)
            continue;
        // USER KIND MINUTES, the user a name without blanks.
        const std::string rest = line.substr(14);
        const std::size_t last = rest.rfind(' ');
        const std::size_t kind =
            last == std::string::npos || last == 0 ? std::string::npos : rest.rfind(' ', last - 1);
        if (kind == std::string::npos)
            continue;
        const std::string minutes = rest.substr(last + 1);
        if (!users.empty())
            users += ", ";
        users += rest.substr(0, kind) + " (" + rest.substr(kind + 1, last - kind - 1) + ", " +
                 (minutes == "-1" ? std::string("active") : "idle " + minutes + " min") + ")";
        ++named;
    }
    if (skipped)
        who = users.empty() ? std::string("a user") : users + (more ? ", and others" : "");
    return skipped;
}

bool inUseUnread(std::string_view output, std::string_view token)
{
    if (token.empty())
        return false;
    const std::string unread = "halvern-unread " + std::string(token);
    for (const std::string& line : reportLines(output)) {
        if (line == unread)
            return true;
    }
    return false;
}

namespace {

std::vector<std::string> actionWords(std::string script, const std::string& token, long seconds,
                                     const ActionNotice* notice,
                                     const std::vector<std::string>& prefix)
{
    std::string remind;
    if (notice) {
        for (const long after : notice->remindSeconds) {
            if (after <= 0)
                continue;
            if (!remind.empty())
                remind += ' ';
            remind += std::to_string(after);
        }
    }
    return withPrefix({"/bin/sh", "-c", std::move(script), "sh", token, std::to_string(seconds),
                       remind, notice ? notice->message : std::string()},
                      prefix);
}

} // namespace

std::vector<std::string> logOffWords(const std::string& token, long seconds,
                                     const ActionNotice* notice,
                                     const std::vector<std::string>& prefix)
{
    return actionWords(logOffScript(notice != nullptr), token, seconds, notice, prefix);
}

std::vector<std::string> sleepWords(const std::string& token, long seconds,
                                    const ActionNotice* notice,
                                    const std::vector<std::string>& prefix)
{
    return actionWords(sleepScript(notice != nullptr), token, seconds, notice, prefix);
}

std::string logOffReport(std::string_view output)
{
    for (const std::string& line : reportLines(output)) {
        if (!line.starts_with("halvern-logoff "))
            continue;
        const std::string count = line.substr(15);
        // The script's count: a number, nothing else the PC may have said.
        if (count.empty() || count.size() > 6 ||
            count.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (count == "0")
            return "; no user session";
        return "; " + count + (count == "1" ? " session ended" : " sessions ended");
    }
    return {};
}

} // namespace poweroff
