#!/usr/bin/env bash
# Builds the Debian package of ELVANO in one command:
#   scripts/build-deb.sh [OUTPUT_DIR]     (default: the current directory)
# It installs what the build needs (scripts/setup.sh), makes a Release build
# for the prefix /usr in build-deb/ and runs cpack -G DEB there; the package
# is elvano_<version>_<arch>.deb.  Install it with
#   sudo apt install ./elvano_<version>_<arch>.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m -- "${1:-$PWD}")
build=$here/build-deb
ELVANO_QUIET_BUILD=1 "$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DELVANO_TESTS=OFF \
  -DELVANO_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" > "$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
ls "$out"/elvano_*.deb
