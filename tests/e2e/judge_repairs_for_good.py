#!/usr/bin/python3
"""An audit that repairs, repairs for good: a folder of drawings converted to 2018 DXF with audit, then the outputs
converted again with audit. The second logs must be empty: a line that shows again is a repair the first run
reported without making it stick; a line new in the second run is a fault the first run wrote into its output.

  judge_repairs_for_good.py PROGRAM INPUT_DIR WORK_DIR
Exit: 0 passed, 1 failed, 77 skipped (no drawings).
"""
import os
import re
import shutil
import subprocess
import sys

TARGET = ["ACAD2018", "DXF", "0", "1"]

# Lines a second conversion still writes, by drawing and a pattern of the line, each with its reason.
KNOWN = [
    # A record that begins with no scale holds nothing a scale could be made of: kept as read, so that nothing is
    # lost, and named at every read; no repair of it exists to make stick.
    ("layer-annoscale-xrecord-starting-with-an-integer.dxf", r"annotation-scale record .* the layer kept as read",
     "kept as read, not repaired"),
]


def known(drawing, line):
    return any(drawing == name and re.search(pattern, line) for name, pattern, _ in KNOWN)


def normalized(line):
    """Handles and line numbers may change between the runs; the repair stays the same."""
    line = re.sub(r"\bhandle [0-9A-Fa-f]+\b", "handle H", line)
    line = re.sub(r"\([0-9A-Fa-f]+\)", "(H)", line)
    return re.sub(r"\bline \d+\b", "line N", line)


def log_lines(folder, drawing):
    path = os.path.join(folder, drawing + ".log")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [l.rstrip("\n") for l in f if l.strip()]


def convert(program, source, dest):
    if os.path.isdir(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    run = subprocess.run([program, source, dest] + TARGET, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, errors="replace")
    if run.returncode not in (0, 1, 3):  # done, some refused, some with warnings
        print(run.stdout)
        raise SystemExit("FAILED: %s exited with %d on %s" % (program, run.returncode, source))


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    program, source, work = argv[1:]
    drawings = sorted(n for n in os.listdir(source) if n.lower().endswith(".dxf")) if os.path.isdir(source) else []
    if not drawings:
        print("SKIPPED: no drawings at %s" % source)
        return 77
    first, second = os.path.join(work, "first"), os.path.join(work, "second")
    convert(program, source, first)
    convert(program, first, second)
    failures, seen = [], 0
    for drawing in drawings:
        if not os.path.isfile(os.path.join(first, drawing)):
            continue  # refused with an .err on the first run: nothing to convert again
        seen += 1
        before = {normalized(l) for l in log_lines(first, drawing)}
        for line in log_lines(second, drawing):
            if known(drawing, line):
                continue
            kind = "repeated" if normalized(line) in before else "new in the second run"
            failures.append("%s: %s: %s" % (drawing, kind, line))
    for f in failures:
        print(f)
    print("%d drawings converted twice, %d lines in second logs not known" % (seen, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
