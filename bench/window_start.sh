#!/usr/bin/env bash
# Starts a program under the running X server, waits for its "first frame at <ms>" line, lets it
# idle two seconds and prints: milliseconds from launch to first frame, idle resident KiB.
set -euo pipefail
log=$(mktemp)
# Its own runtime folder: a Sonivra already running would otherwise take this start over.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
start=$(date +%s%3N)
XDG_RUNTIME_DIR=$runtime QT_LOGGING_RULES="sonivra.engine.info=true" QT_FORCE_STDERR_LOGGING=1 "$@" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
    grep -q "first frame at" "$log" && break
    sleep 0.02
done
frame=$(grep -o "first frame at [0-9]*" "$log" | head -n 1 | awk '{print $4}')
sleep 2
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
kill "$pid"; wait "$pid" 2>/dev/null || true
rm -f "$log"
[ -n "$frame" ] || { echo "no first frame" >&2; exit 1; }
echo "$((frame - start)) $rss"
