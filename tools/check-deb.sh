#!/usr/bin/env bash
# Shows that the Debian package builds and runs on a clean Debian 12 set up
# only as the README says. A minimal bookworm root made with debootstrap is
# copied twice. In the build root, the README's package commands (its block
# under "Install, either the Debian package") run on a copy of this working
# tree, and nothing else is installed; without dpkg-dev the same build
# then refuses to make the package. lintian checks the package they made
# (no error, no warning, nothing pedantic), which then goes with apt
# into the other, the run root, which then runs the program (options, the
# refusal without a history name, a short headless recording of the
# simulator as the service's user, a start from a shell that keeps its
# settings in ~/.config) and is booted with systemd-nspawn, on a
# network of its own, to drive the unit template (start, publishing to a
# mosquitto broker in the root that a subscriber reads back, restart after
# a crash, stop, no restart after a configuration error, the program's
# lines at their priorities in the journal). Needs root and
# the Debian archive; not part of the test suite. Prints how long each step
# took.
# Usage: tools/check-deb.sh [FOLDER]   (default build-pkg/check-deb, made
# anew; DEBIAN_MIRROR picks the archive debootstrap uses)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(realpath -m "${1:-build-pkg/check-deb}")
clean_root=$work/clean-root
build_root=$work/build-root
root=$work/run-root

timings=()
step_name=
step_started=$SECONDS
step() {
  [ -z "$step_name" ] || timings+=("$((SECONDS - step_started)) s  $step_name")
  step_name=$*
  step_started=$SECONDS
  printf '\n== %s\n' "$*"
}
in_root() { printf '$ chroot %s\n' "$*"; chroot "$root" "$@"; }
unmount_all() {
  local r
  for r in "$build_root" "$root"; do
    umount "$r/dev/pts" 2>/dev/null || true
    umount "$r/proc" 2>/dev/null || true
  done
}
# The README's commands for the package, as a reader would copy them.
readme_package_commands() {
  awk '/^1\. Install, either the Debian package/ { found = 1 }
       found && /^ *```sh$/ { inside = 1; next }
       inside && /^ *```$/ { exit }
       inside { sub(/^   /, ""); print }' README.md
}

step "host tools"
missing=()
for p in debootstrap systemd-container lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
commands=$(readme_package_commands)
[ -n "$commands" ] || { echo "README.md has no package commands under \"Install, either the Debian package\"" >&2; exit 1; }

step "clean Debian 12 root"
[ "$work" != / ] || { echo "refusing to make / anew" >&2; exit 2; }
unmount_all
rm -rf --one-file-system "$work"
mkdir -p "$work"
debootstrap --variant=minbase bookworm "$clean_root" ${DEBIAN_MIRROR:+"$DEBIAN_MIRROR"} >"$work/debootstrap.log"
cp -a "$clean_root" "$build_root"
cp -a "$clean_root" "$root"
simulator=
clean_up() {
  [ -n "$simulator" ] && kill -INT "$simulator" 2>/dev/null
  unmount_all
}
trap clean_up EXIT
mount -t proc proc "$build_root/proc"

step "the README's package commands in the build root"
mkdir -p "$build_root/usr/src/quenmark"
git ls-files -z --cached --others --exclude-standard | tar --null --files-from=- --ignore-failed-read -cf - \
  | tar -xf - -C "$build_root/usr/src/quenmark"
# Answers apt's "Do you want to continue?" as the reader would.
echo 'APT::Get::Assume-Yes "true";' >"$build_root/etc/apt/apt.conf.d/90check-deb"
printf '%s\n' "$commands"
# As root, where the README's sudo has nothing to add.
chroot "$build_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
  bash -euo pipefail -c "cd /usr/src/quenmark; sudo() { \"\$@\"; }; $commands" \
  >"$work/build-root.log" 2>&1 || { tail -n 40 "$work/build-root.log"; exit 1; }
grep -E 'CPack: - package|Setting up quenmark' "$work/build-root.log"
umount "$build_root/proc"
deb=$(ls "$build_root"/usr/src/quenmark/build-pkg/quenmark_*.deb)
cp "$deb" "$work/"
deb=$work/$(basename "$deb")
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
dpkg-deb --field "$deb" Depends | grep -q libqt6core6

step "lintian on the package"
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb"
echo "lintian: clean"

step "no package without dpkg-dev, whose dpkg-shlibdeps makes the Depends: line"
mount -t proc proc "$build_root/proc"
chroot "$build_root" apt-get remove -y -q dpkg-dev >"$work/build-root-remove.log" 2>&1
status=0
chroot "$build_root" sh -c 'cd /usr/src/quenmark && rm build-pkg/quenmark_*.deb && cmake --build build-pkg --target package' \
  >"$work/build-root-refused.log" 2>&1 || status=$?
umount "$build_root/proc"
echo "exit status $status"
grep -B3 -A1 'dpkg-dev' "$work/build-root-refused.log"
[ "$status" -ne 0 ]
if ls "$build_root"/usr/src/quenmark/build-pkg/quenmark_*.deb 2>/dev/null; then exit 1; fi

mount -t proc proc "$root/proc"
mount --bind /dev/pts "$root/dev/pts"

step "install"
cp "$deb" "$root/tmp/"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" \
  >"$work/run-root-apt.log" 2>&1 || { tail -n 30 "$work/run-root-apt.log"; exit 1; }
grep -E '^[0-9]+ upgraded|^Setting up quenmark' "$work/run-root-apt.log"
in_root dpkg-query -W -f="\${Package} \${Version} \${Status}\n" quenmark
in_root id quenmark
in_root ls -ld /etc/quenmark /var/lib/quenmark /usr/lib/systemd/system/quenmark@.service

step "run"
in_root quenmark --version
in_root quenmark --help
for program in quenmark quenmark-export quenmark-split quenmark-unit-sim; do
  in_root test -f "/usr/share/man/man1/$program.1.gz" -a -e "/usr/share/bash-completion/completions/$program"
done

step "an installed program started from a shell keeps its settings in ~/.config"
status=0
in_root env HOME=/root quenmark --headless || status=$?
[ "$status" -eq 2 ]
in_root ls -l /root/.config/quenmark/quenmark.ini.lock
if [ -e "$root/usr/bin/quenmark.ini.lock" ]; then exit 1; fi

printf '[Port]\nComm=1\n' >"$root/etc/quenmark/nohistory.ini"
status=0
in_root quenmark --headless --settings /etc/quenmark/nohistory.ini || status=$?
echo "exit status $status"
[ "$status" -eq 2 ]

cat >"$root/etc/quenmark/press1.ini" <<'INI'
[Port]
Comm=1
[LogFile]
LogName=/var/lib/quenmark/press1.log
[Devices]
COM1=/var/lib/quenmark/unit-line
INI
cp "$root/etc/quenmark/press1.ini" "$work/press1.ini"
# chroot runs the program in its own process: $! is the program.
echo "\$ chroot --userspec=quenmark:quenmark quenmark-unit-sim --link /var/lib/quenmark/unit-line &"
chroot --userspec=quenmark:quenmark "$root" quenmark-unit-sim --link /var/lib/quenmark/unit-line >/dev/null &
simulator=$!
sleep 1
echo "\$ chroot --userspec=quenmark:quenmark quenmark --headless --settings /etc/quenmark/press1.ini &"
chroot --userspec=quenmark:quenmark "$root" quenmark --headless --settings /etc/quenmark/press1.ini &
recorder=$!
sleep 3
kill -TERM "$recorder"
status=0
wait "$recorder" || status=$?
echo "exit status $status after SIGTERM"
[ "$status" -eq 0 ]
history=$root/var/lib/quenmark/press1.Log
head -n 3 "$history"
echo "... $(wc -l <"$history") records"
grep -q 'Comm Open Complete Port.1' "$history"
# Headless, the settings file is only read.
cmp "$root/etc/quenmark/press1.ini" "$work/press1.ini"

step "the unit template under systemd (the root booted with systemd-nspawn)"
kill -INT "$simulator"; wait "$simulator" || true; simulator=
# The lock files of the runs above; the one root made is not the service's to open.
rm -f "$root"/var/lib/quenmark/* "$root"/etc/quenmark/*.lock
# Nothing installed into the chroot may start: a broker started here would
# listen on this machine's network.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends systemd systemd-sysv \
  mosquitto mosquitto-clients >"$work/run-root-systemd.log" 2>&1 || { tail -n 30 "$work/run-root-systemd.log"; exit 1; }
rm "$root/usr/sbin/policy-rc.d"
# The broker of the booted root, whose network is its own loopback alone.
printf '[MQTT]\nHost=127.0.0.1\n' >>"$root/etc/quenmark/press1.ini"
cat >"$root/usr/local/bin/service-check" <<'CHECK'
#!/bin/bash
exec >/service-check.log 2>&1
state() { systemctl show -p ActiveState -p Result -p ExecMainStatus -p NRestarts "$1" | sort | tr '\n' ' '; echo; }
systemd-run --uid=quenmark --gid=quenmark --unit=unit-sim quenmark-unit-sim --link /var/lib/quenmark/unit-line
sleep 1
systemctl start mosquitto
mosquitto_sub -h 127.0.0.1 -t quenmark/press1/reading -C 5 -W 30 >/readings.log 2>&1 &
subscriber=$!
sleep 1
systemctl enable --now quenmark@press1
sleep 3
echo "running:   $(state quenmark@press1)"
wait "$subscriber"
echo "published: $(grep -c '"seq"' /readings.log) readings, the first $(head -n 1 /readings.log)"
kill -SEGV "$(systemctl show -P MainPID quenmark@press1)"
sleep 7
echo "crashed:   $(state quenmark@press1)"
systemctl stop quenmark@press1
echo "stopped:   $(state quenmark@press1)"
runuser -u quenmark -- quenmark --headless --settings /etc/quenmark/press1.ini 2>/dev/null &
by_hand=$!
sleep 1
systemctl start quenmark@press1
sleep 7
echo "locked:    $(state quenmark@press1)"
kill -TERM "$by_hand"
systemctl start quenmark@nohistory
sleep 7
echo "nohistory: $(state quenmark@nohistory)"
journalctl -o cat --no-pager -u quenmark@press1 -u quenmark@nohistory
# The program's own lines at their priorities: the problems alone at warning.
journalctl -p warning -o cat --no-pager -t quenmark >/journal-warnings.log
journalctl -p info -o cat --no-pager -t quenmark >/journal-info.log
echo "warnings:  $(grep -c . /journal-warnings.log) of $(grep -c . /journal-info.log) lines"
CHECK
chmod +x "$root/usr/local/bin/service-check"
cat >"$root/etc/systemd/system/service-check.service" <<'UNIT'
[Unit]
After=multi-user.target
SuccessAction=poweroff-force
FailureAction=poweroff-force
[Service]
Type=oneshot
ExecStart=/usr/local/bin/service-check
[Install]
WantedBy=multi-user.target
UNIT
chroot "$root" systemctl enable service-check.service
umount "$root/dev/pts" "$root/proc"
timeout 300 systemd-nspawn --quiet --keep-unit --register=no --private-network --directory="$root" --boot \
  --console=pipe </dev/null >/dev/null 2>&1 || true
cat "$root/service-check.log"
grep -q 'running: *ActiveState=active' "$root/service-check.log"
grep -q 'published: 5 readings' "$root/service-check.log"
grep -q 'crashed: *ActiveState=active.*NRestarts=1' "$root/service-check.log"
grep -q 'stopped: *ActiveState=inactive.*ExecMainStatus=0' "$root/service-check.log"
grep -q 'locked: *ActiveState=failed.*ExecMainStatus=3 NRestarts=0' "$root/service-check.log"
grep -q 'nohistory: *ActiveState=failed.*ExecMainStatus=2 NRestarts=0' "$root/service-check.log"
grep -q 'set LogName in \[LogFile\]' "$root/journal-warnings.log"
grep -q 'System Started' "$root/journal-info.log"
if grep -q 'System Started' "$root/journal-warnings.log"; then exit 1; fi

step "the package builds as the README says, and installs and runs on a clean Debian 12"
printf '%s\n' "${timings[@]}" "$SECONDS s  in all"
