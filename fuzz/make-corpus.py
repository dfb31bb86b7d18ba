#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from
samples made by the simulator, so that every target starts from real files of
each kind.  Usage: fuzz/make-corpus.py BUILD_DIR/bin/elvano-simulate
BUILD_DIR/bin/elvano-eval"""
import os, shutil, struct, subprocess, sys, tempfile

simulate, evaluate = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")

def put(target, name, data):
    d = os.path.join(corpus, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)

def read(path):
    """The file's bytes (empty when an evaluation did not write it)."""
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as f:
        return f.read()

def table(fields, records):
    """A dBase III table: fields (name, type, length, decimals), records
    (deleted, values)."""
    rs = 1 + sum(f[2] for f in fields)
    hs = 32 + 32 * len(fields) + 1
    out = struct.pack("<BBBBIHH20x", 3, 126, 12, 24, len(records), hs, rs)
    for name, typ, length, dec in fields:
        out += struct.pack("<11sc4xBB14x", name.encode(), typ.encode(), length, dec)
    out += b"\r"
    for deleted, values in records:
        out += b"*" if deleted else b" "
        for (name, typ, length, dec), v in zip(fields, values):
            v = v.encode("latin-1")
            out += v.ljust(length) if typ in "CLM" else v.rjust(length)
    return out + b"\x1a"

if os.path.isdir(corpus):
    shutil.rmtree(corpus)
with tempfile.TemporaryDirectory() as work:
    runs = [("narrow", ["--mw", "50000", "--dispersity", "1.3", "--run-time", "20", "--sampling", "0.1"]),
            ("broad", ["--mw", "200000", "--dispersity", "3", "--sampling", "0.1"])]
    for name, args in runs:
        qzc = os.path.join(work, name + ".qzc")
        subprocess.run([simulate] + args + [qzc], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([evaluate, "--calibration", os.path.join(work, name + ".kal"), "--lalls", qzc],
                       check=False, stdout=subprocess.DEVNULL)
    for name, _ in runs:
        base = os.path.join(work, name)
        raw, settings, kal = read(base + ".qzc"), read(base + ".set"), read(base + ".kal")
        for sel, ext in enumerate(["qzc", "qze", "qza", "qzx", "qzm"]):
            if os.path.exists(base + "." + ext):
                put("member_records", name + "." + ext, bytes([sel]) + read(base + "." + ext))
        put("settings", name + ".set", settings)
        put("calibration", name + ".kal", kal)
        put("text_members", name + ".pka", bytes([0 + 4 * 3]) + read(base + ".pka"))
        put("text_members", name + ".ev", bytes([1 + 4 * 1]) + read(base + ".ev"))
        put("report_summaries", name + ".qzw", read(base + ".qzw"))
        put("report_summaries", name + ".qzr", read(base + ".qzr"))
        put("evaluation", name, struct.pack("<H", len(settings)) + settings + struct.pack("<H", len(kal)) + kal +
            bytes([1 | (4 << 1) | (4 << 4)]) + raw)
        # The import's three-column text of the same run.
        import_text = "".join("%.6f %.4f %.4f\r\n" % (i * 0.1, 100 + i % 7, 50 + i % 5) for i in range(40))
        put("import", name + ".txt", b"\x00" + import_text.encode())
    tmp = "".join("%23.14E %23.14E\r\n" % (i * 0.25, (i * 37 % 11) * 1e-3) for i in range(30))
    put("text_members", "tmp.tmp", bytes([2]) + tmp.encode())
    put("text_members", "tmp2.tmp", bytes([3]) + tmp.encode())
    fields = [("PROBE", "C", 12, 0), ("DATUM", "D", 8, 0), ("OK", "L", 1, 0), ("MW", "N", 8, 2), ("NOTIZ", "M", 10, 0)]
    records = [(False, ["PS-1", "19960305", "T", "12.50", "3"]), (True, ["PMMA-3", "        ", " ", "1000.00", ""]),
               (False, ["Gr\x94\xe1e", "19991231", "F", "-3.25", ""])]
    db = table(fields, records)
    put("dbf_read", "proben.qzd", db)
    put("dbf_edit", "proben.qzd", db + bytes([0, 4, 1, 2, 2, 7, 4, 0, 3]))
    put("desktop", "empty.dsk", b"ELVANO Desktop file\x1a\x00\x00\x00\x00" + bytes(16))
    for k in range(6):
        put("library_exports", "seed%d" % k, bytes([k]) + bytes(range(256)) * 4)
print("corpora written to", corpus)
