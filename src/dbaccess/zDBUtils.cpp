/*
 * Pulls the table name out of an INSERT, cuts the terminator off a statement and frames text as
 * SQL comments. The functions share no state: each reads the views it is given and returns a new
 * string. Blank text gives an empty comment, so callers can append the result unconditionally.
 */
#include "dbaccess/zDBUtils.h"

#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

constexpr std::size_t kCommentWidth = 70;

bool IsBlankText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

// Control characters and blanks removed at both ends.
std::string TrimControls(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

// Lines end at CR LF, a lone LF or a lone CR; a final line break opens no
// further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::string GetInsertTableName(std::string_view statement) {
  // The position found in the upper-case copy is used on the original text, so the copy must keep
  // the length and the name keeps its own case.
  const std::string upper = UpperCase(statement);
  const std::size_t into = upper.find("INTO ");
  if (into == std::string::npos) return std::string();
  std::string name;
  // Starts behind the five characters of "INTO ". "INSERT INTO Orders SELECT" collects "Orders
  // SELECT", and dropping seven characters leaves "Orders".
  for (std::size_t i = into + 5; i < statement.size() && statement[i] != '('; ++i) {
    name += statement[i];
    if (EndsWithText(name, " SELECT")) {
      name.resize(name.size() - 7);
      break;
    }
  }
  return TrimControls(name);
}

std::string RemoveTrailingTerminator(std::string_view statement, std::string_view terminator) {
  std::string term(terminator);
  // Settings write a line break as the text "#13#10", so "#13#10GO" compares as "GO". An empty
  // terminator matches at the end and cuts nothing.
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
    // Short lines are padded so the end markers align; a line over 70 characters is kept whole and
    // pushes its marker out.
    if (line.size() < kCommentWidth) out.append(kCommentWidth - line.size(), ' ');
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
