#!/usr/bin/python3
"""A drawing placed on a map: its geographic data object survives the program in every target that can hold it.
The drawing goes to 2018, 2010 and 2007 DXF and DWG (and to R12 DXF, whose log must name its loss); each output is read back by the program into 2018 DXF, which
ezdxf must open with the same geographic data as the input; the 2018 and 2010 DXF outputs are read by ezdxf
directly, and each DWG output by LibreDWG's dwgread, which must find the object with its values and no error.

Each conversion goes through the geographic module beside the program: no log may say that it was missing.
A copy of the program without that module must still keep the object, as read, and name the module in its logs.

Given a corpus folder (with dxf/ and dwg/) instead of a drawing, every drawing of it that holds a GEODATA
object is judged so: a DXF file that names one in its objects, a DWG file in which dwgread finds one. The
program must read each as a built object (its 2018 DXF output holds GEODATA, not a proxy); a DWG input's values
are those dwgread finds in it.

  judge_geodata.py PROGRAM DRAWING|CORPUS DWGREAD WORK_DIR
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf, no dwgread or no corpus).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dwgread_json  # noqa: E402
import dxf_objects  # noqa: E402

MODULE = "KaGeoData"
MISSING = "the geographic module KaGeoData is not available"

TARGETS = [("ACAD2018", "DXF"), ("ACAD2018", "DWG"), ("ACAD2010", "DXF"), ("ACAD2010", "DWG"),
           ("ACAD2007", "DXF"), ("ACAD2007", "DWG")]


def log_of(output):
    """The text of an output's log; empty when it has none."""
    log = output + ".log"
    if not os.path.exists(log):
        return ""
    with open(log, encoding="utf-8", errors="replace") as f:
        return f.read()


def convert(program, source, folder, version, kind):
    """The one drawing of source converted into folder; its path."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    inputs = folder + "-in"
    shutil.rmtree(inputs, ignore_errors=True)
    os.makedirs(inputs)
    shutil.copy(source, inputs)
    done = subprocess.run([program, inputs, folder, version, kind, "0", "1"], capture_output=True, text=True)
    outputs = [f for f in os.listdir(folder) if f.lower().endswith("." + kind.lower())]
    if done.returncode not in (0, 3) or len(outputs) != 1:  # 3: converted, with warnings
        raise RuntimeError("%s %s: no output (%s)" % (version, kind, done.stdout.strip()[-300:]))
    return os.path.join(folder, outputs[0])


def geodata_of(path):
    """The values of the model space's geographic data that every form keeps, or None."""
    import ezdxf
    g = ezdxf.readfile(path).modelspace().get_geodata()
    if g is None:
        return None
    return {
        "coordinate type": g.dxf.coordinate_type,
        "design point": tuple(round(v, 9) for v in g.dxf.design_point),
        "reference point": tuple(round(v, 9) for v in g.dxf.reference_point),
        "north": tuple(round(v, 9) for v in g.dxf.north_direction)[:2],
        "units": g.dxf.horizontal_units,
        "unit scale": round(g.dxf.horizontal_unit_scale, 12),
        "coordinate system": g.coordinate_system_definition,
        "sources": [tuple(round(c, 9) for c in v)[:2] for v in g.source_vertices],
        "targets": [tuple(round(c, 9) for c in v)[:2] for v in g.target_vertices],
        "faces": [tuple(f) for f in g.faces],
    }


def dwgread_geodata(dwgread, path, out=None):
    """What dwgread finds of the object: its version, type, points and system; the error lines it prints. Its
    JSON goes to out (beside path when not given)."""
    out = out or path + ".json"
    done = subprocess.run([dwgread, "-O", "JSON", "-o", out, path], capture_output=True, text=True)
    errors = [line for line in done.stderr.splitlines() if "ERROR" in line]
    try:
        with open(out, "rb") as f:
            doc = dwgread_json.parse(f.read().decode("utf-8", errors="replace"))
    except (OSError, ValueError):
        return None, errors
    found = [o for o in doc.get("OBJECTS", []) if o.get("object") == "GEODATA"]
    if len(found) != 1:
        return None, errors
    o = found[0]
    return (o.get("class_version"), o.get("coord_type"), o.get("design_pt"), o.get("ref_pt"),
            o.get("coord_system_def")), errors


def same_values(a, b):
    """Values equal, numbers within 1e-9 relative, lists and tuples item by item."""
    if isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
        return len(a) == len(b) and all(same_values(x, y) for x, y in zip(a, b))
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))
    return a == b


def old_dxf(path):
    """Whether a DXF file is older than 2010, where the object has its old form."""
    import ezdxf
    try:
        return ezdxf.readfile(path).dxfversion < "AC1024"
    except Exception:
        return False


def dwgread_geodata_count(dwgread, path, out):
    """How many GEODATA objects dwgread finds in a DWG file; None where it reads nothing."""
    doc = dwgread_json.read(dwgread, path, out)
    if doc is None:
        return None
    return sum(1 for o in doc.get("OBJECTS", []) if o.get("object") == "GEODATA")


def judge_drawing(program, drawing, dwgread, work):
    """The failures of one drawing that holds geographic data."""
    failures = []
    dwg = drawing.lower().endswith(".dwg")
    if dwg or old_dxf(drawing):
        # The values of a DWG input or of the old DXF form, which ezdxf does not read: what the program read,
        # checked against what dwgread finds in a DWG input.
        built = convert(program, drawing, os.path.join(work, "read"), "ACAD2018", "DXF")
        expected = geodata_of(built)
        if expected is None:
            return ["read: the 2018 DXF output holds no GEODATA object (a proxy, or lost)"]
        found = None
        if dwg:
            found, _ = dwgread_geodata(dwgread, drawing, os.path.join(work, "input.json"))
        if found is not None and not same_values(found[1:], (expected["coordinate type"], expected["design point"],
                                                             expected["reference point"],
                                                             expected["coordinate system"])):
            failures.append("read: dwgread finds %s in the input, the program %s" % (found, expected))
    else:
        expected = geodata_of(drawing)
        if expected is None:
            return ["the input has no geographic data"]
    for version, kind in TARGETS:
        name = version + kind
        output = convert(program, drawing, os.path.join(work, name), version, kind)
        if MISSING in log_of(output):
            failures.append("%s: converted without the geographic module" % name)
        if kind == "DXF" and version != "ACAD2007":  # ezdxf reads only the new form of the object
            if geodata_of(output) != expected:
                failures.append("%s read by ezdxf: %s" % (name, geodata_of(output)))
        if kind == "DWG":
            objectVersion = 3 if version == "ACAD2018" else 2 if version == "ACAD2010" else 1
            found, errors = dwgread_geodata(dwgread, output)
            wanted = (objectVersion, expected["coordinate type"], list(expected["design point"]),
                      list(expected["reference point"]), expected["coordinate system"])
            if found != wanted or errors:
                failures.append("%s read by dwgread: %s %s" % (name, found, errors[:3]))
        back = convert(program, output, os.path.join(work, name + "-back"), "ACAD2018", "DXF")
        if geodata_of(back) != expected:
            failures.append("%s read back: %s" % (name, geodata_of(back)))
    # R12 has no objects: the loss is named in the log.
    output = convert(program, drawing, os.path.join(work, "ACAD12DXF"), "ACAD12", "DXF")
    log = output + ".log"
    with open(log if os.path.exists(log) else os.devnull, encoding="utf-8", errors="replace") as f:
        if "GEODATA handle" not in f.read():
            failures.append("ACAD12DXF: the geographic data left out without a word in the log")
    return failures


def program_without_module(program, folder):
    """A copy of the program in folder with every module beside it but the geographic one; None when the
    program has no geographic module beside it to leave out."""
    home = os.path.dirname(os.path.realpath(program))
    if not os.path.exists(os.path.join(home, MODULE + ".so")):
        return None
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    # The program finds its modules and libraries beside its own file: that file is copied, the rest linked.
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy2(os.path.realpath(program), copy)
    for f in os.listdir(home):
        if ".so" in f and f != MODULE + ".so":
            os.symlink(os.path.join(home, f), os.path.join(folder, f))
    return copy


def judge_without_module(program, drawing, work):
    """The failures of the drawing converted by a program that lacks the geographic module: the object kept as
    read in an older and a newer version, and the module's absence named in each log."""
    lone = program_without_module(program, os.path.join(work, "program"))
    if lone is None:
        return ["no %s.so beside the program" % MODULE]
    failures = []
    expected = geodata_of(drawing)
    for version, kind in (("ACAD2010", "DXF"), ("ACAD2007", "DWG"), ("ACAD2018", "DWG")):
        name = version + kind
        output = convert(lone, drawing, os.path.join(work, name), version, kind)
        back = convert(program, output, os.path.join(work, name + "-back"), "ACAD2018", "DXF")
        if geodata_of(back) != expected:
            failures.append("without the module, %s read back: %s" % (name, geodata_of(back)))
        if MISSING not in log_of(output):
            failures.append("without the module, %s: its log does not name the missing module" % name)
    return failures


def corpus_drawings(corpus, dwgread, work):
    """The corpus drawings that hold geographic data, and how many drawings were looked at."""
    found = []
    looked = 0
    os.makedirs(work, exist_ok=True)
    for kind in ("dxf", "dwg"):
        folder = os.path.join(corpus, kind)
        for f in sorted(os.listdir(folder)):
            path = os.path.join(folder, f)
            if not f.lower().endswith("." + kind) or not os.path.isfile(path):
                continue
            looked += 1
            if kind == "dxf":
                take = dxf_objects.names_any(path, ["GEODATA"])
            else:
                take = bool(dwgread_geodata_count(dwgread, path, os.path.join(work, "scan.json")))
                twin = os.path.join(corpus, "dxf", os.path.splitext(f)[0] + ".dxf")
                take = take or (os.path.isfile(twin) and dxf_objects.names_any(twin, ["GEODATA"]))
            if take:
                found.append(path)
    return found, looked


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 1
    program, drawing, dwgread, work = sys.argv[1:]
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("SKIPPED: no ezdxf")
        return 77
    if not os.access(dwgread, os.X_OK):
        print("SKIPPED: no dwgread at " + dwgread)
        return 77
    if os.path.isdir(drawing) or not os.path.exists(drawing):
        corpus = drawing
        if not all(os.path.isdir(os.path.join(corpus, k)) for k in ("dxf", "dwg")):
            print("SKIPPED: no corpus at " + corpus)
            return 77
        drawings, looked = corpus_drawings(corpus, dwgread, work)
        print("%d of the %d corpus drawings hold geographic data%s" % (len(drawings), looked,
              "".join("\n  " + os.path.relpath(d, corpus) for d in drawings)))
    else:
        drawings = [drawing]
    failures = []
    if len(drawings) == 1 and drawings[0] == drawing:
        for failure in judge_without_module(program, drawing, os.path.join(work, "without-module")):
            failures.append("%s: %s" % (os.path.basename(drawing), failure))
    for d in drawings:
        name = os.path.basename(d)
        for failure in judge_drawing(program, d, dwgread, os.path.join(work, name)):
            failures.append("%s: %s" % (name, failure))
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print("passed: the geographic data of %d drawing(s) kept in %d targets" % (len(drawings), len(TARGETS)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
