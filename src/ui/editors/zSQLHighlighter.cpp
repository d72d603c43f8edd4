#include "ui/editors/zSQLHighlighter.h"

#include <QSet>
#include <QTextDocument>

#include "utils/zQtCanvas.h"

namespace {

// The block state: whether the block ends inside a "/*" comment.
constexpr int kNormal = 0;
constexpr int kInComment = 1;

// The slash and the minus are listed too, so the scanner has to test for comment openings before
// it tests for operators.
const QString kOperatorChars = QStringLiteral("+-*/%=<>!|&^~(),;.:[]?");

const QSet<QString>& Keywords() {
  // Built on the first call and kept for later ones. The words are in upper case, which the lookup
  // in IsKeyword relies on.
  static const QSet<QString> words = [] {
    const char* list[] = {
        "ADD",       "ALL",        "ALTER",      "AND",        "ANY",        "AS",         "ASC",
        "AUTHORIZATION", "BEFORE", "AFTER",      "BEGIN",      "BETWEEN",    "BIGINT",     "BLOB",
        "BOOLEAN",   "BY",         "CALL",       "CASCADE",    "CASE",       "CAST",       "CHAR",
        "CHARACTER", "CHECK",      "CLOB",       "CLOSE",      "COLLATE",    "COLUMN",     "COMMENT",
        "COMMIT",    "CONSTRAINT", "CREATE",     "CROSS",      "CURRENT",    "CURSOR",     "DATABASE",
        "DATE",      "DECIMAL",    "DECLARE",    "DEFAULT",    "DELETE",     "DESC",       "DISTINCT",
        "DO",        "DOMAIN",     "DOUBLE",     "DROP",       "EACH",       "ELSE",       "ELSIF",
        "END",       "ESCAPE",     "EXCEPT",     "EXCEPTION",  "EXEC",       "EXECUTE",    "EXISTS",
        "FETCH",     "FLOAT",      "FOR",        "FOREIGN",    "FROM",       "FULL",       "FUNCTION",
        "GRANT",     "GROUP",      "HAVING",     "IF",         "IN",         "INDEX",      "INNER",
        "INSERT",    "INT",        "INTEGER",    "INTERSECT",  "INTO",       "IS",         "JOIN",
        "KEY",       "LEFT",       "LIKE",       "LIMIT",      "LOOP",       "NATURAL",    "NOT",
        "NULL",      "NUMERIC",    "OF",         "OFFSET",     "ON",         "OPEN",       "OR",
        "ORDER",     "OUTER",      "PRIMARY",    "PROCEDURE",  "REAL",       "REFERENCES", "REPLACE",
        "RESTRICT",  "RETURN",     "RETURNS",    "REVOKE",     "RIGHT",      "ROLLBACK",   "ROW",
        "RULE",      "SCHEMA",     "SELECT",     "SEQUENCE",   "SET",        "SMALLINT",   "TABLE",
        "THEN",      "TIME",       "TIMESTAMP",  "TO",         "TRIGGER",    "TRUNCATE",   "UNION",
        "UNIQUE",    "UPDATE",     "USING",      "VALUES",     "VARCHAR",    "VIEW",       "WHEN",
        "WHERE",     "WHILE",      "WITH"};
    QSet<QString> set;
    for (const char* word : list) set.insert(QString::fromLatin1(word));
    return set;
  }();
  return words;
}

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
// Digits, "$" and "#" may continue a word but not start one.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// The end of a string that opened at start: past its closing quote (a
// doubled quote stays inside), or the end of the line.
int StringEnd(const QString& text, int start) {
  const QChar quote = text[start];
  int i = start + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        // Steps over both quotes of a doubled pair. In 'a''b' the pair at 2 and 3 is skipped and
        // the quote at 5 closes, so the result is 6.
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  // No closing quote was found. The string is coloured to the end of the line and nothing is
  // carried over, so the next line starts as ordinary code.
  return i;
}

int NumberEnd(const QString& text, int start) {
  // Digits and dots are taken in any mix, so 1.2.3 counts as one number.
  int i = start;
  while (i < text.size() && (text[i].isDigit() || text[i] == u'.')) ++i;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    // The exponent is accepted only when a digit follows it, with or without a sign. 1.5e-3 is
    // taken whole and gives 6, while 12e stops at 2 and leaves the "e" to be scanned as a word.
    int j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    if (j < text.size() && text[j].isDigit()) {
      i = j;
      while (i < text.size() && text[i].isDigit()) ++i;
    }
  }
  return i;
}

}  // namespace

TVELSQLHighlighter::TVELSQLHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  const TVELHighlightStyles defaults = DefaultHighlightStyles();
  // Going through SetStyle fills the styles and the formats together, so both are complete before
  // the first block is coloured.
  for (int i = 0; i < kSyntaxElementCount; ++i)
    SetStyle(static_cast<TVELSyntaxElement>(i), defaults[static_cast<std::size_t>(i)]);
}

TVELHighlightStyle TVELSQLHighlighter::Style(TVELSyntaxElement element) const {
  return styles_[static_cast<std::size_t>(element)];
}

void TVELSQLHighlighter::SetStyle(TVELSyntaxElement element, const TVELHighlightStyle& style) {
  // The style is kept as given for Style(), and the format derived from it is what the scanner
  // applies. Both must change together, or the reported look and the painted one drift apart.
  const auto index = static_cast<std::size_t>(element);
  styles_[index] = style;
  // The memo's own colours are the ones the format leaves unset.
  QTextCharFormat format;
  if (style.Foreground != clMemoColor) format.setForeground(ToQColor(style.Foreground));
  if (style.Background != clMemoColor) format.setBackground(ToQColor(style.Background));
  format.setFontWeight(style.Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(style.Italic);
  format.setFontUnderline(style.Underline);
  formats_[index] = format;
}

QTextCharFormat TVELSQLHighlighter::Format(TVELSyntaxElement element) const {
  return formats_[static_cast<std::size_t>(element)];
}

bool TVELSQLHighlighter::IsKeyword(const QString& word) { return Keywords().contains(word.toUpper()); }

void TVELSQLHighlighter::highlightBlock(const QString& text) {
  const auto apply = [this](int start, int count, TVELSyntaxElement element) {
    setFormat(start, count, formats_[static_cast<std::size_t>(element)]);
  };
  // Set first, so every way out that does not leave a comment open ends in the normal state. When
  // the state of a block changes, Qt highlights the following block again, which is how opening or
  // closing a comment reaches the lines below.
  setCurrentBlockState(kNormal);
  int i = 0;
  const int n = static_cast<int>(text.size());
  // The first block of a document has the previous state -1 and so starts as ordinary code.
  if (previousBlockState() == kInComment) {
    const int close = static_cast<int>(text.indexOf(QStringLiteral("*/")));
    if (close < 0) {
      apply(0, n, TVELSyntaxElement::Comments);
      setCurrentBlockState(kInComment);
      return;
    }
    apply(0, close + 2, TVELSyntaxElement::Comments);
    i = close + 2;
  }
  while (i < n) {
    const QChar c = text[i];
    if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
      const int close = static_cast<int>(text.indexOf(QStringLiteral("*/"), i + 2));
      if (close < 0) {
        apply(i, n - i, TVELSyntaxElement::Comments);
        setCurrentBlockState(kInComment);
        return;
      }
      apply(i, close + 2 - i, TVELSyntaxElement::Comments);
      i = close + 2;
    } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
      apply(i, n - i, TVELSyntaxElement::Comments);
      // A line comment ends with its block, so the state stays normal for the next one.
      return;
    } else if (c == u'\'' || c == u'"') {
      const int end = StringEnd(text, i);
      apply(i, end - i, TVELSyntaxElement::Strings);
      i = end;
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
      const int end = NumberEnd(text, i);
      apply(i, end - i, TVELSyntaxElement::Numbers);
      i = end;
    } else if (IsWordStart(c)) {
      int end = i + 1;
      while (end < n && IsWordChar(text[end])) ++end;
      // The word is read whole before the lookup, so order_id is not coloured for the "order" in
      // it. Other words keep the default format but are still skipped as a unit.
      if (IsKeyword(text.mid(i, end - i))) apply(i, end - i, TVELSyntaxElement::Keywords);
      i = end;
    } else if (kOperatorChars.contains(c)) {
      apply(i, 1, TVELSyntaxElement::Operators);
      ++i;
    } else {
      ++i;
    }
  }
}
