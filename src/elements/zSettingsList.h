#pragma once
// An ordered list of key and value texts: every option set of the program
// (project settings groups, user-defined properties, target parameters,
// connection parameters, dialog options). It knows nothing of its keys' meaning.
//
// Keys match without regard to case and keep the spelling under which they
// were first added; only the element form upper-cases them. Values compare
// exactly. Callers store flags as "1"/"0" and numbers as decimal text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zCompactEvent.h"
#include "utils/zStringUtils.h"

class TVELSettingsList {
public:
  // Fired by additions and real value changes through AddOrReplace and what
  // builds on it; Clear, Delete, SetNameAt, Move and Assign from another
  // settings list stay silent.
  TCompactEvent<void(TVELSettingsList* sender)> OnChange;

  TVELSettingsList() = default;
  virtual ~TVELSettingsList() = default;
  TVELSettingsList(const TVELSettingsList&) = delete;
  TVELSettingsList& operator=(const TVELSettingsList&) = delete;

  void Clear();
  int Count() const { return data_ ? static_cast<int>(data_->names.size()) : 0; }
  // Empty for an index outside the list.
  std::string GetName(int index) const;
  int IndexOf(std::string_view key) const;
  std::string GetValue(std::string_view key) const;
  // The value of the key in place, null when absent: valid until the list changes.
  const std::string* FindValue(std::string_view key) const;
  void SetValue(std::string_view key, std::string_view value) { AddOrReplace(key, value); }
  void AddOrReplace(std::string_view key, std::string_view value);
  // No event and no duplicate check.
  void SetNameAt(int index, std::string_view key);
  // The index the key had, -1 when absent.
  int Delete(std::string_view key);
  void Move(int fromIndex, int toIndex);

  // Copies keys, values and order without events.
  void Assign(const TVELSettingsList& source);
  // Clears, then AddStrings (events fire).
  void Assign(const TStringList& lines);
  // Lines of key "=" value. A key given twice takes its first line's value.
  void AddStrings(const TStringList& lines);
  void Merge(const TVELSettingsList& other);

  // key=value pairs joined by ";", nothing escaped.
  std::string GetAsText() const;
  void AddText(std::string_view text);

  // Container of the tag (unchanged) holding one leaf per pair.
  std::string SaveToXML(std::string_view tag) const;
  // Adds the pairs of a group's inner text; the list is not cleared first.
  void LoadFromXML(std::string_view body);

  const TStringList& Names() const { return D().names; }
  const TStringList& Values() const { return D().values; }

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  // The key index: rebuilt from the names, or told of the name just appended.
  void Reindex();
  void IndexLast();
  bool Place(std::size_t index);

  struct TData {
    TStringList names;
    TStringList values;
    // Lists of a dozen keys or more (display preferences, asked per shape) find
    // a key by a hash of its case-folded bytes instead of comparing it with
    // every name: open addressing over the name positions plus one, 0 for a
    // free slot. A key held twice (SetNameAt) is in it once, at its first
    // position, which is what the scan answers. Empty for short lists.
    std::vector<std::uint32_t> slots;
  };
  // Made with the first key: every model object carries a list, and nearly
  // all of them stay empty.
  std::unique_ptr<TData> data_;
  TData& D() {
    if (data_ == nullptr) data_ = std::make_unique<TData>();
    return *data_;
  }
  const TData& D() const;
};
