/*
 * Holds the status texts of comparison records, their access by property name, and the routines
 * that count, tick, find and gather records in a list. The status texts serve both ways: a status
 * is written out through them and read back by matching against them. Counting, ticking and
 * gathering walk the list through one visitor, and the two counting routines share one loop that
 * is told which counters to fill. Finding and gathering leave the list unchanged and hand out
 * borrowed pointers.
 */
#include "compare/zDifferences.h"

#include <array>

#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {

// Indexed by status value. These texts are stored in grids and detail
// elements, so they must not change.
const std::array<std::string, 5> kStatusNames = {"", "Left only", "Unchanged", "Changed", "Right only"};

// Only differences take part; anything else a list may hold is passed over.
template <class Visit>
void ForEachDifference(const TVELDifferences& list, Visit visit) {
  // The cast gives null for an empty entry as well as for an object of another class, so the
  // visitor receives a real difference each time.
  for (TVELNamedObject* object : list)
    if (auto* difference = dynamic_cast<TVELDifference*>(object)) visit(*difference);
}

// Points at one set of four counters, so the same loop can fill either the totals or the selected
// counts.
struct StatusCounters {
  int* leftOnly;
  int* unchanged;
  int* changed;
  int* rightOnly;
};

// The counters are zeroed first, so a repeated count replaces the former one instead of adding to
// it. With two Changed records of which one is ticked, the total gives 2 and the selected count 1.
void CountStatuses(const TVELDifferences& list, StatusCounters counters, bool selectedOnly) {
  *counters.leftOnly = *counters.unchanged = *counters.changed = *counters.rightOnly = 0;
  ForEachDifference(list, [&](const TVELDifference& difference) {
    if (selectedOnly && !difference.Selected) return;
    switch (difference.Status) {
      case TVELDifferenceStatus::LeftOnly: ++*counters.leftOnly; break;
      case TVELDifferenceStatus::Unchanged: ++*counters.unchanged; break;
      case TVELDifferenceStatus::Changed: ++*counters.changed; break;
      case TVELDifferenceStatus::RightOnly: ++*counters.rightOnly; break;
      default: break;
    }
  });
}

}  // namespace

const std::string& DifferenceStatusName(TVELDifferenceStatus status) {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusNames.size() ? kStatusNames[index] : kStatusNames[0];
}

// ---------------------------------------------------------------- TVELDifference

TVELDifference::TVELDifference(TVELObject* owner) : TVELNamedObject(owner) {}

// The loop needs no early exit because the five texts differ from each other. Empty text matches
// entry 0 and so gives None as well.
TVELDifferenceStatus TVELDifference::StatusFromText(std::string_view text) {
  auto result = TVELDifferenceStatus::None;
  for (std::size_t i = 0; i < kStatusNames.size(); ++i)
    if (SameText(text, kStatusNames[i])) result = static_cast<TVELDifferenceStatus>(i);
  return result;
}

std::string TVELDifference::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "Status")) return DifferenceStatusName(Status);
  if (SameText(name, "RightName")) return RightName;
  if (SameText(name, "LeftName")) return LeftName;
  if (SameText(name, "Description")) return Description;
  if (SameText(name, "ObjectClassName")) return ObjectClassName;
  return TVELNamedObject::GetPropertyValue(name);
}

// An unknown status text sets None rather than keeping the old status. Names not handled here go
// on to the base class.
void TVELDifference::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "Status"))
    Status = StatusFromText(value);
  else if (SameText(name, "Description"))
    Description = std::string(value);
  else
    TVELNamedObject::SetPropertyValue(name, value);
}

TVELPropertyState TVELDifference::GetPropertyState(std::string_view name) const {
  if (SameText(name, "Selected") && Status == TVELDifferenceStatus::Unchanged) return TVELPropertyState::ReadOnly;
  return TVELNamedObject::GetPropertyState(name);
}

// ---------------------------------------------------------------- list routines

void CountDifferenceStatuses(TVELDifferences& list) {
  CountStatuses(list, {&list.LeftOnlyCount, &list.UnchangedCount, &list.ChangedCount, &list.RightOnlyCount}, false);
}

void CountSelectedDifferenceStatuses(TVELDifferences& list) {
  CountStatuses(list,
                {&list.SelectedLeftOnlyCount, &list.SelectedUnchangedCount, &list.SelectedChangedCount,
                 &list.SelectedRightOnlyCount},
                true);
}

// Overwrites former ticks: an Unchanged record that was selected loses its tick here.
void SelectChangedDifferences(TVELDifferences& list) {
  ForEachDifference(list, [](TVELDifference& difference) {
    difference.Selected = difference.Status != TVELDifferenceStatus::Unchanged;
  });
}

// Returns null when no record fits. ObjectID starts as -1, so a search for -1 finds the first
// record whose identifier was not filled in.
TVELDifference* FindDifferenceByObjectID(const TVELDifferences& list, int32_t id) {
  for (TVELNamedObject* object : list)
    if (auto* difference = dynamic_cast<TVELDifference*>(object); difference != nullptr && difference->ObjectID == id)
      return difference;
  return nullptr;
}

void CollectSelectedDifferences(const TVELDifferences& list, TVELObjectRefs& result, TVELObjectType objectType,
                                TVELDifferenceStatus status) {
  ForEachDifference(list, [&](TVELDifference& difference) {
    if (difference.Selected && difference.ObjectType == objectType && difference.Status == status)
      result.Add(&difference);
  });
}

std::string DetailItemToXML(const TVELDiffDetailsItem& item) {
  return WrapInXMLTag("DIFFITEM", ValueToXML("RIGHTSTRING", item.RightString) +
                                      ValueToXML("LEFTSTRING", item.LeftString) +
                                      ValueToXML("STATUS", DifferenceStatusName(item.Status)));
}
