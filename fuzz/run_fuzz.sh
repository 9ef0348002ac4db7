#!/usr/bin/env bash
# Builds the save-reader fuzz target with clang and libFuzzer (separately from the main build,
# which may use g++) and runs it for a fixed time on the seed corpus.
# usage: run_fuzz.sh REPO_ROOT BUILD_DIR [SECONDS]
set -euo pipefail
root="$1"
out="$2/fuzz"
seconds="${3:-20}"
cxx=$(command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "clang++ not found: fuzz run skipped"
  exit 0
fi
mkdir -p "$out/corpus"
cp -n "$root"/fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
bin="$out/nrbf_reader_fuzz"
srcs=("$root/fuzz/nrbf_reader_fuzz.cpp" "$root/fuzz/FuzzAssert.cpp" "$root"/engine/nrbf/Reader.cpp
      "$root"/engine/nrbf/Writer.cpp "$root"/engine/nrbf/Value.cpp "$root"/engine/nrbf/TypeNames.cpp)
newest=$(ls -t "${srcs[@]}" "$root"/engine/nrbf/*.h | head -1)
if [ ! -x "$bin" ] || [ "$newest" -nt "$bin" ]; then
  "$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "${srcs[@]}" -lfmt -o "$bin"
fi
cd "$out"
"$bin" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$out/corpus"
