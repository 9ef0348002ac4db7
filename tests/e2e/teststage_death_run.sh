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
"$bin" --headless --frames 1500 --seed 5 --scene TestStage --input-script "$tmp/script.json" --data-dir "$tmp/data" \
  --assets "$root/assets" >"$tmp/out" 2>&1 || { cat "$tmp/out"; echo "test stage run failed"; exit 1; }
if grep -q "\[error\]" "$tmp/out"; then
  grep "\[error\]" "$tmp/out"
  echo "test stage logged errors"
  exit 1
fi
at=1
for line in "TestStage: an enemy died, 0 left" "TestStage: group 1 comes out" "TestStage: Zombie is finished off"; do
  n=$(tail -n +$at "$tmp/out" | grep -nF -m1 "$line" | cut -d: -f1)
  [ -n "$n" ] || { tail -30 "$tmp/out"; echo "missing in order: $line"; exit 1; }
  at=$((at + n))
done
echo ok
