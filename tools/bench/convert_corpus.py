#!/usr/bin/env python3
"""Converts the corpus with one build of the program, so that two builds' outputs can be compared by
compare_outputs.py (a speed or memory change must leave every output as it was, GUIDs and time stamps aside).

usage: convert_corpus.py BUILD_DIR OUT_DIR [CORPUS_DIR] [--back-with BUILD_DIR]
CORPUS_DIR (default: the corpus of shared/ beside the work tree) holds dxf/ and dwg/; each is converted with audit
to 2018 DXF, 2018 DWG, 2000 DWG and R12 DXF into OUT_DIR/<target>/<folder>/ (a file the program refuses has no output,
which compare_outputs.py sees as well). Prints the exit code of each batch.
A DWG output differs from run to run where it holds its GUIDs and time stamps in binary: its DWG files are also
converted back to 2018 DXF, without audit, into OUT_DIR/<target>-back/<folder>/, where compare_outputs.py sets
them aside; --back-with names the build that does so (the same one for both sides of a comparison), by default
BUILD_DIR.
"""
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
back_build = None
if "--back-with" in sys.argv:
    at = sys.argv.index("--back-with")
    back_build = sys.argv[at + 1]
    del sys.argv[at:at + 2]
if len(sys.argv) < 3:
    sys.exit(__doc__)
program = os.path.join(os.path.abspath(sys.argv[1]), "bin", "ZevFileConverter")
back_program = os.path.join(os.path.abspath(back_build), "bin", "ZevFileConverter") if back_build else program
out = os.path.abspath(sys.argv[2])
# The shared folder lies beside the main tree, and beside the folder of a worktree's tree.
corpus = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else next(
    (path for path in (os.path.join(here, "..", "..", "shared", "corpus"),
                       os.path.join(here, "..", "..", "..", "shared", "corpus")) if os.path.isdir(path)),
    os.path.join(here, "..", "..", "shared", "corpus")))
if not any(os.path.isdir(os.path.join(corpus, folder)) for folder in ("dxf", "dwg")):
    sys.exit(f"no dxf/ or dwg/ folder in {corpus}: nothing to convert")
if not os.path.exists(program):
    sys.exit(f"no program at {program}")
targets = {"dxf2018": ("ACAD2018", "DXF"), "dwg2018": ("ACAD2018", "DWG"), "dwg2000": ("ACAD2000", "DWG"),
           "dxf12": ("ACAD12", "DXF")}
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
for target, (version, kind) in targets.items():
    for folder in ("dxf", "dwg"):
        src = os.path.join(corpus, folder)
        if not os.path.isdir(src):
            continue
        dst = os.path.join(out, target, folder)
        shutil.rmtree(dst, ignore_errors=True)
        os.makedirs(dst)
        code = subprocess.run([program, src, dst, version, kind, "0", "1"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode
        print(f"{target}/{folder}: exit {code}, {len(os.listdir(dst))} files")
        if kind != "DWG":
            continue
        # Only the drawings: the logs beside them are compared as they are.
        drawings = os.path.join(out, target + "-dwg-only", folder)
        back = os.path.join(out, target + "-back", folder)
        for made in (drawings, back):
            shutil.rmtree(made, ignore_errors=True)
            os.makedirs(made)
        for name in os.listdir(dst):
            if name.lower().endswith(".dwg"):
                shutil.copy(os.path.join(dst, name), drawings)
        code = subprocess.run([back_program, drawings, back, "ACAD2018", "DXF", "0", "0"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        shutil.rmtree(drawings, ignore_errors=True)
        print(f"{target}-back/{folder}: exit {code}, {len(os.listdir(back))} files")
for target in targets:
    shutil.rmtree(os.path.join(out, target + "-dwg-only"), ignore_errors=True)
