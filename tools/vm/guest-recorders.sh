#!/bin/sh
# Runs in the guest: one headless recorder per settings file *.ini of the
# test's folder (the program named in its file "program"), then, until the
# host creates the file "stop": each port's line settings read back by stty
# once its recorder has opened it, the recorders' CPU times and the USB
# serial devices present, sampled five times a second.
work=$(sed -n 's/.*quenmark\.work=\([^ ]*\).*/\1/p' /proc/cmdline)
cd "$work" || exit 1
program=$(cat program)
for settings in *.ini; do
  unit=${settings%.ini}
  "$program" --headless --settings "$work/$settings" 2>"$unit.err" &
  echo $! >"$unit.pid"
done

# "Comm Open Complete Port.2 (/dev/ttyS1) [event 2]" names the device.
read_back() {
  [ -e "$1.stty" ] && return
  device=$(sed -n 's/.*Comm Open Complete Port\.[0-9]* (\(\/dev\/[^)]*\)).*/\1/p' "$1.err" | head -n 1)
  [ -n "$device" ] && stty -F "$device" -a >"$1.stty" 2>&1
}

while [ ! -e stop ]; do
  uptime=$(cut -d ' ' -f 1 /proc/uptime)
  for settings in *.ini; do
    unit=${settings%.ini}
    read_back "$unit"
    # utime and stime, in clock ticks: fields 14 and 15.
    echo "$uptime $(cut -d ' ' -f 14,15 "/proc/$(cat "$unit.pid")/stat")" >>"$unit.cpu"
  done
  echo "$uptime $(cd /dev && echo ttyUSB*)" >>usb-devices
  sleep 0.2
done
for settings in *.ini; do kill -TERM "$(cat "${settings%.ini}.pid")"; done
wait
echo done >guest-ended
