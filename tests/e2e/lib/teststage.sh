# Sourced by the test stage runs: `run_test_stage FRAMES OUT DATA [ARGS...]` plays the test stage
# headless on seed 5 with the caller's `bin` and `root`, its log in OUT and its data folder DATA,
# and ends the script when the run fails or logs an error.
run_test_stage() {
  local frames=$1 out=$2 data=$3
  shift 3
  "$bin" --headless --frames "$frames" --seed 5 --scene TestStage --data-dir "$data" --assets "$root/assets" "$@" \
    >"$out" 2>&1 || { cat "$out"; echo "test stage run failed"; exit 1; }
  if grep -q "\[error\]" "$out"; then
    grep "\[error\]" "$out"
    echo "test stage logged errors"
    exit 1
  fi
}
