#include "model/zView.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "model/zERDUtils.h"
#include "sqltext/zSQLCommentScanner.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"

TVELView::TVELView(TVELObject* owner) : TVELCodeObject(owner) { ObjectType = TVELObjectType::View; }

TVELPropertyState TVELView::GetPropertyState(std::string_view name) const {
  if (SameText(name, "Comment")) {
    const TVELDatabaseSettings* s = GetDatabaseSettings();
    return s && s->enableviewcomments ? TVELPropertyState::Editable : TVELPropertyState::NotApplicable;
  }
  return TVELCodeObject::GetPropertyState(name);
}

void TVELView::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (!SameText(name, "ObjectName")) return;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  CheckName(value, "View name", false, false, nullptr, s ? s->maxviewnamelength : -1,
            dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(this)));
}

bool TVELView::Check(bool, const TVELMessageEvent& callback) {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  // Uniqueness across the model is the model check's own test of qualified names.
  CheckQualifiedName(GetNonQuotedQualifiedName(), "View name", true, false, callback,
                     s ? s->maxviewnamelength : -1, nullptr);
  return true;
}

// ---------------------------------------------------------------- FormatSQLText

namespace {

const std::string kCRLF = "\r\n";

// The literals and quoted names of a text, each replaced by a token made of a
// control character absent from the text around its index. The token holds no
// blank, comma, quote or keyword, so no replacement of the formatter can reach
// into a literal, and the comment remover sees the same comments as before.
class TLiteralVault {
public:
  std::string SetAside(std::string_view text) {
    marker_ = PickMarker(text);
    if (marker_ == 0) return std::string(text);
    TSQLCommentSyntax syntax;
    syntax.Rem = TSQLRemComments::AnyCase;  // as the comment remover reads the text
    TSQLCommentScanner scanner(text, SQLLiteralKinds(), syntax);
    std::string out;
    out.reserve(text.size());
    TSQLSpan span;
    while (scanner.Next(span)) {
      const std::string_view piece = text.substr(span.Begin, span.Length);
      // Backtick names stay in the code: the formatter drops their backticks.
      const bool keep = span.Kind == TSQLSpanKind::Literal && span.LiteralKind >= 0 &&
                        scanner.Literals()[static_cast<std::size_t>(span.LiteralKind)].Open != '`';
      if (!keep) {
        out.append(piece);
        continue;
      }
      out += marker_;
      out += std::to_string(literals_.size());
      out += marker_;
      literals_.emplace_back(piece);
    }
    return out;
  }

  // The length in characters the line has once its literals are back.
  std::size_t RealLength(std::string_view line) const {
    std::size_t length = 0;
    Walk(line, [&](std::string_view code) { length += Utf8Length(code); },
         [&](std::size_t index) { length += Utf8Length(literals_[index]); });
    return length;
  }

  std::string PutBack(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    Walk(text, [&](std::string_view code) { out.append(code); },
         [&](std::size_t index) { out.append(literals_[index]); });
    return out;
  }

private:
  static char PickMarker(std::string_view text) {
    for (int c = 1; c < 32; ++c)
      if (c != '\t' && c != '\n' && c != '\r' && text.find(static_cast<char>(c)) == std::string_view::npos)
        return static_cast<char>(c);
    return 0;  // a text holding every control character keeps its literals unprotected
  }

  template <class OnCode, class OnLiteral>
  void Walk(std::string_view text, OnCode onCode, OnLiteral onLiteral) const {
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t open = marker_ == 0 ? std::string_view::npos : text.find(marker_, pos);
      const std::size_t close = open == std::string_view::npos ? open : text.find(marker_, open + 1);
      if (close == std::string_view::npos) {
        onCode(text.substr(pos));
        return;
      }
      onCode(text.substr(pos, open - pos));
      onLiteral(static_cast<std::size_t>(std::stoul(std::string(text.substr(open + 1, close - open - 1)))));
      pos = close + 1;
    }
  }

  char marker_ = 0;
  std::vector<std::string> literals_;
};

// Leading blanks become "!" while a line's replacements run, so that no
// pattern beginning with a blank matches inside the indentation.
template <class Replacements>
std::string WithMarkedIndent(std::string line, Replacements replace) {
  const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
  std::fill_n(line.begin(), indent, '!');
  line = replace(line);
  std::fill_n(line.begin(), std::min(indent, line.size()), ' ');
  return line;
}

void AppendLine(std::string& result, const std::string& line, bool last) {
  result += line;
  if (!last && !EndsWithText(line, kCRLF)) result += kCRLF;
}

std::string BreakClauses(const std::string& line) {
  static const char* const kClauses[] = {" SELECT ",          " FROM ",           " WHERE ",
                                         " ORDER BY ",        " GROUP BY ",       " LEFT JOIN ",
                                         " LEFT OUTER JOIN ", " RIGHT JOIN ",     " RIGHT OUTER JOIN ",
                                         " LEFT INNER JOIN ", " RIGHT INNER JOIN ", " VAR ",
                                         " DECLARE ",         " ON "};
  std::string s = line;
  for (const char* clause : kClauses) s = ReplaceAllIgnoringCase(s, clause, kCRLF + std::string(clause + 1));
  s = ReplaceAllIgnoringCase(s, ") JOIN ", ")" + kCRLF + "JOIN ");
  s = ReplaceAllIgnoringCase(s, " END; ", kCRLF + "END;" + kCRLF);
  s = ReplaceAllIgnoringCase(s, " BEGIN ", kCRLF + "BEGIN" + kCRLF);
  return s;
}

std::string BreakConditions(const std::string& line) {
  std::string s = ReplaceAllIgnoringCase(line, " AND ", kCRLF + " AND ");
  s = ReplaceAllIgnoringCase(s, " OR ", kCRLF + " OR ");
  return ReplaceAllIgnoringCase(s, "\",\"", "\"" + kCRLF + ",\"");
}

}  // namespace

std::string FormatSQLText(std::string_view text) {
  TLiteralVault vault;
  std::string s = RemoveCommentLines(vault.SetAside(text));
  s = ReplaceAllIgnoringCase(s, "\t", " ");
  s = ReplaceAllIgnoringCase(s, kCRLF, " ");
  s = ReplaceAllIgnoringCase(s, ",", kCRLF + ",");
  s = ReplaceAllIgnoringCase(s, "`", "");
  for (int run = 8; run >= 2; --run) s = ReplaceAllIgnoringCase(s, std::string(static_cast<std::size_t>(run), ' '), " ");
  s = ReplaceAllIgnoringCase(s, ", ", ",");
  s = ReplaceAllIgnoringCase(s, " as ", " AS ");

  std::string clauses;
  TStringList lines = SplitLines(s);
  for (std::size_t i = 0; i < lines.size(); ++i)
    AppendLine(clauses, WithMarkedIndent(lines[i], BreakClauses), i + 1 == lines.size());

  std::string result;
  lines = SplitLines(clauses);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (vault.RealLength(line) > 80) line = WithMarkedIndent(line, BreakConditions);
    AppendLine(result, line, i + 1 == lines.size());
  }
  return vault.PutBack(result);
}
