#!/usr/bin/env bash
# Builds ELVANO if needed and starts it in the user's ELVANO directory
# (~/ELVANO, created on first run), where ELVANO.INI and ELVANO.DSK live.
# A simulated demo sample (demo/demo.qzc with its .set and calibration) is
# made there when it is missing; without a file ELVANO opens on it.  On a
# machine without a display the demo is evaluated headless instead and the
# table of its results is printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ELVANO_QUIET_BUILD=1 "$here/scripts/setup.sh" "$here/build-app" -DELVANO_TESTS=OFF
workdir=${ELVANO_HOME:-$HOME/ELVANO}
mkdir -p "$workdir"
# A desktop launcher that starts ELVANO the same way (on a file, too).
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
if mkdir -p "$apps" 2>/dev/null; then
  sed "s|@ELVANO_EXEC@|\"$here/elvano.sh\"|; s|@ELVANO_ICON@|$here/dist/icons/elvano.svg|" \
    "$here/dist/elvano.desktop.in" > "$apps/elvano.desktop.tmp" &&
    mv "$apps/elvano.desktop.tmp" "$apps/elvano.desktop" || true
fi
# Its file types, so that raw-data files open with it.
mime=${XDG_DATA_HOME:-$HOME/.local/share}/mime
if command -v update-mime-database > /dev/null && mkdir -p "$mime/packages" 2>/dev/null; then
  if ! cmp -s "$here/dist/elvano-mime.xml" "$mime/packages/elvano.xml"; then
    cp "$here/dist/elvano-mime.xml" "$mime/packages/elvano.xml" && update-mime-database "$mime" || true
  fi
fi
bin=$here/build-app/bin
demo=$workdir/demo
if [ ! -e "$demo/demo.qzc" ] || [ ! -e "$demo/demo.kal" ]; then
  mkdir -p "$demo"
  echo "Making the demo sample $demo/demo.qzc; its true averages:"
  "$bin/elvano-simulate" --mw 100000 --dispersity 2 --noise 2e-5 --broadening 0.05 \
    --calibration "$demo/demo.kal" "$demo/demo.qzc"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: evaluating the demo sample without the windows."
  cd "$demo"
  if command -v column > /dev/null; then
    "$bin/elvano-eval" --calibration demo.kal --lalls demo.qzc | column -t -s,
  else
    "$bin/elvano-eval" --calibration demo.kal --lalls demo.qzc
  fi
  exit 0
fi
args=()
for a in "$@"; do args+=("$(realpath -m -- "$a")"); done
[ ${#args[@]} -gt 0 ] || args=("$demo/demo.qzc")
cd "$workdir"
exec "$bin/elvano" "${args[@]}"
