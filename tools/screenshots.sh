#!/usr/bin/env bash
# Takes the README's pictures again: Quenmark against the simulated unit on a
# virtual display, the main window and the dashboard with lit alarms and a
# minute of trend. Usage: tools/screenshots.sh [seconds of trend, default 70]
set -euo pipefail
[ -n "${SCREENSHOTS_TRACE:-}" ] && set -x
cd "$(dirname "$0")/.."
top=$(pwd)
seconds=${1:-70}

tools/install-deps.sh run
missing=()
for tool in import:imagemagick xdotool:xdotool; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target quenmark quenmark-unit-sim

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cp build/quenmark "$work/quenmark"
cat > "$work/quenmark.ini" <<INI
[SYSTEM]
FormCaption=Quenmark QV 1.0 (simulated unit)
NOTE_FUNCTION=1
[Port]
Comm=1
[LogFile]
LogName=$work/press.log
[Devices]
COM1=$work/unit-line
INI

display=:$(( 200 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
# The simulated unit goes into an alarm now and then, for 10 to 30 reports:
# ten reports a second keep a lamp lit for a second or more.
build/quenmark-unit-sim --link "$work/unit-line" --interval-ms 100 --random-faults 2 --quiet &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/unit-line" ] && break; sleep 0.05; done
(cd "$work" && exec ./quenmark) &
pids=("$!" "${pids[@]}")

window() { xdotool search --sync --name "$1" | head -n 1; }
main=$(window "Quenmark QV 1.0 \\(simulated unit\\)$")
xdotool windowmove "$main" 0 0
sleep 5
mkdir -p docs
import -window "$main" docs/main-window.png
# The dashboard button: with the port open, the fifth visible toolbar button
# (exit, separation utility, version, send console, dashboard), 39 pixels each.
xdotool mousemove --window "$main" $((4 * 39 + 19)) 19 click 1
dashboard=$(window "Dashboard")
xdotool windowmove "$dashboard" 0 0
xdotool windowsize "$dashboard" 1600 1000
# Alarms light now and then: of one capture a second, the one with the most
# lit-alarm red in the lamp grid is kept (the later one on a tie, for the
# longer trend).
best=-1
for _ in $(seq "$seconds"); do
  sleep 1
  import -window "$dashboard" "$work/capture.png"
  red=$(convert "$work/capture.png" -crop 640x400+960+0 +repage -fuzz 4% -fill black +opaque '#d00000' \
        -fill white -opaque '#d00000' -format '%[fx:int(mean*100000)]' info:)
  if [ "$red" -ge "$best" ]; then best=$red; cp "$work/capture.png" docs/dashboard.png; fi
done
echo "wrote $top/docs/main-window.png and $top/docs/dashboard.png"
