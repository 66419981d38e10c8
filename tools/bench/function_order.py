#!/usr/bin/env python3
"""Writes the lists of functions the core and the modules run in common conversions, in the order they first
ran, for the linker to lay them out together (cmake/order/<module>.txt, read by ka_order_functions in cmake/KaLinking.cmake).

usage: function_order.py [BUILD_DIR] [OUT_DIR]   (defaults: build, cmake/order beside this tree)
A run touches a page here and there of each library's text, and the system maps up to 64 kB around each touch:
they were resident nearly whole for a small drawing. Functions laid out by use keep that to the code
run. The lists come from valgrind --tool=callgrind over small conversions of the shared corpus (a DXF and a
2018 DWG to 2018 DXF with audit, a DXF to 2018 and 2000 DWG) and of the benchmarks' 100 mixed entities (to 2018 DXF
and DWG). A list that has grown old only lays out less
well: a function it does not name is placed after the named ones, one it names that no longer exists is
passed over.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
args = sys.argv[1:]
build = os.path.abspath(args[0] if args else os.path.join(here, "..", "..", "build"))
out_dir = os.path.abspath(args[1] if len(args) > 1 else os.path.join(here, "..", "..", "cmake", "order"))
program = os.path.join(build, "bin", "ZevFileConverter")
# The libraries laid out, by file name; each list is named after its target.
modules = ("XV_DbIO.so", "XV_DbEntities.so", "libXV_ViVeza.so")
corpus = next((path for path in (os.path.join(here, "..", "..", "shared", "corpus"),
                                 os.path.join(here, "..", "..", "..", "shared", "corpus")) if os.path.isdir(path)),
              None)
if not os.path.exists(program):
    sys.exit(f"no program at {program}")
if not corpus:
    sys.exit("no shared corpus beside the tree")
if not shutil.which("valgrind"):
    sys.exit("valgrind is needed")
# None: the benchmarks' drawing of 100 mixed entities (make_drawing.py), whose entities and repairs the corpus's
# small drawing does not have.
runs = [("dxf/ezdxf_POLI-ALL210_12.DXF", "ACAD2018", "DXF"), (None, "ACAD2018", "DXF"),
        ("dwg/sample_2018.dwg", "ACAD2018", "DXF"), ("dxf/ezdxf_POLI-ALL210_12.DXF", "ACAD2018", "DWG"),
        (None, "ACAD2018", "DWG"), ("dxf/ezdxf_POLI-ALL210_12.DXF", "ACAD2000", "DWG")]


def functions_run(trace):
    """The functions of each module named in a callgrind file, in the order the file first names them."""
    objects, files, names = {}, {}, {}
    found = {module: [] for module in modules}
    current = None
    with open(trace, errors="replace") as f:
        for line in f:
            match = re.match(r"(c?ob)=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
            if match:
                if match.group(3):
                    objects[match.group(2)] = os.path.basename(match.group(3))
                if match.group(1) == "ob":
                    current = objects.get(match.group(2))
                continue
            # A function is named where the file first mentions it, as a callee (cfn) or as itself (fn).
            match = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
            if match:
                if match.group(3):
                    names[match.group(2)] = match.group(3)
                if match.group(1) != "fn":
                    continue
                name = names.get(match.group(2))
                if current in found and name and not name.startswith("0x"):
                    found[current].append(name)
    return found


order = {module: [] for module in modules}
seen = {module: set() for module in modules}
with tempfile.TemporaryDirectory() as scratch:
    for k, (drawing, version, kind) in enumerate(runs):
        src = os.path.join(scratch, f"in{k}")
        dst = os.path.join(scratch, f"out{k}")
        os.makedirs(src)
        os.makedirs(dst)
        if drawing:
            shutil.copy(os.path.join(corpus, drawing), src)
        else:
            subprocess.run([sys.executable, os.path.join(here, "make_drawing.py"), os.path.join(src, "mixed_100.dxf"),
                            "100"], check=True, stdout=subprocess.DEVNULL)
        trace = os.path.join(scratch, f"trace{k}")
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={trace}", program,
                        src, dst, version, kind, "0", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        for module, names in functions_run(trace).items():
            for name in names:
                if name not in seen[module]:
                    seen[module].add(name)
                    order[module].append(name)
os.makedirs(out_dir, exist_ok=True)
for module, names in order.items():
    target = module[3:] if module.startswith("lib") else module
    path = os.path.join(out_dir, target.replace(".so", ".txt"))
    with open(path, "w") as f:
        f.write("".join(name + "\n" for name in names))
    print(f"{path}: {len(names)} functions")
