#!/usr/bin/env bash
# Stage1 played headless by scripted gamepads, with one hero and with four: one player joins per
# pad, they sweep the first section lane by lane (back to the left, then right in short steps
# with a burst of attacks after each) and its groups start in order; the same seed plays the
# same game.
set -u
bin=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
frames=6000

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

play() {  # pads seed name
  local devices='"gamepad"'
  for ((i = 1; i < $1; ++i)); do devices="$devices, \"gamepad\""; done
  printf '{"devices": [%s], "steps": %s}\n' "$devices" "$(cat "$tmp/steps.json")" >"$tmp/script$1.json"
  "$bin" --headless --frames $frames --seed "$2" --scene Stage1 --input-script "$tmp/script$1.json" \
    --data-dir "$tmp/data-$3" --assets "$root/assets" >"$tmp/$3" 2>&1 \
    || { cat "$tmp/$3"; echo "Stage1 run with $1 hero(es) failed"; exit 1; }
  local at=1
  for line in "GameManager: stage Stage1 prepared in section 0" "Stage Stage1: play starts with $1 player(s)" \
    "Core: change section group to 0" "Core: change section group to 1"; do
    local n
    n=$(tail -n +$at "$tmp/$3" | grep -nF -m1 "$line" | cut -d: -f1)
    [ -n "$n" ] || { tail -40 "$tmp/$3"; echo "with $1 hero(es), missing in order: $line"; exit 1; }
    at=$((at + n))
  done
  if grep -q "\[error\]" "$tmp/$3"; then
    grep "\[error\]" "$tmp/$3"
    echo "Stage1 with $1 hero(es) logged errors"
    exit 1
  fi
}

play 1 7 one
play 4 7 four
play 4 7 four-again
# The data folder's name aside, the same seed gives the same game.
if ! diff <(grep -v "data-four" "$tmp/four") <(grep -v "data-four" "$tmp/four-again") >"$tmp/diff"; then
  head -20 "$tmp/diff"
  echo "two runs with seed 7 differ"
  exit 1
fi
echo ok
