#!/bin/sh
# Writes what the port list and the adapter lookup read of sysfs, for the
# given ttys, as lines of a tree that the tests lay out again:
#   link PATH TARGET     a symbolic link, as the kernel has it
#   file PATH VALUE      an attribute's first line
# PATH is relative to /sys. Usage: capture-sysfs.sh ttyUSB0 ttyS1 ...
cd /sys || exit 1
for name in "$@"; do
  entry=class/tty/$name
  [ -e "$entry" ] || continue
  echo "link $entry $(readlink "$entry")"
  tty=$(readlink -f "$entry")
  tty=${tty#/sys/}
  for attribute in type port_number; do
    [ -f "$tty/$attribute" ] && echo "file $tty/$attribute $(head -n 1 "$tty/$attribute")"
  done
  [ -L "$tty/device" ] || continue
  echo "link $tty/device $(readlink "$tty/device")"
  at=$(readlink -f "$tty/device")
  at=${at#/sys/}
  [ -L "$at/driver" ] && echo "link $at/driver $(readlink "$at/driver")"
  while [ -n "$at" ] && [ "$at" != devices ] && [ "$at" != . ]; do
    for attribute in idVendor idProduct serial manufacturer product bInterfaceNumber port_number; do
      [ -f "$at/$attribute" ] && echo "file $at/$attribute $(head -n 1 "$at/$attribute")"
    done
    at=${at%/*}
  done
done
