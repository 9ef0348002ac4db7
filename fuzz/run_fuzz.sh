#!/usr/bin/env bash
# The fuzz build and runs, for ctest and by hand.
#   run_fuzz.sh build REPO_ROOT FUZZ_BUILD_DIR
#       configures (once) and builds the clang build of the fuzz targets
#   run_fuzz.sh run REPO_ROOT FUZZ_BUILD_DIR NAME SECONDS MAX_LEN
#       runs NAME_fuzz for SECONDS on its seeds; a crash fails with the input kept in
#       FUZZ_BUILD_DIR/crashes/NAME (add it to fuzz/corpus/NAME once fixed)
set -euo pipefail
mode="$1" root="$2" out="$3"
if ! command -v clang++ > /dev/null; then
  echo "clang++ not found: fuzz run skipped"
  exit 0
fi
case "$mode" in
  build)
    if [ ! -f "$out/build.ninja" ]; then
      launcher=()
      command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
      # No debug information and light optimisation: the build is for coverage, not stepping.
      CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DBRAWLER_FUZZ=ON -DBRAWLER_TESTS=OFF \
        -DBRAWLER_BENCH=OFF -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer" \
        -DCMAKE_C_FLAGS="-O1" "${launcher[@]}" > "$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
    fi
    cmake --build "$out" --target fuzz_targets -j5
    ;;
  run)
    name="$4" seconds="$5" maxlen="$6"
    bin="$out/fuzz/${name}_fuzz"
    [ -x "$bin" ] || { echo "$bin missing: run the fuzz.build test first"; exit 1; }
    work="$out/runs/$name"
    crashes="$out/crashes/$name"
    mkdir -p "$work" "$crashes"
    seeds=("$root/fuzz/corpus/$name")
    # Real content seeds the readers of content.
    case "$name" in
      asset_json) seeds+=("$root/assets/scenes" "$root/assets/attacks") ;;
    esac
    cd "$work"
    "$bin" -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$work" "${seeds[@]}"
    ;;
  *)
    echo "usage: run_fuzz.sh build|run ..." >&2
    exit 2
    ;;
esac
