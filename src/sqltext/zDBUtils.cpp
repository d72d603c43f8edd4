#include "sqltext/zDBUtils.h"

#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"

namespace {

constexpr std::size_t kCommentWidth = 70;

}  // namespace

std::string GetInsertTableName(std::string_view statement) {
  // Positions are taken in the statement itself: its upper-cased copy may be
  // of another length.
  const std::size_t found = FindTextFrom("INTO ", statement, 1);
  if (found == 0) return std::string();
  const std::size_t into = found - 1;
  std::string name;
  for (std::size_t i = into + 5; i < statement.size() && statement[i] != '('; ++i) {
    name += statement[i];
    if (EndsWithText(name, " SELECT")) {
      name.resize(name.size() - 7);
      break;
    }
  }
  return std::string(TrimView(name));
}

std::string RemoveTrailingTerminator(std::string_view statement, std::string_view terminator) {
  std::string term(terminator);
  for (std::size_t p; (p = term.find("#13#10")) != std::string::npos;) term.erase(p, 6);
  term = TrimBlanksAndBreaks(term);
  std::string result = TrimBlanksAndBreaks(statement);
  if (term.size() <= result.size() && SameText(std::string_view(result).substr(result.size() - term.size()), term))
    result.resize(result.size() - term.size());
  return result;
}

std::string FormatCommentBlock(std::string_view text, std::string_view beginMarker, std::string_view endMarker) {
  if (IsBlankText(text)) return std::string();
  const std::string framedDashes =
      std::string(beginMarker) + " " + std::string(kCommentWidth, '-') + " " + std::string(endMarker);
  std::string out = "\r\n" + framedDashes + "\r\n";
  for (std::string_view line : SplitLines(text)) {
    out.append(beginMarker);
    out += ' ';
    out.append(line);
    // The frame is as wide in characters as the dashes, whatever the script.
    const std::size_t length = Utf8Length(line);
    if (length < kCommentWidth) out.append(kCommentWidth - length, ' ');
    out += ' ';
    out.append(endMarker);
    out += "\r\n";
  }
  out += framedDashes;
  return out;
}

std::string FormatCommentLine(std::string_view text, std::string_view beginMarker, std::string_view endMarker) {
  if (IsBlankText(text)) return std::string();
  return "\r\n" + std::string(beginMarker) + " " + std::string(text) + " " + std::string(endMarker);
}
