#!/usr/bin/env bash
# Evaluates the same simulated samples with two builds of elvano-eval and
# compares every file they write byte for byte (and their CSV output): a
# change meant to leave every result as it was passes only when nothing
# differs.  The samples are those of the side-by-side benchmark (seed k + 1,
# Mw 50000 + 1000 k, noise 1e-5 V), made by the first build's
# elvano-simulate, evaluated on both paths.
#
# usage: scripts/compare-results.sh REFERENCE_BUILD_DIR NEW_BUILD_DIR [COUNT]
#   e.g. scripts/compare-results.sh /work/main/build-rel build-rel 200
set -euo pipefail
ref=$(cd "$1" && pwd) new=$(cd "$2" && pwd) count=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ref" "$work/new"
cd "$work/ref"
for ((k = 0; k < count; ++k)); do
  "$ref/bin/elvano-simulate" --seed $((k + 1)) --mw $((50000 + 1000 * k)) --noise 1e-5 --calibration column.kal \
    "s$k.qzc" > /dev/null
done
cp -- * "$work/new/"
samples=()
for ((k = 0; k < count; ++k)); do samples+=("s$k.qzc"); done
for side in ref new; do
  build=$ref; [ $side = new ] && build=$new
  (cd "$work/$side" && "$build/bin/elvano-eval" --calibration column.kal --lalls --threads 1 "${samples[@]}" \
     > out.csv 2> notes.txt)
  # A result set's manifest names a generation drawn at random for each
  # run; its other lines (each member's size and hash) must agree.
  for m in "$work/$side"/*.cset "$work/$side"/*.lset; do
    [ -e "$m" ] && sed -i '/^generation /d' "$m"
  done
done
files=$(cd "$work/ref" && ls | wc -l)
if diff -r "$work/ref" "$work/new" > "$work/diff.txt"; then
  echo "$count samples: all $files files identical"
else
  head -n 20 "$work/diff.txt"
  echo "$count samples: the two builds wrote different files" >&2
  exit 1
fi
