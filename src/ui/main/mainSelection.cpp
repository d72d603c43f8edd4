// The main window's commands on what the active diagram selects: filters
// and the object browser's list for selecting and highlighting, labels of
// the selected objects, and the items of the "Related objects" menus.
#include <QAction>
#include <QCoreApplication>

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zNamedObjectsList.h"
#include "project/zProject.h"
#include "project/zSmallEditCommands.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmFilters.h"
#include "ui/editors/frmSelectLabels.h"
#include "ui/main/main.h"
#include "ui/main/zObjectBrowser.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zStringUtils.h"

namespace {

// A stored filter history: texts joined with "|", newest first.
TStringList SplitFilterHistoryValue(const std::string& value) {
  TStringList history;
  if (!value.empty()) SplitString(value, history, "|");
  return history;
}

std::string FirstOfHistory(const TStringList& history) { return history.empty() ? std::string() : history.front(); }

}  // namespace

void TFormMain::CreateSelectionItems() {
  WireItem(MenuItem("&Edit/Select/Select using a filter..."), [this] { SelectUsingFilter(false); });
  WireItem(MenuItem("&Edit/Highlight/Highlight using a filter..."), [this] { SelectUsingFilter(true); });
  WireItem(MenuItem("&Edit/Select/Select objects listed in Object Browser"), [this] { SelectListedObjects(false); });
  WireItem(MenuItem("&Edit/Highlight/Highlight objects listed in Object Browser"),
           [this] { SelectListedObjects(true); });
  WireItem(MenuItem("&Diagram/Labels/Add label(s) to selected objects..."), [this] { ChangeLabelsOfSelection(true); });
  WireItem(MenuItem("&Diagram/Labels/Delete label(s) from selected objects..."),
           [this] { ChangeLabelsOfSelection(false); });
}

void TFormMain::SelectUsingFilter(bool highlight) {
  TVELProject* project = projects_->ActiveProject;
  TVELDiagram* diagram = ActiveDiagram();
  if (project == nullptr || diagram == nullptr) return;
  TVELSettingsList& stored = project->Settings.StoredFilters;
  const char* includeKey = highlight ? "HIGHLIGHTINCLUDEFILTER" : "SELECTCOLLECTEDINCLUDEFILTER";
  const char* excludeKey = highlight ? "HIGHLIGHTEXCLUDEFILTER" : "SELECTCOLLECTEDEXCLUDEFILTER";
  TStringList include = SplitFilterHistoryValue(stored.GetValue(includeKey));
  TStringList exclude = SplitFilterHistoryValue(stored.GetValue(excludeKey));
  if (!DefineIncludeExcludeFilter(include, exclude)) return;
  bool clearFirst = false;
  if (!highlight && diagram->Selection().Count() > 0)
    clearFirst = ShowDialog("mbYes,mbNo", "+&Clear current selection,&Leave current selection",
                            "One or more objects are selected in the diagram now. Clear this current selection or "
                            "leave current selection?",
                            dkQuestion) == mrYes;
  stored.SetValue(includeKey, JoinStrings(include, "|"));
  stored.SetValue(excludeKey, JoinStrings(exclude, "|"));
  if (highlight)
    diagram->HighlightRelated(TDGRelatedKind::NameFilter, FirstOfHistory(include), FirstOfHistory(exclude), true,
                              true, nullptr);
  else
    diagram->SelectRelated(TDGRelatedKind::NameFilter, FirstOfHistory(include), FirstOfHistory(exclude), clearFirst,
                           nullptr);
  diagram->Repaint();
  RefreshUserInterface();
}

void TFormMain::SelectListedObjects(bool highlight) {
  TVELDiagram* diagram = ActiveDiagram();
  if (diagram == nullptr) return;
  TVELObjectRefs listed;
  for (TVELNamedObject* object : ObjectTree().ListedObjects) listed.Add(object);
  if (highlight) diagram->HighlightRelated(TDGRelatedKind::ShapesOfObjects, "", "", true, true, &listed);
  else diagram->SelectRelated(TDGRelatedKind::ShapesOfObjects, "", "", true, &listed);
  diagram->Repaint();
  RefreshUserInterface();
}

void TFormMain::ChangeLabelsOfSelection(bool add) {
  TVELProject* project = projects_->ActiveProject;
  TVELDiagram* diagram = ActiveDiagram();
  if (project == nullptr || diagram == nullptr) return;
  TVELObjectRefs selected;
  diagram->GetSelectedModelObjects(selected, true);
  if (selected.Count() == 0) throw EVELError("At least one object must be selected in the diagram.");
  TStringList labels;
  if (!SelectLabels(project->Labels, labels,
                    add ? "Please select the labels you want to add to the selected objects."
                        : "Please select the labels you want to delete from the selected objects."))
    return;
  ChangeLabelsCommand(undo_.get(), std::vector<TVELNamedObject*>(selected.begin(), selected.end()), labels, add);
  // A label line changes a box's size as well as its look.
  for (TDGControl* control : diagram->Controls()) project->RepaintShape(control);
  diagram->Repaint();
  RefreshUserInterface();
}

void TFormMain::DoClickRelatedObjectMenu(int32_t objectId, bool fromDiagramPopup) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  if (fromDiagramPopup) {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr || !diagram->ContainsObjectID(objectId)) {
      diagram = project->Diagrams.GetMainDiagram();
      ActivateDiagram(diagram);
    }
    if (diagram != nullptr) diagram->SelectObjectByID(objectId);
    RefreshUserInterface();
    return;
  }
  TVELNamedObject* object = project->DataDictionary.FindByID(objectId);
  if (object == nullptr) return;
  ObjectTree().SetSelectedObject(object);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ObjectBrowserDblClick();
}
