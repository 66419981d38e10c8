#!/usr/bin/python3
"""A drawing placed on a map: its geographic data object survives the program in every target that can hold it.
The drawing goes to 2018, 2010 and 2007 DXF and DWG (and to R12 DXF, whose log must name its loss); each output is read back by the program into 2018 DXF, which
ezdxf must open with the same geographic data as the input; the 2018 and 2010 DXF outputs are read by ezdxf
directly, and each DWG output by LibreDWG's dwgread, which must find the object with its values and no error.

  judge_geodata.py PROGRAM DRAWING DWGREAD WORK_DIR
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf or no dwgread).
"""
import json
import os
import shutil
import subprocess
import sys

TARGETS = [("ACAD2018", "DXF"), ("ACAD2018", "DWG"), ("ACAD2010", "DXF"), ("ACAD2010", "DWG"),
           ("ACAD2007", "DXF"), ("ACAD2007", "DWG")]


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


def dwgread_geodata(dwgread, path):
    """What dwgread finds of the object: its version, type, points and system; the error lines it prints."""
    out = path + ".json"
    done = subprocess.run([dwgread, "-O", "JSON", "-o", out, path], capture_output=True, text=True)
    errors = [line for line in done.stderr.splitlines() if "ERROR" in line]
    with open(out, encoding="utf-8", errors="replace") as f:
        doc = json.load(f)
    found = [o for o in doc.get("OBJECTS", []) if o.get("object") == "GEODATA"]
    if len(found) != 1:
        return None, errors
    o = found[0]
    return (o.get("class_version"), o.get("coord_type"), o.get("design_pt"), o.get("ref_pt"),
            o.get("coord_system_def")), errors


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
    expected = geodata_of(drawing)
    if expected is None:
        print("FAILED: the input has no geographic data")
        return 1
    failures = []
    for version, kind in TARGETS:
        name = version + kind
        output = convert(program, drawing, os.path.join(work, name), version, kind)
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
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print("passed: the geographic data kept in %d targets" % len(TARGETS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
