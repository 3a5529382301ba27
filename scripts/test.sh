#!/usr/bin/env bash
# Builds everything and runs every test: native, page and end-to-end in the real window.
# CTest runs them all and prints the closing line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 900
