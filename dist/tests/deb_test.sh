#!/usr/bin/env bash
# The Debian package of the build: its fields, its files exactly where the
# install rules put them, its programs evaluating a simulated sample from the
# unpacked tree with LD_LIBRARY_PATH unset, a valid desktop file, MIME types
# that xdg-mime reports, and the example program built against it.
# Usage: deb_test.sh BUILD SRC WORK VERSION
set -euo pipefail
build=$1 src=$2 work=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_tree.sh
. "$here/check_tree.sh"
fail() { echo "deb_test: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"

(cd "$build" && cpack -G DEB -B "$work/cpack" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(find "$work/cpack" -maxdepth 1 -name 'elvano_*.deb')
[ -n "$deb" ] && [ "$(echo "$deb" | wc -l)" -eq 1 ] || fail "expected one elvano_*.deb, found: $deb"

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = elvano ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Section)" = science ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Description | grep chromatography > /dev/null || fail "Description does not say what the package is"
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libcups2; do
  echo "$depends" | grep "$lib" > /dev/null || fail "Depends lacks $lib: $depends"
done
echo "$depends" | grep elvano > /dev/null && fail "the package depends on itself: $depends"
# No maintainer scripts of our own: the desktop, MIME and icon caches are
# refreshed by the triggers of their packages.  The only scripts are CPack's
# ldconfig calls for the libraries in the system library folder.
mkdir "$work/control"
dpkg-deb --control "$deb" "$work/control"
for script in preinst prerm config; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
done
for script in postinst postrm; do
  [ ! -e "$work/control/$script" ] && continue
  other=$(grep -Ev '^(#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|[[:space:]]*ldconfig|fi|)$' \
          "$work/control/$script" || true)
  [ -z "$other" ] || fail "$script does more than run ldconfig: $other"
done
grep "^libsvxsigna ${version%%.*} elvano" "$work/control/shlibs" > /dev/null || fail "no shlibs entry for the libraries"

# The files: the same as a plain install of the build at /usr.
root=$work/root
dpkg -x "$deb" "$root"
DESTDIR=$work/reference cmake --install "$build" --prefix /usr > "$work/install.log" || fail "cmake --install failed"
(cd "$root" && find . ! -type d | sort) > "$work/package.files"
(cd "$work/reference" && find . ! -type d | sort) > "$work/install.files"
diff "$work/install.files" "$work/package.files" > "$work/files.diff" ||
  { cat "$work/files.diff"; fail "the package's files differ from the install rules (< install, > package)"; }
check_tree "$root" /usr "$src" "$version"

# The programs of the unpacked tree, without any library path.
run() { env -u LD_LIBRARY_PATH "$@"; }
[ "$(run "$root/usr/bin/elvano-eval" --version)" = "elvano-eval $version" ] || fail "elvano-eval --version"
[ "$(run "$root/usr/bin/elvano" --version)" = "elvano $version" ] || fail "elvano --version"
for program in elvano elvano-eval elvano-simulate; do
  if run ldd "$root/usr/bin/$program" | grep "not found" > /dev/null; then fail "$program misses libraries"; fi
  # Every library of ours it loads comes from the unpacked tree.
  ours=$(run ldd "$root/usr/bin/$program" | grep -E '^\s*lib(svx|shear|prnsetup|tiphook)' || true)
  [ -n "$ours" ] || [ "$program" = elvano-simulate ] || fail "$program loads none of the package's libraries"
  outside=$(echo "$ours" | grep -v "=> $root/" || true)
  [ -z "$outside" ] || fail "$program loads libraries from outside the package: $outside"
done
demo=$work/demo
mkdir -p "$demo"
(cd "$demo" && run "$root/usr/bin/elvano-simulate" --mw 100000 --dispersity 2 --noise 2e-5 --broadening 0.05 \
  --calibration demo.kal demo.qzc > truth.csv) || fail "elvano-simulate failed"
(cd "$demo" && run "$root/usr/bin/elvano-eval" --calibration demo.kal --lalls demo.qzc > result.csv) ||
  { cat "$demo/result.csv"; fail "elvano-eval failed"; }
read -r mn mw mz < <(tail -1 "$demo/truth.csv" | tr ',' ' ')
for path in conc lalls; do
  line=$(grep "^demo.qzc,$path," "$demo/result.csv") || fail "no $path result"
  awk -F, -v mn="$mn" -v mw="$mw" -v mz="$mz" -v what="$path" '
    function off(x, t) { d = (x - t) / t; return d < 0 ? -d : d }
    { if (off($3, mn) > 0.05 || off($4, mw) > 0.05 || off($5, mz) > 0.05) {
        print what ": " $3 " " $4 " " $5 " against the true " mn " " mw " " mz; exit 1 } }' <<< "$line" ||
    fail "the demo's averages are off"
done
[ -s "$demo/demo.qzm" ] || fail "no distribution file written"

# Desktop file and MIME types.
desktop-file-validate "$root/usr/share/applications/elvano.desktop" || fail "the desktop file does not validate"
grep -q '^Exec=elvano %f$' "$root/usr/share/applications/elvano.desktop" || fail "desktop Exec line"
xdg=$work/xdg
mkdir -p "$xdg/mime/packages" "$xdg/empty"
cp "$root/usr/share/mime/packages/elvano.xml" "$xdg/mime/packages/"
update-mime-database "$xdg/mime" || fail "update-mime-database failed"
printf 'x' > "$work/x.qzc"
cp "$demo/demo.kal" "$work/x.kal"
cp "$demo/demo.qzm" "$work/x.qzm"
printf '\003\001\001\001' > "$work/x.QZD"
for t in qzc:x.qzc kal:x.kal qzm:x.qzm qzd:x.QZD; do
  want=application/x-elvano-${t%%:*}
  got=$(cd "$work" && env -u XDG_CURRENT_DESKTOP -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        XDG_DATA_HOME="$xdg" XDG_DATA_DIRS="$xdg/empty:/usr/share" xdg-mime query filetype "${t#*:}")
  [ "$got" = "$want" ] || fail "xdg-mime query filetype ${t#*:} says \"$got\", not $want"
done

check_example "$root/usr" "$src" "$work" ""

# The Python module of the package imports and evaluates the demo from the
# unpacked tree (run path, no LD_LIBRARY_PATH), when the build made one.
if [ -n "$(ls "$root"/usr/lib/python3/dist-packages/elvano*.so 2>/dev/null)" ]; then
  out=$(cd "$work" && run env PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c "
import elvano, shutil
shutil.copy('$demo/demo.qzc', 'py.qzc'); shutil.copy('$demo/demo.set', 'py.set')
r = elvano.evaluate('py.qzc', '$demo/demo.kal')
print(elvano.__version__, r.ok, r.Mw > 0)") || fail "the packaged Python module does not evaluate the demo"
  [ "$out" = "$version True True" ] || fail "the packaged Python module says \"$out\""
fi
echo "package $(basename "$deb") complete"
