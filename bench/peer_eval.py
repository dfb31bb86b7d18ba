#!/usr/bin/python3
"""The concentration path of a GPC evaluation as a lab scripter writes it with
numpy and scipy: the peer that elvano-eval is measured against.

For every sample: read the raw trace (.qzc, records of three 6-byte reals),
the run parameters (.set) and the calibration (.kal); resample the trace on a
0.05 min grid with a natural cubic spline; elution volume and normalisation
to the injected mass; noise level and threshold from the first points; the
threshold limits around the last maximum; a straight baseline fitted to both
sides; the calibration line lg M = a + b v; the distribution per ln M and the
averages Mn, Mw, Mz; the eluogram, the distribution and the summary written
beside the sample.

usage: peer_eval.py CALIBRATION.kal SAMPLE.qzc...
"""
import os
import sys

import numpy as np
from scipy.interpolate import CubicSpline


def real48(raw):
    """Decodes 6-byte reals (exponent byte, 39-bit mantissa, sign bit)."""
    b = raw.reshape(-1, 6).astype(np.uint64)
    exponent = b[:, 0].astype(np.int64)
    mantissa = (b[:, 1] | (b[:, 2] << 8) | (b[:, 3] << 16) | (b[:, 4] << 24) | ((b[:, 5] & 0x7F) << 32))
    sign = np.where(b[:, 5] & 0x80, -1.0, 1.0)
    value = sign * (1.0 + mantissa.astype(np.float64) / 2.0**39) * np.exp2(exponent - 129.0)
    return np.where(exponent == 0, 0.0, value)


def read_numbers(path):
    with open(path) as f:
        return [[float(x) for x in line.split()] for line in f if line.strip()]


def evaluate(sample, kal_v, kal_lg):
    stem = os.path.splitext(sample)[0]
    rec = real48(np.fromfile(sample, dtype=np.uint8)).reshape(-1, 3)[:-1]
    t, y = rec[:, 0], rec[:, 1]
    s = read_numbers(stem + ".set")
    flow, loop, conc, lag = s[5][0], s[6][0], s[7][0], s[8][1]

    grid = np.arange(t[0], t[-2] + 0.05, 0.05)
    y = CubicSpline(t, y, bc_type="natural")(grid)
    v = grid * flow + lag * 1e-6
    mass = loop * conc * 1e-6
    y = y / mass

    imax = len(y) - 1 - np.argmax(y[::-1])
    m = y[:50].mean()
    sigma = y[:30].std(ddof=1)
    thr = 1.5 * sigma
    below = (y - m) <= thr
    left = np.nonzero(below[: imax + 1])[0]
    right = np.nonzero(below[imax:])[0]
    if len(left) == 0 or len(right) == 0:
        raise ValueError("no peak limits")
    iA, iB = left[-1], imax + right[0]
    vA, vB = v[iA], v[iB]

    outside = (v < vA) | (v > vB)
    k, d = np.polyfit(v[outside], y[outside], 1)
    base = k * v + d
    region = (v >= vA) & (v <= vB)
    vv, e = v[region], np.abs(y[region] - base[region])
    e = e / np.trapz(e, vv)

    b, a = np.polyfit(kal_v[:-1], kal_lg[:-1], 1)
    lnM = (a + b * vv) * np.log(10.0)
    M = np.exp(lnM)
    w = e / np.abs(b * np.log(10.0))
    w = w / np.trapz(w[::-1], lnM[::-1])
    Mn = w.sum() / (w / M).sum()
    Mw = (w * M).sum() / w.sum()
    Mz = (w * M * M).sum() / (w * M).sum()

    np.column_stack([vv, e]).astype(np.float32).tofile(stem + ".peer-ev")
    np.column_stack([np.abs(lnM), w]).astype(np.float32).tofile(stem + ".peer-mmd")
    with open(stem + ".peer-txt", "w") as f:
        f.write("%.0f %.0f %.0f %.2f %.2f %.3f %.3f\n" % (Mn, Mw, Mz, Mw / Mn, Mz / Mw, vA, vB))
    return Mn, Mw, Mz, vA, vB


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    kal = np.array(read_numbers(sys.argv[1]))
    out = ["sample,Mn,Mw,Mz,vA,vB"]
    failed = False
    for sample in sys.argv[2:]:
        try:
            Mn, Mw, Mz, vA, vB = evaluate(sample, kal[:, 0], kal[:, 1])
            out.append("%s,%.0f,%.0f,%.0f,%.3f,%.3f" % (sample, Mn, Mw, Mz, vA, vB))
        except Exception as e:  # one bad sample does not stop the others
            print("%s: %s" % (sample, e), file=sys.stderr)
            failed = True
    print("\n".join(out))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
