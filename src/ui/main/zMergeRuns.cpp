#include "ui/main/zMergeRuns.h"

#include <memory>
#include <vector>

#include "compare/zDDMerger.h"
#include "compare/zDifferences.h"
#include "layout/zAutoLayoutUtils.h"
#include "model/zDataDictionary.h"
#include "project/zMergeProjects.h"
#include "project/zProject.h"
#include "utils/zDateUtils.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zLogger.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

constexpr int kLayeredLayout = 1;
constexpr const char* kMergeDiagramsProgress = "Merging projects. Updating diagram(s). Please wait...";

void CallHook(const std::function<void()>& hook) {
  if (hook) hook();
}

// Merger, identifier list and merge copy live for steps 3 to 6 only; the
// caller keeps the other model and the differences.
void MergeIntoProject(TVELProject& project, TVELDataDictionary& otherModel, TVELDifferences& differences,
                      const std::string& otherText, const TVELMergeRunHost& host) {
  const TScopeExit hide([] { HideProgress(); });
  ShowProgress("Merging projects. Updating data model for selected objects. Please wait...");
  auto copy = std::make_unique<TVELDataDictionary>();
  copy->Assign(project.DataDictionary);
  auto merger = std::make_unique<TVELDDMerger>();
  merger->Target = copy.get();
  merger->Source = &otherModel;
  merger->KeepModelProperties = false;
  merger->KeepDomains = false;
  merger->SkipRelationships = false;
  merger->KeepPreservedSections = false;
  merger->ApplyDifferences(differences);

  // From here the project's own objects are replaced: whatever happens next,
  // no undo action may survive.
  const TScopeExit clearUndo([&host] { CallHook(host.ClearUndoList); });
  ShowProgress("Merging projects. Refreshing data dictionary and diagram(s). Please wait...");
  host.ReloadActiveProject(*copy);
  std::vector<int32_t> ids;
  TVELDiagram* main = project.Diagrams.GetMainDiagram();
  if (main == nullptr) throw EVELError("The project has no main diagram.");
  project.AddMissingShapes(main, ids);
  project.RefreshAllDiagrams();
  AutoLayoutObjectsByID(*main, kLayeredLayout, ids);

  ShowProgress(kMergeDiagramsProgress);
  CallHook(host.ReleaseViews);
  try {
    MergeProjectDiagrams(project, otherText);
  } catch (...) {
    CallHook(host.BindViews);
    throw;
  }
  CallHook(host.BindViews);

  ShowProgress(kMergeDiagramsProgress);
  host.ReloadActiveProject(project.DataDictionary);
  // The reload made every diagram anew.
  project.Diagrams.SetActiveDiagram(project.Diagrams.GetMainDiagram());
}

}  // namespace

bool RunProjectMerge(TVELProject& project, IVELMergeRunWindows& windows, const TVELMergeRunHost& host) {
  if (!host.ReloadActiveProject) throw EVELError("The merge needs a way to reload the project.");
  // Both freed however the run ends.
  TVELDataDictionary otherModel;
  TVELDifferences differences;
  std::string otherText;
  if (!windows.ShowMergeProjectsWizard(otherModel, differences, otherText)) return false;

  if (!project.IsRepositoryProject()) {
    const TScopeExit hide([] { HideProgress(); });
    ShowProgress("Merging projects. Archiving current data model...");
    const TVELDateTime today = ClockNow();
    project.ArchiveCurrentModel(
        0, Fmt("Archived model before merging %04d-%02d-%02d", today.Year, today.Month, today.Day),
        Fmt("This version has been archived before merging the project with \"%s\".",
            project.Settings.Merge_Settings.GetValue("MERGEFILE")));
  }
  MergeIntoProject(project, otherModel, differences, otherText, host);
  ShowInfo("Projects merged successfully.");
  return true;
}

void SwitchProjectToVersion(TVELProject& project, std::string_view number, const TVELMergeRunHost& host) {
  const TScopeExit clearText([&host] { CallHook(host.ClearProgressText); });
  const std::string text = project.Versions.GetVersionText(number);
  // A listed version whose record the versions file lacks would load as an
  // empty project: the model and every diagram lost.
  if (TrimBlanksAndBreaksView(text).empty())
    throw EVELError(Fmt("Cannot find version \"%s\" in file \"%s\".", number, project.Versions.VersionsFile));

  CallHook(host.ReleaseViews);
  CallHook(host.ClearUndoList);
  try {
    project.LoadFromText(text, false);
  } catch (...) {
    // The loaded event rebinds the views; a failed load leaves that to us.
    CallHook(host.ClearUndoList);
    CallHook(host.BindViews);
    throw;
  }
  CallHook(host.ClearUndoList);
}
