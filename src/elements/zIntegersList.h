#pragma once
// A list of 32-bit integers, above all object identifiers: a selection, the
// members of a diagram folder, old-to-new identifier maps, the identifiers an
// undo action recorded. An index outside the list raises EVELListIndexError.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 0 when equal, -1 when a is smaller, else 1.
int CompareIntegers(int32_t a, int32_t b);

class TIntegersList {
public:
  TIntegersList() = default;
  virtual ~TIntegersList() = default;
  TIntegersList(const TIntegersList&) = default;
  TIntegersList& operator=(const TIntegersList&) = default;

  // Appends; returns the new item's index.
  int Add(int32_t value);
  int32_t Get(int index) const;
  void Put(int index, int32_t value);
  void Insert(int index, int32_t value);
  void Delete(int index);
  int IndexOf(int32_t value) const;
  int Count() const { return static_cast<int>(items_.size()); }
  virtual void Clear();
  // Ascending, by CompareIntegers.
  virtual void Sort();

  // Decimal items joined by ",".
  std::string GetCommaText() const;
  // Clears, then adds every item of the comma text that is an integer
  // (decimal, or "$" hexadecimal); other items are skipped without a word.
  void SetCommaText(std::string_view text);
  // Container of the tag (unchanged) with the comma text as body.
  std::string SaveToXML(std::string_view tag) const;

  std::vector<int32_t>::const_iterator begin() const { return items_.begin(); }
  std::vector<int32_t>::const_iterator end() const { return items_.end(); }

private:
  void CheckIndex(int index) const;

  std::vector<int32_t> items_;
};
