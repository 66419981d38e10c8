#!/usr/bin/python3
"""A drawing that brings nothing (an empty ENTITIES section) is completed by the program into a new drawing's
default contents and written in every DXF version and form the program offers; the outside reader (Debian's
python3-ezdxf) must open each output and its audit find nothing to fix, and the program names nothing
for the newest version (older ones name, in the log, what they cannot hold).

  judge_new_drawing.py PROGRAM WORK_DIR
Exit: 0 every output passes, 1 one does not, 77 skipped (no ezdxf).
"""
import logging
import os
import shutil
import subprocess
import sys

VERSIONS = ["ACAD9", "ACAD10", "ACAD12", "ACAD13", "ACAD14", "ACAD2000", "ACAD2004", "ACAD2007", "ACAD2010",
            "ACAD2013", "ACAD2018"]
FORMS = ["DXF", "DXB"]
EMPTY = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    try:
        import ezdxf
    except ImportError:
        print("SKIPPED: python3-ezdxf is not installed")
        return 77
    logging.disable(logging.CRITICAL)
    program, work = argv[1], argv[2]
    shutil.rmtree(work, ignore_errors=True)
    src, home = os.path.join(work, "in"), os.path.join(work, "home")
    for d in (src, home):
        os.makedirs(d)
    with open(os.path.join(src, "new.dxf"), "w", encoding="ascii", newline="\n") as f:
        f.write(EMPTY)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home)
    failures = []
    offered = 0
    for form in FORMS:
        for version in VERSIONS:
            name = "%s-%s" % (version, form)
            out = os.path.join(work, name)
            run = subprocess.run([program, src, out, version, form, "0", "0"], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            result = os.path.join(out, "new.dxf")
            log = result + ".log"
            if run.returncode == 2 and b"unsupported" in run.stdout:
                continue  # a version the program does not offer in this form
            offered += 1
            # Older versions name what they cannot hold; the newest holds everything.
            allowed = (0,) if version == VERSIONS[-1] else (0, 3)
            if run.returncode not in allowed or not os.path.isfile(result):
                lines = open(log, encoding="utf-8").read() if os.path.isfile(log) else run.stdout.decode()
                failures.append("%s: the program ended %d\n%s" % (name, run.returncode, lines))
                continue
            try:
                doc = ezdxf.readfile(result)
                auditor = doc.audit()
            except Exception as e:  # the reader refusing the file is the failure to report
                failures.append("%s: ezdxf cannot open it: %s" % (name, e))
                continue
            found = ["%s %s" % (e.code, e.message) for e in auditor.errors + auditor.fixes]
            if found:
                failures.append("%s: ezdxf's audit finds\n  %s" % (name, "\n  ".join(found)))
    for f in failures:
        print(f)
    print("%d of %d outputs opened with nothing to fix" % (offered - len(failures), offered))
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
