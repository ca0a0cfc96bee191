#!/usr/bin/env bash
# What the panel costs at rest, online against the simulated head: wake-ups a second (the
# voluntary context switches of all its threads), CPU and the number of status polls the head
# answered, over a window after start-up.
#   bench/panel-rest.sh [seconds]     (default 30; build dir: $BUILD or build/; start-up left
#                                      out: $SETTLE seconds, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
settle=${SETTLE:-5}
. bench/panel-env.sh
bench_require "$panel" "$headsim"
trap bench_cleanup EXIT
bench_start_head
"$panel" >/dev/null 2>&1 &
panel_pid=$!

switches() {  # "thread count" lines: each thread's voluntary context switches
  for task in /proc/"$panel_pid"/task/*; do
    awk -v t="${task##*/}" '/^voluntary_ctxt_switches/ {print t, $2}' "$task/status" 2>/dev/null
  done
}
# The switches between two samples, thread by thread: a thread that ended in between counts
# with what it had at the first sample, one that began with all it has.
switch_delta() {
  awk 'NR == FNR {before[$1] = $2; next} {s += $2 - ($1 in before ? before[$1] : 0)}
       END {print s + 0}' "$1" "$2"
}
# CPU time in nanoseconds, summed over the threads (schedstat counts every nanosecond on a core;
# the clock ticks of /proc/PID/stat are 10 ms apart, too coarse for a panel that is mostly idle).
cpu_ns() { cat /proc/"$panel_pid"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }
polls() { grep -c ' RX ?STAT' "$work/head.log" || true; }

sleep "$settle"
switches >"$work/s0"; c0=$(cpu_ns); p0=$(polls)
sleep "$seconds"
switches >"$work/s1"; c1=$(cpu_ns); p1=$(polls)
awk -v s="$(switch_delta "$work/s0" "$work/s1")" -v c=$((c1 - c0)) -v p=$((p1 - p0)) -v t="$seconds" 'BEGIN {
  printf "wake-ups %.1f/s  CPU %.3f %% of a core  polls %d in %d s (one every %.2f s)\n",
         s / t, 100 * c / 1e9 / t, p, t, (p > 0 ? t / p : 0)
}'
