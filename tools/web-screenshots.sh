#!/usr/bin/env bash
# Takes the README's pictures of the web part again: a headless recorder
# against the simulated unit, its live page in headless Chromium at 1280x900
# and 500x1000 (the narrowest window headless Chromium opens).
# Usage: tools/web-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target quenmark quenmark-unit-sim

. tools/background.sh
port=$(( 20000 + RANDOM % 20000 ))
cat > "$work/press4.ini" <<INI
[Port]
Comm=1
[LogFile]
LogName=$work/press4.log
[Devices]
COM1=$work/unit-line
[Web]
Listen=127.0.0.1:$port
INI
build/quenmark-unit-sim --link "$work/unit-line" --interval-ms 200 --random-faults 5 --quiet &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/unit-line" ] && break; sleep 0.05; done
build/quenmark --headless --settings "$work/press4.ini" 2>/dev/null &
pids=("$!" "${pids[@]}")
# A minute of trend first.
sleep 45
mkdir -p docs
for size in 1280,900 500,1000; do
  name="docs/web-page-${size%,*}.png"
  chromium --headless=new --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/chromium" \
    --window-size="$size" --timeout=5000 --screenshot="$PWD/$name" "http://127.0.0.1:$port/" 2>/dev/null
  echo "wrote $name"
done
