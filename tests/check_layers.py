#!/usr/bin/env python3
"""Fails when a unit under src/ includes a folder above its own.

The folders stand in one order from the ground up; a unit may include its own
folder and the folders before it. bridge/ stands apart and may include only
utils/. Every offending include is named with its file and line.

usage: check_layers.py SRC_DIR
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import check_main  # noqa: E402

ORDER = [
    "utils", "elements", "sqltext", "targets", "model", "compare", "dbaccess", "diagram",
    "generation", "drivers", "layout", "project", "repository", "reports",
    "ui/controls", "ui/editors", "ui/dialogs", "ui/main", "app",
]
APART = {"bridge": {"bridge", "utils"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative):
    """The layer a path under src/ belongs to, or None when it is in none."""
    parts = pathlib.PurePosixPath(relative).parts
    if not parts:
        return None
    if parts[0] == "ui" and len(parts) > 2:
        return "ui/" + parts[1]
    if parts[0] in ORDER or parts[0] in APART:
        return parts[0]
    return None


def rank(folder):
    return ORDER.index(folder)


def problems(src):
    src = pathlib.Path(src)
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = folder_of(relative)
        if own is None:
            found.append(f"{relative}: lies in no known folder")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = folder_of(match.group(1))
            if target is None:
                continue
            if own in APART:
                allowed = target in APART[own]
            elif target in APART:
                allowed = False
            else:
                allowed = rank(target) <= rank(own)
            if not allowed:
                found.append(f'{relative}:{number}: includes "{match.group(1)}" ({own} may not include {target})')
    return found


def main(argv):
    return check_main(argv, __doc__.strip().splitlines()[-1], problems,
                      lambda count: f"{count} include(s) against the folder order", "every include runs downward")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
