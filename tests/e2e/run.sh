#!/usr/bin/env bash
# Runs end-to-end flows against the real program in its real window, on a virtual display of
# its own. Usage: run.sh <brisvale binary> <artifacts folder> [flow files…] (default: all).
set -euo pipefail
binary=$(realpath "$1")
artifacts=$2
shift 2
mkdir -p "$artifacts"
export BRISVALE_BINARY="$binary"
export BRISVALE_E2E_ARTIFACTS=$(realpath "$artifacts")
files=()
for f in "$@"; do files+=("$(realpath "$f")"); done
cd "$(dirname "$0")"
if [ ${#files[@]} -eq 0 ]; then files=(./*.test.mjs); fi
# Several runs may start at once: each looks for a free display from its own random place.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1920x1200x24 -nolisten tcp" \
  node --test --test-concurrency=2 "${files[@]}"
