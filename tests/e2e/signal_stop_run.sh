#!/usr/bin/env bash
# A headless run without --frames says once how it ends; SIGINT and SIGTERM end it cleanly
# ("brawler stopped" logged, status 0, a complete save). A run ending while a save waits for its
# frame writes it on the way out.
set -u
bin=$1
root=$2
save_tool="$(dirname "$bin")/../tools/brawler-save/brawler-save"
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "$1"; [ -n "${2:-}" ] && cat "$2"; exit 1; }

for sig in INT TERM; do
  log="$work/$sig.log"
  "$bin" --headless --seed 6 --data-dir "$work/$sig" --assets "$root/assets" >"$log" 2>&1 &
  pid=$!
  # The splash shows a few frames in, after the run has said how it ends.
  for _ in $(seq 300); do grep -q "Splash SplashStudio shown" "$log" && break; sleep 0.1; done
  grep -q "Splash SplashStudio shown" "$log" || fail "SIG$sig: the game did not boot" "$log"
  kill -s "$sig" "$pid"
  wait "$pid"
  status=$?
  pid=
  [ "$status" -eq 0 ] || fail "SIG$sig: status $status, expected 0" "$log"
  [ "$(grep -c "Headless run without --frames" "$log")" -eq 1 ] || fail "SIG$sig: the run did not say once how it ends" "$log"
  tail -n 1 "$log" | grep -qE "brawler stopped after [0-9]+ frames \(SIG$sig\)" || fail "SIG$sig: no stop line" "$log"
  "$save_tool" "$work/$sig/data.sav" >/dev/null || fail "SIG$sig: the save is not readable" "$log"
done

# One frame: the first save is still waiting for its frame when the run ends.
"$bin" --headless --frames 1 --seed 6 --data-dir "$work/one" --assets "$root/assets" >"$work/one.log" 2>&1 \
  || fail "one-frame run failed" "$work/one.log"
"$save_tool" "$work/one/data.sav" >/dev/null || fail "the pending save was not written on the way out" "$work/one.log"
echo ok
