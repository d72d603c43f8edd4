#include "dbaccess/zRoutineSignature.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// One word of a routine's argument: a name or type word (the last part of a
// qualified one, folded as the server folds bare names), a bracketed array
// bound, a parenthesised type modifier, or any other character.
struct TArgumentWord {
  std::string Text;
  char Kind = 'w';  // 'w' word, '[' array bound, '(' modifier, '=' default, 'o' other
};

std::vector<TArgumentWord> ArgumentWords(std::string_view text, const TBareNameFold& fold) {
  std::vector<TArgumentWord> words;
  std::size_t i = 0;
  auto closing = [&](char open, char close) {
    int depth = 0;
    char quote = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == open) {
        ++depth;
      } else if (c == close && --depth == 0) {
        ++i;
        return;
      }
    }
  };
  auto isWordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '%' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
    } else if (c == '(' || c == '[') {
      const std::size_t start = i;
      closing(c, c == '(' ? ')' : ']');
      words.push_back({std::string(text.substr(start, i - start)), c});
    } else if (c == '=') {
      words.push_back({"=", '='});
      ++i;
    } else if (c == '"' || isWordChar(c)) {
      // A qualified name counts by its last part: the schema of a type is
      // the server's choice of where to find it, no part of the signature.
      std::string part;
      while (i < text.size()) {
        if (text[i] == '"') {
          part.clear();
          for (++i; i < text.size(); ++i) {
            if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
              part += '"';
              ++i;
            } else if (text[i] == '"') {
              ++i;
              break;
            } else {
              part += text[i];
            }
          }
        } else {
          const std::size_t start = i;
          while (i < text.size() && isWordChar(text[i])) ++i;
          part = fold(std::string(text.substr(start, i - start)));
        }
        if (i < text.size() && text[i] == '.') {
          ++i;
          continue;
        }
        break;
      }
      words.push_back({part, 'w'});
    } else {
      words.push_back({std::string(1, c), 'o'});
      ++i;
    }
  }
  return words;
}

// The argument list's text inside its parentheses, split at the commas
// outside quotes and nested parentheses.
std::vector<std::string> SplitArguments(std::string_view list) {
  std::vector<std::string> arguments(1);
  int depth = 0;
  char quote = 0;
  for (const char c : list) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 0) {
      arguments.emplace_back();
      continue;
    }
    arguments.back() += c;
  }
  if (arguments.size() == 1 && TrimView(arguments[0]).empty()) arguments.clear();
  return arguments;
}

}  // namespace

std::vector<std::string> InputArgumentTypes(std::string_view list, const TSLDatatypes* types,
                                            const TBareNameFold& fold) {
  auto listed = [&](std::span<const std::string> words) {
    if (types == nullptr || words.empty()) return -1;
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return types->IndexOfNameOrSynonym(joined);
  };
  auto listName = [&](int index) {
    TDefRec record;
    types->GetDataType(index, record);
    return UpperCase(record.ListName);
  };
  std::vector<std::string> result;
  if (TrimView(list) == "*") return result;  // an aggregate of no arguments
  for (const std::string& argument : SplitArguments(list)) {
    std::vector<std::string> words;
    bool array = false, output = false, moded = false;
    for (const TArgumentWord& word : ArgumentWords(argument, fold)) {
      if (word.Kind == '=' || (word.Kind == 'w' && SameText(word.Text, "DEFAULT"))) break;
      if (word.Kind == '[' || (word.Kind == 'w' && SameText(word.Text, "ARRAY"))) {
        array = true;
        continue;
      }
      if (word.Kind != 'w') continue;
      // The mode stands before the name or between name and type.
      if (!moded && words.size() < 2) {
        const bool mode = SameText(word.Text, "IN") || SameText(word.Text, "OUT") || SameText(word.Text, "INOUT") ||
                          SameText(word.Text, "VARIADIC");
        if (mode) {
          moded = true;
          output = SameText(word.Text, "OUT");
          continue;
        }
      }
      words.push_back(word.Text);
    }
    if (output) continue;
    std::span<const std::string> type(words);
    // A name comes first unless the words are one type (double precision,
    // timestamp with time zone) or a type with its fields (interval hour to
    // minute).
    if (type.size() >= 2 && listed(type) < 0 &&
        !(listed(type.first(1)) >= 0 && listed(type.subspan(1)) < 0 && listed(type.subspan(1, 1)) < 0))
      type = type.subspan(1);
    std::string name;
    if (const int whole = listed(type); whole >= 0) {
      name = listName(whole);
    } else if (const int first = listed(type.first(std::min<std::size_t>(1, type.size()))); first >= 0) {
      name = listName(first);
    } else {
      for (const std::string& word : type) name += (name.empty() ? "" : " ") + word;
    }
    result.push_back(array ? name + "[]" : name);
  }
  return result;
}

std::string RoutineArgumentList(std::string_view code) {
  static const std::string_view kKinds[] = {"FUNCTION", "PROCEDURE", "AGGREGATE", "PROC", "ROUTINE"};
  const std::string upper = UpperCase(code);
  std::size_t at = std::string::npos;
  for (const std::string_view kind : kKinds) {
    for (std::size_t found = upper.find(kind); found != std::string::npos; found = upper.find(kind, found + 1)) {
      const bool before = found == 0 || static_cast<unsigned char>(upper[found - 1]) <= ' ';
      const std::size_t end = found + kind.size();
      const bool after = end < upper.size() && static_cast<unsigned char>(upper[end]) <= ' ';
      if (before && after) {
        at = std::min(at, end);
        break;
      }
    }
  }
  if (at == std::string::npos) return {};
  // The name, quoted parts and all, up to the blank or parenthesis after it.
  while (at < code.size() && static_cast<unsigned char>(code[at]) <= ' ') ++at;
  bool quoted = false;
  for (; at < code.size(); ++at) {
    const char c = code[at];
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == '(' || static_cast<unsigned char>(c) <= ' ')) break;
  }
  while (at < code.size() && static_cast<unsigned char>(code[at]) <= ' ') ++at;
  if (at >= code.size() || code[at] != '(') return {};
  int depth = 0;
  char quote = 0;
  for (std::size_t i = at; i < code.size(); ++i) {
    const char c = code[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return std::string(code.substr(at + 1, i - at - 1));
    }
  }
  return {};
}
