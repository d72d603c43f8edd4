#!/usr/bin/env python3
"""Fails when two units built into one target give one name internal linkage.

The build joins the units of a target into batches. Two units of one target
that each declare, at namespace scope, a name of their own (in an anonymous
namespace, or `static`) build only while the batching keeps them apart: a
new file, a moved file or another batch size joins them and the build
breaks. Such names must be unique in their target (functions: with their
parameters). Every clash is named with both files
and lines.

A target is a folder of src/ (ui/<folder> for the windows) or a test
program's folder of tests/.

usage: check_unity_names.py TOP_DIR   (the checkout, holding src/ and tests/)
"""
import collections
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import check_main  # noqa: E402

IDENT = r"[A-Za-z_]\w*"
TYPE_HEAD = re.compile(r"^(?:enum\s+class|enum\s+struct|enum|struct|class|union)\s+(?:\[\[[^\]]*\]\]\s*)?(" + IDENT + r")")
ALIAS = re.compile(r"^using\s+(" + IDENT + r")\s*=")
TEMPLATE = re.compile(r"^template\s*<")
SPECIFIERS = re.compile(r"^(?:static|inline|constexpr|constinit|const|extern|thread_local|\[\[[^\]]*\]\])\s+")


# What code text holds that is not code: comments, literals (raw ones too)
# and preprocessor lines (with their continuations).
NOT_CODE = re.compile(
    r'//[^\n]*'
    r'|/\*.*?(?:\*/|\Z)'
    r'|(?<![\w])(?:u8|u|U|L)?R"(?P<delim>[^(\s"]*)\(.*?\)(?P=delim)"'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|(?<![\w])'(?:\\.|[^'\\\n])*'"
    r'|^[ \t]*#(?:\\\n|[^\n])*',
    re.DOTALL | re.MULTILINE)


def strip_code(text):
    """The text with comments, literals and preprocessor lines blanked; line
    breaks stay so that positions keep their line numbers."""
    def blank(match):
        found = match.group(0)
        if found[0] in "\"'" or found[:2] in ('R"', 'u"', 'U"', 'L"') or found[:3] == 'u8R':
            return '""' + "\n" * found.count("\n")
        return "\n" * found.count("\n") + " "
    return NOT_CODE.sub(blank, text)


def declared_name(statement):
    """The name a namespace-scope declaration or definition introduces."""
    s = " ".join(statement.split())
    if TEMPLATE.match(s):
        depth, k = 0, 0
        for k, ch in enumerate(s):
            depth += ch == "<"
            depth -= ch == ">"
            if depth == 0 and ch == ">":
                break
        s = s[k + 1:].strip()
    while True:
        m = SPECIFIERS.match(s)
        if not m:
            break
        s = s[m.end():]
    m = TYPE_HEAD.match(s)
    if m:
        return m.group(1)
    m = ALIAS.match(s)
    if m:
        # One alias of one type may stand twice in a batch.
        return m.group(1) + " = " + s[m.end():].strip()
    if s.startswith(("using ", "namespace ", "static_assert", "friend ")) or "operator" in s:
        return None
    if re.match(r"^[A-Z][A-Z0-9_]*\s*\(", s):
        # A macro's use (a test, a registration) names nothing of its own.
        return None
    head = re.split(r"\s*(?:=|\{|;|\[)", s, maxsplit=1)[0]
    parameters = ""
    if "(" in head:
        # Functions of one name with other parameters are overloads, which
        # one batch holds side by side.
        parameters = head[head.index("("):]
        head = head[:head.index("(")]
        parameters = re.sub(r"\b" + IDENT + r"\s*(?=[,)])", "", parameters) if "," in parameters or ")" in parameters else parameters
        parameters = "(" + ",".join(p.strip() for p in parameters.strip("() ").split(",")) + ")"
        # A type is one type whatever namespace path or alias names it
        # (`std::filesystem::path`, `fs::path`).
        parameters = re.sub(r"(?:" + IDENT + r"\s*::\s*)+", "", parameters)
        parameters = re.sub(r"\s+", " ", parameters)
        parameters = re.sub(r"\s*([&*,()])\s*", r"\1", parameters)
    m = re.search(r"(" + IDENT + r")\s*$", head)
    return m.group(1) + parameters if m else None


def internal_names(text):
    """(name, line) of each name the unit gives internal linkage."""
    code = strip_code(text)
    found = []
    stack = []          # "anon", "ns" or "block" per open brace
    start = 0           # where the current namespace-scope statement began
    paren = 0

    def at_namespace_scope():
        return all(kind != "block" for kind in stack)

    def record(statement, offset, static_only):
        name = declared_name(statement)
        if not name:
            return
        if static_only and not re.match(r"^\s*(?:\[\[[^\]]*\]\]\s*)*static\b", statement):
            return
        found.append((name, code.count("\n", 0, offset) + 1))

    for match in re.finditer(r"[(){};]", code):
        c, i = match.group(0), match.start()
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif c == "{" and paren == 0:
            statement = code[start:i]
            if at_namespace_scope():
                m = re.search(r"\bnamespace\s*(" + IDENT + r"(?:::" + IDENT + r")*)?\s*$", statement)
                if m:
                    stack.append("ns" if m.group(1) else "anon")
                    start = i + 1
                    continue
                if not re.search(r'\bextern\s*""\s*$', statement):
                    record(statement, start + len(statement) - len(statement.lstrip()), "anon" not in stack)
            stack.append("block")
        elif c == "}" and paren == 0:
            kind = stack.pop() if stack else "block"
            if kind != "block" or at_namespace_scope():
                start = i + 1
        elif c == ";" and paren == 0 and at_namespace_scope():
            statement = code[start:i]
            if statement.strip():
                record(statement, start + len(statement) - len(statement.lstrip()), "anon" not in stack)
            start = i + 1
    return found


def target_of(top, path):
    relative = path.relative_to(top).parts
    if relative[0] == "src":
        if relative[1] == "ui" and len(relative) > 3:
            return "src/ui/" + relative[2]
        return "src/" + relative[1] if len(relative) > 2 else None
    if relative[0] == "tests" and len(relative) > 2:
        # A test folder without units of its own makes one program a sub-folder.
        folder = top / "tests" / relative[1]
        if len(relative) > 3 and not any(folder.glob("*.cpp")):
            return "tests/" + relative[1] + "/" + relative[2]
        return "tests/" + relative[1]
    return None


def problems(top):
    top = pathlib.Path(top)
    names = collections.defaultdict(list)
    for path in sorted(top.glob("src/**/*.cpp")) + sorted(top.glob("tests/**/*.cpp")):
        target = target_of(top, path)
        if target is None:
            continue
        seen = set()
        for name, line in internal_names(path.read_text(encoding="utf-8", errors="replace")):
            if name in seen:
                continue
            seen.add(name)
            names[(target, name)].append((path.relative_to(top).as_posix(), line))
    # Aliases clash only when they name other types.
    aliases = collections.defaultdict(list)
    for (target, name), places in list(names.items()):
        if " = " in name:
            del names[(target, name)]
            aliases[(target, name.split(" = ")[0])].append((name, places))
    for (target, alias), kinds in aliases.items():
        if len(kinds) > 1:
            names[(target, alias)] = [place for _, places in kinds for place in places]
    found = []
    for (target, name), places in sorted(names.items()):
        if len(places) > 1:
            where = ", ".join(f"{file}:{line}" for file, line in places)
            found.append(f"{target}: '{name}' has internal linkage in {len(places)} units: {where}")
    return found


if __name__ == "__main__":
    sys.exit(check_main(sys.argv, __doc__.strip().splitlines()[-1], problems,
                        lambda count: f"{count} name(s) would clash when units of one target are built together",
                        "every internal name is unique in its target"))
