#pragma once
// Applies the differences a user ticked to a model: the target is the left
// model of the comparison, the source the right one. A Left only object is
// deleted from the target, a Right only object copied into it, a Changed
// object replaced by the source's version, kind by kind in a fixed order
// (additions and changes first, deletions last). While replacing, the
// merger can keep what only the target has, keep domain links the source
// lacks and carry hand-written preserved sections over. Relationships follow
// the selection of their child entity in a pass of their own.
#include <string>
#include <vector>

#include "compare/zDifferences.h"
#include "elements/zStringMappingList.h"

class TVELDataDictionary;
class TVELEntity;
class TVELNamedObject;

// Lower merges first: additions and changes of domains, sequences,
// entities, procedures and views, then their deletions in the reverse kind
// order, then every other kind (100).
int MergePriority(TVELObjectType type, TVELDifferenceStatus status);

class TVELDDMerger {
public:
  TVELDDMerger();
  ~TVELDDMerger();
  TVELDDMerger(const TVELDDMerger&) = delete;
  TVELDDMerger& operator=(const TVELDDMerger&) = delete;

  TVELDifferences* Differences = nullptr;  // not owned
  // Target schema (left value) and source schema (right value): objects
  // taken from the source return to the target's schema at the end.
  TVELStringMappingList SchemaRenames;
  std::string NewObjectsLabel;
  std::string ChangedObjectsLabel;
  bool KeepModelProperties = true;
  bool KeepDomains = true;
  bool SkipRelationships = false;
  bool KeepPreservedSections = false;
  TVELDataDictionary* Target = nullptr;  // not owned; changed
  TVELDataDictionary* Source = nullptr;  // not owned; read

  // The preference that deletes foreign-key attributes with their
  // relationship is off while the merge works, and has its value again
  // afterwards, also when an exception passes.
  void ApplyDifferences(TVELDifferences& differences);

  // The differences applied, in merge order (valid after ApplyDifferences).
  const std::vector<TVELDifference*>& Chosen() const { return chosen_; }
  // Adds the label of the status (Right only: new, Changed: changed objects)
  // to the object when the label is not blank.
  void LabelObject(TVELNamedObject* object, TVELDifferenceStatus status) const;
  // Replaces the target entity's content by the source entity's, keeping
  // what the switches keep of each child present in both.
  void MergeEntity(const TVELEntity& source, TVELEntity& target);
  void MergeRelationships();

private:
  void CollectChosen();
  void ApplyDifference(const TVELDifference& difference);
  void MergeEntityDifference(const TVELDifference& difference);
  void MergeDomainDifference(const TVELDifference& difference);
  // Sub-categories, sequences, group boxes, text areas, stamps and code objects.
  void MergePlainDifference(const TVELDifference& difference, bool label, bool keepLabels, bool code);
  TVELNamedObject* TargetObject(const TVELDifference& difference) const;
  TVELNamedObject* SourceObject(const TVELDifference& difference) const;
  bool ChildEntitySelected(int32_t childEntityID) const;

  std::unique_ptr<TVELDataDictionary> targetCopy_;
  std::vector<TVELDifference*> chosen_;
};
