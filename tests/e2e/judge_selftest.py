#!/usr/bin/python3
"""The judge itself under test: one entity is cut out of a real output of the program, and the judge must
fail it unless the output's log names the loss.

  judge_selftest.py CASE PROGRAM DRAWING WORK_DIR      CASE: unnamed | named | wrong-type | kept-table
Exit: 0 the judge did what the case asks, 1 it did not, 77 skipped (no ezdxf).
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
JUDGE = os.path.join(HERE, "judge_conversions.py")

# case: (log line for the cut entity or None, the judge's exit code it must give, the type cut first)
CASES = {
    "unnamed": (None, 1, "LINE"),
    "named": ("{type} handle {handle}: left out for the test", 0, "LINE"),
    "wrong-type": ("CIRCLE handle {handle}: left out for the test", 1, "LINE"),
    # A table every 2018 file holds fails the judge even when the log names its loss.
    "kept-table": ("{type} handle {handle}: left out for the test", 1, "ACAD_TABLE"),
}


def convert(program, drawing, work):
    src, out, home = (os.path.join(work, d) for d in ("in", "out", "home"))
    for d in (src, home):
        os.makedirs(d)
    shutil.copy(drawing, src)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home)
    run = subprocess.run([program, src, out, "ACAD2018", "DXF", "0", "1"], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    result = os.path.join(out, os.path.basename(drawing))
    if run.returncode not in (0, 3) or not os.path.isfile(result):
        sys.exit("the program did not convert %s (exit %d):\n%s" % (drawing, run.returncode, run.stdout.decode()))
    return result


def cut_first_entity(path, prefer):
    """Removes the first entity of type `prefer` (or else the first entity) of the ENTITIES section; returns its
    type and handle."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().splitlines(keepends=True)
    pairs = [(lines[i].strip(), lines[i + 1].rstrip("\r\n")) for i in range(0, len(lines) - 1, 2)]
    start = next(i for i, p in enumerate(pairs) if p == ("2", "ENTITIES") and pairs[i - 1] == ("0", "SECTION")) + 1
    end = next(i for i in range(start, len(pairs)) if pairs[i] == ("0", "ENDSEC"))
    firsts = [i for i in range(start, end) if pairs[i][0] == "0"]
    first = next((i for i in firsts if pairs[i][1] == prefer), firsts[0])
    after = next((i for i in range(first + 1, len(pairs)) if pairs[i][0] == "0"))
    handle = next(v for c, v in pairs[first:after] if c == "5")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.writelines(lines[: 2 * first] + lines[2 * after:])
    return pairs[first][1], handle


def main(argv):
    if len(argv) != 5 or argv[1] not in CASES:
        print(__doc__)
        return 2
    case, program, drawing, work = argv[1:]
    log_line, want, prefer = CASES[case]
    if not os.path.isfile(drawing):
        print("SKIPPED: %s is not there" % drawing)
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    output = convert(program, drawing, work)
    dxftype, handle = cut_first_entity(output, prefer)
    if dxftype != prefer:
        print("%s: no %s in %s to cut" % (case, prefer, drawing))
        return 1
    if log_line:
        with open(output + ".log", "a", encoding="utf-8") as f:
            f.write(log_line.format(type=dxftype, handle=handle) + "\n")
    run = subprocess.run([sys.executable, JUDGE, "pair", drawing, output, "ACAD2018 DXF"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    print(run.stdout.decode())
    if run.returncode == 77:
        return 77
    print("%s: cut %s handle %s; the judge ends %d, the case wants %d" % (case, dxftype, handle, run.returncode, want))
    if run.returncode != want or (want == 1 and "count:%s:" % dxftype not in run.stdout.decode()):
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
