#!/usr/bin/env bash
# The relay attack soak: korva-relay on spare ports (21004, 21005) serving a panel that polls
# once a second and a head on a pseudo-terminal, while an attacker on 127.0.0.2 (not allowed)
# and 127.0.0.3 (allowed) goes through every attack in turn: lock-outs of the relay and of the
# panel's callback server, alter_context floods, refusal floods, binds of other versions, long
# texts. Per phase and in all: polls answered, longest time offline, the relay's resident
# memory and log lines; exit status 1 when a goal is missed.
#   bench/relay-attack.sh [seconds] [phase seconds]   (default 600 and 30; build dir: $BUILD or
#                                                      build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
soak="$build/bench/relay-attack/korva-bench-relay-attack"
[ -x "$soak" ] || { echo "missing $soak: build the target korva-bench-relay-attack first" >&2; exit 1; }
exec "$soak" --seconds "${1:-600}" --phase "${2:-30}"
