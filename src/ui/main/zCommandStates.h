#pragma once
// What the main window's commands, caption and status fields show for a
// state of the program, worked out apart from any widget so that every rule
// can be checked on its own. The window reads a snapshot, computes, applies.
#include <map>
#include <string>
#include <vector>

inline constexpr const char* kAppTitle = "Varlo for Zavuradir";

struct TUiStateSnapshot {
  bool ProjectOpen = false;
  bool IsOpening = false;
  std::string FileName;  // full path
  bool HasLastGeneratedFiles = false;
  int RepositoryVersion = -1;  // 0 or more for a repository project
  std::string RepositoryPermission;
  std::string DownloadDate;  // empty without a latest-version date
  bool RepositorySettingsEmpty = true;

  // The target's definition.
  std::string DbmsName, TargetType, SeqsLabel;
  bool EnableSequences = false, EnableProcedures = false, EnableRules = false, EnableViews = false,
       EnableSchemas = false, EnableUpdateModel = false, EnableUpdateDatabase = false,
       NativeImporter = false;
  // Primary key, foreign key, check table, check column, unique, not null, default.
  bool ConstraintNames[7] = {};

  // The active diagram.
  bool HasDiagram = false;
  std::string DiagramName;
  bool IsMainDiagram = false;
  int Notation = 0;
  int ZoomPercent = 100;
  // In the order of kDisplaySettingMenus.
  int DisplaySettings[6] = {};
  // Primary key, foreign key, not null, index.
  bool Indicators[4] = {};

  bool UndoAvailable = false;
  // The application's grid options.
  bool DisplayGrid = false;
  bool SnapToGrid = true;
};

struct TCommandState {
  bool Enabled = true;
  bool Checked = false;
  bool Visible = true;
  std::string Caption;  // empty: the item keeps its own
};

struct TCommandStates {
  // The value every command takes before the exceptions below.
  bool AllEnabled = true;
  // Submenus whose every item is enabled again with no project open.
  std::vector<std::string> EnabledSubtrees;
  // Keyed by the item's caption; a submenu's item by "Submenu/Item".
  std::map<std::string, TCommandState> Items;
  std::string Caption, ApplicationTitle, DatabaseType, ZoomText, Panel2, DiagramButton;
  bool RecentFilesEnabled = false;

  // The state of the item: listed, else what AllEnabled (or its subtree) gives.
  // A key is a caption path; the rules name an item by the shortest path that
  // tells it apart, so the longest listed tail of the path counts.
  TCommandState Item(const std::string& key) const;
  // The listed state of the path's longest tail; none when no tail is listed.
  const TCommandState* Find(const std::string& key) const;
};

TCommandStates ComputeCommandStates(const TUiStateSnapshot& state);

// The "Apply name templates" items in the order of ConstraintNames.
inline constexpr const char* kConstraintNameItems[7] = {
    "Primary key", "Foreign key", "Check table constraints", "Check column constraints",
    "Unique constraints", "Not null constraints", "Default constraints"};
inline constexpr const char* kRepositoryCommands[7] = {
    "Commit project changes...",       "Show project history...", "Get latest version from repository...",
    "Repository projects...",          "Open project from repository...", "Change password...",
    "Add active project to repository..."};

// The submenus whose checked item is the diagram's value of the setting, in
// the order of TUiStateSnapshot::DisplaySettings.
struct TDisplaySettingMenu {
  const char* Submenu;
  std::vector<const char*> Items;
};
inline const TDisplaySettingMenu kDisplaySettingMenus[6] = {
    {"Attribute display level", {"All attributes", "Keys", "Primary keys", "Entity (no attributes)"}},
    {"Index display level", {"None", "All indexes", "Non key indexes"}},
    {"Data type display setting",
     {"Do not display data types", "Data type", "Data type or domain", "Physical data type",
      "Physical data type or domain"}},
    {"Entity caption style", {"Simple name", "Qualified name (includes schema)"}},
    {"Label display style",
     {"No labels", "Show labels with names", "Show labels with names (Aligned)", "Show labels without names",
      "Show labels without names (Aligned)"}},
    {"Relationship caption style", {"None", "Parent and child phrase", "Relationship name"}},
};
inline constexpr const char* kIndicatorItems[4] = {"Show primary key indicator", "Show foreign key indicator",
                                                   "Show not null indicator", "Show index indicator"};
