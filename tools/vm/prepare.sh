#!/usr/bin/env bash
# Prepares the virtual machine that the serial tests on real kernel drivers
# boot: Debian's own kernel and its modules (fetched with apt-get download,
# unpacked, nothing installed) and a small busybox initramfs that loads the
# drivers, mounts the host's root read-only over 9p and runs one script of
# the test's there. Done once; a folder that is ready is left as it is.
# Usage: tools/vm/prepare.sh FOLDER
set -euo pipefail
folder=${1:?usage: $0 FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
[ -f "$folder/ready" ] && exit 0

# The kernel the metapackage points at today; its name carries the version.
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*\)$/\1/p' | head -n 1
}
package=$(kernel_package)
[ -n "$package" ] || { apt-get update -qq >/dev/null 2>&1 || true; package=$(kernel_package); }
if [ -z "$package" ]; then
  echo "prepare.sh: no Debian kernel package is known (apt-get update first)" >&2
  exit 1
fi
rm -rf "$folder/kernel" "$folder/initramfs"
(cd "$folder" && rm -f linux-image-*.deb && apt-get download "$package" >/dev/null 2>&1) || {
  echo "prepare.sh: apt-get download $package failed" >&2
  exit 1
}
dpkg-deb -x "$folder"/linux-image-*.deb "$folder/kernel"
rm -f "$folder"/linux-image-*.deb
release=$(ls "$folder/kernel/lib/modules")
depmod -b "$folder/kernel" "$release"
cp "$folder/kernel/boot/vmlinuz-$release" "$folder/vmlinuz"

# The drivers, each after what it needs: virtio and 9p for the host's root,
# xHCI and ftdi_sio for the USB adapter. The 16550 driver is built in.
modules=$folder/kernel/lib/modules/$release
order=()
add_module() {
  local path dep
  path=$(sed -n "s|^\(kernel/[^:]*/$1\.ko[^:]*\):.*|\1|p" "$modules/modules.dep")
  [ -n "$path" ] || { echo "prepare.sh: module $1 missing" >&2; exit 1; }
  for dep in $(sed -n "s|^$path: *||p" "$modules/modules.dep" | tr ' ' '\n' | tac); do
    add_path "$dep"
  done
  add_path "$path"
}
add_path() {
  local known
  for known in "${order[@]}"; do [ "$known" = "$1" ] && return 0; done
  order+=("$1")
}
for m in virtio_pci 9pnet_virtio 9p xhci-pci ftdi_sio; do add_module "$m"; done

root=$folder/initramfs
mkdir -p "$root"/{bin,dev,proc,sys,host,modules}
cp "$(command -v busybox)" "$root/bin/busybox"
: >"$root/modules/order"
for path in "${order[@]}"; do
  cp "$modules/$path" "$root/modules/"
  basename "$path" >>"$root/modules/order"
done
install -m 755 "$here/init" "$root/init"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$folder/initramfs.gz"
rm -rf "$root" "$folder/kernel"
touch "$folder/ready"
