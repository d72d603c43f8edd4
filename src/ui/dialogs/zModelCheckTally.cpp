#include "ui/dialogs/zModelCheckTally.h"

#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "targets/zDatabaseSettings.h"

void TModelCheckTally::Start() {
  Counts = {};
  shown_ = {-1, -1, -1};
  progress_ = 10;
}

std::optional<std::string> TModelCheckTally::StepObject(const TVELNamedObject* object) {
  if (!object) return std::nullopt;
  if (++progress_ <= 9) return std::nullopt;
  progress_ = 0;
  return object->Name;
}

std::array<std::optional<int>, 3> TModelCheckTally::TakeChangedCounts() {
  std::array<std::optional<int>, 3> changed;
  for (std::size_t i = 0; i < Counts.size(); ++i)
    if (Counts[i] != shown_[i]) changed[i] = shown_[i] = Counts[i];
  return changed;
}

void TModelCheckTally::Count(TVELMessageKind kind) {
  const int index = static_cast<int>(kind) - static_cast<int>(TVELMessageKind::Hint);
  if (index >= 0 && index < 3) ++Counts[static_cast<std::size_t>(index)];
}

std::string TModelCheckTally::MessageText(const TVELDataDictionary& checked, std::string_view text,
                                          bool prefixWithTarget) {
  if (!prefixWithTarget) return std::string(text);
  const std::string name = checked.DatabaseSettings ? checked.DatabaseSettings->dbmsname : std::string();
  return "* " + name + " * " + std::string(text);
}

TVELNamedObject* TModelCheckTally::MapObject(const TVELDataDictionary& checked, const TVELDataDictionary* mapping,
                                             TVELNamedObject* object) {
  if (!mapping || mapping == &checked || !dynamic_cast<TVELDatabaseObject*>(object)) return object;
  return mapping->FindMatching(object);
}
