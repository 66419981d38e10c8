#!/usr/bin/env python3
"""Names the sources of a target that cannot share a unity batch with the others.

Usage: ka_unity_exclusions.py OUTPUT SOURCE...

A unity batch compiles several sources as one, so names a source keeps to itself (an unnamed namespace's
functions, types and constants, static functions and variables, file-level aliases and macros) meet the same
names of the other sources. A source is left out of the batches when such a name of it is also declared at
file level by another source of the target, when it opens a namespace for the rest of the batch (using
namespace) or when a macro of it that stays defined is a word of another source; of two sources in such a
conflict one is left out. The rest are batched in any order, so sources added later are sorted out the same way
at the next configure.
"""
import re
import sys

DECL_SKIP = ('if', 'for', 'while', 'switch', 'return', 'sizeof', 'decltype', 'operator', 'alignof', 'static_assert',
             'noexcept', 'requires')
WORD = re.compile(r'[A-Za-z_]\w*')


def strip(text):
    """The text without comments, string and character literals; lines kept."""
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', lambda m: '""' + '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    # A namespace's brace on the line below, as most sources have it, joined to its line.
    text = re.sub(r'^(\s*(?:inline\s+)?namespace(?:\s+[\w:]+)?)\s*\n\s*\{', r'\1 {\n', text, flags=re.M)
    return text


def declared_name(line):
    """The name a file-level declaration line declares, or None."""
    s = re.sub(r'^template\s*<.*?>\s*(?=[A-Za-z_])', '', line.strip())
    if not s or s.startswith(('#', '}', '{', 'public:', 'private:', 'protected:', 'return', 'namespace', 'template',
                              'extern "', 'static_assert', 'friend')):
        return None
    m = re.match(r'(?:typedef\b.*\b(\w+)\s*;)', s)
    if m:
        return m.group(1)
    m = re.match(r'using\s+(\w+)\s*=', s)
    if m:
        return m.group(1)
    m = re.match(r'(?:template\s*<.*>\s*)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[\w+\]\]\s*)?(\w+)',
                 s)
    if m:
        return m.group(1)
    if s.startswith('using '):
        return None
    # A function: the word before the first parenthesis (not a qualified member definition).
    m = re.match(r'([^=({;]*?)(~?\w+)\s*\(', s)
    if m and '::' not in m.group(1)[-2:] and not m.group(1).rstrip().endswith('::'):
        name = m.group(2)
        if name not in DECL_SKIP and m.group(1).strip():
            return name
    # A variable: the word before =, {, [ or ;.
    m = re.match(r'([\w:<>,\s\*&]+?)\b(\w+)\s*(?:=|\{|\[|;)', s)
    if m and m.group(1).strip() and '::' not in s.split('=')[0].split('{')[0][-len(m.group(2)) - 2:]:
        return m.group(2)
    return None


def scan(path):
    """(local names, file-level names, macros left defined, opens a namespace for the batch, words)."""
    text = strip(open(path, encoding='utf-8', errors='replace').read())
    local, top, macros, undefs = set(), set(), set(), set()
    opens = False
    depth = 0          # braces open at this point
    anon_depth = None  # the depth of an unnamed namespace's body, when inside one
    pending = ''       # a declaration spread over lines, up to its first brace or semicolon
    parens = 0         # parentheses open at file level
    for line in text.split('\n'):
        s = line.strip()
        if s.startswith('#'):
            m = re.match(r'#\s*define\s+(\w+)', s)
            if m:
                macros.add(m.group(1))
            m = re.match(r'#\s*undef\s+(\w+)', s)
            if m:
                undefs.add(m.group(1))
            continue
        at_file_level = depth == 0 or (anon_depth is not None and depth == anon_depth)
        if at_file_level and s:
            if re.match(r'using\s+namespace\b', s) and depth == 0:
                opens = True
            if re.match(r'namespace\s*\{', s):
                if depth == 0:
                    anon_depth = 1
            elif re.match(r'(inline\s+)?namespace\s+[\w:]+\s*\{', s):
                # A named namespace at file level: what it declares is seen by the batch as well.
                opens = opens or depth > 0
            elif parens > 0:
                pass  # the rest of a declaration or macro call already seen
            else:
                pending = (pending + ' ' + s) if pending else s
                if re.search(r'[;{(=]', pending):
                    name = declared_name(pending)
                    if name:
                        # An alias is one name at file level however many sources make it the same.
                        is_local = (anon_depth is not None and depth == anon_depth) or \
                            re.match(r'(static|constexpr|const|using|typedef)\b', pending) is not None
                        (local if is_local else top).add(name)
                    pending = ''
        if at_file_level:
            parens = max(0, parens + line.count('(') - line.count(')'))
        opens_here = line.count('{')
        closes_here = line.count('}')
        depth += opens_here - closes_here
        if anon_depth is not None and depth < anon_depth:
            anon_depth = None
        if depth > 0 and not at_file_level:
            pending = ''
    words = set(WORD.findall(text))
    return local, top, macros - undefs, opens, words


def main():
    output, sources = sys.argv[1], sys.argv[2:]
    scans = {p: scan(p) for p in sources}
    declared = {}  # name -> sources declaring it at file level (locally or not)
    for p, (local, top, _, _, _) in scans.items():
        for name in local | top:
            declared.setdefault(name, set()).add(p)
    excluded = set()
    conflicts = {p: set() for p in sources}  # sources that may not share a batch
    for p, (local, top, macros, opens, _) in scans.items():
        if opens:
            excluded.add(p)
            continue
        for name in local | top:
            for o in declared[name] - {p}:
                if name in local or name in scans[o][0]:
                    conflicts[p].add(o)
                    conflicts[o].add(p)
        for name in macros:
            for o in sources:
                if o != p and name in scans[o][4]:
                    conflicts[p].add(o)
                    conflicts[o].add(p)
    # Of each pair in conflict one is left out: the one in most conflicts first, so that few are.
    for p in excluded:
        for o in conflicts.pop(p):
            conflicts.get(o, set()).discard(p)
    while True:
        p = max(sorted(conflicts), key=lambda q: len(conflicts[q]), default=None)
        if p is None or not conflicts[p]:
            break
        excluded.add(p)
        for o in conflicts.pop(p):
            conflicts[o].discard(p)
    with open(output, 'w') as f:
        f.write(''.join(p + '\n' for p in sorted(excluded)))


if __name__ == '__main__':
    main()
