#!/usr/bin/env python3
"""Times the program's DWG conversions (each with audit) and reports MB/s and peak memory against the input:
  write: 2018 DXF -> 2018 DWG (DXF read, DWG written)
  read:  2018 DWG -> 2018 DXF (DWG read, DXF written)
  both:  2018 DWG -> 2018 DWG (DWG read and written)
  read phase: the DWG read alone, no audit: from the program's start until it opens its output file
    (the temporary one, made just before the write starts), with the peak memory of that moment
and the same for 2000 DWG with --version ACAD2000.

usage: dwg_bench.py [BUILD_DIR] [ENTITY_COUNT] [--version ACAD2018|ACAD2000|...] [--read-phase] [--runs N]
--read-phase: only the read phase is timed.
--runs N: each measure N times in turn (default 1); the least and the median are printed. Each figure stands beside
its goal (issue 66: a DWG read at 150 MB/s or more, a DWG write at 100 MB/s or more); the conversions' processor
time (user and system, all threads) is printed beside their wall time, as on a shared machine it spreads less.
The DXF drawing is generated once into BUILD_DIR/bench/in/ by make_drawing.py (shared with convert_bench.py);
its DWG form is made once by the program, untimed.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
runs = 1
if "--runs" in sys.argv:
    at = sys.argv.index("--runs")
    if at + 1 >= len(sys.argv):
        sys.exit("--runs needs a count")
    runs = max(1, int(sys.argv[at + 1]))
    del sys.argv[at:at + 2]
args = [a for a in sys.argv[1:] if not a.startswith("--")]
version = "ACAD2018"
if "--version" in sys.argv:
    at = sys.argv.index("--version")
    if at + 1 >= len(sys.argv):
        sys.exit("--version needs a version name (ACAD2018, ACAD2000, ...)")
    version = sys.argv[at + 1]
    args = [a for a in args if a != version]
build = os.path.abspath(args[0] if args else os.path.join(here, "..", "..", "build"))
count = args[1] if len(args) > 1 else "340000"
program = os.path.join(build, "bin", "ZevFileConverter")
work = os.path.join(build, "bench")
src = os.path.join(work, "in")
drawing = os.path.join(src, f"mixed_{count}.dxf")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

if not os.path.exists(program):
    sys.exit(f"no program at {program}: build first (tools/ka.sh test)")
os.makedirs(src, exist_ok=True)
if not os.path.exists(drawing):
    for old in os.listdir(src):
        path = os.path.join(src, old)
        if os.path.isfile(path):
            os.remove(path)
    subprocess.run([sys.executable, os.path.join(here, "make_drawing.py"), drawing, count], check=True)


def convert(source_dir, out_dir, target_version, kind):
    """One run of the program over a folder; its own wall time and peak resident memory."""
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    start = time.monotonic()
    child = subprocess.Popen([program, source_dir, out_dir, target_version, kind, "0", "1"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 3):
        print(output.strip()[-2000:])
        sys.exit(f"conversion to {target_version} {kind} failed with exit code {code}")
    return elapsed, usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime


def read_phase(source_dir, out_dir):
    """A DWG -> DXF run without audit, watched: its time and peak resident memory when the output file is opened,
    that is when the read (and the program's start) is done. The run is stopped there."""
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    start = time.monotonic()
    child = subprocess.Popen([program, source_dir, out_dir, "ACAD2018", "DXF", "0", "0"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = peak = None
    while child.poll() is None:
        if os.listdir(out_dir):
            elapsed = time.monotonic() - start
            try:
                with open(f"/proc/{child.pid}/status") as status:
                    for line in status:
                        if line.startswith("VmHWM:"):
                            peak = int(line.split()[1]) * 1024
            except OSError:
                pass
            break
        time.sleep(0.001)
    child.kill()
    child.wait()
    if elapsed is None or peak is None:
        sys.exit("the read phase was not seen: the program ended before it opened its output")
    return elapsed, peak


def only_file(folder, suffix):
    files = [f for f in os.listdir(folder) if f.lower().endswith(suffix)]
    if len(files) != 1:
        sys.exit(f"expected one {suffix} file in {folder}, found {files}")
    return os.path.join(folder, files[0])


def report(name, size, results, goal=None, peak_goal=""):
    """results: (wall, peak[, processor]) of each run."""
    mb = size / 1e6
    walls = sorted(r[0] for r in results)
    wall = walls[0] if len(walls) == 1 else statistics.median(walls)
    peak = statistics.median(r[1] for r in results)
    line = f"{name}: input {mb:.1f} MB, {wall:.2f} s: {mb / wall:.1f} MB/s"
    if len(walls) > 1:
        line += f" (median of {len(walls)}; least {walls[0]:.2f} s: {mb / walls[0]:.1f} MB/s)"
    if all(len(r) > 2 for r in results):
        cpu = statistics.median(r[2] for r in results)
        line += f"; processor {cpu:.2f} s"
    if goal:
        line += f"; goal: at least {goal} MB/s"
    print(line + f"; peak memory {peak / 1e6:.1f} MB = {peak / size:.2f} x input{peak_goal}")


# The DWG input, made once from the DXF (untimed).
dwg_in = os.path.join(work, f"dwg-in-{version}")
if not os.path.isdir(dwg_in) or not any(f.lower().endswith(".dwg") for f in os.listdir(dwg_in)):
    convert(src, dwg_in, version, "DWG")
    for f in os.listdir(dwg_in):
        if not f.lower().endswith(".dwg"):
            os.remove(os.path.join(dwg_in, f))
dwg = only_file(dwg_in, ".dwg")

results = {"write": [], "read": [], "both": [], "phase": []}
for _ in range(runs):
    if "--read-phase" not in sys.argv:
        results["write"].append(convert(src, os.path.join(work, "dwg-write"), version, "DWG"))
        results["read"].append(convert(dwg_in, os.path.join(work, "dwg-read"), "ACAD2018", "DXF"))
        results["both"].append(convert(dwg_in, os.path.join(work, "dwg-both"), version, "DWG"))
    results["phase"].append(read_phase(dwg_in, os.path.join(work, "dwg-read-phase")))
if "--read-phase" not in sys.argv:
    report(f"write {version} DWG (from DXF)", os.path.getsize(drawing), results["write"], 100)
    report(f"read {version} DWG (to DXF)", os.path.getsize(dwg), results["read"])
    report(f"read and write {version} DWG", os.path.getsize(dwg), results["both"])
# A DWG 2018 read should peak under five times its file.
report(f"read phase {version} DWG (read alone)", os.path.getsize(dwg), results["phase"], 150,
       " (goal: under 5 x)" if version == "ACAD2018" else "")
