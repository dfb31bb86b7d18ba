#!/usr/bin/env bash
# Installs what ELVANO needs on Debian (only the packages that are missing)
# and configures and builds it.  Usage: scripts/setup.sh BUILD_DIR [cmake args]
# With ELVANO_QUIET_BUILD=1 the build lines go to BUILD_DIR/build.log: a build
# with nothing to do prints nothing, one with work prints one line, and a
# failed one prints the failing steps with the compiler's messages.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libcups2-dev cups cups-filters
          fonts-liberation2 xvfb xauth python3-dbfread shapelib libbenchmark-dev libgsl-dev poppler-utils
          xdg-utils qt6-translations-l10n help2man desktop-file-utils shared-mime-info libfile-mimeinfo-perl
          dpkg-dev fakeroot file binutils pkg-config librsvg2-bin
          pybind11-dev python3-pybind11 python3-numpy python3-pytest l3afpad python3-scipy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
first_build=0
[ -e "$build/build.ninja" ] || first_build=1
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
if [ "${ELVANO_QUIET_BUILD:-0}" = 1 ]; then
  log=$build/build.log
  [ "$first_build" = 0 ] || echo "Building ELVANO in $build for the first time (a few minutes) ..."
  if ! cmake --build "$build" -j"$(nproc)" > "$log" 2>&1; then
    if grep -q '^FAILED: ' "$log"; then
      sed -n '/^FAILED: /,$p' "$log" | head -n 300 >&2
    else
      tail -n 100 "$log" >&2
    fi
    echo "The build failed; the whole log is $log" >&2
    exit 1
  fi
  steps=$(grep -Ec '^\[[0-9]+/[0-9]+\] (Building|Linking)' "$log" || true)
  [ "$first_build" = 1 ] || [ "$steps" = 0 ] || echo "Rebuilt ELVANO ($steps steps; log: $log)"
else
  cmake --build "$build" -j"$(nproc)"
fi
