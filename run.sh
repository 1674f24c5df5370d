#!/usr/bin/env bash
# Builds Quenmark and runs it against the simulated power unit, in a folder of
# its own (demo/). Without a display it runs on a virtual one and tells in the
# terminal what happens, until Ctrl-C. Everything it starts ends with it.
# QUENMARK_DEMO_BUILD=FOLDER takes the programs already built there instead
# of installing and building (the tests run it so).
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

build=${QUENMARK_DEMO_BUILD:-}
if [ -z "$build" ]; then
    tools/install-deps.sh run
    cmake -S . -B build -G Ninja -DQUENMARK_TESTS=OFF >/dev/null
    cmake --build build --parallel "$(nproc)" --target quenmark quenmark-unit-sim quenmark-split quenmark-export
    build=$top/build
fi

demo="$top/demo"
link="$demo/unit-line"
mkdir -p "$demo"
cp -f "$build/quenmark" "$demo/quenmark"
# The toolbar's separation utility, looked for in the start folder.
cp -f "$build/quenmark-split" "$demo/Dovetrim.exe"

# The live page on the first free loopback port from 8080.
web_port=8080
while [ "$web_port" -lt 8180 ] && (exec 3<>"/dev/tcp/127.0.0.1/$web_port") 2>/dev/null; do
    web_port=$((web_port + 1))
done

# A settings file whose port COM1 is the simulator's line and whose history
# file lies in the demo folder, with the dumps and the remark bar on. The
# unit sends its values as digit characters, so bytes 1 to 7 of a report,
# which the CSV data records scale, are character codes ("0" is 48): a scale
# of 255 records each byte's value as it came.
cat > "$demo/quenmark.ini" <<INI
[SYSTEM]
FormCaption=Quenmark QV 1.0 (simulated unit)
VIEW=1
CSV-DATA=1
Report=1
NOTE_FUNCTION=1
PORT_SELECT=1
[Port]
Comm=1
BPS=5
[LogFile]
LogName=$demo/quenmark.log
diffentDataOnly=1
FileSizeCheck=1
Data_Log=1
[Debug]
RDD=1
RDM=1
DEBUG_FUNCTION=1
[Devices]
COM1=$link
[CSV]
Scale1=255
Scale2=255
Scale3=255
Scale4=255
Scale5=255
Scale6=255
Scale7=255
[Web]
Listen=127.0.0.1:$web_port
INI

pids=()
cleanup() {
    trap - EXIT INT TERM
    # In order, each one awaited: Quenmark first (SIGTERM ends it like a
    # confirmed exit: port closed, settings written), then the simulator,
    # the virtual display and the follower.
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The helpers run in sessions of their own, so Ctrl-C reaches Quenmark alone
# and the cleanup below ends them after it, in order.
setsid "$build/quenmark-unit-sim" --link "$link" --quiet &
pids+=($!)
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
[ -e "$link" ] || { echo "the simulator did not make its line $link" >&2; exit 1; }

cd "$demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    ./quenmark &
    quenmark_pid=$!
    pids=("$quenmark_pid" "${pids[@]}")
    wait "$quenmark_pid" || true
    exit 0
fi

# Xvfb picks a free display itself and writes its number once it takes
# clients; until then nothing is started on it.
rm -f xvfb.display
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>xvfb.display >xvfb.log 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
for _ in $(seq 100); do
    grep -q '^[0-9]' xvfb.display 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^[0-9]' xvfb.display 2>/dev/null; then
    echo "No display here, and the virtual display (Xvfb) did not start; what it said ($demo/xvfb.log):" >&2
    tail -n 5 xvfb.log >&2
    exit 1
fi
display=:$(head -n 1 xvfb.display)

started=$(date '+%Y-%m-%d %H:%M:%S')
DISPLAY=$display ./quenmark &
pids=("$!" "${pids[@]}")
cat <<TEXT
No display here: Quenmark runs against the simulated power unit on the
virtual display $display (Xvfb), in $demo.
  History file:  $demo/quenmark.Log
                 (by kind: $demo/Dovetrim.exe $demo/quenmark.Log)
  Reading store: $demo/quenmark.db
                 (as CSV: $build/quenmark-export $demo/quenmark.db)
  Live page:     http://127.0.0.1:$web_port/
                 (from another machine: ssh -L $web_port:127.0.0.1:$web_port $HOSTNAME)
  Stop:          Ctrl-C, or kill $$: Quenmark, the simulator and the display end.
What happens follows: each event, and the newest reading once a second.
TEXT
for _ in $(seq 100); do [ -e quenmark.db ] && break; sleep 0.1; done
"$build/quenmark-export" --follow --from "$started" quenmark.db &
pids=("${pids[@]}" "$!")
wait "${pids[0]}" || true
