#!/usr/bin/env bash
# Resident memory of the panel across a flood of unasked status lines at the line's full rate
# (korva-headsim paced to 9600 baud, --line-rate 960, with 15 flood lines a second: 885 bytes,
# and the answers to the panel's polls fill the rest), offscreen. VmRSS from
# /proc/<pid>/status once a second: just before the flood, at its peak, at its end, and after.
#   bench/flood-footprint.sh [flood seconds] [lines a second]   (default 30 and 15; build dir:
#   $BUILD or build/; LINE_RATE=0 lets the head send as fast as the pseudo-terminal takes it)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
rate=${2:-15}
line_rate=${LINE_RATE:-960}
settle=10  # the panel is online and polling well before the flood begins
. bench/panel-env.sh
bench_require "$panel" "$headsim"
trap bench_cleanup EXIT
pace=()
[ "$line_rate" != 0 ] && pace=(--line-rate "$line_rate")
bench_start_head "${pace[@]}" --flood "$rate" --flood-after "$settle" --flood-for "$seconds"
"$panel" >/dev/null 2>&1 &
panel_pid=$!

rss() { awk '/^VmRSS/ {print $2}' "/proc/$panel_pid/status"; }
# The head counts from its own start; the panel started just after it.
sleep $((settle - 1))
before=$(rss)
peak=$before
for _ in $(seq "$seconds"); do
  sleep 1
  now=$(rss)
  [ "$now" -gt "$peak" ] && peak=$now
done
sleep 1
at_end=$(rss)
sleep 5
after=$(rss)
flood=$(grep -c ' TX ?STAT MDRN' "$work/head.log" || true)
polls=$(grep -c ' RX ?STAT' "$work/head.log" || true)
printf 'VmRSS before the flood %6s kB\n' "$before"
printf 'VmRSS peak during it   %6s kB  (%+d kB)\n' "$peak" $((peak - before))
printf 'VmRSS at its end       %6s kB  (%+d kB)\n' "$at_end" $((at_end - before))
printf 'VmRSS 5 s after        %6s kB  (%+d kB)\n' "$after" $((after - before))
echo "(the head sent $flood flood lines in $seconds s and answered $polls status polls)"
