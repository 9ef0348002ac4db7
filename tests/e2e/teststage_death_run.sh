#!/usr/bin/env bash
# The test stage played by a scripted keyboard: the hero walks right into the enemy punching
# all the way until it is down; its death reaches the stage, which brings out its next group,
# it is finished off (back to its pool, with or without a corpse left), and nothing logs an error.
set -u
bin=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/script.json" <<'JSON'
{"devices": ["keyboard"], "steps": [
 {"frame": 40, "device": 0, "control": "rightArrow", "hold": 200},
 {"frame": 60, "device": 0, "control": "a", "every": 10, "hold": 3}
]}
JSON
. "$(dirname "$0")/lib/teststage.sh"
run_test_stage 1500 "$tmp/out" "$tmp/data" --input-script "$tmp/script.json"
at=1
for line in "TestStage: an enemy died, 0 left" "TestStage: group 1 comes out" "TestStage: Zombie is finished off"; do
  n=$(tail -n +$at "$tmp/out" | grep -nF -m1 "$line" | cut -d: -f1)
  [ -n "$n" ] || { tail -30 "$tmp/out"; echo "missing in order: $line"; exit 1; }
  at=$((at + n))
done
echo ok
