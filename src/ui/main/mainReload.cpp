// The reload that the import, update and merge runs end with: the model they
// built goes through the project loader as one current-version record, so
// diagrams, browsers and events are rebuilt as after opening a file. The
// loader frees every object and diagram of the project first, so nothing the
// window held may survive it: the undo list is emptied, the pages dropped,
// and handlers, undo binding and browsers come back however the load ends.
#include <QTabWidget>
#include <exception>
#include <string>
#include <utility>

#include "model/zDatabaseObject.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/main.h"
#include "ui/main/zImportRun.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zStringUtils.h"

namespace {

// The progress text for an object the import routines report; empty for
// anything that is not a database object.
std::string ReloadProgressText(const TVELNamedObject* object, const char* named, const char* unnamed) {
  if (dynamic_cast<const TVELDatabaseObject*>(object) == nullptr) return {};
  const std::string name = object->GetName();
  return name.empty() ? std::string(unnamed) : FormatArgs(named, {name});
}

}  // namespace

void TFormMain::ShowImportProgress(TVELNamedObject* object) {
  const std::string text = ReloadProgressText(object, "Importing database. Loading database object \"%s\".",
                                              "Importing database. Loading database object.");
  if (!text.empty()) ShowProgress(text);
}

void TFormMain::ShowLoadProgress(TVELNamedObject* object) {
  const std::string text =
      ReloadProgressText(object, "Loading database objects: \"%s\".", "Loading database objects.");
  if (!text.empty()) ShowProgress(text);
}

void TFormMain::ApplyRelationshipNameTemplates(TVELDataDictionary& model) {
  if (TVELProject* project = projects_->ActiveProject) ApplyProjectRelationshipNameTemplate(*project, model);
}

void TFormMain::ReloadActiveProject(TVELDataDictionary& model) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) throw EVELError("No project is open.");
  auto progress = std::move(project->OnProgress);
  project->OnProgress = nullptr;
  project->OnObjectDeleted = nullptr;
  // Every action names objects the load frees.
  ClearUndoList();
  undo_->DataDictionary = nullptr;
  // A project made by a run has not been through the opening yet; the
  // loader's event is what rebuilds its pages.
  if (!project->OnLoaded) project->OnLoaded = [this](TVELProject* loaded) { ProjectLoaded(loaded); };
  MessagesPanel().ClearAll();
  ObjectTree().ClearTree();
  PackageTree().Clear();
  // The pages show the diagrams the load frees; they must not paint them
  // while the loader lets events through.
  ShowProjectDiagrams(nullptr);
  AppContext().ActiveDiagram = nullptr;

  std::exception_ptr failure;
  try {
    ReloadProjectModel(*project, model);
  } catch (...) {
    failure = std::current_exception();
    // The loaded event did not finish: the pages and the object browser
    // show what the project now holds, however little.
    AppContext().ActiveDiagram = project->GetActiveDiagram();
    ShowProjectDiagrams(project);
    Guarded([this] { BindBrowsers(); });
  }
  ClearUndoList();
  undo_->DataDictionary = &project->DataDictionary;
  PackageTree().Packages = project->DataDictionary.Packages.get();
  Guarded([this] { PackageTree().Rebuild(); });
  project->OnProgress = std::move(progress);
  HookProjectEvents(project);
  RefreshUserInterface();
  if (failure) std::rethrow_exception(failure);
}
