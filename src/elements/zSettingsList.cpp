#include "elements/zSettingsList.h"

#include "utils/zStringUtils.h"

#include <algorithm>
#include <unordered_map>

#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {

// Lists shorter than this are scanned.
constexpr std::size_t kIndexedFrom = 12;

// Keys are nearly always asked for as they were spelled: bytes first.
bool SameKey(const std::string& name, std::string_view key) {
  return name.size() == key.size() && (name == key || SameText(name, key));
}

}  // namespace

const TVELSettingsList::TData& TVELSettingsList::D() const {
  static const TData kEmpty;
  return data_ != nullptr ? *data_ : kEmpty;
}

void TVELSettingsList::Clear() {
  // Emptied in place: a reference to Names() or Values() stays valid.
  if (data_ == nullptr) return;
  data_->names.clear();
  data_->values.clear();
  data_->slots.clear();
}

bool TVELSettingsList::Place(std::size_t index) {
  TData& d = D();
  const std::string& name = d.names[index];
  const std::size_t mask = d.slots.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = d.slots[slot];
    if (held == 0) {
      d.slots[slot] = static_cast<std::uint32_t>(index + 1);
      return true;
    }
    if (SameText(d.names[held - 1], name)) return false;
  }
}

void TVELSettingsList::Reindex() {
  if (data_ == nullptr) return;
  TData& d = *data_;
  d.slots.clear();
  if (d.names.size() < kIndexedFrom) return;
  std::size_t size = 32;
  while (size < d.names.size() * 2) size *= 2;
  d.slots.assign(size, 0);
  for (std::size_t i = 0; i < d.names.size(); ++i) Place(i);
}

void TVELSettingsList::IndexLast() {
  const TData& d = D();
  // At most half full, so that a probe meets a free slot soon.
  if (d.slots.empty() || d.names.size() * 2 > d.slots.size()) Reindex();
  else Place(d.names.size() - 1);
}

std::string TVELSettingsList::GetName(int index) const {
  if (index < 0 || index >= Count()) return std::string();
  return D().names[static_cast<std::size_t>(index)];
}

int TVELSettingsList::IndexOf(std::string_view key) const {
  if (data_ == nullptr) return -1;
  const TData& d = *data_;
  if (d.slots.empty()) {
    for (std::size_t i = 0; i < d.names.size(); ++i)
      if (SameText(d.names[i], key)) return static_cast<int>(i);
    return -1;
  }
  const std::size_t mask = d.slots.size() - 1;
  for (std::size_t slot = FoldedHash(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = d.slots[slot];
    if (held == 0) return -1;
    if (SameKey(d.names[held - 1], key)) return static_cast<int>(held - 1);
  }
}

std::string TVELSettingsList::GetValue(std::string_view key) const {
  const std::string* value = FindValue(key);
  return value == nullptr ? std::string() : *value;
}

const std::string* TVELSettingsList::FindValue(std::string_view key) const {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : &D().values[static_cast<std::size_t>(i)];
}

void TVELSettingsList::AddOrReplace(std::string_view key, std::string_view value) {
  const int i = IndexOf(key);
  if (i < 0) {
    TData& d = D();
    d.names.emplace_back(key);
    d.values.emplace_back(value);
    IndexLast();
    Changed();
    return;
  }
  std::string& current = D().values[static_cast<std::size_t>(i)];
  if (current == value) return;
  current.assign(value);
  Changed();
}

void TVELSettingsList::SetNameAt(int index, std::string_view key) {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  D().names[static_cast<std::size_t>(index)].assign(key);
  Reindex();
}

int TVELSettingsList::Delete(std::string_view key) {
  const int i = IndexOf(key);
  if (i >= 0) {
    D().names.erase(D().names.begin() + i);
    D().values.erase(D().values.begin() + i);
    Reindex();
  }
  return i;
}

void TVELSettingsList::Move(int fromIndex, int toIndex) {
  if (fromIndex < 0 || fromIndex >= Count()) throw EVELListIndexError(fromIndex);
  if (toIndex < 0 || toIndex >= Count()) throw EVELListIndexError(toIndex);
  auto moveIn = [&](TStringList& list) {
    auto from = list.begin() + fromIndex;
    auto to = list.begin() + toIndex;
    if (fromIndex < toIndex) std::rotate(from, from + 1, to + 1);
    else std::rotate(to, from, from + 1);
  };
  moveIn(D().names);
  moveIn(D().values);
  Reindex();
}

void TVELSettingsList::Assign(const TVELSettingsList& source) {
  if (&source == this) return;
  if (source.data_ == nullptr) Clear();
  else D() = *source.data_;
}

void TVELSettingsList::Assign(const TStringList& lines) {
  // Read the lines before clearing: they may be this list's own Names().
  const TStringList copy = lines;
  Clear();
  AddStrings(copy);
}

void TVELSettingsList::AddStrings(const TStringList& lines) {
  // A key written on two lines takes the first line's value for both: lines
  // are looked up by key, as a list of name=value lines answers a key.
  std::unordered_map<std::string, std::size_t> firstLine;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t eq = lines[i].find('=');
    if (eq != std::string::npos && eq > 0) firstLine.emplace(UpperCase(std::string_view(lines[i]).substr(0, eq)), i);
  }
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    const std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
    std::string value;
    if (!key.empty()) {
      const std::string& first = lines[firstLine.at(UpperCase(key))];
      value = first.substr(first.find('=') + 1);
    }
    AddOrReplace(key, value);
  }
}

void TVELSettingsList::Merge(const TVELSettingsList& other) {
  const std::size_t n = other.D().names.size();
  for (std::size_t i = 0; i < n; ++i) AddOrReplace(other.D().names[i], other.D().values[i]);
}

std::string TVELSettingsList::GetAsText() const {
  std::string out;
  for (std::size_t i = 0; i < D().names.size(); ++i) {
    if (i > 0) out += ';';
    out += D().names[i];
    out += '=';
    out += D().values[i];
  }
  return out;
}

void TVELSettingsList::AddText(std::string_view text) {
  if (text.empty()) return;
  TStringList pieces;
  SplitString(text, pieces, ";");
  AddStrings(pieces);
}

std::string TVELSettingsList::SaveToXML(std::string_view tag) const {
  std::string body;
  // Each key writes the value its lookup answers, so a key doubled by
  // SetNameAt writes the first pair's value twice and reads back consistently.
  for (const std::string& key : D().names) AppendValueToXML(body, key, GetValue(key));
  return WrapInXMLTag(tag, body);
}

void TVELSettingsList::LoadFromXML(std::string_view body) {
  TStringList tags;
  long long position = 0;
  for (;;) {
    const long long before = position;
    std::string name = GetNextTagName(body, position);
    if (position == before) break;
    // The empty name stays: it is the element the empty key is written as.
    if (name.empty() || name[0] != '/') tags.push_back(std::move(name));
  }
  // Each key reads its first element from the start of the body, so a key
  // written twice keeps its first value.
  for (const std::string& tag : tags) {
    long long from = 0;
    AddOrReplace(tag, GetValueFromXML(tag, from, body, std::string_view()));
  }
}
