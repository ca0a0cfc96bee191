#!/usr/bin/env bash
# The soak run: the real panel (offscreen) against korva-headsim with every hostile source on,
# resident memory, CPU, event-loop lateness, line accounting and reconnect times every 10 s, and
# a summary against the goals; exit status 1 when one is missed.
#   bench/soak.sh [seconds] [-- head options]   (default 1800; build dir: $BUILD or build/,
#                                                configured with KORVA_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
soak="$build/bench/soak/korva-bench-soak"
[ -x "$soak" ] || { echo "missing $soak: build the target korva-bench-soak first" >&2; exit 1; }
seconds=${1:-1800}
shift || true
exec "$soak" --seconds "$seconds" "$@"
