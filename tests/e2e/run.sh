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
run() {
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1920x1200x24 -nolisten tcp" \
    node --test --test-concurrency=2 "${files[@]}"
}
first=$(mktemp)
trap 'rm -f "$first"' EXIT
status=0
run 2>&1 | tee "$first" || status=$?
# WebKit's driver can lose the page itself on a starved machine (the session ends "because of
# page crash or hang" while the program runs on, and every later command of it is refused as an
# invalid session); the program's output above says whether the page's process really ended.
# Those flows run once more; any other failure stands as it is.
if [ "$status" -ne 0 ] && grep -qE "page crash or hang|Could not parse script result|invalid session id" "$first"; then
  echo "The driver lost the window's page; running these flows once more."
  status=0
  run || status=$?
fi
exit "$status"
