#!/usr/bin/env bash
# ./run.sh without a display, on the programs already built: what it tells
# in the terminal, the data records it makes the history carry, a virtual
# display that does not start, and nothing left running once it ends.
# Usage: RunScriptTest.sh RUN_SH BUILD_FOLDER
set -uo pipefail
run_sh=$1
build=$2
command -v Xvfb >/dev/null || { echo "FAIL: no Xvfb (tools/install-deps.sh test installs it)"; exit 1; }

scratch=$(mktemp -d)
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Processes working in the scratch folder or naming it: what run.sh started.
leftovers() {
  local proc cwd cmd
  for proc in /proc/[0-9]*; do
    cwd=$(readlink "$proc/cwd" 2>/dev/null) || continue
    cmd=$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null) || continue
    case "$cwd $cmd" in *"$scratch"*) echo "${proc#/proc/} $cmd" ;; esac
  done
}
# Waits up to 30 s for run.sh ($1) to end; its status, or 255 if it did not.
ended() {
  for _ in $(seq 300); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return; }
    sleep 0.1
  done
  return 255
}
finish() {
  local left
  left=$(leftovers)
  [ -z "$left" ] || { fail "still running after run.sh ended: $left"; for pid in $(cut -d' ' -f1 <<<"$left"); do kill -9 "$pid"; done; }
  rm -rf "$scratch"
}
trap finish EXIT

# run.sh works in the folder it lies in: a copy puts demo/ in the scratch.
mkdir "$scratch/demo-run" "$scratch/fake"
cp "$run_sh" "$scratch/demo-run/run.sh"
demo=$scratch/demo-run/demo
start() {  # start OUTPUT_NAME [PATH]
  env -u DISPLAY -u WAYLAND_DISPLAY QUENMARK_DEMO_BUILD="$build" PATH="${2:-$PATH}" \
    "$scratch/demo-run/run.sh" >"$scratch/$1.out" 2>"$scratch/$1.err" &
}

# 1. A virtual display that does not start is told, and what was started ends.
printf '#!/bin/sh\necho "Fatal server error: no screens found" >&2\nexit 1\n' >"$scratch/fake/Xvfb"
chmod +x "$scratch/fake/Xvfb"
start failed "$scratch/fake:$PATH"
ended $!
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 255 ] || fail "a virtual display that did not start: exit status $status"
grep -q "the virtual display (Xvfb) did not start" "$scratch/failed.err" || fail "not told: $(cat "$scratch/failed.err")"
grep -q "no screens found" "$scratch/failed.err" || fail "Xvfb's own words not shown: $(cat "$scratch/failed.err")"
[ -z "$(leftovers)" ] || fail "left running after the failed start: $(leftovers)"

# 2. On a virtual display: the orientation, then events and readings.
start demo
run_pid=$!
begun=$SECONDS
for _ in $(seq 300); do
  [ "$(grep -c '  DC voltage' "$scratch/demo.out")" -ge 3 ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
seconds=$((SECONDS - begun + 1))
out=$scratch/demo.out
for wanted in "No display here" "virtual display :" "History file:  $demo/quenmark.Log" \
              "Reading store: $demo/quenmark.db" "Live page:     http://127.0.0.1:" "Stop:          Ctrl-C, or kill $run_pid"; do
  grep -qF -- "$wanted" "$out" || fail "orientation lacks \"$wanted\""
done
grep -qE '^[0-9-]{10} [0-9:.]{12}  Comm Open Complete Port\.1 \[event [0-9]+\]$' "$out" || fail "no event line for the port"
readings=$(grep -cE '^[0-9-]{10} [0-9:.]{12}  DC voltage [0-9]+ V, DC current [0-9.]+ A, HF current [0-9.]+ A, Output setting [0-9.]+ %, Frequency [0-9.]+ kHz, Temperature 1 [0-9]+ ℃, Temperature 2 [0-9]+ ℃' "$out")
[ "$readings" -ge 3 ] || fail "$readings reading lines"
# The unit reports ten times a second; the terminal gets one a second.
[ "$readings" -le $((seconds + 1)) ] || fail "$readings reading lines in $seconds s"
if grep -qE 'ADRES|Recive DATA|RealTime Read|[0-9A-F]{4}: [0-9A-F]{2} [0-9A-F]{2}|^[0-9A-F]{4},[0-9A-F]{2},' "$out"; then
  fail "dumps or record lines in the terminal"
fi
port=$(sed -n 's|.*Live page: *http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$out")
if [ -n "$port" ] && exec 3<>"/dev/tcp/127.0.0.1/$port"; then
  printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  read -r -t 10 answer <&3
  exec 3<&-
  [[ "${answer:-}" == "HTTP/1."?" 200"* ]] || fail "the live page answered \"${answer:-}\""
else
  fail "nothing listens on the live page's port $port"
fi

# 3. SIGTERM ends it and everything it started.
kill -TERM "$run_pid"
ended "$run_pid"
status=$?
[ "$status" -ne 255 ] || fail "run.sh did not end on SIGTERM"
[ -z "$(leftovers)" ] || fail "left running after SIGTERM: $(leftovers)"
# In a sanitized build: memory errors and undefined behaviour fail the test;
# leaks are left to the tests on the offscreen platform, since the window on
# an X server leaves the system's D-Bus library's at exit.
if grep -qE 'ERROR: AddressSanitizer|runtime error:' "$scratch/demo.err"; then
  fail "a sanitizer report: $(grep -m 3 -E 'ERROR: AddressSanitizer|runtime error:' "$scratch/demo.err")"
fi

# 4. The history's data records carry the report's bytes 1 to 7, scaled by
# 255/255: the digit characters' codes, as the raw byte record after each has them.
awk -F, '
  function wrong(text) { if (++wrongs <= 5) bad = bad " " text }
  $1 == "0000" && $2 == "00" { n++; for (k = 5; k <= 11; k++) { v[k] = $k; if ($k < 48 || $k > 57) wrong($k) } }
  $1 == "0000" && $2 == "02" && n > paired { paired = n; for (k = 5; k <= 11; k++) if ($k + 0 != v[k] + 0) wrong(v[k] "/" $k) }
  END { if (n < 10 || wrongs > 0) { print "data records: " n ", paired with raw byte records: " paired ", " wrongs " wrong values:" bad; exit 1 } }
' "$demo/quenmark.Log" || fail "the data records do not carry the reports' values"

[ "$failures" -eq 0 ] && echo "run.sh: orientation, $readings reading lines in $seconds s, data records with values, ends cleanly"
[ "$failures" -eq 0 ]
