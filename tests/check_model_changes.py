#!/usr/bin/env python3
"""Fails when a window unit changes the model itself, or lets user input in
while it works.

Widget code calls commands: every change to a project goes through a
function of project/ or an editor's headless controller, which records it
for undo (or, for the edits the user gets no undo step for, keeps older
steps from reverting it). Under ui/ and app/ a call of one of the model's
setters below is named with its file and line, unless it stands in a
controller: a unit whose name begins with "z" and which includes no Qt
header. The setters are those the windows used to call directly: shape
flags and places, labels, hidden attributes and lines, diagram folders.
(Plain field writes such as an editor's to-do memo are beyond what a text
search can tell from a write to the editor's own copy.)

A bare processEvents() runs the user's clicks in the middle of the work
that called it; under ui/ and app/ every call must exclude user input
(QEventLoop::ExcludeUserInputEvents).

usage: check_model_changes.py SRC_DIR
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_slots import strip_comments_and_strings  # noqa: E402
from check_support import check_main  # noqa: E402

FOLDERS = ("ui", "app")
MEMBER_SETTERS = (
    "SetTransparent", "SetHidden", "SetCaptionPosition", "FitWidth", "SetPadding", "MoveControlToEnd",
    "AddFolder", "RenameFolder", "DeleteFolder", "MoveDiagram", "AddToFolder", "RemoveFromFolder",
    "SetFolderItems",
)
SETTERS = [
    (re.compile(r"(?:\.|->)\s*(" + "|".join(MEMBER_SETTERS) + r")\s*\("), "{0}()"),
    (re.compile(r"\b(SetTextAreasPadding|SetShapesZOrder)\s*\("), "{0}()"),
    (re.compile(r"\bHiddenAttributes\s*\.\s*(Add|Clear|Delete|Insert|Put)\s*\("), "HiddenAttributes.{0}()"),
    # A named object's labels by name; the label list's own AddLabel() makes
    # a row of an editor's working copy.
    (re.compile(r"(?:\.|->)\s*(AddLabel|RemoveLabel)\s*\(\s*[^)\s]"), "{0}()"),
]
PROCESS_EVENTS = re.compile(r"\bprocessEvents\s*\(([^()]*)\)")


def is_controller(path, text):
    return path.name.startswith("z") and re.search(r"#\s*include\s*<Q", text) is None


def problems(src):
    src = pathlib.Path(src)
    found = []
    for folder in FOLDERS:
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            raw = path.read_text(encoding="utf-8", errors="replace")
            text = strip_comments_and_strings(raw)
            relative = path.relative_to(src).as_posix()

            def line_of(offset):
                return text.count("\n", 0, offset) + 1

            if not is_controller(path, raw):
                for pattern, shown in SETTERS:
                    for match in pattern.finditer(text):
                        # A declaration or definition of the name is no call.
                        if re.search(r"\b(void|bool|int)\s+(\w+::)?$", text[:match.start(1)]):
                            continue
                        what = shown.format(match.group(1))
                        found.append(f"{relative}:{line_of(match.start())}: the model changed by {what} "
                                     "outside a command")
            for match in PROCESS_EVENTS.finditer(text):
                if "ExcludeUserInputEvents" not in match.group(1):
                    found.append(f"{relative}:{line_of(match.start())}: processEvents() lets user input in")
    return found


def main(argv):
    return check_main(argv, __doc__.strip().splitlines()[-1], problems,
                      lambda count: f"{count} model change(s) or input break(s) in window code: call a command",
                      "windows change the model through commands only, and no command lets user input in")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
