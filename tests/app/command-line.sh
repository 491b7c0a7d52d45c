#!/usr/bin/env bash
# The built program's command line, started without any display: --help and
# --version answer on standard output with exit code 0, an unknown option
# answers on standard error with exit code 2, and none of them needs a window
# system, since the command line is read before the application starts;
# a German locale changes none of it.
#   command-line.sh HALVERN VERSION
set -u
halvern=${1:?path of the Halvern program}
version=${2:?the project version}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# Runs the program with no display at all; its outputs in $work/out, $work/err.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$halvern" "$@" >"$work/out" 2>"$work/err" </dev/null
    code=$?
}

run --help
[[ $code -eq 0 ]] || fail "--help ended with exit code $code"
head -n 1 "$work/out" | grep -qx 'Usage: Halvern \[OPTION\]\.\.\.' || fail "--help printed: $(head -n 3 "$work/out")"
grep -q -- '--user-folder' "$work/out" || fail "--help does not name --user-folder"
[[ -s $work/err ]] && fail "--help wrote to standard error: $(cat "$work/err")"

run --version
[[ $code -eq 0 ]] || fail "--version ended with exit code $code"
[[ $(cat "$work/out") == "Halvern $version" ]] || fail "--version printed: $(cat "$work/out")"
[[ -s $work/err ]] && fail "--version wrote to standard error: $(cat "$work/err")"

run --no-such-option
[[ $code -eq 2 ]] || fail "an unknown option ended with exit code $code, not 2"
[[ -s $work/out ]] && fail "an unknown option wrote to standard output: $(cat "$work/out")"
head -n 1 "$work/err" | grep -qx "Unknown option 'no-such-option'\." || fail "standard error: $(head -n 3 "$work/err")"
grep -q '^Usage: Halvern' "$work/err" || fail "an unknown option did not print the usage on standard error"

# Under a German locale too, the console answers in English: scripts read it.
mkdir -p "$work/folder/data"
(cd "$work/folder" && LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 run --list)
head -n 1 "$work/err" | grep -qx 'File not found\.' || fail "German --list: $(head -n 3 "$work/err")"
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 run --no-such-option
head -n 1 "$work/err" | grep -qx "Unknown option 'no-such-option'\." || fail "German: $(head -n 3 "$work/err")"

[[ $status -eq 0 ]] && echo PASS
exit $status
