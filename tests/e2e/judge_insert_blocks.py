#!/usr/bin/python3
"""A drawing whose inserts name blocks it does not define, or anonymous blocks the reader renames, converted by
the program: every INSERT of the output names a block the output defines, an insert of a block the input
defines shows as many entities as it did, ezdxf's audit of the output finds nothing, and the log names each
block made.

  judge_insert_blocks.py PROGRAM DRAWING "VERSION TYPE" AUDIT WORK_DIR
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf).
"""
import os
import shutil
import subprocess
import sys


def main(argv):
    if len(argv) != 6:
        print(__doc__)
        return 2
    program, drawing, target, audit, work = argv[1:]
    try:
        import ezdxf
    except ImportError:
        print("SKIPPED: no ezdxf")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    src, out = os.path.join(work, "in"), os.path.join(work, "out")
    for d in (src, out):
        os.makedirs(d)
    shutil.copy(drawing, src)
    version, kind = target.split()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([program, src, out, version, kind, "0", audit], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    print(run.stdout.decode())
    output = os.path.join(out, os.path.basename(drawing))
    if run.returncode not in (0, 3) or not os.path.isfile(output):
        print("the program did not convert %s (exit %d)" % (drawing, run.returncode))
        return 1
    log = ""
    if os.path.isfile(output + ".log"):
        with open(output + ".log", encoding="utf-8") as f:
            log = f.read()
    source = ezdxf.readfile(drawing)
    result = ezdxf.readfile(output)
    problems = []
    before = list(source.modelspace().query("INSERT"))
    after = list(result.modelspace().query("INSERT"))
    if len(before) != len(after):
        problems.append("%d inserts, %d in the output" % (len(before), len(after)))
    for old, new in zip(before, after):
        block = result.blocks.get(new.dxf.name)
        if block is None:
            problems.append("INSERT of %s written naming %s, which the output does not define" % (old.dxf.name, new.dxf.name))
            continue
        defined = source.blocks.get(old.dxf.name)
        if defined is None:
            if "BlockTableRecord %s is missing" % old.dxf.name not in log:
                problems.append("the block %s made for an insert is not named in the log" % old.dxf.name)
        elif len(list(defined)) != len(list(block)):
            problems.append("INSERT of %s: %d entities in its block, %d in the output's %s"
                            % (old.dxf.name, len(list(defined)), len(list(block)), new.dxf.name))
    audit_result = result.audit()
    problems += ["ezdxf's audit of the output: " + e.message for e in list(audit_result.errors) + list(audit_result.fixes)]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
