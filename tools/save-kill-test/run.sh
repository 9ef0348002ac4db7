#!/usr/bin/env bash
# The kill test: save-kill-loop writes the save every frame and is killed with SIGKILL at a
# random moment, ROUNDS times. After each kill the save must be whole: the inspector reads it
# and the next start finds a consistent state, with no temporary file left behind.
# usage: run.sh SAVE_KILL_LOOP BRAWLER_SAVE [ROUNDS]
set -euo pipefail
loop="$1" inspector="$2" rounds="${3:-200}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL (round $round): $*" >&2; exit 1; }
round=0
caught=0  # kills that left a write's temporary file: the writer died mid-write
for round in $(seq 1 "$rounds"); do
  "$loop" "$dir" > "$dir/out" 2> "$dir/err" &
  pid=$!
  # Wait until it runs (its start checked the last round's save), then a random moment.
  for _ in $(seq 1 600); do
    grep -q started "$dir/out" 2> /dev/null && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.01
  done
  sleep "0.$(printf '%03d' $((RANDOM % 120)))"
  kill -9 "$pid" 2> /dev/null || fail "the writer ended by itself: $(cat "$dir/err")"
  set +e
  wait "$pid" 2> /dev/null
  set -e
  if ls "$dir"/data.sav.tmp* > /dev/null 2>&1; then caught=$((caught + 1)); fi
  if [ -e "$dir/data.sav" ]; then
    "$inspector" "$dir/data.sav" > /dev/null 2> "$dir/inspect" || fail "save not readable: $(cat "$dir/inspect")"
  fi
done
"$loop" --check "$dir" 2> "$dir/err" || fail "last save: $(cat "$dir/err")"
[ -e "$dir/data.sav" ] || fail "no save was ever written"
if ls "$dir"/data.sav.tmp* > /dev/null 2>&1; then fail "temporary files left after a start"; fi
if ls "$dir"/data.sav.unreadable* > /dev/null 2>&1; then fail "a save was found damaged"; fi
echo "kill test OK: $rounds kills ($caught in the middle of a write), every save whole"
