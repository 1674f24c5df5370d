#!/usr/bin/env bash
# Compares Debian's HTTP server libraries for the web part: requests a
# second for a scrape-sized text (wrk, 2 threads, 32 connections, 5 s),
# resident memory idle and at its peak, and 50 server-sent event streams at
# 20 events a second for 10 s (CPU of the server, events that arrived).
# Needs: qt6-httpserver-dev libmicrohttpd-dev libcivetweb-dev wrk curl.
# Usage: bench/http/compare-http-libraries.sh [port]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
port=${1:-18480}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

qt_flags=$(pkg-config --cflags --libs Qt6HttpServer Qt6Core)
g++ -std=c++20 -O2 -fPIC "$here/QtHttpServer.cpp" $qt_flags -o "$work/qt"
g++ -std=c++20 -O2 "$here/MicrohttpdServer.cpp" -lmicrohttpd -o "$work/microhttpd"
g++ -std=c++20 -O2 "$here/CivetwebServer.cpp" -lcivetweb -o "$work/civetweb"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
kib() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/status"; }

printf '%-12s %10s %9s %9s %12s %12s\n' library requests/s idle_KiB peak_KiB sse_cpu_% events/stream
for name in qt microhttpd civetweb; do
  "$work/$name" "$port" 20 & pid=$!
  sleep 1
  idle=$(kib "$pid" VmRSS)
  rps=$(wrk -t2 -c32 -d5s "http://127.0.0.1:$port/metrics" | awk '/Requests\/sec/ {print int($2)}')
  streams=()
  for i in $(seq 50); do
    curl -sN --max-time 10 "http://127.0.0.1:$port/stream" >"$work/stream$i" 2>/dev/null & streams+=($!)
  done
  sleep 0.5
  before=$(ticks "$pid")
  wait "${streams[@]}" || true
  after=$(ticks "$pid")
  peak=$(kib "$pid" VmHWM)
  events=$(grep -c '^event: reading' "$work/stream1" || true)
  cpu=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.1f", 100 * t / hz / 9.5}')
  printf '%-12s %10s %9s %9s %12s %12s\n' "$name" "$rps" "$idle" "$peak" "$cpu" "$events"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  port=$((port + 1))
done
