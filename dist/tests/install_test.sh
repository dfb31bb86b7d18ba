#!/usr/bin/env bash
# cmake --install of the build into a fresh prefix: every file in place, the
# installed programs run with LD_LIBRARY_PATH unset, and the example program
# builds against the installed headers and libraries and computes right.
# Usage: install_test.sh BUILD SRC WORK VERSION [EXTRA_C_FLAGS]
set -euo pipefail
build=$1 src=$2 work=$3 version=$4 flags=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_tree.sh
. "$here/check_tree.sh"
rm -rf "$work" && mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; exit 1; }
check_tree "" "$prefix" "$src" "$version"
for program in elvano elvano-eval elvano-simulate; do
  got=$(env -u LD_LIBRARY_PATH "$prefix/bin/$program" --version)
  [ "$got" = "$program $version" ] || { echo "$program --version says \"$got\""; exit 1; }
  env -u LD_LIBRARY_PATH "$prefix/bin/$program" --help | grep -- "--version" > /dev/null ||
    { echo "$program --help does not mention --version"; exit 1; }
done
check_example "$prefix" "$src" "$work" "$flags"
echo "install tree complete"
