#!/usr/bin/env bash
# The tray icon of the real program under a real X server: a private Xvfb
# with openbox as the window manager and trayer as the tray host. The icon
# docks, minimising hides the window, a double-click on the icon shows it, a
# right-click opens the tray menu, and Exit from that menu ends the program
# with exit code 0 and deletes the carried tool. Started where there is no
# data folder, the program shows "Application Error" and ends with exit code 1.
#   tray-x11.sh HALVERN DEMO_DATA
# Exit 77 (skipped) only when the X tools are missing or will not start.
set -uo pipefail

halvern=$(realpath "${1:?path of the Halvern program}")
demo=$(realpath "${2:?path of the demo data folder}")

source "$(dirname "${BASH_SOURCE[0]}")/x11-common.sh"
need_tools Xvfb openbox trayer xdotool xwininfo xprop
start_xvfb
echo "X display $DISPLAY"

trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
    --SetDockType false --SetPartialStrut false --transparent false --tint 0x808080 \
    >"$work/trayer.log" 2>&1 &
pids+=($!)
panel_up() { [[ -n $(xdotool search --onlyvisible --class '^trayer$') ]]; }
for ((i = 0; i < 100; i++)); do
    panel_up && break
    sleep 0.1
done
panel_up || skip "trayer did not start: $(tail -n 3 "$work/trayer.log")"
panel=$(xdotool search --onlyvisible --class '^trayer$' | head -n 1)

# The window manager comes after the tray host and adopts its panel: a window
# mapped while openbox is still starting up may otherwise stay unmapped.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for "the window manager" bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
wait_for "the tray host under the window manager" panel_up

# Starts the program in the working folder $1; its PID in $program.
start_program() {
    (
        cd "$1" || exit 1
        exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/xdg" "$halvern"
    ) >"$work/halvern.log" 2>&1 &
    program=$!
    pids+=("$program")
}

# Waits up to 10 s for the program to end; its exit code in $code.
wait_program_end() {
    local i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program" 2>/dev/null && fail "$1"
    wait "$program"
    code=$?
}

mkdir -p "$work/run/data" "$work/xdg"
chmod 700 "$work/xdg"
cp -r "$demo"/. "$work/run/data/"
start_program "$work/run"

wait_for "the main window" xdotool search --onlyvisible --name '^Halvern - v 3\.5$'
main=$(xdotool search --onlyvisible --name '^Halvern - v 3\.5$' | head -n 1)
[[ -x "$work/run/data/poweroff" ]] || fail "the carried tool data/poweroff was not written"

# The tray icon: the program's small window, docked inside the tray host.
tray_icon() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^Halvern$'); do
        [[ $w == "$main" ]] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if ((WIDTH <= 64 && HEIGHT <= 64)); then
            echo "$w"
            return 0
        fi
    done
    return 1
}
wait_for "the tray icon" tray_icon
tray=$(tray_icon)
eval "$(xdotool getwindowgeometry --shell "$panel")"
px=$X py=$Y pw=$WIDTH ph=$HEIGHT
eval "$(xdotool getwindowgeometry --shell "$tray")"
((X >= px && Y >= py && X + WIDTH <= px + pw && Y + HEIGHT <= py + ph)) ||
    fail "the tray icon ${WIDTH}x${HEIGHT}+$X+$Y is not inside the tray ${pw}x${ph}+$px+$py"
echo "tray icon $tray docked at $X,$Y"

mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
# Hidden, not iconified: the window manager no longer holds it as an icon.
hidden() { ! mapped "$1" && ! xprop -id "$1" WM_STATE | grep -q 'Iconic'; }

xdotool windowminimize "$main"
wait_for "minimising to hide the window" hidden "$main"
echo "minimised: the window is hidden"

xdotool mousemove --window "$tray" 11 15 click --repeat 2 --delay 100 1
wait_for "the double-click to show the window" mapped "$main"
echo "double-click: the window is shown"

before=$(xdotool search --onlyvisible --classname '^Halvern$' | sort)
xdotool mousemove --window "$tray" 11 15 click 3
new_popup() {
    local w
    for w in $(comm -13 <(echo "$before") <(xdotool search --onlyvisible --classname '^Halvern$' | sort)); do
        if xwininfo -id "$w" -stats | grep -q 'Override Redirect State: yes'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
wait_for "the tray menu to open" new_popup
menu=$(new_popup)
eval "$(xdotool getwindowgeometry --shell "$menu")"
echo "right-click: the tray menu $menu opened, ${WIDTH}x${HEIGHT}"

# E&xit, by its mnemonic, in the open menu.
xdotool key x
wait_program_end "Exit from the tray menu did not end the program"
[[ $code -eq 0 ]] || fail "the program ended with exit code $code: $(tail -n 5 "$work/halvern.log")"
[[ -e "$work/run/data/poweroff" ]] && fail "data/poweroff is still there after Exit"
[[ -e "$work/run/data/halvern.ini" ]] || fail "data/halvern.ini is gone"
echo "Exit: the program ended with exit code 0 and deleted data/poweroff"

# Without a data folder the tool cannot be written: the error box, no main
# window, and exit code 1 once the box is answered.
mkdir -p "$work/empty"
start_program "$work/empty"
wait_for "the Application Error box" xdotool search --onlyvisible --name '^Application Error$'
box=$(xdotool search --onlyvisible --name '^Application Error$' | head -n 1)
[[ -z $(xdotool search --onlyvisible --name '^Halvern - v 3\.5$') ]] ||
    fail "the main window showed although the tool could not be written"
xdotool windowfocus --sync "$box" key Return
wait_program_end "the program did not end after the Application Error box"
[[ $code -eq 1 ]] || fail "without a data folder the program ended with exit code $code, not 1"
[[ -e "$work/empty/data" ]] && fail "the program created a data folder"
echo "no data folder: Application Error, exit code 1"
echo "PASS"
