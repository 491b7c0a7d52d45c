#!/usr/bin/env bash
# The real program as a screen reader sees it: a private Xvfb, a private
# session D-Bus, the AT-SPI bus and registry, and the program on the demo
# data with its accessibility on. atspi-tree.py reads the tree over AT-SPI
# and compares the main window and each dialog, opened from the keyboard,
# with its table, the values the fields speak included, and hears a field of
# Set Timer tell of its new value; the switches the user never sees are in
# no window's tree.
#   atspi-tree.sh HALVERN DEMO_DATA [dump]
# With dump it prints each window's rows in place of comparing them.
# Exit 77 (skipped) only when the X server or the AT-SPI bus cannot run here.
set -uo pipefail

halvern=$(realpath "${1:?path of the Halvern program}")
demo=$(realpath "${2:?path of the demo data folder}")
mode=check
[[ ${3:-} == dump ]] && mode=dump
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

source "$here/x11-common.sh"
need_tools Xvfb xdotool dbus-daemon dbus-send
launcher=/usr/libexec/at-spi-bus-launcher
registry=/usr/libexec/at-spi2-registryd
for program in "$launcher" "$registry"; do
    [[ -x $program ]] || skip "$program is missing (at-spi2-core; scripts/setup --test installs it)"
done
# Debian's own Python, which pyatspi is installed for.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null ||
    skip "pyatspi cannot be imported by $python (python3-pyatspi; scripts/setup --test installs it)"

start_xvfb
mkdir -p "$work/xdg" "$work/run/data"
chmod 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg GSETTINGS_BACKEND=memory

# A session bus of its own that starts nothing by itself: whatever answers on
# it is what this script started.
cat >"$work/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
mkfifo "$work/address"
exec 5<>"$work/address"
dbus-daemon --config-file="$work/session.conf" --nofork --nopidfile --print-address=6 \
    6>"$work/address" >"$work/session-bus.log" 2>&1 &
pids+=($!)
address=
read -r -t 10 address <&5 || true
exec 5<&-
[[ -n $address ]] || skip "the session D-Bus did not start: $(tail -n 3 "$work/session-bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$address

# Up to 10 s for the command to succeed; 1 when it never does.
within_10s() {
    local i
    for ((i = 0; i < 100; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
a11y_address() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' '
}
bus_up() { [[ -n $(a11y_address) ]]; }
within_10s bus_up || skip "the AT-SPI bus launcher did not start: $(tail -n 3 "$work/launcher.log")"
a11y=$(a11y_address)
on_a11y_bus() {
    local method=$1
    shift
    dbus-send --bus="$a11y" --print-reply --dest=org.freedesktop.DBus / "org.freedesktop.DBus.$method" "$@"
}
within_10s on_a11y_bus GetId || skip "the AT-SPI bus $a11y does not answer"

# The registry started here, before anything asks for it, so that the bus
# does not start one of its own that would outlive the test.
"$registry" >"$work/registry.log" 2>&1 &
pids+=($!)
registry_up() { on_a11y_bus NameHasOwner string:org.a11y.atspi.Registry | grep -q 'boolean true'; }
within_10s registry_up || skip "the AT-SPI registry did not start: $(tail -n 3 "$work/registry.log")"
echo "X display $DISPLAY, AT-SPI bus $a11y"

cp -r "$demo"/. "$work/run/data/"
(
    cd "$work/run" || exit 1
    exec env QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$halvern"
) >"$work/halvern.log" 2>&1 &
program=$!
pids+=("$program")

# The shown window of that title; 1 when there is none.
window_of() {
    local window
    window=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
    [[ -n $window ]] && echo "$window"
}
wait_for "the main window" window_of 'Halvern - v 3\.5'
main=$(window_of 'Halvern - v 3\.5')

# Compares (or prints) one window's tree.
tree() {
    "$python" "$here/atspi-tree.py" "$mode" "$program" "$1" || fail "the tree of $1"
}

# Keys to the main window; X gives the focus back to the root window when a
# dialog closes, and there is no window manager to hand it on.
keys() {
    xdotool windowfocus --sync "$main" key --delay 150 "$@"
}

# Opens a dialog by the keys, checks its tree and closes it with Escape;
# after "--", "step FIELD VALUE" also checks a step of a field by Up.
dialog() {
    local title=$1 window keys=() after=()
    shift
    while (($#)) && [[ $1 != -- ]]; do
        keys+=("$1")
        shift
    done
    (($#)) && shift && after=("$@")
    keys "${keys[@]}"
    wait_for "$title to open" window_of "$title"
    tree "$title"
    window=$(window_of "$title")
    if [[ ${after[0]:-} == step ]]; then
        "$python" "$here/atspi-tree.py" step "$program" "$title" "$window" "${after[1]}" "${after[2]}" ||
            fail "a step of ${after[1]} in $title"
    fi
    xdotool windowfocus --sync "$window" key Escape
    wait_for "$title to close" bash -c "[[ -z \$(xdotool search --onlyvisible --name '^$title\$') ]]"
}

tree 'Halvern - v 3.5'
dialog Options alt+t o
# Set Timer opens with the hour focused: Up steps it from 9 to 10, which the
# field tells a screen reader and then speaks.
dialog 'Set Timer' alt+t t -- step Hour 10
dialog 'About Halvern' alt+h a
dialog Results ctrl+r
dialog 'What the lab saved' alt+m e
dialog 'Halvern Help' F1
dialog Schedule alt+t h
dialog 'Import PCs' alt+e i
# Set MAC is for a PC: the first group's PCs, the first PC highlighted.
dialog 'Set MAC' Down alt+e v Down alt+e m
kill -0 "$program" 2>/dev/null || fail "the program ended"
echo "PASS"
