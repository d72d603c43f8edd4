// The model check and the database generation of the main window: the check
// window over a model with its findings in the messages panel, the check
// command for one target or for several, and the interactive generation run
// with its dialogs.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <memory>
#include <tuple>

#include "model/zDataDictionary.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmCheckBoxList.h"
#include "ui/dialogs/frmGenerate.h"
#include "ui/dialogs/frmGeneratedFiles.h"
#include "ui/dialogs/frmModelCheck.h"
#include "ui/main/main.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace {

// Tells a failed check from other errors by message text alone, as both arrive as EVELError. The
// text must stay exactly what CheckModel throws: with anything added to it, the handlers below
// would take it for another failure and rethrow it.
bool IsModelErrorsException(const EVELError& error) { return std::string_view(error.what()) == kModelHasErrorsMessage; }

}  // namespace

void TFormMain::CreateGenerateItems() {
  for (auto [path, button, work] :
       {std::tuple{"D&atabase/Generate database...", "sbGenerateDatabase", &TFormMain::mnuGenerateDatabaseClick},
        {"D&ictionary/Check model...", "sbCheckModel", &TFormMain::mnuCheckModelClick}}) {
    // The init capture copies the member pointer into the lambda, which is still called long after
    // the loop's own variable is gone.
    WireItem(MenuItem(path), [this, work = work] { (this->*work)(); });
    WireItem(findChild<QAction*>(button), [this, work = work] { (this->*work)(); });
  }
  WireItem(MenuItem("D&atabase/View last generated files..."), [this] { mnuViewLastGeneratedClick(); });
}

// Returns true or throws, never false: a model with errors leaves through the exception at the
// end, so callers need a catch rather than a test of the result.
bool TFormMain::CheckModel(bool waitForOK, TVELDataDictionary* model, bool clearMessages, bool prefixWithTarget) {
  QDockWidget* messages = DockPanel(0);
  auto showMessages = [messages] {
    if (messages->isHidden()) messages->show();
  };
  TFormModelCheck form(this);
  if (clearMessages) MessagesPanel().ClearAll();
  form.OnMessage = [this](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    AddEngineMessage(sender, kind, text, object);
  };
  form.OnErrors = [showMessages](QObject*) { showMessages(); };
  form.PrefixWithTarget = prefixWithTarget;
  TVELProject* project = projects_->ActiveProject;
  bool passed = false;
  {
    // The inner block makes the undo list empty as soon as Run ends, whether it passes, fails or
    // throws, and before the failure steps below. This happens for a check of a copy too.
    const TScopeExit clearUndo([this] { ClearUndoList(); });
    // When a copy is checked, the two dictionaries differ: the second argument is the copy, the
    // third still the active project's own.
    passed = form.Run(waitForOK, model, project ? &project->DataDictionary : nullptr);
  }
  if (passed) return true;
  form.hide();
  // Lets the hidden form disappear from the screen before the exception unwinds. User input is
  // held back, so no click can start another command in between.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  showMessages();
  throw EVELError(kModelHasErrorsMessage);
}

void TFormMain::mnuCheckModelClick() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELDataDictionary& model = project->DataDictionary;
  // A model without database settings counts as not independent and is checked directly, with no
  // question about targets.
  const bool independent = model.DatabaseSettings &&
                           TargetTypeFromName(model.DatabaseSettings->targettype) == TTargetType::DatabaseIndependent;
  if (!independent) {
    try {
      CheckModel(true, &model, true, false);
    } catch (const EVELError& error) {
      // The findings are in the messages list, which is shown; no box.
      if (!IsModelErrorsException(error)) throw;
    }
    return;
  }
  if (!Confirm("Your data model is a database-independent data model. Would you like to validate the data model "
               "for a specific DBMS?")) {
    CheckModel(true, &model, true, false);
    return;
  }
  // The local repository's own target is no target a model is meant for.
  TStringList names;
  targets_->GetConcreteTargetNames(names);
  TStringList checked;
  if (!ShowCheckBoxList("Select target DBMS's",
                        "Your model is a database-independent model. You can select the target DBMS's against which "
                        "you want to do the validation.",
                        names, checked))
    return;
  // The messages of all targets stay together: nothing is cleared between them.
  for (const std::string& name : checked) {
    // A refusal ends the whole run, not just this target; findings of the targets already checked
    // stay in the list.
    if (!Confirm(Fmt("Your database-independent data model will now be validated for target DBMS \"%s\". Continue?",
                     name)))
      return;
    // Each target gets a fresh copy, so the switch of target never touches the project's model or
    // carries over to the next round.
    auto copy = std::make_unique<TVELDataDictionary>();
    // Declared after the copy, so it runs before the copy is destroyed, on a return or an
    // exception as well.
    const TScopeExit clear([&copy] { copy->Clear(); });
    copy->Assign(model);
    // Read from the untouched project model, so it is the same id in every round. The copy first
    // gets the new target, and ChangeTargetDBMS is then given the one it came from.
    const std::string previous = model.GetTargetDBMSId();
    copy->SetTargetDBMS(targets_->GetTargetByName(name).Id);
    copy->ChangeTargetDBMS(previous);
    copy->ValidateForTarget();
    try {
      CheckModel(false, copy.get(), false, true);
    } catch (const EVELError& error) {
      // Model errors under one target are swallowed so that the loop reaches the next; any other
      // error ends it.
      if (!IsModelErrorsException(error)) throw;
    }
  }
}

void TFormMain::mnuGenerateDatabaseClick() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELGenerationHost host;
  host.ShowGenerateDialog = [](TVELDataDictionary& model) { return ShowGenerateDialog(model); };
  host.OnMessage = [this](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    AddEngineMessage(sender, kind, text, object);
  };
  // The result is not needed: a failed check throws through GenerateDatabase's call. The messages
  // are cleared first, so the list then holds this run's findings.
  host.CheckModel = [this](TVELDataDictionary& copy) { CheckModel(false, &copy, true, false); };
  host.AskCreateDirectory = [](const std::filesystem::path& folder) { return AskCreateDirectory(folder); };
  host.PrepareOutputFile = [](const std::filesystem::path& file) { return PrepareOutputFile(file); };
  host.ShowGeneratedFiles = [](const TStringList& files, const std::string& version) {
    ShowGeneratedFiles(files, version);
  };
  host.RefreshUserInterface = [this] { RefreshUserInterface(); };
  GenerateDatabase(*project, host);
}

void TFormMain::mnuViewLastGeneratedClick() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TStringList files;
  // The project keeps the list as one string with semicolons: "a.sql;b.sql" becomes two entries.
  SplitString(project->LastGeneratedFiles(), files, ";");
  ShowLastGeneratedFiles(files);
}
