#!/usr/bin/python3
"""Damaged drawings converted unattended, with audit and without, to 2018, 2000 and R12 DXF: each output either opens in ezdxf
(ezdxf.readfile, no recovery) with nothing for its audit to fix, or is refused with its reason in the .err and no
output left.

  judge_damaged_outputs.py PROGRAM WORK_DIR DRAWING...
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf).
"""
import os
import shutil
import subprocess
import sys

TARGETS = ("ACAD2018 DXF", "ACAD2000 DXF", "ACAD12 DXF")


def main():
    try:
        import ezdxf
    except ImportError:
        print("SKIPPED: python3-ezdxf is not installed")
        return 77
    program, work, drawings = sys.argv[1], sys.argv[2], sys.argv[3:]
    shutil.rmtree(work, ignore_errors=True)
    source = os.path.join(work, "in")
    os.makedirs(source)
    for drawing in drawings:
        shutil.copy(drawing, source)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    problems = []
    for target, audit in [(t, a) for t in TARGETS for a in ("0", "1")]:
        out = os.path.join(work, target.replace(" ", "-") + "-audit" + audit)
        run = subprocess.run([program, source, out] + target.split() + ["0", audit], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
        if run.returncode not in (0, 1, 3):
            problems.append("%s, audit %s: exit %d" % (target, audit, run.returncode))
        for drawing in drawings:
            output = os.path.join(out, os.path.basename(drawing))
            where = "%s, %s, audit %s" % (os.path.basename(drawing), target, audit)
            if os.path.exists(output + ".err"):
                if os.path.exists(output):
                    problems.append(where + ": an output beside its .err")
                continue
            try:
                doc = ezdxf.readfile(output)
            except Exception as e:
                problems.append("%s: ezdxf does not open it: %s" % (where, e))
                continue
            result = doc.audit()
            findings = [e.message for e in list(result.errors) + list(result.fixes)]
            if findings:
                problems.append("%s: ezdxf's audit finds %s" % (where, findings[:3]))
    for problem in problems:
        print("FAILED:", problem)
    if not problems:
        print("every output opens with nothing to fix, or is refused with a reason")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
