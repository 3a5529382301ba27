#!/usr/bin/env bash
# Cold start benchmark, watched from outside: exec to the screen settled (its pixels unchanged
# from then on but for a blinking caret) for build/brisvale on its first-run screen and on its
# lock screen, next to a bare WebKitGTK hello window of the same size, all under the same
# screen watcher and taking turns. Prints the medians and the ratios.
# Usage: bash bench/startup.sh [build folder] [runs]   (build the program first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export BRISVALE_BINARY=$(realpath "$build/brisvale")
export STARTUP_ANCHOR=$(realpath "$build")/bench_startup_anchor
export PIXEL_WATCH=$(realpath "$build")/bench_pixel_watch
export STARTUP_RUNS=${2:-10}
if [ ! -x "$STARTUP_ANCHOR" ] || [ bench/startup_anchor.cpp -nt "$STARTUP_ANCHOR" ]; then
  c++ -std=c++20 -O2 bench/startup_anchor.cpp -o "$STARTUP_ANCHOR" \
    $(pkg-config --cflags --libs webkit2gtk-4.1)
fi
if [ ! -x "$PIXEL_WATCH" ] || [ bench/pixel_watch.cpp -nt "$PIXEL_WATCH" ]; then
  c++ -std=c++20 -O2 bench/pixel_watch.cpp -o "$PIXEL_WATCH" $(pkg-config --cflags --libs x11 xext)
fi
exec xvfb-run -a -s "-screen 0 1400x960x24 -nolisten tcp" node bench/startup.mjs
