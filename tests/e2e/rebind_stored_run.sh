#!/usr/bin/env bash
# A key rebound on the controls page is saved, and the next run starts with it: the second run
# rebinds the attack to the jump key, and the jump takes the attack key of the first run
# (without it, the jump would get the attack's default key); a third run plays the test stage,
# where the hero jumps on the stored key (K has no default binding).
set -u
bin=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
save_tool=$(dirname "$bin")/../tools/brawler-save/brawler-save
attack=fd921dae-e552-4b48-8426-2c7b97cef9c2
jump=32aca081-7891-44c6-8b46-9a3a3963a947

run() {  # key log
  printf '{"devices": ["keyboard"], "steps": [{"frame": 30, "device": 0, "control": "%s", "hold": 3}]}\n' "$1" \
    >"$tmp/keys.json"
  "$bin" --headless --frames 90 --seed 3 --scene Controls --input-script "$tmp/keys.json" --data-dir "$tmp/data" \
    --assets "$root/assets" >"$tmp/$2" 2>&1 || { cat "$tmp/$2"; echo "run $2 failed"; exit 1; }
  if grep -q "\[error\]" "$tmp/$2"; then grep "\[error\]" "$tmp/$2"; echo "run $2 logged errors"; exit 1; fi
  "$save_tool" "$tmp/data/data.sav" >"$tmp/$2.save" || { cat "$tmp/$2.save"; echo "no readable save after $2"; exit 1; }
}
# The stored "bindings" text is JSON inside the save's JSON.
override() {  # binding-id key save
  python3 -c '
import json, sys
records = json.loads(json.load(open(sys.argv[3]))["bindings"])["bindings"]
sys.exit(0 if any(r["id"] == sys.argv[1] and r["path"] == "<Keyboard>/" + sys.argv[2] for r in records) else 1)
' "$1" "$2" "$3"
}

run k first
override $attack k "$tmp/first.save" || { cat "$tmp/first.save"; echo "the first run did not store attack = k"; exit 1; }

run d second
grep -qF "Swapped bindings: Attack (binding 0) with Jump (binding 0)" "$tmp/second" \
  || { cat "$tmp/second"; echo "the second run did not swap the attack and jump keys"; exit 1; }
override $attack d "$tmp/second.save" && override $jump k "$tmp/second.save" \
  || { cat "$tmp/second.save"; echo "the second run did not start from the first run's keys"; exit 1; }
printf '{"devices": ["keyboard"], "steps": [{"frame": 80, "device": 0, "control": "k", "hold": 3}]}\n' >"$tmp/play.json"
"$bin" --headless --frames 200 --seed 3 --scene TestStage --input-script "$tmp/play.json" --data-dir "$tmp/data" \
  --assets "$root/assets" >"$tmp/third" 2>&1 || { cat "$tmp/third"; echo "the test-stage run failed"; exit 1; }
"$save_tool" "$tmp/data/data.sav" >"$tmp/third.save" || { cat "$tmp/third.save"; echo "no readable save after the stage"; exit 1; }
grep -qE '"jumps": 1\b' "$tmp/third.save" || { cat "$tmp/third.save"; echo "the hero did not jump on the stored key"; exit 1; }
echo ok
