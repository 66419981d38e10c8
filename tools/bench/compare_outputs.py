#!/usr/bin/env python3
"""Compares two output folders of the program file by file, GUIDs and time stamps aside.
usage: compare_outputs.py [--skip-suffix .dwg] BEFORE_DIR AFTER_DIR; exit 1 on any other difference.
Folders present in both are compared too, file by file; --skip-suffix leaves out files with that ending (DWG
files, whose GUIDs and time stamps are binary, are compared through their DXF form: convert_corpus.py)."""
import os
import re
import sys

guid = re.compile(r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}")
# Header variables whose values are the moment of the run.
stamped = {"$TDCREATE", "$TDUCREATE", "$TDUPDATE", "$TDUUPDATE", "$TDINDWG", "$TDUSRTIMER"}


def normalised(path):
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    out, skip = [], 0
    for i, line in enumerate(lines):
        if skip:
            skip -= 1
            out.append("<stamp>")
            continue
        if line.strip() in stamped:
            skip = 2  # its group code and value
        out.append(guid.sub("{GUID}", line))
    return out


skip = None
if "--skip-suffix" in sys.argv:
    at = sys.argv.index("--skip-suffix")
    skip = sys.argv[at + 1].lower()
    del sys.argv[at:at + 2]
bad = 0
count = 0


def compare(before, after, shown):
    global bad, count
    names = sorted(set(os.listdir(before)) | set(os.listdir(after)))
    for name in names:
        a, b = os.path.join(before, name), os.path.join(after, name)
        label = os.path.join(shown, name) if shown else name
        if os.path.isdir(a) and os.path.isdir(b):
            compare(a, b, label)
            continue
        if skip and name.lower().endswith(skip):
            continue
        count += 1
        if not (os.path.exists(a) and os.path.exists(b)):
            print(f"only in one: {label}")
            bad += 1
            continue
        if os.path.isdir(a) or os.path.isdir(b) or normalised(a) != normalised(b):
            print(f"differs: {label}")
            bad += 1


compare(sys.argv[1], sys.argv[2], "")
print(f"{count} files, {bad} differ")
sys.exit(1 if bad else 0)
