#pragma once
// Pairs of texts mapping one name to another: schema and object-name mappings
// of compare, merge and update commands, name mappings of reports. Duplicates
// are allowed on both sides; lookups answer the last matching pair.
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class TVELStringMappingList {
public:
  TVELStringMappingList() = default;
  virtual ~TVELStringMappingList() = default;
  TVELStringMappingList(const TVELStringMappingList&) = default;
  TVELStringMappingList& operator=(const TVELStringMappingList&) = default;

  virtual void Add(std::string_view left, std::string_view right);
  // An index outside the list deletes nothing.
  virtual void Delete(int index);
  virtual void Clear();
  void Assign(const TVELStringMappingList& other);
  int Count() const { return static_cast<int>(lefts_.size()); }

  // Exact comparison; empty when no pair matches.
  std::string GetRight(std::string_view left) const;
  std::string GetLeft(std::string_view right) const;
  std::string GetRightIgnoreCase(std::string_view left) const;

  const TStringList& Lefts() const { return lefts_; }
  const TStringList& Rights() const { return rights_; }

private:
  TStringList lefts_;
  TStringList rights_;
};

// Adds one pair per line "left=right" (the first "=" splits; CR, LF or CR LF
// end a line). Lines without "=" and the bare "=" are skipped; the list is not
// cleared first.
void ParseStringMappings(std::string_view text, TVELStringMappingList& list);
