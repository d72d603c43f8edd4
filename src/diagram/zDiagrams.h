#pragma once
// The diagrams of one project: numbering, unique names, the main and the
// active diagram, folders, the shared display preferences, the rule that the
// main diagram shows every entity, connection and sub-category, and the
// "DIAGRAMS" element of a version record. It knows the model container and
// the label list the project gives it, not the project.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/zDiagram.h"
#include "elements/zSettingsList.h"

class TVELDataDictionary;
class TVELLabels;

class TVELDiagrams {
public:
  int32_t LastID = 0;
  // Neither owned; never a freed diagram.
  TVELDiagram* ActiveDiagram = nullptr;
  TVELDiagram* PreviousActiveDiagram = nullptr;
  // Not owned; set by the project.
  TVELDataDictionary* DataDictionary = nullptr;
  TVELLabels* Labels = nullptr;
  TVELDisplayPreferences DisplayPreferences;
  // Key: folder name; value: the identifiers of its diagrams joined by ",".
  TVELSettingsList Folders;

  TVELDiagram::TDiagramEvent OnDiagramAdded;
  TVELDiagram::TRenameEvent OnDiagramRenamed;
  std::function<void(TVELDiagram* diagram)> OnActiveDiagramChanged;
  TVELDiagram::TDiagramEvent OnDiagramRemoved;
  TDGPanel::TShapeEvent OnObjectChange;
  TVELDiagram::THiddenEvent OnIsAttributeHidden;
  std::function<void(TVELDiagrams* sender, int64_t length)> OnLoadProgress;

  TVELDiagrams();
  ~TVELDiagrams();
  TVELDiagrams(const TVELDiagrams&) = delete;
  TVELDiagrams& operator=(const TVELDiagrams&) = delete;

  int Count() const { return static_cast<int>(diagrams_.size()); }
  TVELDiagram* Get(int index) const { return diagrams_.at(static_cast<std::size_t>(index)).get(); }
  int IndexOf(const TVELDiagram* diagram) const;

  TVELDiagram* AddDiagram();
  // A diagram re-created from its stored "DIAGRAM" content (a version record
  // being read, the undo of a delete): it takes the stored name and
  // identifier, made unique against the others, without a rename event and
  // without drawing an identifier; then the added event and activation.
  TVELDiagram* ReadDiagram(std::string_view properties);
  TVELDiagram* AddMainDiagram();
  // For the layout dialog: "tmpdiagram", identifier -1, no events, not active.
  TVELDiagram* AddTemporaryDiagram();
  TVELDiagram* GetMainDiagram() const;
  // Exact name.
  TVELDiagram* FindByName(std::string_view name) const;
  TVELDiagram* FindByID(int32_t id) const;
  void GetNames(std::vector<std::string>& names) const;
  std::string UniqueName(std::string_view base, bool forced) const;
  bool IsNameFree(std::string_view name, const TVELDiagram* except) const;
  bool IsIDFree(int32_t id, const TVELDiagram* except) const;
  int32_t NextID();
  void CheckLastID();
  void RecomputeLastID();
  void SetActiveDiagram(TVELDiagram* diagram);
  // A diagram's OnRemove, while it is still listed.
  void DiagramRemoved(TVELDiagram* diagram);
  // Takes the released diagram out of the list and frees it.
  void Forget(TVELDiagram* diagram);
  // Releases every diagram, last first; puts the preferences with a default
  // back; keeps the folders.
  void Clear();

  // Folders. Names may hold neither ";" nor "=" (the stored text could not
  // tell them apart).
  void AddFolder(std::string_view name);
  int DeleteFolder(std::string_view name);
  void RenameFolder(std::string_view oldName, std::string_view newName);
  void AddToFolder(std::string_view name, int32_t id, int position);
  int IndexInFolder(std::string_view name, int32_t id) const;
  void RemoveFromFolder(std::string_view name, int32_t id);
  void GetFolderDiagramIDs(std::string_view name, std::vector<std::string>& ids) const;
  std::string FindFolderOf(int32_t id) const;
  std::string NewFolderName() const;
  bool IsFolderNameFree(std::string_view name) const;
  void MoveDiagram(TVELDiagram* moved, TVELDiagram* target, std::string_view movedFolder,
                   std::string_view targetFolder);

  // Shapes across diagrams.
  TDGObject* CreateShapeIfMissing(TVELNamedObject* object, TVELDiagram* diagram);
  TDGObject* CopyShapeToDiagram(TDGObject* shape, TVELDiagram* diagram);
  void CopyShapesToDiagram(const std::vector<TDGObject*>& shapes, TVELDiagram* diagram);
  void EnsureOnMainDiagram(TDGObject* shape);
  void EnforceMainDiagramRule();
  TDGObject* LoadShape(std::string_view element, std::string_view elementName, TVELDiagram* diagram, bool pasting);
  void LoadShapes(std::string_view text, TVELDiagram* diagram, bool pasting);

  // Storage.
  std::string SaveToText() const;
  void LoadFromText(std::string_view text);
  void ApplyDisplayPreferences();

private:
  TVELDiagram* CreateDiagram(bool drawID);
  void HookDiagram(TVELDiagram& diagram);
  bool InModel(const TVELNamedObject* object) const;
  std::vector<std::string> FolderItems(std::string_view name) const;
  void SetFolderItems(std::string_view name, const std::vector<std::string>& items);

  std::vector<std::unique_ptr<TVELDiagram>> diagrams_;
};
