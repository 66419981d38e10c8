#!/usr/bin/env python3
"""Checks that the sources include only downwards, as tools/layers.txt orders the folders.

Every '#include "..."' of a source folder is mapped to the folder holding the included file (every folder
is on the include path, so a file is found by its name alone). An arrow from one folder to another must
point down the layer table or sideways within one layer; an arrow back up fails, unless the table names it
as a known exception together with the files that cause it. A private header may be included only from
its own folder and from the files its exception group names. Known exceptions that no longer happen
fail as well: the lists only shrink.

  check_layers.py [--root DIR] [--table FILE]   check; exit 0 when clean, 1 otherwise
  check_layers.py --arrows                      print every folder-to-folder arrow with its files
"""
import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_ROOTS = ("platform", "alloc", "core", "modules", "app")
SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_of(path):
    """'core/database/KaDbStub.h' -> 'core/database'; 'alloc/KaAlloc.h' -> 'alloc'."""
    parts = path.split("/")
    return parts[0] if len(parts) == 2 else "/".join(parts[:2])


def scan(root):
    """The sources (relative paths) and, by file name, where each lives."""
    sources, by_name = [], {}
    for top in SOURCE_ROOTS:
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                sources.append(rel)
                by_name.setdefault(name, []).append(rel)
    return sorted(sources), by_name


def includes(root, sources, by_name):
    """(including file, included file) for every include that names one of our sources."""
    pairs = []
    for src in sources:
        with open(os.path.join(root, src), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            base = name.rsplit("/", 1)[-1]
            candidates = by_name.get(base, [])
            if not candidates:
                continue  # generated or outside headers
            # The includer's own folder comes first on the search path.
            same = [c for c in candidates if folder_of(c) == folder_of(src)]
            pairs.append((src, (same or candidates)[0]))
    return pairs


def read_table(path):
    """Layers (bottom first), back-arrow exceptions {(from, to): files}, private headers {header: files}."""
    layers, back, private = [], {}, {}
    section, current = None, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = "%s:%d" % (path, number)
            if line == "[layers]" or line == "[back-arrows]":
                section = line
                continue
            m = re.fullmatch(r"\[private (\S+)\]", line)
            if m:
                section, current = "private", m.group(1)
                private[current] = set()
                continue
            if section == "[layers]":
                layers.append(line.split())
            elif section == "[back-arrows]":
                m = re.fullmatch(r"(\S+)\s*->\s*(\S+)\s*:\s*(.+)", line)
                if not m:
                    sys.exit("%s: expected 'from -> to: file ...'" % where)
                back[(m.group(1), m.group(2))] = set(m.group(3).split())
            elif section == "private":
                private[current].update(line.split())
            else:
                sys.exit("%s: line outside a section" % where)
    return layers, back, private


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table", default=os.path.join(here, "layers.txt"))
    parser.add_argument("--arrows", action="store_true", help="print the arrows and their files")
    args = parser.parse_args()

    sources, by_name = scan(args.root)
    pairs = includes(args.root, sources, by_name)
    arrows = defaultdict(set)  # (from folder, to folder) -> including files
    for src, dst in pairs:
        if folder_of(src) != folder_of(dst):
            arrows[(folder_of(src), folder_of(dst))].add(src)

    if args.arrows:
        for (a, b), files in sorted(arrows.items()):
            print("%s -> %s: %s" % (a, b, " ".join(sorted(os.path.basename(f) for f in files))))
        return 0

    layers, back, private = read_table(args.table)
    level = {}
    for i, layer in enumerate(layers):
        for folder in layer:
            if folder in level:
                sys.exit("%s: %s is in two layers" % (args.table, folder))
            level[folder] = i
    problems, stale = [], []

    for folder in sorted({folder_of(s) for s in sources} - set(level)):
        problems.append("%s: folder missing from the layer table" % folder)
    for (a, b), files in sorted(arrows.items()):
        if a not in level or b not in level or level[b] <= level[a]:
            continue
        names = {os.path.basename(f) for f in files}
        for name in sorted(names - back.get((a, b), set())):
            problems.append("%s/%s: includes upwards, %s -> %s" % (a, name, a, b))
    for (a, b), names in sorted(back.items()):
        if a in level and b in level and level[b] <= level[a]:
            stale.append("%s -> %s: not a back arrow by the layer table" % (a, b))
            continue
        gone = names - {os.path.basename(f) for f in arrows.get((a, b), set())}
        for name in sorted(gone):
            stale.append("%s -> %s: %s no longer includes upwards" % (a, b, name))

    for header, allowed in sorted(private.items()):
        users = {src for src, dst in pairs if dst == header and folder_of(src) != folder_of(header)}
        for src in sorted(users - allowed):
            problems.append("%s: includes the private %s" % (src, header))
        for src in sorted(allowed - users):
            stale.append("[private %s] %s no longer includes it" % (header, src))

    for p in problems:
        print("NEW    " + p)
    for s in stale:
        print("STALE  " + s + ": remove it from " + os.path.relpath(args.table, args.root))
    known = sum(len(v) for v in back.values())
    print("%d arrows, %d back arrows known (%d file entries), %d private-header users known; %d new, %d stale"
          % (len(arrows), len(back), known, sum(len(v) for v in private.values()), len(problems), len(stale)))
    return 1 if problems or stale else 0


if __name__ == "__main__":
    sys.exit(main())
