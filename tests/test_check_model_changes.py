#!/usr/bin/env python3
"""The model-change check on small trees: it passes commands, controllers,
reads, view calls, working copies it is told of and input-free event breaks;
on a window unit marked with every form of a direct change it names each
marked line, and only those, ignoring comments and strings."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_support import expect, run_check_on  # noqa: E402

CHECK = pathlib.Path(__file__).with_name("check_model_changes.py")

MODEL_HEADER = "class TVELSequence : public TVELDatabaseObject {\n public:\n  int Start;\n};\n"

code, out = run_check_on(CHECK, {
    "model/zSequence.h": MODEL_HEADER,
    "ui/main/mainFormat.cpp": (
        "#include <QAction>\n"
        "void TFormMain::Wire(TVELDiagram* diagram, const TVELEntity& shown, TVELEntity* entity) {\n"
        "  SetTransparencyCommand(undo_.get(), boxes, true);\n"
        "  SetDiagramBackgroundCommand(undo_.get(), *diagram, color);\n"
        "  // diagram->SetBackgroundColor(color);\n"
        '  const char* text = "entity->SetPropertyValue(a, b)";\n'
        "  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);\n"
        "  if (entity->GetPropertyValue(\"Name\") == shown.Name && entity->IsEmpty()) diagram->Repaint();\n"
        "  diagram->SetZoom(120);\n"
        "  diagram->OnChange = [this] { Refresh(); };\n"
        "  TVELEntity* found = project->DataDictionary.FindEntity(name);\n"
        "  if (undo_->Count() > 0) menu->setText(text);\n"
        "}\n"
    ),
    # A controller may change what it is given.
    "ui/editors/zShapeController.cpp": (
        '#include "diagram/dgcontrols.h"\n'
        "void Apply(TDGConnector& line, TVELUndoList* undo) {\n"
        "  TVELUndoTransaction action(undo, \"hide\");\n"
        "  undo->RecordModified(&line);\n"
        "  line.SetHidden(true);\n"
        "}\n"
    ),
    "project/zSmallEditCommands.cpp": "void F(TDGControl& box) { box.SetTransparent(true); }\n",
})
expect(code == 0, f"commands, controllers, reads and view calls pass, got {code}: {out}")

# Every form of a direct change, each line marked with what the check must say.
MARKED = """#include <QMenu>
void TFormMain::Edit(TVELDiagram* diagram, TVELEntity& entity, TDGControl* box, TVELProject* project) {
  diagram->SetBackgroundColor(color);  // MARK SetBackgroundColor() changes the model
  box->SetTransparent(!box->GetTransparent());  // MARK SetTransparent() changes the model
  entity.SetPropertyValue("Comment", text);  // MARK SetPropertyValue() changes the model
  entity.Comment = text;  // MARK Comment written
  diagram->GridSize += 10;  // MARK GridSize written
  entity.Labels.push_back(name);  // MARK Labels.push_back() changes the model
  project->Diagrams.DisplayPreferences.SetValue(key, value);  // MARK DisplayPreferences.SetValue() changes the model
  project->DataDictionary.DeleteObject(&entity);  // MARK DataDictionary.DeleteObject() changes the model
  auto* sequence = dynamic_cast<TVELSequence*>(object);
  sequence->Start = 1;  // MARK Start written
  ActiveDiagram()->Shadows = false;  // MARK Shadows written
  TVELSettingsList& preferences = project->Diagrams.DisplayPreferences;
  preferences.SetValue(key, value);  // MARK SetValue() changes the model
  undo_->RecordModified(&entity);  // MARK the undo list's RecordModified() called
  AppContext().UndoList->Clear();  // MARK the undo list's Clear() called
  ClearUndoList();  // MARK the undo list emptied
  TVELUndoTransaction action(undo_.get(), "edit");  // MARK an undo action opened
  QApplication::processEvents();  // MARK processEvents() lets user input in
}
"""
code, out = run_check_on(CHECK, {
    "model/zSequence.h": MODEL_HEADER,
    "ui/main/mainEdits.cpp": MARKED,
    # A z unit with widgets is no controller.
    "ui/main/zObjectBrowser.cpp": "#include <QTreeView>\nvoid T::Drop(TVELDiagrams* diagrams) { diagrams->MoveDiagram(a, b); }\n",
    "app/main.cpp": "int main() { QCoreApplication::processEvents( ); }\n",
})
expect(code == 1, f"window changes fail, got {code}: {out}")
expected = []
for number, line in enumerate(MARKED.splitlines(), start=1):
    mark = re.search(r"// MARK (.*)$", line)
    if mark:
        what = mark.group(1)
        suffix = "" if what.startswith("processEvents") else " outside a command"
        expected.append(f"ui/main/mainEdits.cpp:{number}: {what}{suffix}")
expected += [
    "ui/main/zObjectBrowser.cpp:2: MoveDiagram() changes the model outside a command",
    "app/main.cpp:1: processEvents() lets user input in",
]
for needle in expected:
    expect(needle in out.splitlines(), f"{needle!r} named in:\n{out}")
expect(len(out.splitlines()) == len(expected) + 1, f"{len(expected)} sites and the summary, got:\n{out}")
# The lists of kept sites only shrink: a unit that no longer needs its entry
# is named, so the entry goes.
code, out = run_check_on(CHECK, {
    "ui/main/mainKeyIndexes.cpp": "#include <QAction>\nvoid TFormMain::UpdateKeyIndexes() { UpdateCommand(undo_.get()); }\n",
})
expect(code == 1, f"a stale entry fails, got {code}: {out}")
expect("ui/main/mainKeyIndexes.cpp: the undo list emptied is listed in check_model_changes.py but no longer met: "
       "remove it" in out.splitlines(), f"the stale entry named in:\n{out}")
print("1 passed, 0 failed")
