#include "sqltext/zStorageParameters.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

bool IsOptionNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsOptionBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipOptionBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsOptionBlank(text[at])) ++at;
  return at;
}

// Just past the literal or quoted name that opens at `at`; a doubled quote
// stays inside it.
std::size_t AfterOptionQuoted(std::string_view text, std::size_t at) {
  const char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != quote) continue;
    if (i + 1 < text.size() && text[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

// A word of the options outside quotes and parentheses (any case), from a
// position outside them; npos when there is none.
std::size_t FindOptionWord(std::string_view text, std::string_view word, std::size_t from) {
  int depth = 0;
  for (std::size_t i = from; i < text.size();) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      i = AfterOptionQuoted(text, i);
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && (i == 0 || !IsOptionNameChar(text[i - 1])) && text.size() - i >= word.size() &&
               SameText(text.substr(i, word.size()), word) &&
               (i + word.size() == text.size() || !IsOptionNameChar(text[i + word.size()]))) {
      return i;
    }
    ++i;
  }
  return std::string_view::npos;
}

std::size_t OptionClosingParen(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size();) {
    if (text[i] == '\'' || text[i] == '"') {
      i = AfterOptionQuoted(text, i);
      continue;
    }
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
    ++i;
  }
  return std::string_view::npos;
}

// The items of a "name=value, ..." list, each trimmed; commas inside
// literals and parentheses belong to their item.
std::vector<std::string> SplitParameters(std::string_view list) {
  std::vector<std::string> items;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size();) {
    if (i < list.size() && (list[i] == '\'' || list[i] == '"')) {
      i = AfterOptionQuoted(list, i);
      continue;
    }
    if (i < list.size() && list[i] == '(') ++depth;
    if (i < list.size() && list[i] == ')') --depth;
    if (i == list.size() || (list[i] == ',' && depth == 0)) {
      if (const std::string_view item = TrimView(list.substr(start, i - start)); !item.empty())
        items.emplace_back(item);
      start = i + 1;
    }
    ++i;
  }
  return items;
}

// The parameter an item sets: the server folds a bare name to lower case.
std::string ParameterName(std::string_view item) {
  const std::string_view name = TrimView(item.substr(0, std::min(item.find('='), item.size())));
  return name.starts_with('"') ? std::string(name) : LowerCase(name);
}

std::string JoinParameters(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// True when the list changed.
bool ApplyParameters(std::vector<std::string>& items, const std::vector<std::string>& changes, bool reset) {
  bool changed = false;
  for (const std::string& change : changes) {
    const std::string name = ParameterName(change);
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&name](const std::string& item) { return ParameterName(item) == name; });
    if (reset) {
      if (found == items.end()) continue;
      items.erase(found);
    } else if (found == items.end()) {
      items.push_back(change);
    } else if (*found != change) {
      *found = change;
    } else {
      continue;
    }
    changed = true;
  }
  return changed;
}

// The WITH (...) list of the options: where WITH stands, and its two
// parentheses. False when there is none.
bool FindWithList(std::string_view options, std::size_t& with, std::size_t& open, std::size_t& close) {
  for (std::size_t at = FindOptionWord(options, "WITH", 0); at != std::string_view::npos;
       at = FindOptionWord(options, "WITH", at + 4)) {
    open = SkipOptionBlanks(options, at + 4);
    close = open < options.size() && options[open] == '(' ? OptionClosingParen(options, open) : std::string_view::npos;
    if (close != std::string_view::npos) {
      with = at;
      return true;
    }
  }
  return false;
}

// Where WITHOUT OIDS stands in the options, and its end; npos when absent.
std::size_t FindWithoutOids(std::string_view options, std::size_t& end) {
  const std::size_t without = FindOptionWord(options, "WITHOUT", 0);
  if (without == std::string_view::npos) return without;
  const std::size_t oids = SkipOptionBlanks(options, without + 7);
  if (FindOptionWord(options.substr(0, oids + 4), "OIDS", oids) != oids) return std::string_view::npos;
  end = oids + 4;
  return without;
}

// A parameter as the catalogue keeps it: the name in lower case, the value
// unquoted (a bare word in lower case, as the parser reads it; none is
// true), then quoted again only when it is more than a word or number.
std::string ParameterInServerForm(std::string_view item) {
  const std::size_t eq = item.find('=');
  std::string name(TrimView(item.substr(0, std::min(eq, item.size()))));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  else name = LowerCase(name);
  std::string value = eq == std::string_view::npos ? "true" : std::string(TrimView(item.substr(eq + 1)));
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    std::string inner;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      inner += value[i];
      if (value[i] == '\'' && value[i + 1] == '\'') ++i;
    }
    value = inner;
  } else {
    value = LowerCase(value);
  }
  const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '+' || c == '-';
  });
  if (!plain) {
    std::string quoted = "'";
    for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    value = quoted + "'";
  }
  return name + "=" + value;
}

}  // namespace

std::string StorageParametersInServerForm(std::string_view options) {
  std::string out(options);
  std::size_t with = 0, open = 0, close = 0;
  if (FindWithList(options, with, open, close)) {
    std::vector<std::string> items = SplitParameters(options.substr(open + 1, close - open - 1));
    for (std::string& item : items) item = ParameterInServerForm(item);
    out.replace(open + 1, close - open - 1, JoinParameters(items));
  }
  std::size_t end = 0;
  if (const std::size_t without = FindWithoutOids(out, end); without != std::string_view::npos) {
    std::size_t from = without;
    const std::size_t to = SkipOptionBlanks(out, end);
    if (to == out.size())
      while (from > 0 && IsOptionBlank(out[from - 1])) --from;
    out.erase(from, to - from);
  }
  return out;
}

std::string WithStorageParameters(std::string_view options, std::string_view parameters, bool reset) {
  std::string out(options);
  const std::vector<std::string> changes = SplitParameters(parameters);
  std::size_t with = 0, open = 0, close = 0;
  if (FindWithList(options, with, open, close)) {
    std::vector<std::string> items = SplitParameters(options.substr(open + 1, close - open - 1));
    if (!ApplyParameters(items, changes, reset)) return out;
    if (!items.empty()) return out.replace(open + 1, close - open - 1, JoinParameters(items));
    // The clause goes with the blanks after it, or before it at the end.
    std::size_t from = with;
    const std::size_t to = SkipOptionBlanks(options, close + 1);
    if (to == options.size())
      while (from > 0 && IsOptionBlank(options[from - 1])) --from;
    return out.erase(from, to - from);
  }
  std::vector<std::string> items;
  if (!ApplyParameters(items, changes, reset)) return out;
  const std::string clause = "WITH (" + JoinParameters(items) + ")";
  std::size_t end = 0;
  if (const std::size_t without = FindWithoutOids(options, end); without != std::string_view::npos)
    return out.replace(without, end - without, clause);
  std::size_t before = std::string_view::npos;
  for (std::string_view word : {"ON", "TABLESPACE", "WHERE"})
    before = std::min(before, FindOptionWord(options, word, 0));
  if (before != std::string_view::npos) return out.insert(before, clause + " ");
  while (!out.empty() && IsOptionBlank(out.back())) out.pop_back();
  return out.empty() ? clause : out + " " + clause;
}
