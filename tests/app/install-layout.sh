#!/usr/bin/env bash
# cmake --install puts the program, its desktop entry and its icon where a
# freedesktop desktop finds them.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in bin/Halvern share/applications/halvern.desktop share/icons/hicolor/scalable/apps/halvern.svg; do
    if [[ -f "$prefix/$file" ]]; then
        echo "installed: $file"
    else
        echo "missing: $file"
        status=1
    fi
done
[[ -x "$prefix/bin/Halvern" ]] || { echo "bin/Halvern is not executable"; status=1; }
grep -qx 'Exec=Halvern --user-folder' "$prefix/share/applications/halvern.desktop" || { echo "desktop entry does not start Halvern in the user folder"; status=1; }
grep -qx 'Icon=halvern' "$prefix/share/applications/halvern.desktop" || { echo "desktop entry names no icon"; status=1; }
exit $status
