"""elvano-import and elvano-eval on real instrument exports, end to end.

A calibration is made from the seven polystyrene standard runs, two samples
are evaluated straight from their exports, and everything printed or written
is read back with the csv and json modules:
  - the apex volumes agree with the apex summary kept with the data;
  - the CSV and JSON results carry the same averages (the CSV rounded);
  - the results table, the distribution and the slice table hold what they
    say: the distribution has unit area and a cumulative fraction rising to 1,
    and the averages recomputed here from the slice table
    (Mn = sum h / sum h/M, Mw = sum h M / sum h, Mz = sum h M^2 / sum h M over
    the slices between the limits) equal the printed ones;
  - a malformed export is refused with its line named and writes nothing.
Usage: export_check.py ELVANO_EVAL ELVANO_IMPORT DATA_DIR WORK_DIR
"""
import csv
import io
import json
import math
import os
import shutil
import subprocess
import sys

eval_bin, import_bin, data, work = sys.argv[1:5]
ps = os.path.join(data, "gpcreader_waters_THF_PS_ELSD")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
for name in os.listdir(ps):
    if name.endswith(".arw"):
        shutil.copy(os.path.join(ps, name), work)
os.chdir(work)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def run(*args, expect=0):
    p = subprocess.run(list(args), capture_output=True, text=True, encoding="utf-8")
    if p.returncode != expect:
        print(p.stdout, p.stderr)
        raise SystemExit("%s exited with %d, expected %d" % (args[0], p.returncode, expect))
    return p


# Calibration from the standards.
standards = sorted(n for n in os.listdir(".") if n.startswith("calib_THF_"))
p = run(eval_bin, "--make-calibration", "ps.kal", "--flow-rate", "1", *standards)
table = list(csv.DictReader(io.StringIO(p.stdout)))
check(len(table) == 7, "seven standards listed")
summary = {}
with open(os.path.join(ps, "peak_apex_summary.csv"), encoding="utf-8") as f:
    for row in csv.reader(line for line in f if not line.startswith("#")):
        if row[0] != "file":
            summary[row[0]] = (float(row[1]), float(row[2]))
for row in table:
    mp, t = summary[row["file"]]
    check(float(row["Mp (g/mol)"]) == mp, "Mp of %s from its name" % row["file"])
    check(abs(float(row["apex volume (ml)"]) - t) < 0.001, "apex of %s" % row["file"])
    check(row["used"] == "yes" and row["doubts"] == "", "%s used without doubts" % row["file"])
kal = [line.split() for line in open("ps.kal", encoding="ascii").read().splitlines()]
check(len(kal) == 7, "seven calibration lines")
check(all(float(a[0]) > float(b[0]) for a, b in zip(kal, kal[1:])), "volumes fall in the calibration file")

# The RI set: the run named "PMMA" needs its mass; the 62.2 kDa standard is
# doubtful and left out on request.
ri = os.path.join(data, "gpcreader_waters_RI_PMMA")
os.makedirs("ri")
for name in os.listdir(ri):
    if name.endswith(".arw"):
        shutil.copy(os.path.join(ri, name), "ri")
runs = sorted(os.path.join("ri", n) for n in os.listdir("ri"))
p = run(eval_bin, "--make-calibration", "ri.kal", "--flow-rate", "1", "--search", "7", "13.5", *runs, expect=1)
check("--mp calib_1.arw=M" in p.stderr and not os.path.exists("ri.kal"), "a standard without Mp stops the calibration")
p = run(eval_bin, "--make-calibration", "ri.kal", "--flow-rate", "1", "--search", "7", "13.5", "--mp", "calib_1.arw=1102",
        "--leave-out-doubtful", *runs)
rows = {r["standard"]: r for r in csv.DictReader(io.StringIO(p.stdout))}
check(rows["PMMA62.2K"]["used"] == "no" and "lighter standard PMMA31K" in rows["PMMA62.2K"]["doubts"],
      "the defective standard is flagged and left out")
check(rows["PMMA"]["Mp (g/mol)"] == "1102" and rows["PMMA31K"]["used"] == "yes", "the other standards are used")
used = sum(1 for r in rows.values() if r["used"] == "yes")
check(len(open("ri.kal", encoding="ascii").read().splitlines()) == used, "one calibration line per standard used")

# Evaluation, CSV and JSON.
samples = ["data24766.arw", "data24772.arw"]
common = ["--calibration", "ps.kal", "--flow-rate", "1", "--concentration", "1"]
p = run(eval_bin, *common, "--export", *samples)
printed = {r["sample"]: r for r in csv.DictReader(io.StringIO(p.stdout))}
p = run(eval_bin, *common, "--json", *samples)
results = {r["sample"]: r for r in json.loads(p.stdout)}
check(sorted(printed) == samples and sorted(results) == samples, "both samples in CSV and JSON")
for s in samples:
    c, j = printed[s], results[s]
    for key in ("Mn", "Mw", "Mz"):
        check(abs(float(c[key]) - j[key]) <= 0.5, "%s %s: CSV %s, JSON %s" % (s, key, c[key], j[key]))
    check(abs(float(c["Mw/Mn"]) - j["MwMn"]) < 1e-5, s + " Mw/Mn")
    check(abs(j["MwMn"] - j["Mw"] / j["Mn"]) < 1e-9 * j["MwMn"], s + " Mw/Mn is Mw over Mn")
    check(abs(float(c["vA"]) - j["limits"]["vA_ml"]) < 0.0005, s + " vA")
    check(j["calibration"]["file"] == "ps.kal", s + " calibration file")
    check(j["metadata"]["Injection Volume"] == "30.00", s + " metadata")
    check(j["baseline"]["left"]["model"] == 5, s + " baseline model")

    stem = s[:-4]
    with open(stem + ".results.json", encoding="utf-8") as f:
        one = json.load(f)[0]
    with open(stem + ".results.csv", encoding="utf-8", newline="") as f:
        row = next(csv.DictReader(f))
    check(one["Mn"] == j["Mn"] and float(row["Mn (g/mol)"]) == j["Mn"], s + " written results equal the printed ones")
    check(row["meta:SampleName"] == one["sampleName"] == j["sampleName"], s + " sample name")
    check(float(row["Mw/Mn"]) == j["MwMn"] and float(row["Mp (g/mol)"]) == j["Mp"], s + " ratios and Mp")

    with open(stem + ".distribution.csv", encoding="utf-8", newline="") as f:
        dist = [(float(r["lg M (M in g/mol)"]), float(r["w(lg M)"]), float(r["cumulative weight fraction"]))
                for r in csv.DictReader(f)]
    area = sum(0.5 * (a[1] + b[1]) * (b[0] - a[0]) for a, b in zip(dist, dist[1:]))
    check(abs(area - 1) < 1e-9, "%s distribution area %r" % (s, area))
    check(all(b[0] > a[0] and b[2] >= a[2] for a, b in zip(dist, dist[1:])), s + " lg M and cumulative rise")
    check(dist[0][2] == 0 and abs(dist[-1][2] - 1) < 1e-9, s + " cumulative from 0 to 1")

    with open(stem + ".slices.csv", encoding="utf-8", newline="") as f:
        slices = list(csv.DictReader(f))
    vA, vB = j["limits"]["vA_ml"], j["limits"]["vB_ml"]
    h, m = [], []
    for i, r in enumerate(slices):
        v = float(r["v (ml)"])
        if i == 0 or v < vA or v > vB:
            continue
        h.append(abs(float(r["signal (V/g injected)"]) - float(r["baseline (V/g injected)"])))
        m.append(float(r["M (g/mol)"]))
    mn = sum(h) / sum(a / b for a, b in zip(h, m))
    mw = sum(a * b for a, b in zip(h, m)) / sum(h)
    mz = sum(a * b * b for a, b in zip(h, m)) / sum(a * b for a, b in zip(h, m))
    for key, mine in (("Mn", mn), ("Mw", mw), ("Mz", mz)):
        check(abs(mine - j[key]) < 1e-8 * j[key], "%s %s from the slices %r, printed %r" % (s, key, mine, j[key]))
    # Mp: the vertex, in ln M, of the parabola through the highest point of
    # the distribution w inside the limits and its two neighbours.
    pts = [(float(r["M (g/mol)"]), float(r["w(lg M)"])) for i, r in enumerate(slices)
           if i > 0 and vA <= float(r["v (ml)"]) <= vB]
    k = max(range(len(pts)), key=lambda i: pts[i][1])
    mp = pts[k][0]
    if 0 < k < len(pts) - 1:
        (x0, y0), (x1, y1), (x2, y2) = [(math.log(a), b) for a, b in pts[k - 1:k + 2]]
        d01, d12 = (y1 - y0) / (x1 - x0), (y2 - y1) / (x2 - x1)
        curv = (d12 - d01) / (x2 - x0)
        if curv < 0:
            mp = math.exp(0.5 * (x0 + x1) - d01 / (2 * curv))
    check(abs(mp - j["Mp"]) < 1e-6 * j["Mp"], "%s Mp at the parabola vertex %r, printed %r" % (s, mp, j["Mp"]))
    lgm_w = {round(math.log10(float(r["M (g/mol)"])), 9): float(r["w(lg M)"]) for r in slices[1:] if r["w(lg M)"]}
    check(all(abs(lgm_w[round(d[0], 9)] - d[1]) < 1e-12 + 1e-9 * d[1] for d in dist), s + " slice w equals distribution w")

# A malformed export: refused with the line, nothing written.
with open("bad.csv", "w", encoding="utf-8") as f:
    f.write("time;signal\n0,1;1\n0,2;2\n0,3;x\n0,4;4\n")
p = run(import_bin, "bad.csv", expect=1)
check("line 4" in p.stderr and "not a number" in p.stderr, "the bad line is named: " + p.stderr)
check(not os.path.exists("bad.qzc") and not os.path.exists("bad.hdr"), "nothing written for a bad export")
p = run(import_bin, "data24775.arw")
check(os.path.getsize("data24775.qzc") == 1200 * 18, "an export imports to 1200 records of 18 bytes")

# Two single-detector runs merged: the second moved later by 0.1 min and
# interpolated linearly onto the first one's grid (computed here from the
# two exports), as the light-scattering column of the .qzc.
import struct


def real48(b):
    """A 6-byte Real: exponent byte (bias 129, 0 for zero), 39 fraction bits, sign."""
    if b[0] == 0:
        return 0.0
    mant = int.from_bytes(b[1:6], "little")
    sign = -1.0 if mant & (1 << 39) else 1.0
    frac = 1.0 + (mant & ((1 << 39) - 1)) / float(1 << 39)
    return sign * frac * 2.0 ** (b[0] - 129)


def arw(name):
    rows = open(name, "rb").read().decode("ascii").split("\r")[2:]
    return [tuple(float(x) for x in r.split("\t")) for r in rows if r.strip()]


run(import_bin, "calib_THF_1.arw", "--lalls-file", "calib_THF_2.arw", "--offset", "0.1", "--output", "merged.qzc")
conc, ls = arw("calib_THF_1.arw"), arw("calib_THF_2.arw")
data = open("merged.qzc", "rb").read()
recs = [tuple(real48(data[i + 6 * k:i + 6 * k + 6]) for k in range(3)) for i in range(0, len(data), 18)]
expected = []
for t, y in conc:
    u = t - 0.1
    if u < ls[0][0] or u > ls[-1][0]:
        continue
    j = max(k for k in range(len(ls)) if ls[k][0] <= u)
    k = min(j + 1, len(ls) - 1)
    w = (u - ls[j][0]) / (ls[k][0] - ls[j][0]) if ls[k][0] > ls[j][0] else 0
    expected.append((t, y, ls[j][1] + w * (ls[k][1] - ls[j][1])))
check(len(recs) == len(expected), "merged points %d, expected %d" % (len(recs), len(expected)))
check(all(abs(a - b) <= 1e-9 * max(1.0, abs(b)) for r, e in zip(recs, expected) for a, b in zip(r, e)),
      "merged values are the first run and the moved, interpolated second one")
hdr = open("merged.hdr", encoding="utf-8").read()
check("Detector offset (min)" in hdr and "light scattering/SampleName\tPSt1250Da" in hdr, "merged header")

if failures:
    raise SystemExit("%d checks failed" % len(failures))
print("all checks passed")
