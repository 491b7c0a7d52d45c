#!/usr/bin/env bash
# Every translation complete: lrelease finds no unfinished or untranslated
# message in a .ts file, and lupdate run over the translated sources into a
# copy of it finds no text that the file lacks and none that the sources no
# longer have. A tr() added without its translation fails here.
#   translations-complete.sh LUPDATE LRELEASE SOURCE_ROOT SOURCES_LIST TS...
set -euo pipefail
lupdate=$1 lrelease=$2 root=$3 sources=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$@"; do
    name=$(basename "$ts")
    released=$("$lrelease" "$ts" -qm "$work/${name%.ts}.qm" 2>&1)
    echo "$released"
    if ! grep -Eq '\([0-9]+ finished and 0 unfinished\)' <<<"$released" ||
        grep -q 'untranslated' <<<"$released"; then
        echo "FAIL: $name has unfinished or untranslated messages" >&2
        status=1
    fi
    # lrelease counts an empty translation as finished.
    if grep -Eq '<translation[^>]*/>|<translation[^>]*></translation>|<numerusform[^>]*/>|<numerusform></numerusform>' "$ts"; then
        echo "FAIL: $name has an empty translation" >&2
        status=1
    fi
    cp "$ts" "$work/$name"
    updated=$("$lupdate" -no-obsolete -locations none -I "$root" "@$sources" -ts "$work/$name" 2>&1)
    echo "$updated"
    if ! grep -Eq '\(0 new and [0-9]+ already existing\)' <<<"$updated"; then
        echo "FAIL: the sources have texts that $name lacks (run the target update_translations)" >&2
        status=1
    fi
    if grep -q 'obsolete' <<<"$updated"; then
        echo "FAIL: $name has texts that the sources no longer have" >&2
        status=1
    fi
    # lupdate's warnings name a text it could not place in a context.
    if grep -v -e '^Updating ' -e '^    Found ' <<<"$updated" | grep -q .; then
        echo "FAIL: lupdate warned about the sources" >&2
        status=1
    fi
done
exit $status
