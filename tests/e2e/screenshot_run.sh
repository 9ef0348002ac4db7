#!/usr/bin/env bash
# The real executable opens a window under a private Xvfb (Mesa's software renderer), draws the
# demo stage and writes --screenshot; headless runs draw nothing, so there the flag is refused.
set -u
bin=$1
root=$2
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export ASAN_OPTIONS=detect_leaks=0  # Mesa and D-Bus keep allocations until exit

"$bin" --headless --frames 5 --scene demo --screenshot "$work/none.png" --data-dir "$work" --assets "$root/assets" >"$work/h.log" 2>&1
status=$?
[ "$status" -eq 1 ] || { cat "$work/h.log"; echo "headless screenshot run gave $status, expected 1"; exit 1; }
[ ! -e "$work/none.png" ] || { echo "headless run wrote a screenshot"; exit 1; }
grep -q "^brawler: --screenshot needs a window" "$work/h.log" || { cat "$work/h.log"; echo "headless run did not say why"; exit 1; }

if ! command -v Xvfb >/dev/null; then echo "Xvfb missing: window part skipped"; exit 0; fi
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb
DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  "$bin" --frames 20 --scene demo --screenshot "$work/shot.png" --data-dir "$work" --assets "$root/assets" >"$work/w.log" 2>&1 \
  || { cat "$work/w.log"; echo "windowed run failed"; exit 1; }
[ -s "$work/shot.png" ] || { cat "$work/w.log"; echo "no screenshot written"; exit 1; }
head -c 8 "$work/shot.png" | od -An -tx1 | grep -q "89 50 4e 47" || { echo "screenshot is not a PNG"; exit 1; }
grep -q "brawler stopped after 20 frames" "$work/w.log" || { cat "$work/w.log"; echo "windowed run did not stop cleanly"; exit 1; }

# A shot that cannot be written, or whose frame never comes, fails the run with one line.
for c in "--screenshot $work/no/such/folder/shot.png|could not write the screenshot" \
         "--screenshot $work/late.png --screenshot-frame 50|the screenshot frame 50 was never reached"; do
  IFS='|' read -r flags text <<<"$c"
  # shellcheck disable=SC2086
  DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    "$bin" --frames 5 --scene demo $flags --data-dir "$work" --assets "$root/assets" >"$work/f.log" 2>&1
  status=$?
  [ "$status" -eq 1 ] || { cat "$work/f.log"; echo "$flags: status $status, expected 1"; exit 1; }
  tail -n 1 "$work/f.log" | grep -qF "brawler: $text" || { cat "$work/f.log"; echo "$flags: last line is not '$text'"; exit 1; }
done
[ ! -e "$work/late.png" ] || { echo "a screenshot of a frame never reached was written"; exit 1; }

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
