/*
 * Talks to MySQL and MariaDB servers through the C client library: it opens sessions, runs
 * statements, splits scripts, lists catalogue objects and adapts table changes to the server's
 * rules. The connection, its queries and its data sets reach the server through a component that
 * holds the session handle, so a data set can run only after a successful connect. A statement
 * gets its bound parameters written in as literals, and its first result with rows comes back as
 * typed values. A script loses its comments first, except that versioned ones are opened, and is
 * then cut at whatever delimiter is in force. The restructure part reorders work around indexes,
 * foreign keys, checks and auto-increment columns that the server would otherwise refuse to
 * change.
 */
#include "drivers/mysql/zMySQLDriver.h"

#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "generation/zTemplateFiller.h"
#include "sqltext/zSQLCommentScanner.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// The character-set number the server gives binary columns.
constexpr unsigned kBinaryCharset = 63;

// The text belongs to the handle and the next client call may replace it, so it is copied here.
// Call this before mysql_close, never after.
std::string MySQLMessage(MYSQL* handle) { return std::string(TrimBlanksAndBreaks(mysql_error(handle))); }

// The client library does not echo a password, but a message built from
// connection details must never carry one even if a future version did.
std::string WithoutPassword(std::string message, const std::string& password) {
  // An empty search text is found at position 0 every time, so without this test the loop below
  // would never end.
  if (password.empty()) return message;
  std::size_t at;
  while ((at = message.find(password)) != std::string::npos) message.replace(at, password.size(), "***");
  return message;
}

// Callers fill this by position, as {host, database, user, password, port}. The first four are all
// strings, so a changed order would still compile and send the wrong values.
struct TMySQLConnectOptions {
  std::string Host, Database, User, Password;
  int Port = 3306;
};

// Returns an open handle that the caller owns and must close. On failure it closes the handle
// itself and throws, so nothing is left to release.
MYSQL* OpenMySQLSession(const TMySQLConnectOptions& o) {
  MYSQL* handle = mysql_init(nullptr);
  if (handle == nullptr) throw EVELError("Out of memory while connecting to MySQL.");
  // The client library takes "localhost" for its socket; this driver always
  // speaks TCP to the host it is given.
  unsigned protocol = MYSQL_PROTOCOL_TCP;
  // Options count only between mysql_init and mysql_real_connect, so these calls have to stay
  // ahead of the connect.
  mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
  // The session speaks full UTF-8 both ways. mysql_real_escape_string also goes by this character
  // set when it escapes text for the session.
  mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  unsigned timeout = 10;
  mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  const std::string host = std::string(o.Host.empty() ? std::string("localhost") : o.Host);
  const std::string user = std::string(o.User), password = std::string(o.Password),
                    database = std::string(o.Database);
  // A null database opens a session with none selected, which is what ConnectServer needs.
  // CLIENT_MULTI_RESULTS lets a CALL return several results; it does not allow several statements
  // in one text.
  if (mysql_real_connect(handle, host.c_str(), user.c_str(), password.c_str(),
                         database.empty() ? nullptr : database.c_str(), static_cast<unsigned>(o.Port), nullptr,
                         CLIENT_MULTI_RESULTS) == nullptr) {
    // The message has to be taken while the handle still exists. A handle whose connect failed
    // must still be closed, hence the next step before the throw.
    const std::string message = WithoutPassword(MySQLMessage(handle), o.Password);
    mysql_close(handle);
    throw EVELError(message);
  }
  return handle;
}

// Picks the type under which a column's text is read. Types not listed, such as DECIMAL and the
// date and time types, fall through to String, so a DECIMAL keeps its exact digits instead of
// being rounded to a double.
TDBFieldType MySQLFieldType(const MYSQL_FIELD& field) {
  switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
      return TDBFieldType::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return TDBFieldType::Float;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      // The server reports TEXT columns with the BLOB type codes too; only the character set tells
      // the two apart.
      return field.charsetnr == kBinaryCharset ? TDBFieldType::Blob : TDBFieldType::Memo;
    case MYSQL_TYPE_GEOMETRY:
      return TDBFieldType::Blob;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
      // BINARY and VARBINARY share their type codes with CHAR and VARCHAR, so the character set
      // decides here as well.
      return field.charsetnr == kBinaryCharset ? TDBFieldType::Bytes : TDBFieldType::String;
    default:
      return TDBFieldType::String;
  }
}

// Values arrive as text with a separate length, because binary data may contain zero bytes. A null
// pointer is SQL NULL, while a non-null pointer with length 0 is an empty value. Text that does
// not parse as its number type is kept as text, so no digits are lost.
TDBValue MySQLFieldValue(const char* data, unsigned long length, TDBFieldType type) {
  if (data == nullptr) return {};
  const std::string_view text(data, length);
  switch (type) {
    case TDBFieldType::Integer: {
      int64_t value = 0;
      if (TryStrToInt64(text, value)) return TDBValue(value);
      return TDBValue(std::string(text));  // an unsigned BIGINT past the signed range
    }
    case TDBFieldType::Float: {
      double value = 0;
      const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
      // Both tests are needed: from_chars also succeeds on a leading number and ignores the rest,
      // so "1.5x" would otherwise become 1.5.
      if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return TDBValue(value);
      return TDBValue(std::string(text));
    }
    case TDBFieldType::Blob:
    case TDBFieldType::Bytes:
      return TDBValue(TDBBytes{std::string(text)});
    default:
      return TDBValue(std::string(text));
  }
}

std::string MySQLFloatText(double value) {
  // The server has no literal for NaN or the infinities; NULL is what
  // stands for a value it cannot hold.
  if (!std::isfinite(value)) return "NULL";
  // to_chars writes the shortest text that reads back as the same double, so 0.1 gives "0.1". The
  // longest such text, like -2.2250738585072014e-308, has 24 characters, so the buffer cannot
  // overflow and the result code needs no test.
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

// The value as an SQL literal of this session.
std::string MySQLLiteral(MYSQL* handle, const TDBValue& value) {
  if (value.IsNull()) return "NULL";
  if (value.IsInteger()) return value.AsString();
  if (value.IsFloat()) return MySQLFloatText(value.AsFloat());
  if (value.IsBytes()) {
    const std::string bytes = value.AsString();
    if (bytes.empty()) return "X''";
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "X'";
    // Each byte gives two digits, the high half first: 0x4A gives 4 and then 10, written "4A". The
    // byte must be unsigned, or values from 0x80 up would index the table with a negative number.
    for (unsigned char c : bytes) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    return out + "'";
  }
  // The statement around it is converted already.
  const std::string text = value.IsText() ? std::string(value.AsString()) : value.AsString();
  // Escaping can double every character and the client library adds a closing zero byte, so 2n + 1
  // is the least room it may be given. The returned length leaves that zero byte out, and the
  // resize cuts the text to it.
  std::string escaped(text.size() * 2 + 1, '\0');
  const unsigned long length = mysql_real_escape_string(handle, escaped.data(), text.data(), text.size());
  escaped.resize(length);
  return "'" + escaped + "'";
}

// The UTF-8 statement with each bound ":name" written as its literal.
std::string BindMySQLParams(MYSQL* handle, std::string_view sql, const TDBParams& params) {
  // A name without a bound parameter is written as NULL rather than raising an error.
  return ReplaceSQLParamRefs(sql, [&](const TSQLParamRef& ref) {
    const TDBParam* param = params.FindParam(ref.Name);
    return param != nullptr ? MySQLLiteral(handle, param->Value) : std::string("NULL");
  });
}

// Frees a stored result at the end of its scope. Run can throw while it holds one, and the result
// would otherwise leak. A null result is allowed, since statements without rows give none.
struct TMySQLResultGuard {
  MYSQL_RES* Result;
  ~TMySQLResultGuard() {
    if (Result != nullptr) mysql_free_result(Result);
  }
};

}  // namespace

// Text that is not a whole number, including an empty setting, gives the standard port 3306.
int MySQLPort(std::string_view text) {
  int32_t port = 0;
  return TryStrToInt(text, port) ? port : 3306;
}

// ---- component

TMySQLComponent::~TMySQLComponent() { Close(); }

// Resetting the pointer makes a second call do nothing. That matters because Disconnect and the
// destructor both come through here.
void TMySQLComponent::Close() {
  if (Handle != nullptr) mysql_close(Handle);
  Handle = nullptr;
}

// The one place that turns a missing session into an error, so callers may use the result without
// testing it.
st_mysql* TMySQLComponent::Session() const {
  if (Handle == nullptr) throw EVELError("Not connected to a MySQL database.");
  return Handle;
}

// ---- dataset

void TMySQLDataSet::Run() {
  MYSQL* handle = component_->Session();
  const std::string sql = SQLText();
  TDBParams& params = Params();
  const std::string utf8 = std::string(sql);
  // The text is rewritten only when a parameter is bound. Otherwise the statement goes out exactly
  // as written, colons included.
  const std::string text = params.AnyBound() ? BindMySQLParams(handle, utf8, params) : utf8;
  if (mysql_real_query(handle, text.data(), text.size()) != 0) throw EVELError(MySQLMessage(handle));

  // The first result with rows is the statement's; a procedure's later
  // results and its status are read and dropped so the session stays usable.
  bool haveRows = false;
  int64_t affected = 0;
  for (;;) {
    // A null result has two meanings: the statement returns no rows, or fetching them failed.
    // mysql_field_count below tells them apart, being above 0 only when rows were due.
    TMySQLResultGuard guard{mysql_store_result(handle)};
    if (guard.Result != nullptr) {
      // Only the first result with rows is kept. Later ones are still stored and freed by the
      // guard, because the server accepts no new statement while results are waiting.
      if (!haveRows) {
        haveRows = true;
        const unsigned columns = mysql_num_fields(guard.Result);
        const MYSQL_FIELD* fields = mysql_fetch_fields(guard.Result);
        std::vector<TDBFieldDef> defs;
        std::vector<TDBFieldType> types;
        for (unsigned c = 0; c < columns; ++c) {
          types.push_back(MySQLFieldType(fields[c]));
          defs.push_back({std::string(fields[c].name), types.back()});
        }
        std::vector<TDBRow> rows;
        while (MYSQL_ROW row = mysql_fetch_row(guard.Result)) {
          // The lengths hold for the current row only, so they are asked for again after each
          // fetch.
          const unsigned long* lengths = mysql_fetch_lengths(guard.Result);
          TDBRow values;
          values.reserve(columns);
          for (unsigned c = 0; c < columns; ++c) values.push_back(MySQLFieldValue(row[c], lengths[c], types[c]));
          rows.push_back(std::move(values));
        }
        // For a statement with rows, the count reported is the number of rows read.
        affected = static_cast<int64_t>(rows.size());
        SetResult(std::move(defs), std::move(rows));
      }
    } else if (mysql_field_count(handle) != 0) {
      throw EVELError(MySQLMessage(handle));
    } else if (!haveRows) {
      // Once rows were seen this is skipped, so the closing status of a procedure does not
      // overwrite the row count. Without rows, the last status wins.
      affected = static_cast<int64_t>(mysql_affected_rows(handle));
    }
    // The answer is 0 when another result follows, -1 when there is none and above 0 on an error.
    // A procedure that fails after its first result is therefore noticed only here.
    const int next = mysql_next_result(handle);
    if (next > 0) throw EVELError(MySQLMessage(handle));
    if (next < 0) break;
  }
  SetRowsAffected(affected);
}

// ---- query

TMySQLQuery::TMySQLQuery(TMySQLConnection* connection) : TDBParamsQuery(connection), my_(connection) {
  // CreateDataSet reads my_, so it can run only after the initialisers above.
  CreateDataSet();
}

// The data set gets the component, not a handle; Run asks it for the session each time.
void TMySQLQuery::CreateDataSet() { DataSet = std::make_unique<TMySQLDataSet>(my_->SharedComponent()); }

// A geometry value is sent as text, and the server builds the geometry from it. The type name must
// match exactly, in upper case.
std::string TMySQLQuery::GetParamReference(std::string_view columnName, std::string_view dataTypeName) {
  const std::string reference = TDBParamsQuery::GetParamReference(columnName, dataTypeName);
  if (dataTypeName == "GEOMETRY") return "GeomFromText(" + reference + ")";
  return reference;
}

// Pairs each column's quoted name with its parameter reference for the statement builders. A
// column is marked as a null key when the same attribute object stands in nullKeyColumns; equal
// names are not enough.
std::vector<TDBRowColumn> TMySQLQuery::MySQLRowColumns(const std::vector<TVELAttribute*>& columns,
                                                       const std::vector<TVELAttribute*>& nullKeyColumns) {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  std::vector<TDBRowColumn> out;
  for (TVELAttribute* column : columns) {
    const std::string name = column->GetName();
    const bool reserved = settings != nullptr && std::any_of(settings->ReservedWords.begin(),
                                                             settings->ReservedWords.end(),
                                                             [&](const std::string& w) { return SameText(w, name); });
    // A name with a blank or a reserved word gets backticks here whatever the model's own quoting
    // would do; other names use the model's form. Without settings no word counts as reserved.
    const std::string quoted = name.find(' ') != std::string::npos || reserved
                                   ? "`" + name + "`"
                                   : column->GetDMLQuotedQualifiedName();
    const bool nullKey = std::find(nullKeyColumns.begin(), nullKeyColumns.end(), column) != nullKeyColumns.end();
    out.push_back({quoted, GetParamReference(*column), nullKey});
  }
  return out;
}

std::string TMySQLQuery::BuildInsertSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& columns) {
  return RowInsertText(table.GetDMLQuotedQualifiedName(), MySQLRowColumns(columns, {}));
}

std::string TMySQLQuery::BuildUpdateSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& setColumns,
                                        const std::vector<TVELAttribute*>& keyColumns,
                                        const std::vector<TVELAttribute*>& nullKeyColumns) {
  // Only the key columns can carry the null-key mark. For a column being set, NULL is an ordinary
  // new value.
  return RowUpdateText(table.GetDMLQuotedQualifiedName(), MySQLRowColumns(setColumns, {}),
                       MySQLRowColumns(keyColumns, nullKeyColumns));
}

std::string TMySQLQuery::BuildDeleteSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& keyColumns,
                                        const std::vector<TVELAttribute*>& nullKeyColumns) {
  // The full attribute list serves as the reference order, so the key terms follow the table's
  // columns and not the order in which the caller collected them.
  std::vector<TVELAttribute*> attributes;
  for (int i = 0; i < table.Attributes.Count(); ++i) attributes.push_back(table.GetAttribute(i));
  return RowDeleteText(table.GetDMLQuotedQualifiedName(),
                       MySQLRowColumns(InTableOrder(attributes, keyColumns), nullKeyColumns));
}

// ---- script

std::string MySQLOpenVersionedComments(std::string_view text) {
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.SlashLineComments = false;
  syntax.HashLineComments = true;
  const std::vector<TSQLLiteralKind> kinds = {{'\'', '\'', '\\'}, {'"', '"', '\\'}, {'`', '`', '`'}};
  TSQLCommentScanner scanner(text, kinds, syntax);
  std::string out;
  out.reserve(text.size());
  TSQLSpan span;
  while (scanner.Next(span)) {
    const std::string_view piece = text.substr(span.Begin, span.Length);
    const bool mariadb = piece.starts_with("/*M!");
    if (span.Kind != TSQLSpanKind::BlockComment || !(piece.starts_with("/*!") || mariadb) || !piece.ends_with("*/")) {
      out += piece;
      continue;
    }
    std::size_t at = mariadb ? 4 : 3;
    const std::size_t digits = at;
    while (at < piece.size() - 2 && std::isdigit(static_cast<unsigned char>(piece[at]))) ++at;
    // MySQL's numbers run to 8.x (80000s), MariaDB's to 11.x (110000s);
    // a higher one is meant for no server (the dump's 999999 sandbox line).
    int version = 0;
    TryStrToInt(std::string(piece.substr(digits, at - digits)), version);
    // 50001 lies below both limits and is opened. 999999 lies above both, so that comment stays
    // whole and is removed later with the ordinary ones.
    if (version >= (mariadb ? 200000 : 90000)) {
      out += piece;
      continue;
    }
    out += ' ';
    out += piece.substr(at, piece.size() - 2 - at);
    out += ' ';
  }
  return out;
}

namespace {

// MySQL knows "#" comments but neither "//" nor braces: "//" is a common
// DELIMITER, and a trigger body after "DELIMITER //" ends with it. What a
// dump wraps in versioned comments (/*!50001 CREATE VIEW ... */) is the
// statement every server of that version or later runs.
std::string MySQLScriptWithoutComments(std::string_view text) {
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.SlashLineComments = false;
  // Versioned comments must be opened before the strip, which would otherwise delete the
  // statements inside them.
  return StripSQLComments(MySQLOpenVersionedComments(text), "'", "'", "\\", syntax);
}

}  // namespace

void TMySQLScript::RememberAsWritten(std::string_view text) {
  // This is the same stripping that PreprocessScript applies, so a body the preparation left alone
  // reads the same in both texts. The spans are offsets into the stripped text and not into the
  // argument, which is why both are passed on together.
  const std::string stripped = MySQLScriptWithoutComments(text);
  RememberBodiesAsWritten(stripped, MySQLRoutineBodySpans(stripped));
}

void TMySQLScript::PreprocessScript() {
  // Comments go first because the body spans below are offsets into the stripped text. A change to
  // the text between finding the spans and using them would shift every body.
  std::string text = MySQLScriptWithoutComments(WorkTextAsText());
  // Only a body written otherwise than the preparation leaves it goes
  // aside; the others are read as before.
  text = WithBodiesAsWritten(text, MySQLRoutineBodySpans(text), false);
  SetWorkText(text);
}

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Empty text counts as blank. MySQLStatementSpans relies on this at the very start of a statement.
bool OnlyBlanks(std::string_view text) { return std::all_of(text.begin(), text.end(), IsBlankChar); }

// "DELIMITER x" at the start of the code: the new delimiter, else empty.
std::string DelimiterCommand(std::string_view code) {
  std::size_t i = 0;
  while (i < code.size() && IsBlankChar(code[i])) ++i;
  static constexpr std::string_view kWord = "DELIMITER";
  // At least one blank must follow the word, so a name like DELIMITERS does not match. The size
  // test comes first and keeps the later index within the text.
  if (code.size() < i + kWord.size() + 1 || !SameText(code.substr(i, kWord.size()), kWord) ||
      !IsBlankChar(code[i + kWord.size()]))
    return {};
  i += kWord.size();
  while (i < code.size() && IsBlankChar(code[i])) ++i;
  std::size_t end = i;
  while (end < code.size() && !IsBlankChar(code[end])) ++end;
  return std::string(code.substr(i, end - i));
}

}  // namespace

// Returns offset and length of each statement, in order, trimmed and without its delimiter. With
// "DELIMITER //", a procedure containing "SELECT 1; END//" is one statement, because ";" no longer
// separates. The DELIMITER lines themselves are not returned, as the server does not know them.
std::vector<std::pair<std::size_t, std::size_t>> MySQLStatementSpans(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> statements;
  std::string delimiter = ";";
  std::size_t start = 0;
  const auto emit = [&](std::size_t end) {
    // The trimmed view still points into text, so subtracting the two pointers gives its offset
    // there. A trim that returned a copy would break this.
    const std::string_view statement = TrimBlanksAndBreaksView(text.substr(start, end - start));
    // Two delimiters in a row, or a blank tail, give no statement.
    if (!statement.empty()) statements.emplace_back(statement.data() - text.data(), statement.size());
  };
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.SlashLineComments = false;  // "//" is a common delimiter
  syntax.HashLineComments = true;
  const std::vector<TSQLLiteralKind> kinds = {{'\'', '\'', '\\'}, {'"', '"', '\\'}, {'`', '`', '`'}};
  TSQLCommentScanner scanner(text, kinds, syntax);
  TSQLSpan span;
  while (scanner.Next(span)) {
    // A delimiter inside a literal or a comment does not count. The literal still belongs to its
    // statement, because a statement runs from start to the delimiter whatever spans lie between.
    if (span.Kind != TSQLSpanKind::Code) continue;
    std::size_t from = span.Begin;
    const std::size_t spanEnd = span.Begin + span.Length;
    while (from < spanEnd) {
      // A delimiter command stands alone at the start of a statement and
      // runs to the end of its line, which ends this code span.
      if (OnlyBlanks(text.substr(start, from - start))) {
        const std::string next = DelimiterCommand(text.substr(from, spanEnd - from));
        if (!next.empty()) {
          delimiter = next;
          // Moving start past the command keeps it out of the next statement. The new delimiter
          // stays in force until another command changes it.
          start = from = spanEnd;
          break;
        }
      }
      // The search text is cut at the end of the span but still begins at 0, so the position found
      // is an offset into the whole text. A delimiter can match only if it lies entirely within
      // this span.
      const std::size_t at = text.substr(0, spanEnd).find(delimiter, from);
      if (at == std::string_view::npos) break;
      emit(at);
      start = from = at + delimiter.size();
    }
  }
  // The last statement need not be followed by a delimiter.
  emit(text.size());
  return statements;
}

// Copies the spans out, so the strings do not depend on the lifetime of text.
std::vector<std::string> SplitMySQLStatements(std::string_view text) {
  std::vector<std::string> statements;
  for (const auto& [at, length] : MySQLStatementSpans(text)) statements.emplace_back(text.substr(at, length));
  return statements;
}

namespace {

// Where the BEGIN ... END body of a CREATE PROCEDURE, FUNCTION or TRIGGER
// statement begins (its label, if it has one), else npos. The kind is one
// of the statement's first words (after OR REPLACE, a DEFINER, AGGREGATE);
// the body's BEGIN is the first outside parentheses after it.
std::size_t MySQLBodyBegin(std::string_view statement) {
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.SlashLineComments = false;
  syntax.HashLineComments = true;
  const std::vector<TSQLLiteralKind> kinds = {{'\'', '\'', '\\'}, {'"', '"', '\\'}, {'`', '`', '`'}};
  TSQLCommentScanner scanner(statement, kinds, syntax);
  TSQLSpan span;
  // The counts run on across spans, since a comment or a quoted name may split the head of the
  // statement.
  int words = 0, parens = 0;
  bool routine = false;
  while (scanner.Next(span)) {
    if (span.Kind != TSQLSpanKind::Code) continue;
    const std::string_view piece = statement.substr(span.Begin, span.Length);
    for (std::size_t i = 0; i < piece.size();) {
      const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
      if (!wordChar(piece[i])) {
        if (piece[i] == '(') ++parens;
        if (piece[i] == ')') --parens;
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < piece.size() && wordChar(piece[end])) ++end;
      const std::string_view word = piece.substr(i, end - i);
      ++words;
      if (words == 1 && !SameText(word, "CREATE")) return std::string_view::npos;
      if (!routine) {
        // These words show that the statement creates something else, so a later word such as
        // "begin" in it is not mistaken for a body. They are tested only until the kind is found;
        // after that they may be ordinary names.
        for (std::string_view other : {"TABLE", "VIEW", "INDEX", "EVENT", "DATABASE", "SCHEMA", "USER", "SEQUENCE"})
          if (SameText(word, other)) return std::string_view::npos;
        routine = SameText(word, "PROCEDURE") || SameText(word, "FUNCTION") || SameText(word, "TRIGGER");
        // The kind must be among the first eight words. CREATE OR REPLACE DEFINER=root@localhost
        // AGGREGATE FUNCTION has it as the eighth, and it passes because routine is set just
        // before this test.
        if (!routine && words >= 8) return std::string_view::npos;
      } else if (parens == 0 && SameText(word, "BEGIN")) {
        std::size_t begin = span.Begin + i;
        // A label ("main: BEGIN") is part of the body the server keeps.
        const std::string_view before = TrimBlanksAndBreaksView(statement.substr(0, begin));
        if (before.ends_with(':')) {
          // Walks back from the colon over the label, so for "main: BEGIN" the body starts at the
          // "m". If a blank stands before the colon nothing is walked over, and the body starts at
          // BEGIN. Positions in before match those in the statement only because the statement has
          // no leading blanks, which MySQLStatementSpans sees to.
          std::size_t label = before.size() - 1;
          while (label > 0 && (wordChar(before[label - 1]) || before[label - 1] == '`')) --label;
          if (label < before.size() - 1) begin = label;
        }
        return begin;
      }
      i = end;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// A body runs from its start to the end of its statement. MySQLBodyBegin counts from the
// statement, so its offset is added to the statement's: a statement at 100 of length 80 with its
// body at 30 gives offset 130 and length 50.
std::vector<std::pair<std::size_t, std::size_t>> MySQLRoutineBodySpans(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> bodies;
  for (const auto& [at, length] : MySQLStatementSpans(text)) {
    const std::size_t begin = MySQLBodyBegin(text.substr(at, length));
    if (begin != std::string_view::npos) bodies.emplace_back(at + begin, length - begin);
  }
  return bodies;
}

void TMySQLConnection::ExecSQL(std::string_view statement) {
  // DELIMITER is a client command that the server would reject, so text starting with it is split
  // and sent piece by piece. Other text goes out whole, which keeps a procedure body with
  // semicolons in one piece.
  if (DelimiterCommand(statement).empty()) {
    TDBConnection::ExecSQL(statement);
    return;
  }
  for (const std::string& part : SplitMySQLStatements(statement)) TDBConnection::ExecSQL(part);
}

void TMySQLScript::SplitStatements() {
  for (std::string& statement : SplitMySQLStatements(WorkTextAsText()))
    Statements.push_back(std::make_unique<TVELStatement>(std::move(statement)));
}

// ---- restructure

TVELAttribute* MySQLAutoIncrementColumn(TVELEntity& table) {
  // Looks only among the primary key's columns and returns the first with the auto-number flag. A
  // table without a defined primary key gives null, as does a key without such a column.
  if (!table.PKConstraint || !table.PKConstraint->IsDefined()) return nullptr;
  std::vector<TVELAttribute*> keyColumns;
  table.PKConstraint->GetAttributeIDs().GetAttributes(keyColumns);
  for (TVELAttribute* column : keyColumns)
    if (column != nullptr && column->DataType->AutoNumber) return column;
  return nullptr;
}

namespace {

// Clears the auto-number flag for one statement and sets it again on every
// path, also when the statement raises.
class TWithoutAutoNumber {
public:
  // Remembers the flag as found instead of assuming it was set. The column is held by reference
  // and must outlive this object.
  explicit TWithoutAutoNumber(TVELAttribute& column) : column_(column), was_(column.DataType->AutoNumber) {
    column_.DataType->AutoNumber = false;
  }
  ~TWithoutAutoNumber() { column_.DataType->AutoNumber = was_; }
  // A copy would set the flag again at the end of its own life, possibly in the middle of another
  // statement.
  TWithoutAutoNumber(const TWithoutAutoNumber&) = delete;
  TWithoutAutoNumber& operator=(const TWithoutAutoNumber&) = delete;

private:
  TVELAttribute& column_;
  bool was_;
};

}  // namespace

namespace {

// Writes a name as a literal for the catalogue queries: a'b\c becomes 'a''b\\c'. The backslash is
// doubled because the server reads it as an escape by default.
std::string CatalogueText(std::string_view text) {
  return "'" + ReplaceAllIgnoringCase(ReplaceAllIgnoringCase(text, "\\", "\\\\"), "'", "''") + "'";
}

}  // namespace

namespace {

// The foreign keys of the old table whose columns lead an index of it that
// the run drops, renames or makes over other columns: the server may keep
// that index for the key and then refuses to drop it under the key.
std::vector<TVELConstraint*> KeysOnChangingIndexes(TVELEntity& oldTable, TVELEntity& newTable) {
  std::vector<TVELConstraint*> keys;
  const std::vector<TVELConstraint*> oldKeys = oldTable.GetFKConstraints();
  for (int i = 0; i < oldTable.Indexes.Count(); ++i) {
    auto* index = static_cast<TVELIndex*>(oldTable.Indexes.GetObject(i));
    // No match in the new table means that the index is dropped.
    const auto* now = dynamic_cast<const TVELIndex*>(newTable.Indexes.FindMatching(index));
    TVELAttributeIDs before, after;
    index->GetAttributeIDs(before);
    if (now != nullptr) now->GetAttributeIDs(after);
    // An index with the same name over the same columns stays as it is, so its keys need not move.
    // A change in any of the three points makes it a changing one.
    if (now != nullptr && now->GetName() == index->GetName() && before.Items() == after.Items()) continue;
    for (TVELConstraint* key : oldKeys) {
      const auto* relationship = dynamic_cast<const TVELRelationship*>(key->Owner);
      // An index with fewer columns than the key cannot be led by all of them, and the loop below
      // would read past its columns.
      if (relationship == nullptr || relationship->PairCount() == 0 || relationship->PairCount() > before.Count())
        continue;
      // The first columns of the index are compared with the key's columns as sets, so order does
      // not matter. For a key on (b, a), an index on (a, b, c) matches, while one on (a, c, b)
      // does not, since its first two are a and c.
      std::unordered_set<int32_t> leading, columns;
      for (int c = 0; c < relationship->PairCount(); ++c) {
        leading.insert(index->GetColumn(c)->AttributeID);
        columns.insert(relationship->GetPair(c)->ForeignKeyID);
      }
      // Two changing indexes may lead with the same columns, and the key must still be listed
      // once.
      if (leading == columns && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
  return keys;
}

// Each kept table of the run with its old version.
template <typename Visit>
void ForEachKeptTable(TVELDataDictionary& model, TVELDataDictionary& oldModel, const TVELDifferences* differences,
                      Visit visit) {
  TVELObjectRefs tables;
  oldModel.GetEntities(tables);
  for (TVELNamedObject* object : tables) {
    auto* old = static_cast<TVELEntity*>(object);
    if (TDBRestructure::IsExcludedByDifferences(old, differences)) continue;
    // An old table without a match in the new model is not kept, so it is passed over here.
    if (auto* now = dynamic_cast<TVELEntity*>(model.FindMatching(old))) visit(*old, *now);
  }
}

}  // namespace

// Adds the keys that stand in the way of index changes to those the base wants dropped.
// CollectForeignKeysToAdd makes the same walk with the same test; the two must stay in step, or a
// key dropped here would not come back.
void TMySQLRestructure::CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences) {
  TDBRestructure::CollectForeignKeysToDrop(list, differences);
  if (Model == nullptr || OldModel == nullptr) return;
  ForEachKeptTable(*Model, *OldModel, differences, [&](TVELEntity& old, TVELEntity& now) {
    for (TVELConstraint* key : KeysOnChangingIndexes(old, now))
      if (list.IndexOf(key) < 0) list.Add(key);
  });
}

// Puts back the keys that CollectForeignKeysToDrop took away for the sake of an index. They are
// found in the old model but added from the new one, and a key that has no match there stays
// dropped.
void TMySQLRestructure::CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences) {
  TDBRestructure::CollectForeignKeysToAdd(list, differences);
  if (Model == nullptr || OldModel == nullptr) return;
  ForEachKeptTable(*Model, *OldModel, differences, [&](TVELEntity& old, TVELEntity& now) {
    now.GetFKConstraints();  // fills the keys' columns
    for (TVELConstraint* key : KeysOnChangingIndexes(old, now))
      if (auto* again = dynamic_cast<TVELConstraint*>(Model->FindMatching(key)); again && list.IndexOf(again) < 0)
        list.Add(again);
  });
}

// Asks the server's catalogue for keys and views that depend on tables and columns about to go,
// including those the model does not know. It runs before the changes because MySQL commits at
// each table change, so a run that fails halfway could not be rolled back.
void TMySQLRestructure::CheckBeforeLiveAlter(const TVELDifferences* differences) {
  if (Connection == nullptr) return;
  const TLiveAlterChanges changes = LiveAlterChanges(differences);
  // Holds only tables that are really dropped. Names are folded so that the catalogue's spelling
  // may differ in case from the model's.
  std::unordered_set<std::string> dropped;
  for (const auto& what : changes.GoneTables)
    if (!what.Renamed) dropped.insert(FoldedText(what.Table->GetName()));
  const auto isDropped = [&](const std::string& table) { return dropped.count(FoldedText(table)) != 0; };
  // A renamed table or column takes the keys along; a dropped one is refused
  // while a key of another table refers to it or, for a column, is made of it.
  const auto refuseKeys = [&](const TLiveAlterChanges::TGone& what) {
    if (what.Renamed) return;
    const std::string table = CatalogueText(what.Table->GetName());
    std::string sql =
        "SELECT DISTINCT CONSTRAINT_NAME, TABLE_NAME FROM information_schema.KEY_COLUMN_USAGE "
        "WHERE REFERENCED_TABLE_SCHEMA = DATABASE() AND REFERENCED_TABLE_NAME = " + table;
    if (what.Column != nullptr) sql += " AND REFERENCED_COLUMN_NAME = " + CatalogueText(what.Column->GetName());
    const std::string subject = what.Column != nullptr
                                    ? "Column " + Quoted(what.Table->GetName() + "." + what.Column->GetName())
                                    : "Table " + Quoted(what.Table->GetName());
    for (const auto& row : QueryRows(sql)) {
      // Two kinds of key are no obstacle: one that the run drops before its changes, and one that
      // belongs to a table which is itself dropped.
      if (row.size() < 2 || DroppedBeforeChanges(row[0]) || isDropped(row[1])) continue;
      RefuseBeforeStart(what.Table, subject + " cannot be dropped: foreign key " + Quoted(row[0]) + " of table " +
                                        Quoted(row[1]) + " refers to it");
    }
    // A dropped table takes its own keys along; only a dropped column can be stopped by a key of
    // its own table.
    if (what.Column == nullptr) return;
    // The catalogue view lists primary and unique keys as well. Only foreign keys have a
    // referenced table, so the NOT NULL condition keeps the others out.
    sql = "SELECT DISTINCT CONSTRAINT_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
          "AND REFERENCED_TABLE_NAME IS NOT NULL AND TABLE_NAME = " + table +
          " AND COLUMN_NAME = " + CatalogueText(what.Column->GetName());
    for (const auto& row : QueryRows(sql)) {
      if (row.empty() || DroppedBeforeChanges(row[0])) continue;
      RefuseBeforeStart(what.Table, subject + " cannot be dropped: foreign key " + Quoted(row[0]) + " is made of it");
    }
  };
  for (const auto& what : changes.GoneTables) refuseKeys(what);
  // Columns of a dropped table are passed over, since the table itself was checked just before.
  for (const auto& what : changes.GoneColumns)
    if (!isDropped(what.Table->GetName())) refuseKeys(what);
  // The server lets a table or column go while a view reads it, and the view
  // is broken from then on. A stored view names every table as
  // `schema`.`table` and every column it reads qualified, `...`.`column`.
  const auto views = QueryRows("SELECT TABLE_NAME, TABLE_SCHEMA, VIEW_DEFINITION FROM information_schema.VIEWS "
                               "WHERE TABLE_SCHEMA = DATABASE()");
  // Unlike refuseKeys, this goes on for a rename too: a stored view keeps the old name in its text
  // and does not follow the change. The views are read once above and searched for each table and
  // column.
  const auto refuseViews = [&](const TLiveAlterChanges::TGone& what) {
    const std::string subject = what.Column != nullptr
                                    ? "Column " + Quoted(what.Table->GetName() + "." + what.Column->GetName())
                                    : "Table " + Quoted(what.Table->GetName());
    for (const auto& view : views) {
      if (view.size() < 3 || DroppedBeforeChanges(view[0])) continue;
      const std::string& code = view[2];
      // The search includes schema and backticks, as in `shop`.`order`, so a longer name such as
      // `order_line` does not match.
      if (code.find("`" + view[1] + "`.`" + what.Table->GetName() + "`") == std::string::npos) continue;
      if (what.Column != nullptr && code.find(".`" + what.Column->GetName() + "`") == std::string::npos) continue;
      RefuseBeforeStart(what.Table, subject + " cannot be " + (what.Renamed ? "renamed" : "dropped") + ": view " +
                                        Quoted(view[0]) + " reads it");
    }
  };
  for (const auto& what : changes.GoneTables) refuseViews(what);
  for (const auto& what : changes.GoneColumns)
    if (!isDropped(what.Table->GetName())) refuseViews(what);
  // A new column without a default gets the type's implicit one.
  RefuseNotNullOverNullRows(changes, false);
}

bool TMySQLRestructure::DropCheckConstraint(TVELConstraint& constraint) {
  const auto* column = dynamic_cast<const TVELAttribute*>(constraint.Owner);
  TVELEntity* table = constraint.GetEntity();
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  // The catalogue is needed only for a column's check without a name, which the server named
  // itself. With a name, in a script or without a connection, the base handles it.
  if (!IsBlankText(constraint.GetName()) || ScriptMode || column == nullptr || table == nullptr ||
      settings == nullptr || Connection == nullptr)
    return TDBRestructure::DropCheckConstraint(constraint);
  const auto rows = QueryRows(
      "SELECT DISTINCT tc.CONSTRAINT_NAME, cc.CHECK_CLAUSE FROM information_schema.TABLE_CONSTRAINTS tc "
      "JOIN information_schema.CHECK_CONSTRAINTS cc ON cc.CONSTRAINT_SCHEMA = tc.CONSTRAINT_SCHEMA AND "
      "cc.CONSTRAINT_NAME = tc.CONSTRAINT_NAME WHERE tc.TABLE_SCHEMA = DATABASE() AND tc.CONSTRAINT_TYPE = 'CHECK' "
      "AND tc.TABLE_NAME = " + CatalogueText(table->GetName()));
  const std::string quoted = "`" + column->GetName() + "`";
  std::vector<std::string> names;
  for (const auto& row : rows) {
    // A check is a candidate if its clause mentions the column in backticks. FindTextFrom counts
    // from 1, so 0 means not found.
    if (row.size() < 2 || FindTextFrom(quoted, row[1], 1) == 0) continue;
    // Checks that the model lists by name at table level are known and not the one sought, even if
    // they mention the column.
    bool named = false;
    for (int i = 0; i < table->TableConstraints.Count() && !named; ++i)
      named = SameText(table->TableConstraints.GetItem(i)->GetName(), row[0]);
    if (!named && std::find(names.begin(), names.end(), row[0]) == names.end()) names.push_back(row[0]);
  }
  // With no candidate or several, nothing is dropped and the caller gets false; picking one could
  // remove the wrong check.
  if (names.size() != 1) return false;
  // MariaDB keeps a check named after its column in the column's definition,
  // where only the column written again without it removes it.
  if (SameText(names.front(), column->GetName()) && Model != nullptr)
    if (auto* now = dynamic_cast<TVELAttribute*>(Model->FindMatching(column)))
      return ModifyColumn(*now);
  return DropByCatalogueName(constraint, settings->SQLDropCheckConstraint, names.front());
}

// Builds up to two statements, a rename and an ALTER SEQUENCE with just the changed properties. If
// the increment goes from 1 to 5 and the cache from blank to "0", the clauses are INCREMENT BY 5
// NOCACHE.
bool TMySQLRestructure::AlterSequenceStatements(TVELSequence& now, TVELSequence& old, TStringList& statements) {
  const std::string terminator = GetDatabaseSettings()->TERMINATOR;
  std::string name = Filler->FillSequence(old, "%seqname%");
  if (now.GetName() != old.GetName()) {
    const std::string renamed = Filler->FillSequence(now, "%seqname%");
    statements.push_back("RENAME TABLE " + name + " TO " + renamed + terminator);
    // The rename runs first, so the ALTER SEQUENCE after it has to use the new name.
    name = renamed;
  }
  std::string clauses;
  if (now.Increment != old.Increment) clauses += " INCREMENT BY " + std::to_string(now.Increment);
  // A bound that is now blank was removed and is written as NO MINVALUE or NO MAXVALUE. Blanks
  // around the values do not count as a change.
  const auto bound = [&](const std::string& a, const std::string& b, const char* word) {
    if (TrimView(a) == TrimView(b)) return;
    clauses += IsBlankText(a) ? std::string(" NO ") + word : std::string(" ") + word + " " + std::string(TrimView(a));
  };
  bound(now.MinValue, old.MinValue, "MINVALUE");
  bound(now.MaxValue, old.MaxValue, "MAXVALUE");
  if (now.Seed != old.Seed)
    clauses += " START WITH " + std::to_string(now.Seed) + " RESTART WITH " + std::to_string(now.Seed);
  // A cache of 0 is none; a cache left open is the server's 1000.
  const auto cache = [](const TVELSequence& sequence) -> std::string {
    const std::string_view size = TrimView(sequence.Cache);
    // Both sides are reduced to the clause they stand for and then compared, so a blank cache and
    // "1000" are equal and give no statement.
    if (SameText(TrimView(sequence.CacheCode), "NOCACHE") || size == "0") return "NOCACHE";
    return "CACHE " + std::string(size.empty() ? std::string_view("1000") : size);
  };
  if (cache(now) != cache(old)) clauses += " " + cache(now);
  // Compares meaning and not text: blank and NOCYCLE both count as no cycle, so going from one to
  // the other changes nothing.
  const auto cycles = [](const std::string& text) { return !IsBlankText(text) && !StartsWithText(TrimView(text), "NO"); };
  if (cycles(now.Cycle) != cycles(old.Cycle)) clauses += cycles(now.Cycle) ? " CYCLE" : " NOCYCLE";
  if (!clauses.empty()) statements.push_back("ALTER SEQUENCE " + name + clauses + terminator);
  return true;
}

// The server demands that an auto-increment column be part of a key, so it refuses to drop the
// primary key while the column counts. The column is first written again without the property; the
// result says whether that was done.
bool TMySQLRestructure::BeforeDropPrimaryKey(TVELEntity& table) {
  TVELAttribute* column = MySQLAutoIncrementColumn(table);
  if (column == nullptr) return false;
  // The flag is off only while ModifyColumn builds and runs its statement. The model itself must
  // keep it, because AfterAddPrimaryKey finds the column by it.
  TWithoutAutoNumber without(*column);
  WriteStepComment("Remove autoinc for PK drop");
  ModifyColumn(*column);
  return true;
}

bool TMySQLRestructure::DropPKConstraint(TVELConstraint& constraint) {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return false;
  return ExecuteStatement(Filler->FillConstraint(constraint, settings->SQLDropPKConstraint), &constraint);
}

bool TMySQLRestructure::ModifyColumnWithoutAutoIncrement(TVELAttribute& column) {
  if (!column.DataType->AutoNumber) return ModifyColumn(column);
  TWithoutAutoNumber without(column);
  return ModifyColumn(column);
}

// The counterpart of BeforeDropPrimaryKey: only once the key exists does the server accept
// AUTO_INCREMENT, so the column is written again now with its flag set.
void TMySQLRestructure::AfterAddPrimaryKey(TVELEntity& table) {
  if (TVELAttribute* column = MySQLAutoIncrementColumn(table)) ModifyColumn(*column);
}

// ---- connection

TMySQLConnection::TMySQLConnection() {
  // The component must be attached first, because CreateQuery builds a data set that asks this
  // connection for it.
  AttachComponent(std::make_shared<TMySQLComponent>());
  AttachRestructure(std::make_unique<TMySQLRestructure>(this));
  AttachQuery(CreateQuery());
}

void TMySQLConnection::Connect() {
  // Closes any earlier session, whose handle would be lost when the new one is stored. If the
  // connect then fails, the connection is left closed and does not fall back to the old session.
  Disconnect();
  OwnComponent().Handle = OpenMySQLSession({Parameters.GetValue("Host"), Parameters.GetValue("DatabaseName"),
                                         Parameters.GetValue("UserName"), Parameters.GetValue("Password"),
                                         MySQLPort(Parameters.GetValue("Port"))});
}

void TMySQLConnection::ConnectServer(TStringList& list) {
  // A session of its own, with no database selected, so the connection's current session is
  // neither needed nor disturbed. It is closed on success as well as on failure.
  MYSQL* handle = OpenMySQLSession({Parameters.GetValue("Host"), "", Parameters.GetValue("UserName"),
                                    Parameters.GetValue("Password"), MySQLPort(Parameters.GetValue("Port"))});
  MYSQL_RES* result = nullptr;
  if (mysql_query(handle, "SHOW DATABASES") != 0 || (result = mysql_store_result(handle)) == nullptr) {
    const std::string message = MySQLMessage(handle);
    mysql_close(handle);
    throw EVELError(message);
  }
  while (MYSQL_ROW row = mysql_fetch_row(result))
    if (row[0] != nullptr) list.push_back(std::string(row[0]));
  mysql_free_result(result);
  mysql_close(handle);
}

void TMySQLConnection::Disconnect() { OwnComponent().Close(); }

bool TMySQLConnection::IsConnected() { return OwnComponent().Connected(); }

st_mysql* TMySQLConnection::Session() { return OwnComponent().Session(); }

// Meant for commands that return no rows; a result would stay unread and block the next statement.
void TMySQLConnection::ExecCommand(const char* command) {
  MYSQL* handle = Session();
  if (mysql_query(handle, command) != 0) throw EVELError(MySQLMessage(handle));
}

void TMySQLConnection::StartTransaction() {
  // START TRANSACTION silently commits a transaction that is already open, so it is sent only when
  // the server's last reply reported none.
  if ((Session()->server_status & SERVER_STATUS_IN_TRANS) == 0) ExecCommand("START TRANSACTION");
}

void TMySQLConnection::Commit() {
  // Does nothing without a session or an open transaction. The latter happens after statements
  // such as ALTER TABLE, which commit on their own.
  if (IsConnected() && (OwnComponent().Handle->server_status & SERVER_STATUS_IN_TRANS) != 0) ExecCommand("COMMIT");
}

void TMySQLConnection::Rollback() {
  if (IsConnected() && (OwnComponent().Handle->server_status & SERVER_STATUS_IN_TRANS) != 0) ExecCommand("ROLLBACK");
}

std::unique_ptr<TDBQuery> TMySQLConnection::CreateQuery() {
  auto query = std::make_unique<TMySQLQuery>(this);
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

std::unique_ptr<TDBScript> TMySQLConnection::CreateScript() { return std::make_unique<TMySQLScript>(this); }

std::unique_ptr<TDBDataSet> TMySQLConnection::OpenTableData(std::string_view tableName) {
  auto dataSet = std::make_unique<TMySQLDataSet>(SharedComponent());
  // The name goes into the text as given, so one that needs quotes must arrive quoted. The data
  // set is returned without being run.
  dataSet->SetSQLText(Fmt("SELECT * FROM %s", tableName));
  return dataSet;
}

std::string TMySQLConnection::GetConnectionDescription() {
  return Parameters.GetValue("DatabaseName") + " on " + Parameters.GetValue("Host");
}

std::string TMySQLConnection::QuoteName(std::string_view name) { return QuoteSQLName(name, "`", "`"); }

std::string TMySQLConnection::QuoteValue(std::string_view value) {
  // The server reads a backslash in a literal as an escape: doubled, it is
  // the backslash itself, and no value can end its literal early.
  std::string doubled;
  for (char c : value) {
    doubled += c;
    // This must happen before the quoting: a value ending in a single backslash would otherwise
    // turn the closing quote into part of the text.
    if (c == '\\') doubled += c;
  }
  return QuoteSQLString(doubled);
}

void TMySQLConnection::GetTableNames(TStringList& list, bool) {
  std::unique_ptr<TDBQuery> query;
  // The full form adds a second column with the kind of each object, which separates tables from
  // views. If the server rejects it, the plain form is used, and with only one column every name
  // is taken.
  try {
    query = OpenCatalogue("show full tables");
  } catch (const EVELError&) {
    query = OpenCatalogue("show tables");
  }
  const auto& fields = query->Fields();
  for (query->First(); !query->Eof(); query->Next()) {
    if (fields.size() < 2)
      list.push_back(query->FieldAsString(fields[0].get()));
    else if (UpperCase(query->FieldAsString(fields[1].get())) == "BASE TABLE")
      list.push_back(query->FieldAsString(fields[0].get()));
  }
}

void TMySQLConnection::GetViewNames(TStringList& list, bool) {
  list.clear();
  const auto query = OpenCatalogue("show full tables");
  const auto& fields = query->Fields();
  for (query->First(); !query->Eof(); query->Next())
    if (fields.size() < 2 || UpperCase(query->FieldAsString(fields[1].get())) == "VIEW")
      list.push_back(query->FieldAsString(fields[0].get()));
}

void TMySQLConnection::GetProcedureNames(TStringList& list, bool) {
  list.clear();
  // The query does not filter by routine type, so stored functions are listed along with
  // procedures.
  const auto query = OpenCatalogue(
      "SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_NAME");
  for (query->First(); !query->Eof(); query->Next()) list.push_back(query->FieldAsString(query->Fields()[0].get()));
}
