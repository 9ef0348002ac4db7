#!/usr/bin/env bash
# Stage1 played headless by scripted gamepads, with one hero and with four: one player joins per
# pad, they sweep the first section lane by lane (back to the left, then right in short steps
# with a burst of attacks after each) and its groups start in order; the lone hero fights on
# until the first section is cleared and the street's section and its groups start; the same
# seed plays the same game.
set -u
bin=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The sweep, repeated every `cycle` frames, for every pad at once (device -1).
python3 - >"$tmp/steps.json" <<'PY'
import json
cycle = 6000
steps = []
def at(f, control, hold):
    steps.append({"frame": f, "device": -1, "control": control, "every": cycle, "hold": hold})
f = 30
for zc, zh in (("dpad/up", 0), ("dpad/up", 12), ("dpad/up", 12), ("dpad/down", 36), ("dpad/down", 12)):
    at(f, "dpad/left", 330); f += 340
    if zh: at(f, zc, zh); f += zh + 10
    for s in range(10):
        at(f, "dpad/right", 30); f += 34
        for k in range(4):
            at(f, "buttonSouth", 3); f += 10
    at(f, "dpad/right", 60); f += 70
at(f, "dpad/up", 24)
print(json.dumps(steps))
PY

play() {  # pads seed name frames lines-in-order...
  local pads=$1 seed=$2 name=$3 frames=$4
  shift 4
  local devices='"gamepad"'
  for ((i = 1; i < pads; ++i)); do devices="$devices, \"gamepad\""; done
  printf '{"devices": [%s], "steps": %s}\n' "$devices" "$(cat "$tmp/steps.json")" >"$tmp/script$pads.json"
  "$bin" --headless --frames "$frames" --seed "$seed" --scene Stage1 --input-script "$tmp/script$pads.json" \
    --data-dir "$tmp/data-$name" --assets "$root/assets" >"$tmp/$name" 2>&1 \
    || { cat "$tmp/$name"; echo "Stage1 run with $pads hero(es) failed"; exit 1; }
  local at=1
  for line in "GameManager: stage Stage1 prepared in section 0" "Stage Stage1: play starts with $pads player(s)" \
    "Core: change section group to 0" "Core: change section group to 1" "$@"; do
    local n
    n=$(tail -n +$at "$tmp/$name" | grep -nF -m1 "$line" | cut -d: -f1)
    [ -n "$n" ] || { tail -40 "$tmp/$name"; echo "with $pads hero(es), missing in order: $line"; exit 1; }
    at=$((at + n))
  done
  # The anti-stuck rule reports the enemy it frees at error level; that is the rule at work.
  if grep "\[error\]" "$tmp/$name" | grep -qvE "ANTI STUCK \(|STUCK ENEMY: "; then
    grep "\[error\]" "$tmp/$name"
    echo "Stage1 with $pads hero(es) logged errors"
    exit 1
  fi
}

# Entering the street starts its first group at once (it waits for a clear stage), so that
# group's line comes just before the section's own.
play 1 7 one 12000 "GameManager: section 0 completed" "GameManager: section 1 (Stage1_Section1)" \
  "Core: change section group to 0" "Core: change section to 1" "Core: change section group to 1"
play 4 7 four 6000
play 4 7 four-again 6000
# The data folder's name aside, the same seed gives the same game.
if ! diff <(grep -v "data-four" "$tmp/four") <(grep -v "data-four" "$tmp/four-again") >"$tmp/diff"; then
  head -20 "$tmp/diff"
  echo "two runs with seed 7 differ"
  exit 1
fi
echo ok
