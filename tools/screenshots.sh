#!/usr/bin/env bash
# Takes the README's pictures again: Quenmark against a unit that follows a
# script (tools/screenshot-unit.py), on virtual displays (Xvfb) of 1024x768
# and 1920x1080 side by side: the main window, and on each display the
# dashboard full size with alarms in each state, silent, and showing a past
# range. Usage: tools/screenshots.sh [SIZE...] (default: 1024x768 1920x1080)
set -euo pipefail
[ -n "${SCREENSHOTS_TRACE:-}" ] && set -x
cd "$(dirname "$0")/.."
top=$(pwd)
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1024x768 1920x1080)

tools/install-deps.sh run
missing=()
for package in imagemagick xdotool python3-pil python3-numpy; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target quenmark

. tools/background.sh
mkdir -p docs

# The lamps of a unit heating normally, and that with further lamps lit.
normal=("Ready" "Heat ON" "Heat Ready" "L Select")
lamps() { printf '%s\n' "${normal[@]}" "$@" > "$control.new"; mv "$control.new" "$control"; }
silent() { echo silent > "$control"; }
key() { xdotool windowfocus --sync "$dashboard" key --clearmodifiers "$@"; }
picture() { sleep 1; import -window root "docs/dashboard-$1-$size.png"; echo "wrote docs/dashboard-$1-$size.png"; }

# Which 10 minutes of the hour it is: the trend's window on the clock.
ten_minutes() { echo $(( 10#$(date +%M) / 10 )); }

# Waits for second S of the next minute.
at_second() {
  local wait=$(( (60 + $1 - $(date +%s) % 60) % 60 ))
  sleep $(( wait == 0 ? 60 : wait ))
}

# One display: a minute of trend, then each picture in turn.
shoot() {
  size=$1 display=$2
  pids=()
  trap stop EXIT
  trap 'exit 143' TERM
  local run="$work/$size"
  mkdir -p "$run"
  control="$run/lamps"
  lamps
  cat > "$run/quenmark.ini" <<INI
[SYSTEM]
FormCaption=Quenmark QV 1.0 (simulated unit)
NOTE_FUNCTION=1
[Port]
Comm=1
[LogFile]
LogName=$run/press.log
[Devices]
COM1=$run/unit-line
[Dashboard]
Flash=0
INI
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  tools/screenshot-unit.py "$run/unit-line" "$control" &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$run/unit-line" ] && break; sleep 0.05; done
  (cd "$run" && exec "$top/build/quenmark" --dashboard --settings "$run/quenmark.ini") &
  pids=("$!" "${pids[@]}")

  main=$(xdotool search --sync --name 'Quenmark QV 1.0 \(simulated unit\)$' | head -n 1)
  dashboard=$(xdotool search --sync --name 'Dashboard$' | head -n 1)
  xdotool windowmove --sync "$dashboard" 0 0 windowsize --sync "$dashboard" "${size%x*}" "${size#*x}"
  sleep 40
  at_second 2
  scene_window=$(ten_minutes)

  # Raised and acknowledged, cleared but not acknowledged, raised.
  lamps "ALARM" "Water 1"
  sleep 2
  key ctrl+Return
  lamps "ALARM" "Water 1" "DC OCR"
  sleep 2
  lamps "ALARM" "Water 1"
  sleep 2
  lamps "ALARM" "Water 1" "F. High"
  picture alarms

  silent
  sleep 16
  picture silence
  lamps

  # The trend's 10 minute window that holds it all, as history: one window
  # back and, unless a new window began since, forth again.
  sleep 5
  key alt+Left
  if [ "$(ten_minutes)" = "$scene_window" ]; then key alt+Right; fi
  sleep 2
  picture history
  key Escape

  if [ "$size" = "${sizes[-1]}" ]; then
    xdotool windowraise "$main"
    sleep 1
    import -window "$main" docs/main-window.png
    echo "wrote docs/main-window.png"
  fi
}

display=$(( 200 + RANDOM % 100 ))
for size in "${sizes[@]}"; do
  shoot "$size" ":$display" &
  pids+=($!)
  display=$((display + 1))
done
for pid in "${pids[@]}"; do wait "$pid"; done
