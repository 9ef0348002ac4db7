#!/usr/bin/env bash
# With a real window (a private Xvfb, Mesa's software renderer), Stage1 with one scripted gamepad
# has one hero, and with a second gamepad each pad joins its own player and brings its own hero.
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
[ -e "/tmp/.X11-unix/X$n" ] || { echo "Xvfb did not start"; exit 1; }

run() {  # pads name
  local devices='"gamepad"'
  for ((i = 1; i < $1; ++i)); do devices="$devices, \"gamepad\""; done
  printf '{"devices": [%s], "steps": []}\n' "$devices" >"$work/$2.json"
  DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    "$bin" --frames 400 --seed 3 --scene Stage1 --input-script "$work/$2.json" --data-dir "$work/data-$2" \
    --assets "$root/assets" >"$work/$2.log" 2>&1 || { tail -40 "$work/$2.log"; echo "$2: windowed run failed"; exit 1; }
  grep -q "brawler starting (seed 3, window)" "$work/$2.log" || { head "$work/$2.log"; echo "$2: no window"; exit 1; }
  grep -qF "Stage Stage1: play starts with $1 player(s)" "$work/$2.log" \
    || { grep -F "play starts" "$work/$2.log"; tail -20 "$work/$2.log"; echo "$2: not $1 hero(es)"; exit 1; }
  if grep -q "\[error\]" "$work/$2.log"; then grep "\[error\]" "$work/$2.log"; echo "$2: errors logged"; exit 1; fi
}

run 1 one
run 2 two
echo ok
