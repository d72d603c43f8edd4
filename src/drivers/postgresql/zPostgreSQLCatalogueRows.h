#pragma once
// Readers of catalogue rows that every part of the PostgreSQL catalogue
// import shares. libpq gives booleans as "t" and "f".
#include <algorithm>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

namespace pgcatalogue {

inline bool IsTrue(std::string_view text) { return text == "t" || IsAffirmativeText(text); }

inline std::string TrimmedText(std::string_view text) { return std::string(TrimView(text)); }

inline std::string QualifiedName(const std::string& schema, const std::string& name) {
  return schema.empty() ? name : schema + "." + name;
}

inline TStringList SplitAtBlanks(std::string_view text) {
  TStringList parts;
  if (TrimView(text).empty()) return parts;
  SplitString(TrimView(text), parts, " ");
  std::erase(parts, std::string());
  return parts;
}

}  // namespace pgcatalogue
