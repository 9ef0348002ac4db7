#!/usr/bin/env bash
# A stage played headless by scripted gamepads to its level end, with one hero and with four:
# Stage1Short (Stage1's scene cut to two sections of one zombie each, the second entered by a
# walk-in) played by heroes who walk right in short steps, strike twice and turn to strike behind
# them. Each section is cleared and the next entered, in order; the level ends won, the next
# stage's scene (Stage1ShortEnd, one zombie) loads and is played to its end, and the outro follows
# with "Game Ended!". The same seed plays the same game.
set -u
bin=$1
root=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
frames=6000

python3 - >"$tmp/steps.json" <<'PY'
import json
cycle = 150
def at(f, control, hold, every=cycle):
    return {"frame": f, "device": -1, "control": control, "every": every, "hold": hold}
steps = [at(30, "dpad/right", 20)]
# Two blows, not the whole combo: its last blow knocks the zombie down and the heroes walk past.
steps += [at(f, "buttonSouth", 3) for f in (54, 64)]
steps.append(at(88, "dpad/left", 6))
steps += [at(f, "buttonSouth", 3) for f in (102, 112)]
# The depth wanders a little up and down, so the lanes beside the heroes' are swept too.
steps += [at(136, "dpad/up", 5, 2 * cycle), at(136 + cycle, "dpad/down", 5, 2 * cycle)]
print(json.dumps(steps))
PY

play() {  # pads log-name
  local devices='"gamepad"'
  for ((i = 1; i < $1; ++i)); do devices="$devices, \"gamepad\""; done
  printf '{"devices": [%s], "steps": %s}\n' "$devices" "$(cat "$tmp/steps.json")" >"$tmp/script$1.json"
  "$bin" --headless --frames $frames --seed 7 --scene Stage1Short --input-script "$tmp/script$1.json" \
    --data-dir "$tmp/data-$2" --assets "$root/assets" >"$tmp/$2" 2>&1 \
    || { cat "$tmp/$2"; echo "the Stage1Short run with $1 hero(es) failed"; exit 1; }
  local at=1
  for line in "GameManager: stage Stage1Short prepared in section 0" "Stage Stage1Short: play starts with $1 player(s)" \
    "Core: change section group to 0" "GameManager: section 0 completed" \
    "Core: change section group to 0" "Core: change section to 1" "Stage completed (won true, restart false); next stage: Stage1ShortEnd" \
    "Scene change to Stage1ShortEnd" "GameManager: stage Stage1ShortEnd prepared in section 0" \
    "Stage Stage1ShortEnd: play starts with $1 player(s)" "Core: change section group to 0" \
    "Stage completed (won true, restart false); next stage: OutroArcade" "Game Ended!" "Active scene: OutroArcade"; do
    local n
    n=$(tail -n +$at "$tmp/$2" | grep -nF -m1 "$line" | cut -d: -f1)
    [ -n "$n" ] || { tail -40 "$tmp/$2"; echo "with $1 hero(es), missing in order: $line"; exit 1; }
    at=$((at + n))
  done
  if grep -q "\[error\]" "$tmp/$2"; then
    grep "\[error\]" "$tmp/$2"
    echo "the Stage1Short run with $1 hero(es) logged errors"
    exit 1
  fi
}

play 1 one
play 4 four
play 4 four-again
# The data folder's name aside, the same seed gives the same game.
if ! diff <(grep -v "data-four" "$tmp/four") <(grep -v "data-four" "$tmp/four-again") >"$tmp/diff"; then
  head -20 "$tmp/diff"
  echo "two runs with seed 7 differ"
  exit 1
fi
echo ok
