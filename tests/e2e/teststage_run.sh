#!/usr/bin/env bash
# The test stage runs headless with its hero and enemy, and logs no error.
set -u
bin=$1
root=$2
data=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$data" "$out"' EXIT
"$bin" --headless --frames 240 --seed 5 --scene TestStage --data-dir "$data" --assets "$root/assets" >"$out" 2>&1 \
  || { cat "$out"; echo "test stage run failed"; exit 1; }
if grep -q "\[error\]" "$out"; then
  grep "\[error\]" "$out"
  echo "test stage logged errors"
  exit 1
fi
echo ok
