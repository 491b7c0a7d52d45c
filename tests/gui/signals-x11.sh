#!/usr/bin/env bash
# The real program under a private Xvfb ended by signals: SIGTERM (as at the
# end of a session), SIGINT and SIGHUP close it as Exit does, so the switches are saved and the
# carried tool is gone; SIGTERM during a run stops the run before its next PC
# with log.txt saying what was done, and results.csv holding the outcome of
# every PC whose tool had started. A second program started in the same
# folder brings the first forward, says "Halvern is already running in this
# folder." and ends with exit code 1; one that cannot reach the first shows
# that in a box and changes nothing, whether its box is answered or a signal
# closes it. A signal while the start waits for an error box closes the box and
# ends the program with its tool gone and no file saved.
#   signals-x11.sh HALVERN DEMO_DATA
# Exit 77 (skipped) only when the X tools are missing or will not start.
set -uo pipefail

halvern=$(realpath "${1:?path of the Halvern program}")
demo=$(realpath "${2:?path of the demo data folder}")

source "$(dirname "${BASH_SOURCE[0]}")/x11-common.sh"
need_tools Xvfb xdotool
start_xvfb
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$work/xdg"

# A working folder like the demo's, with a settings file of two lines: the
# close writes all four back.
folder=$work/run
mkdir -p "$folder"
cp -r "$demo" "$folder/data"
printf 'checked\r\nunchecked\r\n' >"$folder/data/halvern.ini"

program=
start() {
    (cd "$folder" && exec "$halvern") >>"$work/halvern.log" 2>&1 &
    program=$!
    pids+=("$program")
    wait_for "the tool file" test -f "$folder/data/poweroff"
    wait_for "the main window" xdotool search --onlyvisible --name '^Halvern - v 3\.5$'
    wait_for "the signal handlers" catches_end_signals
}
ended() { ! kill -0 "$program" 2>/dev/null; }
# The program catches SIGHUP, SIGINT and SIGTERM (bits 1, 2 and 15) once its
# window is made.
catches_end_signals() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$program/status" 2>/dev/null) || return 1
    [[ -n $mask ]] && (((16#$mask & 0x4003) == 0x4003))
}

start
main=$(xdotool search --onlyvisible --name '^Halvern - v 3\.5$' | head -n 1)

# A second program in the same folder reaches the running one, which comes
# forward: it ends at once, without a box.
hash_before=$(cd "$folder" && find . -type f ! -name halvern.lock -exec sha256sum {} + | sort)
(cd "$folder" && exec "$halvern") >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
wait_for "the second program's end" bash -c "! kill -0 $second 2>/dev/null"
wait "$second"
status=$?
[[ $status -eq 1 ]] || fail "the second program ended with $status, not 1"
[[ $(cat "$work/second.log") == 'Halvern is already running in this folder.' ]] ||
    fail "the second program said: $(cat "$work/second.log")"
echo "ok: a second program in the folder brings the first forward and ends"

# One that cannot reach the running program (its socket gone) says so in a box.
rm -f "$folder/data/halvern.socket"
(cd "$folder" && exec "$halvern") >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
box() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Halvern$'); do
        [[ $w != "$main" ]] && echo "$w" && return 0
    done
    return 1
}
wait_for "the second program's box" box
xdotool windowfocus --sync "$(box)" key Return
wait "$second"
status=$?
[[ $status -eq 1 ]] || fail "the second program ended with $status, not 1"
grep -qx 'Halvern is already running in this folder but cannot be reached.' "$work/second.log" ||
    fail "the second program said: $(cat "$work/second.log")"
hash_after=$(cd "$folder" && find . -type f ! -name halvern.lock -exec sha256sum {} + | sort)
[[ $hash_before == "$hash_after" ]] || fail "the second program changed files"
echo "ok: a second program in the folder refuses and changes nothing"

# The same box closed by a logout: exit code 1, nothing changed.
(cd "$folder" && exec "$halvern") >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
wait_for "the second program's box" box
kill -TERM "$second"
wait_for "the second program's end" bash -c "! kill -0 $second 2>/dev/null"
wait "$second"
status=$?
[[ $status -eq 1 ]] || fail "the second program ended by SIGTERM with $status, not 1"
hash_after=$(cd "$folder" && find . -type f ! -name halvern.lock -exec sha256sum {} + | sort)
[[ $hash_before == "$hash_after" ]] || fail "the second program ended by SIGTERM changed files"
box >/dev/null && fail "the second program's box is still shown"
echo "ok: SIGTERM closes the second program's box, exit code 1, nothing changed"

# The program has ended as Exit ends it: status 0, the tool gone, the
# switches of the two-line settings file written back in full.
closed_as_exit_does() {
    wait_for "the program's end" ended
    wait "$program"
    local status=$?
    [[ $status -eq 0 ]] || fail "after $1 the program ended with $status"
    [[ ! -e $folder/data/poweroff ]] || fail "the tool file is still there after $1"
    [[ $(cat "$folder/data/halvern.ini") == $'checked\r\nunchecked\r\nunchecked\r\nMacMetal (internal)\r' ]] ||
        fail "halvern.ini after $1: $(od -c "$folder/data/halvern.ini" | head -n 3)"
}

# SIGTERM (the end of a session), SIGINT (Ctrl+C in its terminal) and SIGHUP
# (its terminal closed) each close it as Exit does.
for signal in TERM INT HUP; do
    if [[ $signal != TERM ]]; then
        printf 'checked\r\nunchecked\r\n' >"$folder/data/halvern.ini"
        start
    fi
    kill -"$signal" "$program"
    closed_as_exit_does "SIG$signal"
    echo "ok: SIG$signal saves the switches and deletes the tool"
done

# A signal while creation waits for an error box (the group list is
# missing) closes the box and ends the program at once: the tool it wrote
# goes, and nothing is saved (a close would write halvern.ini's two lines
# back as four).
error_box() { xdotool search --onlyvisible --name '^Halvern$' | head -n 1 | grep .; }
mv "$folder/data/groups.ini" "$work/groups.ini"
printf 'checked\r\nunchecked\r\n' >"$folder/data/halvern.ini"
hash_before=$(cd "$folder" && find . -type f ! -name halvern.lock ! -name poweroff -exec sha256sum {} + | sort)
(cd "$folder" && exec "$halvern") >>"$work/halvern.log" 2>&1 &
program=$!
pids+=("$program")
wait_for "the error box at creation" error_box
kill -TERM "$program"
wait_for "the program's end" ended
wait "$program"
status=$?
[[ $status -eq 0 ]] || fail "SIGTERM during creation ended the program with $status"
[[ ! -e $folder/data/poweroff ]] || fail "the tool file is still there after SIGTERM during creation"
hash_after=$(cd "$folder" && find . -type f ! -name halvern.lock -exec sha256sum {} + | sort)
[[ $hash_before == "$hash_after" ]] || fail "SIGTERM during creation changed files"
mv "$work/groups.ini" "$folder/data/groups.ini"
echo "ok: SIGTERM during creation closes its box and ends the program, nothing saved"

# SIGTERM during a run of many PCs: it stops before its next PC.
pcs=""
states=""
for i in $(seq 1 40); do
    pcs+="lab-a$i"$'\r\n'
    states+=$'checked\r\n'
done
printf '%sEOF\r\n' "$pcs" >"$folder/data/Lab A.ini"
printf '%s' "$states" >"$folder/data/Lab Aconfig.ini"
rm -f "$folder/log.txt"
start
main=$(xdotool search --onlyvisible --name '^Halvern - v 3\.5$' | head -n 1)
# Halvern!, the big button at the top right, below the menu bar.
xdotool mousemove --window "$main" 220 60 click 1
wait_for "the first PCs" bash -c "[[ \$(grep -c 'recorded' '$folder/data/poweroff.log' 2>/dev/null) -ge 3 ]]"
kill -TERM "$program"
wait_for "the program's end" ended
wait "$program"
[[ -f $folder/log.txt ]] || fail "no log.txt after a run ended by SIGTERM"
done_pcs=$(grep -c '^Powering Down : ' "$folder/log.txt")
((done_pcs >= 3 && done_pcs < 40)) || fail "log.txt names $done_pcs PCs"
[[ ! -e $folder/data/poweroff ]] || fail "the tool file is still there after the run"
# The tools under way were awaited: every PC handed to one has its outcome.
[[ -f $folder/results.csv ]] || fail "no results.csv after a run ended by SIGTERM"
kept=$(($(wc -l <"$folder/results.csv") - 1))
((kept == done_pcs)) || fail "results.csv holds $kept PCs, log.txt $done_pcs"
! grep -q ',Waiting,' "$folder/results.csv" || fail "results.csv still shows PCs waiting"
echo "ok: SIGTERM during a run stops it after $done_pcs of 40 PCs and logs them"
echo PASS
