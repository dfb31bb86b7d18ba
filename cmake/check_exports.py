#!/usr/bin/env python3
"""Checks that a shared library of the family exports exactly the names its
header declares with SVX_API (the documented C exports), nothing more and
nothing less.  Usage: check_exports.py LIBRARY.so HEADER.h [HEADER.h...]"""
import re
import subprocess
import sys

library, headers = sys.argv[1], sys.argv[2:]
declared = set()
for h in headers:
    with open(h, encoding="utf-8") as f:
        text = re.sub(r"/\*.*?\*/", " ", f.read(), flags=re.S)
    declared |= set(re.findall(r"\bSVX_API\b[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text))
out = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True, text=True).stdout
# Symbols the linker defines in every shared object.
linker = {"_init", "_fini", "__bss_start", "_edata", "_end"}
exported = {line.split()[-1] for line in out.splitlines() if line.strip()} - linker
extra, missing = sorted(exported - declared), sorted(declared - exported)
if extra or missing:
    print(f"{library}: exports differ from {', '.join(headers)}")
    for name in extra:
        print(f"  exported but not declared: {name}")
    for name in missing:
        print(f"  declared but not exported: {name}")
    sys.exit(1)
print(f"{library}: {len(exported)} exports, all declared")
