#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests or the demo need and
# this machine lacks. Usage: tools/install-deps.sh [build|test|run|package]
set -euo pipefail
purpose=${1:-build}

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic libqcustomplot-dev libqcustomplot2.1-qt6 libsqlite3-dev libmosquitto-dev libxlsxwriter-dev help2man libmicrohttpd-dev)
# The Debian package's dependency list comes from dpkg-shlibdeps (dpkg-dev),
# which finds the executables with file; the tests build the package too,
# and check it with lintian. The manual pages are made with help2man and
# read back with man.
packaging=(file dpkg-dev lintian)
# The serial tests on real kernel drivers boot a QEMU virtual machine
# (tools/vm/prepare.sh fetches Debian's kernel with apt-get download).
virtual_machine=(qemu-system-x86 busybox-static cpio kmod)
case "$purpose" in
  test) packages+=(libgtest-dev libgmock-dev xvfb mosquitto openssl man-db python3-openpyxl curl prometheus chromium qt6-websockets-dev "${packaging[@]}" "${virtual_machine[@]}") ;;
  run)  packages+=(xvfb) ;;
  package) packages+=("${packaging[@]}") ;;
  build) ;;
  *) echo "usage: $0 [build|test|run|package]" >&2; exit 64 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
