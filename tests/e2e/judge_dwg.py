#!/usr/bin/python3
"""Judges the converter's DWG outputs with an outside DWG reader, LibreDWG's dwgread.

  judge_dwg.py dwg PROGRAM DWGREAD INPUT_DIR VERSION WORK_DIR [STALE_FILE]
      converts every DWG drawing of INPUT_DIR with the program, audit on, to DWG of VERSION and judges each
      output against its input, both as dwgread reads them, and against what the program holds of the drawing
      (its 2018 DXF)
  judge_dwg.py dxf PROGRAM DWGREAD INPUT_DIR WORK_DIR [STALE_FILE]
      converts every DWG drawing of INPUT_DIR to 2018 DXF and judges each output, as ezdxf reads it, against its
      input as dwgread reads it
  judge_dwg.py selftest CASE PROGRAM DWGREAD INPUT_DIR WORK_DIR
      the judge itself under test (CASE: unnamed | named | truncated)

dwgread has gaps of its own, so it is judged relatively: only what it reads in the input and not in the output
counts against us. Per output, against its input:
  opens    dwgread opens the output (exit 0, its JSON readable, within the time limit) where it opens the input;
           for DXF, ezdxf opens the output
  error    each kind of ERROR line dwgread prints for the output (numbers and addresses aside) it prints for the
           input too, or for an input of the output's version
  count    the entities per space (model, paper, blocks; parts go with their entity) and DXF type are no fewer
           than both the input (as dwgread reads it) and the program hold,
           and no more than either holds, or the log names each difference: a line "<DXFTYPE> handle <HEX>: ..."
           (or "... at offset ...", "... without a handle") per lost entity, a line that mentions a type that grew.
           By rule, not counted: what dwgread shows as UNKNOWN_ENT in the input (by handle, in both files), the
           blocks of layouts (*Model_Space, *Paper_Space*, which R12 has not), ENDBLK (the end of its BLOCK),
           erased entities of files before R13, and the parts (VERTEX, SEQEND, ATTRIB) of a POLYLINE or INSERT
           (a REPEAT of its ENDREP) where the log names one; an LWPOLYLINE of an R12 output is its POLYLINE form
  unknown  no object dwgread reads in a file of R13 or later shows as UNKNOWN_OBJ in the output, or the log names it
Exit: 0 passed, 1 failed, 77 skipped (no dwgread, no ezdxf for DXF, or no input folder).
"""
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

import dwgread_json

# The DXF judge's console lines, log, exceptions and end of a run.
from judge_conversions import LINE, R12_FORMS, finish, have_ezdxf, read_log, target_matches

SKIP = 77
DWGREAD_TIMEOUT = 30

# Known exceptions, one a line: (input file, target, what, why); file and target are shell patterns, several
# split by "|" (the target a DWG version, or "ACAD2018 DXF").
# what: "refused"       the program fails the file
#       "opens"         dwgread (ezdxf for DXF) opens the input but not the output
#       "timeout"       dwgread ends on the input but not on the output within its time limit
#       "error:K"       dwgread prints an ERROR of kind K (a part of the kind as a failing run prints it) for the
#                       output, not for the input
#       "count:T,..."   the counts of these types (DXF names) change and the log does not name it
#       "unknown:T,..." objects of these types dwgread reads in the input show as UNKNOWN_OBJ in the output
# A new exception fails the run; an entry that no longer happens is reported at the end of the run, and
# `tools/ka.sh test` lists it after the tests: remove it.
KNOWN = [
    # The drawing as the program reads it, written to DXF, against dwgread's reading of the DWG file.
    ("r1.4_entities.dwg", "ACAD2018 DXF", "count:LOAD", "the R1.4 entity that loads a shape file is read only for the "
     "shapes' file name and not kept, and the log does not name it"),
    ("r9_entities.dwg", "ACAD2018 DXF", "count:JUMP", "the R9 entity that leads the reader to another part of the "
     "file is no drawing content and is not kept, and the log does not name it"),
]

# The code of each DWG version in a file's header, as dwgread gives it.
VERSION_CODES = {"ACAD12": "AC1009", "ACAD13": "AC1012", "ACAD14": "AC1014", "ACAD2000": "AC1015", "ACAD2004": "AC1018",
                 "ACAD2007": "AC1021", "ACAD2010": "AC1024", "ACAD2013": "AC1027", "ACAD2018": "AC1032"}

# dwgread's names of entities by the DXF name the program's log uses.
DXF_NAMES = {"TABLE": "ACAD_TABLE", "PROXY_ENTITY": "ACAD_PROXY_ENTITY"}
# Where dwgread's entity mode puts an entity (R12 gives the entities of a block mode 3).
SPACES = {2: "model space", 1: "paper space"}
PARTS_SPACE = "the entities they belong to"
# Parts of an entity: their count follows the entity the log names.
PARTS = {"VERTEX": ("POLYLINE",), "SEQEND": ("POLYLINE", "INSERT"), "ATTRIB": ("INSERT",), "REPEAT": ("ENDREP",)}


def dxf_name(t):
    """dwgread's entity name as DXF names the type ("DIMENSION_LINEAR" -> "DIMENSION")."""
    for family in ("DIMENSION", "VERTEX", "POLYLINE"):
        if t.startswith(family + "_"):
            return family
    return DXF_NAMES.get(t, t)


def error_kind(line):
    """An ERROR line without its numbers, addresses and handles."""
    line = re.sub(r"(?<![\w.])/\S+", "FILE", line.strip())
    line = re.sub(r"0x[0-9A-Fa-f]+", "N", line)
    line = re.sub(r"(?<![A-Za-z_])[-+]?\d+(\.\d+)?", "N", line)
    return re.sub(r"\s+", " ", line)


class Reading:
    """What dwgread makes of one file."""

    def __init__(self):
        self.opened = False
        self.timeout = False
        self.detail = ""
        self.errors = collections.Counter()  # kinds of ERROR lines
        self.entities = []  # (type, handle or None, name of a BLOCK or vertex count of an LWPOLYLINE, space)
        self.unknown = set()  # handles of UNKNOWN_ENTs
        self.objects = {}  # handle -> type of each object that is no entity
        self.version = ""  # of the file, as dwgread names it ("AC1027")
        self.before_r13 = False


def handle_of(value):
    if isinstance(value, list) and len(value) >= 3 and all(isinstance(v, int) for v in value):
        return value[-1]
    return None


def read_dwg(dwgread, path, json_path):
    r = Reading()
    try:
        run = subprocess.run([dwgread, "-O", "JSON", "-o", json_path, path], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=DWGREAD_TIMEOUT)
    except subprocess.TimeoutExpired:
        r.timeout = True
        r.detail = "no end within %d s" % DWGREAD_TIMEOUT
        if os.path.exists(json_path):
            os.remove(json_path)
        return r
    for line in run.stderr.decode("utf-8", errors="replace").splitlines():
        if line.startswith("ERROR"):
            r.errors[error_kind(line)] += 1
    try:
        with open(json_path, "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
        data = dwgread_json.parse(text)
        objects = data["OBJECTS"]
    except (OSError, ValueError, KeyError, TypeError) as e:
        r.detail = "exit code %d, no JSON (%s)" % (run.returncode, type(e).__name__)
        return r
    finally:
        if os.path.exists(json_path):
            os.remove(json_path)
    r.opened = run.returncode == 0
    if not r.opened:
        r.detail = "exit code %d" % run.returncode
    version = str((data.get("FILEHEADER") or {}).get("version", ""))
    r.version = version
    r.before_r13 = before_r13 = not (re.fullmatch(r"AC\d{4}", version) and int(version[2:]) >= 1012)
    in_block = False  # within a block of a file before R13, whose entities dwgread lists in file order
    for o in objects:
        if not isinstance(o, dict):
            continue
        if "entity" not in o:
            if "object" in o and handle_of(o.get("handle")) is not None:
                r.objects[handle_of(o["handle"])] = o["object"]
            continue
        t, h = o["entity"], handle_of(o.get("handle"))
        if before_r13 and isinstance(o.get("type"), int) and o["type"] >= 0x80:
            continue  # an erased entity of a file before R13, which dwgread lists too
        detail = None
        if t == "BLOCK":
            # dwgread starts the entities of a file before R13 with a BLOCK of its own, of no size.
            detail = o.get("name") or ("" if o.get("size") == 0 else "(unnamed)")
        elif t == "LWPOLYLINE":
            points = o.get("points", o.get("num_points", 0))
            detail = len(points) if isinstance(points, list) else points
        space = SPACES.get(o.get("entmode"), "block")
        if before_r13:
            # dwgread puts every entity with extra flags in paper space; of those flags only 4 says so.
            in_block = t == "BLOCK" and detail != "" or in_block and t != "ENDBLK"
            space = "block" if in_block or t == "ENDBLK" else \
                "paper space" if o.get("extra_r11", 0) & 4 else "model space"
        r.entities.append((t, h, detail, space))
        if t == "UNKNOWN_ENT" and h is not None:
            r.unknown.add(h)
    return r


def is_layout_block(name):
    """A layout's block, or the nameless one dwgread shows for the entities of a file before R13."""
    return name == "" or name.upper().startswith(("*MODEL_SPACE", "*PAPER_SPACE", "$MODEL_SPACE", "$PAPER_SPACE"))


def count_entities(entities, skip_handles, forms):
    """Entities per space and DXF type, without those of the skipped handles, layout blocks and ENDBLK; where the forms
    make a light polyline a POLYLINE, it counts with its VERTEXes and SEQEND."""
    c = collections.Counter()
    for t, h, detail, space in entities:
        if t == "ENDBLK" or (h is not None and h in skip_handles):
            continue
        if t == "BLOCK" and is_layout_block(detail):
            continue
        # Parts go with the entities they belong to: the mode dwgread gives them varies with the version.
        c[(PARTS_SPACE if dxf_name(t) in PARTS else space, forms.get(dxf_name(t), dxf_name(t)))] += 1
        if t == "LWPOLYLINE" and forms.get(t) == "POLYLINE":
            c[(PARTS_SPACE, "VERTEX")] += detail or 0
            c[(PARTS_SPACE, "SEQEND")] += 1
    return c


def log_names(log_lines):
    """Lost entities the log names per DXF type, and every type word of those lines (plurals as the type)."""
    named, mentioned = collections.Counter(), set()
    for line in log_lines:
        m = re.search(r"(?<![\w$*])([\w$*]+) (?:handle [0-9A-Fa-f]+|at offset 0x[0-9A-Fa-f]+|without a handle)\b", line)
        if m:
            named[m.group(1).upper()] += 1
            for w in re.findall(r"[\w$*]+", line):
                mentioned.add(w.upper())
                if w.endswith("s") and w[:-1].isupper():
                    mentioned.add(w[:-1].upper())
    return named, mentioned


class Judge:
    def __init__(self, target):
        self.target = target
        self.inputs = set()
        self.used = set()
        self.failures = []
        self.excused = []
        self.version_errors = collections.defaultdict(set)  # kinds of error dwgread prints for inputs, by version

    def _known(self, name, what, subject):
        for i, (pfile, ptarget, pwhat, why) in enumerate(KNOWN):
            if not (target_matches(name, pfile) and target_matches(self.target, ptarget)):
                continue
            kind, _, arg = pwhat.partition(":")
            if kind != what:
                continue
            if what in ("count", "unknown") and subject not in arg.split(","):
                continue
            if what == "error" and arg not in subject:
                continue
            self.used.add(i)
            return why
        return None

    def problem(self, name, what, subject, detail):
        why = self._known(name, what, subject)
        line = "%s [%s] %s: %s" % (name, self.target, "%s:%s" % (what, subject) if subject else what, detail)
        (self.excused if why else self.failures).append(line + (" (known: %s)" % why if why else ""))

    def stale(self):
        return [k for i, k in enumerate(KNOWN) if i not in self.used and target_matches(self.target, k[1])
                and any(target_matches(name, k[0]) for name in self.inputs)]

    def compare_counts(self, name, base, jin, jout, log_lines, lost_handles):
        """Counts per DXF type of the output as dwgread reads it (jout) against what the program holds of the
        drawing (base) and what dwgread reads of the input (jin): fewer than both holds, or more than both,
        counts against us unless the log names it."""
        named, mentioned = log_names(log_lines)

        def numbers(key):
            if base is jin:
                return "in %s dwgread reads %d of the input, the output holds %d" % (key[0], jin[key], jout[key])
            return "in %s the program holds %d, dwgread reads %d of the input, %d of the output" % (
                key[0], base[key], jin[key], jout[key])
        for key in sorted(set(base) | set(jin) | set(jout)):
            t = key[1]
            low, high, b = min(base[key], jin[key]), max(base[key], jin[key]), jout[key]
            parents = PARTS.get(t, ())
            if b < low and low - b > named[t] and not any(named[p] for p in parents):
                lost = lost_handles.get(t, [])
                self.problem(name, "count", t, "%d fewer (%s), the log names %d%s" % (
                    low - b, numbers(key), named[t], "; lost: " + " ".join("%X" % h for h in lost[:8]) if lost else ""))
            elif b > high and t not in mentioned and not any(p in mentioned for p in parents):
                self.problem(name, "count", t, "%d more (%s) and the log does not mention it" % (b - high, numbers(key)))

    def compare_objects(self, name, oin, oout, log_lines):
        """Objects dwgread reads in the input and shows as UNKNOWN_OBJ in the output, per type."""
        named = {int(h, 16) for line in log_lines for h in re.findall(r"\bhandle ([0-9A-Fa-f]+)\b", line)}
        unknown = collections.defaultdict(list)
        for h, t in oin.items():
            if t != "UNKNOWN_OBJ" and oout.get(h) == "UNKNOWN_OBJ" and h not in named:
                unknown[t].append(h)
        for t in sorted(unknown):
            self.problem(name, "unknown", t, "%d read in the input show as UNKNOWN_OBJ in the output (%s)"
                         % (len(unknown[t]), " ".join("%X" % h for h in sorted(unknown[t])[:8])))

    def compare_readings(self, name, rin, rout, base_entities, log_lines):
        """The output against the input as dwgread reads both, and against what the program holds."""
        if rout.timeout and not rin.timeout:
            self.problem(name, "timeout", "", "dwgread ends on the input, not on the output: " + rout.detail)
            return False
        if rin.timeout or not rin.opened:
            return False  # nothing of dwgread's to compare with
        for kind in sorted(set(rout.errors) - set(rin.errors) - self.version_errors[VERSION_CODES.get(self.target)]):
            self.problem(name, "error", kind, "dwgread prints it %d times for the output, never for the input"
                         % rout.errors[kind])
        if not rout.opened:
            self.problem(name, "opens", "", "dwgread opens the input, not the output: " + rout.detail)
            if not rout.entities:
                return False
        if not rin.before_r13:  # dwgread numbers the table records of older files itself
            self.compare_objects(name, rin.objects, rout.objects, log_lines)
        skip = rin.unknown
        forms = R12_FORMS if self.target.split()[0] == "ACAD12" else {}
        cin, cout = count_entities(rin.entities, skip, forms), count_entities(rout.entities, skip, forms)
        base = count_entities(base_entities, skip, forms) if base_entities is not None else cin
        self.compare_counts(name, base, cin, cout, log_lines,
                            handles_lost(rin.entities + (base_entities or []), rout.entities, forms))
        return True


def handles_lost(before, after, forms):
    """Handles per DXF type of entities before that are not of that type after."""
    have = {(forms.get(dxf_name(t), dxf_name(t)), h) for t, h, *_ in after if h is not None}
    lost = collections.defaultdict(set)
    for t, h, *_ in before:
        t = forms.get(dxf_name(t), dxf_name(t))
        if h is not None and (t, h) not in have:
            lost[t].add(h)
    return {t: sorted(hs) for t, hs in lost.items()}


def environment(work):
    home, tmp, runtime = os.path.join(work, "home"), os.path.join(work, "tmp"), os.path.join(work, "runtime")
    for d in (home, tmp, runtime):
        os.makedirs(d, mode=0o700)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=runtime, TMPDIR=tmp)
    return env


def convert(program, input_dir, out_dir, version, kind, env, judge):
    """The program's outputs by input name (None for a refused one)."""
    run = subprocess.run([program, input_dir, out_dir, version, kind, "0", "1"], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    outputs = {}
    for text in run.stdout.decode("utf-8", errors="replace").splitlines():
        m = LINE.match(text)
        if not m:
            continue
        name = os.path.basename(m.group(3))
        if m.group(5).startswith("failed"):
            err = ""
            if m.group(7) and os.path.isfile(m.group(7)):
                with open(m.group(7), encoding="utf-8", errors="replace") as f:
                    err = " ".join(f.read().split())
            judge.problem(name, "refused", "", err[:160])
            outputs[name] = None
        else:
            outputs[name] = m.group(4)
    return outputs


def read_all(dwgread, jobs, json_dir):
    """dwgread's readings of (key, path) jobs, two at a time."""
    os.makedirs(json_dir, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        futures = {key: pool.submit(read_dwg, dwgread, path, os.path.join(json_dir, "%d.json" % i))
                   for i, (key, path) in enumerate(jobs)}
        return {key: f.result() for key, f in futures.items()}


def dwg_inputs(input_dir):
    return sorted(f for f in os.listdir(input_dir)
                  if f.lower().endswith(".dwg") and os.path.isfile(os.path.join(input_dir, f)))


def start(target, input_dir, work):
    """A judge of the DWG drawings of input_dir, the program's environment in a new work folder."""
    judge = Judge(target)
    shutil.rmtree(work, ignore_errors=True)
    judge.inputs.update(dwg_inputs(input_dir))
    return judge, environment(work), sorted(judge.inputs)


def run_dwg(program, dwgread, input_dir, version, work, stale_file):
    judge, env, inputs = start(version, input_dir, work)
    outputs = convert(program, input_dir, os.path.join(work, "out"), version, "DWG", env, judge)
    # What the program holds of each drawing, as it writes it straight to 2018 DXF.
    direct = convert(program, input_dir, os.path.join(work, "direct"), "ACAD2018", "DXF", env, Judge(version))
    jobs = [(("in", n), os.path.join(input_dir, n)) for n in inputs]
    jobs += [(("out", n), outputs[n]) for n in inputs if outputs.get(n) and os.path.isfile(outputs[n])]
    readings = read_all(dwgread, jobs, os.path.join(work, "json"))
    # What dwgread prints for an input of a version is its own gap there, not a fault of an output of that version.
    for n in inputs:
        judge.version_errors[readings[("in", n)].version].update(readings[("in", n)].errors)
    compared = 0
    for name in inputs:
        out = outputs.get(name)
        if name not in outputs:
            judge.problem(name, "refused", "", "no console line")
            continue
        if out is None:
            continue
        if ("out", name) not in readings:
            judge.problem(name, "refused", "", "console says done, no output")
            continue
        base = direct.get(name)
        base = dxf_entities(base) if base and os.path.isfile(base) else None
        compared += judge.compare_readings(name, readings[("in", name)], readings[("out", name)], base, read_log(out))
    print("%s DWG: %d inputs, %d compared with dwgread" % (version, len(inputs), compared))
    return finish(judge, stale_file, work)


def dxf_entities(path):
    """Entities of an ASCII DXF file's ENTITIES and BLOCKS sections as (type, handle, name of a BLOCK or vertex
    count of an LWPOLYLINE, space)."""
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", errors="replace").splitlines()
    out, section, last0, first2, current, block = [], None, None, False, None, ""
    for k in range(0, len(lines) - 1, 2):
        try:
            code = int(lines[k])
        except ValueError:
            break  # not DXF from here on: what was read so far
        value = lines[k + 1].strip()
        if code == 0:
            if current is not None:
                out.append(tuple(current))
                current = None
            last0, first2 = value, True
            if last0 == "ENDSEC":
                section = None
            elif section in ("ENTITIES", "BLOCKS"):
                space = "model space" if section == "ENTITIES" or block.upper() == "*MODEL_SPACE" else \
                    "paper space" if block.upper() == "*PAPER_SPACE" else "block"
                current = [last0, None, "" if last0 == "BLOCK" else None, space]
        elif code == 2 and first2 and last0 == "SECTION":
            section = value
            first2 = False
        elif current is not None:
            if code == 5 and current[1] is None:
                current[1] = int(value, 16)
            elif code == 2 and current[0] == "BLOCK" and not current[2]:
                current[2] = block = value
                current[3] = "block"
            elif code == 90 and current[0] == "LWPOLYLINE":
                current[2] = int(value)
            elif code == 67 and section == "ENTITIES" and value == "1":
                current[3] = "paper space"
        if code == 0 and last0 == "ENDBLK":
            block = ""
    if current is not None:
        out.append(tuple(current))
    return out


def run_dxf(program, dwgread, input_dir, work, stale_file):
    import ezdxf

    target = "ACAD2018 DXF"
    judge, env, inputs = start(target, input_dir, work)
    outputs = convert(program, input_dir, os.path.join(work, "out"), "ACAD2018", "DXF", env, judge)
    readings = read_all(dwgread, [(n, os.path.join(input_dir, n)) for n in inputs], os.path.join(work, "json"))
    compared = 0
    for name in inputs:
        out = outputs.get(name)
        if out is None:
            if name not in outputs:
                judge.problem(name, "refused", "", "no console line")
            continue
        try:
            ezdxf.readfile(out)
        except Exception as e:
            judge.problem(name, "opens", "", "ezdxf does not open the output: %s: %s" % (type(e).__name__, str(e)[:120]))
            continue
        rin = readings[name]
        if not rin.opened:
            continue
        skip, written = rin.unknown, dxf_entities(out)
        cin = count_entities(rin.entities, skip, {})
        judge.compare_counts(name, cin, cin, count_entities(written, skip, {}), read_log(out),
                             handles_lost(rin.entities, written, {}))
        compared += 1
    print("%s: %d inputs, %d compared with dwgread's reading of the input" % (target, len(inputs), compared))
    return finish(judge, stale_file, work)


# The judge itself under test, case: (drawing judged, output of the drawing, log line per LINE of the drawing,
# whether the judge must fail the LINEs); the output is the program's 2000 DWG, "half" its first half.
SELFTESTS = {
    "unnamed": ("2000_Line.dwg", "2000_Arc.dwg", None, True),
    "named": ("2000_Line.dwg", "2000_Arc.dwg", "LINE handle {handle:X}: left out for the test", False),
    "truncated": ("2000_Line.dwg", "half", None, True),
}


def selftest(case, program, dwgread, input_dir, work):
    drawing, other, log_line, must_fail = SELFTESTS[case]
    judge, env, _ = start("ACAD2000", input_dir, work)
    outputs = convert(program, input_dir, os.path.join(work, "out"), "ACAD2000", "DWG", env, judge)
    out = outputs.get(drawing if other == "half" else other)
    if not out:
        print("the program did not convert %s" % (drawing if other == "half" else other))
        return 1
    if other == "half":
        with open(out, "rb") as f:
            data = f.read()
        with open(out, "wb") as f:
            f.write(data[:len(data) // 2])
    readings = read_all(dwgread, [("in", os.path.join(input_dir, drawing)), ("out", out)], os.path.join(work, "json"))
    log = [log_line.format(handle=h) for t, h, *_ in readings["in"].entities if t == "LINE"] if log_line else []
    judge.compare_readings(drawing, readings["in"], readings["out"], None, log)
    failed = [line for line in judge.failures if other == "half" or "count:LINE" in line]
    print("\n".join(judge.failures) or "no problems")
    shutil.rmtree(work, ignore_errors=True)
    if bool(failed) != must_fail:
        print("the judge %s" % ("passed the lost LINEs" if must_fail else "failed LINEs the log names"))
        return 1
    return 0


def main(argv):
    mode = argv[1] if len(argv) > 1 else ""
    if mode == "dwg" and len(argv) in (7, 8):
        program, dwgread, input_dir, version, work = argv[2:7]
    elif mode == "dxf" and len(argv) in (6, 7):
        program, dwgread, input_dir, work = argv[2:6]
    elif mode == "selftest" and len(argv) == 7 and argv[2] in SELFTESTS:
        program, dwgread, input_dir, work = argv[3:7]
    else:
        print(__doc__)
        return 2
    if not os.path.isdir(input_dir):
        print("SKIPPED: no drawings at %s" % input_dir)
        return SKIP
    if not (os.path.isfile(dwgread) and os.access(dwgread, os.X_OK)):
        print("SKIPPED: no dwgread at %s" % dwgread)
        return SKIP
    if mode == "selftest":
        return selftest(argv[2], program, dwgread, input_dir, os.path.abspath(work))
    if mode == "dwg":
        return run_dwg(program, dwgread, input_dir, version, os.path.abspath(work), argv[7] if len(argv) == 8 else None)
    if not have_ezdxf():
        print("SKIPPED: %s has no ezdxf (Debian package python3-ezdxf)" % sys.executable)
        return SKIP
    return run_dxf(program, dwgread, input_dir, os.path.abspath(work), argv[6] if len(argv) == 7 else None)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
