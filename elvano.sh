#!/usr/bin/env bash
# Builds ELVANO if needed and starts it in the user's ELVANO directory
# (~/ELVANO, created on first run), where ELVANO.INI and ELVANO.DSK live.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" "$here/build" -DELVANO_TESTS=OFF
workdir=${ELVANO_HOME:-$HOME/ELVANO}
mkdir -p "$workdir"
args=()
for a in "$@"; do args+=("$(realpath -m -- "$a")"); done
cd "$workdir"
exec "$here/build/bin/elvano" "${args[@]}"
