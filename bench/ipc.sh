#!/usr/bin/env bash
# IPC benchmark of the real window: median round trip of a trivial command and the time of a
# 10 MB reply, each next to the same work done in the page without IPC.
# Usage: bash bench/ipc.sh [build folder]   (builds nothing; run scripts/build.sh first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export BRISVALE_BINARY=$(realpath "$build/brisvale")
exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" node bench/ipc_bench.mjs
