// The Dictionary menu's commands over the model as a whole: switching it to
// another target, sorting attributes and the to-do list.
#include <QAction>
#include <QApplication>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zTargetSwitch.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmSelectTarget.h"
#include "ui/dialogs/zTextWindows.h"
#include "ui/editors/frmSortAttributes.h"
#include "ui/main/main.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

void TFormMain::CreateModelCommandItems() {
  WireItem(MenuItem("D&ictionary/S&witch target DBMS..."), [this] { SwitchTargetDbms(); });
  WireItem(MenuItem("D&ictionary/Sort attributes..."), [this] {
    TVELProject* project = projects_->ActiveProject;
    if (project != nullptr && SortAttributes(project->DataDictionary)) Guarded([this] { ObjectTree().Rebuild(); });
  });
  WireItem(MenuItem("D&ictionary/To Do list..."),
           [this] { ShowToDoList([](const std::string& text) { return EditText(text); }); });
}

void TFormMain::SwitchTargetDbms() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELDataDictionary& model = project->DataDictionary;
  const std::string chosen = SelectTargetDbms("Select new target DBMS", false, model.GetTargetDBMSId());
  if (chosen.empty()) return;
  if (chosen == model.GetTargetDBMSId()) throw EVELError("Selected target DBMS is already the current target DBMS.");

  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const std::string previous = model.GetTargetDBMSId();
  {
    // The conversion may replace the objects the browsers point at, so their
    // trees go first and come back on every way out, a failed conversion included.
    ObjectTree().ClearTree();
    PackageTree().Clear();
    const TScopeExit rebind([this, project] {
      RefreshUserInterface();
      project->RefreshAllDiagrams();
      BindBrowsers();
    });
    SwitchModelTarget(model, chosen);
    try {
      CheckModel(false, &model, false, false);
    } catch (const EVELError& error) {
      // Findings are in the shown messages list; the switch itself is done.
      if (std::string_view(error.what()) != kModelHasErrorsMessage) throw;
    }
  }
  ShowInfo(Fmt("Project converted from target DBMS \"%s\" to target DBMS \"%s\".",
               targets_->GetTargetById(previous).Name, targets_->GetTargetById(chosen).Name));
}
