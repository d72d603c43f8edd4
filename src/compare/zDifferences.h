#pragma once
// The result of comparing two models: one record per compared top-level
// object, with its status, both names, the comparison texts line by line and
// one detail item per compared line pair. Left and right are simply the two
// arguments of the comparison; which side is the model is the caller's choice.
//
// This header needs nothing above model/ and utils/: the script generator reads
// differences on its alter road and includes this one header of compare/.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zObjectTypes.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "utils/zStringUtils.h"

// Shared by differences and their detail items.
enum class TVELDifferenceStatus : uint8_t {
  None = 0,
  LeftOnly = 1,
  Unchanged = 2,
  Changed = 3,
  RightOnly = 4,
};

// "", "Left only", "Unchanged", "Changed", "Right only"; "" for a value
// outside the enumeration.
const std::string& DifferenceStatusName(TVELDifferenceStatus status);

// One compared line pair. Line texts may carry "<BOLD>" ... "</BOLD>" around
// the words that differ; the windows draw those parts highlighted.
class TVELDiffDetailsItem {
public:
  std::string RightString;  // empty for a line only on the left
  std::string LeftString;   // empty for a line only on the right
  TVELDifferenceStatus Status = TVELDifferenceStatus::None;
};

class TVELDifference : public TVELNamedObject {
public:
  // For an object on one side only, the other side holds as many empty lines.
  TStringList LeftLines;
  TStringList RightLines;
  std::vector<TVELDiffDetailsItem> Details;  // in text order
  // Non-quoted qualified names; empty on the side where the object is missing.
  std::string LeftName;
  std::string RightName;
  // ObjectID, ObjectType and ObjectClassName come from the right object when
  // there is one, else from the left.
  int32_t ObjectID = -1;
  TVELObjectType ObjectType = TVELObjectType::None;
  std::string ObjectClassName;  // windows choose folders and icons by it
  TVELDifferenceStatus Status = TVELDifferenceStatus::None;
  // The action text; the comparer leaves it empty, the caller fills it.
  std::string Description;

  explicit TVELDifference(TVELObject* owner);
  std::string ClassName() const override { return "TVELDifference"; }

  // Case-insensitive match against the status names; 0 for any other text.
  static TVELDifferenceStatus StatusFromText(std::string_view text);

  // Answers "Status", "RightName", "LeftName", "Description" and
  // "ObjectClassName"; writes "Status" and "Description".
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  // An unchanged object offers nothing to act on, so its "Selected" is read-only.
  TVELPropertyState GetPropertyState(std::string_view name) const override;
};

// Owns its differences. The counters are a snapshot: only the counting
// routines below set them, and nothing updates them when the list changes.
class TVELDifferences : public TVELNamedObjectsList {
public:
  int LeftOnlyCount = 0;
  int RightOnlyCount = 0;
  int UnchangedCount = 0;
  int ChangedCount = 0;
  int SelectedLeftOnlyCount = 0;
  int SelectedRightOnlyCount = 0;
  int SelectedUnchangedCount = 0;
  int SelectedChangedCount = 0;

  TVELDifferences() = default;
  std::string ClassName() const override { return "TVELDifferences"; }
};

// Status 0 and values outside the enumeration are counted nowhere.
void CountDifferenceStatuses(TVELDifferences& list);
void CountSelectedDifferenceStatuses(TVELDifferences& list);
// Selects every difference that is not Unchanged (status 0 included).
void SelectChangedDifferences(TVELDifferences& list);
// The first difference from the start whose ObjectID equals the identifier.
TVELDifference* FindDifferenceByObjectID(const TVELDifferences& list, int32_t id);
// Appends, in list order, the selected differences of that kind and status.
// The result only borrows the differences, so it is a TVELObjectRefs.
void CollectSelectedDifferences(const TVELDifferences& list, TVELObjectRefs& result, TVELObjectType objectType,
                                TVELDifferenceStatus status);
// The "DIFFITEM" element that the detail grids read as one row.
std::string DetailItemToXML(const TVELDiffDetailsItem& item);
