#!/usr/bin/env bash
# Checks an installed ELVANO tree: ROOT is the folder the tree was installed
# or unpacked into, PREFIX the install prefix inside it, SRC the source tree
# (the libraries expected are the folders of libs/), VERSION the release.
# Sourced by the install and package tests; sets LIBDIR (relative to the
# prefix) and fails on the first missing or wrong file.
check_tree() {
  local root=$1 prefix=$2 src=$3 version=$4
  local p=$root$prefix
  local major=${version%%.*}
  tree_fail() { echo "check_tree: $*" >&2; exit 1; }
  LIBDIR=$(cd "$p" && dirname "$(find lib* -name libsvxtypes.a | head -1)")
  [ -n "$LIBDIR" ] && [ "$LIBDIR" != . ] || tree_fail "no libsvxtypes.a under $p/lib*"
  for program in elvano elvano-eval elvano-simulate; do
    [ -x "$p/bin/$program" ] || tree_fail "program $program missing"
    [ -s "$p/share/man/man1/$program.1" ] || tree_fail "man page of $program missing"
    grep -Eq '(\\?-){2}version' "$p/share/man/man1/$program.1" || tree_fail "man page of $program lists no --version"
  done
  local libs=0
  for dir in "$src"/libs/*/; do
    [ -f "$dir/CMakeLists.txt" ] || continue
    local name
    name=$(basename "$dir")
    libs=$((libs + 1))
    local real=$p/$LIBDIR/lib$name.so.$version
    [ -f "$real" ] || tree_fail "library $name missing ($real)"
    [ "$(readlink "$p/$LIBDIR/lib$name.so.$major")" = "lib$name.so.$version" ] || tree_fail "lib$name.so.$major link wrong"
    [ "$(readlink "$p/$LIBDIR/lib$name.so")" = "lib$name.so.$major" ] || tree_fail "lib$name.so link wrong"
    objdump -p "$real" | grep "SONAME *lib$name.so.$major\$" > /dev/null || tree_fail "lib$name: SONAME is not lib$name.so.$major"
    [ -f "$p/include/elvano/$name/$name.h" ] || tree_fail "header $name/$name.h missing"
    grep -q "^Libs: .*-l$name\$" "$p/$LIBDIR/pkgconfig/elvano-$name.pc" || tree_fail "elvano-$name.pc missing or wrong"
    grep '^set(Elvano_LIBRARIES' "$p/$LIBDIR/cmake/Elvano/ElvanoConfig.cmake" | grep -E "[ (]$name[ )]" > /dev/null ||
      tree_fail "ElvanoConfig.cmake does not list $name"
  done
  [ "$libs" -gt 0 ] || tree_fail "no libraries found in $src/libs"
  for h in svxabi.h svxtypes.h svxreal.h svxrealc.h; do
    [ -f "$p/include/elvano/types/$h" ] || tree_fail "shared type header $h missing"
  done
  # Every header an installed header includes is installed too, at the path
  # the include names from the include root include/elvano.
  local inc
  for inc in $(grep -ho '#include "[^"]*"' "$p"/include/elvano/*/*.h | sed 's/#include "\(.*\)"/\1/' | sort -u); do
    [ -f "$p/include/elvano/$inc" ] || tree_fail "an installed header includes $inc, which is not installed"
  done
  for f in share/applications/elvano.desktop share/mime/packages/elvano.xml \
           share/icons/hicolor/48x48/apps/elvano.png share/icons/hicolor/128x128/apps/elvano.png \
           share/icons/hicolor/scalable/apps/elvano.svg share/doc/elvano/handbook/en/index.html \
           share/doc/elvano/handbook/de/index.html "$LIBDIR/cmake/Elvano/ElvanoConfigVersion.cmake"; do
    [ -s "$p/$f" ] || tree_fail "$f missing"
  done
  file "$p/share/icons/hicolor/48x48/apps/elvano.png" | grep "PNG image data, 48 x 48" > /dev/null || tree_fail "48x48 icon is not 48 x 48"
  file "$p/share/icons/hicolor/128x128/apps/elvano.png" | grep "PNG image data, 128 x 128" > /dev/null ||
    tree_fail "128x128 icon is not 128 x 128"
}

# Builds examples/interpolate against the tree at PREFIX_DIR, once with
# find_package(Elvano) and once with pkg-config, runs both and checks the
# numbers against exp(x) and the cubic the program interpolates.
check_example() {
  local prefix_dir=$1 src=$2 work=$3 flags=$4
  example_fail() { echo "check_example: $*" >&2; exit 1; }
  cmake -S "$src/examples/interpolate" -B "$work/example-cmake" -DCMAKE_PREFIX_PATH="$prefix_dir" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/example-cmake.log" 2>&1 ||
    { cat "$work/example-cmake.log"; example_fail "configuring the example with find_package(Elvano) failed"; }
  cmake --build "$work/example-cmake" > "$work/example-build.log" 2>&1 ||
    { cat "$work/example-build.log"; example_fail "building the example with find_package(Elvano) failed"; }
  local pc libdir
  pc=$(dirname "$(find "$prefix_dir" -name elvano-svxmath3.pc | head -1)")
  libdir=$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir elvano-svxmath3)
  # shellcheck disable=SC2046,SC2086
  cc -std=c11 -Wall -Wextra -Werror $flags "$src/examples/interpolate/interpolate.c" \
    $(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs elvano-svxmath3) -lm -Wl,-rpath,"$libdir" \
    -o "$work/interpolate-pc" || example_fail "building the example with pkg-config failed"
  local exe
  for exe in "$work/example-cmake/interpolate" "$work/interpolate-pc"; do
    env -u LD_LIBRARY_PATH "$exe" > "$exe.out" || example_fail "$exe failed"
    awk '
      function p(x) { return ((2 * x - 3) * x + 0.5) * x + 1 }
      function abs(v) { return v < 0 ? -v : v }
      # Lagrange remainder of the degree-7 polynomial through x_i = i/7:
      # |exp(x) - P(x)| <= e / 8! * prod |x - x_i|, plus the rounding to Real.
      function bound(x,   i, q) { q = exp(1) / 40320; for (i = 0; i < 8; i++) q *= abs(x - i / 7); return q + 1e-10 }
      $1 == "polint" { n++; if (abs($3 - exp($2)) > bound($2)) {
          printf "polint at %.17g: %.17g against %.17g\n", $2, $3, exp($2); bad = 1 } }
      $1 == "spline" { n++; if (abs($3 - p($2)) > 1e-8) {
          printf "spline at %.17g: %.17g against %.17g\n", $2, $3, p($2); bad = 1 } }
      END { if (n != 8) { print n " result lines, not 8"; bad = 1 } exit bad }' "$exe.out" ||
      example_fail "$exe gives wrong numbers"
  done
}
