/*
 * Runs SQL statements through the ODBC driver manager and gives columns and rows back as the
 * engine's own values. Connect sets up the environment and connection handles; Run makes a
 * statement handle of its own, binds the parameters, executes the text and walks the results. Each
 * column is classed once, before the first fetch, and that class decides how its values are read
 * in every row. Failures are raised as EVELError, and a handle's diagnostics have to be read
 * before it is used again or freed. The connection string writer uses the same brace form that the
 * password lookup reads back.
 */
#include "drivers/odbc/zODBCBackend.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zRegistry.h"
#include "utils/zStringUtils.h"

namespace {

using TWideText = std::basic_string<SQLWCHAR>;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide calls take UTF-16 code units");

// The length comes from the converted units, so a zero inside the text does not cut it short.
TWideText ToWide(std::string_view engineText) {
  const std::u16string units = Utf8ToUtf16(engineText);
  return TWideText(reinterpret_cast<const SQLWCHAR*>(units.data()), units.size());
}

std::string FromWide(const SQLWCHAR* text, std::size_t length) {
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text), length);
}

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The value of the first attribute named like one of the keys.
std::string ConnectionAttribute(std::string_view text, std::initializer_list<std::string_view> keys) {
  // Walks the pairs from left to right; i stands at the start of a key. A rest without "=" ends
  // the search, and a key that is not wanted still has its value read, so that a ";" inside braces
  // is not taken for the end of a pair.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) break;
    const std::string key = TrimBlanksAndBreaks(text.substr(i, eq - i));
    std::string value;
    std::size_t j = eq + 1;
    if (j < text.size() && text[j] == '{') {
      for (++j; j < text.size(); ++j) {
        // Inside braces "}}" is one "}" of the value and a single "}" ends it: "PWD={a}};b};X=1"
        // gives "a};b", and reading goes on at "X".
        if (text[j] == '}') {
          if (j + 1 < text.size() && text[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += text[j];
      }
      // Whatever stands between the closing brace and the next ";" is skipped.
      const std::size_t semi = text.find(';', j);
      i = semi == std::string_view::npos ? text.size() : semi + 1;
    } else {
      const std::size_t semi = text.find(';', j);
      value = std::string(text.substr(j, semi == std::string_view::npos ? std::string_view::npos : semi - j));
      i = semi == std::string_view::npos ? text.size() : semi + 1;
    }
    for (std::string_view k : keys)
      if (SameText(key, k)) return value;
  }
  return {};
}

std::string Blotted(std::string message, const std::string& secret) {
  // An empty text is found at position 0 of every message, so without this test the loop below
  // would not end.
  if (secret.empty()) return message;
  std::size_t at;
  while ((at = message.find(secret)) != std::string::npos) message.replace(at, secret.size(), "***");
  return message;
}

// Every diagnostic record of the handle, one line each.
std::string Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::string out;
  // Records are numbered from 1, and reading one does not remove it. The loop ends with the first
  // number that has no record.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> text(1024);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                  static_cast<SQLSMALLINT>(text.size()), &length);
    // The length is that of the whole message without its terminator, even when it was cut. A
    // message of 1500 units does not fit the 1024, so the buffer grows to 1501 and the same record
    // is read again.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<std::size_t>(length) + 1);
      rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                          static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!Succeeded(rc)) break;
    if (!out.empty()) out += "\r\n";
    // Bounds the length by what the buffer can hold besides the terminator, and takes a negative
    // length as none.
    const std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                   text.size() - 1);
    out += "SQLSTATE " + FromWide(state, 5) + ": " + TrimBlanksAndBreaks(FromWide(text.data(), used));
  }
  return out.empty() ? std::string("The ODBC call failed without a diagnostic.") : out;
}

// A statement handle freed on every path.
struct TODBCStatement {
  SQLHSTMT Handle = SQL_NULL_HSTMT;
  ~TODBCStatement() {
    if (Handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, Handle);
  }
};

// One bound value; kept alive, at a fixed address, until the statement ran.
struct TODBCParamBuffer {
  // BindValue fills the one member that fits the value's kind, and none for NULL. Indicator holds
  // the length in bytes of texts and binaries, or SQL_NULL_DATA.
  TWideText Text;
  std::string Bytes;
  SQLBIGINT Integer = 0;
  double Float = 0;
  SQL_TIMESTAMP_STRUCT Timestamp{};
  SQLLEN Indicator = 0;
};

// Wide texts past this many characters, and binaries past this many bytes,
// are bound as long values.
constexpr std::size_t kLongTextChars = 4000;
constexpr std::size_t kLongBinaryBytes = 8000;

// Binds by address: the driver reads the buffer only when the statement is executed, so b must not
// move or go away before that. The return code is left to the caller, which holds the handle for
// the diagnostics.
SQLRETURN BindValue(SQLHSTMT stmt, SQLUSMALLINT number, const TDBValue& value, TODBCParamBuffer& b) {
  if (value.IsNull()) {
    b.Indicator = SQL_NULL_DATA;
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b.Indicator);
  }
  if (value.IsInteger()) {
    b.Integer = value.AsInteger();
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.Integer, 0, nullptr);
  }
  if (value.IsFloat()) {
    b.Float = value.AsFloat();
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.Float, 0, nullptr);
  }
  if (value.IsBytes()) {
    b.Bytes = value.AsString();
    // An empty binary has length 0 here and so stays different from NULL. The declared column size
    // is still at least 1, so no parameter is declared with size zero.
    b.Indicator = static_cast<SQLLEN>(b.Bytes.size());
    const SQLSMALLINT type = b.Bytes.size() > kLongBinaryBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_BINARY, type, std::max<SQLULEN>(b.Bytes.size(), 1),
                            0, b.Bytes.data(), b.Indicator, &b.Indicator);
  }
  if (value.IsDateTime()) {
    // A date travels as a timestamp; the value's fields are whole seconds.
    TVELDateTime d;
    // A text with a date alone fills three fields; the time fields then keep the values
    // TVELDateTime starts with.
    std::sscanf(value.AsString().c_str(), "%d-%d-%d %d:%d:%d", &d.Year, &d.Month, &d.Day, &d.Hour, &d.Minute,
                &d.Second);
    b.Timestamp.year = static_cast<SQLSMALLINT>(d.Year);
    b.Timestamp.month = static_cast<SQLUSMALLINT>(d.Month);
    b.Timestamp.day = static_cast<SQLUSMALLINT>(d.Day);
    b.Timestamp.hour = static_cast<SQLUSMALLINT>(d.Hour);
    b.Timestamp.minute = static_cast<SQLUSMALLINT>(d.Minute);
    b.Timestamp.second = static_cast<SQLUSMALLINT>(d.Second);
    // 19 is the length of "yyyy-mm-dd hh:mm:ss", a timestamp without a fraction.
    return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                            &b.Timestamp, 0, nullptr);
  }
  b.Text = ToWide(value.AsString());
  // The length and the type are settled before the terminator is added, so it counts as data in
  // neither. For "abc" the indicator is 6 bytes, the column size 3 and the buffer length 8 bytes.
  b.Indicator = static_cast<SQLLEN>(b.Text.size() * sizeof(SQLWCHAR));
  const SQLSMALLINT type = b.Text.size() > kLongTextChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
  b.Text.push_back(0);
  return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, type, std::max<SQLULEN>(b.Text.size() - 1, 1),
                          0, b.Text.data(), b.Indicator + static_cast<SQLLEN>(sizeof(SQLWCHAR)), &b.Indicator);
}

// How a value is fetched from the driver. It is kept apart from the field type reported to the
// engine, since a memo and a short string are fetched the same way.
enum class TODBCRead : uint8_t { Integer, Float, Text, Bytes, Timestamp };

struct TODBCColumn {
  TODBCRead Read;
  TDBFieldType Type;
};

TODBCColumn ColumnKind(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits) {
  switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
      return {TODBCRead::Integer, TDBFieldType::Integer};
    case SQL_BIGINT: {
      // An unsigned BIGINT can pass the signed range.
      SQLLEN isUnsigned = SQL_FALSE;
      // When the driver does not answer, isUnsigned keeps SQL_FALSE and the column is read as a
      // signed integer.
      SQLColAttributeW(stmt, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
      if (isUnsigned == SQL_TRUE) return {TODBCRead::Text, TDBFieldType::String};
      return {TODBCRead::Integer, TDBFieldType::Integer};
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      // 18 digits always fit a signed 64-bit integer, whose largest value has 19. NUMERIC(18,0) is
      // thus read as an integer, while NUMERIC(19,0), NUMERIC(10,2) and a column of unknown size 0
      // are read as text and lose no digit.
      if (digits == 0 && size > 0 && size <= 18) return {TODBCRead::Integer, TDBFieldType::Integer};
      return {TODBCRead::Text, TDBFieldType::String};
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return {TODBCRead::Float, TDBFieldType::Float};
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return {TODBCRead::Text, TDBFieldType::Memo};
    case SQL_BINARY:
    case SQL_VARBINARY:
      return {TODBCRead::Bytes, TDBFieldType::Bytes};
    case SQL_LONGVARBINARY:
      return {TODBCRead::Bytes, TDBFieldType::Blob};
    // The ODBC 2 codes SQL_DATE and SQL_TIMESTAMP are taken along with the ODBC 3 ones. A plain
    // date read as a timestamp has a time of zero.
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
      return {TODBCRead::Timestamp, TDBFieldType::DateTime};
    default:
      // Texts, and what this layer has no value for (GUID, sql_variant,
      // times of day, intervals): as text.
      return {TODBCRead::Text, TDBFieldType::String};
  }
}

// The message is built before the exception leaves, while the statement handle is still open.
[[noreturn]] void RaiseStatement(SQLHSTMT stmt) { throw EVELError(Diagnostics(SQL_HANDLE_STMT, stmt)); }

// A long value in chunks; false for NULL.
bool ReadChunks(SQLHSTMT stmt, SQLUSMALLINT number, bool wide, std::string& bytes) {
  constexpr SQLLEN kChunk = 16384;
  std::vector<char> buffer(kChunk);
  const SQLSMALLINT cType = wide ? SQL_C_WCHAR : SQL_C_BINARY;
  // A wide chunk ends in a terminator that is not data.
  const SQLLEN room = wide ? kChunk - static_cast<SQLLEN>(sizeof(SQLWCHAR)) : kChunk;
  // Each SQLGetData call goes on where the last one stopped, and the indicator tells what was left
  // before the call. A binary of 40000 bytes reports 40000, 23616 and 7232, and is appended as
  // 16384, 16384 and 7232 bytes.
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, number, cType, buffer.data(), kChunk, &indicator);
    // A driver that cannot tell the total may give the last piece as a full chunk; the end then
    // shows only in the next call.
    if (rc == SQL_NO_DATA) return true;
    if (!Succeeded(rc)) RaiseStatement(stmt);
    if (indicator == SQL_NULL_DATA) return false;
    const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
    const SQLLEN got = more ? room : std::min(indicator, room);
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
    if (!more) return true;
  }
}

TDBValue ReadValue(SQLHSTMT stmt, SQLUSMALLINT number, const TODBCColumn& column) {
  SQLLEN indicator = 0;
  switch (column.Read) {
    case TODBCRead::Integer: {
      SQLBIGINT value = 0;
      if (!Succeeded(SQLGetData(stmt, number, SQL_C_SBIGINT, &value, 0, &indicator))) RaiseStatement(stmt);
      return indicator == SQL_NULL_DATA ? TDBValue() : TDBValue(static_cast<int64_t>(value));
    }
    case TODBCRead::Float: {
      double value = 0;
      if (!Succeeded(SQLGetData(stmt, number, SQL_C_DOUBLE, &value, 0, &indicator))) RaiseStatement(stmt);
      return indicator == SQL_NULL_DATA ? TDBValue() : TDBValue(value);
    }
    case TODBCRead::Timestamp: {
      SQL_TIMESTAMP_STRUCT value{};
      if (!Succeeded(SQLGetData(stmt, number, SQL_C_TYPE_TIMESTAMP, &value, sizeof value, &indicator)))
        RaiseStatement(stmt);
      if (indicator == SQL_NULL_DATA) return {};
      return TDBValue(TVELDateTime{value.year, value.month, value.day, value.hour, value.minute, value.second});
    }
    case TODBCRead::Bytes: {
      std::string bytes;
      if (!ReadChunks(stmt, number, false, bytes)) return {};
      return TDBValue(TDBBytes{std::move(bytes)});
    }
    case TODBCRead::Text:
    default: {
      std::string bytes;
      if (!ReadChunks(stmt, number, true, bytes)) return {};
      // Converted only once all chunks are joined, because a chunk can end between the two halves
      // of a surrogate pair. The copy also gives the units their proper alignment, which a char
      // buffer does not promise.
      TWideText units(bytes.size() / sizeof(SQLWCHAR), 0);
      std::memcpy(units.data(), bytes.data(), units.size() * sizeof(SQLWCHAR));
      return TDBValue(FromWide(units.data(), units.size()));
    }
  }
}

// Describes all columns first and then fetches to the end, so the whole result is held in memory.
void ReadResult(SQLHSTMT stmt, SQLSMALLINT columnCount, TDBBackendResult& result) {
  std::vector<TODBCColumn> columns;
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columnCount); ++c) {
    SQLWCHAR name[512] = {};
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!Succeeded(SQLDescribeColW(stmt, c, name, 512, &nameLength, &sqlType, &size, &digits, &nullable)))
      RaiseStatement(stmt);
    columns.push_back(ColumnKind(stmt, c, sqlType, size, digits));
    // The driver reports the full length of a name even when it cut it; 511 is what the buffer
    // holds besides the terminator.
    result.Columns.push_back(
        {FromWide(name, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)), 511)),
         columns.back().Type});
  }
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) RaiseStatement(stmt);
    TDBRow row;
    row.reserve(columns.size());
    // Columns are read from left to right, each once, since many drivers allow SQLGetData in no
    // other order.
    for (std::size_t c = 0; c < columns.size(); ++c)
      row.push_back(ReadValue(stmt, static_cast<SQLUSMALLINT>(c + 1), columns[c]));
    result.Rows.push_back(std::move(row));
  }
}

}  // namespace

// ---- backend

TODBCBackend::~TODBCBackend() { Disconnect(); }

// The handles stay local until the connection stands, and only then go to the members. After a
// failure dbc_ is therefore null and IsConnected answers false.
void TODBCBackend::Connect(const std::string& connectionString) {
  Disconnect();
  password_ = ConnectionAttribute(connectionString, {"PWD", "Password"});
  SQLHENV env = SQL_NULL_HENV;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw EVELError("The ODBC driver manager could not be initialised.");
  // The version has to be set before a connection handle can be allocated from the environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    const std::string message = Diagnostics(SQL_HANDLE_ENV, env);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw EVELError(message);
  }
  // The login timeout is in seconds and counts only when it is set before connecting.
  SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(15)), 0);
  TWideText text = ToWide(connectionString);
  const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, text.data(), static_cast<SQLSMALLINT>(text.size()), nullptr,
                                         0, nullptr, SQL_DRIVER_NOPROMPT);
  // The wide copy of the password goes before anything else can fail.
  std::fill(text.begin(), text.end(), SQLWCHAR(0));
  if (!Succeeded(rc)) {
    // The message is taken first, as freeing the handle takes its diagnostics along. The
    // connection handle then goes before the environment it belongs to.
    const std::string message = Blotted(Diagnostics(SQL_HANDLE_DBC, dbc), password_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    throw EVELError(message);
  }
  env_ = env;
  dbc_ = dbc;
}

void TODBCBackend::Disconnect() {
  if (dbc_ != nullptr) {
    // ODBC refuses to disconnect while a transaction is open, so it is rolled back first. Without
    // a connection the method changes nothing, so Connect and the destructor can call it at any
    // time.
    if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }
  if (env_ != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  dbc_ = env_ = nullptr;
  inTransaction_ = false;
}

// ODBC has no call that begins a transaction: with auto-commit off, the next statement opens one.
void TODBCBackend::StartTransaction() {
  if (dbc_ == nullptr) throw EVELError("Not connected to a database.");
  if (!Succeeded(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                    SQL_IS_UINTEGER)))
    throw EVELError(Blotted(Diagnostics(SQL_HANDLE_DBC, dbc_), password_));
  inTransaction_ = true;
}

void TODBCBackend::EndTransaction(bool commit) {
  if (dbc_ == nullptr || !inTransaction_) return;
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
  // Kept before auto-commit is switched on again, because that call replaces the diagnostics of
  // the same handle. The error is raised last, when the flag is already reset.
  const std::string message = Succeeded(rc) ? std::string() : Blotted(Diagnostics(SQL_HANDLE_DBC, dbc_), password_);
  inTransaction_ = false;
  SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
  if (!message.empty()) throw EVELError(message);
}

void TODBCBackend::Commit() { EndTransaction(true); }

void TODBCBackend::Rollback() { EndTransaction(false); }

TDBBackendResult TODBCBackend::Run(const std::string& statement, const TDBParams& params) {
  if (dbc_ == nullptr) throw EVELError("Not connected to a database.");
  TODBCStatement stmt;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt.Handle)))
    throw EVELError(Diagnostics(SQL_HANDLE_DBC, dbc_));

  std::string text = statement;
  // Pointers, so that a growing vector moves only them and the bound addresses stay valid.
  std::vector<std::unique_ptr<TODBCParamBuffer>> buffers;
  if (params.AnyBound()) {
    // A parameter used twice is bound twice: ":a, :b, :a" becomes "?, ?, ?" with three buffers.
    // The buffer is added before binding, so the size of the list is the marker's number, counted
    // from 1. With no bound parameter the text goes out unchanged.
    text = ReplaceSQLParamRefs(statement, [&](const TSQLParamRef& ref) {
      const TDBParam* param = params.FindParam(ref.Name);
      buffers.push_back(std::make_unique<TODBCParamBuffer>());
      const TDBValue value = param != nullptr && param->Bound ? param->Value : TDBValue();
      if (!Succeeded(BindValue(stmt.Handle, static_cast<SQLUSMALLINT>(buffers.size()), value, *buffers.back())))
        RaiseStatement(stmt.Handle);
      return std::string("?");
    });
  }

  TWideText wide = ToWide(text);
  SQLRETURN rc = SQLExecDirectW(stmt.Handle, wide.data(), static_cast<SQLINTEGER>(wide.size()));
  // An UPDATE or DELETE that touches no row may answer SQL_NO_DATA, which is not an error.
  if (!Succeeded(rc) && rc != SQL_NO_DATA) RaiseStatement(stmt.Handle);

  TDBBackendResult result;
  bool haveRows = false, haveCount = false;
  // Goes through all results, since an error of a later statement in a batch shows only when its
  // result is reached. For two INSERTs of 3 and 2 rows and a SELECT of 10, the count is first 3,
  // the 2 is passed over, and the SELECT sets it to 10.
  while (rc != SQL_NO_DATA) {
    SQLSMALLINT columnCount = 0;
    if (!Succeeded(SQLNumResultCols(stmt.Handle, &columnCount))) RaiseStatement(stmt.Handle);
    if (columnCount > 0) {
      if (!haveRows) {
        ReadResult(stmt.Handle, columnCount, result);
        haveRows = true;
        result.RowsAffected = static_cast<int64_t>(result.Rows.size());
      }
    } else if (!haveRows && !haveCount) {
      SQLLEN count = -1;
      // A negative count means the driver has none; a later statement of the batch may then still
      // give it.
      if (Succeeded(SQLRowCount(stmt.Handle, &count)) && count >= 0) {
        result.RowsAffected = count;
        haveCount = true;
      }
    }
    rc = SQLMoreResults(stmt.Handle);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) RaiseStatement(stmt.Handle);
  }
  return result;
}

// ---- connection strings

std::string TODBCConnectionString::Value(std::string_view value, bool braced) {
  // Blanks at the ends need braces because drivers may trim them. "p;w}d" is written as
  // "{p;w}}d}".
  const bool needsBraces = braced || value.find_first_of(";{}=") != std::string_view::npos ||
                           (!value.empty() && (value.front() == ' ' || value.back() == ' ' ||
                                               value.front() == '\t' || value.back() == '\t'));
  if (!needsBraces) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// Only the value is put in braces when needed; the key is written as given.
void TODBCConnectionString::Add(std::string_view key, std::string_view value) {
  if (!text_.empty()) text_ += ';';
  text_ += std::string(key) + "=" + Value(value, false);
}

void TODBCConnectionString::AddDriver(std::string_view driverName) {
  if (!text_.empty()) text_ += ';';
  text_ += "Driver=" + Value(driverName, true);
}

std::string ODBCDriverName(std::string_view vendor, std::string_view defaultName) {
  const std::string name = ReadRegistryString(std::string(kAppRegistryKey) + "\\ODBC", vendor, defaultName);
  // A stored but empty name counts as not set.
  return name.empty() ? std::string(defaultName) : name;
}
