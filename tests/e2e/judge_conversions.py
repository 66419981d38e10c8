#!/usr/bin/python3
"""Judges the converter's outputs with an outside reader, Debian's python3-ezdxf.

  judge_conversions.py corpus PROGRAM INPUT_DIR "VERSION TYPE" WORK_DIR [STALE_FILE]
      converts every drawing of INPUT_DIR with the program, audit on, into WORK_DIR/out and judges it all
  judge_conversions.py pair INPUT OUTPUT "VERSION TYPE"
      judges one output against its input; the output's warnings are read from OUTPUT.log

Per output, against its input:
  opens    an output whose input ezdxf opens (readfile, or recover.readfile) opens with ezdxf.readfile
  counts   the blocks of the input's own BLOCKS section, their entities and those of each layout, by DXF type, and the
           records per table of its TABLES section, are kept, or the log names each difference: a line
           "<DXFTYPE> handle <HEX>: ..." per lost entity or record of a type, and a line that mentions a
           type whose count grew (block records count only where both forms have them: R12 has none)
  audit    ezdxf's audit of the output finds nothing its audit of the input does not (same kind); of a DWG drawing
           whose twin ezdxf does not read, nothing at all
  layouts  the loader's repair of layouts ("LAYOUT handle <HEX>: ...", "ACAD_LAYOUT: ...") touches only the
           drawings pinned below as damaged in their layouts; every layout of the input is in the output
           (targets that hold layouts) or the log names it
  modeler  the modeler data of each REGION, 3DSOLID, BODY and surface (text or binary, as ezdxf reads it from the
           entity or section ACDSDATA) is the same in the output's entity of the same handle, or the log names it;
           binary data given in the text form holds the same records, field for field as ezdxf parses both;
           text of an older version given in the newer binary form holds its records, pointers and points
  props    each entity of the input that the output holds under the same handle (both files holding handles) keeps
           its layer, colour and linetype (names without case), or the log names its handle
  console  one line per file (done / done, N warnings / failed) that agrees with what is in the output
           folder (output, N log lines, .err only for failures, nothing else) and the exit code 0/3/1
Exit: 0 passed, 1 failed, 77 skipped (no ezdxf or no input folder).
"""
import collections
import fnmatch
import io
import os
import re
import shutil
import subprocess
import sys

SKIP = 77

# Known exceptions, one a line: (input file, target, what, why); file and target are shell patterns, the
# target several split by "|".
# what: "refused"       the program fails the file
#       "opens"         ezdxf opens the input but not the output
#       "count:T,..."   the counts of these DXF types change and the log does not name it
#       "audit:K,..."   ezdxf's audit of the output finds a kind of fault (K: a part of the kind as a
#                       failing run prints it, e.g. its ezdxf code) that its audit of the input does not
#       "fill:B"        the block B of a fill the log names (a HATCH's R12 form) lacks entities it names
#       "modeler"       the modeler data of REGION, 3DSOLID, BODY or a surface is not what ezdxf reads from the output
#       "layouts"       the loader repairs the drawing's layouts (each repair named in the log)
#       "props:T.P,..." entities of DXF type T change property P (layer, colour, linetype; T a shell pattern) and
#                       the log does not name it
# A new exception fails the run; an entry that no longer happens is reported at the end of the run, and
# `tools/ka.sh test` lists it after the tests: remove it.
# Types every target of these versions holds: kept whole, even where the log names a change.
KEPT_IN = {"ACAD_TABLE": ("ACAD2000", "ACAD2004", "ACAD2007", "ACAD2010", "ACAD2013", "ACAD2018")}

KNOWN = [
    ("r1.4_entities.dxf", "*", "refused", "an R1.4 drawing, not DXF: refused at line 1"),
    ("ezdxf_ASCII_R12.dxf", "ACAD12 *", "opens", "\\U+ layer name on a SEQEND kept; ezdxf.readfile refuses input and output"),
    ("ezdxf_ASCII_R12.dxf", "ACAD2000 *|ACAD1[34] DWG|ACAD2004 DWG", "opens", "\\U+ layer name on a SEQEND kept; ezdxf.readfile refuses input and output"),
    ("ezdxf_mtext_*frame*.dxf", "ACAD12 *", "count:POLYLINE", "an MTEXT's frame (a light polyline ezdxf shows only as part of the MTEXT) stands alone once the MTEXT is left out of AC1009, named"),
    ("*", "ACAD12 *", "audit:INVALID_OWNER_HANDLE", "ezdxf's own: its audit makes the same fix on an R12 file it wrote itself with a polyline in a block"),
    ("ezdxf_layout_broken_links*.dxf", "*", "layouts", "damaged on purpose: its layouts name blocks that are not there; each gets back the block that names it, one that none names is erased and made anew"),
    ("ezdxf_layout_missing_block_definition.dxf", "*", "layouts", "damaged on purpose: a layout's block is missing, the tab orders left have a gap"),
    ("ezdxf_layout_missing_block_record.dxf", "*", "layouts", "damaged on purpose: a layout names a block record that is not there and no block names it"),
    ("ezdxf_Minimal_DXF_AC1021.dxf", "*", "layouts", "a minimal file without layouts: the load adds the layout dictionary (named), the repair its model and paper layouts"),
    ("ezdxf_no_layouts.dxf", "*", "layouts", "a file without layouts: the load adds the layout dictionary (named), the repair its model and paper layouts"),
    ("shapes_2018.dxf", "*", "layouts", "the judge's own hand-written sample brings no layouts: the load adds them, named"),
    # R12 DWG is judged as the program reads it back: what the DWG file cannot hold yet is named, but in drawings
    # without handles by its name alone.
    ("ezdxf_duplicate_handles.dxf", "ACAD12 DWG", "count:UCS", "a UCS without a handle of its own, left out of the DWG file and named by its name: writing UCS records waits for their layout"),
    # DWG of 2000 and later is judged as the program reads it back too.
    # DWG drawings of the corpus are compared with their DXF twins, which other programs wrote.
    ("*.dwg", "ACAD2018 DXF", "count:APPID", "the DXF twins were written by another program, which adds or drops registered applications"),
    ("example_*.dwg", "ACAD2018 DX*", "modeler", "the text form of modeler data of an older file stays in the entity of a 2013 or later file, where ezdxf does not look (it reads the binary form of section ACDSDATA only); waits for the text form turned into the binary one"),
    ("example_r1[34].dwg", "ACAD2018 DXF", "count:ACAD_TABLE,ACAD_PROXY_ENTITY,ARC,ARC_DIMENSION,BLOCK,INSERT,LIGHT,LINE,MTEXT,MULTILEADER,POINT,SOLID,VIEWPORT", "the R13/R14 DXF twin holds the R14 forms of newer entities (a table, a multileader as inserts of anonymous blocks, others left out) where the DWG file holds them as proxies, which the program reads back as the entities"),
    ("example_r1[34].dwg", "ACAD2018 DXF", "props:*.layer", "the R13/R14 file names its layers \"TAVOLO_2\" and \"TAVOLO_3\" and keeps their newer names \"Tavolo 2\" and \"Tavolo 3\" in each layer's round-trip record (ACAD_XREC_ROUNDTRIP), which the program gives back and the DXF twin does not"),
    ("2000_PolyLine2D.dwg", "ACAD2018 DXF", "audit:REMOVED_INVALID_DXF_OBJECT", "an entity a layout's dictionary owns (LAYOUTPRINTCONFIG, a proxy here) is written to OBJECTS as the DXF twin holds it; ezdxf's audit removes it from there, from the twin too"),
    ("r9_entities.dwg", "ACAD2018 DXF", "count:3DLINE,LINE", "an R9 3DLINE is read as the LINE that holds its points (files from R11 on have no 3DLINE type), named by its place in the file: the drawing has no handles"),
]


def target_matches(target, patterns):
    """A target against patterns of KNOWN, several split by "|"."""
    return any(fnmatch.fnmatchcase(target, p) for p in patterns.split("|"))


def norm_name(name):
    """Table names compare without case; \\U+XXXX escapes of old files are the character."""
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), name).upper()


def renamed_back(log_lines, kind):
    """The input's name of each record of a kind (LAYER, BLOCK_RECORD, ...) by the name the log says the output
    gives it (an older version's short form), both as norm_name gives them."""
    back = {}
    for line in log_lines:
        m = re.match(r'(\w+) handle [0-9A-Fa-f]+: name "(.*)" written as "(.*)", ', line)
        if m and m.group(1) == kind:
            back[norm_name(m.group(3))] = norm_name(m.group(2))
    return back


def audit_kind(entry):
    """The message of an audit finding without its handles, names and numbers."""
    m = str(entry.message)
    m = re.sub(r"#[0-9A-Fa-f]+", "#", m)
    m = re.sub(r'"[^"]*"', '""', m)
    m = re.sub(r"'[^']*'", "''", m)
    m = re.sub(r"(?<![\w.])\d+(\.\d+)?(?![\w.])", "N", m)
    return "%s: %s" % (getattr(entry.code, "name", entry.code), m)


def audit_kinds(doc):
    """The kinds of fault ezdxf's audit of a drawing finds (an audit that throws is one)."""
    try:
        a = doc.audit()
        return {audit_kind(e) for e in list(a.fixes) + list(a.errors)}
    except Exception as e:
        return {"EXCEPTION: %s" % type(e).__name__}


class Judge:
    def __init__(self, target):
        self.target = target
        self.inputs = set()  # names of the drawings judged: entries about other files are not stale here
        self.used = set()
        self.failures = []
        self.excused = []

    # -- pinned exceptions ------------------------------------------------------------------------------
    def _known(self, name, what, subject):
        for i, (pfile, ptarget, pwhat, why) in enumerate(KNOWN):
            if not (fnmatch.fnmatchcase(name, pfile) and target_matches(self.target, ptarget)):
                continue
            kind, _, arg = pwhat.partition(":")
            if kind != what:
                continue
            if what == "count" and subject not in arg.split(","):
                continue
            if what == "props" and not any(fnmatch.fnmatchcase(subject, a) for a in arg.split(",")):
                continue
            if what == "audit" and not any(part in subject for part in arg.split(",")):
                continue
            self.used.add(i)
            return why
        return None

    def problem(self, name, what, subject, detail):
        why = None if what == "console" else self._known(name, what, subject)
        line = "%s [%s] %s: %s" % (name, self.target, what if not subject else "%s:%s" % (what, subject), detail)
        (self.excused if why else self.failures).append(line + (" (known: %s)" % why if why else ""))

    def stale(self):
        return [k for i, k in enumerate(KNOWN) if i not in self.used and target_matches(self.target, k[1])
                and any(fnmatch.fnmatchcase(name, k[0]) for name in self.inputs)]

    # -- one output ----------------------------------------------------------------------------------
    def judge(self, name, inp, out, log_lines):
        import ezdxf
        from ezdxf import recover

        self._check_layout_repairs(name, log_lines)
        doc_in, audit_in = None, None
        try:
            doc_in = ezdxf.readfile(inp)
        except Exception:
            try:
                doc_in, audit_in = recover.readfile(inp)
            except Exception:
                doc_in = None
        try:
            doc_out = ezdxf.readfile(out)
        except Exception as e:
            if doc_in is not None:
                self.problem(name, "opens", "", "ezdxf opens the input, not the output: %s: %s"
                             % (type(e).__name__, str(e)[:120]))
            return False
        if doc_in is None:
            if name.lower().endswith(".dwg"):
                # A twin ezdxf does not read (R1.4's lists the drawing, it is no DXF): the output alone has
                # nothing for the audit to fix.
                for kind in sorted(audit_kinds(doc_out)):
                    self.problem(name, "audit", kind, "ezdxf's audit of the output finds it")
            return False  # nothing to compare with
        if self.target.split()[1] == "DWG" or name.lower().endswith(".dwg"):
            places_in = anonymous_places(own_block_names(inp, doc_in.encoding, ordered=True))
            places_out = anonymous_places(own_block_names(out, doc_out.encoding, ordered=True))
            own = {places_in.get(n, n) for n in own_block_names(inp, doc_in.encoding)}
            rename_out = dict(renamed_back(log_lines, "BLOCK_RECORD"), **places_out)
            cin, cout = counts(doc_in, own, places_in), counts(doc_out, own, rename_out)
        else:
            own = own_block_names(inp, doc_in.encoding)
            cin, cout = counts(doc_in, own), counts(doc_out, own, renamed_back(log_lines, "BLOCK_RECORD"))
        given_in, given_out = set(), set()
        tin, tout = table_counts(inp, doc_in.encoding, given_in), table_counts(out, doc_in.encoding, given_out)
        if not any(k[1] == "BLOCK_RECORD" for k in tin) or not any(k[1] == "BLOCK_RECORD" for k in tout):
            tin = collections.Counter({k: n for k, n in tin.items() if k[1] != "BLOCK_RECORD"})
            tout = collections.Counter({k: n for k, n in tout.items() if k[1] != "BLOCK_RECORD"})
        cin.update(tin)
        cout.update(tout)
        if self.target.split()[0] in ("ACAD9", "ACAD10", "ACAD12"):
            # A light polyline is a POLYLINE with its VERTEXes in R12 files, the newer dimension kinds are
            # DIMENSIONs: one entity in two forms.
            cin, cout = same_form(cin, R12_FORMS), same_form(cout, R12_FORMS)
        self._compare_counts(name, cin, cout, log_lines)
        self._compare_audits(name, doc_in, audit_in, doc_out)
        self._check_fill_blocks(name, doc_out, log_lines)
        self._check_layouts(name, doc_in, doc_out, log_lines)
        self._check_modeler(name, doc_in, doc_out, log_lines)
        self._check_props(name, doc_in, doc_out, log_lines, given_in & given_out)
        return True

    def judge_alone(self, name, out):
        """An output without an input ezdxf reads: it opens, and ezdxf's audit finds nothing to fix."""
        import ezdxf

        try:
            doc_out = ezdxf.readfile(out)
        except Exception as e:
            self.problem(name, "opens", "", "ezdxf does not open the output: %s: %s" % (type(e).__name__, str(e)[:120]))
            return
        for kind in sorted(audit_kinds(doc_out)):
            self.problem(name, "audit", kind, "ezdxf's audit of the output finds it")

    def _check_modeler(self, name, doc_in, doc_out, log_lines):
        """Modeler data kept bit for bit or named."""
        def data(e):
            try:
                return bytes(e.sab) if e.has_binary_data else "\n".join(e.sat)
            except Exception:
                return None
        for e in doc_in.entitydb.values():
            if e.dxftype() not in MODELER_TYPES or not data(e):
                continue
            handle = e.dxf.handle
            if any(re.search(r"\b%s handle %s\b" % (re.escape(e.dxftype()), handle), line) for line in log_lines):
                continue
            kept = doc_out.entitydb.get(handle)
            if kept is not None and kept.dxftype() == e.dxftype() and isinstance(data(e), str) and \
                    isinstance(data(kept), bytes) and data(kept):
                why = older_sat_as_sab_differs(e.sat, data(kept))
                if why:
                    self.problem(name, "modeler", e.dxftype(), "handle %s: its binary form differs: %s" % (handle, why))
                continue
            if kept is not None and kept.dxftype() == e.dxftype() and isinstance(data(e), bytes) and \
                    isinstance(data(kept), str) and data(kept):
                why = sab_as_sat_differs(data(e), kept.sat)
                if why:
                    self.problem(name, "modeler", e.dxftype(), "handle %s: its text form differs: %s" % (handle, why))
                continue
            if kept is None or kept.dxftype() != e.dxftype() or data(kept) != data(e):
                self.problem(name, "modeler", e.dxftype(), "handle %s: its modeler data %s and the log does not name it"
                             % (handle, "is not in the output" if kept is None else "differs"))

    def _check_props(self, name, doc_in, doc_out, log_lines, given):
        """Layer, colour and linetype of each entity kept under its handle, or its handle named. Only handles
        both files give count: ezdxf numbers what a file leaves without one (a SEQEND it adds, all entities of
        an R12 file without handles), and such numbers need not be the same entity in both."""
        from ezdxf.entities import DXFGraphic

        r12 = self.target.split()[0] in ("ACAD9", "ACAD10", "ACAD12")
        named = set()
        for line in log_lines:
            named.update(h.upper() for h in re.findall(r"\bhandle ([0-9A-Fa-f]+)\b", line))
            # An audit line names its object as "AcDbClass(HANDLE)".
            named.update(h.upper() for h in re.findall(r"^Audit: \w+\(([0-9A-Fa-f]+)\)", line))
        differ = collections.defaultdict(list)
        out_db = doc_out.entitydb
        back = {"layer": renamed_back(log_lines, "LAYER"), "linetype": renamed_back(log_lines, "LTYPE")}
        for handle, e in doc_in.entitydb.items():
            if not isinstance(e, DXFGraphic) or handle.upper() in named or handle.upper() not in given:
                continue
            kept = out_db.get(handle)
            if kept is None or not isinstance(kept, DXFGraphic):
                continue
            t = e.dxftype()
            if (R12_FORMS.get(t, t) if r12 else t) != (R12_FORMS.get(kept.dxftype(), kept.dxftype()) if r12 else kept.dxftype()):
                continue  # another entity under the same handle: not a match
            for what, a, b in (
                    ("layer", norm_name(e.dxf.get("layer", "0")), norm_name(kept.dxf.get("layer", "0"))),
                    ("colour", e.dxf.get("color", 256), kept.dxf.get("color", 256)),
                    ("linetype", norm_name(e.dxf.get("linetype", "BYLAYER")),
                     norm_name(kept.dxf.get("linetype", "BYLAYER")))):
                if what in back:
                    b = back[what].get(b, b)  # a record the log names as renamed
                if a != b:
                    differ["%s.%s" % (t, what)].append("%s %r->%r" % (handle, e.dxf.get(DXF_NAME[what]),
                                                                     kept.dxf.get(DXF_NAME[what])))
        for subject in sorted(differ):
            self.problem(name, "props", subject, "%d entities change it and the log does not name them (%s)"
                         % (len(differ[subject]), ", ".join(differ[subject][:3])))

    def _check_layout_repairs(self, name, log_lines):
        """The loader repairs layouts only of drawings whose layouts are damaged."""
        repairs = [line for line in log_lines if LAYOUT_REPAIR.match(line)]
        if repairs:
            self.problem(name, "layouts", "", "%d repairs of a drawing not known as damaged, e.g. %s"
                         % (len(repairs), repairs[0][:120]))

    def _check_layouts(self, name, doc_in, doc_out, log_lines):
        """The input's layouts kept or named."""
        if self.target.split()[0] in ("ACAD9", "ACAD10", "ACAD12"):
            return
        have = {norm_name(layout.name) for layout in doc_out.layouts}
        for layout in doc_in.layouts:
            if norm_name(layout.name) not in have and not any('"%s"' % layout.name in line for line in log_lines):
                self.problem(name, "layouts", "", 'layout "%s" is not in the output and the log does not name it'
                             % layout.name)

    def _check_fill_blocks(self, name, doc_out, log_lines):
        """A fill the log says an older version holds as a block is in the output with every entity named."""
        for line in log_lines:
            m = re.search(r'written as an INSERT of the anonymous block "([^"]+)" of (.*?)(?:, DXF |$)', line)
            if not m:
                continue
            # Every "<N> <TYPE>s" the log lists, by type.
            want = collections.Counter()
            for count, kind in re.findall(r'(\d+) ([A-Z][A-Z0-9_]*)s\b', m.group(2)):
                want[kind] += int(count)
            block = doc_out.blocks.get(m.group(1))
            have = collections.Counter(e.dxftype() for e in block) if block is not None else None
            if have is None or +have != +want:
                self.problem(name, "fill", m.group(1), "the log names %s of the block, the output has %s"
                             % (dict(+want), "no such block" if have is None else dict(+have)))

    def _compare_counts(self, name, cin, cout, log_lines):
        named = collections.Counter()  # lines "<TYPE> handle <HEX>" per type
        mentioned = set()  # every type word of those lines
        for line in log_lines:
            m = re.search(r"(?<![\w$*])([\w$*]+) handle [0-9A-Fa-f]+\b", line)
            if m:
                named[m.group(1).upper()] += 1
                mentioned.update(w.upper() for w in re.findall(r"[\w$*]+", line))
        lost, gained = collections.Counter(), collections.Counter()
        where = collections.defaultdict(list)
        for key in set(cin) | set(cout):
            a, b = cin[key], cout[key]
            if a != b:
                t = key[1]
                lost[t] += max(0, a - b)
                gained[t] += max(0, b - a)
                where[t].append("%s %d->%d" % (key[0], a, b))
        for t in sorted(set(lost) | set(gained)):
            if lost[t] and self.target.split()[0] in KEPT_IN.get(t, ()):
                detail = "%d fewer, which %s holds (%s)" % (lost[t], self.target, ", ".join(sorted(where[t])[:4]))
            elif lost[t] > named[t]:
                detail = "%d fewer, the log names %d (%s)" % (lost[t], named[t], ", ".join(sorted(where[t])[:4]))
            elif gained[t] and t not in mentioned:
                detail = "%d more and the log does not mention it (%s)" % (gained[t], ", ".join(sorted(where[t])[:4]))
            else:
                continue
            self.problem(name, "count", t, detail)

    def _compare_audits(self, name, doc_in, audit_in, doc_out):
        found = audit_kinds(doc_out)
        if not found:
            return
        allowed = audit_kinds(doc_in) if audit_in is None else \
            {audit_kind(e) for e in list(audit_in.fixes) + list(audit_in.errors)}
        for kind in sorted(found - allowed):
            self.problem(name, "audit", kind, "ezdxf's audit of the output finds it, of the input not")


# The lines of the loader's repair of layouts (kaAdjustLayouts).
LAYOUT_REPAIR = re.compile(r'^(LAYOUT handle [0-9A-F]+: "|ACAD_LAYOUT: |DICTIONARY handle [0-9A-F]+: entry ".*" removed from '
                           r'ACAD_LAYOUT|BLOCK_RECORD handle [0-9A-F]+: its layout is ")')

MODELER_TYPES = {"REGION", "3DSOLID", "BODY", "SURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "NURBSURFACE",
                 "PLANESURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE"}

def sab_as_sat_differs(sab_bytes, sat_lines):
    """Why the text form does not hold the records of the binary form (None when it does), as ezdxf parses both:
    names, attributes, pointers, numbers and strings alike, and each flag one word for each of its values."""
    from ezdxf.acis import sab as acis_sab, sat as acis_sat
    lines = list(sat_lines)
    # ezdxf's text reader knows the end mark of ACIS only: the binary form says which one it was.
    end = "End-of-ASM-data" if bytes(sab_bytes).endswith(b"\x0e\x03ASM\x0d\x04data") else "End-of-ACIS-data"
    if not lines or lines[-1].strip() != end:
        return "its end mark is not %s" % end
    try:
        b = acis_sab.parse_sab(bytes(sab_bytes))
        t = acis_sat.parse_sat(lines[:-1])
    except Exception as ex:
        return "unreadable (%r)" % ex
    if b.header.version != t.header.version:
        return "modeler version %d, %d in the text form" % (b.header.version, t.header.version)
    be, te = [x for x in b.entities if x.name != end], t.entities
    if len(be) != len(te):
        return "%d records, %d in the text form" % (len(be), len(te))
    bi = {id(x): i for i, x in enumerate(be)}
    ti = {id(x): i for i, x in enumerate(te)}

    def ref(index, x):
        return -1 if x.is_null_ptr else index.get(id(x), -2)
    words = {}
    for n, (x, y) in enumerate(zip(be, te)):
        if x.name != y.name or ref(bi, x.attributes) != ref(ti, y.attributes):
            return "record %d: %s, %s in the text form" % (n, x.name, y.name)
        fields = []
        for tok in x.data:
            fields += [("real", c) for c in tok.value] if tok.tag in (19, 20) else [(tok.tag, tok.value)]
        ys = list(y.data)
        k = flag = 0
        for tag, v in fields:
            if k >= len(ys):
                return "record %d (%s): fewer fields in the text form" % (n, x.name)
            w = ys[k]
            k += 1
            text = isinstance(w, str)
            if tag == 12:
                ok = not text and ref(bi, v) == ref(ti, w)
            elif tag in ("real", 6):
                ok = text and float(w) == v
            elif tag == 4:
                ok = text and int(w) == v
            elif tag in (7, 8, 9):
                # "@N text": ezdxf splits the text at its spaces.
                ok = text and w == "@%d" % len(v)
                got = ""
                while ok and len(got) < len(v) and k < len(ys) and isinstance(ys[k], str):
                    got += (" " if got else "") + ys[k]
                    k += 1
                ok = ok and got == v
            elif tag in (10, 11):
                ok = text and re.match(r"^[A-Za-z_]+$", w) is not None and words.setdefault((x.name, flag, v), w) == w
                flag += 1
            else:
                ok = False
            if not ok:
                return "record %d (%s): field %d differs" % (n, x.name, k)
        if k != len(ys):
            return "record %d (%s): more fields in the text form" % (n, x.name)
    for (record, flag, v), w in words.items():
        if words.get((record, flag, not v)) == w:
            return "record %s: flag %d has one word for both values" % (record, flag)
    return None


def older_sat_as_sab_differs(sat_lines, sab_bytes):
    """Why the binary form of a newer modeler version does not hold the records of an older text form (None when
    it does): the same records in order (the newer header record aside), the same non-null pointers, and each
    record's points and vectors the first numbers of the text's record."""
    from ezdxf.acis import sab as acis_sab, sat as acis_sat
    lines = [x for x in sat_lines if x.strip() not in ("End-of-ACIS-data", "End-of-ASM-data")]
    # ezdxf's text reader wants the head lines versions before 200 do not have.
    if lines and lines[0].split()[:1] and lines[0].split()[0].isdigit() and int(lines[0].split()[0]) < 200:
        lines[1:1] = ["0 0 0", "1 9.9999999999999995e-07 1e-10"]
    try:
        b = acis_sab.parse_sab(bytes(sab_bytes))
        t = acis_sat.parse_sat(lines)
    except Exception as ex:
        return "unreadable (%r)" % ex
    be = [x for x in b.entities if x.name not in ("asmheader", "End-of-ASM-data", "End-of-ACIS-data")]
    te = list(t.entities)
    if len(be) != len(te):
        return "%d records, %d in the text form" % (len(be), len(te))
    bi = {id(x): i for i, x in enumerate(be)}
    ti = {id(x): i for i, x in enumerate(te)}
    for n, (x, y) in enumerate(zip(be, te)):
        if x.name.lower() != y.name.lower():
            return "record %d: %s, %s in the text form" % (n, x.name, y.name)
        bp = [bi.get(id(tok.value), -2) for tok in x.data if tok.tag == 12 and not tok.value.is_null_ptr]
        tp = [ti.get(id(w), -2) for w in y.data if not isinstance(w, str) and not w.is_null_ptr]
        if bp != tp:
            return "record %d (%s): its pointers differ" % (n, x.name)
        reals = [c for tok in x.data if tok.tag in (19, 20) for c in tok.value]
        numbers = []
        for w in y.data:
            try:
                numbers.append(float(w)) if isinstance(w, str) else None
            except ValueError:
                pass
        if reals != numbers[:len(reals)]:
            return "record %d (%s): its points differ" % (n, x.name)
    return None


DXF_NAME = {"layer": "layer", "colour": "color", "linetype": "linetype"}


R12_FORMS = {"LWPOLYLINE": "POLYLINE", "ARC_DIMENSION": "DIMENSION", "LARGE_RADIAL_DIMENSION": "DIMENSION"}


def same_form(count, forms):
    out = collections.Counter()
    for (where, kind), n in count.items():
        out[(where, forms.get(kind, kind))] += n
    return out


def anonymous_places(names):
    """Anonymous block names by their place among the anonymous blocks of a file ("*D7" -> "*D#3"): a DWG
    file numbers them anew when it is read, keeping their order."""
    places, seen = {}, collections.Counter()
    for n in names:
        if n.startswith("*") and len(n) > 1 and n not in places:
            seen[n[1]] += 1
            places[n] = "*%s#%d" % (n[1], seen[n[1]])
    return places


def own_block_names(path, encoding, ordered=False):
    """Names of the blocks in the file's own BLOCKS section (ezdxf adds some when it loads a file), in file
    order when asked."""
    from ezdxf.lldxf import tagger

    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        tags = tagger.binary_tags_loader(data)
    else:
        text = data.decode(encoding or "cp1252", errors="replace").replace("\r\n", "\n")
        tags = tagger.ascii_tags_loader(io.StringIO(text))
    names, section, last0, first2 = [], None, None, False
    try:
        for tag in tags:
            code, value = tag[0], tag[1]
            if code == 0:
                last0, first2 = str(value).strip(), True
                if last0 == "ENDSEC":
                    section = None
            elif code == 2 and first2:
                first2 = False
                if last0 == "SECTION":
                    section = str(value).strip()
                elif last0 == "BLOCK" and section == "BLOCKS":
                    names.append(norm_name(str(value)))
    except Exception:
        pass  # a damaged tail: the names read so far
    names = [n for n in names if not n.startswith(("*MODEL_SPACE", "*PAPER_SPACE", "$MODEL_SPACE", "$PAPER_SPACE"))]
    return names if ordered else set(names)


def tags_of(path, encoding):
    from ezdxf.lldxf import tagger

    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"AutoCAD Binary DXF"):
        return tagger.binary_tags_loader(data)
    text = data.decode(encoding or "cp1252", errors="replace").replace("\r\n", "\n")
    return tagger.ascii_tags_loader(io.StringIO(text))


def table_counts(path, encoding, handles=None):
    """Records per table of the file's own TABLES section (ezdxf adds standard ones when it loads a file); the
    handles the file gives (groups 5 and 105) go to `handles`."""
    c = collections.Counter()
    section, table, last0, first2 = None, None, None, False
    try:
        for tag in tags_of(path, encoding):
            code, value = tag[0], tag[1]
            if handles is not None and (code == 5 or code == 105):
                handles.add(str(value).strip().upper())
            if code == 0:
                last0, first2 = str(value).strip(), True
                if last0 == "ENDSEC":
                    section = None
                elif last0 == "ENDTAB":
                    table = None
                elif section == "TABLES" and last0 != "TABLE":
                    c[("table " + (table or last0), last0.upper())] += 1
            elif code == 2 and first2:
                first2 = False
                if last0 == "SECTION":
                    section = str(value).strip()
                elif last0 == "TABLE" and section == "TABLES":
                    table = str(value).strip().upper()
    except Exception:
        pass  # a damaged tail: the records read so far
    return c


def counts(doc, own_blocks, rename=None):
    c = collections.Counter()
    for layout in doc.layouts:
        for e in layout:
            c[("layout " + layout.name, e.dxftype())] += 1
    for block in doc.blocks:
        key = norm_name(block.name)
        key = rename.get(key, key) if rename else key
        if key in own_blocks:
            # The block itself: only those of the input's own BLOCKS section, as ezdxf makes some on loading.
            c[("blocks", "BLOCK")] += 1
            for e in block:
                c[("block " + key, e.dxftype())] += 1
    return c


def read_log(out):
    try:
        with open(out + ".log", encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\r\n") for line in f if line.strip()]
    except FileNotFoundError:
        return []


def have_ezdxf():
    try:
        import logging

        import ezdxf  # noqa: F401

        logging.disable(logging.CRITICAL)
        return True
    except ImportError:
        return False


LINE = re.compile(r"^\[(\d+)/(\d+)\] (.*) -> (.*): (done|done, (\d+) warnings?, see .*\.log|failed(?:: .*)?, see (.*))$")


def run_corpus(program, input_dir, target, work, stale_file):
    judge = Judge(target)
    shutil.rmtree(work, ignore_errors=True)
    out_dir, home = os.path.join(work, "out"), os.path.join(work, "home")
    tmp, runtime = os.path.join(work, "tmp"), os.path.join(work, "runtime")
    for d in (home, tmp, runtime):
        os.makedirs(d, mode=0o700)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(QT_QPA_PLATFORM="offscreen", HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=runtime, TMPDIR=tmp)
    version, kind = target.split()
    run = subprocess.run([program, input_dir, out_dir, version, kind, "0", "1"], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    console = run.stdout.decode("utf-8", errors="replace").splitlines()
    back_dir = os.path.join(work, "back")
    if kind == "DWG":
        # ezdxf reads no DWG: each output is judged as the program reads it back, as the DXF file of the
        # same drawing and version, with what both conversions name.
        back_version = "ACAD2000" if version in ("ACAD13", "ACAD14") else version  # ezdxf reads R13/R14 DXF as 2000
        subprocess.run([program, out_dir, back_dir, back_version, "DXF", "0", "0"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, timeout=300)
        # A DWG drawing written to DWG is compared with the same drawing written straight to DXF.
        direct_dir = os.path.join(work, "direct")
        if any(f.lower().endswith(".dwg") for f in os.listdir(input_dir)):
            subprocess.run([program, input_dir, direct_dir, back_version, "DXF", "0", "1"], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, timeout=300)

    inputs = sorted(f for f in os.listdir(input_dir) if os.path.isfile(os.path.join(input_dir, f)))
    judge.inputs.update(inputs)
    lines = {}
    for text in console:
        m = LINE.match(text)
        if m:
            name = os.path.basename(m.group(3))
            if name in lines:
                judge.problem(name, "console", "", "two lines for one input")
            lines[name] = m
    expected_files, failed, warned, compared = set(), 0, 0, 0
    for name in inputs:
        m = lines.get(name)
        if m is None:
            judge.problem(name, "console", "", "no console line")
            continue
        out = m.group(4)
        if os.path.dirname(out) != out_dir:
            judge.problem(name, "console", "", "output outside the output folder: " + out)
        log_lines = read_log(out)
        status, n = m.group(5), m.group(6)
        if status.startswith("failed"):
            failed += 1
            err_path = m.group(7)
            expected_files.update((os.path.basename(err_path), os.path.basename(out) + ".log"))
            err = ""
            if err_path == out + ".err" and os.path.isfile(err_path):
                with open(err_path, encoding="utf-8", errors="replace") as f:
                    err = " ".join(f.read().split())
            if not err:
                judge.problem(name, "console", "", "failed without a message in " + out + ".err")
            if os.path.exists(out):
                judge.problem(name, "console", "", "failed but left its output")
            judge.problem(name, "refused", "", err[:160])
            continue
        expected_files.add(os.path.basename(out))
        if n:
            warned += 1
            expected_files.add(os.path.basename(out) + ".log")
            if int(n) != len(log_lines):
                judge.problem(name, "console", "", "console says %s warnings, the log has %d lines" % (n, len(log_lines)))
        elif log_lines:
            judge.problem(name, "console", "", "console says done, the log has %d lines" % len(log_lines))
        if os.path.exists(out + ".err"):
            judge.problem(name, "console", "", "converted but has an .err")
        if not os.path.isfile(out):
            judge.problem(name, "console", "", "console says done, no output")
            continue
        if kind == "DWG":
            back = os.path.join(back_dir, os.path.splitext(os.path.basename(out))[0] + ".dxf")
            if not os.path.isfile(back):
                judge.problem(name, "opens", "", "the program does not read its output back")
                continue
            out, log_lines = back, log_lines + read_log(back)
        inp = os.path.join(input_dir, name)
        if name.lower().endswith(".dwg") and kind == "DWG":
            inp = os.path.join(work, "direct", os.path.splitext(name)[0] + ".dxf")
            if not os.path.isfile(inp):
                continue  # the drawing does not read: its refusal is judged above
        elif name.lower().endswith(".dwg"):
            # ezdxf reads no DWG: a drawing is compared with its DXF twin, written by the same program,
            # where the corpus has one; else its output only has to open with nothing to fix.
            twin = os.path.join(os.path.dirname(os.path.abspath(input_dir)), "dxf", os.path.splitext(name)[0] + ".dxf")
            if not os.path.isfile(twin):
                judge.judge_alone(name, out)
                continue
            inp = twin
        compared += judge.judge(name, inp, out, log_lines)
    left = sorted(set(os.listdir(out_dir) if os.path.isdir(out_dir) else []) - expected_files)
    left = [f for f in left if not (f.endswith(".log") and os.path.getsize(os.path.join(out_dir, f)) == 0)]
    if left:
        judge.problem("*", "console", "", "files left in the output folder: " + ", ".join(left[:5]))
    if os.listdir(tmp):
        judge.problem("*", "console", "", "files left in TMPDIR: " + ", ".join(sorted(os.listdir(tmp))[:5]))
    want = 1 if failed else 3 if warned else 0
    if run.returncode != want:
        judge.problem("*", "console", "", "exit code %d, the lines ask for %d" % (run.returncode, want))

    print("%s: %d inputs, %d converted (%d with warnings), %d refused, %d compared with ezdxf"
          % (target, len(inputs), len(inputs) - failed, warned, failed, compared))
    return finish(judge, stale_file, work)


def finish(judge, stale_file, work=None):
    for line in judge.excused:
        print("known   " + line)
    stale = judge.stale() if work else []
    for pfile, ptarget, what, why in stale:
        print('stale   ("%s", "%s", "%s", ...): no longer happens, remove it from KNOWN' % (pfile, ptarget, what))
    if stale_file:
        if stale:
            with open(stale_file, "w") as f:
                f.writelines("%s [%s] %s: %s\n" % (p, t, w, why) for p, t, w, why in stale)
        elif os.path.exists(stale_file):
            os.remove(stale_file)
    for line in judge.failures:
        print("FAILED  " + line)
    if judge.failures:
        print("%d new problems%s" % (len(judge.failures), " (outputs kept in %s)" % work if work else ""))
        return 1
    if work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "corpus" and len(argv) in (6, 7):
        program, input_dir, target, work = argv[2:6]
        if not os.path.isdir(input_dir):
            print("SKIPPED: no drawings at %s" % input_dir)
            return SKIP
        if not have_ezdxf():
            print("SKIPPED: %s has no ezdxf (Debian package python3-ezdxf)" % sys.executable)
            return SKIP
        return run_corpus(program, input_dir, target, os.path.abspath(work), argv[6] if len(argv) == 7 else None)
    if len(argv) == 5 and argv[1] == "pair":
        if not have_ezdxf():
            print("SKIPPED: %s has no ezdxf (Debian package python3-ezdxf)" % sys.executable)
            return SKIP
        judge = Judge(argv[4])
        judge.judge(os.path.basename(argv[2]), argv[2], argv[3], read_log(argv[3]))
        return finish(judge, None)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
