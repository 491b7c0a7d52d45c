# Shared by the X11 scripts: sourced after set -uo pipefail, with $halvern
# and $demo set. Gives skip, fail, the work folder $work with its cleanup of
# every process in $pids (newest first), wait_for and a private Xvfb.

skip() { echo "SKIP: $*"; exit 77; }
fail() {
    echo "FAIL: $*"
    [[ -s ${work:-}/halvern.log ]] && sed 's/^/  program: /' "$work/halvern.log" | tail -n 20
    exit 1
}

# Skips unless every named X tool is installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup --test installs it)"
    done
}

work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 15 s for the command to succeed.
wait_for() {
    local what=$1
    shift
    local i
    for ((i = 0; i < 150; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "timed out waiting for $what"
}

# A private Xvfb; DISPLAY names it. X picks a free display itself and tells
# its number through a pipe, so parallel tests never race for one.
start_xvfb() {
    local display=
    mkfifo "$work/display"
    exec 4<>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 10 display <&4 || true
    exec 4<&-
    [[ -n $display ]] || skip "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
    export DISPLAY=:$display
}
