#!/usr/bin/env python3
"""Groups the headers of src/ for the header-alone check.

Compiling a header alone costs mostly the standard and Qt headers it reaches
(some 80,000 to 150,000 lines each). The check stays exact when a header is
compiled after a precompiled set of standard and Qt headers that it includes
itself anyway (through its own includes or the project headers it includes):
a system header is self-contained, so including it earlier lends the header
nothing it would not have. Headers are grouped by such sets, a few sets
chosen for the most parsing saved, and each group is compiled with its set
precompiled.

Usage: header_check_groups.py SRC_DIR OUTPUT.cmake
Writes VARLO_HC_GROUPS (group numbers), and per group N VARLO_HC_GROUP_N_PCH
(the system headers, as <name>) and VARLO_HC_GROUP_N_HEADERS (headers
relative to SRC_DIR). Group 0 has no precompiled set.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Rough parse cost, in thousands of lines, of the headers worth precompiling;
# a header of Qt's widgets reaches qwidget.h, the bulk of any of them.
STD_COST = {
    'memory': 51, 'filesystem': 58, 'chrono': 46, 'functional': 39, 'string': 28, 'algorithm': 28,
    'unordered_map': 25, 'map': 22, 'vector': 21, 'optional': 10, 'variant': 12, 'set': 20,
    'unordered_set': 24, 'array': 8, 'span': 8, 'string_view': 8, 'atomic': 10, 'ostream': 20,
    'stdexcept': 12, 'mutex': 20, 'thread': 25, 'charconv': 8, 'iterator': 10, 'utility': 5,
    'type_traits': 4, 'initializer_list': 1, 'cstdint': 1, 'cstddef': 1, 'cstring': 2,
    'concepts': 3, 'exception': 4, 'typeinfo': 2, 'new': 2, 'cassert': 1, 'istream': 22,
}
MIN_SHARED = 8


def is_precompilable(name):
    if name in STD_COST:
        return True
    # Qt's class headers: <QWidget>, <QString>, ...
    return re.fullmatch(r'Q[A-Za-z0-9]+', name) is not None


def cost(name):
    if name in STD_COST:
        return STD_COST[name]
    return 100  # QString alone is about 100,000 lines


def set_cost(names):
    # Included together they share most of what they reach: the dearest counts
    # whole, the others a part.
    costs = sorted((cost(n) for n in names), reverse=True)
    if not costs:
        return 0
    qt = any(not n in STD_COST for n in names)
    widgets = qt and any(n not in ('QString', 'QObject', 'QPointer', 'QEvent', 'QElapsedTimer') and n not in STD_COST
                         for n in names)
    return costs[0] + (40 if widgets else 0) + 0.3 * sum(costs[1:])


def read_headers(src):
    headers = {}
    for folder, _, files in os.walk(src):
        for f in files:
            if f.endswith('.h'):
                path = os.path.join(folder, f)
                rel = os.path.relpath(path, src).replace(os.sep, '/')
                ours, system = [], []
                with open(path, encoding='utf-8', errors='replace') as text:
                    for line in text:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        if m.group(1) == '"':
                            # Project headers are named from src/, or beside the file.
                            name = m.group(2)
                            beside = os.path.relpath(os.path.join(os.path.dirname(path), name), src).replace(os.sep, '/')
                            ours.append(name if os.path.exists(os.path.join(src, name)) else beside)
                        else:
                            system.append(m.group(2))
                headers[rel] = (ours, system)
    return headers


def reached(headers):
    memo = {}

    def visit(h, stack):
        if h in memo:
            return memo[h]
        ours, system = headers.get(h, ([], []))
        found = set(system)
        for o in ours:
            if o in headers and o not in stack:
                found |= visit(o, stack | {h})
        memo[h] = found
        return found

    return {h: frozenset(n for n in visit(h, frozenset()) if is_precompilable(n)) for h in headers}


# The standard sets a header can take, from a ladder of the headers most
# reach; the dearest one a header reaches whole is its own.
_BASE = frozenset(['string', 'string_view', 'cstdint', 'vector'])
STD_SETS = [frozenset(), frozenset(['string']), _BASE, _BASE | {'functional'}, _BASE | {'memory'},
            _BASE | {'filesystem'}, _BASE | {'functional', 'memory'}, _BASE | {'functional', 'memory', 'filesystem'}]


def group_keys(keys):
    """Each header's precompiled set: the dearest standard set of the ladder
    and the Qt header most headers share that the header reaches."""
    qt_counts = {}
    for k in keys.values():
        for name in k:
            if name not in STD_COST:
                qt_counts[name] = qt_counts.get(name, 0) + 1
    qt_common = sorted((n for n, c in qt_counts.items() if c >= MIN_SHARED), key=lambda n: (-qt_counts[n], n))
    chosen = {}
    for h, k in keys.items():
        std = max((c for c in STD_SETS if c <= k), key=lambda c: (set_cost(c), sorted(c)))
        qt = next((frozenset([n]) for n in qt_common if n in k), frozenset())
        chosen[h] = std | qt
    # A set that only one header takes costs more to precompile than it saves:
    # that header takes the dearest set another group has, within its reach.
    sizes = {}
    for k in chosen.values():
        sizes[k] = sizes.get(k, 0) + 1
    shared = [k for k, n in sizes.items() if n > 1] + [frozenset()]
    for h, k in chosen.items():
        if sizes[k] == 1:
            chosen[h] = max((c for c in shared if c <= k), key=lambda c: (set_cost(c), sorted(c)))
    return chosen


def main():
    src, output = sys.argv[1], sys.argv[2]
    chosen = group_keys(reached(read_headers(src)))
    sets = sorted(set(chosen.values()), key=lambda k: (len(k), sorted(k)))
    lines = ['# Written by scripts/header_check_groups.py at configure time.']
    lines.append('set(VARLO_HC_GROUPS %s)' % ' '.join(str(i) for i in range(len(sets))))
    for i, k in enumerate(sets):
        lines.append('set(VARLO_HC_GROUP_%d_PCH %s)' % (i, ' '.join('"<%s>"' % n for n in sorted(k))))
        lines.append('set(VARLO_HC_GROUP_%d_HEADERS %s)' % (i, ' '.join(sorted(h for h in chosen if chosen[h] == k))))
    text = '\n'.join(lines) + '\n'
    old = open(output).read() if os.path.exists(output) else None
    if old != text:
        os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
        with open(output, 'w') as f:
            f.write(text)


if __name__ == '__main__':
    main()
