#!/usr/bin/env bash
# A headless run writes its save into --data-dir, and the next run reads it back, on both
# back-ends (the desktop file and the phone preferences).
set -u
bin=$1
root=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

run() { "$bin" --headless --frames 30 --seed 5 --data-dir "$1" --assets "$root/assets" --scene demo --platform "$2" 2>&1; }

out=$(run "$data/pc" desktop) || { echo "first desktop run failed"; echo "$out"; exit 1; }
[ -s "$data/pc/data.sav" ] || { echo "no data.sav written"; echo "$out"; exit 1; }
# The stream starts with the header record (0) and root id 1.
head -c 5 "$data/pc/data.sav" | od -An -tx1 | grep -q "00 01 00 00 00" || { echo "data.sav is not a save stream"; exit 1; }
out=$(run "$data/pc" desktop) || { echo "second desktop run failed"; echo "$out"; exit 1; }
echo "$out" | grep -Eq "Save store loaded: [1-9][0-9]* keys from $data/pc/data.sav" || {
  echo "second run did not read the save back"; echo "$out"; exit 1; }
if echo "$out" | grep -q "could not be read"; then echo "save unreadable"; echo "$out"; exit 1; fi

out=$(run "$data/phone" phone) || { echo "first phone run failed"; echo "$out"; exit 1; }
grep -q "SaveData" "$data/phone/prefs.json" || { echo "no SaveData preference written"; echo "$out"; exit 1; }
out=$(run "$data/phone" phone) || { echo "second phone run failed"; echo "$out"; exit 1; }
echo "$out" | grep -Eq "Save store loaded: [1-9][0-9]* keys from SaveData" || {
  echo "second phone run did not read the save back"; echo "$out"; exit 1; }
echo ok
