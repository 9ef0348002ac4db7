#!/usr/bin/env bash
# The achievement counters are stored through the save store and read back by the next run:
# the hero lands a super on the test stage in each of two runs, and the count goes on from
# the stored total; the local game service lists what it was told.
set -u
bin=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
save_tool=$(dirname "$bin")/../tools/brawler-save/brawler-save

# Up to the enemy, then the super; it is counted as it ends, slowed down by its finishing blow.
cat >"$work/super.json" <<'JSON'
{"devices": ["keyboard"],
 "steps": [{"frame": 80, "device": 0, "control": "rightArrow", "hold": 20},
           {"frame": 110, "device": 0, "control": "f", "hold": 3}]}
JSON
run() {
  "$bin" --headless --frames 600 --seed 5 --scene TestStage --input-script "$work/super.json" --data-dir "$work/data" \
    --assets "$root/assets" >"$work/out" 2>&1 || { cat "$work/out"; echo "run $1 failed"; exit 1; }
  if grep -q "\[error\]" "$work/out"; then grep "\[error\]" "$work/out"; echo "run $1 logged errors"; exit 1; fi
}
count() { "$save_tool" "$work/data/data.sav" | grep -oE '"STATS_Super_Attack_Count": [0-9]+' | grep -oE '[0-9]+$'; }

run 1
[ "$(count)" = 1 ] || { "$save_tool" "$work/data/data.sav"; echo "the first run did not store one super"; exit 1; }
run 2
[ "$(count)" = 2 ] || { "$save_tool" "$work/data/data.sav"; echo "the second run did not go on from the stored count"; exit 1; }
"$bin" --achievements --data-dir "$work/data" --assets "$root/assets" >"$work/list" 2>&1 || { cat "$work/list"; exit 1; }
grep -qx "stat Super_Attack_Count 2" "$work/list" || { cat "$work/list"; echo "the listing lacks the counter"; exit 1; }
echo ok
