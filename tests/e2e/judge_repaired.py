#!/usr/bin/python3
"""A drawing with a fault that ezdxf's audit finds, converted by the program with audit: the output passes the
judge against its input (every loss named in the log), its model-space entities keep their layers in order, and
ezdxf's audit finds nothing left in it.

  judge_repaired.py PROGRAM DRAWING "VERSION TYPE" WORK_DIR
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf).
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
JUDGE = os.path.join(HERE, "judge_conversions.py")


def audit_findings(path):
    import ezdxf
    from ezdxf import recover
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        doc, _ = recover.readfile(path)
    result = doc.audit()
    return [e.message for e in list(result.errors) + list(result.fixes)]


def layers_lost(drawing, output):
    """The model-space entities' layers and linetypes, in order, kept or named in the log by the output entity's
    handle: the judge compares them by handle, and a drawing without handles gets its handles from the program."""
    import re
    import ezdxf
    from ezdxf import recover

    def entities(path):
        try:
            doc = ezdxf.readfile(path)
        except Exception:
            doc, _ = recover.readfile(path)
        return [(e.dxftype(), e.dxf.layer.lower(), e.dxf.get("linetype", "ByLayer").lower(), e.dxf.get("handle", ""))
                for e in doc.modelspace()]
    named = set()
    if os.path.isfile(output + ".log"):
        with open(output + ".log", encoding="utf-8") as f:
            named = {h.upper() for h in re.findall(r"\bhandle ([0-9A-Fa-f]+)\b", f.read())}
    before, after = entities(drawing), entities(output)
    if len(before) != len(after):
        return ["%d model-space entities, %d in the output" % (len(before), len(after))]
    return ["entity %d (%s): layer %s, linetype %s; %s and %s in the output, not named" % (i, b[0], b[1], b[2], a[1], a[2])
            for i, (b, a) in enumerate(zip(before, after)) if b[:3] != a[:3] and a[3].upper() not in named]


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    program, drawing, target, work = argv[1:]
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("SKIPPED: no ezdxf")
        return 77
    if not audit_findings(drawing):
        print("%s: ezdxf's audit finds nothing in the input, the test shows nothing" % drawing)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    src, out, back = (os.path.join(work, d) for d in ("in", "out", "back"))
    for d in (src, out, back):
        os.makedirs(d)
    shutil.copy(drawing, src)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    version, kind = target.split()
    run = subprocess.run([program, src, out, version, kind, "0", "1"], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    print(run.stdout.decode())
    name = os.path.splitext(os.path.basename(drawing))[0]
    output = os.path.join(out, name + "." + ("dwg" if kind == "DWG" else "dxf"))
    if run.returncode not in (0, 3) or not os.path.isfile(output):
        print("the program did not convert %s (exit %d)" % (drawing, run.returncode))
        return 1
    judged = output
    if kind == "DWG":
        # ezdxf reads no DWG: the program's own reading of it, without audit, is judged.
        back_run = subprocess.run([program, out, back, "ACAD2018", "DXF", "0", "0"], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        judged = os.path.join(back, name + ".dxf")
        if back_run.returncode not in (0, 3) or not os.path.isfile(judged):
            print("the program did not read back %s:\n%s" % (output, back_run.stdout.decode()))
            return 1
        # What the conversion named and what the reading back named, together.
        lines = []
        for log in (output + ".log", judged + ".log"):
            if os.path.isfile(log):
                with open(log, encoding="utf-8") as f:
                    lines += f.readlines()
        with open(judged + ".log", "w", encoding="utf-8") as f:
            f.writelines(lines)
    run = subprocess.run([sys.executable, JUDGE, "pair", drawing, judged, "ACAD2018 DXF"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    print(run.stdout.decode())
    if run.returncode != 0:
        print("the judge failed the output")
        return 1
    problems = layers_lost(drawing, judged)
    for problem in problems:
        print(problem)
    left = audit_findings(judged)
    for message in left:
        print("ezdxf's audit of the output: " + message)
    return 1 if left or problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
