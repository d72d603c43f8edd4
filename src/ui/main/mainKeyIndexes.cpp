// "Update indexes on keys...": the key indexes of every entity of the active
// model added, rebuilt or deleted as the dialog chose, with the counts told.
// The update records no undo of its own, so the undo list is emptied after a
// run that changed an index: undoing an older action would otherwise bring
// back indexes the run had replaced.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <exception>
#include <memory>

#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmUpdateKeyIndexes.h"
#include "ui/main/main.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

void UpdateModelKeyIndexes(TVELDataDictionary& model, const TVELSettingsList& templates, const TKeyIndexChoice& choice,
                           int mode, TKeyIndexCounts& counts) {
  const std::string pkTemplate = templates.GetValue("PKINDEXNAMETEMPLATE");
  const std::string fkTemplate = templates.GetValue("FKINDEXNAMETEMPLATE");
  const std::string akTemplate = templates.GetValue("AKINDEXNAMETEMPLATE");
  const bool keepSettings = mode == 0;
  TVELObjectRefs entities;
  model.GetEntities(entities);
  for (TVELNamedObject* object : entities) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    if (mode == 2) {
      if (choice.FK) counts.Deleted += DeleteFKIndexes(*entity);
      if (choice.AK) counts.Deleted += DeleteAKIndexes(*entity);
      if (choice.PK) counts.Deleted += DeletePKIndexes(*entity);
      continue;
    }
    if (choice.FK) UpdateFKIndexes(*entity, counts.Added, counts.Deleted, fkTemplate, keepSettings, counts.Updated);
    if (choice.AK) UpdateAKIndexes(*entity, counts.Added, counts.Deleted, akTemplate, keepSettings, counts.Updated);
    if (choice.PK) UpdatePKIndex(*entity, counts.Added, counts.Deleted, pkTemplate, keepSettings, counts.Updated);
  }
}

std::string KeyIndexReport(int mode, const TKeyIndexCounts& counts) {
  if (mode == 2) return Fmt("Indexes on keys have been updated: %d indexes deleted.", counts.Deleted);
  return Fmt("Indexes on keys have been updated: %d indexes added, %d indexes deleted and %d indexes updated.",
             counts.Added, counts.Deleted, counts.Updated);
}

void TFormMain::UpdateKeyIndexes() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TKeyIndexChoice choice;
  int mode = 0;
  {
    auto form = std::make_unique<TFormUpdateKeyIndexes>(this);
    if (RunModal(*form) != mrOK) return;
    choice = {form->chPK->isChecked(), form->chFK->isChecked(), form->chAK->isChecked()};
    mode = form->GetUpdateMode();
  }
  // The dialog is gone from the screen before the question comes up.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (!Confirm(mode == 2 ? "This option will delete indexes on keys. Do you want to continue?"
                         : "This option will delete and create indexes on keys when necessary. Do you want to "
                           "continue?"))
    return;
  TKeyIndexCounts counts;
  {
    // A failure part way leaves the indexes changed so far: the undo list
    // cannot be trusted past it either.
    const TScopeExit afterRun([this, &counts] {
      HideProgress();
      if (counts.Added + counts.Deleted + counts.Updated > 0 || std::uncaught_exceptions() > 0) ClearUndoList();
    });
    ShowProgress("Updating indexes on keys.");
    UpdateModelKeyIndexes(project->DataDictionary, project->GetNameTemplates(), choice, mode, counts);
  }
  project->RefreshAllDiagrams();
  RefreshUserInterface();
  ShowInfo(KeyIndexReport(mode, counts));
}

void TFormMain::CreateKeyIndexItems() {
  WireItem(MenuItem("D&ictionary/Update indexes on keys..."), [this] { UpdateKeyIndexes(); });
}
