#!/usr/bin/env bash
# Stage1 in a real window under a private Xvfb: once the keyboard's hero has joined and the
# camera has slid to him, the picture shows the hero and the stage's objects about him (the
# barrel, the trash can, the ghoul coffin and the power-up box), each by its placeholder colour.
set -u
bin=$1
root=$2
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/xvfb.sh"
export ASAN_OPTIONS=detect_leaks=0  # Mesa and D-Bus keep allocations until exit

if ! command -v Xvfb >/dev/null; then echo "Xvfb missing: window part skipped"; exit 0; fi
start_xvfb

printf '{"devices": ["keyboard"], "steps": []}\n' >"$work/keyboard.json"
DISPLAY=":$n" SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  "$bin" --frames 200 --seed 5 --scene Stage1 --input-script "$work/keyboard.json" --screenshot "$work/shot.png" \
  --data-dir "$work" --assets "$root/assets" >"$work/run.log" 2>&1 \
  || { cat "$work/run.log"; echo "Stage1 windowed run failed"; exit 1; }
[ -s "$work/shot.png" ] || { cat "$work/run.log"; echo "no screenshot written"; exit 1; }
grep -qF "Stage Stage1: play starts with 1 player(s)" "$work/run.log" || { cat "$work/run.log"; echo "the hero never joined"; exit 1; }

# name colour least-pixels: the sprites are drawn in their sheets' flat colours.
status=0
while read -r name colour least; do
  got=$(python3 "$root/tests/e2e/count-colour.py" "$work/shot.png" "$colour")
  if [ "$got" -lt "$least" ]; then echo "$name not in the picture ($got pixels of $colour, wanted $least)"; status=1; fi
done <<'LIST'
hero 220,60,60 200
barrel 120,60,30 400
trash-can 120,130,130 400
coffin 70,40,80 100
power-box 200,30,60 300
LIST
[ "$status" -eq 0 ] && echo ok
exit "$status"
