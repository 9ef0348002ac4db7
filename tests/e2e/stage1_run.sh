#!/usr/bin/env bash
# Stage1 runs headless from its scene: the stage is prepared, the keyboard's hero joins and the
# first enemy group starts, with no error logged.
set -u
bin=$1
root=$2
data=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$data" "$out"' EXIT
printf '{"devices": ["keyboard"], "steps": []}\n' >"$data/keyboard.json"
"$bin" --headless --frames 240 --seed 5 --scene Stage1 --input-script "$data/keyboard.json" --data-dir "$data" \
  --assets "$root/assets" >"$out" 2>&1 \
  || { cat "$out"; echo "Stage1 run failed"; exit 1; }
for line in "Stage Stage1: play starts with 1 player(s)" "Core: change section group to 0"; do
  grep -qF "$line" "$out" || { cat "$out"; echo "missing: $line"; exit 1; }
done
if grep -q "\[error\]" "$out"; then
  grep "\[error\]" "$out"
  echo "Stage1 logged errors"
  exit 1
fi
echo ok
