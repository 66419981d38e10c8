#!/usr/bin/python3
"""Damaged drawings converted unattended, with audit and without, to 2018, 2000 and R12 DXF: each output either opens in ezdxf
(ezdxf.readfile, no recovery) with nothing for its audit to fix, or is refused with its reason in the .err and no
output left.

  judge_damaged_outputs.py PROGRAM WORK_DIR DRAWING...
  judge_damaged_outputs.py --opens PROGRAM WORK_DIR FOLDER
  judge_damaged_outputs.py --dwg PROGRAM WORK_DIR FOLDER

--opens: every drawing of FOLDER (the fuzzers' finds, damaged beyond what an audit can make whole) to 2018, 2000 and
R12 DXF and to 2018 DWG with audit: each output the program calls converted opens in ezdxf (a DWG once the program
has read it back to 2018 DXF); what ezdxf's audit still fixes is the input's own damage and is not judged here; the
handles of the R12 outputs are judged as for --dwg.
--dwg: every DWG drawing of FOLDER (sound drawings of other programs) to 2000 and R12 DXF with audit: each converts,
opens in ezdxf, and ezdxf's audit fixes no kind of fault it does not fix in the original: in its DXF twin
(FOLDER/../dxf, the same name), or, for ezdxf's own habits, in a file ezdxf wrote itself; in R12 every record of
the entity sections (a VERTEX made up for an ellipse too) has a handle of its own, below $HANDSEED.
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf, no folder).
"""
import io
import os
import re
import shutil
import subprocess
import sys

TARGETS = ("ACAD2018 DXF", "ACAD2000 DXF", "ACAD12 DXF")


def finding_kinds(doc):
    """ezdxf's audit of a drawing as kinds of fault: the code with the message's handles taken out."""
    result = doc.audit()
    return {"%s: %s" % (getattr(e.code, "name", e.code), re.sub(r"#[0-9A-Fa-f]+", "#", str(e.message)))
            for e in list(result.errors) + list(result.fixes)}


def own_habits(ezdxf, version):
    """What ezdxf's audit fixes in a file ezdxf wrote itself, of this version, with a polyline in a block and in
    model space: ezdxf's own, not a fault of the file."""
    doc = ezdxf.new(version)
    doc.blocks.new("B").add_polyline2d([(0, 0), (1, 1)])
    doc.modelspace().add_polyline2d([(0, 0), (1, 1)])
    stream = io.StringIO()
    doc.write(stream)
    stream.seek(0)
    return finding_kinds(ezdxf.read(stream))


def handle_faults(path):
    """What breaks the handles of an R12 file that has them on: a record of BLOCKS or ENTITIES without a handle
    after its name, a handle twice, a handle not below $HANDSEED."""
    with open(path, encoding="latin-1") as f:
        lines = [line.strip() for line in f.read().splitlines()]
    pairs = list(zip(lines[0::2], lines[1::2]))
    seed, handling, section, faults, seen = None, None, None, [], set()
    for i, (code, value) in enumerate(pairs):
        following = pairs[i + 1] if i + 1 < len(pairs) else ("", "")
        if code == "9" and value in ("$HANDSEED", "$HANDLING"):
            if value == "$HANDSEED":
                seed = int(following[1], 16)
            else:
                handling = following[1]
        if code == "0" and value in ("SECTION", "ENDSEC"):
            section = following[1] if value == "SECTION" else None
        elif code == "0" and section in ("BLOCKS", "ENTITIES"):
            if following[0] != "5":
                faults.append("%s in %s without a handle" % (value, section))
            elif int(following[1], 16) in seen:
                faults.append("%s in %s: handle %s twice" % (value, section, following[1]))
            else:
                seen.add(int(following[1], 16))
    if handling != "1":
        return []
    if seen and (seed is None or max(seen) >= seed):
        faults.append("$HANDSEED %s not above handle %X" % (seed if seed is None else "%X" % seed, max(seen)))
    return faults


def twin_kinds(ezdxf, drawing):
    """The codes of what ezdxf's audit fixes in the DXF twin of a DWG drawing, none without a twin."""
    folder, name = os.path.split(os.path.abspath(drawing))
    twin = os.path.join(os.path.dirname(folder), "dxf", os.path.splitext(name)[0] + ".dxf")
    if not os.path.isfile(twin):
        return set()
    try:
        return {k.split(":")[0] for k in finding_kinds(ezdxf.readfile(twin))}
    except Exception:
        return set()


def main():
    try:
        import ezdxf
    except ImportError:
        print("SKIPPED: python3-ezdxf is not installed")
        return 77
    mode = sys.argv[1] if sys.argv[1] in ("--opens", "--dwg") else ""
    opens_only, dwg_in = mode == "--opens", mode == "--dwg"
    args = sys.argv[2:] if mode else sys.argv[1:]
    program, work = args[0], args[1]
    if mode:
        if not os.path.isdir(args[2]):
            print("SKIPPED: no drawings at " + args[2])
            return 77
        drawings = sorted(os.path.join(args[2], name) for name in os.listdir(args[2])
                          if not dwg_in or name.lower().endswith(".dwg"))
    else:
        drawings = args[2:]
    shutil.rmtree(work, ignore_errors=True)
    source = os.path.join(work, "in")
    os.makedirs(source)
    # The fuzzers' finds have no extension: each goes in as a .dxf, as the program's filter takes it.
    names = {}
    for drawing in drawings:
        name = os.path.basename(drawing)
        if not name.lower().endswith((".dxf", ".dwg")):
            name += ".dxf"
        names[drawing] = name
        shutil.copy(drawing, os.path.join(source, name))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    problems = []
    if opens_only:
        runs = [(t, "1") for t in TARGETS + ("ACAD2018 DWG",)]
    elif dwg_in:
        runs = [(t, "1") for t in ("ACAD2000 DXF", "ACAD12 DXF")]
    else:
        runs = [(t, a) for t in TARGETS for a in ("0", "1")]
    twins = {d: twin_kinds(ezdxf, d) for d in drawings} if dwg_in else {}
    for target, audit in runs:
        out = os.path.join(work, target.replace(" ", "-") + "-audit" + audit)
        run = subprocess.run([program, source, out] + target.split() + ["0", audit], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
        if run.returncode not in (0, 1, 3):
            problems.append("%s, audit %s: exit %d" % (target, audit, run.returncode))
        dwg = target.endswith("DWG")
        habits = own_habits(ezdxf, "R12" if target.startswith("ACAD12") else "R2000") if dwg_in else set()
        for drawing in drawings:
            output = os.path.splitext(os.path.join(out, names[drawing]))[0] + (".dwg" if dwg else ".dxf")
            where = "%s, %s, audit %s" % (os.path.basename(drawing), target, audit)
            if dwg_in and os.path.exists(output + ".err"):
                problems.append(where + ": refused, a drawing of another program")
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
            if mode and target.startswith("ACAD12"):
                faults = handle_faults(output)
                if faults:
                    problems.append("%s: %d faults of its handles: %s" % (where, len(faults), faults[:3]))
            if dwg_in:
                findings = sorted(k for k in finding_kinds(doc) if k not in habits and k.split(":")[0] not in twins[drawing])
            else:
                result = doc.audit()
                findings = [e.message for e in list(result.errors) + list(result.fixes)]
            if findings:
                problems.append("%s: ezdxf's audit finds %s" % (where, findings[:3]))
    for problem in problems:
        print("FAILED:", problem)
    if not problems:
        if dwg_in:
            print("every drawing converts and opens with nothing to fix that its original does not need")
        else:
            print("every output opens" + ("" if opens_only else " with nothing to fix") + ", or is refused with a reason")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
