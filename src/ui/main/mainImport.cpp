// The import items of "&Import database": the run of zImportRun with the
// program's own windows, the main window's reload and its browsers.
#include <QCoreApplication>
#include <QLabel>
#include <string>

#include "model/zPackages.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/dialogs/frmImportDatabase.h"
#include "ui/dialogs/frmSelectObjectsToAddToProject.h"
#include "ui/dialogs/frmSmartRelationshipFinder.h"
#include "ui/main/main.h"
#include "ui/main/zImportRun.h"
#include "ui/main/zObjectBrowser.h"

namespace {

class TVELImportRunWindows final : public IVELImportWindows {
public:
  bool ShowImportOptions(const std::string& targetId, bool fromScript, TVELSettingsList& parameters,
                         TVELSettingsList& options, std::string& scriptFile) override {
    return ShowImportDatabase(targetId, fromScript, parameters, options, scriptFile, true);
  }
  bool SelectObjectsToAdd(TVELDataDictionary& model) override { return SelectObjectsToAddToProject(model); }
  std::string FindRelationships(TVELDataDictionary& model) override {
    std::string message;
    FindRelationshipsAfterImport(model, message);
    return message;
  }
};

}  // namespace

void TFormMain::ImportDatabase(const std::string& targetId, bool fromScript) {
  TVELImportRunWindows windows;
  TVELImportRunHost host;
  host.Windows = &windows;
  host.Projects = projects_.get();
  host.OnObjectAdded = [this](TVELNamedObject* object) { ShowImportProgress(object); };
  host.OnProjectCreated = [this](TVELProject& project) {
    project.DataDictionary.Packages->OnMessage = [this](TVELObject* sender, TVELMessageKind kind,
                                                       const std::string& text, TVELNamedObject* object) {
      AddEngineMessage(sender, kind, text, object);
    };
  };
  host.ClearBrowsers = [this] { ObjectTree().ClearTree(); };
  host.ReloadActiveProject = [this](TVELDataDictionary& model) { ReloadActiveProject(model); };
  host.ClearUndoList = [this] { ClearUndoList(); };
  host.ProcessEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  pProgressBarText->clear();
  try {
    RunDatabaseImport(targetId, fromScript, host);
  } catch (...) {
    // A failure while the objects went in leaves the browser emptied: it
    // shows what the project now holds.
    BindBrowsers();
    RefreshUserInterface();
    throw;
  }
  RefreshUserInterface();
}
