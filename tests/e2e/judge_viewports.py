#!/usr/bin/python3
"""Judges the paper-space viewports of the converter's outputs with outside readers.

  judge_viewports.py PROGRAM DWGREAD CORPUS_DIR WORK_DIR

Every drawing of CORPUS_DIR/dxf and CORPUS_DIR/dwg with paper-space viewports is converted, audit on, to 2018 DXF
(the reference: what the program holds, which for a DXF input of 2000 or later must also be what ezdxf reads in
the input) and to each target below. Per layout, each output keeps the count of viewports and, viewport by viewport,
centre, size, view centre and height, status (the 68 rank and the 90 flags as far as the version holds them), the
number of frozen layers and whether a clip entity is set; what it does not keep its log names ("VIEWPORT handle
<HEX>: ... left out"). The outputs are read by ezdxf (DXF; R14 and R12 through their MVIEW extended data) and,
for DWG, read back through the program to 2018 DXF, their viewports counted by LibreDWG's dwgread too.
R12 holds the viewports of the current layout only. Exit: 0 passed, 1 failed, 77 skipped.
"""
import json
import logging
import os
import shutil
import subprocess
import sys

SKIP = 77
TARGETS = ["ACAD2018 DXF", "ACAD2000 DXF", "ACAD14 DXF", "ACAD12 DXF",
           "ACAD2018 DWG", "ACAD2000 DWG", "ACAD14 DWG", "ACAD12 DWG"]
# The 90 flags an R14 or R12 file holds (in its MVIEW data and the 68 rank): the view, snap, grid and icon bits.
OLD_FLAGS = 0x0FFF
# Known exceptions: (input file, target, why); none.
KNOWN = []


def mview(entity):
    """View centre, view height and frozen-layer count from the MVIEW block of an R14 or older viewport."""
    try:
        tags = [(t.code, t.value) for t in entity.get_xdata("ACAD")]
    except Exception:
        return None
    values = [v for c, v in tags]
    if "MVIEW" not in values:
        return None
    at = values.index("MVIEW")
    reals = [v for c, v in tags[at:] if c == 1040]
    frozen = sum(1 for c, v in tags[at:] if c == 1003)
    # Twist, view height, view centre X and Y are the first reals.
    return (round(reals[2], 6), round(reals[3], 6)), round(reals[1], 6), frozen


def frozen_counts(path):
    """Frozen layers per VIEWPORT handle, groups 331 and 341 alike (ezdxf reads only 331)."""
    counts = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    handle = None
    inside = False
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].strip()
        if code == "0":
            inside = value == "VIEWPORT"
            handle = None
        elif inside and code == "5":
            handle = value
            counts[handle] = 0
        elif inside and handle and code in ("331", "341"):
            counts[handle] += 1
    return counts


def viewports(path, old):
    import ezdxf

    doc = ezdxf.readfile(path)
    frozen = frozen_counts(path) if not old else {}
    active = doc.layouts.active_layout().name
    found = {}
    for layout in doc.layouts:
        if layout.name == "Model":
            continue
        rows = []
        for e in layout.query("VIEWPORT"):
            d = e.dxf
            row = [round(d.center[0], 6), round(d.center[1], 6), round(d.width, 6), round(d.height, 6)]
            if old:
                view = mview(e)
                row += list(view) if view else [None, None, None]
                row += [None, None]
            else:
                c = list(d.get("view_center_point", (0, 0)))
                row += [(round(c[0], 6), round(c[1], 6)), round(d.get("view_height", 0), 6), frozen.get(d.handle, 0),
                        d.get("status", 0), d.get("flags", 0)]
            row.append(bool(d.get("clipping_boundary_handle", "0") not in ("0", None)) if not old else None)
            rows.append(row)
        found[layout.name] = rows
    return active, found


NAMES = ["centre x", "centre y", "width", "height", "view centre", "view height", "frozen layers", "status",
         "flags", "clipped"]


def compare(ref, out, log, r12, old, what, dwg=False):
    problems = []
    ref_active, ref_layouts = ref
    out_active, out_layouts = out
    # An R14 DXF gives a layout the key of its dictionary entry (named in the log) for its name.
    keys = {name.upper().replace(" ", "_"): name for name in out_layouts}
    pairs = [(ref_active, out_active)] if r12 else [(name, name if name in out_layouts else
                                                     keys.get(name.upper().replace(" ", "_"), name))
                                                    for name in ref_layouts]
    for rname, oname in pairs:
        if oname not in out_layouts:
            problems.append("%s: layout %s missing" % (what, rname))
            continue
        a, b = ref_layouts[rname], out_layouts[oname]
        if len(a) != len(b):
            problems.append("%s: layout %s has %d viewports, not %d" % (what, rname, len(b), len(a)))
            continue
        named = [line for line in log if line.startswith("VIEWPORT handle") and "left out" in line]
        excused = {6: any("frozen layer" in line for line in named), 8: any(" 90" in line for line in named),
                   9: any(" 340" in line for line in named)}
        for i, (x, y) in enumerate(zip(a, b)):
            for k in range(len(NAMES)):
                if y[k] is None or x[k] is None:
                    continue
                if k == 8 and old:
                    continue
                if k == 7 and (r12 or dwg):
                    continue  # ranks: of a layout not current in the input; a DWG file holds none (the flags say off)
                if x[k] != y[k]:
                    if excused.get(k):
                        continue
                    problems.append("%s: layout %s viewport %d: %s %s, not %s" % (what, rname, i + 1, NAMES[k],
                                                                                 y[k], x[k]))
    if r12:
        lost = sum(len(v) for k, v in ref_layouts.items() if k != ref_active)
        named = sum(1 for line in log if line.startswith("VIEWPORT handle") and "layout only" in line)
        if lost > named:
            problems.append("%s: %d viewports of other layouts left out, %d named" % (what, lost, named))
    return problems


def run(program, src, out_dir, target):
    os.makedirs(out_dir, exist_ok=True)
    version, kind = target.split()
    subprocess.run([program, os.path.dirname(src), out_dir, version, kind, "0", "1"], capture_output=True,
                   timeout=600)


def dwgread_count(dwgread, path, work):
    out = os.path.join(work, "dwgread.json")
    try:
        subprocess.run([dwgread, "-O", "JSON", "-o", out, path], capture_output=True, timeout=60)
        with open(out, encoding="utf-8", errors="replace") as f:
            data = json.load(f)
    except Exception:
        return None
    return sum(1 for o in data.get("OBJECTS", []) if o.get("entity") == "VIEWPORT")


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    program, dwgread, corpus, work = argv[1:]
    try:
        import ezdxf  # noqa: F401

        logging.disable(logging.CRITICAL)
    except ImportError:
        print("SKIPPED: no ezdxf")
        return SKIP
    if not os.path.isdir(corpus):
        print("SKIPPED: no corpus")
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    inputs = []
    for folder in ("dxf", "dwg"):
        base = os.path.join(corpus, folder)
        for name in sorted(os.listdir(base)) if os.path.isdir(base) else []:
            path = os.path.join(base, name)
            if folder == "dxf" and name.lower().endswith(".dxf"):
                with open(path, "rb") as f:
                    if b"\nVIEWPORT" not in f.read():
                        continue
            elif not (folder == "dwg" and name.lower().endswith(".dwg")):
                continue
            inputs.append(path)
    failures = []
    judged = 0
    for src in inputs:
        stem = os.path.splitext(os.path.basename(src))[0]
        here = os.path.join(work, stem + "-" + os.path.splitext(src)[1][1:])
        one = os.path.join(here, "in")
        os.makedirs(one)
        os.symlink(src, os.path.join(one, os.path.basename(src)))
        run(program, os.path.join(one, os.path.basename(src)), os.path.join(here, "ref"), "ACAD2018 DXF")
        ref_path = os.path.join(here, "ref", stem + ".dxf")
        try:
            ref = viewports(ref_path, False)
        except Exception as ex:
            failures.append("%s: the reference does not open (%s)" % (src, ex))
            continue
        if sum(len(v) for v in ref[1].values()) == 0:
            continue
        judged += 1
        held = sum(len(v) for v in ref[1].values())
        if src.lower().endswith(".dwg") and os.path.exists(dwgread):
            count = dwgread_count(dwgread, src, here)
            if count is not None and count > held:
                failures.append("%s: dwgread reads %d viewports, the program %d" % (src, count, held))
        if src.lower().endswith(".dxf"):
            try:
                original = viewports(src, False)
                with open(src, "rb") as f:
                    head = f.read(4096)
                if b"AC1009" not in head and b"AC1012" not in head and b"AC1014" not in head:
                    failures += compare(original, ref, [], False, False, "%s as read" % src)
            except Exception:
                pass  # an input ezdxf cannot read is judged through the program's reading
        for target in TARGETS:
            version, kind = target.split()
            out_dir = os.path.join(here, version + kind)
            run(program, os.path.join(one, os.path.basename(src)), out_dir, target)
            out = os.path.join(out_dir, stem + "." + kind.lower())
            if not os.path.exists(out):
                failures.append("%s -> %s: no output" % (src, target))
                continue
            with open(out + ".log", encoding="utf-8", errors="replace") if os.path.exists(out + ".log") \
                    else open(os.devnull) as f:
                log = [line.rstrip("\n") for line in f]
            r12 = version == "ACAD12"
            old = version in ("ACAD12", "ACAD14") and kind == "DXF"
            what = "%s -> %s" % (os.path.basename(src), target)
            read = out
            if kind == "DWG":
                count = dwgread_count(dwgread, out, here) if os.path.exists(dwgread) else None
                kept = held if not r12 else len(ref[1][ref[0]])
                if count is not None and count < kept:
                    failures.append("%s: dwgread reads %d viewports, the drawing has %d" % (what, count, kept))
                back = os.path.join(here, version + "DWG-back")
                run(program, out, back, "ACAD2018 DXF")
                read = os.path.join(back, stem + ".dxf")
            try:
                got = viewports(read, old)
            except Exception as ex:
                failures.append("%s: does not open (%s)" % (what, ex))
                continue
            failures += compare(ref, got, log, r12, old, what, kind == "DWG")
    for line in failures:
        print("FAILED  " + line)
    print("%d drawings with paper-space viewports judged, %d problems" % (judged, len(failures)))
    if failures:
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
