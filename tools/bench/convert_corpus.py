#!/usr/bin/env python3
"""Converts the corpus with one build of the program, so that two builds' outputs can be compared by
compare_outputs.py (a speed or memory change must leave every output as it was, GUIDs and time stamps aside).

usage: convert_corpus.py BUILD_DIR OUT_DIR [CORPUS_DIR]
CORPUS_DIR (default: the corpus of shared/ beside the work tree) holds dxf/ and dwg/; each is converted with audit
to 2018 DXF, 2018 DWG and 2000 DWG into OUT_DIR/<target>/<folder>/ (a file the program refuses has no output,
which compare_outputs.py sees as well). Prints the exit code of each batch.
"""
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
if len(sys.argv) < 3:
    sys.exit(__doc__)
program = os.path.join(os.path.abspath(sys.argv[1]), "bin", "ZevFileConverter")
out = os.path.abspath(sys.argv[2])
corpus = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else os.path.join(here, "..", "..", "shared", "corpus"))
if not os.path.exists(program):
    sys.exit(f"no program at {program}")
targets = {"dxf2018": ("ACAD2018", "DXF"), "dwg2018": ("ACAD2018", "DWG"), "dwg2000": ("ACAD2000", "DWG")}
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
