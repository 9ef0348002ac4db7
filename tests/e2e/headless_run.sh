#!/usr/bin/env bash
# The real executable runs headless for 600 frames and exits 0; a bad flag exits 2.
set -u
bin=$1
root=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin" --headless --frames 600 --seed 3 --data-dir "$data" --assets "$root/assets" || { echo "headless run failed"; exit 1; }
"$bin" --no-such-flag >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || { echo "unknown flag gave $status, expected 2"; exit 1; }
"$bin" --frames nope >/dev/null 2>&1
[ $? -eq 2 ] || { echo "bad number not refused"; exit 1; }
echo ok
