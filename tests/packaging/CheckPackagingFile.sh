#!/bin/sh
# Checks one file that the packages install with the validator its format has:
#   CheckPackagingFile.sh desktop|metainfo|unit FILE
# Exits 77 (ctest skips the test) when the validator is not installed, 1 when the file fails
# or the validator prints anything at all (a warning is a fault here too).
set -u

kind=$1
file=$2

case $kind in
    desktop) tool=desktop-file-validate; set -- desktop-file-validate "$file" ;;
    metainfo) tool=appstreamcli; set -- appstreamcli validate --no-net --pedantic "$file" ;;
    # --man=no: the manual page is installed with the package, not in the build tree.
    unit) tool=systemd-analyze; set -- systemd-analyze verify --man=no "$file" ;;
    *) echo "unknown kind $kind" >&2; exit 2 ;;
esac

if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
fi

output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ $status -ne 0 ]; then
    echo "FAIL: $* exited with $status"
    exit 1
fi
# appstreamcli reports success in words and adds infos ("I:", hints on style such as an ID in
# a domain it does not know); anything else any validator says is a finding.
findings=$(printf '%s\n' "$output" | grep -v -e '^$' -e 'Validation was successful' -e '^I: ')
if [ -n "$findings" ]; then
    echo "FAIL: $* reported findings"
    exit 1
fi
echo "OK: $file"
