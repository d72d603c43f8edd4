#pragma once
// An open project: its model, diagrams, labels, settings and archived
// versions, the project file they are kept in, and the services that need
// model and diagrams together. TVELProjects is the program's list of open
// projects, of which at most one is open and active at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/zDiagrams.h"
#include "elements/zObjectTypes.h"
#include "model/zDataDictionary.h"
#include "model/zLabels.h"
#include "project/zOpenRepairs.h"
#include "project/zProjectDiagrams.h"
#include "project/zProjectSettings.h"
#include "project/zVersions.h"
#include "utils/zFileUtils.h"

class TVELProject;
class TVELProjects;
class TVELAttribute;
class TVELRelationship;


class TVELProject {
public:
  using TProjectEvent = std::function<void(TVELProject* project)>;

  int64_t LoadedLength = 0;
  // The last percentage OnProgress reported; not reset between loads.
  int32_t LastPercent = -1;
  TVELLabels Labels;
  TVELDataDictionary DataDictionary;
  TVELDiagrams Diagrams;
  TVELOldVersions Versions;
  int64_t LoadLength = 0;
  TVELProjectSettings Settings;
  // "20" ... "60" as detected by Open, "60" after Save; empty before either.
  std::string FileFormat;
  // The copy of the original file a conversion by Open made; empty otherwise.
  std::filesystem::path BackupFileName;
  // Not owned; none for a project made outside a list.
  TVELProjects* Projects = nullptr;
  // The model as Open read it from a current-format file, until the checks
  // after the load have reported what they changed (PrepareOpenedProject).
  TVELOpenedModel OpenedModel;

  // A handler refuses the conversion by raising; unset, it is refused.
  std::function<void(TVELProject* project, const std::string& question)> OnConversionQuestion;
  TProjectEvent OnConverted;
  // Asked by the converter for the target of the oldest format; an empty id
  // cancels.
  std::function<void(TVELProject* sender, std::string& targetId)> OnAskTargetDbms;
  TProjectEvent OnConversionStart;
  TProjectEvent OnConversionEnd;
  // The file names a format newer than this program writes; it is then read
  // as the newest format it knows.
  TProjectEvent OnNewerVersion;
  TProjectEvent OnFileNameChanged;
  TVELDiagram::TDiagramEvent OnActiveDiagramChanged;
  TVELDiagram::TDiagramEvent OnDiagramRenamed;
  TVELDiagram::TDiagramEvent OnDiagramRemoved;
  TVELDiagram::TDiagramEvent OnDiagramAdded;
  TVELNotifyEvent OnObjectNameChange;
  // After the shapes of a removed model object were deleted (object set), and
  // for a shape deleted from the active diagram (shape set).
  std::function<void(TVELNamedObject* object, TDGObject* shape)> OnObjectDeleted;
  TVELNotifyEvent OnRelationshipChange;
  TVELNotifyEvent OnObjectAdded;
  TProjectEvent OnLoaded;
  TProjectEvent OnClose;
  // Asked when the user chooses to save under another name because the file
  // changed on disk since it was opened (ChangedOnDisk); saves the project
  // and returns whether it was saved. Unset, that choice saves nothing.
  std::function<bool(TVELProject* project)> OnSaveAs;
  std::function<void(TVELProject* project, int32_t percent)> OnProgress;

  TVELProject();
  // Deletes the versions file also when Close was never called.
  ~TVELProject();
  TVELProject(const TVELProject&) = delete;
  TVELProject& operator=(const TVELProject&) = delete;

  // Fires OnClose, deletes the versions file and, when a list holds the
  // project, leaves it and is freed: nothing may touch the project afterwards.
  void Close();
  void Open(const std::filesystem::path& fileName);
  // Written whole or not at all: a failure raises and leaves the former file.
  // A file changed on disk since this project read or wrote it is not saved
  // over without the user's word: overwrite, save as (OnSaveAs) or cancel;
  // false when nothing was saved.
  bool Save();
  // Whether another program or instance wrote the project's file since this
  // project opened or saved it. A file that is gone counts as unchanged: a
  // save loses nothing there.
  bool ChangedOnDisk() const;
  // Replaces the current model by the VERSION record.
  void LoadFromText(std::string_view text, bool refresh);
  bool IsModified() const;

  const std::filesystem::path& FileName() const { return fileName_; }
  void SetFileName(const std::filesystem::path& fileName);
  std::string GetBackupSuffix() const;
  std::string GetFormatDescription() const;
  TVELDiagram* GetActiveDiagram() const { return Diagrams.ActiveDiagram; }
  TVELSettingsList& GetNameTemplates() { return Settings.NameTemplates; }
  TVELSettingsList& GetCommonSettings() { return Settings.CommonSettings; }
  void RefreshAllDiagrams();
  int32_t GetRepositoryVersionNumber() const;
  bool IsRepositoryProject() const { return GetRepositoryVersionNumber() >= 0; }
  std::string GetRepositoryLatestVersionDate() const;

  std::string ProjectName() const { return Settings.CommonSettings.GetValue("ProjectName"); }
  void SetProjectName(std::string_view value) { Settings.CommonSettings.SetValue("ProjectName", value); }
  std::string ProjectDescription() const { return Settings.CommonSettings.GetValue("ProjectDescription"); }
  void SetProjectDescription(std::string_view value) { Settings.CommonSettings.SetValue("ProjectDescription", value); }
  std::string Copyright() const { return Settings.CommonSettings.GetValue("CopyRight"); }
  void SetCopyright(std::string_view value) { Settings.CommonSettings.SetValue("CopyRight", value); }
  std::string Author() const { return Settings.CommonSettings.GetValue("Author"); }
  void SetAuthor(std::string_view value) { Settings.CommonSettings.SetValue("Author", value); }
  std::string Created() const { return Settings.CommonSettings.GetValue("Created"); }
  void SetCreated(std::string_view value) { Settings.CommonSettings.SetValue("Created", value); }
  std::string Modified() const { return Settings.CommonSettings.GetValue("Modified"); }
  void SetModified(std::string_view value) { Settings.CommonSettings.SetValue("Modified", value); }
  std::string LastGeneratedFiles() const { return Settings.CommonSettings.GetValue("LastGeneratedFiles"); }
  void SetLastGeneratedFiles(std::string_view value) { Settings.CommonSettings.SetValue("LastGeneratedFiles", value); }

  // --- archived versions

  // Lists the version (the project owns it from now on) and archives the
  // current model under it; a type-1 version without labels and diagrams.
  void StoreVersion(std::unique_ptr<TVELVersionInfo> info);
  TVELVersionInfo* ArchiveCurrentModel(uint8_t type, std::string_view label, std::string_view comments);
  // An archived model into the container; the number "" copies the current one.
  void LoadVersionInto(std::string_view number, TVELDataDictionary& model) const;
  std::string GetVersionLabelOf(std::string_view number) const;

  // --- editing services

  // A new object of the type with a shape on the diagram (also on the main
  // diagram); none when the diagram is not one of this project's.
  TVELNamedObject* AddObjectToDiagram(TVELObjectType type, TVELDiagram* diagram, int32_t left, int32_t top,
                                      int32_t parentID, int32_t childID);
  // Pasted text is untrusted: a connection (read only with rebind) whose end
  // is neither an entity or subcategory of the text nor one of the model is
  // refused with EVELError before anything changes.
  void PasteFromText(std::string_view text, TVELDiagram* diagram, bool rebind);
  // The objects' elements, then (with a diagram) their shapes on it.
  std::string CopySelectionToText(const std::vector<TVELNamedObject*>& objects, const TVELDiagram* diagram) const;
  // Shapes for entities, relationships and text areas that have none; the IDs
  // of the entities and relationships that got one are appended to ids.
  void AddMissingShapes(TVELDiagram* diagram, std::vector<int32_t>& ids);
  // Index of the hiding rule that hides the attribute on the diagram; -1.
  int FindHidingRule(const TVELDiagram* diagram, const TVELAttribute& attribute) const;
  void RenameLabel(std::string_view oldName, std::string_view newName);
  void RemoveLabel(std::string_view name);
  // Project data and the target's name into every stamp.
  void UpdateStamps();

  // The event handlers the project installs (public for the windows that
  // re-run them).
  void ApplyNameTemplates(TVELNamedObject* object);
  void RepaintObjectShapes(TVELNamedObject* object);
  void DeleteObjectShapes(TVELNamedObject* object);
  void RepaintShape(TDGObject* shape);

private:
  friend class TVELProjects;
  // The current model's record without its surrounding line breaks.
  std::string CurrentRecord() const;
  void LoadProgress(int64_t length);
  void ActiveDiagramChanged(TVELDiagram* diagram);
  void RenameDiagramInHidingRules(TVELDiagram* diagram, const std::string& newName, const std::string& oldName);
  void DeleteVersionsFile();
  // Tells the user which archived versions a save (or an archive that found
  // the versions file cut) had to leave out.
  void WarnLostVersions(const std::vector<std::string>& numbers, bool atSave);

  std::filesystem::path fileName_;
  // The file as this project last read or wrote it.
  std::optional<TVELFileStamp> fileStamp_;
  TVELProjectDiagrams diagramsSection_{Diagrams};
  // The objects whose shapes are being repainted: a change that comes back
  // to one of them ends there instead of going round again.
  std::vector<const TVELNamedObject*> repainting_;
};

// Takes the model's name-change, added and change events and the diagrams'
// shape-change event off the project while it lives, and gives them back
// however the scope ends: a load or an undo changes objects wholesale, and
// the windows refresh once afterwards instead of once per object.
class TVELProjectEventsPause {
public:
  explicit TVELProjectEventsPause(TVELProject& project);
  ~TVELProjectEventsPause();
  TVELProjectEventsPause(const TVELProjectEventsPause&) = delete;
  TVELProjectEventsPause& operator=(const TVELProjectEventsPause&) = delete;

private:
  TVELProject& project_;
  TVELNotifyEvent nameChange_;
  TVELNotifyEvent added_;
  TVELNotifyEvent change_;
  TDGPanel::TShapeEvent shapeChange_;
};

class TVELProjects {
public:
  using TProjectEvent = std::function<void(TVELProject* project)>;

  TVELProject* ActiveProject = nullptr;
  TVELProject* PreviousProject = nullptr;
  TProjectEvent OnActiveChanged;
  TProjectEvent OnRemoved;
  TProjectEvent OnAdded;

  TVELProjects() = default;
  // Closes the projects still open.
  ~TVELProjects();
  TVELProjects(const TVELProjects&) = delete;
  TVELProjects& operator=(const TVELProjects&) = delete;

  int Count() const { return static_cast<int>(projects_.size()); }
  TVELProject* Get(int index) const { return projects_.at(static_cast<std::size_t>(index)).get(); }
  // A new project, listed and active, named after the first free ProjectN.vlz
  // of the documents folder; nothing is written.
  TVELProject* NewProject();
  void SetActiveProject(TVELProject* project);
  TVELProject* GetActiveProject() const { return ActiveProject; }
  // Every project's OnClose.
  void ProjectRemoved(TVELProject* project);

private:
  friend class TVELProject;
  std::unique_ptr<TVELProject> Take(TVELProject* project);
  std::vector<std::unique_ptr<TVELProject>> projects_;
};

// Removes the versions and conversion working files of instances that were
// killed (their lock is gone); called once at the start.
void RemoveAbandonedProjectWorkingFiles();

// What most commands start from; kept current through the application context.
TVELProject* ActiveProject();
TVELDiagram* ActiveDiagram();
TVELDataDictionary* ActiveDataDictionary();

// Copies source to destination byte for byte. A missing source raises; an
// existing destination is overwritten only when ask is off or the user agrees
// (false when not).
bool CopyFileWithPrompt(const std::filesystem::path& source, const std::filesystem::path& destination, bool ask);
// The folder of the last open or save dialog; empty when none is kept.
std::filesystem::path GetLastDirectory();
