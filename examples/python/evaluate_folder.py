#!/usr/bin/env python3
"""Evaluates every sample (.qzc with its .set) of a folder with one
calibration and prints a table; with matplotlib installed it also plots the
distributions.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/evaluate_folder.py FOLDER CALIBRATION.kal

Without arguments it makes a folder of simulated samples first."""
import glob
import os
import sys
import tempfile

import elvano


def main():
    if len(sys.argv) == 3:
        folder, calibration = sys.argv[1], sys.argv[2]
    else:
        folder = tempfile.mkdtemp(prefix="elvano-example-")
        calibration = os.path.join(folder, "column.kal")
        for i, (mw, d) in enumerate([(50000, 1.5), (100000, 2), (200000, 3)]):
            elvano.simulate(os.path.join(folder, "s%d.qzc" % i), calibration=calibration, mw=mw, dispersity=d, seed=i + 1)
        print("simulated samples in", folder)
    samples = sorted(glob.glob(os.path.join(folder, "*.qzc")))
    results = elvano.evaluate_many(samples, calibration)
    print("%-24s %10s %10s %10s %7s" % ("sample", "Mn", "Mw", "Mz", "Mw/Mn"))
    for r in results:
        name = os.path.basename(r.sample)
        if not r.ok:
            print("%-24s failed: %s" % (name, r.error))
            continue
        print("%-24s %10.0f %10.0f %10.0f %7.3f" % (name, r.Mn, r.Mw, r.Mz, r.Mw_Mn))
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        return
    fig, ax = plt.subplots()
    for r in results:
        if r.ok:
            lg, w = r.distribution
            ax.plot(lg, w, label=os.path.basename(r.sample))
    ax.set_xlabel("lg M")
    ax.set_ylabel("w(lg M)")
    ax.legend()
    out = os.path.join(folder, "distributions.png")
    fig.savefig(out, dpi=100)
    print("distributions plotted in", out)


if __name__ == "__main__":
    main()
