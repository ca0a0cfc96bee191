#!/bin/sh
# Rates a systemd unit as `systemd-analyze security` does, from the file alone:
#   CheckUnitExposure.sh UNIT_FILE MAX
# MAX is the highest exposure allowed, with one decimal as the tool prints it ("1.5"). Exits 77
# (ctest skips the test) when systemd-analyze is missing or too old to rate a file offline, 1
# when the unit is rated higher than MAX or the rating cannot be read.
set -u

file=$1
max=$2

if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "SKIP: systemd-analyze is not installed"
    exit 77
fi
if ! systemd-analyze security --help 2>/dev/null | grep -q -e '--offline'; then
    echo "SKIP: this systemd-analyze cannot rate a unit file offline"
    exit 77
fi

output=$(systemd-analyze security --offline=true --no-pager "$file" 2>&1)
status=$?
printf '%s\n' "$output"
if [ $status -ne 0 ]; then
    echo "FAIL: systemd-analyze security exited with $status"
    exit 1
fi
# "→ Overall exposure level for korva-relay.service: 1.5 OK 🙂"; tenths compare as integers.
score=$(printf '%s\n' "$output" |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9]*\)\.\([0-9]\).*/\1\2/p')
limit=$(printf '%s\n' "$max" | sed -n 's/^\([0-9]*\)\.\([0-9]\)$/\1\2/p')
if [ -z "$score" ] || [ -z "$limit" ]; then
    echo "FAIL: no exposure level in the output, or MAX ($max) is not like 1.5"
    exit 1
fi
score=$(expr "$score" + 0)
limit=$(expr "$limit" + 0)
echo "[figure] exposure of $(basename "$file"): $((score / 10)).$((score % 10)) (at most $max)"
if [ "$score" -gt "$limit" ]; then
    echo "FAIL: exposure above $max"
    exit 1
fi
echo "OK: $file"
