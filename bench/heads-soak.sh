#!/usr/bin/env bash
# The many-heads soak run: eight korva-headsim heads in one panel (offscreen), each with its own
# misbehaviour (a flood, noise, a line pulled every minute, silences, error storms, over-long
# lines, and two that only wander), resident memory, CPU, event-loop lateness and each head's
# line accounting every 10 s, and a summary against the goals; exit status 1 when one is missed.
#   bench/heads-soak.sh [seconds] [korva-bench-heads-soak options]
#                       (default 1800; build dir: $BUILD or build/, configured with
#                        KORVA_BUILD_BENCH=ON; --keep DIR keeps the heads' traffic logs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
soak="$build/bench/heads/korva-bench-heads-soak"
[ -x "$soak" ] || { echo "missing $soak: build the target korva-bench-heads-soak first" >&2; exit 1; }
seconds=${1:-1800}
shift || true
exec "$soak" --seconds "$seconds" "$@"
