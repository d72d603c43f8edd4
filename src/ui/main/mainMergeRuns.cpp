// "Compare and merge projects..." and the switch to an archived version that
// the versions window hands on: the runs of zMergeRuns with the real wizard
// and this window's reload, browsers, pages and undo list.
#include <QAction>
#include <QLabel>

#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/dialogs/frmMergeProjectsWizard.h"
#include "ui/main/main.h"
#include "ui/main/zMergeRuns.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "utils/zAppContext.h"
#include "utils/zScopeExit.h"

namespace {

class TVELMergeWizardWindow : public IVELMergeRunWindows {
public:
  bool ShowMergeProjectsWizard(TVELDataDictionary& otherModel, TVELDifferences& differences,
                               std::string& otherText) override {
    return ::ShowMergeProjectsWizard(otherModel, differences, otherText);
  }
};

}  // namespace

TVELMergeRunHost TFormMain::MergeRunHost() {
  TVELMergeRunHost host;
  host.ReloadActiveProject = [this](TVELDataDictionary& model) { ReloadActiveProject(model); };
  // The pages paint their diagrams: none may outlive a diagram the run frees.
  host.ReleaseViews = [this] {
    ObjectTree().ClearTree();
    PackageTree().Clear();
    ShowProjectDiagrams(nullptr);
    AppContext().ActiveDiagram = nullptr;
  };
  host.BindViews = [this] {
    TVELProject* project = projects_->ActiveProject;
    AppContext().ActiveDiagram = project != nullptr ? project->GetActiveDiagram() : nullptr;
    ShowProjectDiagrams(project);
    BindBrowsers();
  };
  host.ClearUndoList = [this] { ClearUndoList(); };
  host.ClearProgressText = [this] { pProgressBarText->clear(); };
  return host;
}

void TFormMain::MergeProjects() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  const TScopeExit refresh([this] { RefreshUserInterface(); });
  TVELMergeWizardWindow windows;
  RunProjectMerge(*project, windows, MergeRunHost());
}

void TFormMain::CreateMergeRunItems() {
  WireItem(MenuItem("&File/Compare and merge projects..."), [this] { MergeProjects(); });
  SwitchToVersion = [this](const std::string& number) {
    TVELProject* project = projects_->ActiveProject;
    if (project == nullptr) return;
    const TScopeExit refresh([this] { RefreshUserInterface(); });
    SwitchProjectToVersion(*project, number, MergeRunHost());
  };
}
