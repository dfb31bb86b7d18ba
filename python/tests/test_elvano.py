"""The Python module against elvano-eval, against closed forms, and on bad
input.  Run by ctest with PYTHONPATH set to the build tree's module."""
import csv
import math
import os
import shutil
import subprocess

import numpy as np
import pytest

import elvano

BIN = os.environ.get("ELVANO_BIN", "")


def simulated(tmp_path, name, **kw):
    truth = elvano.simulate(str(tmp_path / (name + ".qzc")), calibration=str(tmp_path / "column.kal"), **kw)
    return truth


@pytest.fixture(scope="module")
def samples(tmp_path_factory):
    d = tmp_path_factory.mktemp("samples")
    a = simulated(d, "a", mw=100000, dispersity=2)
    b = simulated(d, "b", mw=200000, dispersity=1.5, distribution="schulz-zimm", seed=7)
    return d, [a, b]


def eval_csv(paths, calibration, *extra):
    """elvano-eval's CSV lines, keyed by (sample, path)."""
    out = subprocess.run([os.path.join(BIN, "elvano-eval"), "--calibration", calibration, "--threads", "1", *extra, *paths],
                         check=True, capture_output=True, text=True).stdout
    return {(row["sample"], row["path"]): row for row in csv.DictReader(out.splitlines())}


def test_simulate_knows_the_closed_form_averages(samples):
    _, (a, _) = samples
    # Log-normal: Mn = Mw / D and Mz / Mw = Mw / Mn.
    assert a["Mw"] == pytest.approx(100000, rel=1e-12)
    assert a["Mn"] == pytest.approx(50000, rel=1e-12)
    assert a["Mz"] == pytest.approx(200000, rel=1e-12)
    t, conc, lalls = elvano.read_raw(a["sample"])
    assert np.array_equal(t, a["t"]) and np.array_equal(conc, a["conc"]) and np.array_equal(lalls, a["lalls"])


@pytest.mark.parametrize("path", ["conc", "lalls"])
def test_averages_equal_elvano_eval_to_the_last_printed_digit(samples, tmp_path, path):
    d, truths = samples
    # Separate copies, so that both runs read the same inputs and write their own results.
    for sub in ("py", "cli"):
        os.makedirs(tmp_path / sub)
        for f in os.listdir(d):
            shutil.copy(d / f, tmp_path / sub / f)
    names = ["a.qzc", "b.qzc"]
    cli = eval_csv([str(tmp_path / "cli" / n) for n in names], str(tmp_path / "cli" / "column.kal"),
                   *(["--lalls"] if path == "lalls" else []))
    for n, truth in zip(names, truths):
        r = elvano.evaluate(str(tmp_path / "py" / n), str(tmp_path / "py" / "column.kal"), path=path)
        row = cli[(str(tmp_path / "cli" / n), path)]
        assert "%.0f" % r.Mn == row["Mn"] and "%.0f" % r.Mw == row["Mw"] and "%.0f" % r.Mz == row["Mz"]
        assert "%.5f" % r.Mw_Mn == row["Mw/Mn"] and "%.5f" % r.Mz_Mw == row["Mz/Mw"]
        assert "%.3f" % r.limits[0] == row["vA"] and "%.3f" % r.limits[1] == row["vB"]
        assert r.Mw == pytest.approx(truth["Mw"], rel=0.03)
        # Both wrote the same result files.
        for ext in ("qzx", "qzm") if path == "conc" else ("qzy", "qzz"):
            with open(tmp_path / "py" / n.replace("qzc", ext), "rb") as f1, open(tmp_path / "cli" / n.replace("qzc", ext), "rb") as f2:
                assert f1.read() == f2.read(), ext


def test_distribution_is_the_qzm_per_lg_m(samples):
    d, (a, _) = samples
    r = elvano.evaluate(a["sample"], str(d / "column.kal"))
    lg, w = r.distribution
    lg2, w2 = elvano.read_distribution(a["sample"].replace(".qzc", ".qzm"))
    assert np.allclose(lg, lg2, rtol=1e-11) and np.allclose(w, w2, rtol=1e-11)
    # Mw as the first moment of w over M recomputes the printed average.
    order = np.argsort(lg)
    mw = np.trapz(w[order] * 10 ** lg[order], lg[order]) / np.trapz(w[order], lg[order])
    assert mw == pytest.approx(r.Mw, rel=1e-2)


def test_evaluate_many_equals_evaluate_and_reports_a_broken_sample(samples, tmp_path):
    d, _ = samples
    for f in os.listdir(d):
        shutil.copy(d / f, tmp_path / f)
    (tmp_path / "broken.qzc").write_bytes(b"not a measurement")
    paths = [str(tmp_path / n) for n in ("a.qzc", "broken.qzc", "b.qzc")]
    many = elvano.evaluate_many(paths, str(tmp_path / "column.kal"), threads=3)
    assert [r.ok for r in many] == [True, False, True]
    assert "broken.qzc" in many[1].error or "record" in many[1].error
    for p, r in zip(paths, many):
        if r.ok:
            one = elvano.evaluate(p, str(tmp_path / "column.kal"))
            assert (one.Mn, one.Mw, one.Mz) == (r.Mn, r.Mw, r.Mz)


def test_errors_raise_with_the_library_message(tmp_path):
    with pytest.raises(elvano.Error, match="missing.qzc"):
        elvano.read_raw(str(tmp_path / "missing.qzc"))
    (tmp_path / "bad.set").write_text("1,0\r\n")
    with pytest.raises(elvano.Error, match="bad.set"):
        elvano.read_settings(str(tmp_path / "bad.set"))
    with pytest.raises(ValueError, match="sn is 1.5, 2 or 3"):
        elvano.evaluate(str(tmp_path / "x.qzc"), "x.kal", sn=4)
    with pytest.raises(ValueError, match="path is"):
        elvano.evaluate(str(tmp_path / "x.qzc"), "x.kal", path="uv")
    with pytest.raises(ValueError, match="dispersity"):
        elvano.simulate(str(tmp_path / "s.qzc"), dispersity=0.5)


@pytest.mark.parametrize("t, conc, exc", [
    (np.zeros((3, 2)), np.zeros(3), ValueError),           # 2-d
    (np.array(["a", "b", "c"]), np.zeros(3), TypeError),   # not numbers
    ([0.0, 1.0, 2.0], np.zeros(3), TypeError),             # not an array
    (np.zeros(4), np.zeros(3), ValueError),                # lengths differ
    (np.array([0.0, np.nan, 2.0]), np.zeros(3), ValueError),
    (np.array([0.0, 1e300, 2.0]), np.zeros(3), ValueError),  # beyond a Real
])
def test_arrays_of_the_wrong_shape_or_type_are_refused(tmp_path, t, conc, exc):
    target = tmp_path / "w.qzc"
    with pytest.raises(exc):
        elvano.write_raw(str(target), t, conc, np.zeros(3))
    assert not target.exists()


def test_write_raw_rounds_to_the_files_reals(tmp_path):
    rng = np.random.default_rng(5)
    t = np.linspace(0, 30, 601)
    conc = rng.normal(0.05, 0.01, t.size)
    lalls = rng.normal(0.02, 0.01, t.size)
    p = str(tmp_path / "r.qzc")
    elvano.write_raw(p, t, conc, lalls)
    assert os.path.getsize(p) == 18 * t.size
    t2, c2, l2 = elvano.read_raw(p)
    # A Real keeps 39 fraction bits: relative rounding error at most 2^-40.
    for a, b in ((t, t2), (conc, c2), (lalls, l2)):
        assert np.all(np.abs(a - b) <= np.abs(a) * 2.0 ** -39)


def test_shear_moduli_from_a_file_and_from_arrays_agree(samples):
    d, (a, _) = samples
    elvano.evaluate(a["sample"], str(d / "column.kal"))
    qzm = a["sample"].replace(".qzc", ".qzm")
    f1, g1, g2 = elvano.shear_moduli(qzm)
    f1b, g1b, g2b = elvano.shear_moduli(elvano.read_distribution(qzm))
    assert f1.size == 121 and np.allclose(f1, f1b) and np.allclose(g1, g1b, atol=1e-9) and np.allclose(g2, g2b, atol=1e-9)
    # Terminal zone: slopes 2 (G') and 1 (G'') at the lowest frequencies.
    assert (g1[1] - g1[0]) / (f1[1] - f1[0]) == pytest.approx(2, abs=0.05)
    assert (g2[1] - g2[0]) / (f1[1] - f1[0]) == pytest.approx(1, abs=0.05)
    with pytest.raises(elvano.Error):
        elvano.shear_moduli(str(d / "none.qzm"))


@pytest.mark.parametrize("kw, args", [
    ({"limits": (13.0, 19.0)}, ["--limits", "13,19"]),
    ({"broadening_sigma": 0.25}, ["--broadening-sigma", "0.25"]),
])
def test_limits_and_broadening_equal_elvano_eval(tmp_path, kw, args):
    for sub in ("py", "cli"):
        os.makedirs(tmp_path / sub)
        elvano.simulate(str(tmp_path / sub / "s.qzc"), calibration=str(tmp_path / sub / "column.kal"), broadening=0.25,
                        noise=1e-4)
    r = elvano.evaluate(str(tmp_path / "py" / "s.qzc"), str(tmp_path / "py" / "column.kal"), **kw)
    row = eval_csv([str(tmp_path / "cli" / "s.qzc")], str(tmp_path / "cli" / "column.kal"), *args)[
        (str(tmp_path / "cli" / "s.qzc"), "conc")]
    assert ("%.0f" % r.Mn, "%.0f" % r.Mw, "%.3f" % r.limits[0], "%.3f" % r.limits[1]) == \
        (row["Mn"], row["Mw"], row["vA"], row["vB"])
    if "broadening_sigma" in kw:
        assert "%.0f" % r.Mn_corr == row["Mn_corr"] and "%.0f" % r.Mw_corr == row["Mw_corr"]
        # The correction moves both averages towards the unbroadened truth (Mw 100000, Mn 50000).
        assert abs(r.Mw_corr - 100000) < abs(r.Mw - 100000) and abs(r.Mn_corr - 50000) < abs(r.Mn - 50000)
    else:
        assert r.Mn_corr is None
        assert r.limits == pytest.approx((13.0, 19.0), abs=0.06)


def test_calibration_fit_matches_an_independent_least_squares_solve():
    rng = np.random.default_rng(3)
    v = np.linspace(12, 20, 9)
    lg = 11 - 0.45 * v + 0.01 * v ** 2 - 0.0003 * v ** 3 + rng.normal(0, 0.01, v.size)
    cal = elvano.Calibration.fit(v, lg, "poly3")
    assert cal.model == "poly3"
    # numpy's least squares on the Vandermonde matrix (QR through lstsq).
    coef = np.linalg.lstsq(np.vander(v, 4), lg, rcond=None)[0]
    x = np.linspace(12.5, 19.5, 15)
    assert np.allclose(cal.lg_m(x), np.polyval(coef, x), atol=1e-9)
    assert np.allclose(cal.slope(x), np.polyval(np.polyder(coef), x), atol=1e-9)
    res = lg - np.polyval(coef, v)
    assert np.allclose(cal.residuals, res, atol=1e-9)
    assert cal.r2 == pytest.approx(1 - np.sum(res ** 2) / np.sum((lg - lg.mean()) ** 2), rel=1e-9)
    spline = elvano.Calibration.fit(v, lg, "spline")
    # Through the points (as the calibration file keeps them, to a Real's precision).
    assert np.allclose(spline.lg_m(v), lg, atol=1e-10) and np.allclose(spline.residuals, 0, atol=1e-10)
    with pytest.raises(ValueError, match="poly8"):
        elvano.Calibration.fit(v, lg, "poly8")
    with pytest.raises(elvano.Error):
        elvano.Calibration.fit(v[:3], lg[:3], "poly5")  # too few standards
    # A curve that rises again is refused, naming where its slope turns.
    bend = elvano.Calibration.fit(v, 0.05 * (v - 16) ** 2, "poly2")
    with pytest.raises(elvano.Error, match="slope changes sign"):
        bend.check_falling(12, 20)


def test_model_mp_and_mv_on_a_cubic_column(tmp_path):
    column = [12.0, -0.5, 0.012, -0.0002]
    truth = elvano.simulate(str(tmp_path / "c.qzc"), calibration=str(tmp_path / "c.kal"), column=column, standards=12)
    line = elvano.evaluate(truth["sample"], truth["calibration"], model="linear")
    cubic = elvano.evaluate(truth["sample"], truth["calibration"], model="poly3", mark_houwink_a=0.7)
    assert (line.model, cubic.model) == ("linear", "poly3")
    assert cubic.Mn == pytest.approx(truth["Mn"], rel=5e-3) and cubic.Mw == pytest.approx(truth["Mw"], rel=5e-3)
    assert abs(line.Mn / truth["Mn"] - 1) > 0.01
    # Log-normal in ln M with variance ln(Mw/Mn): the weight distribution peaks
    # at Mp = Mw / sqrt(Mw/Mn), and Mv = Mw (Mw/Mn)^((a-1)/2).
    d = truth["Mw"] / truth["Mn"]
    assert cubic.Mp == pytest.approx(truth["Mw"] / d ** 0.5, rel=5e-3)
    assert cubic.Mv == pytest.approx(truth["Mw"] * d ** ((0.7 - 1) / 2), rel=5e-3)
    assert line.Mv is None


DATA = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data")


def test_instrument_export_is_read_and_imported_as_it_is(tmp_path):
    arw = os.path.join(DATA, "gpcreader_waters_THF_PS_ELSD", "calib_THF_1.arw")
    t = elvano.read_instrument_export(arw)
    assert t["layout"] == "arw" and len(t["data"]) == 2
    # An independent read of the CR-separated export: time and signal after two header rows.
    with open(arw, "rb") as f:
        rows = [line.split(b"\t") for line in f.read().replace(b"\r\n", b"\r").split(b"\r")[2:] if line.strip()]
    assert np.allclose(t["data"][0], [float(r[0]) for r in rows]) and np.allclose(t["data"][1], [float(r[1]) for r in rows])
    qzc = elvano.import_instrument_export(arw, str(tmp_path / "std.qzc"))
    time, conc, lalls = elvano.read_raw(qzc)
    assert np.allclose(time, t["data"][0], rtol=1e-11) and np.all(lalls == 0)
    bad = tmp_path / "bad.csv"
    bad.write_text("time,signal\n0.1,1.0\n0.2,abc\n")
    with pytest.raises(elvano.Error, match="line 3"):
        elvano.read_instrument_export(str(bad))
