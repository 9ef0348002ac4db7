#!/usr/bin/env bash
# A plain headless run boots from the splash pictures, the clip and the title screen through the loading
# screen into the main menu, whose menu-loaded list runs once.
set -u
bin=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --headless --frames 600 --seed 4 --data-dir "$work" --assets "$root/assets" >"$work/run.log" 2>&1 \
  || { cat "$work/run.log"; echo "boot run failed"; exit 1; }
expected=("Load Managers" "Splash SplashStudio shown" "Splash SplashEngine shown" "Splash SplashClip shown"
          "Splash TitleScreen shown"
          "Title screen skipped" "TryLoadScenes" "Loading screen shown" "Scene change to MainMenu"
          "Menu loaded" "Active scene: MainMenu" "Loading screen hidden")
line=0
for text in "${expected[@]}"; do
  found=$(grep -n -F "$text" "$work/run.log" | head -1 | cut -d: -f1)
  [ -n "$found" ] || { cat "$work/run.log"; echo "missing: $text"; exit 1; }
  [ "$found" -gt "$line" ] || { cat "$work/run.log"; echo "out of order: $text"; exit 1; }
  line=$found
done
[ "$(grep -c -F "Menu loaded" "$work/run.log")" -eq 1 ] || { echo "menu-loaded list ran more than once"; exit 1; }
echo ok
