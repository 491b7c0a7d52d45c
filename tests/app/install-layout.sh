#!/usr/bin/env bash
# cmake --install puts the program, its desktop entry and its icon where a
# freedesktop desktop finds them.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in bin/Halvern share/applications/io.github.halvern.Halvern.desktop share/icons/hicolor/scalable/apps/halvern.svg \
    share/metainfo/io.github.halvern.Halvern.metainfo.xml \
    share/doc/halvern/examples/halvern-run.service share/doc/halvern/examples/halvern-run.timer; do
    if [[ -f "$prefix/$file" ]]; then
        echo "installed: $file"
    else
        echo "missing: $file"
        status=1
    fi
done
[[ -x "$prefix/bin/Halvern" ]] || { echo "bin/Halvern is not executable"; status=1; }
grep -qx 'Exec=Halvern --user-folder' "$prefix/share/applications/io.github.halvern.Halvern.desktop" || { echo "desktop entry does not start Halvern in the user folder"; status=1; }
grep -qx 'Icon=halvern' "$prefix/share/applications/io.github.halvern.Halvern.desktop" || { echo "desktop entry names no icon"; status=1; }
# The example service runs the console run, which needs no display.
grep -qx 'ExecStart=Halvern --run' "$prefix/share/doc/halvern/examples/halvern-run.service" || { echo "the example service does not run Halvern --run"; status=1; }
grep -qx 'OnCalendar=\*-\*-\* 22:00:00' "$prefix/share/doc/halvern/examples/halvern-run.timer" || { echo "the example timer does not start at 22:00"; status=1; }
# The calendar import's module in the library folder, and libical only
# there: the program starts without it. A program in bin finds the module
# as Halvern does (the probe reads through the same loader).
module=$(find "$prefix" -name halvern-calendar.so)
if [[ -z $module ]]; then
    echo "missing: the calendar module halvern-calendar.so"
    status=1
else
    echo "installed: ${module#"$prefix"/}"
    readelf -d "$module" | grep -q 'NEEDED.*libical' || { echo "the calendar module does not link libical"; status=1; }
fi
readelf -d "$prefix/bin/Halvern" | grep -q 'NEEDED.*libical' && { echo "bin/Halvern links libical"; status=1; }
cp "$build/tests/schedule/CalendarProbe" "$prefix/bin/"
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 PRODID:-//test//EN BEGIN:VEVENT UID:a \
    'DTSTART;VALUE=DATE:20261224' 'DTEND;VALUE=DATE:20261227' SUMMARY:Christmas END:VEVENT \
    END:VCALENDAR >"$prefix/christmas.ics"
read=$("$prefix/bin/CalendarProbe" "$prefix/christmas.ics" 2>&1)
[[ $read == "2026-12-24 2026-12-26 Christmas" ]] || { echo "the installed calendar import reads: $read"; status=1; }
exit $status
