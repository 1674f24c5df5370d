#!/usr/bin/env bash
# Shows that the Debian package installs and runs on a clean Debian 12: builds
# the package into build-pkg/, makes a minimal bookworm root with debootstrap,
# installs the package there with apt and runs the program in it (options,
# the refusal without a history name, a short headless recording of the
# simulator as the service's user), then boots the root with systemd-nspawn
# and drives the unit template (start, restart after a crash, stop, no
# restart after a configuration error). Needs root and the Debian archive;
# not part of the test suite.
# Usage: tools/check-deb.sh [ROOT-FOLDER]   (default build-pkg/debian12-root,
# made anew; DEBIAN_MIRROR picks the archive debootstrap uses)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath -m "${1:-build-pkg/debian12-root}")

step() { printf '\n== %s\n' "$*"; }
in_root() { printf '$ chroot %s\n' "$*"; chroot "$root" "$@"; }

step "tools and package"
tools/install-deps.sh build
missing=()
for p in debootstrap dpkg-dev systemd-container; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DQUENMARK_TESTS=OFF
rm -f build-pkg/quenmark_*.deb
cmake --build build-pkg --target package --parallel "$(nproc)"
deb=$(ls build-pkg/quenmark_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

step "clean Debian 12 root in $root"
[ "$root" != / ] || { echo "refusing to make / anew" >&2; exit 2; }
umount "$root/dev/pts" "$root/proc" 2>/dev/null || true
rm -rf --one-file-system "$root"
debootstrap --variant=minbase bookworm "$root" ${DEBIAN_MIRROR:+"$DEBIAN_MIRROR"} >/dev/null
simulator=
clean_up() {
  [ -n "$simulator" ] && kill -INT "$simulator" 2>/dev/null
  umount "$root/dev/pts" "$root/proc" 2>/dev/null || true
}
trap clean_up EXIT
mount -t proc proc "$root/proc"
mount --bind /dev/pts "$root/dev/pts"

step "install"
cp "$deb" "$root/tmp/"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" \
  >build-pkg/check-deb-apt.log 2>&1 || { tail -n 30 build-pkg/check-deb-apt.log; exit 1; }
grep -E '^[0-9]+ upgraded|^Setting up quenmark' build-pkg/check-deb-apt.log
in_root dpkg-query -W -f="\${Package} \${Version} \${Status}\n" quenmark
in_root id quenmark
in_root ls -ld /etc/quenmark /var/lib/quenmark /usr/lib/systemd/system/quenmark@.service

step "run"
in_root quenmark --version
in_root quenmark --help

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
# The service's user writes the file back at exit.
chroot "$root" chown quenmark:quenmark /etc/quenmark/press1.ini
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
# Written back at exit by the service's user, in its folder.
in_root ls -l /etc/quenmark/press1.ini

step "the unit template under systemd (the root booted with systemd-nspawn)"
kill -INT "$simulator"; wait "$simulator" || true; simulator=
# The lock files of the runs above; the one root made is not the service's to open.
rm -f "$root"/var/lib/quenmark/* "$root"/etc/quenmark/*.lock
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends systemd systemd-sysv \
  >build-pkg/check-deb-systemd.log 2>&1 || { tail -n 30 build-pkg/check-deb-systemd.log; exit 1; }
cat >"$root/usr/local/bin/service-check" <<'CHECK'
#!/bin/bash
exec >/service-check.log 2>&1
state() { systemctl show -p ActiveState -p Result -p ExecMainStatus -p NRestarts "$1" | sort | tr '\n' ' '; echo; }
systemd-run --uid=quenmark --gid=quenmark --unit=unit-sim quenmark-unit-sim --link /var/lib/quenmark/unit-line
sleep 1
systemctl enable --now quenmark@press1
sleep 3
echo "running:   $(state quenmark@press1)"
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
timeout 300 systemd-nspawn --quiet --keep-unit --register=no --directory="$root" --boot --console=pipe </dev/null >/dev/null 2>&1 || true
cat "$root/service-check.log"
grep -q 'running: *ActiveState=active' "$root/service-check.log"
grep -q 'crashed: *ActiveState=active.*NRestarts=1' "$root/service-check.log"
grep -q 'stopped: *ActiveState=inactive.*ExecMainStatus=0' "$root/service-check.log"
grep -q 'locked: *ActiveState=failed.*ExecMainStatus=3 NRestarts=0' "$root/service-check.log"
grep -q 'nohistory: *ActiveState=failed.*ExecMainStatus=2 NRestarts=0' "$root/service-check.log"

step "the package installs and runs on a clean Debian 12"
