#!/usr/bin/env bash
# elvano-eval on a bimodal sample: the automatic limits stay on the main peak
# and the second peak is reported on standard error with its place and
# share; --limits takes both peaks in and gives the whole averages; bad
# limits are refused.
set -euo pipefail
simulate=$1 eval=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
cd "$work"
"$simulate" --mw 500000 --dispersity 1.1 --second-weight 0.5 --second-mw 20000 --second-dispersity 1.1 \
  bi.qzc > bi.truth
read -r mn mw mz < <(tail -1 bi.truth | tr ',' ' ')
"$eval" --calibration bi.kal --lalls bi.qzc > auto.csv 2> auto.err
cat auto.csv auto.err
grep -q '^bi.qzc (conc): note: A further peak lies beyond the peak limits at ' auto.err ||
  { echo "the second peak is not reported"; exit 1; }
grep -q '^bi.qzc (lalls): note: averages over the peak limits of the concentration evaluation' auto.err ||
  { echo "the limits of the light-scattering averages are not said"; exit 1; }
"$eval" --calibration bi.kal --lalls --limits 11,17.5 bi.qzc > whole.csv 2> whole.err
cat whole.csv whole.err
if grep -q 'A further peak' whole.err; then echo "a peak inside the limits is reported"; exit 1; fi
for path in conc lalls; do
  tol=0.01; [ $path = lalls ] && tol=0.02
  line=$(grep "^bi.qzc,$path," whole.csv) || { echo "no $path line"; exit 1; }
  awk -F, -v mn="$mn" -v mw="$mw" -v tol="$tol" -v what="$path" '
    function off(x, t) { d = (x - t) / t; return d < 0 ? -d : d }
    { if (off($3, mn) > tol || off($4, mw) > tol) { print what ": " $3 " " $4 " against " mn " " mw; exit 1 }
      if ($8 != "11.000" || $9 != "17.500") { print what ": limits " $8 " " $9; exit 1 } }' <<< "$line"
done
for bad in 17,11 11 a,b; do
  if "$eval" --calibration bi.kal --limits "$bad" bi.qzc > /dev/null 2>&1; then echo "--limits $bad accepted"; exit 1; fi
done
echo OK
