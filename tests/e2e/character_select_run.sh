#!/usr/bin/env bash
# The real executable's character selection in a window under a private Xvfb: a scripted keyboard
# passes the splash and the title and picks Play (its player takes the first slot), three
# scripted pads join with start, and the screenshot shows the four slots, each panel with its
# player's hero preview drawn in it (the placeholder body colour of the hero in that quarter).
set -u
bin=$1
root=$2
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/xvfb.sh"
export ASAN_OPTIONS=detect_leaks=0  # Mesa and D-Bus keep allocations until exit

if ! command -v Xvfb >/dev/null; then echo "Xvfb missing: skipped"; exit 0; fi
start_xvfb

cat >"$work/keys.json" <<'KEYS'
{"devices": ["keyboard", "gamepad", "gamepad", "gamepad"],
 "steps": [{"frame": 100, "device": 0, "control": "a", "every": 100, "until": 400, "hold": 2},
           {"frame": 700, "device": 0, "control": "space", "every": 60, "until": 760, "hold": 2},
           {"frame": 900, "device": 0, "control": "a", "hold": 2},
           {"frame": 1000, "device": 1, "control": "start", "hold": 2},
           {"frame": 1010, "device": 2, "control": "start", "hold": 2},
           {"frame": 1020, "device": 3, "control": "start", "hold": 2}]}
KEYS
DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  "$bin" --frames 1300 --input-script "$work/keys.json" --screenshot "$work/select.png" --screenshot-frame 1250 \
  --data-dir "$work" --assets "$root/assets" >"$work/run.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/run.log"; echo "selection run ended with $status"; exit 1; }
grep -qF "Active scene: MainMenu" "$work/run.log" || { cat "$work/run.log"; echo "the menu never came"; exit 1; }
if grep -q "Scene change to Stage1" "$work/run.log"; then cat "$work/run.log"; echo "the level started"; exit 1; fi
[ -s "$work/select.png" ] || { cat "$work/run.log"; echo "no screenshot"; exit 1; }
# The panels fill the screen's quarters from left to right; the heroes are taken in roster order,
# the held ones skipped: Vava (red), Zeziz (blue), Vedade (purple), VuzeDad (yellow).
i=0
for colour in 220,60,60 60,170,230 170,80,220 240,190,40; do
  x0=$(( i * 320 ))
  inside=$(python3 "$root/tests/e2e/count-colour.py" "$work/select.png" "$colour" "$x0,0,$(( x0 + 320 )),720")
  [ "$inside" -gt 1500 ] || {
    echo "panel $((i + 1)): the hero's colour $colour shows on $inside pixels"; exit 1; }
  i=$(( i + 1 ))
done
echo ok
