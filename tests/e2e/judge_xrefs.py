#!/usr/bin/python3
"""A host drawing with two external references, one of which nests a third, made here with ezdxf and
converted by the program as a folder to 2018 DXF and 2018 DWG (the DWG read back to DXF by the program):
ezdxf opens every output with nothing to fix, and every reference block keeps its name, path, overlay flag
and its insert; LibreDWG's dwgread, when given, reads each DWG output without an error and with each
reference block's path.

  judge_xrefs.py PROGRAM WORK_DIR [DWGREAD]
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf).
"""
import os
import shutil
import subprocess
import sys

# name: (path as the drawing names it, overlay)
HOST_XREFS = {"PART": ("part.dxf", False), "SITE": ("sub/site.dxf", True)}
PART_XREFS = {"DETAIL": ("detail.dxf", False)}


def make(ezdxf, path, xrefs, font):
    doc = ezdxf.new("R2018")
    doc.styles.new("NOTES", dxfattribs={"font": font})
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1))
    for name, (xref_path, overlay) in xrefs.items():
        doc.add_xref_def(xref_path, name, flags=4 | (8 if overlay else 0))
        msp.add_blockref(name, (2, 2))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    doc.saveas(path)


def run(program, src, out, version, kind):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run([program, src, out, version, kind, "0", "1"], env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    print(done.stdout.decode())
    return done.returncode in (0, 3)


def judge(ezdxf, path, xrefs):
    problems = []
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        problems.append("%s: ezdxf's audit: %d errors, %d fixes" % (path, len(auditor.errors), len(auditor.fixes)))
    inserted = {e.dxf.name for e in doc.modelspace().query("INSERT")}
    for name, (xref_path, overlay) in xrefs.items():
        block = doc.blocks.get(name)
        if block is None:
            problems.append("%s: no block %s" % (path, name))
            continue
        flags = block.block.dxf.flags
        if not flags & 4 or bool(flags & 8) != overlay:
            problems.append("%s: block %s has flags %d" % (path, name, flags))
        if block.block.dxf.get("xref_path", "") != xref_path:
            problems.append("%s: block %s has path %r" % (path, name, block.block.dxf.get("xref_path", "")))
        if name not in inserted:
            problems.append("%s: no insert of %s" % (path, name))
    return problems


def judge_dwg(dwgread, path, xrefs, work):
    out = os.path.join(work, os.path.basename(path) + ".json")
    done = subprocess.run([dwgread, "-O", "JSON", "-o", out, path], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    errors = [line for line in done.stdout.decode(errors="replace").splitlines() if "ERROR" in line]
    if errors or not os.path.isfile(out):
        return ["%s: dwgread: %s" % (path, errors[:3] or "no output")]
    import json
    with open(out, encoding="utf-8", errors="replace") as f:
        objects = json.load(f).get("OBJECTS", [])
    paths = {o.get("name"): o.get("xref_pname") for o in objects if o.get("object") == "BLOCK_HEADER"}
    return ["%s: dwgread sees block %s with path %r" % (path, name, paths.get(name))
            for name, (xref_path, _) in xrefs.items() if paths.get(name) != xref_path]


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__)
        return 2
    program, work = argv[1:3]
    dwgread = argv[3] if len(argv) == 4 and os.path.isfile(argv[3]) else None
    try:
        import ezdxf
    except ImportError:
        print("SKIPPED: no ezdxf")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    src = os.path.join(work, "in")
    drawings = {"host.dxf": (HOST_XREFS, "romans.shx"), "part.dxf": (PART_XREFS, "txt.shx"),
                "detail.dxf": ({}, "arial.ttf"), "site.dxf": ({}, "simplex.shx")}
    for name, (xrefs, font) in drawings.items():
        make(ezdxf, os.path.join(src, name), xrefs, font)
    problems = []
    dxf_out, dwg_out, back = (os.path.join(work, d) for d in ("dxf", "dwg", "back"))
    for d in (dxf_out, dwg_out, back):
        os.makedirs(d)
    if not run(program, src, dxf_out, "ACAD2018", "DXF"):
        problems.append("the program did not convert the folder to DXF")
    if not run(program, src, dwg_out, "ACAD2018", "DWG"):
        problems.append("the program did not convert the folder to DWG")
    elif not run(program, dwg_out, back, "ACAD2018", "DXF"):
        problems.append("the program did not read its DWG outputs back")
    for name, (xrefs, font) in drawings.items():
        for folder in (dxf_out, back):
            output = os.path.join(folder, name)
            if not os.path.isfile(output):
                problems.append("no output %s" % output)
                continue
            problems += judge(ezdxf, output, xrefs)
        if dwgread:
            problems += judge_dwg(dwgread, os.path.join(dwg_out, name[:-4] + ".dwg"), xrefs, work)
    for p in problems:
        print("FAILED " + p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
