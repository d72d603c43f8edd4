#include "ui/dialogs/zFilterEditing.h"

#include "model/zNamedObjectsList.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

void ApplyFilterEdit(const TVELNamedObjectsBase& filters, TVELFilter& filter, std::string_view typedName,
                     TVELFilterType type, TVELFilterCombination combination) {
  const std::string name(TrimView(typedName));
  if (name.empty()) throw EVELError("Filter name is required.");
  if (!filters.IsNameUnique(name, &filter))
    throw EVELError("Name of filter (\"" + std::string(typedName) + "\") already exists.");
  if (filter.Rules.Count() == 0) throw EVELError("At least one filter rule is required.");
  const std::string oldName = filter.GetName();
  const TVELFilterType oldType = filter.FilterType;
  const TVELFilterCombination oldCombination = filter.Combination;
  filter.SetName(name);
  filter.FilterType = type;
  filter.Combination = combination;
  // The filters live only as text: a filter that would not read back as
  // itself is refused here, while the window can still show why.
  try {
    (void)filter.GetAsText();
  } catch (...) {
    filter.SetName(oldName);
    filter.FilterType = oldType;
    filter.Combination = oldCombination;
    throw;
  }
}

void PushFilterHistory(TStringList& history, const std::string& chosen) {
  for (auto entry = history.begin(); entry != history.end(); ++entry)
    if (SameText(*entry, chosen)) {
      history.erase(entry);
      break;
    }
  history.insert(history.begin(), chosen);
  while (static_cast<int>(history.size()) > kFilterHistoryLength) history.pop_back();
}
