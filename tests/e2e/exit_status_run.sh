#!/usr/bin/env bash
# Fatal problems end the game with a non-zero status and one line saying what is wrong; bad flags
# exit 2; a build outside the source tree still finds its content.
set -u
bin=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/data"
# A phase that could never end.
printf '{"devices": ["gamepad"], "phases": [{"cycle": 60}]}\n' >"$work/endless.json"
# A fight that could never strike, and one with a control the pad does not have.
printf '{"devices": ["gamepad"], "phases": [{"frames": 60, "fight": {"attack": "buttonSouth", "reach": 0}}]}\n' \
  >"$work/noreach.json"
printf '{"devices": ["gamepad"], "phases": [{"frames": 60, "fight": {"attack": "space"}}]}\n' >"$work/nokey.json"
fail() { echo "$1"; [ -f "$work/out" ] && cat "$work/out"; exit 1; }

# status | text of the last line | arguments
cases=(
  "1|--assets DIR|--assets $work/missing"
  "1|no build list in $work/empty|--assets $work/empty"
  "1|no scene 'NoSuchScene': --scene takes demo, TestStage, Boot|--scene NoSuchScene"
  "1|--screenshot needs a window|--screenshot $work/shot.png"
  "1|--input-script $work/none.json could not be read|--input-script $work/none.json"
  "1|a phase ends on an \"untilLog\" text or after \"frames\"|--input-script $work/endless.json"
  "1|a fight strikes from a \"reach\" and \"depth\" above 0|--input-script $work/noreach.json"
  "1|--input-script: a gamepad has no control \"space\"|--input-script $work/nokey.json"
  "2|--frames must be zero or more|--frames -3"
  "2|--screenshot-frame must be zero or more|--screenshot-frame -1"
  "2|--seed needs a whole number from 0 to 18446744073709551615|--seed -1"
  "2|--seed needs a whole number|--seed 18446744073709551616"
  "0|brawler stopped after 2 frames|--frames 2 --seed 18446744073709551615 --scene demo"
)
for c in "${cases[@]}"; do
  IFS='|' read -r want text flags <<<"$c"
  # shellcheck disable=SC2086
  "$bin" --headless --data-dir "$work/data" --assets "$root/assets" $flags >"$work/out" 2>&1
  status=$?
  [ "$status" -eq "$want" ] || fail "$flags: status $status, expected $want"
  if [ "$want" -eq 2 ]; then
    grep -qF -- "$text" "$work/out" || fail "$flags: no '$text'"
  else
    tail -n 1 "$work/out" | grep -qF -- "$text" || fail "$flags: last line is not '$text'"
  fi
  if [ "$want" -ne 0 ]; then
    [ "$(grep -c '^brawler: ' "$work/out")" -eq 1 ] || fail "$flags: not one line"
    # Nothing was read or written before the run ended.
    [ -z "$(ls -A "$work/data")" ] || fail "$flags: the run left files in the data folder"
  fi
done
grep -q "seed 18446744073709551615" "$work/out" || fail "the largest seed was not taken"

# --help gives each row of the README's flag table its own line, with the same words.
"$bin" --help >"$work/out" 2>&1 || fail "--help failed"
rows=0
while IFS= read -r row; do
  flag=$(echo "$row" | cut -d'|' -f2 | tr -d '`' | sed 's/^ *//; s/ *$//')
  meaning=$(echo "$row" | cut -d'|' -f3- | sed 's/|$//; s/^ *//; s/ *$//' | tr -d '`')
  flag=${flag//\\/|}
  line=$(grep -E "^  ${flag%% *}( |$)" "$work/out") || fail "--help has no line for $flag"
  case "$line" in *"$meaning") ;; *) fail "--help for $flag is not the README's: $meaning" ;; esac
  rows=$((rows + 1))
done < <(grep -E '^\| `--' "$root/README.md" | sed 's/\\|/\\/g')
[ "$rows" -ge 10 ] || fail "only $rows flag rows in the README"

# A copy of the game outside the source tree boots on the content it was built from.
ln "$bin" "$work/brawler" 2>/dev/null || cp "$bin" "$work/brawler"
"$work/brawler" --headless --frames 2 --scene demo --data-dir "$work/elsewhere" >"$work/out" 2>&1 \
  || fail "the game outside the tree failed"
grep -qF "Assets from $root/assets" "$work/out" || fail "the game outside the tree did not fall back on the source assets"
echo ok
