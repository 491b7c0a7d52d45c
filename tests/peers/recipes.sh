#!/usr/bin/env bash
# The guide's set-up recipes, "Your first Linux PC" and "Your first Windows
# PC", run as the guide writes them: the shell blocks of both sections are
# read from the guide itself and run against stand-in PCs, each recipe inside
# private mount, network and PID namespaces of its own. There a copy of /etc
# stands for the PC's and the admin machine's /etc, empty folders for /home,
# /root and /var/log, and the PC's names are loopback addresses: lab01 a real
# sshd with its stock configuration, real sudo and the sudo rule typed into
# visudo; ws01 a real smbd, with the Samba server's commands of the guide.
# Then the real Halvern --check must call the PC Ready, a power-off run must be
# accepted, and every fault of the guide's "The check says" table must give
# the words the table shows. Nothing outside the namespaces changes, and every
# server ends with them.
#   recipes.sh HALVERN GUIDE
# Exit 77 (skipped) only where the namespaces or the servers cannot run.
set -uo pipefail

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [[ ${1:-} != --inside ]]; then
    halvern=$(realpath "${1:?path of the Halvern program}")
    guide=$(realpath "${2:?path of docs/guide.md}")
    [[ $(id -u) -eq 0 ]] || skip "the stand-in PCs need root (namespaces, sshd, smbd, useradd)"
    for tool in unshare ip sshd ssh ssh-keygen ssh-keyscan sudo visudo useradd smbd smbpasswd net; do
        command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup --test installs it)"
    done
    unshare --mount --net --pid --fork --mount-proc --propagation private true 2>/dev/null ||
        skip "this machine gives no private mount, network and PID namespaces (unshare)"
    work=$(mktemp -d /tmp/halvern-recipes-XXXXXX)
    trap 'rm -rf "$work"' EXIT
    status=0
    for recipe in linux windows; do
        mkdir "$work/$recipe"
        echo "== the recipe for a $recipe PC"
        unshare --mount --net --pid --fork --mount-proc --propagation private \
            bash "${BASH_SOURCE[0]}" --inside "$recipe" "$halvern" "$guide" "$work/$recipe"
        code=$?
        [[ $code -eq 77 ]] && exit 77
        [[ $code -eq 0 ]] || status=1
    done
    [[ $status -eq 0 ]] && echo "PASS: both recipes work as written"
    exit $status
fi

# ---- Inside the namespaces: PID 1 of its own, so every process it leaves
# ends with it.
recipe=$2 halvern=$3 guide=$4 work=$5
sandbox=$work/sandbox bin=$work/bin blocks=$work/blocks pcdir=$work/pc
mkdir -p "$sandbox" "$bin" "$blocks" "$pcdir"

ip link set lo up || skip "no loopback in the new network namespace"
# The machine's /etc, copied: users, sudo rules, hosts and smb.conf that the
# recipe changes are the copy's. The host keys are the copy's own.
cp -a /etc "$sandbox/etc" && mount --bind "$sandbox/etc" /etc || skip "cannot cover /etc"
for dir in home root var/log var/mail var/spool var/lib/samba var/cache/samba var/lib/sudo; do
    [[ -d /$dir ]] || continue
    mkdir -p "$sandbox/$dir" && mount --bind "$sandbox/$dir" "/$dir" || skip "cannot cover /$dir"
done
# No systemd, D-Bus or sudo state of the machine's /run is reachable.
mount -t tmpfs tmpfs /run || skip "cannot cover /run"
mkdir -p /run/sshd /run/samba /var/log/samba /var/lib/samba/private
# Every name the machine powers off by leads to this stand-in, which only
# records its call.
cat >"$work/systemctl" <<EOF
#!/bin/sh
printf 'uid=%s %s %s\n' "\$(id -u)" "\$0" "\$*" >>"$work/powered"
EOF
chmod 755 "$work/systemctl"
mount --bind "$work/systemctl" /usr/bin/systemctl || skip "cannot cover systemctl"
for name in /usr/sbin/shutdown /usr/sbin/poweroff /usr/sbin/reboot /usr/sbin/halt; do
    cmp -s "$name" "$work/systemctl" || fail "$name still leads to the machine's own command"
done
rm -f /etc/ssh/ssh_host_*
ssh-keygen -A >/dev/null || fail "cannot make the stand-in PC's host keys"
printf '127.0.0.2 lab01\n127.0.0.1 ws01\n' >>/etc/hosts
# visudo's editor, /usr/bin/editor through the alternatives of the copied
# /etc: it types what the guide says to type.
cat >"$work/editor" <<EOF
#!/bin/sh
for last; do :; done
cat "$work/typed" >"\$last"
EOF
chmod 755 "$work/editor"
ln -sfn "$work/editor" /etc/alternatives/editor
unset EDITOR VISUAL SUDO_EDITOR XDG_DATA_HOME XDG_CONFIG_HOME
ln -s "$halvern" "$bin/Halvern"
export HOME=/root QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
data=$HOME/.local/share/halvern/data

pids=()
stop_servers() {
    local pid
    for pid in "${pids[@]}" $(cat /run/samba/*.pid 2>/dev/null); do
        kill "$pid" 2>/dev/null || :
    done
    return 0
}
trap stop_servers EXIT

# ---- The section's fenced blocks, as NN.INFO files without the list's indent.
case $recipe in
linux) heading="## Your first Linux PC" pc=lab01 ;;
windows) heading="## Your first Windows PC" pc=ws01 ;;
esac
awk -v want="$heading" -v out="$blocks" '
    !fence && /^## / { section = ($0 == want); next }
    !section { next }
    !fence && match($0, /^ *```/) {
        fence = 1; indent = RLENGTH - 3; n++
        file = sprintf("%s/%02d.%s", out, n, substr($0, RLENGTH + 1))
        printf "" > file; next
    }
    fence && /^ *```$/ { fence = 0; close(file); next }
    fence { print substr($0, 1, indent) ~ /^ *$/ ? substr($0, indent + 1) : $0 > file }
    section && /^\| / && !/^\|---/ { print > (out "/table") }
' "$guide"
ls "$blocks"/*.sh >/dev/null 2>&1 || fail "no shell blocks under \"$heading\" in $guide"

# Runs one block on the side its first line names; its output in FILE.out.
run_block() {
    local block=$1
    echo "-- $(basename "$block"): $(head -n 1 "$block")"
    case $(head -n 1 "$block") in
    "# on the admin machine")
        (cd "$HOME" && PATH=$bin:$PATH bash -euo pipefail "$block") </dev/null >"$block.out" 2>&1 ;;
    "# on the PC" | "# on the Samba server")
        (cd "$pcdir" && bash -euo pipefail "$block") </dev/null >"$block.out" 2>&1 ;;
    *) fail "$block: its first line names no machine: $(head -n 1 "$block")" ;;
    esac || { cat "$block.out"; fail "$(basename "$block") failed"; }
    sed 's/^/   /' "$block.out"
}

# Runs a block of the PC on a terminal of its own and types $password after
# each of the prompts given, as a person would (smbpasswd reads the terminal).
run_typing() {
    local block=$1 prompt out= c
    shift
    echo "-- $(basename "$block"): $(head -n 1 "$block") (typing the password)"
    coproc TYPIST { cd "$pcdir" && script -qfec "bash -euo pipefail '$block'" /dev/null 2>&1; }
    local typist=$TYPIST_PID
    for prompt in "$@"; do
        while IFS= read -r -d '' -n 1 -t 10 c <&"${TYPIST[0]}"; do
            out+=$c
            [[ $out == *"$prompt" ]] && break
        done
        [[ $out == *"$prompt" ]] || fail "$(basename "$block") did not ask \"$prompt\": $out"
        printf '%s\n' "$password" >&"${TYPIST[1]}"
    done
    out+=$(cat <&"${TYPIST[0]}")
    wait "$typist" || fail "$(basename "$block") failed: $out"
    printf '%s\n' "$out" | tr -d '\r' >"$block.out"
    sed 's/^/   /' "$block.out"
}

# The window's part of the recipe: Add Group, Add PC, tick both, Save Config.
add_ticked_pc() {
    printf '%s\n' "$1" | "$halvern" --user-folder --import - --group "Lab A" >/dev/null ||
        fail "cannot add $1 to a group"
    sed -i 's/^unchecked/checked/' "$data/groupsconfig.ini" "$data/Lab Aconfig.ini"
}

check_says() {
    "$halvern" --user-folder --check >"$work/check.out" 2>&1
}

# Each row of the section's table: after the fault, the check fails and says
# the row's words (the parts around "...").
row_words() { sed -n "$(($1 + 1))p" "$blocks/table" | awk -F' \\| ' '{ sub(/^\| /, "", $1); print $1 }'; }
expect_row() {
    local row=$1 words part rest
    words=$(row_words "$row")
    [[ -n $words ]] || fail "the table has no row $row"
    check_says || :
    grep -P "\t$pc\tReady\t" "$work/check.out" >/dev/null &&
        fail "with the fault of row $row ($words) the PC is still Ready: $(cat "$work/check.out")"
    rest=$(cat "$work/check.out")
    while [[ -n $words ]]; do
        part=${words%%...*}
        part=${part% } part=${part# }
        [[ $rest == *"$part"* ]] || fail "row $row: the check did not say \"$part\": $(cat "$work/check.out")"
        rest=${rest#*"$part"}
        [[ $words == *...* ]] && words=${words#*...} || words=
    done
    echo "   row $row: $(row_words "$row")"
}

expect_ready() {
    check_says || fail "the check did not pass: $(cat "$work/check.out")"
    grep -P "^Lab A\t$pc\tReady\t$pc: ready" "$work/check.out" >/dev/null ||
        fail "$pc is not Ready: $(cat "$work/check.out")"
    echo "   $(cat "$work/check.out" | head -n 1)"
}

expect_power_off() {
    "$halvern" --user-folder --run >"$work/run.out" 2>&1 ||
        fail "the power-off run failed: $(cat "$work/run.out")"
    grep -P "^Lab A\t$pc\tAccepted\t" "$work/run.out" >/dev/null ||
        fail "the power-off was not accepted: $(cat "$work/run.out")"
    grep -F -- "$1" "$work/powered" >/dev/null ||
        fail "the PC's power-off did not run as $1: $(cat "$work/powered" 2>/dev/null)"
    echo "   power-off accepted: $(grep -F -- "$1" "$work/powered")"
}

if [[ $recipe == linux ]]; then
    /usr/sbin/sshd -D -e -o ListenAddress=127.0.0.2 2>"$work/sshd.log" &
    pids+=($!)
    for ((i = 0; i < 100; i++)); do
        grep -q 'Server listening' "$work/sshd.log" && break
        sleep 0.05
    done
    grep -q 'Server listening' "$work/sshd.log" || skip "sshd did not start: $(cat "$work/sshd.log")"

    sudoers=$(ls "$blocks"/*.sudoers 2>/dev/null)
    [[ $(echo "$sudoers" | wc -w) -eq 1 ]] || fail "not one sudoers block under \"$heading\""
    cp "$sudoers" "$work/typed"
    copied=
    for block in "$blocks"/*.sh; do
        # The public key goes to the PC by scp or on a stick.
        if [[ -z $copied && $(head -n 1 "$block") == "# on the PC" ]]; then
            cp "$HOME/.ssh/halvern_ed25519.pub" "$pcdir/" || fail "no public key made"
            copied=yes
        fi
        grep -q -- '--check' "$block" && add_ticked_pc "$pc"
        run_block "$block"
    done
    # What the guide says the commands print.
    grep -h -x '    (root) NOPASSWD: /usr/sbin/shutdown' "$blocks"/*.out >/dev/null ||
        fail "sudo -l does not show the rule"
    grep -h -x '/usr/sbin/shutdown' "$blocks"/*.out >/dev/null ||
        fail "the login's sudo -n -l does not allow /usr/sbin/shutdown"
    # The host key the admin machine recorded is the PC's own.
    fingerprints=$(cat $(grep -l -- 'ssh-keygen -l' "$blocks"/*.sh | sed 's/$/.out/') |
        grep -o 'SHA256:[A-Za-z0-9+/]*')
    [[ $(echo "$fingerprints" | wc -l) -eq 2 && $(echo "$fingerprints" | sort -u | wc -l) -eq 1 ]] ||
        fail "the fingerprints differ or are missing: $fingerprints"
    [[ $(stat -c %a /etc/sudoers.d/halvern) == 440 ]] || fail "visudo did not install the rule"
    expect_ready
    expect_power_off "uid=0 /usr/sbin/shutdown -P -- now"

    [[ $(wc -l <"$blocks/table") -eq 6 ]] || fail "the table should have 5 rows: $(cat "$blocks/table")"
    # Each step undone in turn, and done again.
    set -e
    keys=/home/halvern/.ssh/authorized_keys
    mv "$keys" "$work/keys"
    expect_row 1
    mv "$work/keys" "$keys"
    mv ~/.ssh/halvern_known_hosts "$work/known_hosts"
    expect_row 2
    mv "$work/known_hosts" ~/.ssh/halvern_known_hosts
    mv /etc/sudoers.d/halvern "$work/rule"
    sed 's|/usr/sbin/shutdown|/usr/bin/shutdown|' "$work/typed" >/etc/sudoers.d/halvern
    expect_row 4
    rm /etc/sudoers.d/halvern
    expect_row 3
    sed 's/NOPASSWD: //' "$work/typed" >/etc/sudoers.d/halvern
    expect_row 3
    sed 's/^halvern /halvem /' "$work/typed" >/etc/sudoers.d/halvern
    expect_row 3
    mv "$work/rule" /etc/sudoers.d/halvern
    expect_ready
    # No check ran the PC's shutdown, nor cancelled the run's power-off.
    [[ $(grep -c . "$work/powered") -eq 1 ]] || fail "a check ran shutdown: $(cat "$work/powered")"
    kill "${pids[0]}" && wait "${pids[0]}" 2>/dev/null
    expect_row 5
else
    # The Samba server's smb.conf, its shutdown scripts the recorder.
    cat >/etc/samba/smb.conf <<EOF
[global]
workgroup = WORKGROUP
server role = standalone server
interfaces = lo
bind interfaces only = yes
disable netbios = yes
passdb backend = tdbsam
load printers = no
printcap name = /dev/null
disable spoolss = yes
shutdown script = $work/systemctl shutdown %z
abort shutdown script = $work/systemctl abort
EOF
    password=$(grep -h -m 1 '^password = ' "$blocks"/*.sh | sed 's/^password = //')
    [[ -n $password ]] || fail "no password line in the rpc-auth file of the guide"
    for block in $(grep -l -x '# on the Samba server' "$blocks"/*.sh); do
        run_typing "$block" "New SMB password:" "Retype new SMB password:"
    done
    smbd -D || skip "smbd did not start"
    for ((i = 0; i < 100; i++)); do
        bash -c 'exec 3<>/dev/tcp/127.0.0.1/445' 2>/dev/null && break
        sleep 0.05
    done
    for block in $(grep -l -x '# on the admin machine' "$blocks"/*.sh); do
        grep -q -- '--check' "$block" && add_ticked_pc "$pc"
        run_block "$block"
    done
    auth=$HOME/.config/halvern/shutdown.auth
    [[ $(stat -c %a "$auth") == 600 ]] || fail "the rpc-auth file is not 600"
    expect_ready
    expect_power_off "uid=0 $work/systemctl shutdown"

    [[ $(wc -l <"$blocks/table") -eq 6 ]] || fail "the table should have 5 rows: $(cat "$blocks/table")"
    # Each step undone in turn, and done again.
    set -e
    cp "$auth" "$work/auth"
    sed -i 's/^password = .*/password = not the password/' "$auth"
    expect_row 1
    cp "$work/auth" "$auth"
    net sam rights revoke halvern SeRemoteShutdownPrivilege >/dev/null
    expect_row 2
    net sam rights revoke 'BUILTIN\Administrators' SeRemoteShutdownPrivilege >/dev/null
    expect_row 3
    net sam rights grant halvern SeRemoteShutdownPrivilege >/dev/null
    chmod 644 "$auth"
    expect_row 4
    chmod 600 "$auth"
    expect_ready
    stop_servers
    for ((i = 0; i < 100; i++)); do
        bash -c 'exec 3<>/dev/tcp/127.0.0.1/445' 2>/dev/null || break
        sleep 0.05
    done
    expect_row 5
fi
echo "PASS: the $recipe recipe"
exit 0
