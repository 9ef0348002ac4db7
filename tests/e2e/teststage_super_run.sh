#!/usr/bin/env bash
# The test stage's super through the executable: the hero presses it where it stands, out of
# its swing's reach, and the enemy six units off is struck all the same through the stage's
# team lists (this blow kills it), is finished off, and the super is counted.
set -u
bin=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/script.json" <<'JSON'
{"devices": ["keyboard"], "steps": [{"frame": 60, "device": 0, "control": "f", "hold": 3}]}
JSON
. "$(dirname "$0")/lib/teststage.sh"
run_test_stage 600 "$tmp/out" "$tmp/data" --input-script "$tmp/script.json"
for line in "TestStage: an enemy died, 0 left" "TestStage: Zombie is finished off"; do
  grep -qF "$line" "$tmp/out" || { tail -30 "$tmp/out"; echo "missing: $line"; exit 1; }
done
"$bin" --achievements --data-dir "$tmp/data" --assets "$root/assets" >"$tmp/list" 2>&1 || { cat "$tmp/list"; exit 1; }
grep -qx "stat Super_Attack_Count 1" "$tmp/list" || { cat "$tmp/list"; echo "the super was not counted"; exit 1; }
echo ok
