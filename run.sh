#!/usr/bin/env bash
# Builds Quenmark and runs it against the simulated power unit, in a folder of
# its own (demo/). Without a display it runs on a virtual one and follows the
# history file here until Ctrl-C. Everything it starts ends with it.
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

tools/install-deps.sh run
cmake -S . -B build -G Ninja -DQUENMARK_TESTS=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target quenmark quenmark-unit-sim quenmark-split

demo="$top/demo"
link="$demo/unit-line"
mkdir -p "$demo"
cp -f build/quenmark "$demo/quenmark"
# The toolbar's separation utility, looked for in the start folder.
cp -f build/quenmark-split "$demo/Dovetrim.exe"
# A settings file whose port COM1 is the simulator's line and whose history
# file lies in the demo folder, with the dumps and the remark bar on.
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
setsid build/quenmark-unit-sim --link "$link" --quiet &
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

display=:$(( 90 + RANDOM % 100 ))
setsid Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
DISPLAY=$display ./quenmark &
pids=("$!" "${pids[@]}")
echo "No display here: Quenmark runs on the virtual display $display."
echo "Following its history file $demo/quenmark.Log (Ctrl-C ends everything)."
for _ in $(seq 100); do [ -e quenmark.Log ] && break; sleep 0.1; done
tail -n +1 -f quenmark.Log &
pids=("${pids[@]}" "$!")
wait "${pids[0]}" || true
