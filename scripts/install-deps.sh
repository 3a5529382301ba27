#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
# Quick when all is present: apt is only asked when a package is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libsqlite3-dev libssl-dev libargon2-dev libsodium-dev nlohmann-json3-dev
  libcurl4-openssl-dev libzip-dev libpugixml-dev libcpp-httplib-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth webkit2gtk-driver libgl1-mesa-dri fonts-dejavu-core
  nodejs npm python3
  # What the benchmarks measure themselves against.
  zip xlsx2csv python3-openpyxl
  # The end-to-end tests read the printed family report.
  poppler-utils
)
# Native npm modules build against Node's headers (nodesource's nodejs ships them).
[ -f /usr/include/node/node_api.h ] || packages+=(libnode-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node comes with the machine on some images; do not pull Debian's older npm over it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=(); for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || tmp+=("$p"); done
  missing=("${tmp[@]}")
fi

if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f frontend/package-lock.json ]; then
  stamp=frontend/node_modules/.install-stamp
  if [ ! -f "$stamp" ] || [ frontend/package-lock.json -nt "$stamp" ]; then
    (cd frontend && npm ci --no-audit --no-fund)
    touch "$stamp"
  fi
fi

# Test oracle for the database codec: the real SQLCipher 4, built from source by npm.
if [ -f tests/codec/oracle/package-lock.json ]; then
  stamp=tests/codec/oracle/node_modules/.install-stamp
  if [ ! -f "$stamp" ] || [ tests/codec/oracle/package-lock.json -nt "$stamp" ]; then
    (cd tests/codec/oracle && npm_config_nodedir=/usr npm ci --no-audit --no-fund)
    touch "$stamp"
  fi
fi
