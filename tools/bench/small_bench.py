#!/usr/bin/env python3
"""A small drawing's whole run (the program started, one DXF converted to 2018 DXF with audit, the program
ended) beside its start-up: the same program on an empty folder (started, initialised, ended, nothing read).

usage: small_bench.py [BUILD_DIR] [DXF_FILE] [--runs N] [--no-callgrind] [--before BEFORE_BUILD_DIR]
--before: the same runs of another build (the one before a change), interleaved with this build's, each figure
printed for both.
DXF_FILE: default /work/shared/corpus/dxf/ezdxf_POLI-ALL210_12.DXF (25 kB), else a generated drawing of
100 entities. It is copied under BUILD_DIR/bench/, never converted where it lies.
Prints, interleaved over N runs (default 10): the least and median wall and processor time of each, its page
faults, the dynamic linker's symbol lookups (LD_DEBUG=statistics) and the libraries initialised, with any of Qt
(LD_DEBUG=files); then,
under valgrind --tool=callgrind if present, the instructions of one run of each, split into the loader's
start, opening the modules' libraries when first asked for, the core's start and end, and the conversion proper: the
instruction counts hold on a busy machine, where the times do not.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
runs = 10
if "--runs" in sys.argv:
    at = sys.argv.index("--runs")
    runs = int(sys.argv[at + 1])
    del sys.argv[at:at + 2]
before_build = None
if "--before" in sys.argv:
    at = sys.argv.index("--before")
    before_build = os.path.abspath(sys.argv[at + 1])
    del sys.argv[at:at + 2]
use_callgrind = "--no-callgrind" not in sys.argv and shutil.which("valgrind") and shutil.which("callgrind_annotate")
args = [a for a in sys.argv[1:] if not a.startswith("--")]
build = os.path.abspath(args[0] if args else os.path.join(here, "..", "..", "build"))
program = os.path.join(build, "bin", "ZevFileConverter")
before_program = os.path.join(before_build, "bin", "ZevFileConverter") if before_build else None
for needed in filter(None, (program, before_program)):
    if not os.path.exists(needed):
        sys.exit(f"no program at {needed}: build first (tools/ka.sh test)")

work = os.path.join(build, "bench", "startup")
src, dst, empty = (os.path.join(work, name) for name in ("in", "out", "empty"))
shutil.rmtree(work, ignore_errors=True)
for folder in (src, dst, empty):
    os.makedirs(folder)
given = args[1] if len(args) > 1 else "/work/shared/corpus/dxf/ezdxf_POLI-ALL210_12.DXF"
if os.path.exists(given):
    shutil.copy(given, src)
else:
    subprocess.run([sys.executable, os.path.join(here, "make_drawing.py"), os.path.join(src, "mixed_100.dxf"), "100"],
                   check=True)
drawing = os.path.join(src, os.listdir(src)[0])
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
small_run = [program, src, dst, "ACAD2018", "DXF", "0", "1"]
start_run = [program, empty, dst, "ACAD2018", "DXF", "0", "1"]
# Each build's runs by name: "small" and "start" of this build, "small before" and "start before" of the other.
commands = {"small": small_run, "start": start_run}
if before_program:
    commands["small before"] = [before_program, *small_run[1:]]
    commands["start before"] = [before_program, *start_run[1:]]


def peak_runner():
    """peak_run.cpp compiled beside the benchmark's files (again when its source is newer): a child forked straight
    from Python would count the interpreter's pages in its peak."""
    binary = os.path.join(build, "bench", "tools", "peak_run")
    source = os.path.join(here, "peak_run.cpp")
    if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
        os.makedirs(os.path.dirname(binary), exist_ok=True)
        compiler = os.environ.get("CXX") or shutil.which("c++") or "g++"
        subprocess.run([compiler, "-O2", "-std=c++20", "-o", binary, source], check=True)
    return binary


runner = peak_runner()


def run_measured(command):
    """Exit code, wall time, and the processor time, peak and page faults of this child alone."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile(mode="r") as result:
        start = time.monotonic()
        subprocess.run([runner, result.name, *command], env=env, stdout=out, stderr=subprocess.STDOUT)
        elapsed = time.monotonic() - start
        code, user, system, peak, minor = result.read().split()
        return int(code), elapsed, float(user) + float(system), int(peak), int(minor)


def loaded_libraries(command):
    """The shared objects one run initialises (the modules opened on request included) and those of Qt among
    them: a command line should load none of Qt."""
    result = subprocess.run(command, env=dict(env, LD_DEBUG="files"), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, errors="replace")
    names = re.findall(r"calling init: (\S+)", result.stderr)
    return len(names), [os.path.basename(name) for name in names if "libQt" in name]


def symbol_lookups(command):
    """The symbols the dynamic linker looked up by name in one run, the modules' included."""
    result = subprocess.run(command, env=dict(env, LD_DEBUG="statistics"), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, errors="replace")
    found = re.findall(r"final number of relocations:\s*(\d+)", result.stderr)
    return int(found[-1]) if found else None


walls = {name: [] for name in commands}
cpus = {name: [] for name in commands}
peaks = {}
faults = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():
        code, wall, cpu, peak, minor = run_measured(command)
        # The small run converts (0, or 3 with warnings); the empty folder is refused (1) after the start.
        if name.startswith("small") and code not in (0, 3):
            sys.exit(f"the conversion of {drawing} by {command[0]} failed with exit code {code}")
        walls[name].append(wall)
        cpus[name].append(cpu)
        faults[name].append(minor)
        peaks[name] = max(peaks.get(name, 0), peak)

print(f"drawing {os.path.basename(drawing)}, {os.path.getsize(drawing) / 1e3:.1f} kB; {runs} interleaved runs each"
      + (f"; before: {before_build}" if before_build else ""))
labels = {"small": "whole run", "start": "start-up alone (empty folder)", "small before": "whole run, before",
          "start before": "start-up alone, before"}
for name in sorted(commands, key=lambda name: (not name.startswith("small"), name)):
    print(f"  {labels[name]:32}: wall {min(walls[name]) * 1000:6.1f} ms least, {statistics.median(walls[name]) * 1000:6.1f} "
          f"median; processor {min(cpus[name]) * 1000:6.1f} ms least, {statistics.median(cpus[name]) * 1000:6.1f} "
          f"median; peak {peaks[name] / 1024:.1f} MiB{' (fixed memory of a run; goal: at most 8)' if name == 'small' else ''}")
    lookups = symbol_lookups(commands[name])
    libraries, qt = loaded_libraries(commands[name])
    print(f"  {'':32}  page faults {statistics.median(faults[name]):.0f} median; symbol lookups "
          f"{lookups if lookups is not None else '-'}; {libraries} libraries initialised, "
          f"{'Qt: ' + ' '.join(qt) if qt else 'none of Qt'}")
for suffix in ("", " before") if before_build else ("",):
    share = statistics.median(cpus["start" + suffix]) / max(statistics.median(cpus["small" + suffix]), 1e-9)
    print(f"  start-up share of the processor time (medians){',' + suffix if suffix else ''}: {share * 100:.0f} %")
if before_build:
    faster = sum(after < earlier for after, earlier in zip(cpus["small"], cpus["small before"]))
    print(f"  whole run, processor time after / before (medians): "
          f"{statistics.median(cpus['small']) / max(statistics.median(cpus['small before']), 1e-9):.2f}; "
          f"the build after took less in {faster} of {runs} pairs")

if not use_callgrind:
    sys.exit(0)

# Inclusive instructions of the functions that mark the phases of a run.
phases = {
    "loader's start (relocating the program's libraries)": r"rtld\.c:_dl_start ",
    "opening modules' libraries when first asked for": r"dlopen\.c:dlopen@@",
    "core start (CConvertor::init)": r":CConvertor::init\(\)",
    "core end (CConvertor::uninit)": r":CConvertor::uninit\(\)",
    "conversion (CConvertor::convertFile)": r":CConvertor::convertFile\(",
}


def instructions(command):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + command, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    total = 0
    found = {}
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+)\s+\([\s\d.]+%\)\s+(.*)", line)
        if not match:
            continue
        count = int(match.group(1).replace(",", ""))
        if match.group(2).startswith("PROGRAM TOTALS"):
            total = count
        for name, pattern in phases.items():
            if re.search(pattern, match.group(2)):
                found[name] = max(found.get(name, 0), count)
    return total, found


for suffix in ("", " before") if before_build else ("",):
    small_total, small_phases = instructions(commands["small" + suffix])
    start_total, _ = instructions(commands["start" + suffix])
    # The modules' libraries are opened inside the conversion, on the first read.
    modules = small_phases.get("opening modules' libraries when first asked for", 0)
    conversion = small_phases.get("conversion (CConvertor::convertFile)", 0) - modules
    print(f"instructions{suffix} (callgrind, one run each): whole run {small_total / 1e6:.2f} M; start-up alone "
          f"{start_total / 1e6:.2f} M")
    for name, count in small_phases.items():
        print(f"  {name:54}: {count / 1e6:6.2f} M")
    print(f"  conversion proper (without opening the modules)       : {conversion / 1e6:6.2f} M; start-up and end: "
          f"{(small_total - conversion) / 1e6:.2f} M = {(small_total - conversion) * 100 / max(small_total, 1):.0f} % "
          f"of the run")
