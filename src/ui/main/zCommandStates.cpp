#include "ui/main/zCommandStates.h"

#include <filesystem>

#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

const char* const kNoProjectCommands[] = {
    "&Open project...", "&New project...", "&Reopen", "E&xit", "sbNewProject", "sbOpen", "Options...", "Resources",
    "Set up repository database connection...", "Open project from repository...", "Repository projects...",
    "Change password...", "&Import database"};
const char* const kNoProjectSubtrees[] = {"Restore", "&Import database", "Toolbars", "Resources", "&Help"};

void SetEnabled(TCommandStates& states, const std::string& key, bool enabled) { states.Items[key].Enabled = enabled; }
void SetVisible(TCommandStates& states, const std::string& key, bool visible) { states.Items[key].Visible = visible; }

void CompareItems(TCommandStates& states, const std::string& submenu, bool enabled, const TUiStateSnapshot& state) {
  const bool sqlOrIndependent = SameText(state.TargetType, "SQL") || SameText(state.TargetType, "Database Independent");
  const bool connect = SameText(state.TargetType, "Database Independent") || state.NativeImporter;
  SetEnabled(states, submenu, enabled);
  SetEnabled(states, submenu + "/Load from SQL file...", enabled && sqlOrIndependent);
  SetEnabled(states, submenu + "/Connect to database...", enabled && connect);
}

}  // namespace

const TCommandState* TCommandStates::Find(const std::string& key) const {
  std::size_t start = 0;
  while (true) {
    if (auto it = Items.find(key.substr(start)); it != Items.end()) return &it->second;
    const std::size_t slash = key.find('/', start);
    if (slash == std::string::npos) return nullptr;
    start = slash + 1;
  }
}

TCommandState TCommandStates::Item(const std::string& key) const {
  if (const TCommandState* listed = Find(key)) return *listed;
  TCommandState state;
  state.Enabled = AllEnabled;
  const std::string path = "/" + key;
  for (const std::string& subtree : EnabledSubtrees)
    if (path.find("/" + subtree + "/") != std::string::npos) state.Enabled = true;
  return state;
}

TCommandStates ComputeCommandStates(const TUiStateSnapshot& state) {
  TCommandStates states;
  const bool repositoryProject = state.ProjectOpen && state.RepositoryVersion >= 0;
  const std::string permission = TrimBlanksAndBreaks(state.RepositoryPermission);

  // Step 3: what may run without a project.
  if (!state.ProjectOpen || state.IsOpening) {
    states.AllEnabled = false;
    for (const char* key : kNoProjectCommands) SetEnabled(states, key, true);
    for (const char* subtree : kNoProjectSubtrees) states.EnabledSubtrees.emplace_back(subtree);
    states.RecentFilesEnabled = true;
    SetEnabled(states, "View last generated files...", false);
  } else {
    states.AllEnabled = true;
    states.RecentFilesEnabled = true;
    states.DatabaseType = state.DbmsName;
    SetEnabled(states, "View last generated files...", state.HasLastGeneratedFiles);
    if (repositoryProject) {
      SetEnabled(states, "Add active project to repository...", false);
      SetEnabled(states, "&Versions...", false);
      if (!SameText(permission, "Read and update")) {
        SetEnabled(states, "&Save project", false);
        SetEnabled(states, "Save project &as...", false);
      }
    } else {
      for (const char* key : {"Commit project changes...", "Show project history...",
                              "Get latest version from repository..."})
        SetEnabled(states, key, false);
    }
  }

  // Step 4: the target's definition, also while opening.
  if (state.ProjectOpen) {
    TCommandState& sequences = states.Items["Sequences..."];
    sequences.Enabled = states.AllEnabled;
    sequences.Visible = state.EnableSequences;
    sequences.Caption = state.SeqsLabel + "...";
    for (const auto& [key, visible] : {std::pair{"Procedures...", state.EnableProcedures},
                                       {"Rules...", state.EnableRules}, {"Views...", state.EnableViews},
                                       {"Manage schemas/owners...", state.EnableSchemas},
                                       {"Create (or update) diagrams for each schema...", state.EnableSchemas},
                                       {"-Update indexes on keys...", state.EnableSchemas}}) {
      states.Items[key].Enabled = states.AllEnabled;
      SetVisible(states, key, visible);
    }
    if (states.AllEnabled) {
      CompareItems(states, "Compare to database and update model", state.EnableUpdateModel, state);
      CompareItems(states, "Compare to database and update database", state.EnableUpdateDatabase, state);
      SetEnabled(states, "Compare archived models and update database...", state.EnableUpdateDatabase);
    }
    for (int i = 0; i < 7; ++i) {
      const std::string key = std::string("Apply name templates/") + kConstraintNameItems[i];
      states.Items[key].Enabled = states.AllEnabled;
      SetVisible(states, key, state.ConstraintNames[i]);
    }
  }

  // Step 5.
  if (state.RepositorySettingsEmpty)
    for (const char* key : kRepositoryCommands) SetEnabled(states, key, false);

  // Step 6: the diagram's own values.
  if (state.HasDiagram && !state.IsOpening && state.ProjectOpen) {
    SetEnabled(states, "Add/remove objects...", states.AllEnabled && !state.IsMainDiagram);
    states.ZoomText = std::to_string(state.ZoomPercent) + "%";
    states.Items["Relational"].Checked = state.Notation == 0;
    states.Items["IDEF1X"].Checked = state.Notation == 1;
    SetEnabled(states, "Indicators", states.AllEnabled && state.Notation != 1);
    for (std::size_t menu = 0; menu < std::size(kDisplaySettingMenus); ++menu) {
      const TDisplaySettingMenu& settings = kDisplaySettingMenus[menu];
      for (std::size_t item = 0; item < settings.Items.size(); ++item) {
        TCommandState& entry = states.Items[std::string(settings.Submenu) + "/" + settings.Items[item]];
        entry.Enabled = states.AllEnabled;
        entry.Checked = static_cast<int>(item) == state.DisplaySettings[menu];
      }
    }
    for (int i = 0; i < 4; ++i) {
      TCommandState& entry = states.Items[std::string("Indicators/") + kIndicatorItems[i]];
      entry.Enabled = states.AllEnabled && state.Notation != 1;
      entry.Checked = state.Indicators[i];
    }
  }

  // Aligning to the grid only means something when the grid shows and
  // shapes do not snap to it already; the item has no command of its own.
  SetEnabled(states, "Align to &grid", states.AllEnabled && state.DisplayGrid && !state.SnapToGrid);

  // Step 8 and 9.
  SetEnabled(states, "Undo", states.AllEnabled && state.UndoAvailable);
  SetVisible(states, "Check for updates...", false);

  // Step 10.
  states.Caption = std::string(kAppTitle) + " - ";
  if (state.ProjectOpen) {
    states.Caption += state.FileName;
    states.ApplicationTitle =
        std::filesystem::path(state.FileName).filename().string() + " - " + kAppTitle;
  } else {
    states.ApplicationTitle = kAppTitle;
  }
  states.Caption += " -";
  if (repositoryProject) states.Caption += Fmt(" [Version: %d]", state.RepositoryVersion);
  states.DiagramButton = state.ProjectOpen && state.HasDiagram ? state.DiagramName : "No active diagram";

  // Step 11.
  if (repositoryProject) {
    states.Panel2 = Fmt("  *Repository project* [Version: %d]", state.RepositoryVersion);
    if (!state.DownloadDate.empty()) states.Panel2 += Fmt(" - [Download date: %s]", state.DownloadDate);
    if (!permission.empty()) states.Panel2 += Fmt(" - [Permission(s): %s]", permission);
  }
  return states;
}
