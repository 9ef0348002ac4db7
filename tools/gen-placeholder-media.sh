#!/usr/bin/env bash
# Builds the media generators against FFmpeg's libraries and writes the placeholder splash clip
# (assets/tests/video/splash.mp4, copied to assets/video/splash.mp4 for the boot scene) and music
# loop (assets/tests/audio/loop.ogg). The outputs are committed; only rerun to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
libs=$(pkg-config --cflags --libs libavformat libavcodec libavutil)
c++ -std=c++20 -O1 "$root/tools/gen_splash_clip.cpp" -o "$tmp/clip" $libs
c++ -std=c++20 -O1 "$root/tools/gen_music_clip.cpp" -o "$tmp/music" $libs
mkdir -p "$root/assets/tests/video" "$root/assets/tests/audio" "$root/assets/video"
"$tmp/clip" "$root/assets/tests/video/splash.mp4"
cp "$root/assets/tests/video/splash.mp4" "$root/assets/video/splash.mp4"
"$tmp/music" "$root/assets/tests/audio/loop.ogg"
