#!/usr/bin/env python3
"""Compares two output folders of the program file by file, GUIDs and time stamps aside.
usage: compare_outputs.py BEFORE_DIR AFTER_DIR; exit 1 on any other difference."""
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


before, after = sys.argv[1], sys.argv[2]
names = sorted(set(os.listdir(before)) | set(os.listdir(after)))
bad = 0
for name in names:
    a, b = os.path.join(before, name), os.path.join(after, name)
    if not (os.path.exists(a) and os.path.exists(b)):
        print(f"only in one: {name}")
        bad += 1
        continue
    if normalised(a) != normalised(b):
        print(f"differs: {name}")
        bad += 1
print(f"{len(names)} files, {bad} differ")
sys.exit(1 if bad else 0)
