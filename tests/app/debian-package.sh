#!/usr/bin/env bash
# The Debian package as cpack makes it: its name and fields, its contents,
# lintian without errors or hardening tags, a valid desktop entry and
# AppStream file, and the packaged program started from the desktop entry's
# command line: the first start makes the user folder with the starter data,
# a later start changes nothing in it.
#   debian-package.sh BUILD_FOLDER VERSION [FORTIFIED]
# FORTIFIED 0: the build has no _FORTIFY_SOURCE (the sanitizer build), so
# lintian's hardening-no-fortify-functions is expected there; 1 by default.
# Exit 77 (skipped) only when the packaging tools are missing.
set -uo pipefail
build=$(realpath "${1:?the build folder}")
version=${2:?the project version}
fortified=${3:-1}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli systemd-analyze; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup --test installs it)"; exit 77; }
done

work=$(mktemp -d)
program=
cleanup() {
    [[ -n $program ]] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
die() { echo "FAIL: $*"; exit 1; }

# The package -----------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    die "cpack failed: $(tail -n 20 "$work/cpack.log")"
deb="$work/package/halvern_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || die "no $(basename "$deb"): $(ls "$work/package")"
echo "package: $(basename "$deb")"

[[ $(dpkg-deb -f "$deb" Package) == halvern ]] || fail "Package is $(dpkg-deb -f "$deb" Package)"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in openssh-client libqt6widgets6 libqt6core6 libqt6charts6 libqt6svg6 libc6 libical3; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Recommends) == samba-common-bin ]] || fail "Recommends is $(dpkg-deb -f "$deb" Recommends)"
[[ $(dpkg-deb -f "$deb" Suggests) == nmap ]] || fail "Suggests is $(dpkg-deb -f "$deb" Suggests)"

dpkg-deb -c "$deb" >"$work/contents"
for file in usr/bin/Halvern \
    usr/share/applications/io.github.halvern.Halvern.desktop \
    usr/share/icons/hicolor/scalable/apps/halvern.svg \
    usr/share/metainfo/io.github.halvern.Halvern.metainfo.xml \
    usr/share/man/man1/Halvern.1.gz \
    usr/share/man/man5/halvern-poweroff.5.gz \
    usr/share/doc/halvern/copyright \
    usr/share/doc/halvern/changelog.gz \
    usr/share/doc/halvern/README.md \
    usr/share/doc/halvern/guide.md \
    usr/share/doc/halvern/examples/demo-data/groups.ini \
    usr/share/doc/halvern/examples/demo-data/poweroff.ini \
    usr/share/doc/halvern/examples/halvern-run.service \
    usr/share/doc/halvern/examples/halvern-run.timer \
    usr/share/doc/halvern/examples/halvern-due.service \
    usr/share/doc/halvern/examples/halvern-due.timer; do
    grep -q " \./$file\$" "$work/contents" || fail "the package lacks /$file"
done
awk '$2 != "root/root" { print }' "$work/contents" | grep . && fail "files not owned by root"
# The calendar import's module in the package's library folder, not to be run.
grep -qE '^-rw-r--r-- .* \./usr/lib/([^/]+/)?halvern/halvern-calendar\.so$' "$work/contents" ||
    fail "the package lacks the calendar module in /usr/lib/.../halvern, mode 644"

# --display-info shows the info-level tags too, where lintian puts
# hardening-no-bindnow and hardening-no-fortify-functions; --info explains
# each tag. Every hardening tag (the flags of cmake/Hardening.cmake missing
# from a binary) fails, whatever its level, but for the fortify one in a build
# that goes without _FORTIFY_SOURCE on purpose.
lintian --info --display-info "$deb" >"$work/lintian.log" 2>&1
grep -v -e "^running with root privileges" -e "^N:" "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
expected='^$'
if [[ $fortified == 0 ]]; then
    expected='hardening-no-fortify-functions'
    echo "note: a build without _FORTIFY_SOURCE: hardening-no-fortify-functions is expected"
fi
hardening=$(grep -i 'hardening' "$work/lintian.log" | grep -v -e "$expected" -e '^N:')
[[ -z $hardening ]] || fail "lintian reports missing hardening: $hardening"

# The desktop files -------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
id=io.github.halvern.Halvern
entry="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=Halvern --user-folder' "$entry" ||
    fail "the desktop entry does not start Halvern --user-folder"
# The entry's icon is one the package installs.
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -n $icon && -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
    fail "the desktop entry's icon '$icon' is not in the package"
# --no-net: the tests reach no address beyond this machine, so the addresses
# of the homepage and the screenshots are not fetched; the screenshots are
# checked against the pictures in docs/images below.
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the AppStream file does not name release $version"
# The AppStream id is the desktop entry's name, and the metadata launches
# that entry.
[[ $(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$metainfo") == "$id" ]] ||
    fail "the AppStream id is not $id: $(grep '<id>' "$metainfo")"
[[ $(sed -n 's|^ *<launchable type="desktop-id">\(.*\)</launchable>$|\1|p' "$metainfo") == "$id.desktop" ]] ||
    fail "the AppStream file does not launch $id.desktop: $(grep '<launchable' "$metainfo")"
# Every screenshot has a caption and a picture that docs/images holds, by an
# https address ending in docs/images/NAME.png, with the picture's size.
source_dir=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
shots=$(grep -c '<screenshot[ >]' "$metainfo")
[[ $shots -ge 1 && $(grep -c '<caption>[^<]' "$metainfo") -eq $shots ]] ||
    fail "the AppStream file has $shots screenshots and $(grep -c '<caption>' "$metainfo") captions"
pictures=$(sed -n 's|^ *<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://[a-z0-9.-]*/.*/docs/images/\([a-z0-9-]*\.png\)</image>$|\1 \2 \3|p' "$metainfo")
[[ $(grep -c . <<<"$pictures") -eq $shots && $(grep -c '<image' "$metainfo") -eq $shots ]] ||
    fail "not every screenshot is one https picture of docs/images with its size: $(grep '<image' "$metainfo")"
while read -r width height name; do
    [[ -n $name ]] || continue
    picture="$source_dir/docs/images/$name"
    if [[ ! -f $picture ]]; then
        fail "the screenshot docs/images/$name is missing"
        continue
    fi
    # A PNG's width and height: the first two big-endian words of its IHDR.
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$picture")
    size="$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4)) $(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
    [[ $size == "$width $height" ]] || fail "docs/images/$name is $size, the AppStream file says $width $height"
done <<<"$pictures"
for page in man1/Halvern.1.gz man5/halvern-poweroff.5.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page: $warnings"
done

# The example units, as systemd reads them: unchanged, in a temporary root
# with the packaged program in /usr/bin (where systemd looks for ExecStart's
# bare "Halvern"), this machine's units (the targets they name) and the
# examples in /etc/systemd/system. A warning (an unknown key, say) fails too.
examples="$root/usr/share/doc/halvern/examples"
units=(halvern-run.service halvern-run.timer halvern-due.service halvern-due.timer)
unit_root="$work/unit-root"
mkdir -p "$unit_root/usr/bin" "$unit_root/usr/lib/systemd" "$unit_root/etc/systemd/system"
cp "$root/usr/bin/Halvern" "$unit_root/usr/bin/"
cp -r /usr/lib/systemd/system "$unit_root/usr/lib/systemd/"
for unit in "${units[@]}"; do cp "$examples/$unit" "$unit_root/etc/systemd/system/"; done
verified=$(systemd-analyze verify --man=no --root="$unit_root" "${units[@]}" 2>&1) ||
    fail "systemd-analyze verify: $verified"
[[ -z $verified ]] || fail "systemd-analyze verify warns: $verified"
# Each service runs as a user systemd makes, in the folder systemd makes for
# it, and sandboxed: systemd's exposure score at most 2.5 of 10 (9.2 for a
# service with no sandboxing).
for service in halvern-run.service halvern-due.service; do
    for line in DynamicUser=yes StateDirectory=halvern 'WorkingDirectory=%S/halvern'; do
        grep -qxF "$line" "$examples/$service" || fail "$service lacks $line"
    done
done
systemd-analyze security --offline=yes --root="$unit_root" --threshold=25 \
    halvern-run.service halvern-due.service >"$work/security.log" 2>&1 ||
    fail "systemd-analyze security: $(grep -i 'overall' "$work/security.log")"
grep -i 'overall' "$work/security.log"

# The calendar import of the packaged program: libical only in its module,
# which a program in /usr/bin finds (the probe reads through the same
# loader as Halvern).
readelf -d "$root/usr/bin/Halvern" | grep -q 'NEEDED.*libical' && fail "Halvern links libical"
cp "$build/tests/schedule/CalendarProbe" "$root/usr/bin/"
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 PRODID:-//test//EN BEGIN:VEVENT UID:a \
    'DTSTART;VALUE=DATE:20261224' 'DTEND;VALUE=DATE:20261227' SUMMARY:Christmas END:VEVENT \
    END:VCALENDAR >"$work/christmas.ics"
read=$("$root/usr/bin/CalendarProbe" "$work/christmas.ics" 2>&1)
[[ $read == "2026-12-24 2026-12-26 Christmas" ]] || fail "the packaged calendar import reads: $read"
rm "$root/usr/bin/CalendarProbe"

# The packaged program ----------------------------------------------------------
mkdir -p "$work/home" "$work/xdg-runtime"
chmod 700 "$work/xdg-runtime"
folder="$work/xdg/halvern"

# Starts the packaged program as the desktop entry does, in the home folder.
start() {
    (cd "$work/home" && exec env HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
        XDG_RUNTIME_DIR="$work/xdg-runtime" QT_QPA_PLATFORM=offscreen \
        "$root/usr/bin/Halvern" --user-folder) >>"$work/halvern.log" 2>&1 &
    program=$!
}
# Waits up to 10 s for the program to write its tool into the data folder,
# which start-up does while it creates the windows; then checks that
# the program is still running a second later and ends it.
started_and_stopped() {
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -x $folder/data/poweroff ]] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    [[ -x $folder/data/poweroff ]] || die "the program did not write data/poweroff: $(tail -n 5 "$work/halvern.log")"
    sleep 1
    kill -0 "$program" 2>/dev/null || die "the program ended by itself: $(tail -n 5 "$work/halvern.log")"
    # SIGTERM closes the program as Exit does: the tool file goes with it.
    kill "$program"
    wait "$program" 2>/dev/null
    program=
}
# Every file under the user folder with its checksum, and every folder.
listing() {
    (cd "$folder" && find . -type d | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

start
started_and_stopped
expect() {
    cmp -s "$folder/data/$1" <(printf "$2") ||
        fail "data/$1 holds $(od -An -c "$folder/data/$1")"
}
expect groups.ini 'EOF\r\n'
expect groupsconfig.ini ''
expect halvern.ini 'checked\r\nunchecked\r\nunchecked\r\nMacMetal (internal)\r\n'
expect timer.ini '12:59:00 PM\r\n12\r\n59\r\nPM\r\n'
[[ $(head -n 3 "$folder/data/options.ini") == $'unchecked\r\nunchecked\r\n30 sec\r' ]] ||
    fail "data/options.ini holds $(od -An -c "$folder/data/options.ini")"
grep -qx 'transport = ssh' "$folder/data/poweroff.ini" || fail "data/poweroff.ini does not select ssh"
grep -q 'rpc' "$folder/data/poweroff.ini" || fail "data/poweroff.ini does not explain rpc"
[[ $(cd "$folder" && find . -mindepth 1 | sort | tr '\n' ' ') == "./data ./data/groups.ini ./data/groupsconfig.ini ./data/halvern.ini ./data/options.ini ./data/poweroff.ini ./data/timer.ini " ]] ||
    fail "the user folder holds: $(cd "$folder" && find . -mindepth 1 | sort | tr '\n' ' ')"
echo "first start: $folder made with the starter data"

# The user's own changes, a file removed among them, stay as they are.
printf 'Lab\r\nEOF\r\n' >"$folder/data/groups.ini"
printf 'checked\r\n' >"$folder/data/groupsconfig.ini"
rm "$folder/data/options.ini"
listing >"$work/before"
# The tool, written again at start (the first start's close took it away),
# shows that the start went that far.
[[ ! -e $folder/data/poweroff ]] || fail "the first start's close left the tool behind"
start
started_and_stopped
listing >"$work/after"
diff "$work/before" "$work/after" || fail "a second start changed the user folder"
echo "second start: the user folder is as it was"

# The packaged program as a nightly timer starts it: no display, the demo
# data (whose tool contacts nothing), one line per PC and a closing line.
mkdir -p "$work/unattended"
cp -r "$root/usr/share/doc/halvern/examples/demo-data" "$work/unattended/data"
(cd "$work/unattended" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$root/usr/bin/Halvern" --run </dev/null >"$work/run.out" 2>"$work/run.err")
code=$?
[[ $code -eq 0 ]] || fail "Halvern --run ended with exit status $code: $(cat "$work/run.err")"
[[ $(tail -n 1 "$work/run.out") == "Complete. 2 of 2 accepted." ]] ||
    fail "Halvern --run printed: $(cat "$work/run.out")"
[[ -s $work/unattended/log.txt && -s $work/unattended/results.csv ]] ||
    fail "Halvern --run left no log.txt or results.csv"
echo "unattended run: $(tail -n 1 "$work/run.out")"

[[ $status -eq 0 ]] && echo PASS
exit $status
