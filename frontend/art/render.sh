#!/bin/sh
# Renders the logo drawings to the PNGs the page embeds (needs rsvg-convert from librsvg2-bin).
set -e
cd "$(dirname "$0")"
out=../src/ui/assets
rsvg-convert -w 256 -h 256 mark.svg -o "$out/bv-mark.png"
rsvg-convert -w 256 -h 256 mark-white.svg -o "$out/bv-mark-white.png"
rsvg-convert -w 128 -h 128 favicon.svg -o "$out/favicon.png"
