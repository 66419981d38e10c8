#!/usr/bin/python3
"""Damaged drawings converted unattended, with audit and without, to 2018, 2000 and R12 DXF: each output either opens in ezdxf
(ezdxf.readfile, no recovery) with nothing for its audit to fix, or is refused with its reason in the .err and no
output left.

  judge_damaged_outputs.py PROGRAM WORK_DIR DRAWING...
  judge_damaged_outputs.py --opens PROGRAM WORK_DIR FOLDER

--opens: every drawing of FOLDER (the fuzzers' finds, damaged beyond what an audit can make whole) to 2018, 2000 and
R12 DXF and to 2018 DWG with audit: each output the program calls converted opens in ezdxf (a DWG once the program
has read it back to 2018 DXF); what ezdxf's audit still fixes is the input's own damage and is not judged here.
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf, no folder).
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
    opens_only = sys.argv[1] == "--opens"
    args = sys.argv[2:] if opens_only else sys.argv[1:]
    program, work = args[0], args[1]
    if opens_only:
        if not os.path.isdir(args[2]):
            print("SKIPPED: no damaged drawings at " + args[2])
            return 77
        drawings = sorted(os.path.join(args[2], name) for name in os.listdir(args[2]))
    else:
        drawings = args[2:]
    shutil.rmtree(work, ignore_errors=True)
    source = os.path.join(work, "in")
    os.makedirs(source)
    # The fuzzers' finds have no extension: each goes in as a .dxf, as the program's filter takes it.
    names = {}
    for drawing in drawings:
        name = os.path.basename(drawing)
        if not name.lower().endswith(".dxf"):
            name += ".dxf"
        names[drawing] = name
        shutil.copy(drawing, os.path.join(source, name))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    problems = []
    runs = [(t, "1") for t in TARGETS + ("ACAD2018 DWG",)] if opens_only else [(t, a) for t in TARGETS for a in ("0", "1")]
    for target, audit in runs:
        out = os.path.join(work, target.replace(" ", "-") + "-audit" + audit)
        run = subprocess.run([program, source, out] + target.split() + ["0", audit], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
        if run.returncode not in (0, 1, 3):
            problems.append("%s, audit %s: exit %d" % (target, audit, run.returncode))
        dwg = target.endswith("DWG")
        for drawing in drawings:
            output = os.path.join(out, names[drawing])
            if dwg:
                output = output[:-4] + ".dwg"
            where = "%s, %s, audit %s" % (os.path.basename(drawing), target, audit)
            if os.path.exists(output + ".err"):
                if os.path.exists(output):
                    problems.append(where + ": an output beside its .err")
                continue
            if not os.path.exists(output):
                problems.append(where + ": neither an output nor an .err")
                continue
            if dwg:
                # Read back by the program to 2018 DXF, the form ezdxf reads.
                back = os.path.join(work, "back", os.path.basename(output))
                os.makedirs(back)
                shutil.copy(output, back)
                subprocess.run([program, back, back + "-dxf", "ACAD2018", "DXF", "0", "0"], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, timeout=240)
                output = os.path.join(back + "-dxf", os.path.basename(output)[:-4] + ".dxf")
                if not os.path.exists(output):
                    problems.append(where + ": the program does not read its own DWG back")
                    continue
            try:
                doc = ezdxf.readfile(output)
            except Exception as e:
                problems.append("%s: ezdxf does not open it: %s" % (where, e))
                continue
            if opens_only:
                continue
            result = doc.audit()
            findings = [e.message for e in list(result.errors) + list(result.fixes)]
            if findings:
                problems.append("%s: ezdxf's audit finds %s" % (where, findings[:3]))
    for problem in problems:
        print("FAILED:", problem)
    if not problems:
        print("every output opens" + ("" if opens_only else " with nothing to fix") + ", or is refused with a reason")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
