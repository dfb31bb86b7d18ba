#!/usr/bin/env bash
# Renders the program icon elvano.svg to the PNG sizes of the hicolor theme
# (48x48/elvano.png, 128x128/elvano.png beside this script).  The PNGs are
# committed; run this again after changing the drawing.  Needs rsvg-convert
# (Debian package librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 48 128; do
  mkdir -p "$here/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --output "$here/${size}x${size}/elvano.png.tmp" "$here/elvano.svg"
  mv "$here/${size}x${size}/elvano.png.tmp" "$here/${size}x${size}/elvano.png"
done
