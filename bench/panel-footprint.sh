#!/usr/bin/env bash
# Resident memory and CPU use of the panel while it is online and polling the simulated head,
# beside an empty QDialog started the same way (offscreen platform). Whole-process figures from
# /proc/<pid>/status (VmRSS, VmHWM) and /proc/<pid>/stat (utime + stime).
#   bench/panel-footprint.sh [seconds]       (default 60; build dir: $BUILD or build/)
# CPU is given for the whole run and for the part after the first $SETTLE seconds (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
settle=${SETTLE:-10}  # seconds of start-up left out of the figure at rest
. bench/panel-env.sh
empty="$build/bench/footprint/korva-bench-empty-dialog"
bench_require "$panel" "$empty" "$headsim"
trap bench_cleanup EXIT
bench_start_head
ticks=$(getconf CLK_TCK)

cpu_seconds() {  # pid: utime + stime in seconds (fields 14 and 15 of stat, counted after the
                 # command name in parentheses)
  sed 's/.*) //' "/proc/$1/stat" | awk -v t="$ticks" '{printf "%.2f", ($12 + $13) / t}'
}
percent() { awk -v c="$1" -v s="$2" 'BEGIN {printf "%.2f", 100 * c / s}'; }

measure() {  # name program
  "$2" >/dev/null 2>&1 &
  local pid=$!
  # Start-up (linking, building the pages, connecting) is counted apart from the rest: the
  # figure that matters for a panel left open all day is what it costs once settled.
  sleep "$settle"
  local settled
  settled=$(cpu_seconds "$pid")
  sleep "$((seconds - settle))"
  local rss hwm cpu rest
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  cpu=$(cpu_seconds "$pid")
  rest=$(awk -v a="$cpu" -v b="$settled" 'BEGIN {printf "%.2f", a - b}')
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  printf '%-14s VmRSS %6s kB  VmHWM %6s kB  CPU %5s s in %s s (%s %%); after the first %s s: %5s s in %s s (%s %%)\n' \
    "$1" "$rss" "$hwm" "$cpu" "$seconds" "$(percent "$cpu" "$seconds")" "$settle" "$rest" \
    "$((seconds - settle))" "$(percent "$rest" "$((seconds - settle))")"
}

measure "korva-control" "$panel"
polls=$(grep -c ' RX ?STAT' "$work/head.log" || true)
measure "empty QDialog" "$empty"
echo "(the head answered $polls status polls during the panel's run)"
