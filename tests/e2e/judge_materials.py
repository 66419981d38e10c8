#!/usr/bin/python3
"""The materials and visual styles of the corpus drawings survive the program.

  judge_materials.py PROGRAM DWGREAD CORPUS_DIR WORK_DIR

Every drawing of CORPUS_DIR/dxf with MATERIAL or VISUALSTYLE objects in its OBJECTS section, and every one of
CORPUS_DIR/dwg in which LibreDWG's dwgread finds them, is converted, audit on, to 2018 DXF and 2018 DWG. Each
output holds every MATERIAL and VISUALSTYLE of its input, by count and by name, and its log names none of them
as carried raw (written as a proxy with the data kept as read): each is a built object after the read.
DXF is read by ezdxf, DWG by dwgread.
A drawing of our own, made here with ezdxf, holds a material of other than the default translucence with a wood
texture in its diffuse map; through 2004 DXF (where both travel in the material's round-trip record) and back to
2018 DXF it keeps the translucence (read by ezdxf) and the texture (its groups read from the file's text).
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf, no dwgread or no corpus).
"""
import collections
import os
import re
import shutil
import subprocess
import sys

import dwgread_json
import dxf_objects

SKIP = 77
KINDS = ("MATERIAL", "VISUALSTYLE")
TARGETS = [("ACAD2018", "DXF"), ("ACAD2018", "DWG")]
TRANSLUCENCE = 0.375
# Known exceptions: (input file, target, why); none.
KNOWN = []


def ezdxf_objects(path):
    """(type, name) -> [handle] of the drawing's materials and visual styles as ezdxf reads them, or None."""
    import ezdxf
    from ezdxf import recover
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        try:
            doc, _ = recover.readfile(path)
        except Exception:
            return None
    found = collections.defaultdict(list)
    for o in doc.objects.query(" ".join(KINDS)):
        # A visual style's name is its 2 group, which ezdxf calls its description.
        name = o.dxf.get("name") if o.dxftype() == "MATERIAL" else o.dxf.get("description")
        found[(o.dxftype(), name or "")].append(o.dxf.handle.upper())
    return found


def dwgread_objects(dwgread, path):
    """(type, name) -> [handle] as dwgread reads them, or None where it reads nothing."""
    doc = dwgread_json.read(dwgread, path, path + ".json")
    if doc is None:
        return None
    found = collections.defaultdict(list)
    for o in doc.get("OBJECTS", []):
        kind = o.get("object")
        if kind not in KINDS:
            continue
        name = o.get("name") if kind == "MATERIAL" else o.get("description")
        handle = o.get("handle")
        found[(kind, name or "")].append("%X" % handle[-1] if isinstance(handle, list) and handle else "?")
    return found


def convert(program, inputs, folder, version, kind):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return subprocess.run([program, inputs, folder, version, kind, "0", "1"], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)


def old_form(name):
    """A name as R13 and R14 hold it: upper case, underscores for spaces."""
    return name.upper().replace(" ", "_")


def old_dwg(path):
    with open(path, "rb") as f:
        return f.read(6) in (b"AC1012", b"AC1014")


def carried_raw(log):
    """The materials and visual styles a log names as written as proxies with their data kept as read."""
    return [line for line in log.splitlines()
            if re.match(r"(MATERIAL|VISUALSTYLE) handle [0-9A-F]+: written as ACAD_PROXY", line)]


def judge_pair(name, target, expected, got, log, old):
    """The problems of one output against its input; names of an R13 or R14 input compared in their old form,
    since a later name the file keeps beside it may come back."""
    if got is None:
        return ["%s -> %s: the output cannot be read" % (name, target)]
    if old:
        folded = collections.defaultdict(list)
        for (kind, obj), handles in got.items():
            folded[(kind, old_form(obj))] += handles
        got = folded
        expected = {(kind, old_form(obj)): handles for (kind, obj), handles in expected.items()}
    problems = ["%s -> %s: carried raw: %s" % (name, target, line) for line in carried_raw(log)]
    for (kind, obj), handles in sorted(expected.items()):
        have = len(got.get((kind, obj), []))
        if have < len(handles):
            problems.append("%s -> %s: %s \"%s\" %d in the input, %d in the output"
                            % (name, target, kind, obj, len(handles), have))
    for (kind, obj), handles in sorted(got.items()):
        if len(handles) > len(expected.get((kind, obj), [])):
            problems.append("%s -> %s: %s \"%s\" %d in the output, %d in the input"
                            % (name, target, kind, obj, len(handles), len(expected.get((kind, obj), []))))
    return problems


def corpus_inputs(corpus, dwgread, work):
    """The DXF and DWG drawings of the corpus that hold the objects, copied into two input folders."""
    folders = {}
    for kind in ("dxf", "dwg"):
        source = os.path.join(corpus, kind)
        inputs = os.path.join(work, "in-" + kind)
        shutil.rmtree(inputs, ignore_errors=True)
        os.makedirs(inputs)
        for f in sorted(os.listdir(source)):
            path = os.path.join(source, f)
            if not f.lower().endswith("." + kind) or not os.path.isfile(path):
                continue
            if kind == "dxf":
                take = dxf_objects.names_any(path, KINDS)
            else:
                shutil.copy(path, inputs)
                found = dwgread_objects(dwgread, os.path.join(inputs, f))
                os.remove(os.path.join(inputs, f))
                take = bool(found)
            if take:
                shutil.copy(path, inputs)
        folders[kind] = inputs
    return folders


def judge_corpus(program, dwgread, corpus, work):
    problems = []
    judged = 0
    folders = corpus_inputs(corpus, dwgread, work)
    for source_kind, inputs in sorted(folders.items()):
        names = sorted(os.listdir(inputs))
        if not names:
            continue
        expected = {}
        for n in names:
            path = os.path.join(inputs, n)
            expected[n] = ezdxf_objects(path) if source_kind == "dxf" else dwgread_objects(dwgread, path)
        unread = [n for n in names if expected[n] is None]
        for n in unread:  # what the outside reader cannot read in the input is not ours to judge
            print("not judged: %s, its input unread by %s" % (n, "ezdxf" if source_kind == "dxf" else "dwgread"))
        names = [n for n in names if n not in unread]
        for version, kind in TARGETS:
            target = version + kind
            out_dir = os.path.join(work, "%s-to-%s" % (source_kind, target))
            convert(program, inputs, out_dir, version, kind)
            for n in names:
                if any(n == k and target == t for k, t, _ in KNOWN):
                    continue
                out = os.path.join(out_dir, os.path.splitext(n)[0] + "." + kind.lower())
                if not os.path.exists(out):
                    problems.append("%s -> %s: no output" % (n, target))
                    continue
                log = ""
                if os.path.exists(out + ".log"):
                    with open(out + ".log", encoding="utf-8", errors="replace") as f:
                        log = f.read()
                got = ezdxf_objects(out) if kind == "DXF" else dwgread_objects(dwgread, out)
                problems += judge_pair(n, target, expected[n], got, log,
                                       source_kind == "dwg" and old_dwg(os.path.join(inputs, n)))
                judged += 1
    return judged, problems


# A wood texture in the diffuse map, as a 2018 file holds it after the map's source 2: kind 0, the two
# colours (method, factor, value) and the three real parameters.
WOOD = [("277", "0"), ("278", "2"), ("460", "1.0"), ("95", "-1023410177"), ("279", "0"), ("461", "1.0"),
        ("96", "-1040187392"), ("462", "0.25"), ("463", "0.5"), ("464", "0.75")]


def object_tags(path, kind, name):
    """The (code, value) pairs of each object of a kind named so in an ASCII DXF file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    pairs = [(lines[k].strip(), lines[k + 1].strip()) for k in range(0, len(lines) - 1, 2)]
    found = []
    for n, (code, value) in enumerate(pairs):
        if code != "0" or value != kind:
            continue
        tags = []
        for c, v in pairs[n + 1:]:
            if c == "0":
                break
            tags.append((c, v))
        if ("1", name) in tags:
            found.append(tags)
    return found


def same_value(a, b):
    try:
        return abs(float(a) - float(b)) < 1e-9
    except ValueError:
        return a == b


def judge_translucence(program, work):
    """A material of our own keeps its translucence and its diffuse texture through 2004 DXF and back to 2018
    DXF."""
    import ezdxf
    folder = os.path.join(work, "translucence")
    shutil.rmtree(folder, ignore_errors=True)
    inputs = os.path.join(folder, "in")
    os.makedirs(inputs)
    doc = ezdxf.new("R2018")
    material = doc.materials.new("Frosted")
    material.dxf.translucence = TRANSLUCENCE
    material.dxf.diffuse_map_source = 2
    doc.modelspace().add_line((0, 0), (1, 1), dxfattribs={"material_handle": material.dxf.handle})
    source = os.path.join(inputs, "frosted_2018.dxf")
    doc.saveas(source)
    # ezdxf writes no texture: its groups go in after the diffuse map's source.
    with open(source, encoding="utf-8") as f:
        text = f.read()
    at = text.find("\n 72\n2\n", text.find("\n  1\nFrosted\n"))
    if at < 0:
        return ["frosted_2018.dxf: ezdxf wrote no diffuse map source 2"]
    at += len("\n 72\n2\n")
    text = text[:at] + "".join("%s\n%s\n" % tag for tag in WOOD) + text[at:]
    with open(source, "w", encoding="utf-8") as f:
        f.write(text)
    old = os.path.join(folder, "2004")
    convert(program, inputs, old, "ACAD2004", "DXF")
    back = os.path.join(folder, "back")
    convert(program, old, back, "ACAD2018", "DXF")
    path = os.path.join(back, "frosted_2018.dxf")
    if not os.path.exists(path):
        return ["frosted_2018.dxf: no output back in 2018 DXF"]
    found = [m for m in ezdxf.readfile(path).objects.query("MATERIAL") if m.dxf.get("name") == "Frosted"]
    if len(found) != 1:
        return ["frosted_2018.dxf: %d materials \"Frosted\" back in 2018 DXF" % len(found)]
    problems = []
    value = found[0].dxf.get("translucence", 0.0)
    if abs(value - TRANSLUCENCE) > 1e-9:
        problems.append("frosted_2018.dxf: translucence %r back in 2018 DXF, %r wanted" % (value, TRANSLUCENCE))
    tags = object_tags(path, "MATERIAL", "Frosted")[0]
    if ("72", "2") not in tags:
        problems.append("frosted_2018.dxf: diffuse map source %r back in 2018 DXF, 2 wanted"
                        % [v for c, v in tags if c == "72"])
    at = next((i for i, (c, v) in enumerate(tags) if c == "277"), None)
    got = tags[at:at + len(WOOD)] if at is not None else []
    if len(got) != len(WOOD) or not all(c == wc and same_value(v, wv) for (c, v), (wc, wv) in zip(got, WOOD)):
        problems.append("frosted_2018.dxf: diffuse texture %r back in 2018 DXF, %r wanted" % (got, WOOD))
    return problems


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 1
    program, dwgread, corpus, work = sys.argv[1:]
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("SKIPPED: no ezdxf")
        return SKIP
    if not os.access(dwgread, os.X_OK):
        print("SKIPPED: no dwgread at " + dwgread)
        return SKIP
    if not all(os.path.isdir(os.path.join(corpus, k)) for k in ("dxf", "dwg")):
        print("SKIPPED: no corpus at " + corpus)
        return SKIP
    os.makedirs(work, exist_ok=True)
    judged, problems = judge_corpus(program, dwgread, corpus, work)
    problems += judge_translucence(program, work)
    for p in problems:
        print("FAILED: " + p)
    for n, t, why in KNOWN:
        print("known: %s -> %s: %s" % (n, t, why))
    if not problems:
        print("passed: the materials and visual styles of %d outputs, and a translucence and a texture through 2004 DXF,"
              " kept" % judged)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
