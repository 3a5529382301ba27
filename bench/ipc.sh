#!/usr/bin/env bash
# IPC benchmarks of the real window: median round trip of a trivial command and the time of a
# 10 MB reply, each next to the same work done in the page without IPC; then a query's reply
# into the page against a bare WebKitGTK message answered with the same text (its floor).
# Usage: bash bench/ipc.sh [build folder]   (builds nothing of the program; run scripts/build.sh first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export BRISVALE_BINARY=$(realpath "$build/brisvale")
export IPC_ANCHOR=$(realpath "$build")/bench_ipc_anchor
if [ ! -x "$IPC_ANCHOR" ] || [ bench/ipc_anchor.cpp -nt "$IPC_ANCHOR" ]; then
  c++ -std=c++20 -O2 bench/ipc_anchor.cpp -o "$IPC_ANCHOR" $(pkg-config --cflags --libs webkit2gtk-4.1)
fi
xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" node bench/ipc_bench.mjs
exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" node bench/reply_bench.mjs
