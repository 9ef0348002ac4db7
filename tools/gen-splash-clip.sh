#!/usr/bin/env bash
# Builds tools/gen_splash_clip.cpp against FFmpeg's libraries and writes the placeholder splash
# clip to assets/tests/video/splash.mp4 (committed; only rerun to change it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -std=c++20 -O1 "$root/tools/gen_splash_clip.cpp" -o "$tmp/gen" $(pkg-config --cflags --libs libavformat libavcodec libavutil)
mkdir -p "$root/assets/tests/video"
"$tmp/gen" "$root/assets/tests/video/splash.mp4"
