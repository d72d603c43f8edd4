/*
 * Oracle support for building, running and splitting SQL and for changing table structure, on top
 * of an ODBC backend that the connection hands to its queries and data sets. Row statements for
 * LOB columns are written with EMPTY_CLOB() or EMPTY_BLOB() and a RETURNING ... INTO tail; just
 * before running, the data set rewrites them so that the LOB values are bound as ordinary
 * parameters. The tail's layout is therefore a contract between the query's builders and
 * OracleStatementWithoutLocators. Scripts go through two steps sharing one work text: comments and
 * SQL*Plus remarks are removed first, then the text is cut into statements. Connection errors are
 * rethrown with advice added.
 */
#include "drivers/oracle/zOracleServerDriver.h"

#include <algorithm>
#include <cctype>

#include "drivers/odbc/zODBCBackend.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "sqltext/zSQLCommentScanner.h"
#include "sqltext/zSQLTextUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

namespace {

// The advice a failed connect adds to the client's message. The quotes
// around NET: Invalid SID are typographic quotes.
const char* const kOracleConnectAdvice =
    "\r\n\r\nCommon mistakes:\r\n\r\n"
    "* Case sensitive\r\n"
    "All fields (database name, schema/owner etc) are case sensitive when connecting to an Oracle database. Please "
    "be sure you use the correct casing.\r\n\r\n"
    "* Special characters in password\r\n"
    "Sometimes, special characters such as %, $, # etc in the password will result in a “NET: Invalid SID” "
    "error. Please try to connect with a different user/password.\r\n\r\n"
    "* Firewall\r\n"
    "Your firewall can block TCP/IP connections to your server. You will see the  “NET: Invalid SID” error in "
    "that case. It is also possible that traffic from Varlo for Zavuradir is blocked on the client side.\r\n\r\n"
    "* Owner/Schema name\r\n"
    "When you don't see any tables but you can connect to your Oracle database, then please try it with an empty "
    "Owner/Schema name field.";

// A column without a data type gives an empty name, which matches none of the type names compared
// against it, so callers need no null check.
std::string ListNameOf(const TVELAttribute& attribute) {
  const TVELDataType* type = attribute.GetDataType();
  return type != nullptr ? type->DataType : std::string();
}

// Compares exactly, so the caller must pass the name already upper-cased.
bool IsLobListName(std::string_view upperName) {
  return upperName == "BLOB" || upperName == "CLOB" || upperName == "NCLOB";
}

// "$" and "#" may be part of Oracle names. The cast matters: std::isalnum has undefined behaviour
// for a negative char, which bytes above 127 can be.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#';
}

// The code spans of a text (literals and comments left out), in order.
std::vector<TSQLSpan> CodeSpans(std::string_view text) {
  // "#" belongs to Oracle names and neither braces nor "//" start a comment in Oracle SQL, so
  // these styles are off; otherwise real code would be skipped as comment.
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.HashLineComments = false;
  syntax.SlashLineComments = false;
  TSQLCommentScanner scanner(text, {{'\'', '\'', '\''}, {'"', '"', '"'}}, syntax);
  std::vector<TSQLSpan> spans;
  TSQLSpan span;
  while (scanner.Next(span))
    if (span.Kind == TSQLSpanKind::Code) spans.push_back(span);
  return spans;
}

// The upper-cased words at the start of a statement, as many as asked.
std::vector<std::string> LeadingWords(std::string_view text, std::size_t count) {
  // Stops early at the first character that is neither blank nor part of a word: "BEGIN x(1)"
  // gives BEGIN and X however many words are asked for. Callers must check the size before
  // indexing.
  std::vector<std::string> words;
  std::size_t i = 0;
  while (words.size() < count) {
    while (i < text.size() && !IsWordChar(text[i])) {
      // Anything but blanks before a word ends the leading words.
      if (!std::isspace(static_cast<unsigned char>(text[i]))) return words;
      ++i;
    }
    if (i >= text.size()) break;
    const std::size_t start = i;
    while (i < text.size() && IsWordChar(text[i])) ++i;
    words.push_back(UpperCase(text.substr(start, i - start)));
  }
  return words;
}

// A PL/SQL unit runs to its "/" line: its own ";" end its inner statements.
bool IsPLSQLUnit(std::string_view statement) {
  // Six words are enough: the longest prefix looked at, CREATE OR REPLACE EDITIONABLE PACKAGE, has
  // its deciding word fifth.
  const std::vector<std::string> words = LeadingWords(statement, 6);
  if (words.empty()) return false;
  if (words[0] == "DECLARE" || words[0] == "BEGIN") return true;
  if (words[0] != "CREATE") return false;
  std::size_t at = 1;
  if (at + 1 < words.size() && words[at] == "OR" && words[at + 1] == "REPLACE") at += 2;
  if (at < words.size() && (words[at] == "EDITIONABLE" || words[at] == "NONEDITIONABLE")) ++at;
  if (at >= words.size()) return false;
  // PACKAGE BODY and TYPE BODY need no case of their own, as their first word already decides.
  const std::string& kind = words[at];
  return kind == "PROCEDURE" || kind == "FUNCTION" || kind == "PACKAGE" || kind == "TRIGGER" || kind == "TYPE";
}


// SQL*Plus line commands (SET SERVEROUTPUT ON, WHENEVER SQLERROR EXIT ...)
// need no terminator: one at a statement's start ends with its line, or the
// PL/SQL unit on the next line would begin with it and not be seen as one.
// Where the statement at start is such a command, the end of its line; npos
// otherwise.
std::size_t SqlPlusCommandEnd(std::string_view text, std::size_t start) {
  std::size_t at = start;
  while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
  // An empty word, as at the end of the text or before a symbol, matches no command and gives
  // npos.
  std::size_t end = at;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  const std::string word = UpperCase(text.substr(at, end - at));
  static const char* const kCommands[] = {"SET",   "WHENEVER", "SPOOL",  "DEFINE", "UNDEFINE", "COLUMN",
                                          "SHOW",  "PAUSE",    "ACCEPT", "TTITLE", "BTITLE",   "CLEAR"};
  if (std::none_of(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return word == c; }))
    return std::string_view::npos;
  // SET TRANSACTION, SET ROLE and SET CONSTRAINTS are SQL ending at ";".
  if (word == "SET") {
    // Only blanks and tabs are skipped, so the second word must stand on the same line as SET.
    std::size_t next = end;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
    std::size_t nextEnd = next;
    while (nextEnd < text.size() && std::isalpha(static_cast<unsigned char>(text[nextEnd]))) ++nextEnd;
    const std::string second = UpperCase(text.substr(next, nextEnd - next));
    if (second == "TRANSACTION" || second == "ROLE" || second == "CONSTRAINTS" || second == "CONSTRAINT")
      return std::string_view::npos;
  }
  // The line break itself is left out of the command. It becomes the start of the next statement,
  // where leading blanks and breaks are skipped.
  const std::size_t lineEnd = text.find_first_of("\r\n", end);
  return lineEnd == std::string_view::npos ? text.size() : lineEnd;
}

}  // namespace

// ---- locators

std::string OracleStatementWithoutLocators(std::string_view statement,
                                           std::vector<std::pair<std::string, TDBFieldType>>* lobTypes) {
  // The tail is the builders' own: " RETURNING names INTO :p1,:p2 " at the
  // very end, outside any literal.
  // Keywords are found in the statement itself, never in an upper-cased
  // copy: that may differ in length ("ı" is two bytes, "I" one), and its
  // positions would cut the statement elsewhere.
  const std::vector<TSQLSpan> spans = CodeSpans(statement);
  // Ends as the last match in code, since the tail stands at the very end and an earlier RETURNING
  // may belong to the statement itself. FindTextFrom counts from 1 and returns 0 for no match,
  // hence the "- 1" when turning its result into an offset.
  std::size_t returning = std::string_view::npos;
  for (const TSQLSpan& span : spans) {
    const std::string_view code = statement.substr(span.Begin, span.Length);
    for (std::size_t at = FindTextFrom(" RETURNING ", code, 1); at != 0;
         at = FindTextFrom(" RETURNING ", code, static_cast<long long>(at) + 1))
      returning = span.Begin + at - 1;
  }
  if (returning == std::string_view::npos) return std::string(statement);
  const std::string_view tail = statement.substr(returning);
  const std::size_t intoFound = FindTextFrom(" INTO ", tail, 1);
  if (intoFound == 0) return std::string(statement);
  const std::size_t into = intoFound - 1;
  // Every name of the INTO list must be a parameter reference, or the tail
  // is not ours and the statement goes as written.
  std::vector<std::string> params;
  TStringList items;
  // 6 is the length of " INTO ", so this is the list after it: " RETURNING DOC INTO :DOC " leaves
  // ":DOC".
  SplitString(TrimView(tail.substr(into + 6)), items, ",");
  for (const std::string& item : items) {
    const std::string_view name = TrimView(item);
    // The size test rejects a bare ":" and keeps front() off an empty item. A PL/SQL variable such
    // as v_id fails here too, which returns the statement with its own RETURNING clause intact.
    if (name.size() < 2 || name.front() != ':' ||
        !std::all_of(name.begin() + 1, name.end(), [](char c) { return IsWordChar(c); }))
      return std::string(statement);
    params.emplace_back(name.substr(1));
  }
  const std::string_view body = statement.substr(0, returning);

  // Parameters the statement already names get their value there.
  TStringList named = FindSQLParamNames(body);
  // Only parameters missing from the body take over a placeholder; giving one to a parameter that
  // is already there would shift the names after it. The order of the INTO list is kept.
  std::vector<std::string> toPlace;
  for (const std::string& param : params) {
    const bool present = std::any_of(named.begin(), named.end(), [&](const std::string& n) { return SameText(n, param); });
    if (!present) toPlace.push_back(param);
  }

  // Placeholders and names are paired by position, so the tail must list the LOBs in the order
  // their placeholders appear. "VALUES (:ID, EMPTY_CLOB(), EMPTY_BLOB()) RETURNING DOC,PIC INTO
  // :DOC,:PIC " becomes "VALUES (:ID, :DOC, :PIC)", with DOC reported as Memo and PIC as Blob.
  std::string out;
  out.reserve(body.size());
  // "copied" is an offset in the whole body, while "from" below is one in the current span.
  // Whatever lies between placeholders, literals and comments included, is copied unchanged.
  std::size_t copied = 0, next = 0;
  for (const TSQLSpan& span : CodeSpans(body)) {
    const std::string_view code = body.substr(span.Begin, span.Length);
    // Takes and returns offsets from 0, with npos for no match, around the search that counts from
    // 1.
    const auto find = [&code](std::string_view word, std::size_t from) {
      const std::size_t found = FindTextFrom(word, code, static_cast<long long>(from) + 1);
      return found == 0 ? std::string::npos : found - 1;
    };
    std::size_t from = 0;
    for (;;) {
      const std::size_t clob = find("EMPTY_CLOB()", from);
      const std::size_t blob = find("EMPTY_BLOB()", from);
      // npos is the largest value, so min picks the nearer placeholder and still works when one
      // kind is absent.
      const std::size_t at = std::min(clob, blob);
      // Once the names are used up, further EMPTY_CLOB() or EMPTY_BLOB() calls stay as written and
      // store an empty LOB.
      if (at == std::string::npos || next >= toPlace.size()) break;
      const std::size_t begin = span.Begin + at;
      out.append(body.substr(copied, begin - copied));
      out += ":" + toPlace[next];
      if (lobTypes != nullptr) lobTypes->emplace_back(toPlace[next], at == clob ? TDBFieldType::Memo : TDBFieldType::Blob);
      ++next;
      // Both placeholders are 12 characters long, so one step fits either.
      copied = begin + 12;
      from = at + 12;
    }
  }
  // The rest of the body follows without the tail, which is dropped even when no placeholder was
  // replaced.
  out.append(body.substr(copied));
  return out;
}

// The rewritten text is only returned; the data set's own SQL text is not replaced here. The LOB
// kind is known from the placeholder that was removed, so it is passed on to the parameter, but
// only where its type is still Unknown: a type already set wins.
std::string TOracleDataSet::StatementToRun() {
  std::vector<std::pair<std::string, TDBFieldType>> lobs;
  std::string statement = OracleStatementWithoutLocators(SQLText(), &lobs);
  for (const auto& [name, type] : lobs)
    if (TDBParam* param = Params().FindParam(name); param != nullptr && param->DataType == TDBFieldType::Unknown)
      param->DataType = type;
  return statement;
}

// ---- query

TOracleQuery::TOracleQuery(TOracleConnection* connection)
    : TDBParamsQuery(connection), backend_(connection->Backend()) {
  // Must run in the body, after backend_ is initialised, because CreateDataSet passes it on. A
  // virtual call made from the base constructor would not reach this class's override.
  CreateDataSet();
}

void TOracleQuery::CreateDataSet() { DataSet = std::make_unique<TOracleDataSet>(backend_); }

// The base class's answer stands unless the type name is one of those listed; a column without a
// data type keeps it as well.
TDBFieldType TOracleQuery::GetBlobFieldType(const TVELAttribute& attribute) {
  TDBFieldType result = TDBParamsQuery::GetBlobFieldType(attribute);
  const std::string name = UpperCase(ListNameOf(attribute));
  if (name == "CLOB" || name == "NCLOB")
    result = TDBFieldType::Memo;
  else if (name == "BLOB" || name == "LONG BLOB" || name == "BFILE")
    result = TDBFieldType::Blob;
  if (name == "LONG" || name == "LONG RAW" || name == "RAW") result = TDBFieldType::Blob;
  return result;
}

// For LOB types the parameter's name is lost from the body and survives only in the tail from
// ReturningTail, so a statement using these placeholders needs that tail for its values to be
// bound. Type names are compared exactly here, without upper-casing.
std::string TOracleQuery::GetParamReference(std::string_view columnName, std::string_view dataTypeName) {
  const std::string reference = TDBParamsQuery::GetParamReference(columnName, dataTypeName);
  if (dataTypeName == "BLOB") return "EMPTY_BLOB()";
  if (dataTypeName == "BFILE") return "BFILENAME(" + reference + ")";
  if (dataTypeName == "CLOB" || dataTypeName == "NCLOB") return "EMPTY_CLOB()";
  if (dataTypeName == "RAW") return "RAWTOHEX(" + reference + ")";
  return reference;
}

// For a CLOB column DOC and a BLOB column PIC with parameters of the same names, the result is "
// RETURNING DOC,PIC INTO :DOC,:PIC ". The blanks around RETURNING and INTO are part of what
// OracleStatementWithoutLocators searches for. Without LOB columns the tail is empty and the
// statement stays plain.
std::string TOracleQuery::ReturningTail(const std::vector<TVELAttribute*>& columns) const {
  std::string names, params;
  for (const TVELAttribute* column : columns) {
    if (!IsLobListName(UpperCase(ListNameOf(*column)))) continue;
    names += column->GetDMLNonQuotedQualifiedName() + ",";
    params += ":" + GetParamNameOf(*column) + ",";
  }
  if (names.empty()) return {};
  // Each name was added with a comma after it; the last one goes. Both strings are non-empty here,
  // as they grow together.
  names.pop_back();
  params.pop_back();
  return " RETURNING " + names + " INTO " + params + " ";
}

std::string TOracleQuery::BuildInsertSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& columns) {
  return TDBParamsQuery::BuildInsertSQL(table, columns) + ReturningTail(columns);
}

// The tail is built from the set columns alone, since key columns only select the row and receive
// no new value.
std::string TOracleQuery::BuildUpdateSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& setColumns,
                                         const std::vector<TVELAttribute*>& keyColumns,
                                         const std::vector<TVELAttribute*>& nullKeyColumns) {
  return TDBParamsQuery::BuildUpdateSQL(table, setColumns, keyColumns, nullKeyColumns) + ReturningTail(setColumns);
}

std::string TOracleQuery::BuildDeleteSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& keyColumns,
                                         const std::vector<TVELAttribute*>& nullKeyColumns) {
  // The keys are put into the table's column order, so the condition doesn't depend on the order
  // in which the caller lists them.
  std::vector<TVELAttribute*> attributes;
  for (int i = 0; i < table.Attributes.Count(); ++i) attributes.push_back(table.GetAttribute(i));
  const std::vector<TVELAttribute*> keys = InTableOrder(attributes, keyColumns);
  // A delete without its key would empty the table.
  if (keys.empty()) throw EVELError("A row statement needs at least one key column.");
  std::string condition;
  for (TVELAttribute* key : keys) {
    if (!condition.empty()) condition += " AND ";
    // In SQL "= NULL" is never true, so a key that is null in this row needs its own test. With
    // keys ID and CODE, CODE being null, the condition has the form ID = :ID AND (CODE is NULL).
    if (std::find(nullKeyColumns.begin(), nullKeyColumns.end(), key) != nullKeyColumns.end())
      condition += "(" + key->GetDMLQuotedQualifiedName() + " is NULL)";
    else
      condition += key->GetDMLQuotedQualifiedName() + " = " + GetParamReference(*key);
  }
  return "DELETE FROM " + table.GetDMLQuotedQualifiedName() + " WHERE " + condition;
}

// ---- script

void TOracleScript::PreprocessScript() {
  // This has to run before SplitStatements, which reads the work text left here. Comment styles
  // match those of CodeSpans, with REM lines added.
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.HashLineComments = false;
  syntax.SlashLineComments = false;
  syntax.Rem = TSQLRemComments::AnyCase;
  const std::string stripped = StripSQLComments(WorkTextAsText(), "'", "'", "'", syntax);
  TStringList lines = SplitLines(stripped);
  // SQL*Plus commands that are no SQL: REM lines the scanner left (a REM
  // inside a block comment's line) and PROMPT lines, also bare ones, which
  // would otherwise open the next statement.
  std::erase_if(lines, [](const std::string& line) {
    // Trimming turns "PROMPT " into "PROMPT", which the prefix test would miss, hence the two bare
    // comparisons. The blank in the prefixes keeps a line starting with a longer word, such as
    // PROMPTED.
    const std::string upper = UpperCase(TrimView(line));
    return upper.starts_with("REM ") || upper.starts_with("PROMPT ") || upper == "REM" || upper == "PROMPT";
  });
  SetWorkText(JoinLines(lines, true));
}

std::vector<std::string> SplitOracleStatements(std::string_view text) {
  // For the lines "SET ECHO ON", "BEGIN a; END;", "/" and "SELECT 1 FROM DUAL;" the result is
  // three statements: the command, the unit with its own last ";", and the SELECT without one.
  // Both ";" inside the unit are passed over until the "/" line ends it.
  std::vector<std::string> statements;
  std::size_t start = 0;
  // Reads the current start but does not move it; the caller does that afterwards. Blank pieces
  // are dropped, so stray terminators give no empty statements.
  const auto emit = [&](std::size_t end) {
    std::string statement = TrimBlanksAndBreaks(text.substr(start, end - start));
    if (!statement.empty()) statements.push_back(std::move(statement));
  };

  // Ends of statements: every ";" in code, and every line that holds only
  // "/" (and blanks) outside literals and comments.
  struct TBoundary {
    std::size_t Begin, End;
    bool Slash;
  };
  std::vector<TBoundary> boundaries;
  const std::vector<TSQLSpan> spans = CodeSpans(text);
  std::size_t lineStart = 0;
  // Running one step past the last character lets a final "/" line without a line break be seen
  // too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsLineBreak(text[i])) continue;
    const std::string_view line = text.substr(lineStart, i - lineStart);
    if (TrimView(line) == "/") {
      // The slash must be code: inside a literal or comment it is text.
      const std::size_t slash = lineStart + line.find('/');
      const bool code = std::any_of(spans.begin(), spans.end(), [&](const TSQLSpan& s) {
        return slash >= s.Begin && slash < s.Begin + s.Length;
      });
      if (code) boundaries.push_back({lineStart, i, true});
    }
    // CR LF counts as one break, so the next line begins after both characters.
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
  for (const TSQLSpan& span : spans)
    for (std::size_t i = span.Begin; i < span.Begin + span.Length; ++i)
      if (text[i] == ';') boundaries.push_back({i, i + 1, false});
  // Slash lines and semicolons were collected in separate passes, but the loop below moves start
  // forward only and needs them in text order.
  std::sort(boundaries.begin(), boundaries.end(),
            [](const TBoundary& a, const TBoundary& b) { return a.Begin < b.Begin; });

  // Line commands before the boundary end where their line ends.
  const auto commandsBefore = [&](std::size_t limit) {
    // Loops because several commands may follow one another. A command whose line holds the limit,
    // as in "SET ECHO ON;", is left for that boundary to end. Each match includes at least the
    // command word, so start moves on and the loop finishes.
    for (std::size_t end = SqlPlusCommandEnd(text, start); end != std::string_view::npos && end < limit;
         end = SqlPlusCommandEnd(text, start)) {
      emit(end);
      start = end;
    }
  };
  // PL/SQL has no empty statement: a ";" right after the ";" that ends a
  // unit's last END (END;; as some tools write units without "/" lines)
  // ends the unit, or every statement after it up to the next "/" would
  // join its body.
  const auto doubled = [&](std::size_t at, std::size_t previousEnd) {
    // In "END;;" the second ";" begins exactly where the first one ended, so the gap is empty;
    // blanks or line breaks between them count the same.
    return previousEnd != std::string_view::npos && previousEnd <= at &&
           IsBlankText(text.substr(previousEnd, at - previousEnd));
  };
  std::size_t previousSemicolonEnd = std::string_view::npos;
  for (const TBoundary& boundary : boundaries) {
    // The old value is taken before it is overwritten, and it is updated even for a ";" that ends
    // nothing, since that may be the one after a unit's END. A slash line clears it, so a ";"
    // after the slash is not taken for a doubled one.
    const std::size_t previous = previousSemicolonEnd;
    previousSemicolonEnd = boundary.Slash ? std::string_view::npos : boundary.End;
    if (boundary.Begin < start) continue;
    commandsBefore(boundary.Begin);
    // The commands before must be cut off first, or the unit's opening word would not lead the
    // text tested here.
    if (!boundary.Slash && IsPLSQLUnit(text.substr(start, boundary.Begin - start)) &&
        !doubled(boundary.Begin, previous))
      continue;
    // Leaves the boundary out of the statement. For "END;;" that is the second ";", so the unit
    // keeps the first, which PL/SQL requires.
    emit(boundary.Begin);
    start = boundary.End;
  }
  // What follows the last boundary needs no terminator; a PL/SQL unit without a "/" line also
  // comes out here, whole.
  commandsBefore(text.size());
  emit(text.size());
  return statements;
}

void TOracleScript::SplitStatements() {
  for (std::string& statement : SplitOracleStatements(WorkTextAsText()))
    Statements.push_back(std::make_unique<TVELStatement>(std::move(statement)));
}

// ---- restructure

bool TOracleRestructure::MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  // Beyond the base rules, an old column of the Binary group whose type name changes forces a new
  // table, because Oracle cannot in general convert such a column in place. Columns with no match
  // in the new table, or without a data type on either side, don't count.
  if (TDBRestructure::MustRecreateTable(newTable, oldTable)) return true;
  for (int i = 0; i < oldTable.Attributes.Count(); ++i) {
    TVELAttribute* oldColumn = oldTable.GetAttribute(i);
    // A null result from FindMatching passes through dynamic_cast as null and is caught by the
    // check below.
    const auto* newColumn = dynamic_cast<const TVELAttribute*>(newTable.Attributes.FindMatching(oldColumn));
    if (newColumn == nullptr || oldColumn->GetDataType() == nullptr || newColumn->GetDataType() == nullptr) continue;
    if (newColumn->GetDataType()->DataType != oldColumn->GetDataType()->DataType &&
        oldColumn->GetDataType()->GetTypeGroup() == TTypeGroup::Binary)
      return true;
  }
  return false;
}

bool TOracleRestructure::DropNotNullConstraint(TVELConstraint& constraint) {
  // A constraint without a name cannot be addressed by DROP CONSTRAINT, so it is accepted here as
  // well as those the base class accepts.
  if (TDBRestructure::DropNotNullConstraint(constraint)) return true;
  return constraint.GetName().empty();
}

// ---- connection

TOracleConnection::TOracleConnection(std::shared_ptr<IVELDBBackend> backend) : backend_(std::move(backend)) {
  // The query's constructor asks this connection for its backend, so backend_ must already be set;
  // the member initialiser sees to that.
  AttachQuery(CreateQuery());
  AttachRestructure(std::make_unique<TOracleRestructure>(this));
}

// With user U, database D, host H and port 1521, a Direct connection reads "U@D on H:1521:D". The
// password is not part of it.
std::string TOracleConnection::GetConnectionDescription() {
  if (SameText(Parameters.GetValue("CONNECTIONTYPE"), "Direct"))
    return Parameters.GetValue("UserName") + "@" + Parameters.GetValue("DatabaseName") + " on " +
           Parameters.GetValue("Host") + ":" + Parameters.GetValue("Port") + ":" + Parameters.GetValue("DatabaseName");
  return Parameters.GetValue("UserName") + "@" + Parameters.GetValue("TNSNAME");
}

std::string TOracleConnection::GetConnectionString() const {
  TODBCConnectionString text;
  text.AddDriver(ODBCDriverName("oracle", "Oracle"));
  // The TNS name is resolved by the Oracle client's own configuration. The other form spells out
  // the target as "//H:1521/D", which needs no such entry.
  if (SameText(Parameters.GetValue("CONNECTIONTYPE"), "Tns name"))
    text.Add("DBQ", Parameters.GetValue("TNSNAME"));
  else
    text.Add("DBQ", "//" + Parameters.GetValue("Host") + ":" + Parameters.GetValue("Port") + "/" +
                        Parameters.GetValue("DatabaseName"));
  text.Add("UID", Parameters.GetValue("UserName"));
  text.Add("PWD", Parameters.GetValue("Password"));
  return text.Text();
}

void TOracleConnection::Connect() {
  try {
    // The failure is rethrown as EVELError with the original message first, so callers see this
    // type and not the backend's own.
    backend_->Connect(GetConnectionString());
  } catch (const std::exception& e) {
    // Joined, never formatted: the message and the advice both hold "%".
    throw EVELError(std::string(e.what()) + kOracleConnectAdvice);
  }
}

void TOracleConnection::Disconnect() { backend_->Disconnect(); }

bool TOracleConnection::IsConnected() { return backend_->IsConnected(); }

void TOracleConnection::StartTransaction() { backend_->StartTransaction(); }

// Without an open transaction this does nothing, as does Rollback, so both may be called without
// checking first.
void TOracleConnection::Commit() {
  if (backend_->InTransaction()) backend_->Commit();
}

void TOracleConnection::Rollback() {
  if (backend_->InTransaction()) backend_->Rollback();
}

std::unique_ptr<TDBQuery> TOracleConnection::CreateQuery() {
  auto query = std::make_unique<TOracleQuery>(this);
  // The marker is copied when the query is created, so the query starts with the connection's
  // setting.
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

std::unique_ptr<TDBScript> TOracleConnection::CreateScript() { return std::make_unique<TOracleScript>(this); }

// The name goes into the SQL exactly as given, so the caller must supply any quoting and schema
// prefix it needs. Here the data set only receives its text; the caller becomes its owner.
std::unique_ptr<TDBDataSet> TOracleConnection::OpenTableData(std::string_view tableName) {
  auto dataSet = std::make_unique<TOracleDataSet>(backend_);
  dataSet->SetSQLText("SELECT * FROM " + std::string(tableName));
  return dataSet;
}
