#!/usr/bin/env bash
# A blow on the test stage shows a hit spark where it lands: under a private Xvfb the hero
# attacks by a scripted keyboard as the enemy comes up, and the frame just after the blow shows
# the spark's colour, which the same frame of a run without attacks does not.
set -u
bin=$1
root=$2
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export ASAN_OPTIONS=detect_leaks=0  # Mesa and D-Bus keep allocations until exit

# A bad script stops the run with one line naming what is wrong.
printf '{"devices": ["keyboard"], "steps": [{"frame": 10, "device": 0, "control": "jump"}]}\n' >"$work/bad.json"
"$bin" --headless --frames 5 --scene TestStage --input-script "$work/bad.json" --data-dir "$work" --assets "$root/assets" \
  >"$work/bad.log" 2>&1
[ $? -eq 1 ] || { cat "$work/bad.log"; echo "a bad input script did not fail the run"; exit 1; }
tail -n 1 "$work/bad.log" | grep -qF 'a keyboard has no control "jump"' \
  || { cat "$work/bad.log"; echo "the bad control was not named"; exit 1; }

if ! command -v Xvfb >/dev/null; then echo "Xvfb missing: window part skipped"; exit 0; fi
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

# The hero steps towards the enemy, which comes up to him, and attacks every fifth of a second.
cat >"$work/attack.json" <<'JSON'
{"devices": ["keyboard"],
 "steps": [{"frame": 20, "device": 0, "control": "rightArrow", "hold": 25},
           {"frame": 50, "device": 0, "control": "a", "every": 12, "until": 400, "hold": 3}]}
JSON
printf '{"devices": ["keyboard"], "steps": []}\n' >"$work/idle.json"
# The blow lands about two seconds in; the frame of it differs a little between optimised and
# sanitizer builds, so a few frames around it are tried.
spark=255,250,120
best=
for frame in 124 130 136 142; do
  for run in attack idle; do
    DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
      "$bin" --frames $((frame + 1)) --seed 5 --scene TestStage --input-script "$work/$run.json" \
      --screenshot "$work/$run.png" --data-dir "$work" --assets "$root/assets" >"$work/$run.log" 2>&1 \
      || { cat "$work/$run.log"; echo "$run run failed"; exit 1; }
  done
  with=$(python3 "$root/tests/e2e/count-colour.py" "$work/attack.png" $spark)
  without=$(python3 "$root/tests/e2e/count-colour.py" "$work/idle.png" $spark)
  best="$best frame $frame: $with/$without;"
  [ "$with" -gt $((without + 40)) ] && { echo ok; exit 0; }
done
echo "no hit spark shown (spark pixels after the blow / without one:$best)"
exit 1
