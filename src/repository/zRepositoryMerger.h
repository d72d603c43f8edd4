#pragma once
// The three-way merge of a commit: the version the local copy was fetched as
// (base), the newest stored version (latest) and the open project (local)
// give a fourth, the result, which is the latest version with the local
// changes applied: object by object for the model, diagram by diagram for the
// diagrams, element by element for the shapes, key by key for the settings.
// The merger also lists every local change with its conflict against what
// other users stored since the base, so the user can settle the hard ones.
//
// Diagrams and shapes are handled as texts, never loaded into canvases: a
// commit needs no window and no font metrics.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "compare/zDifferences.h"
#include "model/zDataDictionary.h"
#include "model/zLabels.h"
#include "model/zNamedObjectsList.h"
#include "project/zProjectSettings.h"

class TVELRepository;

inline constexpr const char* kSelectResolution = "[Select a resolution]";
inline constexpr const char* kKeepLocalVersion = "Keep local version";
inline constexpr const char* kKeepRepositoryVersion = "Keep repository version";

// One diagram of a version: the body of its DIAGRAM element without ID and
// NAME, and the text two versions are compared by (the body, the name and the
// diagram's shapes without their sizes and bend points).
class TVELDiagramItem : public TVELNamedObject {
public:
  std::string DiagramText;
  std::string ComparisonText;

  TVELDiagramItem() : TVELNamedObject(nullptr) {}
  std::string ClassName() const override { return "TVELDiagramItem"; }
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
};

// One shape of a version, identified by (ID = the model object shown,
// DiagramID). ShapeText is the element body without ID and DIAGRAMID.
class TVELDiagramObject : public TVELNamedObject {
public:
  int32_t DiagramID = -1;
  TVELObjectType ObjectKind = TVELObjectType::None;
  std::string ShapeText;

  TVELDiagramObject() : TVELNamedObject(nullptr) {}
  std::string ClassName() const override { return "TVELDiagramObject"; }
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
};

class TVELDiagramDifference : public TVELNamedObject {
public:
  TVELDifferenceStatus Status = TVELDifferenceStatus::None;
  std::string LeftName;
  std::string RightName;

  TVELDiagramDifference() : TVELNamedObject(nullptr) {}
  std::string ClassName() const override { return "TVELDiagramDifference"; }
};

class TVELDiagramObjectDifference : public TVELNamedObject {
public:
  int32_t DiagramID = -1;
  TVELDifferenceStatus Status = TVELDifferenceStatus::None;

  TVELDiagramObjectDifference() : TVELNamedObject(nullptr) {}
  std::string ClassName() const override { return "TVELDiagramObjectDifference"; }
};

// One local change of a commit. Name is the changed object's or diagram's
// name and ObjectID the model object's identifier (-1 for a diagram); for a
// conflict LeftName and RightName caption the local and the repository side
// ("Entity "T""), and the line lists and details hold the local object
// against the latest one.
class TVELRepositoryMergeChange : public TVELDifference {
public:
  std::string ConflictDescription;  // empty without a conflict
  std::string ChangeDescription;    // "New object", "Edited diagram", ...
  int32_t DiagramID = -1;           // -1 for a model object change
  // 0 none; 1 changed on both sides; 2 changed locally, deleted in the
  // repository; 3 deleted locally, changed in the repository.
  uint8_t ConflictType = 0;
  std::string ObjectTypeDescription;
  std::string ConflictResolution = kSelectResolution;
  bool HardConflict = false;

  TVELRepositoryMergeChange() : TVELDifference(nullptr) {}
  std::string ClassName() const override { return "TVELRepositoryMergeChange"; }

  // "ConflictDescription", "ChangeDescription", "ObjectName",
  // "ObjectTypeDescription", "ConflictResolution", "ConflictType", "Conflict".
  std::string GetPropertyValue(std::string_view name) const override;
  // Only "ConflictResolution" is written.
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;

  bool IsUnresolved() const;
};

// Owns the changes of one commit.
class TVELRepositoryChangesList : public TVELNamedObjectsList {
public:
  std::string ClassName() const override { return "TVELRepositoryChangesList"; }
  TVELRepositoryMergeChange* GetChange(int index) const { return GetObjectAs<TVELRepositoryMergeChange>(index); }

  // Hard conflicts whose resolution, trimmed, is still "[Select a resolution]".
  int CountUnresolvedConflicts() const;
  void GetHardConflicts(TVELObjectRefs& result) const;
  TVELRepositoryMergeChange* FindChangeByObjectID(int32_t id) const;
  // "You did not choose a resolution for all conflicts yet." while a hard
  // conflict is unresolved: what the commit and the resolve window's OK check.
  void RequireAllResolved() const;
};

class TVELRepositoryMerger {
public:
  // One version of the project as the merge reads it.
  struct TVersion {
    TVELDataDictionary Model;
    std::unique_ptr<TVELProjectSettings> Settings = std::make_unique<TVELProjectSettings>();
    TVELNamedObjectsList Diagrams;  // of TVELDiagramItem
    TVELNamedObjectsList Shapes;    // of TVELDiagramObject
    TVELLabels Labels;
    std::string DiagramFolders;
    // LASTID of the DIAGRAMS element; -1 without one.
    int32_t LastDiagramID = -1;
    std::string DisplayPreferences;
  };

  // The repository is not owned; it must be connected while versions are read.
  explicit TVELRepositoryMerger(TVELRepository& repository);
  ~TVELRepositoryMerger();
  TVELRepositoryMerger(const TVELRepositoryMerger&) = delete;
  TVELRepositoryMerger& operator=(const TVELRepositoryMerger&) = delete;

  void LoadBaseVersion(std::string_view fileName, int32_t versionNumber);
  // The number of the version read.
  int32_t LoadLatestVersion(std::string_view fileName);
  // Reads the open project's record, then renumbers what it added so that
  // nothing it added shares an identifier with what others added.
  void LoadLocalVersion(std::string_view projectText);
  // Appends the local changes, each with its conflict.
  void CollectChanges(TVELRepositoryChangesList& changes);
  // The result from the three versions and the resolutions of the changes.
  void BuildResult(const TVELRepositoryChangesList& changes);
  // The project text of the result.
  std::string GetResultText() const;

  // Empties the version's lists and reads the record text into it.
  static void ReadVersion(TVersion& version, std::string_view text);
  // Replaces the element in r by l's when l's differs from b's (ignoring
  // case); the element runs from its first start tag to the first end tag
  // after it, both in exact case.
  static void MergeShapeElement(std::string_view element, std::string& r, std::string_view l, std::string_view b);

  const TVersion& Local() const { return *local_; }
  const TVersion& Base() const { return *base_; }
  const TVersion& Latest() const { return *latest_; }
  const TVersion& Result() const { return *result_; }

private:
  void RenumberNewObjects();
  void RenumberNewDiagrams();
  void MergeModel(const TVELRepositoryChangesList& changes);
  void MergeDiagrams();
  void MergeShapes(const TVELRepositoryChangesList& changes);
  void MergeSettings();
  void MergeLabels();
  std::string WriteDiagrams() const;

  TVELRepository& repository_;
  std::unique_ptr<TVersion> local_;
  std::unique_ptr<TVersion> base_;
  std::unique_ptr<TVersion> latest_;
  std::unique_ptr<TVersion> result_;
  // The DIAGRAMS LASTID the result writes: the latest one, raised by the
  // renumbering of the local diagrams.
  int32_t resultLastDiagramID_ = -1;
};

