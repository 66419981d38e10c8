#!/usr/bin/python3
"""The layer states and layer filters of a drawing survive the program.

  judge_layer_states.py PROGRAM DWGREAD FIXTURE CORPUS_DIR WORK_DIR

FIXTURE (drawings/layer_states_2018.dxf, made by drawings/make_layer_states_2018.py) holds two layer states and
three layer filters in the extension dictionary of its LAYER table, as AutoCAD saves them. It is converted, audit
on, to 2018 DXF, 2018 DWG and 2000 DXF. Each output holds, in the same places, every layer state by name with the
layers of its entries, every filter of the old form ("ACAD_LAYERFILTERS") by name and every filter of the newer
form ("ACLYDICTIONARY", nested ones too) by name with the layers of a group; nothing more; and its log names none
of them. DXF is read by ezdxf, DWG by LibreDWG's dwgread. Every drawing of CORPUS_DIR/dxf and CORPUS_DIR/dwg that
holds any layer state or filter is judged the same way.
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf, no dwgread, no fixture).
"""
import os
import re
import shutil
import subprocess
import sys

import dwgread_json

SKIP = 77
TARGETS = [("ACAD2018", "DXF"), ("ACAD2018", "DWG"), ("ACAD2000", "DXF")]
STATES = "ACAD_LAYERSTATES"
OLD_FILTERS = "ACAD_LAYERFILTERS"
FILTERS = "ACLYDICTIONARY"
# What a version cannot hold, named in the log as it must be: a problem such a line matches is shown, not
# failed; one that no longer happens fails, so its line goes. A 2000 DXF has no group 440, the transparency of
# a layer in a layer state.
KNOWN = [
    (re.compile(r"^layer_states_2018\.dxf -> ACAD2000DXF: the log says: XRECORD handle [0-9A-F]+: layer state, "
                r"its layers' transparency left out, DXF AC1015 cannot hold it$"),
     "2000 DXF: the layers' transparency of a layer state, named"),
]
# Words of a log line that speaks of a layer state or filter.
LOG_WORDS = re.compile(r"ACAD_LAYERSTATES|ACAD_LAYERFILTERS|ACLYDICTIONARY|layer state|layer filter", re.I)


def upper_keys(items):
    return {str(k).upper(): v for k, v in items}


def facts(dictionaries, records, layer_name, handles=None):
    """What a drawing holds, read through three callables of the reader:
    dictionaries(handle) -> {key: handle} of the LAYER table's (None) or an object's extension dictionary,
    records(handle) -> [(code, value)] of an XRECORD, or the type of another object ("none" for no object),
    layer_name(handle) -> the name of a layer, or "?".
    The result: sorted (kind, name, detail) rows; handles, when given, gets the handles of their objects and
    dictionaries."""
    rows = []
    seen = handles if handles is not None else set()
    xdict = upper_keys(dictionaries(None).items())
    seen.update(xdict[k] for k in (STATES, OLD_FILTERS, FILTERS) if k in xdict)
    if STATES in xdict:
        for key, handle in sorted(dictionaries(xdict[STATES]).items()):
            seen.add(handle)
            tags = records(handle)
            if isinstance(tags, str):
                rows.append(("layer state", key, "a %s, not an XRECORD" % tags))
                continue
            rows.append(("layer state", key, ",".join(sorted(layer_name(v) for c, v in tags if c == 330))))
    if OLD_FILTERS in xdict:
        for key, handle in sorted(dictionaries(xdict[OLD_FILTERS]).items()):
            seen.add(handle)
            tags = records(handle)
            if isinstance(tags, str):
                rows.append(("old layer filter", key, "a %s, not an XRECORD" % tags))
                continue
            rows.append(("old layer filter", key, "named %s" % [v for c, v in tags if c == 1][:1]))

    def newer(owner, path, depth):
        if depth > 8 or FILTERS not in owner:
            return
        seen.add(owner[FILTERS])
        for handle in dictionaries(owner[FILTERS]).values():
            seen.add(handle)
            tags = records(handle)
            if isinstance(tags, str):
                rows.append(("layer filter", path + "?", "a %s, not an XRECORD" % tags))
                continue
            name = path + next((str(v) for c, v in tags if c == 300), "?")
            kind = next((str(v) for c, v in tags if c == 1), "?")
            layers = sorted(layer_name(v) for c, v in tags if c == 330)
            rows.append(("layer filter", name, "%s %s" % (kind, ",".join(layers))))
            newer(upper_keys(dictionaries(("xdict", handle)).items()), name + "/", depth + 1)

    newer(xdict, "", 0)
    return sorted(rows)


def ezdxf_facts(path, handles=None):
    """The rows of a DXF file as ezdxf reads it, or None; handles gets their objects' handles, in hex."""
    import ezdxf
    from ezdxf import recover
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        try:
            doc, _ = recover.readfile(path)
        except Exception:
            return None
    db = doc.entitydb

    def extension(owner):
        if owner is not None and owner.has_extension_dict:
            return owner.get_extension_dict().dictionary
        return None

    def dictionaries(handle):
        if handle is None:
            d = extension(doc.layers.head)
        elif isinstance(handle, tuple):
            d = extension(db.get(handle[1]))
        else:
            d = db.get(handle)
        if d is None or d.dxftype() != "DICTIONARY":
            return {}
        return {k: (v if isinstance(v, str) else v.dxf.handle) for k, v in d.items()}

    def records(handle):
        o = db.get(handle)
        if o is None or o.dxftype() != "XRECORD":
            return "none" if o is None else o.dxftype()
        return [(t.code, t.value) for t in o.tags]

    def layer_name(handle):
        o = db.get(handle)
        return o.dxf.name if o is not None and o.dxftype() == "LAYER" else "?"

    seen = set()
    rows = facts(dictionaries, records, layer_name, seen)
    if handles is not None:
        handles.update(h.upper() for h in seen if isinstance(h, str))
    return rows


def dwgread_facts(dwgread, path, handles=None):
    """The rows of a DWG file as dwgread reads it, or None; handles gets their objects' handles, in hex."""
    doc = dwgread_json.read(dwgread, path, path + ".json")
    if doc is None:
        return None
    by_handle = {}
    for o in doc.get("OBJECTS", []):
        h = o.get("handle")
        if isinstance(h, list) and h:
            by_handle[h[-1]] = o
    control = next((o for o in doc.get("OBJECTS", []) if o.get("object") == "LAYER_CONTROL"), None)

    def ref(value):
        return value[-1] if isinstance(value, list) and value else value

    def dictionaries(handle):
        if handle is None:
            handle = ref(control.get("xdicobjhandle")) if control else None
        elif isinstance(handle, tuple):
            owner = by_handle.get(handle[1])
            handle = ref(owner.get("xdicobjhandle")) if owner else None
        d = by_handle.get(handle)
        if not d or d.get("object") != "DICTIONARY":
            return {}
        return {k: ref(v) for k, v in (d.get("items") or {}).items()}

    def records(handle):
        o = by_handle.get(handle)
        if not o or o.get("object") != "XRECORD":
            return str(o.get("object") or o.get("entity") or "?") if o else "none"
        return [(pair[0], ref(pair[1])) for pair in o.get("xdata") or [] if isinstance(pair, list) and len(pair) == 2]

    def layer_name(handle):
        o = by_handle.get(handle)
        return o.get("name", "?") if o and o.get("object") == "LAYER" else "?"

    seen = set()
    rows = facts(dictionaries, records, layer_name, seen)
    if handles is not None:
        handles.update("%X" % h for h in seen if isinstance(h, int))
    return rows


def read(dwgread, path):
    return dwgread_facts(dwgread, path) if path.lower().endswith(".dwg") else ezdxf_facts(path)


def convert(program, source, folder, version, kind):
    """The drawing converted alone into folder: (output path, log text)."""
    shutil.rmtree(folder, ignore_errors=True)
    inputs = folder + "-in"
    shutil.rmtree(inputs, ignore_errors=True)
    os.makedirs(folder)
    os.makedirs(inputs)
    shutil.copy(source, inputs)
    subprocess.run([program, inputs, folder, version, kind, "0", "1"], capture_output=True, text=True,
                   stdin=subprocess.DEVNULL)
    out = os.path.join(folder, os.path.splitext(os.path.basename(source))[0] + "." + kind.lower())
    log = ""
    if os.path.exists(out + ".log"):
        with open(out + ".log", encoding="utf-8", errors="replace") as f:
            log = f.read()
    return out, log


def judge(program, dwgread, source, expected, handles, work):
    """The problems of one drawing's outputs; handles: those of the input's layer-state and filter objects."""
    problems = []
    name = os.path.basename(source)
    for version, kind in TARGETS:
        target = version + kind
        out, log = convert(program, source, os.path.join(work, "%s-to-%s" % (name, target)), version, kind)
        if not os.path.exists(out):
            problems.append("%s -> %s: no output" % (name, target))
            continue
        got = read(dwgread, out)
        if got is None:
            problems.append("%s -> %s: the output cannot be read" % (name, target))
            continue
        for row in expected:
            if row not in got:
                problems.append("%s -> %s: lost %s \"%s\" (%s)" % (name, target, row[0], row[1], row[2]))
        for row in got:
            if row not in expected:
                problems.append("%s -> %s: %s \"%s\" (%s) not in the input" % (name, target, row[0], row[1], row[2]))
        names = [re.escape(row[1].split("/")[-1]) for row in expected if row[1].split("/")[-1] not in ("", "?")]
        named = re.compile("|".join(names)) if names else None
        for line in log.splitlines():
            if (LOG_WORDS.search(line) or any(h in handles for h in re.findall(r"handle ([0-9A-F]+)\b", line))
                    or (named and named.search(line) and "XRECORD" in line.upper())):
                problems.append("%s -> %s: the log says: %s" % (name, target, line.strip()))
    return problems


def corpus_drawings(dwgread, corpus, work):
    """(path, rows, handles) of the corpus drawings holding any layer state or filter."""
    found = []
    scratch = os.path.join(work, "corpus-scan")
    os.makedirs(scratch, exist_ok=True)
    for kind in ("dxf", "dwg"):
        folder = os.path.join(corpus, kind)
        if not os.path.isdir(folder):
            continue
        for f in sorted(os.listdir(folder)):
            path = os.path.join(folder, f)
            if not f.lower().endswith("." + kind) or not os.path.isfile(path):
                continue
            if kind == "dxf":
                with open(path, "rb") as h:
                    data = h.read()
                if not any(w in data for w in (STATES.encode(), OLD_FILTERS.encode(), FILTERS.encode(), b"AcLyDictionary")):
                    continue
                handles = set()
                rows = ezdxf_facts(path, handles)
            else:
                copy = os.path.join(scratch, f)
                shutil.copy(path, copy)
                handles = set()
                rows = dwgread_facts(dwgread, copy, handles)
                os.remove(copy)
            if rows:
                found.append((path, rows, handles))
    return found


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 1
    program, dwgread, fixture, corpus, work = sys.argv[1:]
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("SKIPPED: no ezdxf")
        return SKIP
    if not os.access(dwgread, os.X_OK):
        print("SKIPPED: no dwgread at " + dwgread)
        return SKIP
    if not os.path.isfile(fixture):
        print("SKIPPED: no drawing at " + fixture)
        return SKIP
    os.makedirs(work, exist_ok=True)
    handles = set()
    expected = ezdxf_facts(fixture, handles)
    kinds = [row[0] for row in expected or []]
    if kinds.count("layer state") != 2 or kinds.count("old layer filter") != 1 or kinds.count("layer filter") != 2:
        print("FAILED: %s holds %r, not the two layer states and three filters it is made with" % (fixture, expected))
        return 1
    problems = judge(program, dwgread, fixture, expected, handles, work)
    judged = [fixture]
    if os.path.isdir(corpus):
        held = corpus_drawings(dwgread, corpus, work)
        if not held:
            print("no corpus drawing holds a layer state or a layer filter")
        for path, rows, held_handles in held:
            print("corpus: %s holds %d layer states and filters" % (os.path.basename(path), len(rows)))
            problems += judge(program, dwgread, path, rows, held_handles, work)
            judged.append(path)
    else:
        print("no corpus at " + corpus)
    used = set()
    failed = []
    for p in problems:
        known = [i for i, (pattern, _) in enumerate(KNOWN) if pattern.search(p)]
        if known:
            used.update(known)
            print("KNOWN (%s): %s" % (KNOWN[known[0]][1], p))
        else:
            failed.append(p)
    for i, (_, why) in enumerate(KNOWN):
        if i not in used:
            failed.append("known exception no longer happens, take it out: " + why)
    problems = failed
    for p in problems:
        print("FAILED: " + p)
    if not problems:
        print("passed: the layer states and filters of %d drawings kept in %s, with %d losses a version cannot help named" %
              (len(judged), ", ".join(v + " " + k for v, k in TARGETS), len(used)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
