#!/usr/bin/env python3
"""Fails when a window unit connects a signal, or posts a call, to work that
may raise without the guard.

An exception must never unwind through a frame of Qt's event loop, so the
callable of every connect (and of QTimer::singleShot and
QMetaObject::invokeMethod) under ui/ and app/ is one of:
  - GuardedSlot(...), which shows what the work raises and carries on;
  - a lambda marked noexcept;
  - a pointer to a member that some header of the tree declares noexcept.
Anything else (a plain lambda, a member not so marked, Qt's own members, a
callable held in a variable, a SIGNAL/SLOT string) is named with its file and
line.

usage: check_slots.py SRC_DIR
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import check_main  # noqa: E402

FOLDERS = ("ui", "app")
CALLS = re.compile(r"\b(connect|singleShot|invokeMethod)\s*\(")
CONNECTION_TYPE = re.compile(r"^(Qt::)?\w*Connection$")
MEMBER = re.compile(r"^&\s*([A-Za-z_][\w:]*)::(\w+)$")
OVERLOAD = re.compile(r"^(?:qOverload|QOverload)\s*<.*>\s*(?:::of)?\s*\((.*)\)$", re.S)


def strip_comments_and_strings(text):
    """The text with comments blanked and string and character literals
    emptied; line breaks stay, so offsets keep their line numbers."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "".join("\n" for ch in text[i:end] if ch == "\n"))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(text, open_at):
    """The top-level arguments of the call whose "(" is at open_at, each with
    its offset, and the offset after the closing ")"."""
    depth = 0
    args = []
    start = open_at + 1
    i = open_at
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append((text[start:i], start))
                return args, i + 1
        elif c == "," and depth == 1:
            args.append((text[start:i], start))
            start = i + 1
        i += 1
    return args, len(text)


def noexcept_members(files):
    """The names of the members some header or unit declares noexcept."""
    declared = re.compile(r"\b(\w+)\s*\([^;{}()]*(?:\([^;{}()]*\)[^;{}()]*)*\)\s*(?:const\s*)?(?:&&?\s*)?noexcept\b(?!\s*\(\s*false)")
    names = set()
    for text in files.values():
        names.update(match.group(1) for match in declared.finditer(text))
    return names


def lambda_is_noexcept(callable_text):
    """Whether the lambda is marked noexcept before its body."""
    depth = 0
    for i, c in enumerate(callable_text):
        if c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == "{" and depth == 0:
            head = callable_text[:i]
            return re.search(r"\bnoexcept\b(?!\s*\(\s*false)", head) is not None
    return False


def judge(callable_text, guarded_members):
    """None for a guarded callable, else what is wrong with it."""
    text = callable_text.strip()
    if re.match(r"^GuardedSlot\s*[(<]", text):
        return None
    if text.startswith("["):
        return None if lambda_is_noexcept(text) else "an unguarded lambda"
    overload = OVERLOAD.match(text)
    if overload:
        text = overload.group(1).strip()
    member = MEMBER.match(text)
    if member:
        if member.group(2) in guarded_members:
            return None
        return f"the member {member.group(1)}::{member.group(2)}, not marked noexcept"
    if re.match(r"^(SLOT|SIGNAL)\s*\(", text) or text == '""':
        return "a slot named by string"
    return f"'{' '.join(text.split())}', which the check cannot see into"


def callable_of(kind, args):
    """The argument that names the work, or None when the call has none."""
    texts = [a for a, _ in args]
    while texts and CONNECTION_TYPE.match(texts[-1].strip()):
        texts.pop()
        args = args[:-1]
    if kind == "invokeMethod":
        # invokeMethod(context, work, [type], [return]): the work is second.
        return args[1] if len(args) >= 2 else None
    if kind == "connect" and len(args) < 3:
        return None
    return args[-1] if args else None


def problems(src):
    src = pathlib.Path(src)
    files = {}
    for folder in FOLDERS:
        for path in sorted((src / folder).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                text = path.read_text(encoding="utf-8", errors="replace")
                files[path.relative_to(src).as_posix()] = strip_comments_and_strings(text)
    guarded_members = noexcept_members(files)
    found = []
    for relative, text in files.items():
        for match in CALLS.finditer(text):
            # A declaration of a function of that name is no call.
            if re.search(r"\b(void|bool|auto|Connection)\s*$", text[:match.start()]):
                continue
            args, _ = arguments(text, match.end() - 1)
            target = callable_of(match.group(1), args)
            if target is None:
                continue
            wrong = judge(target[0], guarded_members)
            if wrong:
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{relative}:{line}: {match.group(1)} to {wrong}")
    return found


def main(argv):
    return check_main(argv, __doc__.strip().splitlines()[-1], problems,
                      lambda count: f"{count} call(s) whose work may raise into Qt's event loop: wrap it in GuardedSlot", "every connected or posted call is guarded")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
