#include "drivers/postgresql/zPostgreSQLDriver.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDDLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zNameLength.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// Type oids of the built-in types whose values are not read as text.
constexpr Oid kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26,
              kFloat4Oid = 700, kFloat8Oid = 701, kTextOid = 25;

const char* const kCaseSensitiveNote = ". Please note that the database name is CaSe Sensitive.";

// libpq's messages are UTF-8 and end with a line break.
std::string ServerMessage(const char* utf8) {
  return std::string(TrimTrailingBlanksAndBreaks(utf8 ? utf8 : ""));
}

// libpq does not echo a password, but a message built from connection
// details must never carry one even if a future client version did.
std::string WithoutSecret(std::string message, const std::string& secret) {
  if (secret.empty()) return message;
  std::size_t pos;
  while ((pos = message.find(secret)) != std::string::npos) message.replace(pos, secret.size(), "***");
  return message;
}

// NOTICE lines (a DROP ... IF EXISTS that found nothing) would otherwise go
// to stderr of the whole program.
void IgnoreNotice(void*, const char*) {}

struct TConnectOptions {
  std::string Host, Port, Database, User, Password;
};

// Connects with every value taken as given: expand_dbname 0 keeps a database
// name holding "host=..." a plain name rather than a connection string.
PGconn* OpenSession(const TConnectOptions& o) {
  const std::string host = std::string(o.Host), database = std::string(o.Database),
                    user = std::string(o.User), password = std::string(o.Password);
  std::vector<const char*> keys, values;
  auto put = [&](const char* key, const std::string& value) {
    if (value.empty()) return;  // libpq's defaults stand for what is not given
    keys.push_back(key);
    values.push_back(value.c_str());
  };
  put("host", host);
  put("port", o.Port);
  put("dbname", database);
  put("user", user);
  put("password", password);
  static const std::string kEncoding = "UTF8";
  put("client_encoding", kEncoding);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (!conn) throw EVELError("Out of memory while connecting to PostgreSQL.");
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string message = WithoutSecret(ServerMessage(PQerrorMessage(conn)), o.Password);
    PQfinish(conn);
    throw EVELError(message);
  }
  PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
  // Doubles are read back from their text: with any positive setting the
  // server writes the shortest text that gives the same double, whatever its
  // own default is. A SET rather than a startup option, which connection
  // poolers may refuse.
  PGresult* set = PQexec(conn, "SET extra_float_digits = 3");
  const bool done = PQresultStatus(set) == PGRES_COMMAND_OK;
  const std::string message = done ? std::string() : ServerMessage(PQerrorMessage(conn));
  PQclear(set);
  if (!done) {
    PQfinish(conn);
    throw EVELError(message);
  }
  return conn;
}

struct TResultGuard {
  PGresult* Result;
  ~TResultGuard() { PQclear(Result); }
};

// Raises the server's message for a failed result and leaves the session
// ready for the next statement.
void CheckResult(PGconn* conn, PGresult* result) {
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return;
  if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
    // COPY to or from the client has no data source here: end it so the
    // session is usable again.
    if (status == PGRES_COPY_IN) PQputCopyEnd(conn, "COPY from the client is not supported");
    char* buffer = nullptr;
    if (status == PGRES_COPY_OUT)
      while (PQgetCopyData(conn, &buffer, 0) > 0) PQfreemem(buffer);
    while (PGresult* r = PQgetResult(conn)) PQclear(r);
    throw EVELError("COPY to or from the client cannot run through this connection.");
  }
  throw EVELError(ServerMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)));
}

TDBFieldType FieldTypeOf(Oid type) {
  switch (type) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
      return TDBFieldType::Integer;
    case kFloat4Oid:
    case kFloat8Oid:
      return TDBFieldType::Float;
    case kByteaOid:
      return TDBFieldType::Blob;
    case kTextOid:
      return TDBFieldType::Memo;
    default:
      return TDBFieldType::String;
  }
}

TDBValue FieldValue(const PGresult* result, int row, int column, TDBFieldType type) {
  if (PQgetisnull(result, row, column)) return {};
  const char* text = PQgetvalue(result, row, column);
  switch (type) {
    case TDBFieldType::Integer: {
      int64_t value = 0;
      if (TryStrToInt64(text, value)) return TDBValue(value);
      return TDBValue(std::string(text));  // an oid past the signed range stays readable as text
    }
    case TDBFieldType::Float: {
      char* end = nullptr;
      const double value = std::strtod(text, &end);
      if (end && *end == '\0') return TDBValue(value);
      return TDBValue(std::string(text));  // NaN, Infinity
    }
    case TDBFieldType::Blob: {
      size_t length = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
      if (!bytes) throw EVELError("Out of memory while reading a bytea value.");
      TDBBytes out{std::string(reinterpret_cast<const char*>(bytes), length)};
      PQfreemem(bytes);
      return TDBValue(std::move(out));
    }
    default:
      return TDBValue(std::string(text));
  }
}

}  // namespace

int PostgreSQLPort(std::string_view text) {
  int32_t port = 0;
  return TryStrToInt(text, port) ? port : 5432;
}

std::string NumberSQLParams(std::string_view sql, const TDBParams& params) {
  return ReplaceSQLParamRefs(sql, [&](const TSQLParamRef& ref) {
    int number = 0;
    for (int i = 0; i < params.Count() && number == 0; ++i)
      if (SameText(params.Items(i)->Name, ref.Name)) number = i + 1;
    return "$" + std::to_string(number);
  });
}

std::string PostgreSQLFloatText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

// ---- component

TPostgreSQLComponent::~TPostgreSQLComponent() { Close(); }

void TPostgreSQLComponent::Close() {
  if (Handle) PQfinish(Handle);
  Handle = nullptr;
}

bool TPostgreSQLComponent::Connected() const { return Handle && PQstatus(Handle) == CONNECTION_OK; }

pg_conn* TPostgreSQLComponent::Session() const {
  if (!Connected()) throw EVELError("Not connected to a PostgreSQL database.");
  return Handle;
}

// ---- dataset

void TPostgreSQLDataSet::Run(bool oneStatement) {
  PGconn* conn = component_->Session();
  const std::string sql = SQLText();
  TDBParams& params = Params();

  PGresult* result = nullptr;
  if (!params.AnyBound()) {
    // The extended protocol takes one statement; the simple one a script.
    const std::string text = std::string(sql);
    result = oneStatement ? PQexecParams(conn, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                          : PQexec(conn, text.c_str());
  } else {
    const std::string numbered = NumberSQLParams(sql, params);

    // Bytes go as binary bytea; everything else as text of a type the server
    // infers from where the parameter stands.
    const int count = params.Count();
    std::vector<std::string> texts(static_cast<std::size_t>(count));
    std::vector<const char*> values(static_cast<std::size_t>(count), nullptr);
    std::vector<int> lengths(static_cast<std::size_t>(count), 0), formats(static_cast<std::size_t>(count), 0);
    std::vector<Oid> types(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const TDBValue& value = params.Items(i)->Value;
      if (value.IsNull()) continue;
      if (value.IsBytes()) {
        texts[k] = value.AsString();
        types[k] = kByteaOid;
        formats[k] = 1;
      } else if (value.IsFloat()) {
        texts[k] = PostgreSQLFloatText(value.AsFloat());
      } else {
        texts[k] = value.IsText() ? std::string(value.AsString()) : value.AsString();
      }
      values[k] = texts[k].data();
      lengths[k] = static_cast<int>(texts[k].size());
    }
    result = PQexecParams(conn, std::string(numbered).c_str(), count, types.data(), values.data(), lengths.data(),
                          formats.data(), 0);
  }
  TResultGuard guard{result};
  CheckResult(conn, result);

  if (PQresultStatus(result) == PGRES_TUPLES_OK) {
    const int columns = PQnfields(result), rows = PQntuples(result);
    std::vector<TDBFieldDef> defs;
    std::vector<TDBFieldType> types;
    for (int c = 0; c < columns; ++c) {
      types.push_back(FieldTypeOf(PQftype(result, c)));
      defs.push_back({std::string(PQfname(result, c)), types.back()});
    }
    std::vector<TDBRow> data;
    data.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      TDBRow row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(FieldValue(result, r, c, types[static_cast<std::size_t>(c)]));
      data.push_back(std::move(row));
    }
    SetResult(std::move(defs), std::move(data));
  }
  int64_t affected = 0;
  TryStrToInt64(PQcmdTuples(result), affected);
  SetRowsAffected(affected);
}

// ---- query

TPostgreSQLQuery::TPostgreSQLQuery(TPostgreSQLConnection* connection) : TDBParamsQuery(connection), pg_(connection) {
  CreateDataSet();
}

void TPostgreSQLQuery::CreateDataSet() { DataSet = std::make_unique<TPostgreSQLDataSet>(pg_->SharedComponent()); }

std::string TPostgreSQLQuery::GetParamReference(std::string_view columnName, std::string_view dataTypeName) {
  const std::string reference = TDBParamsQuery::GetParamReference(columnName, dataTypeName);
  if (dataTypeName == "TSQUERY") return "to_tsquery(" + reference + ")";
  return reference;
}

// ---- script

namespace {

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The "$$" or "$tag$" opening a dollar-quoted body at i; empty when the "$"
// opens none ("$1" is a parameter, "a$b" part of a name).
std::string_view DollarTagAt(std::string_view s, std::size_t i) {
  if (i > 0 && IsIdentChar(s[i - 1])) return {};
  std::size_t j = i + 1;
  if (j < s.size() && s[j] >= '0' && s[j] <= '9') return {};
  while (j < s.size() && IsIdentChar(s[j])) ++j;
  if (j < s.size() && s[j] == '$') return s.substr(i, j - i + 1);
  return {};
}

std::size_t SkipPast(std::string_view s, std::size_t from, std::string_view close) {
  const std::size_t at = s.find(close, from);
  return at == std::string_view::npos ? s.size() : at + close.size();
}

// The mark a set-aside body leaves: a byte no script holds between two
// others, around the body's number.
constexpr char kSetAsideMark = '\x01';

// Where each closed dollar-quoted body (tags included) stands, as offset and
// length; literals, quoted names and comments are passed over, so a "$$"
// inside them opens nothing. A text that holds the mark byte itself has none
// set aside.
std::vector<std::pair<std::size_t, std::size_t>> DollarBodySpans(std::string_view s) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  if (s.find('$') == std::string_view::npos || s.find(kSetAsideMark) != std::string_view::npos) return spans;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      i = SkipPast(s, i + 1, std::string_view(&s[i], 1));
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      i = s.find_first_of("\r\n", i);
      if (i == std::string_view::npos) i = s.size();
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i = SkipPast(s, i + 2, "*/");
    } else if (c == '$') {
      const std::string_view tag = DollarTagAt(s, i);
      const std::size_t close = tag.empty() ? std::string_view::npos : s.find(tag, i + tag.size());
      if (close == std::string_view::npos) {
        ++i;
        continue;
      }
      const std::size_t end = close + tag.size();
      spans.emplace_back(i, end - i);
      i = end;
    } else {
      ++i;
    }
  }
  return spans;
}

// The text with each body of spans replaced by its mark, the bodies added to
// bodies in order.
std::string WithDollarBodiesSetAside(std::string_view s, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                                     TStringList& bodies) {
  std::string out;
  out.reserve(s.size());
  std::size_t copied = 0;
  for (const auto& [at, length] : spans) {
    out.append(s.substr(copied, at - copied));
    out += kSetAsideMark + std::to_string(bodies.size()) + kSetAsideMark;
    bodies.emplace_back(s.substr(at, length));
    copied = at + length;
  }
  out.append(s.substr(copied));
  return out;
}

std::string WithDollarBodiesBack(std::string_view s, const TStringList& bodies) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t mark = s.find(kSetAsideMark, i);
    const std::size_t close = mark == std::string_view::npos ? mark : s.find(kSetAsideMark, mark + 1);
    if (close == std::string_view::npos) break;
    out.append(s.substr(i, mark - i));
    const std::size_t n = std::strtoul(std::string(s.substr(mark + 1, close - mark - 1)).c_str(), nullptr, 10);
    if (n < bodies.size()) out += bodies[n];
    i = close + 1;
  }
  out.append(s.substr(i));
  return out;
}

// Where the literal, quoted name or comment that opens at i ends; i itself
// where none opens there. A doubled quote closes and reopens: the same
// literal either way.
std::size_t PastQuotedOrComment(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c == '\'' || c == '"') return SkipPast(s, i + 1, std::string_view(&s[i], 1));
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') return SkipPast(s, i, "\n");
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') return SkipPast(s, i + 2, "*/");
  return i;
}

// COPY ... FROM stdin, pg_dump's statement whose rows follow it.
bool CopiesFromClient(std::string_view statement) {
  statement = TrimView(statement);
  if (!StartsWithText(statement, "COPY") || statement.size() < 5 || static_cast<unsigned char>(statement[4]) > ' ')
    return false;
  std::string upper = UpperCase(statement);
  for (char& c : upper)
    if (static_cast<unsigned char>(c) <= ' ') c = ' ';
  for (std::size_t from = upper.find(" FROM "); from != std::string::npos; from = upper.find(" FROM ", from + 1)) {
    std::size_t at = from + 6;
    while (at < upper.size() && upper[at] == ' ') ++at;
    if (upper.compare(at, 5, "STDIN") == 0 && (at + 5 == upper.size() || !IsIdentChar(upper[at + 5]))) return true;
  }
  return false;
}

// The rows after COPY ... FROM stdin, up to the line "\.", are data: quotes,
// semicolons and words such as CREATE in them mean nothing to SQL. They
// leave the text; the statement stays, and is skipped as data.
std::optional<std::string> WithoutCopyData(const std::string& text) {
  if (FindTextFrom("stdin", text, 1) == 0) return std::nullopt;
  const std::string_view s = text;
  std::string out;
  std::size_t kept = 0, start = 0, i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (const std::size_t past = PastQuotedOrComment(s, i); past != i) {
      i = past;
    } else if (c == '$') {
      const std::string_view tag = DollarTagAt(s, i);
      i = tag.empty() ? i + 1 : SkipPast(s, i + tag.size(), tag);
    } else if (c == ';') {
      const bool copy = CopiesFromClient(s.substr(start, i - start));
      start = ++i;
      if (!copy) continue;
      const std::size_t lineEnd = s.find('\n', i);
      if (lineEnd == std::string_view::npos) break;
      std::size_t next = lineEnd + 1;
      while (next < s.size()) {
        const std::size_t end = std::min(s.find('\n', next), s.size());
        const std::string_view line = TrimView(s.substr(next, end - next));
        next = end < s.size() ? end + 1 : end;
        if (line == "\\.") break;
      }
      out.append(s.substr(kept, lineEnd + 1 - kept));
      kept = start = i = next;
    } else {
      ++i;
    }
  }
  if (kept == 0) return std::nullopt;
  out.append(s.substr(kept));
  return out;
}

// COMMENT ON ... IS $$text$$: the dollar quotes are only quotes, and the
// text in them may hold a lone apostrophe. Each such comment becomes the
// plain literal it stands for, as the server keeps it; a routine's body
// stays as it is.
std::optional<std::string> WithCommentsQuotedPlainly(const std::string& text) {
  const auto spans = DollarBodySpans(text);
  if (spans.empty()) return std::nullopt;
  std::string out;
  std::size_t kept = 0;
  for (const auto& [at, length] : spans) {
    std::size_t before = at;
    while (before > 0 && static_cast<unsigned char>(text[before - 1]) <= ' ') --before;
    if (before < 2 || !SameText(std::string_view(text).substr(before - 2, 2), "IS") ||
        (before > 2 && IsIdentChar(text[before - 3])))
      continue;
    const std::string_view tag = DollarTagAt(text, at);
    const std::string_view inner = std::string_view(text).substr(at + tag.size(), length - 2 * tag.size());
    out.append(text, kept, at - kept);
    out += '\'';
    for (const char c : inner) out += c == '\'' ? std::string("''") : std::string(1, c);
    out += '\'';
    kept = at + length;
  }
  if (kept == 0) return std::nullopt;
  out.append(text, kept);
  return out;
}

}  // namespace

void TPostgreSQLScript::RememberAsWritten(std::string_view text) {
  bodiesAsWritten_.clear();
  for (const auto& [at, length] : DollarBodySpans(text)) {
    const std::string_view body = text.substr(at, length);
    std::string prepared = PreparedLiteral(body);
    if (prepared != body) bodiesAsWritten_.emplace(std::move(prepared), std::string(body));
  }
}

void TPostgreSQLScript::PreprocessScript() {
  // Only "--" and "/* */" open comments here: "#", "#>", "#>>" and "#-" are
  // operators, and "{" opens no block.
  TSQLCommentSyntax syntax;
  syntax.BraceBlocks = false;
  syntax.HashLineComments = false;
  syntax.SlashLineComments = false;
  // A dollar-quoted body is a literal the comment scanner does not know: a
  // "--" inside one is the routine's own comment. Each body stands aside
  // while the comments around it go, and comes back byte for byte.
  // Most scripts hold no such body: their text goes to the scanner as it is,
  // without a copy of the whole script.
  if (std::optional<std::string> rowless = WithoutCopyData(WorkTextAsText())) TakeWorkText(std::move(*rowless));
  if (std::optional<std::string> plain = WithCommentsQuotedPlainly(WorkTextAsText())) TakeWorkText(std::move(*plain));
  TStringList dollarBodies;
  const auto spans = DollarBodySpans(WorkTextAsText());
  std::string text =
      spans.empty() ? StripSQLComments(WorkTextAsText(), "'", "'", "'", syntax)
                    : StripSQLComments(WithDollarBodiesSetAside(WorkTextAsText(), spans, dollarBodies), "'", "'", "'",
                                       syntax);
  // Function bodies keep their quotes and semicolons: each one, markers
  // included, becomes a strings-table entry before the literals are cut. A
  // body written with tabs or other line breaks than CR LF goes there as it
  // was written, whatever its tag.
  TStringList bodies;
  if (!bodiesAsWritten_.empty())
    for (std::string& body : dollarBodies)
      if (const auto written = bodiesAsWritten_.find(body); written != bodiesAsWritten_.end()) {
        body = "%s" + std::to_string(StringsTable.size() + bodies.size()) + "%";
        bodies.push_back(ReplaceAllIgnoringCase(written->second, "\r\n", "#13#10"));
      }
  bodiesAsWritten_.clear();
  if (!dollarBodies.empty()) text = WithDollarBodiesBack(text, dollarBodies);

  static const std::string kMarker = "$BODY$";
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = text.find(kMarker, from);
    if (open == std::string::npos) break;
    const std::size_t close = text.find(kMarker, open + kMarker.size());
    if (close == std::string::npos) break;
    std::string inner = text.substr(open + kMarker.size(), close - open - kMarker.size());
    std::string escaped;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == '\r' && i + 1 < inner.size() && inner[i + 1] == '\n') {
        escaped += "#13#10";
        ++i;
      } else {
        escaped += inner[i];
      }
    }
    const std::string placeholder = "%s" + std::to_string(StringsTable.size() + bodies.size()) + "%";
    bodies.push_back(kMarker + escaped + kMarker);
    text.replace(open, close + kMarker.size() - open, placeholder);
    from = open + placeholder.size();
  }
  // The comment removal gave CR LF text and a body's line breaks went with
  // it: the text needs no second normalisation.
  TakeWorkText(std::move(text));
  StringsTable.insert(StringsTable.end(), bodies.begin(), bodies.end());
}

namespace {

// The characters at which the statement split may act: quotes, comment
// openers, dollar quotes and the terminator. Every other one is passed over.
constexpr auto kSplitStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : std::string_view("'\"-/$;")) stops[c] = true;
  return stops;
}();

}  // namespace

void TPostgreSQLScript::SplitStatements() {
  const std::string& text = WorkTextAsText();
  const std::string_view s = text;
  std::size_t start = 0, i = 0;
  auto emit = [&](std::size_t end) {
    std::string statement = TrimBlanksAndBreaks(s.substr(start, end - start));
    if (!statement.empty()) Statements.push_back(std::make_unique<TVELStatement>(std::move(statement)));
  };
  const std::size_t n = s.size();
  while (i < n) {
    while (i < n && !kSplitStops[static_cast<unsigned char>(s[i])]) ++i;
    if (i >= n) break;
    const char c = s[i];
    if (const std::size_t past = PastQuotedOrComment(s, i); past != i) {
      i = past;
    } else if (c == '$') {
      const std::string_view tag = DollarTagAt(s, i);
      if (!tag.empty() && s.find(tag, i + tag.size()) == std::string_view::npos && OnProgress) {
        // The server would refuse the script; the import keeps what it can
        // and says where the text stopped being statements.
        std::string head = TrimBlanksAndBreaks(s.substr(start, i + tag.size() - start));
        if (head.size() > 80) head = "..." + std::string(Utf8TailChars(head, 60));
        OnProgress(this, TVELMessageKind::Warning,
                   Fmt("The dollar quote %s in \"%s\" is never closed: the rest of the script is read as its "
                       "body.",
                       std::string(tag), head),
                   nullptr);
      }
      i = tag.empty() ? i + 1 : SkipPast(s, i + tag.size(), tag);
    } else if (c == ';') {
      emit(i);
      start = ++i;
    } else {
      ++i;
    }
  }
  emit(s.size());
}

// ---- connection

TPostgreSQLConnection::TPostgreSQLConnection() {
  AttachComponent(std::make_shared<TPostgreSQLComponent>());
  AttachRestructure(std::make_unique<TPostgreSQLRestructure>(this));
  AttachQuery(CreateQuery());
  ExcludedSchemas.push_back("pg_catalog");
  ExcludedSchemas.push_back("information_schema");
}

void TPostgreSQLConnection::Connect() {
  Disconnect();
  const TConnectOptions options{Parameters.GetValue("Host"),
                                std::to_string(PostgreSQLPort(Parameters.GetValue("Port"))),
                                Parameters.GetValue("DatabaseName"), Parameters.GetValue("UserName"),
                                Parameters.GetValue("Password")};
  try {
    OwnComponent().Handle = OpenSession(options);
  } catch (const EVELError& e) {
    throw EVELError(std::string(e.what()) + kCaseSensitiveNote);
  }
}

void TPostgreSQLConnection::ConnectServer(TStringList& list) {
  const TConnectOptions options{Parameters.GetValue("Host"),
                                std::to_string(PostgreSQLPort(Parameters.GetValue("Port"))), "postgres",
                                Parameters.GetValue("UserName"), Parameters.GetValue("Password")};
  PGconn* conn = OpenSession(options);
  PGresult* result =
      PQexec(conn, "SELECT datname FROM pg_catalog.pg_database WHERE datallowconn AND NOT datistemplate "
                   "ORDER BY datname");
  try {
    CheckResult(conn, result);
  } catch (...) {
    PQclear(result);
    PQfinish(conn);
    throw;
  }
  for (int r = 0; r < PQntuples(result); ++r) list.push_back(std::string(PQgetvalue(result, r, 0)));
  PQclear(result);
  PQfinish(conn);
}

void TPostgreSQLConnection::Disconnect() { OwnComponent().Close(); }

bool TPostgreSQLConnection::IsConnected() { return OwnComponent().Connected(); }

pg_conn* TPostgreSQLConnection::Session() { return OwnComponent().Session(); }

void TPostgreSQLConnection::ExecCommand(const char* command) {
  PGconn* conn = Session();
  TResultGuard guard{PQexec(conn, command)};
  CheckResult(conn, guard.Result);
}

void TPostgreSQLConnection::StartTransaction() {
  if (PQtransactionStatus(Session()) == PQTRANS_IDLE) ExecCommand("BEGIN");
}

// A lost session has no transaction left: ending one then does nothing, so
// a rollback in a failure path cannot hide the failure.
bool TPostgreSQLConnection::InTransaction() {
  if (!IsConnected()) return false;
  const PGTransactionStatusType status = PQtransactionStatus(OwnComponent().Handle);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void TPostgreSQLConnection::Commit() {
  if (InTransaction()) ExecCommand("COMMIT");
}

void TPostgreSQLConnection::Rollback() {
  if (InTransaction()) ExecCommand("ROLLBACK");
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::CreateQuery() {
  auto query = std::make_unique<TPostgreSQLQuery>(this);
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

std::unique_ptr<TDBScript> TPostgreSQLConnection::CreateScript() {
  return std::make_unique<TPostgreSQLScript>(this);
}

std::unique_ptr<TDBDataSet> TPostgreSQLConnection::OpenTableData(std::string_view tableName) {
  auto dataSet = std::make_unique<TPostgreSQLDataSet>(SharedComponent());
  dataSet->SetSQLText(Fmt("SELECT * FROM %s", tableName));
  return dataSet;
}

std::string TPostgreSQLConnection::GetConnectionDescription() {
  return Parameters.GetValue("DatabaseName") + " on " + Parameters.GetValue("Host");
}

// ---------------------------------------------------------------- restructure

template <class TMake>
bool TPostgreSQLRestructure::UnderSearchPath(const std::string& path, TVELDatabaseObject& object, TMake make) {
  const TVELDatabaseSettings* target = GetDatabaseSettings();
  if (target == nullptr || IsBlankText(path)) return make();
  if (!ExecuteStatement("SET search_path TO " + path + target->TERMINATOR, &object)) return false;
  const bool made = make();
  ExecuteStatement("RESET search_path" + target->TERMINATOR, &object);
  return made;
}

bool TPostgreSQLRestructure::CreateProcedure(TVELProcedure& procedure) {
  const TVELDatabaseSettings* target = GetDatabaseSettings();
  std::string path = procedure.ExtraProps.GetValue("ep_searchpath");
  if (path.empty() && target != nullptr && !IsBlankText(procedure.Schema) &&
      !SameText(procedure.Schema, target->defaultschema)) {
    path = target->QuoteDDLName(procedure.Schema);
    if (!IsBlankText(target->defaultschema)) path += ", " + target->QuoteDDLName(target->defaultschema);
  }
  return UnderSearchPath(path, procedure, [&] { return TDBRestructure::CreateProcedure(procedure); });
}

bool TPostgreSQLRestructure::CreateTable(TVELEntity& table) {
  if (!TDBRestructure::CreateTable(table)) return false;
  const TVELDatabaseSettings* target = GetDatabaseSettings();
  if (target == nullptr) return true;
  // The key and the checks the table's statement wrote stand now.
  for (TVELConstraint* constraint : table.GetAllConstraints())
    if (constraint->Kind != TVELConstraintKind::ForeignKey && constraint->GenerationState == 2)
      CommentOnConstraint(*constraint);
  for (TVELAttribute* column : table.Attributes) {
    const auto* sequence = dynamic_cast<const TVELSequence*>(column->GetSequence());
    if (sequence == nullptr || sequence->ExtraProps.GetValue("ep_ownedby") != "1") continue;
    ExecuteStatement("ALTER SEQUENCE " + column->GetSequenceQuotedQualifiedName() + " OWNED BY " +
                         table.GetQuotedQualifiedName() + "." + column->GetQuotedName() + target->TERMINATOR,
                     &table);
  }
  return true;
}

bool TPostgreSQLRestructure::CommentOnIndex(const TVELEntity* table, const std::string& quotedIndex,
                                            const std::string& comment, TVELNamedObject& object) {
  const TVELDatabaseSettings* target = GetDatabaseSettings();
  if (comment.empty() || table == nullptr || target == nullptr) return true;
  // An index lives in its table's schema, which the search path need not hold.
  return ExecuteStatement("COMMENT ON INDEX " +
                              (table->Schema.empty() ? std::string() : target->QuoteDDLName(table->Schema) + ".") +
                              quotedIndex + " IS " + QuoteSQLString(comment) + target->TERMINATOR,
                          &object);
}

bool TPostgreSQLRestructure::AddUniqueConstraint(TVELConstraint& constraint) {
  if (!Commented(TDBRestructure::AddUniqueConstraint(constraint), constraint)) return false;
  // A key without a name has one the server chose, which the comment came with.
  return IsBlankText(constraint.GetName()) ||
         CommentOnIndex(constraint.GetEntity(), constraint.GetQuotedName(),
                        constraint.ExtraProps.GetValue("ep_indexcomment"), constraint);
}

bool TPostgreSQLRestructure::CreateIndex(TVELIndex& index) {
  if (!TDBRestructure::CreateIndex(index)) return false;
  const TVELDatabaseSettings* target = GetDatabaseSettings();
  const auto* table = dynamic_cast<const TVELEntity*>(index.Owner);
  if (target == nullptr || table == nullptr) return true;
  if (!CommentOnIndex(table, index.GetQuotedName(), index.Comment, index)) return false;
  if (index.ExtraProps.GetValue("ep_clustered") != "1") return true;
  return ExecuteStatement("ALTER TABLE " + table->GetQuotedQualifiedName() + " CLUSTER ON " + index.GetQuotedName() +
                              target->TERMINATOR,
                          &index);
}

void TPostgreSQLRestructure::CommentOnConstraint(TVELConstraint& constraint) {
  const TVELDatabaseSettings* target = GetDatabaseSettings();
  const TVELEntity* table = constraint.GetEntity();
  if (target == nullptr || table == nullptr || IsBlankText(constraint.Comment)) return;
  std::string name = constraint.GetName();
  // A column's check is written without a name: the server's is the one.
  if (name.empty() && constraint.Kind == TVELConstraintKind::Check)
    name = ServerCheckName(table->GetName(), SoleColumnRead(*table, constraint.Value));
  if (name.empty()) return;
  ExecuteStatement("COMMENT ON CONSTRAINT " + target->QuoteDDLName(name) + " ON " + table->GetQuotedQualifiedName() +
                       " IS " + QuoteSQLLiteral(*target, TrimView(constraint.Comment), true) + target->TERMINATOR,
                   &constraint);
}

bool TPostgreSQLRestructure::Commented(bool made, TVELConstraint& constraint) {
  if (made) CommentOnConstraint(constraint);
  return made;
}

bool TPostgreSQLRestructure::AddPKConstraint(TVELConstraint& constraint) {
  return Commented(TDBRestructure::AddPKConstraint(constraint), constraint);
}
bool TPostgreSQLRestructure::AddFKConstraint(TVELConstraint& constraint) {
  return Commented(TDBRestructure::AddFKConstraint(constraint), constraint);
}
bool TPostgreSQLRestructure::AddCheckConstraint(TVELConstraint& constraint) {
  return Commented(TDBRestructure::AddCheckConstraint(constraint), constraint);
}

bool TPostgreSQLRestructure::CreateView(TVELView& view) {
  return UnderSearchPath(view.ExtraProps.GetValue("ep_searchpath"), view,
                         [&] { return TDBRestructure::CreateView(view); });
}

bool TPostgreSQLRestructure::CreateTrigger(TVELTrigger& trigger) {
  return UnderSearchPath(trigger.ExtraProps.GetValue("ep_searchpath"), trigger,
                         [&] { return TDBRestructure::CreateTrigger(trigger); });
}

bool TPostgreSQLRestructure::CreateDomain(TVELDomain& domain) {
  return UnderSearchPath(domain.ExtraProps.GetValue("ep_searchpath"), domain,
                         [&] { return TDBRestructure::CreateDomain(domain); });
}

namespace {

bool IsWordStart(unsigned char c) { return std::isalpha(c) != 0 || c == '_' || c >= 0x80; }
bool IsWordPart(unsigned char c) { return IsWordStart(c) || std::isdigit(c) != 0 || c == '$'; }

// The columns of the table the expression names, each once: quoted names
// exactly, bare words folded to lower case as the server folds them;
// literals are skipped.
std::vector<const TVELAttribute*> ColumnsRead(const TVELEntity& table, std::string_view expression) {
  std::vector<const TVELAttribute*> found;
  const auto note = [&](const std::string& name) {
    for (int i = 0; i < table.Attributes.Count(); ++i) {
      const auto* column = table.Attributes.GetItem(i);
      if (column->GetName() == name && std::find(found.begin(), found.end(), column) == found.end())
        found.push_back(column);
    }
  };
  for (std::size_t i = 0; i < expression.size();) {
    const unsigned char c = static_cast<unsigned char>(expression[i]);
    if (c == '\'' || c == '"') {
      std::string text;
      for (++i; i < expression.size(); ++i) {
        if (expression[i] == static_cast<char>(c)) {
          if (i + 1 < expression.size() && expression[i + 1] == static_cast<char>(c)) {
            text += expression[++i];
            continue;
          }
          break;
        }
        text += expression[i];
      }
      ++i;
      if (c == '"') note(text);
    } else if (IsWordStart(c)) {
      std::string word;
      for (; i < expression.size() && IsWordPart(static_cast<unsigned char>(expression[i])); ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(expression[i])));
      note(word);
    } else if (std::isdigit(c) != 0) {
      while (i < expression.size() && IsWordPart(static_cast<unsigned char>(expression[i]))) ++i;
    } else {
      ++i;
    }
  }
  return found;
}

// Stands for the server's name while the filler fills the template; the
// filler keeps its own marks in other control characters.
const char kNameMark[] = "\x1F" "checkname" "\x1F";

}  // namespace

std::string ServerCheckName(std::string_view table, std::string_view column) {
  return ServerObjectName(table, column, "check");
}

std::string ServerKeyName(std::string_view table) { return ServerObjectName(table, "", "pkey"); }

std::string SoleColumnRead(const TVELEntity& table, std::string_view expression) {
  const std::vector<const TVELAttribute*> read = ColumnsRead(table, expression);
  return read.size() == 1 ? read.front()->GetName() : std::string();
}

bool TPostgreSQLRestructure::DropCheckConstraint(TVELConstraint& constraint) {
  if (!IsBlankText(constraint.GetName())) return TDBRestructure::DropCheckConstraint(constraint);
  const TVELEntity* table = constraint.GetEntity();
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (table == nullptr || settings == nullptr || rebuilding_ || OldModel == nullptr || Model == nullptr ||
      Model->FindMatching(table) == nullptr)
    return false;
  // The definition's statement, with the server's name where the model's
  // would stand.
  const std::string placeholder = "%quotedsimpleconstraintname%";
  if (FindTextFrom(placeholder, settings->SQLDropCheckConstraint, 1) == 0) return false;
  const std::string name = ServerCheckName(table->GetName(), SoleColumnRead(*table, constraint.Value));
  const std::string text = Filler->FillConstraint(
      constraint, ReplaceAllIgnoringCase(settings->SQLDropCheckConstraint, placeholder, kNameMark));
  return ExecuteStatement(ReplaceAllIgnoringCase(text, kNameMark, settings->QuoteDDLName(name)), &constraint);
}

bool TPostgreSQLRestructure::DropPKConstraint(TVELConstraint& constraint) {
  if (!IsBlankText(constraint.GetName())) return TDBRestructure::DropPKConstraint(constraint);
  const TVELEntity* table = constraint.GetEntity();
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (table == nullptr || settings == nullptr || rebuilding_ || OldModel == nullptr) return false;
  const std::string placeholder = "%quotedsimpleconstraintname%";
  if (FindTextFrom(placeholder, settings->SQLDropPKConstraint, 1) == 0) return false;
  const std::string text = Filler->FillConstraint(
      constraint, ReplaceAllIgnoringCase(settings->SQLDropPKConstraint, placeholder, kNameMark));
  return ExecuteStatement(
      ReplaceAllIgnoringCase(text, kNameMark, settings->QuoteDDLName(ServerKeyName(table->GetName()))), &constraint);
}

bool TPostgreSQLRestructure::RenameTable(TVELEntity& table) {
  if (!TDBRestructure::RenameTable(table)) return false;
  auto* old = OldModel != nullptr ? dynamic_cast<TVELEntity*>(OldModel->FindMatching(&table)) : nullptr;
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (old == nullptr || settings == nullptr) return true;
  // A rebuilt copy holds the new table's column checks (its other checks are
  // added after the rename); a renamed table the old checks this run kept.
  TVELEntity& holder = rebuilding_ ? table : *old;
  const std::string prefix = Filler->FillTable(table, "ALTER TABLE %tablename% RENAME CONSTRAINT ");
  for (TVELConstraint* check : holder.GetAllConstraints()) {
    if (check->Kind != TVELConstraintKind::Check || !IsBlankText(check->GetName())) continue;
    if (rebuilding_ ? check->Level != TVELConstraintLevel::ColumnConstraint : check->GenerationState == 1)
      continue;
    // The old-name placeholders name the copy in a rebuild, and so does the
    // old table's name here.
    const std::string column = SoleColumnRead(holder, check->Value);
    const std::string from = ServerCheckName(old->GetName(), column);
    const std::string to = ServerCheckName(table.GetName(), column);
    if (from == to) continue;
    const std::string statement =
        prefix + settings->QuoteDDLName(from) + " TO " + settings->QuoteDDLName(to) + settings->TERMINATOR;
    if (!ExecuteStatement(statement, &table)) return false;
  }
  // A key written without a name keeps the old table's name for it too.
  TVELConstraint& key = *holder.PKConstraint;
  if (!rebuilding_ && key.AttributeIDs.Count() > 0 && IsBlankText(key.GetName()) && key.GenerationState != 1) {
    const std::string from = ServerKeyName(old->GetName()), to = ServerKeyName(table.GetName());
    if (from != to &&
        !ExecuteStatement(prefix + settings->QuoteDDLName(from) + " TO " + settings->QuoteDDLName(to) +
                              settings->TERMINATOR,
                          &table))
      return false;
  }
  return true;
}

bool TPostgreSQLRestructure::RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  rebuilding_ = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{rebuilding_};
  return TDBRestructure::RecreateTable(newTable, oldTable);
}

bool TPostgreSQLRestructure::AlterSequenceStatements(TVELSequence& now, TVELSequence& old, TStringList& statements) {
  StandardSequenceChanges(now, old, statements);
  return true;
}

bool TPostgreSQLRestructure::MoveTableToSchema(TVELEntity& table, TVELEntity& oldTable) {
  const TVELDatabaseSettings& target = *GetDatabaseSettings();
  // The rename, if any, ran in the old schema.
  const std::string schema = IsBlankText(table.Schema) ? target.defaultschema : table.Schema;
  const std::string from = (IsBlankText(oldTable.Schema) ? std::string() : target.QuoteDDLName(oldTable.Schema) + ".") +
                           Filler->FillTable(table, "%quotedsimpletablename%");
  return ExecuteStatement("ALTER TABLE " + from + " SET SCHEMA " + target.QuoteDDLName(schema) + target.TERMINATOR,
                          &table);
}

bool TPostgreSQLRestructure::MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  const std::vector<TVELNamedObject*>& columns = newTable.Attributes.Items();
  for (const TVELNamedObject* column : columns)
    if (static_cast<const TVELDatabaseObject*>(column)->Moved) return true;
  bool keptSeen = false;
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
    if (oldTable.Attributes.FindMatching(*it) != nullptr)
      keptSeen = true;
    else if (keptSeen)
      return true;
  }
  return false;
}
