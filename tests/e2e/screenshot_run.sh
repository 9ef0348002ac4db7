#!/usr/bin/env bash
# The real executable opens a window under a private Xvfb (Mesa's software renderer), draws the
# demo stage and writes --screenshot; headless, the same flag logs that nothing was drawn.
set -u
bin=$1
root=$2
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export ASAN_OPTIONS=detect_leaks=0  # Mesa and D-Bus keep allocations until exit

"$bin" --headless --frames 5 --scene demo --screenshot "$work/none.png" --data-dir "$work" --assets "$root/assets" >"$work/h.log" 2>&1 \
  || { cat "$work/h.log"; echo "headless screenshot run failed"; exit 1; }
[ ! -e "$work/none.png" ] || { echo "headless run wrote a screenshot"; exit 1; }
grep -q "Screenshot: no rendered frame" "$work/h.log" || { echo "headless run did not say why"; exit 1; }

if ! command -v Xvfb >/dev/null; then echo "Xvfb missing: window part skipped"; exit 0; fi
n=$(( 900 + $$ % 90 ))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  "$bin" --frames 20 --scene demo --screenshot "$work/shot.png" --data-dir "$work" --assets "$root/assets" >"$work/w.log" 2>&1 \
  || { cat "$work/w.log"; echo "windowed run failed"; exit 1; }
[ -s "$work/shot.png" ] || { cat "$work/w.log"; echo "no screenshot written"; exit 1; }
head -c 8 "$work/shot.png" | od -An -tx1 | grep -q "89 50 4e 47" || { echo "screenshot is not a PNG"; exit 1; }

# --debug-draw outlines the test stage's colliders: the trigger colour shows only with the flag.
for view in plain debug; do
  flag=; [ "$view" = debug ] && flag=--debug-draw
  DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    "$bin" --frames 20 --scene TestStage $flag --screenshot "$work/$view.png" --data-dir "$work" --assets "$root/assets" \
    >"$work/$view.log" 2>&1 || { cat "$work/$view.log"; echo "$view test stage run failed"; exit 1; }
done
trigger=255,217,26
plain=$(python3 "$root/tests/e2e/count-colour.py" "$work/plain.png" $trigger)
debug=$(python3 "$root/tests/e2e/count-colour.py" "$work/debug.png" $trigger)
[ "$debug" -gt $((plain + 100)) ] || { echo "debug view not drawn ($plain trigger pixels without, $debug with)"; exit 1; }
echo ok
