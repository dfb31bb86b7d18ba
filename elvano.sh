#!/usr/bin/env bash
# Builds ELVANO if needed and starts it in the user's ELVANO directory
# (~/ELVANO, created on first run), where ELVANO.INI and ELVANO.DSK live.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" "$here/build-app" -DELVANO_TESTS=OFF
workdir=${ELVANO_HOME:-$HOME/ELVANO}
mkdir -p "$workdir"
# A desktop launcher that starts ELVANO the same way (on a file, too).
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
if mkdir -p "$apps" 2>/dev/null; then
  sed "s|@ELVANO_SH@|$here/elvano.sh|" "$here/scripts/elvano.desktop.in" > "$apps/elvano.desktop.tmp" &&
    mv "$apps/elvano.desktop.tmp" "$apps/elvano.desktop" || true
fi
args=()
for a in "$@"; do args+=("$(realpath -m -- "$a")"); done
cd "$workdir"
exec "$here/build-app/bin/elvano" "${args[@]}"
