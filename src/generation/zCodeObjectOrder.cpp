#include "generation/zCodeObjectOrder.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "model/zDataType.h"
#include "model/zDatabaseObject.h"
#include "model/zDomain.h"
#include "model/zNamedObjectsList.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"

namespace {

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The names a code text can mean, folded: bare words and quoted names,
// outside string literals and comments. A qualified name gives its parts.
// A routine's LANGUAGE clause names no object: with asRoutine its two words
// are left out, so a table called "language" is not read by every routine.
std::set<std::string> NamedWords(std::string_view code, bool asRoutine = false) {
  std::set<std::string> words;
  bool afterLanguage = false;
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (c == '-' && i + 1 < code.size() && code[i + 1] == '-') {
      while (i < code.size() && code[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
      const std::size_t end = code.find("*/", i + 2);
      i = end == std::string_view::npos ? code.size() : end + 2;
    } else if (c == '\'') {
      const std::size_t start = i + 1;
      for (++i; i < code.size(); ++i)
        if (code[i] == '\'') {
          if (i + 1 < code.size() && code[i + 1] == '\'') ++i;
          else break;
        }
      // A literal holding nothing but a qualified name names that object, as
      // a lookup by name does ('stats.words' for a text search configuration).
      const std::string_view literal = code.substr(start, std::min(i, code.size()) - start);
      const std::size_t dot = literal.find('.');
      if (dot != std::string_view::npos && dot > 0 && dot + 1 < literal.size() &&
          literal.find('.', dot + 1) == std::string_view::npos &&
          std::all_of(literal.begin(), literal.end(), [](char l) { return l == '.' || IsWordChar(l); })) {
        words.insert(FoldedText(literal.substr(0, dot)));
        words.insert(FoldedText(literal.substr(dot + 1)));
      }
      ++i;
    } else if (c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = code.find(close, i + 1);
      const std::size_t stop = end == std::string_view::npos ? code.size() : end;
      words.insert(FoldedText(code.substr(i + 1, stop - i - 1)));
      i = stop + 1;
    } else if (IsWordChar(c)) {
      const std::size_t start = i;
      while (i < code.size() && IsWordChar(code[i])) ++i;
      std::string word = FoldedText(code.substr(start, i - start));
      if (asRoutine && (afterLanguage || word == FoldedText("LANGUAGE"))) {
        afterLanguage = !afterLanguage;
        continue;
      }
      words.insert(std::move(word));
    } else {
      ++i;
    }
  }
  return words;
}

}  // namespace

std::vector<std::string> OrderByCodeDependencies(TVELObjectRefs& list) {
  const std::vector<TVELNamedObject*> given = list.Items();
  const std::size_t n = given.size();
  std::vector<std::string> names(n);
  for (std::size_t i = 0; i < n; ++i) names[i] = FoldedText(given[i]->GetName());
  // needs[i]: the objects of the list that object i names.
  std::vector<std::vector<std::size_t>> needs(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto* code = dynamic_cast<const TVELCodeObject*>(given[i]);
    if (code == nullptr) continue;
    const std::set<std::string> words = NamedWords(code->GetCode());
    for (std::size_t j = 0; j < n; ++j)
      if (j != i && names[j] != names[i] && words.contains(names[j])) needs[i].push_back(j);
  }
  std::vector<bool> placed(n, false);
  std::vector<TVELNamedObject*> ordered;
  while (ordered.size() < n) {
    bool progress = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (placed[i]) continue;
      bool ready = true;
      for (std::size_t j : needs[i]) ready = ready && placed[j];
      if (!ready) continue;
      placed[i] = true;
      ordered.push_back(given[i]);
      progress = true;
      break;  // the earliest ready object first keeps the given order where nothing forces another
    }
    if (!progress) break;
  }
  std::vector<std::string> cycle;
  for (std::size_t i = 0; i < n; ++i)
    if (!placed[i]) {
      ordered.push_back(given[i]);
      cycle.push_back(given[i]->GetName());
    }
  list.Clear();
  for (TVELNamedObject* object : ordered) list.Add(object);
  return cycle;
}

bool NamesAnyOf(const TVELNamedObject& object, const TVELObjectRefs& list, bool asRoutine) {
  const auto* code = dynamic_cast<const TVELCodeObject*>(&object);
  if (code == nullptr) return false;
  const std::set<std::string> words = NamedWords(code->GetCode(), asRoutine);
  const std::string own = FoldedText(object.GetName());
  for (const TVELNamedObject* other : list) {
    const std::string name = FoldedText(other->GetName());
    if (other != &object && name != own && words.contains(name)) return true;
  }
  return false;
}

std::vector<TVELNamedObject*> RoutinesNamedBy(const std::vector<std::string>& texts, const TVELObjectRefs& routines) {
  std::set<std::string> words;
  for (const std::string& text : texts) words.merge(NamedWords(text));
  const std::vector<TVELNamedObject*> given = routines.Items();
  std::vector<bool> named(given.size(), false);
  // Each routine found adds the words of its code, until nothing new is found.
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < given.size(); ++i) {
      if (named[i] || !words.contains(FoldedText(given[i]->GetName()))) continue;
      named[i] = more = true;
      if (const auto* code = dynamic_cast<const TVELCodeObject*>(given[i])) words.merge(NamedWords(code->GetCode()));
    }
  }
  std::vector<TVELNamedObject*> found;
  for (std::size_t i = 0; i < given.size(); ++i)
    if (named[i]) found.push_back(given[i]);
  return found;
}

void OrderDomainsByType(TVELObjectRefs& domains, const TVELObjectRefs& tables, TVELObjectRefs& afterTables) {
  // The type a domain is over is written as the server names it: bare or
  // with its schema, quoted where it must be.
  std::unordered_map<std::string, TVELNamedObject*> byName;
  const auto file = [&](TVELNamedObject* object) {
    const auto* named = dynamic_cast<const TVELDatabaseObject*>(object);
    if (named == nullptr) return;
    byName.try_emplace(FoldedText(named->GetNonQuotedName()), object);
    byName.try_emplace(FoldedText(named->GetNonQuotedQualifiedName()), object);
  };
  for (TVELNamedObject* object : domains) file(object);
  std::set<const TVELNamedObject*> tableSet;
  for (TVELNamedObject* object : tables) {
    file(object);
    tableSet.insert(object);
  }
  const auto over = [&](const TVELNamedObject* object) -> TVELNamedObject* {
    const auto* domain = dynamic_cast<const TVELDomain*>(object);
    if (domain == nullptr || domain->DataType->DataType.empty()) return nullptr;
    const auto found = byName.find(FoldedText(StripNameQuotes(domain->DataType->DataType)));
    return found == byName.end() || found->second == object ? nullptr : found->second;
  };
  std::vector<TVELNamedObject*> waiting = domains.Items();
  std::set<const TVELNamedObject*> placed, rowTyped;
  std::vector<TVELNamedObject*> first, last;
  while (!waiting.empty()) {
    bool moved = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
      TVELNamedObject* base = over(*it);
      const bool ready = base == nullptr || placed.contains(base) || tableSet.contains(base);
      if (!ready) {
        ++it;
        continue;
      }
      const bool late = base != nullptr && (tableSet.contains(base) || rowTyped.contains(base));
      if (late) rowTyped.insert(*it);
      (late ? last : first).push_back(*it);
      placed.insert(*it);
      it = waiting.erase(it);
      moved = true;
    }
    // A domain over one that is not in the list, or a cycle the server
    // would refuse anyway: in the order given.
    if (!moved) {
      first.insert(first.end(), waiting.begin(), waiting.end());
      break;
    }
  }
  domains.Clear();
  for (TVELNamedObject* object : first) domains.Add(object);
  for (TVELNamedObject* object : last) afterTables.Add(object);
}
