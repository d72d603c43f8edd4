// "Smart relationship finder...": the relationships the active model seems
// to lack, offered in the finder window. Only "Continue" creates the checked
// ones; the creation records no undo, so the undo list is emptied around it,
// and a cancelled window leaves model and undo list as they were.
#include <QAction>

#include "diagram/zDiagrams.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmSmartRelationshipFinder.h"
#include "ui/main/main.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

void TFormMain::FindMissingRelationships() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TFormSmartRelationshipFinder form(this);
  form.DataDictionary = &project->DataDictionary;
  {
    const TScopeExit hide([] { HideProgress(); });
    ShowProgress("Collecting potential new relationships. Please wait.");
    form.FindCandidates();
  }
  if (form.Candidates.empty()) {
    ShowInfo("Smart Relationship Finder did not find \"new\" potential relationships.");
    return;
  }
  if (RunModal(form) != mrOK) return;
  ClearUndoList();
  {
    const TScopeExit clearAgain([this] { ClearUndoList(); });
    form.CreateRelationships();
  }
  std::vector<int32_t> ids;
  project->AddMissingShapes(project->Diagrams.GetMainDiagram(), ids);
  BindBrowsers();
  project->RefreshAllDiagrams();
  RefreshUserInterface();
}

void TFormMain::CreateSmartFinderItems() {
  WireItem(MenuItem("D&ictionary/Smart relationship finder..."), [this] { FindMissingRelationships(); });
}
