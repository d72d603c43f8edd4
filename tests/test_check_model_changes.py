#!/usr/bin/env python3
"""The model-change check on a small tree: it passes commands, controllers
and input-free event breaks, and names each setter a window calls and each
bare processEvents() with its file and line, ignoring comments and strings."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import expect, run_check_on  # noqa: E402

CHECK = pathlib.Path(__file__).with_name("check_model_changes.py")

code, out = run_check_on(CHECK, {
    "ui/main/mainFormat.cpp": (
        "#include <QAction>\n"
        "void TFormMain::Wire() {\n"
        "  SetTransparencyCommand(undo_.get(), boxes, true);\n"
        "  // box->SetTransparent(true);\n"
        '  const char* text = "line->SetHidden(true)";\n'
        "  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);\n"
        "  TVELLabel* label = working_->AddLabel();\n"
        "}\n"
        "void TDGControl::SetTransparent(bool value) {}\n"
    ),
    "ui/editors/zShapeController.cpp": (
        '#include "diagram/dgcontrols.h"\n'
        "void Apply(TDGConnector& line) { line.SetHidden(true); object->AddLabel(name); }\n"
    ),
    "project/zSmallEditCommands.cpp": "void F(TDGControl& box) { box.SetTransparent(true); }\n",
})
expect(code == 0, f"commands and controllers pass, got {code}: {out}")

code, out = run_check_on(CHECK, {
    "ui/main/mainPopups.cpp": (
        "#include <QMenu>\n"
        "void TFormMain::Wire() {\n"
        "  box->SetTransparent(!box->GetTransparent());\n"
        "  line.SetHidden(true);\n"
        "  SetShapesZOrder(*diagram, &box, true);\n"
        "  Shape.HiddenAttributes.Add(attribute->ID);\n"
        "  object->AddLabel(label);\n"
        "  project->Diagrams.RenameFolder(oldName, name);\n"
        "  QApplication::processEvents();\n"
        "}\n"
    ),
    # A z unit with widgets is no controller.
    "ui/main/zObjectBrowser.cpp": "#include <QTreeView>\nvoid T::Drop() { Diagrams->MoveDiagram(a, b, c, d); }\n",
    "app/main.cpp": "int main() { QCoreApplication::processEvents( ); }\n",
})
expect(code == 1, f"window changes fail, got {code}: {out}")
for needle in [
    "ui/main/mainPopups.cpp:3: the model changed by SetTransparent() outside a command",
    "ui/main/mainPopups.cpp:4: the model changed by SetHidden() outside a command",
    "ui/main/mainPopups.cpp:5: the model changed by SetShapesZOrder() outside a command",
    "ui/main/mainPopups.cpp:6: the model changed by HiddenAttributes.Add() outside a command",
    "ui/main/mainPopups.cpp:7: the model changed by AddLabel() outside a command",
    "ui/main/mainPopups.cpp:8: the model changed by RenameFolder() outside a command",
    "ui/main/mainPopups.cpp:9: processEvents() lets user input in",
    "ui/main/zObjectBrowser.cpp:2: the model changed by MoveDiagram() outside a command",
    "app/main.cpp:1: processEvents() lets user input in",
]:
    expect(needle in out, f"{needle!r} named in:\n{out}")
expect(out.count("\n") == 10, f"nine sites and the summary, got:\n{out}")
print("1 passed, 0 failed")
