#!/usr/bin/env bash
# The real executable boots to the real main menu. Under a private Xvfb a scripted keyboard
# skips the splash pictures and the boot title (A), passes the menu's title screen (space), the
# screenshot shows the main list with its selected entry's bar, and going down to Quit and
# pressing A ends the program with status 0 long before its frame limit.
set -u
bin=$1
root=$2
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export ASAN_OPTIONS=detect_leaks=0  # Mesa and D-Bus keep allocations until exit

if ! command -v Xvfb >/dev/null; then echo "Xvfb missing: skipped"; exit 0; fi
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

# A skips each splash element and the boot title; space (any button) passes the menu's title
# twice over, in case the menu came late; the second press finds the main list and does nothing.
cat >"$work/keys.json" <<'KEYS'
{"devices": ["keyboard"],
 "steps": [{"frame": 100, "device": 0, "control": "a", "every": 100, "until": 400, "hold": 2},
           {"frame": 700, "device": 0, "control": "space", "every": 60, "until": 760, "hold": 2},
           {"frame": 900, "device": 0, "control": "downArrow", "every": 30, "until": 990, "hold": 2},
           {"frame": 1050, "device": 0, "control": "a", "hold": 2}]}
KEYS
DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  "$bin" --frames 1500 --input-script "$work/keys.json" --screenshot "$work/list.png" --screenshot-frame 850 \
  --data-dir "$work" --assets "$root/assets" >"$work/run.log" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$work/run.log"; echo "menu run ended with $status"; exit 1; }
for text in "Active scene: MainMenu" "Quit"; do
  grep -qF "$text" "$work/run.log" || { cat "$work/run.log"; echo "missing: $text"; exit 1; }
done
frames=$(sed -n 's/.*brawler stopped after \([0-9]*\) frames.*/\1/p' "$work/run.log" | tail -1)
[ -n "$frames" ] && [ "$frames" -lt 1500 ] || { cat "$work/run.log"; echo "quit did not end the run ($frames frames)"; exit 1; }
if grep -q "Scene change to Stage1" "$work/run.log"; then cat "$work/run.log"; echo "a press reached Play"; exit 1; fi
[ -s "$work/list.png" ] || { cat "$work/run.log"; echo "no screenshot"; exit 1; }
bar=$(python3 "$root/tests/e2e/count-colour.py" "$work/list.png" 255,196,40)
[ "$bar" -gt 5000 ] || { echo "the main list's selector bar is not in the picture ($bar pixels)"; exit 1; }
echo ok
