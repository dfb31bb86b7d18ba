#!/usr/bin/env bash
# elvano-simulate and elvano-eval end to end: two simulated samples are
# evaluated on both paths and recover their averages; a broken sample is
# reported on standard error with a non-zero exit status while the others
# are still evaluated.
set -euo pipefail
simulate=$1 eval=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
cd "$work"
"$simulate" --mw 100000 --dispersity 2 --calibration column.kal a.qzc > a.truth
"$simulate" --distribution schulz-zimm --mw 200000 --dispersity 1.5 --seed 7 --calibration column.kal b.qzc > b.truth
printf 'not a measurement' > broken.qzc
status=0
"$eval" --calibration column.kal --lalls a.qzc broken.qzc b.qzc > out.csv 2> err.txt || status=$?
cat out.csv err.txt
[ "$status" -ne 0 ] || { echo "a broken sample must give a non-zero exit status"; exit 1; }
grep -q '^broken.qzc (conc): ' err.txt || { echo "the broken sample is not reported"; exit 1; }
[ "$(head -1 out.csv)" = "sample,path,Mn,Mw,Mz,Mw/Mn,Mz/Mw,vA,vB,Mp,Mv" ] || { echo "wrong header"; exit 1; }
[ "$(wc -l < out.csv)" -eq 5 ] || { echo "expected four result lines"; exit 1; }
for s in a b; do
  read -r mn mw mz < <(tail -1 $s.truth | tr ',' ' ')
  for path in conc lalls; do
    tol=0.01; [ $path = lalls ] && tol=0.03
    line=$(grep "^$s.qzc,$path," out.csv) || { echo "no $path line for $s"; exit 1; }
    awk -F, -v mn="$mn" -v mw="$mw" -v mz="$mz" -v tol="$tol" -v what="$s $path" '
      function off(x, t) { d = (x - t) / t; return d < 0 ? -d : d }
      { if (off($3, mn) > tol || off($4, mw) > tol || off($5, mz) > tol) {
          print what ": " $3 " " $4 " " $5 " against " mn " " mw " " mz; exit 1 } }' <<< "$line"
  done
  for ext in qzx qzm ev qzw qzy qzz pka qzr; do
    [ -e $s.$ext ] || { echo "$s.$ext is missing"; exit 1; }
  done
done
# A log-normal sample on a cubic column: the cubic calibration model recovers
# the true averages within 0.5 %, the straight line misses them; Mp and Mv
# are the closed forms of the log-normal distribution, Mp = Mw / sqrt(Mw/Mn)
# and Mv = Mp (Mw/Mn)^(a/2).
"$simulate" --column 12,-0.5,0.012,-0.0002 --calibration cubic.kal c.qzc > c.truth
read -r mn mw mz < <(tail -1 c.truth | tr ',' ' ')
for model in poly3 linear; do
  "$eval" --calibration cubic.kal --calibration-model $model --mark-houwink-a 0.7 c.qzc > $model.csv
  cat $model.csv
  awk -F, -v mn="$mn" -v mw="$mw" -v mz="$mz" -v model=$model '
    function off(x, t) { d = (x - t) / t; return d < 0 ? -d : d }
    NR == 2 {
      worst = off($3, mn); if (off($4, mw) > worst) worst = off($4, mw)
      if (model == "poly3") {
        if (worst > 0.005) { print "poly3 misses the truth: " $3 " " $4; exit 1 }
        mp = mw / sqrt(mw / mn); mv = mp * (mw / mn) ^ 0.35
        if (off($10, mp) > 0.005 || off($11, mv) > 0.005) { print "Mp, Mv " $10 " " $11 " against " mp " " mv; exit 1 }
        if ($10 !~ /\./) { print "Mp is printed without decimals: " $10; exit 1 }
      } else if (worst < 0.005) { print "the straight line should miss a cubic column: " $3 " " $4; exit 1 }
    }' $model.csv
done
# The sample's own choice beside it, and no Mv without an exponent.
printf 'calibration.model = poly3\n' > c.setx
"$eval" --calibration cubic.kal c.qzc > own.csv
[ "$(cut -d, -f3 own.csv | tail -1)" = "$(cut -d, -f3 poly3.csv | tail -1)" ] || { echo "the .setx choice is not used"; exit 1; }
[ -z "$(tail -1 own.csv | cut -d, -f11)" ] || { echo "Mv without an exponent"; exit 1; }
grep -q '^calibration.model = poly3' c.qzwx || { echo "c.qzwx does not name the model"; exit 1; }
# Bad options are refused before anything is evaluated.
if "$eval" --sn 4 --calibration column.kal a.qzc > /dev/null 2>&1; then echo "--sn 4 accepted"; exit 1; fi
# "--" ends the options: a sample whose name starts with a dash is evaluated.
cp a.qzc ./-dash.qzc && cp a.set ./-dash.set
"$eval" --calibration column.kal -- -dash.qzc > dash.csv || { echo "-- did not end the options"; exit 1; }
grep -q '^-dash.qzc,conc,' dash.csv || { echo "the sample after -- was not evaluated"; exit 1; }
# A named pipe in place of a sample's .set is refused at once instead of
# waiting for a writer.
cp a.qzc fifo.qzc && mkfifo fifo.set
status=0
timeout 20 "$eval" --calibration column.kal fifo.qzc > /dev/null 2> fifo.err || status=$?
[ "$status" -ne 124 ] || { echo "a FIFO .set blocked elvano-eval"; exit 1; }
[ "$status" -eq 1 ] && grep -q 'not a regular file' fifo.err || { echo "the FIFO .set was not refused: $(cat fifo.err)"; exit 1; }
for bad in "--calibration-model poly8" "--mark-houwink-a 0" "--mark-houwink-a x"; do
  if "$eval" $bad --calibration column.kal a.qzc > /dev/null 2>&1; then echo "$bad accepted"; exit 1; fi
done
echo OK
