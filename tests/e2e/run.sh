#!/usr/bin/env bash
# Runs the end-to-end flows against the real program in its real window, on a virtual display
# of its own. Usage: run.sh <brisvale binary> <artifacts folder>
set -euo pipefail
binary=$(realpath "$1")
artifacts=$2
mkdir -p "$artifacts"
export BRISVALE_BINARY="$binary"
export BRISVALE_E2E_ARTIFACTS=$(realpath "$artifacts")
cd "$(dirname "$0")"
exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
  node --test --test-concurrency=2 ./*.test.mjs
