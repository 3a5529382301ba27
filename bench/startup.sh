#!/usr/bin/env bash
# Cold start benchmark: exec to the first-run lock screen settled (heading drawn, web fonts
# ready, two frames later) for build/brisvale, next to a bare WebKitGTK window of the same size
# loading a small page of the same kind. Runs alternate between the two; prints the medians and
# their ratio. Usage: bash bench/startup.sh [build folder] [runs]   (build the program first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export BRISVALE_BINARY=$(realpath "$build/brisvale")
export STARTUP_ANCHOR="$build/bench_startup_anchor"
export STARTUP_RUNS=${2:-10}
if [ ! -x "$STARTUP_ANCHOR" ] || [ bench/startup_anchor.cpp -nt "$STARTUP_ANCHOR" ] ||
   [ src/shell/startup_probe.h -nt "$STARTUP_ANCHOR" ]; then
  c++ -std=c++20 -O2 -Isrc bench/startup_anchor.cpp -o "$STARTUP_ANCHOR" \
    $(pkg-config --cflags --libs webkit2gtk-4.1)
fi
exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" node bench/startup.mjs
