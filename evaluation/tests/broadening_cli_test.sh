#!/usr/bin/env bash
# elvano-eval and the band-broadening correction end to end: the spreading
# measured from three simulated narrow standards is stored beside the
# calibration; a sample broadened by the same sigma then gets the columns
# Mn_corr,Mw_corr,Mz_corr (from the stored spreading, and from
# --broadening-sigma), within 1 % of its true averages where the measured
# ones are off by more than 4 %.
set -euo pipefail
simulate=$1 eval=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
cd "$work"
i=0
for mw in 20000 200000 2000000; do
  "$simulate" --mw $mw --dispersity 1.02 --broadening 0.3 --conc-noise 1e-4 --seed $((i + 3)) \
    --calibration column.kal std$i.qzc > /dev/null
  i=$((i + 1))
done
"$simulate" --mw 150000 --dispersity 1.8 --broadening 0.3 --conc-noise 1e-4 --calibration column.kal s.qzc > s.truth
# Without a dispersity of the standards nothing is measured.
if "$eval" --calibration column.kal --spreading-from std0.qzc > /dev/null 2>&1; then
  echo "--spreading-from without --standard-dispersity accepted"; exit 1
fi
"$eval" --calibration column.kal --spreading-from --standard-dispersity 1.02 std0.qzc std1.qzc std2.qzc > spread.csv
cat spread.csv
sigma=$(sed -n 's/^spreading.sigma0 = //p' column.kalx)
awk -v s="$sigma" 'BEGIN { if (s < 0.27 || s > 0.33) { print "stored spreading " s " is not 0.3 +- 10 %"; exit 1 } }'
read -r mn mw mz < <(tail -1 s.truth | tr ',' ' ')
for how in stored given; do
  if [ $how = stored ]; then "$eval" --calibration column.kal s.qzc > out.csv
  else rm column.kalx; "$eval" --calibration column.kal --broadening-sigma 0.3 s.qzc > out.csv; fi
  cat out.csv
  [ "$(head -1 out.csv)" = "sample,path,Mn,Mw,Mz,Mw/Mn,Mz/Mw,vA,vB,Mp,Mv,Mn_corr,Mw_corr,Mz_corr" ] || { echo "wrong header"; exit 1; }
  tail -1 out.csv | awk -F, -v mn="$mn" -v mw="$mw" -v how=$how '
    function off(x, t) { d = (x - t) / t; return d < 0 ? -d : d }
    { if (off($3, mn) < 0.04 || off($4, mw) < 0.04) { print how ": the measured averages are not broadened"; exit 1 }
      if (off($12, mn) > 0.01 || off($13, mw) > 0.01) { print how ": corrected " $12 " " $13 " against " mn " " mw; exit 1 } }'
  [ -e s.bbx ] || { echo "s.bbx is missing"; exit 1; }
done
# A typed spreading is stored as it is; a malformed one is refused.
"$eval" --calibration column.kal --store-spreading 0.3,-0.01,14
[ "$(tr -d '\r' < column.kalx | sed -n 's/^spreading.slope = //p')" = "-0.01" ] || { echo "typed slope not stored"; exit 1; }
[ "$(tr -d '\r' < column.kalx | sed -n 's/^spreading.source = //p')" = "typed" ] || { echo "typed source not stored"; exit 1; }
for bad in 0.3,1 wide -1 0.3,1,2,3; do
  if "$eval" --calibration column.kal --store-spreading $bad > /dev/null 2>&1; then echo "spreading $bad accepted"; exit 1; fi
done
rm column.kalx
# Without a spreading the columns are not there and the stale s.bbx goes.
"$eval" --calibration column.kal s.qzc > plain.csv
[ "$(head -1 plain.csv)" = "sample,path,Mn,Mw,Mz,Mw/Mn,Mz/Mw,vA,vB,Mp,Mv" ] || { echo "columns without a spreading"; exit 1; }
[ ! -e s.bbx ] || { echo "s.bbx left from the corrected run"; exit 1; }
if "$eval" --calibration column.kal --broadening-sigma wide s.qzc > /dev/null 2>&1; then echo "sigma 'wide' accepted"; exit 1; fi
echo OK
