#!/usr/bin/python3
"""Judges what the library's wblock and insert made of drawings: for each NAME of the folder OUT, written by the
wblock corpus test,
  NAME.wblock.dxf   the whole drawing wblocked, 2018 DXF: ezdxf opens it, its audit finds nothing it does not find
                    in the original, and every layout (by name) and every named block holds the entities per type of
                    the original (less the arrow blocks ezdxf makes as it reads R13 and R14); anonymous blocks are
                    compared as a whole, block by block whatever their names
  NAME.wblock.dwg   the same as 2018 DWG: dwgread opens it with no kind of ERROR it does not print for the drawing
                    written straight to DWG (NAME.plain.dwg), and with the entities per space and type of that one
  NAME.insert.dxf   the drawing inserted into a new drawing as the block "INSERTED": it holds the original's
                    model-space entities per type
  NAME.error        the error that stopped the wblock or the insert: a failure
Drawings of the table KNOWN fail for the reason it gives and are printed as "known NAME"; one that passes is
printed as "STALE NAME" (its line must go).
ORIGINALS is the folder of the originals (NAME itself).

  judge_wblock.py ORIGINALS OUT DWGREAD
Prints one line per drawing ("ok NAME" or "FAIL NAME: ..."), exit 0 when all pass, 1 otherwise, 77 without ezdxf.
"""
import collections
import logging
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


# Known exceptions, one a line: remove the line with the fix.
KNOWN = {
    # R12 drawings without tables: the original written straight to DWG stops at an object of handle 0.
    **{name: "DWG write of the original: error 21 on an object of handle 0" for name in (
        "ezdxf_AC1003_LINE_Example.dxf", "ezdxf_Minimal_DXF_AC1009.dxf", "ezdxf_R12_with_trash_beyond_EOF.dxf",
        "ezdxf_recover01.dxf")},
    # The test host has no message texts: the paper layout of a drawing before 2000 is named "Error 514".
    **{name: "paper layout named by the test host's missing message text" for name in (
        "example_r12.dxf", "example_r13.dxf", "example_r14.dxf")},
    "ezdxf_ASCII_R12.dxf": "ezdxf cannot read the original",
    "ezdxf_empty_handles.dxf": "ezdxf cannot read the original",
    "ezdxf_issue1106.dxf": "ezdxf cannot read the original's blocks",
    "ezdxf_r12_blocks_with_no_names.dxf": "ezdxf cannot read the original's blocks",
    # Dimensions without their geometry block: the plain conversion writes them so too.
    "ezdxf_duplicate_handles.dxf": "dimensions without a geometry block, as read",
    "ezdxf_layout_broken_links.dxf": "ezdxf cannot read the original's layouts",
    "ezdxf_layout_broken_links_2.dxf": "ezdxf cannot read the original's layouts",
    "ezdxf_layout_missing_block_record.dxf": "ezdxf cannot read the original's layouts",
    "ezdxf_r2000_blocks_with_no_name_and_no_block_record.dxf": "ezdxf cannot read the original's blocks",
    "ezdxf_r2000_blocks_with_no_names.dxf": "ezdxf cannot read the original's blocks",
    "ezdxf_recover02.dxf": "ezdxf cannot read the original",
}


def kind(e):
    """The entity's type as a 2018 file can hold it: an old file's 3DLINE is the LINE that holds its points."""
    t = e.dxftype()
    return "LINE" if t == "3DLINE" else t


def layout_counts(doc, skipped=frozenset()):
    """(layout name, type) and (block name, type) counts, blocks named in skipped left out; anonymous blocks as a
    sorted list of counters."""
    named = collections.Counter()
    anonymous = []
    for layout in doc.layouts:
        for e in layout:
            named[("layout " + layout.name, kind(e))] += 1
    for block in doc.blocks:
        if block.block_record.is_any_layout:
            continue
        if block.name.upper() in skipped:
            continue
        counts = collections.Counter(kind(e) for e in block)
        if block.name.startswith("*"):
            anonymous.append(tuple(sorted(counts.items())))
        else:
            for t, n in counts.items():
                named[("block " + block.name.upper(), t)] += n
    return named, sorted(anonymous)


def made_on_load(path):
    """The arrow blocks ezdxf makes when it reads an R13 or R14 file, which the file itself does not hold."""
    from ezdxf.render.arrows import ARROWS
    with open(path, "rb") as f:
        raw = f.read().upper()
    names = {ARROWS.block_name(a).upper() for a in ARROWS.__acad__}
    return frozenset(n for n in names if n.encode() not in raw)


def audit_findings(doc):
    """(the message with its handles left out, the message) for each finding of ezdxf's audit."""
    audit = doc.audit()
    return [(re.sub(r"#[0-9A-Fa-f]+", "#", e.message), e.message) for e in list(audit.errors) + list(audit.fixes)]


def differences(before, after):
    keys = set(before) | set(after)
    return ["%s %s: %d, %d in the output" % (k[0], k[1], before[k], after[k]) for k in sorted(keys)
            if before[k] != after[k]]


def judge(ezdxf, judge_dwg, originals, out, dwgread, name):
    problems = []
    if os.path.isfile(os.path.join(out, name + ".error")):
        with open(os.path.join(out, name + ".error"), encoding="utf-8", errors="replace") as f:
            return ["wblock or insert: " + f.read().strip()]
    original = ezdxf.readfile(os.path.join(originals, name))
    wblocked = os.path.join(out, name + ".wblock.dxf")
    if not os.path.isfile(wblocked):
        return ["no wblock output"]
    doc = ezdxf.readfile(wblocked)
    before, before_anon = layout_counts(original, made_on_load(os.path.join(originals, name)))
    after, after_anon = layout_counts(doc)
    problems += differences(before, after)
    if before_anon != after_anon:
        problems.append("anonymous blocks differ: %d in the original, %d in the output" % (len(before_anon), len(after_anon)))
    # What the audit finds in the original too is the original's, carried over as it is.
    try:
        inherited = collections.Counter(key for key, _ in audit_findings(original))
    except Exception:  # an original ezdxf's audit gives up on has nothing to carry over
        inherited = collections.Counter()
    for finding in audit_findings(doc):
        if inherited[finding[0]] > 0:
            inherited[finding[0]] -= 1
        else:
            problems.append("ezdxf's audit of the wblock: " + finding[1])

    inserted = os.path.join(out, name + ".insert.dxf")
    if not os.path.isfile(inserted):
        problems.append("no insert output")
    else:
        block = ezdxf.readfile(inserted).blocks.get("INSERTED")
        if block is None:
            problems.append("the insert made no block INSERTED")
        else:
            want = collections.Counter(kind(e) for e in original.modelspace())
            got = collections.Counter(kind(e) for e in block)
            problems += ["inserted %s: %d, %d in the block" % (t, want[t], got[t]) for t in sorted(set(want) | set(got))
                         if want[t] != got[t]]

    if dwgread:
        plain = judge_dwg.read_dwg(dwgread, os.path.join(out, name + ".plain.dwg"), os.path.join(out, name + ".p.json"))
        mine = judge_dwg.read_dwg(dwgread, os.path.join(out, name + ".wblock.dwg"), os.path.join(out, name + ".w.json"))
        if plain.opened and not mine.opened:
            problems.append("dwgread does not open the wblock DWG (%s)" % mine.detail)
        problems += ["dwgread: ERROR %s" % k for k in mine.errors if k not in plain.errors]
        if mine.opened:
            a = judge_dwg.count_entities(plain.entities, set(), {})
            b = judge_dwg.count_entities(mine.entities, set(), {})
            problems += ["dwgread %s %s: %d written straight, %d wblocked" % (k[0], k[1], a[k], b[k])
                         for k in sorted(set(a) | set(b)) if a[k] != b[k]]
    return problems


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    originals, out, dwgread = argv[1:]
    try:
        import ezdxf
    except ImportError:
        print("SKIPPED: no ezdxf")
        return 77
    logging.disable(logging.CRITICAL)
    import judge_dwg
    if not os.path.isfile(dwgread):
        print("no dwgread at %s: DWG outputs not judged" % dwgread)
        dwgread = None
    names = sorted({f[:-len(ending)] for f in os.listdir(out) for ending in (".wblock.dxf", ".error")
                    if f.endswith(ending)})
    failed = known = 0
    for name in names:
        try:
            problems = judge(ezdxf, judge_dwg, originals, out, dwgread, name)
        except Exception as e:  # a reader that gives up is a finding too
            problems = ["%s: %s" % (type(e).__name__, e)]
        if problems and name in KNOWN:
            known += 1
            print("known %s: %s (%s)" % (name, KNOWN[name], "; ".join(problems[:2])))
        elif problems:
            failed += 1
            print("FAIL %s: %s" % (name, "; ".join(problems[:8])))
        elif name in KNOWN:
            failed += 1
            print("STALE %s: passes now, remove its line from KNOWN" % name)
        else:
            print("ok %s" % name)
    print("%d drawings judged, %d failed, %d known exceptions" % (len(names), failed, known))
    return 1 if failed or not names else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
