// The update-model, update-database and archived-models runs of the
// "D&atabase" menu: the runs themselves live in zUpdateRuns; here they get
// the real windows and the main window's reload and progress.
#include <QPushButton>
#include <algorithm>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmAlterDatabase.h"
#include "ui/dialogs/frmCompareDifferences.h"
#include "ui/dialogs/frmCompareOptions.h"
#include "ui/dialogs/frmGeneratedFiles.h"
#include "ui/dialogs/frmUpdateModel.h"
#include "ui/main/main.h"
#include "ui/main/zUpdateRuns.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

class TVELMainUpdateRunWindows : public IVELUpdateRunWindows {
public:
  explicit TVELMainUpdateRunWindows(QWidget* owner) : owner_(owner) {}

  bool ShowCompareOptions(TVELUpdateRunMode mode, bool fromScript) override {
    return ::ShowCompareOptions(static_cast<int>(mode), fromScript, true);
  }

  bool ShowComparisonResults(TVELDifferences& differences, const std::string& rightName,
                             const std::string& leftName, const std::string& okCaption,
                             const TVELDatabaseSettings* target) override {
    // The window names its first column after the left model: the project's side.
    TFormCompareDifferences results(owner_, differences, leftName, rightName);
    results.Panel->SetSelectionVisible(true);
    results.Panel->SetActionVisible(true);
    results.bCancel->show();
    results.bOK->setText(ToQString(okCaption));
    results.bOK->resize(std::max(results.bOK->width(), results.bOK->sizeHint().width()), results.bOK->height());
    // Only the kinds the target has can differ; domains and rules as well.
    TVELDifferencesGrid& grid = *results.Panel->ResultsGrid();
    ShowComparedKindFilters(grid, target, nullptr);
    grid.GetFilterButton(7)->setVisible(target != nullptr && target->enabledomains);
    grid.GetFilterButton(9)->setVisible(target != nullptr && target->enablerules);
    return RunModal(results) == mrOK;
  }

  bool ShowUpdateModelOptions() override { return ::ShowUpdateModelOptions(); }
  bool ShowAlterDatabaseOptions() override { return ::ShowAlterDatabaseOptions(); }
  void ShowGeneratedFiles(const TStringList& files, const std::string& versionNumber) override {
    ::ShowGeneratedFiles(files, versionNumber);
  }

private:
  QWidget* owner_;
};

}  // namespace

void TFormMain::CreateUpdateRunItems() {
  for (auto [path, fromScript] : {std::pair{"Connect to database...", false}, {"Load from SQL file...", true}}) {
    WireItem(MenuItem(std::string("D&atabase/Compare to database and update model/") + path),
             [this, fromScript = fromScript] { CompareAndUpdateModel(fromScript); });
    WireItem(MenuItem(std::string("D&atabase/Compare to database and update database/") + path),
             [this, fromScript = fromScript] { CompareAndUpdateDatabase(fromScript); });
  }
  WireItem(MenuItem("D&atabase/Compare archived models and update database..."),
           [this] { CompareVersionsAndUpdateDatabase(); });
}

void TFormMain::RunUpdateRun(const std::function<void(TVELProject&, const TVELUpdateRunHost&)>& run) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELMainUpdateRunWindows windows(this);
  TVELUpdateRunHost host;
  host.Windows = &windows;
  host.ReloadActiveProject = [this](TVELDataDictionary& model) { ReloadActiveProject(model); };
  host.OnObjectAdded = [this](TVELNamedObject* object) { ShowLoadProgress(object); };
  host.ApplyRelationshipNameTemplates = [this](TVELDataDictionary& model) { ApplyRelationshipNameTemplates(model); };
  host.RefreshUserInterface = [this] { RefreshUserInterface(); };
  run(*project, host);
}

void TFormMain::CompareAndUpdateModel(bool fromScript) {
  RunUpdateRun([fromScript](TVELProject& project, const TVELUpdateRunHost& host) {
    ::CompareAndUpdateModel(project, fromScript, host);
  });
}

void TFormMain::CompareAndUpdateDatabase(bool fromScript) {
  RunUpdateRun([fromScript](TVELProject& project, const TVELUpdateRunHost& host) {
    ::CompareAndUpdateDatabase(project, fromScript, host);
  });
}

void TFormMain::CompareVersionsAndUpdateDatabase() {
  RunUpdateRun(
      [](TVELProject& project, const TVELUpdateRunHost& host) { ::CompareVersionsAndUpdateDatabase(project, host); });
}
