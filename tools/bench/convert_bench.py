#!/usr/bin/env python3
"""Times one conversion by the program (read + audit + write, 2018 ASCII DXF) and reports MB/s and
peak memory against the input size.

usage: convert_bench.py [--small-only] [BUILD_DIR] [ENTITY_COUNT]
The drawing is generated once into BUILD_DIR/bench/in/ by make_drawing.py, before any timing (and reused
after); so is a drawing of 100 entities
(BUILD_DIR/bench/small/), whose conversion time is reported after (the least and the median of 20 runs).
--small-only times the small drawing alone.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

small_only = "--small-only" in sys.argv
if small_only:
    sys.argv.remove("--small-only")

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build"))
count = sys.argv[2] if len(sys.argv) > 2 else "340000"
program = os.path.join(build, "bin", "ZevFileConverter")
work = os.path.join(build, "bench")
src = os.path.join(work, "in")
dst = os.path.join(work, "out")
drawing = os.path.join(src, f"mixed_{count}.dxf")

if not os.path.exists(program):
    sys.exit(f"no program at {program}: build first (tools/ka.sh test)")


def run_measured(args, env):
    """Runs the program once; gives its exit code, output, wall time and its own resource use (not that of
    earlier children such as the drawing generator, whose time and peak memory RUSAGE_CHILDREN would add)."""
    with tempfile.TemporaryFile(mode="w+") as out:
        start = time.monotonic()
        process = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT, text=True)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        return process.returncode, out.read(), elapsed, usage


def time_large_drawing():
    # The drawing is made (or reused) before anything is timed: only the conversion is measured.
    os.makedirs(src, exist_ok=True)
    if not os.path.exists(drawing):
        for old in os.listdir(src):
            os.remove(os.path.join(src, old))
        subprocess.run([sys.executable, os.path.join(here, "make_drawing.py"), drawing, count], check=True)
    shutil.rmtree(dst, ignore_errors=True)
    os.makedirs(dst)

    size = os.path.getsize(drawing)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    code, output, elapsed, usage = run_measured([program, src, dst, "ACAD2018", "DXF", "0", "1"], env)
    peak = usage.ru_maxrss * 1024
    print(output.strip()[-2000:])
    # 3: converted, with warnings in its log (the generated drawing brings no layout dictionaries).
    if code not in (0, 3):
        sys.exit(f"conversion failed with exit code {code}")
    mb = size / 1e6
    print(f"input {mb:.1f} MB, {elapsed:.2f} s: {mb / elapsed:.1f} MB/s; peak memory {peak / 1e6:.1f} MB "
          f"= {peak / size:.2f} x input")
    # On a busy machine the wall time says little: the processor time of the program is steadier.
    cpu = usage.ru_utime + usage.ru_stime
    print(f"processor time {cpu:.2f} s ({usage.ru_utime:.2f} user): {mb / cpu:.1f} MB/s of processor time")


if not small_only:
    time_large_drawing()

# A drawing of a few kB: what a user waits for on each small file, the program's start and end included.
small_src = os.path.join(work, "small")
small_dst = os.path.join(work, "small-out")
small = os.path.join(small_src, "mixed_100.dxf")
os.makedirs(small_src, exist_ok=True)
if not os.path.exists(small):
    subprocess.run([sys.executable, os.path.join(here, "make_drawing.py"), small, "100"], check=True)
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
# One run says little on a busy machine: the least time is what the program needs, the median what it takes.
walls = []
cpus = []
for _ in range(20):
    shutil.rmtree(small_dst, ignore_errors=True)
    os.makedirs(small_dst)
    code, _, elapsed, usage = run_measured([program, small_src, small_dst, "ACAD2018", "DXF", "0", "1"], env)
    if code not in (0, 3):
        sys.exit(f"conversion of the small drawing failed with exit code {code}")
    walls.append(elapsed)
    cpus.append(usage.ru_utime + usage.ru_stime)
print(f"small drawing ({os.path.getsize(small) / 1e3:.1f} kB), 20 runs: {min(walls) * 1000:.0f} ms wall at least, "
      f"{statistics.median(walls) * 1000:.0f} median; {min(cpus) * 1000:.0f} ms processor time at least, "
      f"{statistics.median(cpus) * 1000:.0f} median")
