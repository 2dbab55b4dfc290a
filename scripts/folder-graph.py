#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints which src/ folder includes which, and fails when two folders include each
other, directly or through others.

    python3 scripts/folder-graph.py [--why] [SRC_DIR]

An edge A -> B means a file in folder A includes a header of folder B; every call into
another folder goes through such an include. Folders are the first level under src/,
except that platform/'s backends (platform/sdl, platform/headless, ...) are folders of
their own and platform/ itself is the seam header.

src/engine/engine.h is the aggregate of every folder's records: it includes their
record headers, and every operation on Engine& includes it. Neither kind of include is
an edge (counted, they would tie every folder to every other). What a file does with
the aggregate is shown apart, as the records it uses: each `e.world`, `e.scene`, ... on
a variable of type Engine names the folder whose header defines that member's type
(members of a plain type, arrays of integers or characters, name none). Records flow
down the frame from the shell's keyboard sampling to the presentation, so those uses
may point upwards; they are listed, not checked.

--why lists, for every edge and record use, the first file and line that makes it.
The exit code is 0 without a cycle, 1 with one (its edges are printed with their
reasons), 2 for a bad argument.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ENGINE_VAR = re.compile(r'\bEngine\s*(?:&|\*|\s)\s*(?:const\s+)?(\w+)\s*[,)=;\[{]')
AGGREGATE = 'engine/engine.h'


def folder_of(path):
    """The folder node of a path relative to src/ ('world/level_file.h' -> 'world')."""
    parts = path.split('/')
    if parts[0] == 'platform' and len(parts) > 2:
        return 'platform/' + parts[1]
    return parts[0]


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def source_files(src):
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if name.endswith(('.h', '.cpp')):
                full = os.path.join(root, name)
                yield os.path.relpath(full, src).replace(os.sep, '/'), full


def engine_members(src, files):
    """Engine member name -> owning folder, from the aggregate and the headers it includes."""
    path = os.path.join(src, AGGREGATE)
    if not os.path.exists(path):
        return {}
    text = strip_comments(open(path, encoding='utf-8', errors='replace').read())
    body = re.search(r'\bstruct\s+Engine\s*\{(.*?)\n\};', text, re.S)
    if not body:
        return {}
    type_owner = {}
    for rel in re.findall(r'#\s*include\s*"([^"]+)"', text):
        if rel not in files:
            continue
        header = strip_comments(open(files[rel], encoding='utf-8', errors='replace').read())
        for name in re.findall(r'\bstruct\s+(\w+)\s*\{', header):
            type_owner[name] = folder_of(rel)
    members = {}
    for decl in body.group(1).split(';'):
        m = re.match(r'\s*([\w:]+)\s+(\w+)', decl)
        if m and m.group(1) in type_owner:
            members[m.group(2)] = type_owner[m.group(1)]
    return members


def aggregate_edges(src):
    """The folders whose record headers the aggregate includes."""
    files = dict(source_files(src))
    path = os.path.join(src, AGGREGATE)
    if not os.path.exists(path):
        return []
    text = strip_comments(open(path, encoding='utf-8', errors='replace').read())
    here = folder_of(AGGREGATE)
    return sorted({folder_of(rel) for rel in re.findall(r'#\s*include\s*"([^"]+)"', text)
                   if rel in files and folder_of(rel) != here})


def collect_edges(src):
    files = dict(source_files(src))
    members = engine_members(src, files)
    edges = {}  # (from, to) -> first reason
    uses = {}  # (from, owner of the record) -> first reason

    def add(table, a, b, reason):
        if a != b and (a, b) not in table:
            table[(a, b)] = reason

    nodes = set()
    for rel in sorted(files):
        here = folder_of(rel)
        nodes.add(here)
        raw = open(files[rel], encoding='utf-8', errors='replace').read()
        lines = strip_comments(raw).split('\n')
        uses_aggregate = False
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target == AGGREGATE:
                uses_aggregate = True
                continue
            if target in files and rel != AGGREGATE:
                add(edges, here, folder_of(target), f'{rel}:{number} includes {target}')
        if not uses_aggregate or rel == AGGREGATE:
            continue
        names = set(ENGINE_VAR.findall('\n'.join(lines))) - {'const'}
        if not names:
            continue
        access = re.compile(r'\b(?:' + '|'.join(sorted(names)) + r')\s*(?:\.|->)\s*(\w+)')
        for number, line in enumerate(lines, 1):
            for member in access.findall(line):
                owner = members.get(member)
                if owner:
                    add(uses, here, owner, f'{rel}:{number} uses Engine::{member}')
    return nodes, edges, uses


def strongly_connected(nodes, edges):
    """Tarjan's components with more than one folder."""
    succ = {n: sorted(b for (a, b) in edges if a == n) for n in nodes}
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in succ[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for n in sorted(nodes):
        if n not in index:
            visit(n)
    return found


def reaches(edges, start, goal):
    seen, todo = set(), [start]
    while todo:
        n = todo.pop()
        if n == goal:
            return True
        if n not in seen:
            seen.add(n)
            todo.extend(b for (a, b) in edges if a == n)
    return False


def layers(nodes, edges):
    """Folders from the bottom up: each depends only on folders listed before it."""
    remaining = set(nodes)
    order = []
    while remaining:
        ready = sorted(n for n in remaining
                       if not any(a == n and b in remaining for (a, b) in edges))
        if not ready:
            break
        order.append(ready)
        remaining -= set(ready)
    return order


def main(argv):
    why = '--why' in argv
    rest = [a for a in argv if a != '--why']
    if any(a.startswith('-') for a in rest) or len(rest) > 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = rest[0] if rest else os.path.join(root, 'src')
    if not os.path.isdir(src):
        print(f'folder-graph: {src} is not a directory', file=sys.stderr)
        return 2
    nodes, edges, uses = collect_edges(src)

    print('src/ folder graph (A -> the folders whose headers A includes):')
    for n in sorted(nodes):
        targets = sorted(b for (a, b) in edges if a == n)
        print(f'  {n} -> {", ".join(targets) if targets else "(nothing)"}')
        if why:
            for b in targets:
                print(f'      {b}: {edges[(n, b)]}')
    print('records used through Engine (A: the folders owning them):')
    for n in sorted(nodes):
        owners = sorted(b for (a, b) in uses if a == n)
        if owners:
            print(f'  {n}: {", ".join(owners)}')
            if why:
                for b in owners:
                    print(f'      {b}: {uses[(n, b)]}')

    cycles = strongly_connected(nodes, edges)
    if cycles:
        for component in cycles:
            print(f'folder-graph: these folders depend on each other: {", ".join(component)}',
                  file=sys.stderr)
            for (a, b), reason in sorted(edges.items()):
                if a in component and b in component:
                    print(f'  {a} -> {b}: {reason}', file=sys.stderr)
        return 1
    # Record uses that agree with the includes order the layers as well; the others
    # are records handed down the frame (the keyboard flags read by the game update).
    upward = {k for k in uses if reaches(edges, k[1], k[0])}
    if upward:
        print('records used from a folder above (read as the frame hands them down):')
        for (a, b) in sorted(upward):
            print(f'  {a} reads {b}: {uses[(a, b)]}')
    ordered = dict(edges)
    ordered.update({k: v for k, v in uses.items() if k not in upward})
    print('layers, bottom first (each uses only the layers before it):')
    for level, group in enumerate(layers(nodes, ordered)):
        print(f'  {level}: {" ".join(group)}')
    # The one exception to the graph: the aggregate gathers the records of the folders
    # above it, an include of plain records that no code of theirs follows.
    gathered = aggregate_edges(src)
    print(f'the Engine aggregate ({AGGREGATE}) gathers the records of: '
          f'{", ".join(gathered) if gathered else "(none)"}')
    print(f'no cycle between folders, not counting those record includes of {AGGREGATE}'
          + (f' and the {len(upward)} records read from above' if upward else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
