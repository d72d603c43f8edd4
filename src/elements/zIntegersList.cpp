#include "elements/zIntegersList.h"

#include <algorithm>

#include "elements/zXMLUtils.h"
#include "utils/zCommaText.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"

int CompareIntegers(int32_t a, int32_t b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

void TIntegersList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
}

int TIntegersList::Add(int32_t value) {
  items_.push_back(value);
  return Count() - 1;
}

int32_t TIntegersList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)];
}

void TIntegersList::Put(int index, int32_t value) {
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)] = value;
}

void TIntegersList::Insert(int index, int32_t value) {
  if (index < 0 || index > Count()) throw EVELListIndexError(index);
  items_.insert(items_.begin() + index, value);
}

void TIntegersList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

int TIntegersList::IndexOf(int32_t value) const {
  const auto it = std::find(items_.begin(), items_.end(), value);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TIntegersList::Clear() { items_.clear(); }

void TIntegersList::Sort() {
  std::sort(items_.begin(), items_.end(), [](int32_t a, int32_t b) { return CompareIntegers(a, b) < 0; });
}

std::string TIntegersList::GetCommaText() const {
  std::string out;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(items_[i]);
  }
  return out;
}

void TIntegersList::SetCommaText(std::string_view text) {
  Clear();
  for (const std::string& item : ParseCommaText(text)) {
    int32_t value = 0;
    if (TryStrToInt(item, value)) Add(value);
  }
}

std::string TIntegersList::SaveToXML(std::string_view tag) const { return WrapInXMLTag(tag, GetCommaText()); }
