#!/usr/bin/env python3
"""Fails when window code changes the model or a diagram itself, touches the
undo list itself, or lets user input in while it works.

Widget code calls commands: every change to a project goes through a
function of project/ or an editor's headless controller (a unit of ui/ whose
name begins with "z" and which includes no Qt header), which records it for
undo, or forgets the steps an undo would falsely revert. Under ui/ and app/,
every other unit is read call by call:

- A model or diagram object is any variable, parameter or member the unit (or
  its own header) declares, not const, with a class of model/ or diagram/ (or
  the project's) as its type, and any chain through a project's model parts
  (->DataDictionary, ->Diagrams, ->Labels, ->Settings) or the active diagram.
- On such an object a call is allowed only when it reads (Get..., Find...,
  Is..., Count...) or works on what this program shows rather than on what
  the project holds (the view, the zoom, the selection, a repaint: the
  VIEW_CALLS list). Any other call is named: a setter, a generic
  SetPropertyValue, a list's Add/Delete/Clear.
- A field written (=, +=, ...) on such an object is named, but for the event
  hooks (On...) and the VIEW_FIELDS, as is a list member changed in place
  (object->Labels.push_back(...), object->HiddenAttributes.Add(...)).
- The undo list is reached only by handing it to a command: a call on it
  (undo_->Clear(), AppContext().UndoList->RecordModified(...)), a
  ClearUndoList() of the window's own, or an undo transaction opened in
  window code is named.

A unit whose window edits a working copy of its own (Cancel leaves the
project as it was), or objects no project holds, names what the check would
say there in ALLOWED; the writes still waiting to move into a command are in
KNOWN_WRITES. Both lists only shrink: an entry its unit no longer needs is
named too.

A bare processEvents() runs the user's clicks in the middle of the work that
called it; under ui/ and app/ every call must exclude user input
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
# The classes a model or a diagram is made of; those the headers of model/ and
# diagram/ declare are added.
CORE_CLASSES = {
    "TVELProject", "TVELProjectSettings", "TVELDataDictionary", "TVELDiagram", "TVELDiagrams", "TVELNamedObject",
    "TVELObject", "TVELEntity", "TVELAttribute", "TVELLabels", "TVELLabel", "TDGObject", "TDGControl",
    "TDGConnector", "TDGEntityControl", "TVELPackages", "TVELPackage", "TVELPackageItem",
}
# Classes of model/ and diagram/ that hold no project state: lists that only
# refer to objects, the selection, the printer's pages, input events.
NOT_PROJECT_STATE = {
    "TVELObjectRefs", "TVELAttributeIDs", "TDGSelection", "TVELPrinter", "TVELRelatedSelection", "TDGPoint",
    "TDGRegion", "TDGCursor", "TDGKey", "TDGMouseButton", "TDGShiftState", "TDGMoveScope", "TDGGrabHandle",
    "TIterator", "TVELLeafReader", "TVELProjectEventsPause", "TPropagationSwitch",
}
# Calls that read.
READ_CALL = re.compile(
    r"(Get|Find|Is|Has|Can|Count|IndexOf|Contains|To[A-Z]|Save|As[A-Z]|Items|ClassName|Name$|Owner|First|Last"
    r"|Check|Validate|Compare|Same|Select$|Copy[A-Z]\w*To|Describe|Measure|Format|Text$|List$|Kind$|Type$|"
    r"FileName$|ProjectName$|ProjectDescription$|Author$|Copyright$|get$|begin$|end$|size$|empty$|at$)")
# What this program shows of a diagram and how the user works on it: none of
# it is in the project's text.
VIEW_CALLS = {
    "View", "SetView", "Repaint", "Invalidate", "Update", "Refresh", "Changed", "RefreshAllDiagrams", "Selection",
    "SetZoom", "ZoomIn", "ZoomOut", "SelectObjectByID", "SelectObject", "SelectAll", "ClearSelection",
    "SelectRelated", "HighlightRelated", "UpdateScrollOffsets", "ScrollTo", "Scrolled", "SetBounds",
    "PaintContent", "Paint", "MouseDown", "MouseMove", "MouseUp", "DblClick", "KeyDown", "KeyUp",
    "SetInsertMode", "SetConnectMode", "CancelInsert", "SetActiveDiagram", "Controls", "Connectors",
    "ControlCount", "ConnectorCount", "CopySelectionToText", "Close", "Panel", "Resize", "SetCursor",
    "LastGeneratedFiles", "ValidatePropertyValue", "ValidateForTarget", "CalcImageSize", "PaintTo",
    "Dragging", "RubberBandActive", "CenterOn", "EnterPanMode", "ExitPanMode", "ObjectAt", "ShapeOf",
    "PaintObjects", "SelectAllControls", "SelectAllObjects", "Entity", "Created", "Modified", "RepaintShape",
    "GetViewCenter",
}
VIEW_FIELDS = {"Painting", "HighlightMode", "HighlightKind", "Selected", "PaintOffsetX", "PaintOffsetY", "Zoom",
               "PressPoint",
               # The mark of an entity its editor has not yet been accepted for.
               "NewlyAdded"}
# Calls that change a list member in place.
LIST_MUTATOR = re.compile(
    r"(Add\w*|Delete\w*|Insert\w*|Remove\w*|Clear|Put|Extract|Exchange|Move\w*|FreeAll|Set\w*|push_back|"
    r"emplace_back|emplace|erase|insert|clear|assign|pop_back|swap|resize)$")
# Sites a window may keep, by unit and by what the check names there: an
# editor's or a dialog's working copy (Cancel leaves the project as it was),
# objects that are no part of any project, and the writes still waiting to
# move into a command (KNOWN_WRITES: a ratchet; nothing may join it, and an
# entry goes once its unit calls a command).
ALLOWED = {
    # Working copies and objects of the window's own.
    "ui/controls/zGrid.cpp": {"Exchange()"},
    "ui/controls/zGridEditLink.cpp": {"SetPropertyValue()"},
    "ui/controls/zPropertiesEditor.cpp": {"SetPropertyValue()"},
    "ui/dialogs/frmComparisonRules.cpp": {"SetName()", "TextToFind", "ReplaceText"},
    "ui/dialogs/frmDCREdit.cpp": {"SourceDataTypes", "DestinationDBID", "SetPropertyValue()", "SourceDBID",
                                  "SourceDataType"},
    "ui/dialogs/frmDisplayPreferences.cpp": {
        "Name", "SetBackgroundColor()", "ModelObject", "NameFont", "Font", "PKFont", "FKFont", "IndicatorPosition",
        "UseIndicatorLine", "PKIndicator", "FKIndicator", "PFIndicator", "IndicatorBitmaps"},
    "ui/dialogs/frmFilters.cpp": {"Add()", "Extract()"},
    "ui/dialogs/frmHiddenRelationships.cpp": {"FreeAll()", "Add()"},
    "ui/dialogs/frmRepositoryLogIn.cpp": {"Assign()"},
    "ui/dialogs/frmRepositoryProjects.cpp": {"ExtraProps.SetValue()"},
    "ui/dialogs/frmSelectObjectsFromDD.cpp": {"Assign()", "Clear()"},
    "ui/dialogs/frmVersions.cpp": {"LoadVersionInto()"},
    "ui/editors/frmAttributePackage.cpp": {"AddItem()", "Items.DeleteObject()", "Packages.DeleteObject()"},
    "ui/editors/frmManageLabels.cpp": {"AddLabel()", "DeleteObject()"},
    "ui/editors/frmPackages.cpp": {"LoadForTarget()", "DeletePackage()"},
    "ui/editors/frmGrid.cpp": {"SetPropertyValue()", "ToDo", "Comment", "Note"},
    "ui/editors/frmSubCategory.cpp": {"SetName()", "ToDo", "Note"},
    "ui/editors/frmDiagramProperties.cpp": {"SetName()", "Description"},
    "ui/editors/zEntityAttributesPage.cpp": {"SetAttributeOptions()", "DuplicateAttribute()"},
    "ui/editors/zEntityIndexesPage.cpp": {"Indexes.DeleteObject()", "AddColumn()", "DeleteColumn()"},
    "ui/editors/zEntityTableConstraintsPage.cpp": {"AddConstraint()", "SetNameTemplate()",
                                                    "TableConstraints.DeleteObject()"},
    "ui/editors/zEntityTriggersPage.cpp": {"Triggers.DeleteObject()", "SetPropertyValue()"},
    "ui/main/mainGenerate.cpp": {"Clear()", "Assign()", "SetTargetDBMS()", "ChangeTargetDBMS()"},
    "ui/main/mainToolWindows.cpp": {"Box()", "MarkStart()", "AddMessage()", "GoToMark()"},
    # The undo menu item reads the newest step's description.
    "ui/main/mainCommands.cpp": {"the undo list's GetAction()"},
}
KNOWN_WRITES = {
    "ui/dialogs/frmAddProjectToRepository.cpp": {"SetProjectName()", "SetProjectDescription()"},
    "ui/dialogs/frmAlterDatabase.cpp": {"AltDB_DBParams.Clear()", "AltDB_DBParams.SetValue()",
                                        "GenerationDirectives"},
    "ui/dialogs/frmCompareOptions.cpp": {"GenerationDirectives"},
    "ui/dialogs/frmGenerate.cpp": {"GenerationDirectives", "SetValue()", "Clear()"},
    "ui/dialogs/frmMergeProjectsWizard.cpp": {"SetValue()"},
    "ui/dialogs/frmUpdateModel.cpp": {"SetValue()"},
    "ui/dialogs/frmHiddenAttributes.cpp": {"HidingRules"},
    "ui/dialogs/frmReport.cpp": {"GenerationDirectives"},
    "ui/editors/frmDiagramProperties.cpp": {"StoredFilters.SetValue()"},
    "ui/main/main.cpp": {"Open()", "DataDictionary.SetTargetDBMS()", "Diagrams.AddMainDiagram()",
                         "RepositorySettings.SetValue()", "SetFileName()",
                         "the undo list's Clear()", "the undo list emptied"},
    "ui/main/mainGenerate.cpp": {"the undo list emptied"},
    "ui/main/mainImport.cpp": {"the undo list emptied"},
    "ui/main/mainKeyIndexes.cpp": {"the undo list emptied"},
    "ui/main/mainMergeRuns.cpp": {"the undo list emptied"},
    "ui/main/mainPackages.cpp": {"LoadForTarget()", "SynchronizeModel()"},
    "ui/main/mainReload.cpp": {"the undo list emptied"},
    "ui/main/mainReports.cpp": {"the undo list emptied"},
    "ui/main/mainSelection.cpp": {"SetValue()"},
    "ui/main/mainSmartFinder.cpp": {"the undo list emptied", "AddMissingShapes()"},
    "ui/main/zObjectCommands.cpp": {"an undo action opened", "the undo list's RecordMoved()",
                                    "the undo list's RecordConnector()",
                                    "the undo list's DropUnchangedConnectorAction()"},
}
UNDO_RECEIVER = re.compile(r"\b(undo_?|UndoList|undoList_?|Undo)\s*(?:\(\s*\))?\s*(?:->|\.)\s*(\w+)\s*\(")
UNDO_READS = {"get", "Count", "CanUndo", "CanRedo", "UndoCount", "Description", "Descriptions"}
PROJECT_PARTS = r"(?:DataDictionary|Diagrams|Labels|Settings)"
PROCESS_EVENTS = re.compile(r"\bprocessEvents\s*\(([^()]*)\)")


def model_classes(src):
    classes = set(CORE_CLASSES)
    for folder in ("model", "diagram"):
        for header in sorted((src / folder).glob("*.h")):
            text = header.read_text(encoding="utf-8", errors="replace")
            classes.update(re.findall(r"\b(?:class|struct)\s+(T\w+)\s*(?:final\s*)?[:{]", text))
    return classes - NOT_PROJECT_STATE


def is_controller(path, text):
    return path.name.startswith("z") and re.search(r"#\s*include\s*<Q", text) is None


def receivers(texts, classes):
    """The names the texts declare as changeable model or diagram objects."""
    types = "|".join(sorted(classes, key=len, reverse=True))
    declared = re.compile(r"(?<![\w:])(const\s+)?(?:" + types + r")\b(?:<[^<>;]*>)?\s*"
                          r"(?:\*\s*const\s*|[*&]\s*)(\w+)\s*[=;,)({]")
    cast = re.compile(r"\bauto\s*[*&]\s*(\w+)\s*=\s*(?:static|dynamic)_cast<\s*(const\s+)?(?:" + types + r")\b")
    owned = re.compile(r"(?<![\w:])(const\s+)?std::unique_ptr<\s*(?:" + types + r")\s*>\s*(\w+)\s*[=;{]")
    # A reference or pointer into a project's parts: TVELSettingsList& list = project.Diagrams.DisplayPreferences;
    bound = re.compile(r"(?<![\w:])(const\s+)?[\w:<>]+\s*[*&]\s*(\w+)\s*=\s*&?\s*\w+\s*(?:->|\.)\s*"
                       + PROJECT_PARTS + r"\b")
    names = set()
    for text in texts:
        names.update(m.group(2) for m in bound.finditer(text) if not m.group(1))
        for pattern in (declared, owned):
            names.update(m.group(2) for m in pattern.finditer(text) if not m.group(1))
        names.update(m.group(1) for m in cast.finditer(text) if not m.group(2))
    names.discard("this")
    return names


def receiver_pattern(names):
    """A model object as a call's or a write's receiver: a declared name, or a
    chain through a project's parts or the active diagram."""
    parts = [r"\w+\s*(?:->|\.)\s*" + PROJECT_PARTS + r"\b",
             r"\b(?:ActiveDiagram|GetActiveDiagram|GetMainDiagram)\s*\(\s*\)",
             r"\bActiveProject\b"]
    if names:
        parts.insert(0, r"(?<![\w.>])(?:" + "|".join(sorted(names)) + r")\b(?:\s*\[[^\]]*\])?")
    return re.compile(r"(?:" + "|".join(parts) + r")\s*(?:->|\.)\s*(\w+)\s*(\(|(?:[-+*/|&]?=)(?!=)|(?:->|\.)\s*(\w+)\s*\()")


def call_problems(text, names):
    found = []
    for match in receiver_pattern(names).finditer(text):
        member, after, inner = match.group(1), match.group(2), match.group(3)
        if inner is not None:
            # object->List.push_back(...): the list member changed in place.
            if LIST_MUTATOR.match(inner) and not READ_CALL.match(inner) and inner not in VIEW_CALLS:
                found.append((match.start(), f"{member}.{inner}()", "changes the model"))
        elif after == "(":
            if READ_CALL.match(member) or member in VIEW_CALLS:
                continue
            # A widget's or a smart pointer's own call, but for a list changed in place.
            if member[:1].islower() and not LIST_MUTATOR.match(member):
                continue
            found.append((match.start(), f"{member}()", "changes the model"))
        else:
            if member.startswith("On") or member in VIEW_FIELDS:
                continue
            found.append((match.start(), member, "written"))
    return found


def undo_problems(text):
    found = []
    for match in UNDO_RECEIVER.finditer(text):
        if match.group(2) not in UNDO_READS:
            found.append((match.start(), f"the undo list's {match.group(2)}()", "called"))
    for match in re.finditer(r"\bClearUndoList\s*\(", text):
        if re.search(r"\b(void|bool)\s+(\w+::)?$", text[:match.start()]):
            continue
        found.append((match.start(), "the undo list emptied", ""))
    for match in re.finditer(r"\bTVELUndoTransaction\s+\w+\s*[({]", text):
        found.append((match.start(), "an undo action opened", ""))
    return found


def problems(src):
    src = pathlib.Path(src)
    classes = model_classes(src)
    found = []
    met = set()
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
                header = path.with_suffix(".h")
                texts = [text]
                if path.suffix == ".cpp" and header.is_file():
                    texts.append(strip_comments_and_strings(header.read_text(encoding="utf-8", errors="replace")))
                names = receivers(texts, classes)
                kept = ALLOWED.get(relative, set()) | KNOWN_WRITES.get(relative, set())
                sites = call_problems(text, names) + undo_problems(text)
                for offset, what, how in sorted(sites):
                    if what in kept:
                        met.add((relative, what))
                        continue
                    found.append(f"{relative}:{line_of(offset)}: {what} {how}".rstrip() + " outside a command")
            for match in PROCESS_EVENTS.finditer(text):
                if "ExcludeUserInputEvents" not in match.group(1):
                    found.append(f"{relative}:{line_of(match.start())}: processEvents() lets user input in")
    # The lists only shrink: an entry its unit no longer needs must go.
    for listed in (ALLOWED, KNOWN_WRITES):
        for relative, whats in sorted(listed.items()):
            if not (src / relative).is_file():
                continue
            for what in sorted(whats - {w for r, w in met if r == relative}):
                found.append(f"{relative}: {what} is listed in check_model_changes.py but no longer met: remove it")
    return found


def main(argv):
    return check_main(argv, __doc__.strip().splitlines()[-1], problems,
                      lambda count: f"{count} model change(s), undo list use(s) or input break(s) in window code: "
                                    "call a command",
                      "windows change the model and the undo list through commands only, and no command lets "
                      "user input in")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
