# Sourced by the picture scripts: a scratch folder ($work) and the
# background processes they start ($pids), all ended and removed on exit.
# stop() ends the processes alone, for a subshell that keeps pids of its own.
work=$(mktemp -d)
pids=()
stop() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
trap 'stop; rm -rf "$work"' EXIT
