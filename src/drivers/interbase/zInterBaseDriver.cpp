/*
 * Connects the program to InterBase and Firebird through the ibase client API: it runs SQL, reads
 * results and catalogue names, alters databases and prepares scripts for import. A connection
 * holds one component with the attachment and an optional open transaction. Queries and datasets
 * share that component, so a statement joins the open transaction or runs in a short one of its
 * own. The restructure code overrides steps of the general alter procedure where other objects in
 * the database stand in the way of a change. The script code strips comments and marks routine
 * bodies in one scan. A dataset can run, or a transaction start, once Connect has succeeded.
 */
#include "drivers/interbase/zInterBaseDriver.h"

#include <ibase.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <optional>
#include <type_traits>
#include <unordered_set>

#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "sqltext/zSQLCommentScanner.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

// The addresses of the component's handles go straight to the client functions, so both sides must
// agree on the type.
static_assert(std::is_same_v<isc_db_handle, unsigned int>, "the component keeps the attachment as unsigned int");

namespace {

// The client's text of a failed call, its lines joined by blanks.
std::string InterBaseMessage(const ISC_STATUS* status) {
  std::string message;
  // fb_interpret moves this pointer on by one message per call, so the walk uses a copy and the
  // caller's status array stays as it was.
  const ISC_STATUS* vector = status;
  char buffer[1024];
  while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
    if (!message.empty()) message += ' ';
    message += buffer;
  }
  return std::string(message.empty() ? std::string("Unknown error of the database client.") : message);
}

// An error vector starts with the tag 1 followed by a nonzero code. After success the second
// element is 0, even when warnings follow it.
bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

void Check(const ISC_STATUS* status) {
  if (Failed(status)) throw EVELError(InterBaseMessage(status));
}

// A transaction that rolls back unless committed.
class TIscTransaction {
public:
  explicit TIscTransaction(isc_db_handle* db) {
    ISC_STATUS_ARRAY status;
    // The parameter block is empty, so the server's default isolation applies. If the start fails,
    // Check throws out of the constructor and the destructor does not run.
    isc_start_transaction(status, &handle_, 1, db, 0, nullptr);
    Check(status);
  }
  // Runs when an exception leaves the owner's scope before Commit. The rollback's own status is
  // dropped, because throwing from a destructor during unwinding would end the program.
  ~TIscTransaction() {
    if (handle_ == 0) return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &handle_);
  }
  TIscTransaction(const TIscTransaction&) = delete;
  TIscTransaction& operator=(const TIscTransaction&) = delete;
  isc_tr_handle* Handle() { return &handle_; }
  void Commit() {
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &handle_);
    // When the commit fails this throws with the handle still set, and the destructor then rolls
    // the transaction back.
    Check(status);
    handle_ = 0;
  }

private:
  isc_tr_handle handle_ = 0;
};

// Owns a statement handle and drops it at scope end. Copying is ruled out because two owners would
// drop the same handle twice.
class TIscStatement {
public:
  explicit TIscStatement(isc_db_handle* db) {
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, db, &handle_);
    Check(status);
  }
  ~TIscStatement() {
    ISC_STATUS_ARRAY status;
    if (handle_ != 0) isc_dsql_free_statement(status, &handle_, DSQL_drop);
  }
  TIscStatement(const TIscStatement&) = delete;
  TIscStatement& operator=(const TIscStatement&) = delete;
  isc_stmt_handle* Handle() { return &handle_; }

private:
  isc_stmt_handle handle_ = 0;
};

// An XSQLDA ends in an array whose length is known at run time, so it lives in a byte vector sized
// by XSQLDA_LENGTH. The vector starts zeroed, which leaves the data and indicator pointers null
// until the caller sets them. Assigning a new TXsqlda moves the memory, so pointers from an
// earlier Get() are then stale.
struct TXsqlda {
  std::vector<char> Memory;
  XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(Memory.data()); }
  explicit TXsqlda(int count) : Memory(XSQLDA_LENGTH(std::max(count, 1))) {
    Get()->version = SQLDA_VERSION1;
    // sqln is the room offered to the client; the client answers in sqld with the number of
    // columns it needs. The structure has at least one entry, so a count of 0 is raised to 1.
    Get()->sqln = static_cast<ISC_SHORT>(std::max(count, 1));
  }
};

// Writes value times ten to the power of scale as exact text, without passing through a double.
// 12345 with scale -2 gives "123.45", -5 with scale -2 gives "-0.05", and 5 with scale 2 gives
// "500".
std::string DecimalText(int64_t value, int scale) {
  if (scale >= 0) {
    std::string text = std::to_string(value);
    if (value != 0) text.append(static_cast<std::size_t>(scale), '0');
    return text;
  }
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
  // counterpart does not fit the signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  const std::size_t places = static_cast<std::size_t>(-scale);
  // Pads so that one digit stands before the point. For 5 with two places the digits become "005",
  // and the point goes in at position 1 to make "0.05".
  if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
  digits.insert(digits.size() - places, ".");
  return (negative ? "-" : "") + digits;
}

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string DateText(const std::tm& t) {
  // std::tm counts years from 1900 and months from 0, hence the two additions.
  return std::to_string(t.tm_year + 1900) + "-" + TwoDigits(t.tm_mon + 1) + "-" + TwoDigits(t.tm_mday);
}

std::string TimeText(const std::tm& t) {
  return TwoDigits(t.tm_hour) + ":" + TwoDigits(t.tm_min) + ":" + TwoDigits(t.tm_sec);
}

// Reads a whole blob into a string, segment by segment. It needs the transaction in which the row
// holding the id was fetched, so Run converts its rows before it commits.
std::string ReadBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
  ISC_STATUS_ARRAY status;
  isc_blob_handle blob = 0;
  isc_open_blob2(status, db, tr, &blob, &id, 0, nullptr);
  Check(status);
  std::string data;
  char buffer[8192];
  for (;;) {
    unsigned short length = 0;
    const ISC_STATUS result = isc_get_segment(status, &blob, &length, sizeof buffer, buffer);
    // isc_segment is no failure: the segment was longer than the buffer and its rest comes with
    // the next call. A segment of 20000 bytes arrives as 8192, 8192 and 3616. Other nonzero codes
    // end the loop, the normal one being isc_segstr_eof.
    if (result != 0 && result != isc_segment) break;
    data.append(buffer, length);
  }
  const bool failed = status[1] != 0 && status[1] != isc_segstr_eof && status[1] != isc_segment;
  // The message is taken and the blob closed before the throw, so a failed read does not leave the
  // blob handle open. Closing writes to a status array of its own and cannot overwrite the read
  // error.
  const std::string message = failed ? InterBaseMessage(status) : std::string();
  ISC_STATUS_ARRAY closing;
  isc_close_blob(closing, &blob);
  if (failed) throw EVELError(message);
  return data;
}

std::string FloatLiteral(double value) {
  // SQL has no literal for infinity or not-a-number, so both become NULL.
  if (!std::isfinite(value)) return "NULL";
  char buffer[32];
  // to_chars without a precision writes the shortest text that reads back as the same double, and
  // 32 characters are enough for it. 0.5 comes out as "0.5" and leaves this function as "0.5e0".
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, r.ptr);
  // A literal without an exponent would be an exact number to the server.
  if (text.find_first_of("eE") == std::string::npos) text += "e0";
  return text;
}

// Turns a bound value into SQL text, since Run sends no input parameters to the server. Bytes are
// tested before the fall-through to a quoted string; otherwise binary data would go out as
// characters.
std::string InterBaseLiteral(const TDBValue& value) {
  if (value.IsNull()) return "NULL";
  if (value.IsInteger()) return value.AsString();
  if (value.IsFloat()) return FloatLiteral(value.AsFloat());
  if (value.IsBytes()) {
    const std::string bytes = value.AsString();
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "X'";
    // The loop variable is unsigned so that bytes from 128 up give an index from 0 to 15 after the
    // shift. The byte 0xAF becomes "AF".
    for (unsigned char c : bytes) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    return out + "'";
  }
  return TInterBaseConnection::QuoteValue(value.AsString());
}

// Puts literals in place of the parameter references in the statement. A reference with no
// parameter of that name becomes NULL and raises no error.
std::string BindInterBaseParams(std::string_view sql, const TDBParams& params) {
  return ReplaceSQLParamRefs(sql, [&](const TSQLParamRef& ref) {
    const TDBParam* param = params.FindParam(ref.Name);
    return param != nullptr ? InterBaseLiteral(param->Value) : std::string("NULL");
  });
}

// Asks the server how many rows the executed statement inserted, updated and deleted, and returns
// the sum. A failed request or an unexpected answer counts as 0, so the statement itself does not
// fail over it.
int64_t RecordsAffected(isc_stmt_handle* statement) {
  ISC_STATUS_ARRAY status;
  const char items[] = {isc_info_sql_records};
  char buffer[64] = {};
  isc_dsql_sql_info(status, statement, sizeof items, items, sizeof buffer, buffer);
  if (Failed(status) || buffer[0] != isc_info_sql_records) return 0;
  int64_t total = 0;
  // The answer opens with one item byte and a two-byte length, which are skipped here. After them
  // come the counters, each as an item byte, a two-byte length and the number, up to isc_info_end.
  const char* p = buffer + 3;
  while (p < buffer + sizeof buffer && *p != isc_info_end) {
    const char item = *p++;
    const short length = static_cast<short>(isc_vax_integer(p, 2));
    p += 2;
    const int64_t count = isc_vax_integer(p, length);
    p += length;
    // The answer also carries a count of selected rows, which must stay out of the total.
    if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
        item == isc_info_req_delete_count)
      total += count;
  }
  return total;
}

// Converts one fetched column from the client's buffer into a value. The low bit of sqltype says
// that the column may be null and is masked off before the type is compared. An unknown type
// yields a null value. InterBaseFieldType makes the matching choice for the field definitions, so
// change the two together.
TDBValue ColumnValue(isc_db_handle* db, isc_tr_handle* tr, const XSQLVAR& var, TDBFieldType& type) {
  // The indicator means something just for columns that may be null; -1 in it marks a null, and
  // the data buffer then holds nothing to read.
  if ((var.sqltype & 1) != 0 && var.sqlind != nullptr && *var.sqlind == -1) return {};
  const char* data = var.sqldata;
  switch (var.sqltype & ~1) {
    case SQL_TEXT:
      // A CHAR column has no length prefix and no terminator, so sqllen bytes are taken and the
      // blanks that pad it stay in the value.
      return TDBValue(std::string(std::string_view(data, static_cast<std::size_t>(var.sqllen))));
    case SQL_VARYING: {
      // A VARCHAR starts with a two-byte length, and its characters follow from the third byte.
      const auto length = static_cast<std::size_t>(*reinterpret_cast<const short*>(data));
      return TDBValue(std::string(std::string_view(data + 2, length)));
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      int64_t value = (var.sqltype & ~1) == SQL_SHORT  ? *reinterpret_cast<const ISC_SHORT*>(data)
                      : (var.sqltype & ~1) == SQL_LONG ? *reinterpret_cast<const ISC_LONG*>(data)
                                                       : *reinterpret_cast<const ISC_INT64*>(data);
      // An integer with a scale is a NUMERIC or DECIMAL. It is passed on as text, because a double
      // could not hold every such value exactly.
      if (var.sqlscale == 0) return TDBValue(value);
      type = TDBFieldType::String;
      return TDBValue(DecimalText(value, var.sqlscale));
    }
    case SQL_FLOAT:
      return TDBValue(static_cast<double>(*reinterpret_cast<const float*>(data)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return TDBValue(*reinterpret_cast<const double*>(data));
    case SQL_BOOLEAN:
      return TDBValue(static_cast<int64_t>(*reinterpret_cast<const FB_BOOLEAN*>(data) != 0));
    case SQL_TIMESTAMP: {
      std::tm t{};
      isc_decode_timestamp(reinterpret_cast<const ISC_TIMESTAMP*>(data), &t);
      return TDBValue(DateText(t) + " " + TimeText(t));
    }
    case SQL_TYPE_DATE: {
      std::tm t{};
      isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(data), &t);
      return TDBValue(DateText(t));
    }
    case SQL_TYPE_TIME: {
      std::tm t{};
      isc_decode_sql_time(reinterpret_cast<const ISC_TIME*>(data), &t);
      return TDBValue(TimeText(t));
    }
    case SQL_BLOB: {
      const std::string bytes = ReadBlob(db, tr, *reinterpret_cast<const ISC_QUAD*>(data));
      // Blob subtype 1 is text and becomes a string; other subtypes stay bytes, which
      // InterBaseLiteral writes back as hexadecimal.
      if (var.sqlsubtype == 1) return TDBValue(std::string(bytes));
      return TDBValue(TDBBytes{bytes});
    }
    default:
      return {};
  }
}

// Gives the field type from the column description alone, so a result without rows still has typed
// fields.
TDBFieldType InterBaseFieldType(const XSQLVAR& var) {
  switch (var.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      return var.sqlscale == 0 ? TDBFieldType::Integer : TDBFieldType::String;
    case SQL_BOOLEAN:
      return TDBFieldType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return TDBFieldType::Float;
    case SQL_BLOB:
      return var.sqlsubtype == 1 ? TDBFieldType::Memo : TDBFieldType::Blob;
    default:
      return TDBFieldType::String;
  }
}

// Room for one value: a VARCHAR needs two bytes more than sqllen for its length prefix. Other
// types get at least 8 bytes, which covers the numeric, date and blob id values that ColumnValue
// reads.
std::size_t BufferSize(const XSQLVAR& var) {
  switch (var.sqltype & ~1) {
    case SQL_VARYING:
      return static_cast<std::size_t>(var.sqllen) + 2;
    default:
      return std::max<std::size_t>(static_cast<std::size_t>(var.sqllen), 8);
  }
}

}  // namespace

// ---- component

TInterBaseComponent::~TInterBaseComponent() { Close(); }

void TInterBaseComponent::Close() {
  if (Handle == 0) return;
  ISC_STATUS_ARRAY status;
  // The transaction has to end before the detach, since the server refuses to detach an attachment
  // with an active one. Errors are dropped here because the destructor calls this as well, and
  // both handles end at 0 whatever the server answers.
  if (Transaction != 0) isc_rollback_transaction(status, &Transaction);
  Transaction = 0;
  isc_detach_database(status, &Handle);
  Handle = 0;
}

// ---- dataset

void TInterBaseDataSet::Run() {
  if (!component_->Connected()) throw EVELError("Not connected to an InterBase or Firebird database.");
  isc_db_handle* db = &component_->Handle;
  const std::string sql = SQLText();
  TDBParams& params = Params();
  // With no parameter bound the text goes out untouched. That matters for statements that create
  // procedures or triggers, where a colon marks a variable of the routine and must not be replaced
  // by NULL.
  const std::string text = std::string(params.AnyBound() ? BindInterBaseParams(sql, params) : sql);

  // Inside the connection's open transaction the statement neither commits
  // nor rolls back; on its own it has a transaction of its own.
  std::optional<TIscTransaction> own;
  if (component_->Transaction == 0) own.emplace(db);
  isc_tr_handle* tr = own ? own->Handle() : &component_->Transaction;
  // Declared after the transaction, so that during unwinding the statement is dropped before the
  // transaction is rolled back.
  TIscStatement statement(db);
  ISC_STATUS_ARRAY status;
  // A first guess that saves a second call for most results. With 35 columns sqld comes back as 35
  // against an sqln of 20, and the descriptor is made again at 35 and described anew.
  TXsqlda out(20);
  isc_dsql_prepare(status, tr, statement.Handle(), static_cast<unsigned short>(0), text.c_str(),
                   SQL_DIALECT_V6, out.Get());
  Check(status);
  if (out.Get()->sqld > out.Get()->sqln) {
    out = TXsqlda(out.Get()->sqld);
    isc_dsql_describe(status, statement.Handle(), SQLDA_VERSION1, out.Get());
    Check(status);
  }
  // Taken only now, because replacing the descriptor above frees the memory an earlier pointer
  // would refer to.
  XSQLDA* da = out.Get();
  const int columns = da->sqld;
  // The client writes through raw pointers into these buffers on every fetch. Neither they nor the
  // indicators may be resized once the descriptor points at them.
  std::vector<std::vector<char>> buffers(static_cast<std::size_t>(columns));
  std::vector<ISC_SHORT> indicators(static_cast<std::size_t>(columns), 0);
  for (int c = 0; c < columns; ++c) {
    XSQLVAR& var = da->sqlvar[c];
    buffers[static_cast<std::size_t>(c)].resize(BufferSize(var));
    var.sqldata = buffers[static_cast<std::size_t>(c)].data();
    var.sqlind = &indicators[static_cast<std::size_t>(c)];
  }
  // A procedure run by EXECUTE PROCEDURE answers its one row at once.
  isc_dsql_execute2(status, tr, statement.Handle(), SQL_DIALECT_V6, nullptr, nullptr);
  Check(status);
  if (columns > 0) {
    std::vector<TDBFieldDef> defs;
    std::vector<TDBFieldType> types;
    for (int c = 0; c < columns; ++c) {
      const XSQLVAR& var = da->sqlvar[c];
      types.push_back(InterBaseFieldType(var));
      // The names in the descriptor are counted, not terminated by a zero, so the length must be
      // used. The alias is preferred because it is what the statement's author asked to see.
      const short length = var.aliasname_length > 0 ? var.aliasname_length : var.sqlname_length;
      const char* name = var.aliasname_length > 0 ? var.aliasname : var.sqlname;
      defs.push_back({std::string(std::string_view(name, static_cast<std::size_t>(length))), types.back()});
    }
    std::vector<TDBRow> rows;
    for (;;) {
      const ISC_STATUS fetched = isc_dsql_fetch(status, statement.Handle(), SQLDA_VERSION1, da);
      // 100 is the client's code for the end of the cursor and is no error, so it is tested before
      // Check.
      if (fetched == 100) break;
      Check(status);
      TDBRow row;
      for (int c = 0; c < columns; ++c) {
        TDBFieldType type = types[static_cast<std::size_t>(c)];
        row.push_back(ColumnValue(db, tr, da->sqlvar[c], type));
      }
      rows.push_back(std::move(row));
    }
    // For a statement with columns the count is the number of rows read; otherwise it comes from
    // RecordsAffected.
    SetRowsAffected(static_cast<int64_t>(rows.size()));
    SetResult(std::move(defs), std::move(rows));
  } else {
    SetRowsAffected(RecordsAffected(statement.Handle()));
  }
  // Comes after the fetch loop, since the commit closes the cursor and ends the access to its
  // blobs. An exception before this point leads to a rollback.
  if (own) own->Commit();
}

// ---- query

TInterBaseQuery::TInterBaseQuery(TInterBaseConnection* connection) : TDBParamsQuery(connection), ib_(connection) {
  // CreateDataSet reads ib_, so it can run only after the initialiser list has set that member.
  CreateDataSet();
}

void TInterBaseQuery::CreateDataSet() { DataSet = std::make_unique<TInterBaseDataSet>(ib_->SharedComponent()); }

// ---- isql scripts

std::vector<std::string> SplitIsqlStatements(std::string_view text) {
  std::vector<std::string> statements;
  std::string terminator = ";";
  std::size_t start = 0;
  const auto emit = [&](std::size_t end) {
    // Handles the text from start up to a terminator. SET TERM and SET AUTODDL are acted on or
    // dropped here and do not reach the server; text that is blank after trimming gives no
    // statement.
    std::string statement = TrimBlanksAndBreaks(text.substr(start, end - start));
    if (statement.empty()) return;
    TStringList words;
    SplitString(statement, words, " ");
    // Several blanks in a row give empty words, which would spoil the count of three.
    std::erase(words, std::string());
    // In "SET TERM ^ ;" the text before the terminator is "SET TERM ^", so "^" becomes the new
    // terminator. "SET TERM ; ^" later ends at the "^" and brings the semicolon back.
    if (words.size() == 3 && SameText(words[0], "SET") && SameText(words[1], "TERM")) {
      terminator = words[2];
      return;
    }
    // isql's own switch for committing each DDL statement; the server knows no such statement.
    if (words.size() == 3 && SameText(words[0], "SET") && SameText(words[1], "AUTODDL")) return;
    statements.push_back(std::move(statement));
  };
  TSQLCommentSyntax syntax;
  // Braces, "#" and "//" open no comment in isql. Treated as comments they would hide the
  // terminators that follow them.
  syntax.BraceBlocks = false;
  syntax.HashLineComments = false;
  syntax.SlashLineComments = false;
  const std::vector<TSQLLiteralKind> kinds = {{'\'', '\'', '\''}, {'"', '"', '"'}};
  TSQLCommentScanner scanner(text, kinds, syntax);
  TSQLSpan span;
  while (scanner.Next(span)) {
    // Terminators are looked for in code alone, so a semicolon inside a literal or a comment
    // splits nothing. The statement is still cut from the full text and keeps its comments.
    if (span.Kind != TSQLSpanKind::Code) continue;
    const std::size_t spanEnd = span.Begin + span.Length;
    std::size_t from = span.Begin;
    for (;;) {
      // The search stops at the end of this span, while start may lie in an earlier one: a
      // statement can run across many spans.
      const std::size_t at = text.substr(0, spanEnd).find(terminator, from);
      if (at == std::string_view::npos) break;
      emit(at);
      start = from = at + terminator.size();
    }
  }
  // The last statement may lack a terminator; whatever follows the last one found is handled here.
  emit(text.size());
  return statements;
}

// ---- connection

TInterBaseConnection::TInterBaseConnection() {
  // The component must be attached first, because creating the query at once asks for the shared
  // component to build its dataset.
  AttachComponent(std::make_shared<TInterBaseComponent>());
  AttachQuery(CreateQuery());
  AttachRestructure(std::make_unique<TInterBaseRestructure>(this));
}

void TInterBaseConnection::Connect() {
  // An earlier attachment is closed first, so a failed attempt leaves the connection closed and
  // not on the old database.
  Disconnect();
  const std::string name = std::string(Parameters.GetValue("DatabaseName"));
  const std::string user = std::string(Parameters.GetValue("UserName"));
  const std::string password = std::string(Parameters.GetValue("Password"));
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  const auto put = [&](char item, const std::string& value) {
    // An entry is an item byte, one length byte and the value, so 255 bytes is the longest value
    // it can carry. "UTF8" takes six bytes: the item, a 4 and four characters. Empty values get no
    // entry.
    if (value.empty() || value.size() > 255) return;
    dpb += item;
    dpb += static_cast<char>(value.size());
    dpb += value;
  };
  put(isc_dpb_user_name, user);
  put(isc_dpb_password, password);
  put(isc_dpb_lc_ctype, "UTF8");
  ISC_STATUS_ARRAY status;
  isc_db_handle handle = 0;
  isc_attach_database(status, 0, name.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data());
  if (Failed(status)) {
    std::string message = InterBaseMessage(status);
    const std::string secret = Parameters.GetValue("Password");
    std::size_t at;
    while (!secret.empty() && (at = message.find(secret)) != std::string::npos) message.replace(at, secret.size(), "***");
    throw EVELError(message);
  }
  // The component gets the handle after a successful attach, so Connected() does not report a
  // failed one.
  OwnComponent().Handle = handle;
}

void TInterBaseConnection::Disconnect() { OwnComponent().Close(); }

void TInterBaseConnection::StartTransaction() {
  TInterBaseComponent& component = OwnComponent();
  if (!component.Connected()) throw EVELError("Not connected to an InterBase or Firebird database.");
  // Transactions do not nest. A second start is ignored, and the next Commit or Rollback ends the
  // one that is open.
  if (component.Transaction != 0) return;
  ISC_STATUS_ARRAY status;
  isc_start_transaction(status, &component.Transaction, 1, &component.Handle, 0, nullptr);
  Check(status);
}

void TInterBaseConnection::Commit() {
  TInterBaseComponent& component = OwnComponent();
  if (component.Transaction == 0) return;
  ISC_STATUS_ARRAY status;
  isc_commit_transaction(status, &component.Transaction);
  // A failed commit leaves the transaction open for the caller's rollback.
  Check(status);
  component.Transaction = 0;
}

void TInterBaseConnection::Rollback() {
  TInterBaseComponent& component = OwnComponent();
  if (component.Transaction == 0) return;
  ISC_STATUS_ARRAY status;
  isc_rollback_transaction(status, &component.Transaction);
  // Cleared before the check, unlike in Commit: after a failed rollback the next statements run in
  // transactions of their own and not in a broken one.
  component.Transaction = 0;
  Check(status);
}

bool TInterBaseConnection::IsConnected() { return OwnComponent().Connected(); }

std::unique_ptr<TDBQuery> TInterBaseConnection::CreateQuery() {
  auto query = std::make_unique<TInterBaseQuery>(this);
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

std::unique_ptr<TDBDataSet> TInterBaseConnection::OpenTableData(std::string_view tableName) {
  auto dataSet = std::make_unique<TInterBaseDataSet>(SharedComponent());
  // The name goes into the statement as it comes, so one that needs quotes must be passed quoted.
  // The statement is set here but not yet run.
  dataSet->SetSQLText(Fmt("SELECT * FROM %s", tableName));
  return dataSet;
}

std::string TInterBaseConnection::GetConnectionDescription() { return Parameters.GetValue("DatabaseName"); }

void TInterBaseConnection::ExecSQL(std::string_view statement) {
  // FindTextFrom gives 0 when the text does not occur. An ordinary statement goes out whole,
  // semicolons included, which a routine body needs; the split is made only for text with isql's
  // own commands, which the server does not know.
  if (FindTextFrom("SET TERM", statement, 1) == 0 && FindTextFrom("SET AUTODDL", statement, 1) == 0) {
    TDBConnection::ExecSQL(statement);
    return;
  }
  for (const std::string& part : SplitIsqlStatements(statement)) TDBConnection::ExecSQL(part);
}

std::string TInterBaseConnection::QuoteValue(std::string_view value) { return QuoteSQLString(value); }

// Appends the first column of each row to the list and clears nothing, so a caller that wants
// these names alone clears the list first. Further columns of the query are ignored.
void TInterBaseConnection::ReadNames(const std::string& statement, TStringList& list, bool skipSystemNames) {
  const auto query = OpenCatalogue(statement);
  for (; !query->Eof(); query->Next()) {
    // The catalogue keeps names in CHAR columns padded with blanks, which would make comparisons
    // with model names fail.
    const std::string name = TrimBlanksAndBreaks(query->FieldAsString(query->Fields()[0].get()));
    // A name counts as a system name when it is longer than four characters and its fourth is a
    // dollar sign, such as RDB$FIELDS.
    if (skipSystemNames && IsInterBaseSystemName(name)) continue;
    list.push_back(name);
  }
}

void TInterBaseConnection::GetTableNames(TStringList& list, bool) {
  // A view has compiled code in RDB$VIEW_BLR, so a null there leaves the tables.
  ReadNames("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
            "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) ORDER BY RDB$RELATION_NAME",
            list, false);
}

void TInterBaseConnection::GetViewNames(TStringList& list, bool) {
  list.clear();
  ReadNames("select r.rdb$relation_name,r.rdb$view_source, r.rdb$description from rdb$relations r where not "
            "(rdb$view_source is null)",
            list, false);
}

void TInterBaseConnection::GetProcedureNames(TStringList& list, bool) {
  list.clear();
  ReadNames("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ", list, false);
}

void TInterBaseConnection::GetSequenceNames(TStringList& list, bool) {
  list.clear();
  ReadNames("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE ((RDB$SYSTEM_FLAG = 0) OR (RDB$SYSTEM_FLAG IS NULL))",
            list, false);
}

void TInterBaseConnection::GetDomainNames(TStringList& list, bool) {
  list.clear();
  // RDB$FIELDS also has a row for each column declared without a domain, under a generated name
  // such as RDB$12. Skipping system names leaves out those rows along with the server's own
  // domains.
  ReadNames("select RDB$FIELD_NAME as DomainName from RDB$FIELDS f ", list, true);
}

bool TInterBaseConnection::IsTriggerDisabled(const TVELTrigger* trigger) {
  if (trigger == nullptr) return false;
  const auto query = OpenCatalogue(
      "SELECT RDB$TRIGGER_NAME AS RE_TRIGGERNAME, RDB$TRIGGER_INACTIVE AS RE_TRIGGER_INACTIVE FROM RDB$TRIGGERS "
      "WHERE ((RDB$SYSTEM_FLAG = 0) OR (RDB$SYSTEM_FLAG IS NULL)) AND (RDB$TRIGGER_NAME NOT IN (SELECT "
      "RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)) AND (RDB$TRIGGER_NAME = " +
      QuoteValue(trigger->GetName()) + ")");
  // A trigger that the catalogue does not list counts as not disabled, as does a null trigger or a
  // null flag. Triggers that carry out check constraints are excluded by the query.
  if (query->Eof()) return false;
  TDBField* inactive = query->FieldByName("RE_TRIGGER_INACTIVE");
  return inactive != nullptr && !inactive->IsNull() && inactive->Value.AsInteger() != 0;
}

bool TInterBaseConnection::IsFirebird() const { return DBID().compare(0, 8, "firebird") == 0; }
bool TInterBaseConnection::IsInterBase() const { return DBID().compare(0, 9, "interbase") == 0; }

// ---- restructure

namespace {

// Makes a literal for the catalogue queries below: the name O'Hara becomes 'O''Hara'.
std::string SqlText(std::string_view text) { return "'" + ReplaceAllIgnoringCase(text, "'", "''") + "'"; }

}  // namespace

namespace {

// Finds a column by its model id, which is how key pairs refer to columns. The result is null for
// a missing table or an unknown id.
TVELAttribute* ColumnByID(TVELEntity* table, int32_t id) {
  if (table == nullptr) return nullptr;
  for (int i = 0; i < table->Attributes.Count(); ++i)
    if (table->GetAttribute(i)->ID == id) return table->GetAttribute(i);
  return nullptr;
}

bool RenamedIn(TVELAttribute* column, const TVELDataDictionary& other) {
  if (column == nullptr) return false;
  // The match may be missing, when the column is new or dropped; that is no rename.
  const auto* match = dynamic_cast<const TVELAttribute*>(other.FindMatching(column));
  return match != nullptr && match->GetName() != column->GetName();
}

// The foreign keys of the model on either side of which a column is renamed
// in the other model: the server will not rename a column a key's index holds.
void KeysOverRenamedColumns(TVELDataDictionary& model, const TVELDataDictionary& other,
                            const TVELDifferences* differences, TVELObjectRefs& list) {
  TVELObjectRefs relationships;
  model.GetRelationships(relationships);
  for (TVELNamedObject* object : relationships) {
    auto* key = static_cast<TVELRelationship*>(object);
    TVELEntity* child = key->GetChildEntity();
    TVELEntity* parent = key->GetParentEntity();
    // A key without a match in the other model is not one that is kept, so a rename gives no
    // reason to list it here.
    if (child == nullptr || parent == nullptr || other.FindMatching(key) == nullptr) continue;
    // The key is passed over when both of its tables are left out of the change. With one of them
    // still included, a rename there can meet the key's index.
    if (TDBRestructure::IsExcludedByDifferences(child, differences) &&
        TDBRestructure::IsExcludedByDifferences(parent, differences))
      continue;
    bool renamed = false;
    for (int i = 0; i < key->PairCount() && !renamed; ++i)
      renamed = RenamedIn(ColumnByID(child, key->GetPair(i)->ForeignKeyID), other) ||
                RenamedIn(ColumnByID(parent, key->GetPair(i)->KeyID), other);
    if (!renamed) continue;
    child->GetFKConstraints();  // fills the key's columns
    // The general collection may have listed the key already, and listing it twice would drop or
    // add it twice.
    if (list.IndexOf(key->FKConstraint.get()) < 0) list.Add(key->FKConstraint.get());
  }
}

}  // namespace

void TInterBaseRestructure::CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences) {
  TDBRestructure::CollectForeignKeysToDrop(list, differences);
  // The drop list is taken from the old model and the add list from the new one. A key over a
  // renamed column is thus dropped under its old definition and made again with the new column
  // names.
  if (Model != nullptr && OldModel != nullptr) KeysOverRenamedColumns(*OldModel, *Model, differences, list);
}

void TInterBaseRestructure::CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences) {
  TDBRestructure::CollectForeignKeysToAdd(list, differences);
  if (Model != nullptr && OldModel != nullptr) KeysOverRenamedColumns(*Model, *OldModel, differences, list);
}

bool TInterBaseRestructure::RenameColumn(TVELAttribute& column) {
  auto* table = dynamic_cast<TVELEntity*>(column.Owner);
  // The primary key and unique constraints over the column, unchanged
  // otherwise (the road itself drops and adds changed ones): the server
  // refuses to rename a column their index holds.
  std::vector<std::pair<TVELConstraint*, TVELConstraint*>> around;
  if (table != nullptr && OldModel != nullptr)
    for (TVELConstraint* now : table->GetAllConstraints()) {
      if (now->Kind != TVELConstraintKind::PrimaryKey && now->Kind != TVELConstraintKind::Unique) continue;
      // Constraints keep their columns as a list of ids in text form, so the id is turned into
      // text to look it up.
      if (now->AttributeIDs.IndexOf(std::to_string(column.ID)) < 0) continue;
      auto* old = dynamic_cast<TVELConstraint*>(OldModel->FindMatching(now));
      // Constraints whose column list changed are left to the general steps. A generation state of
      // 1 marks an object already dropped, as RecreateTable also relies on, so it is not dropped
      // again.
      if (old == nullptr || old->AttributeIDs.Items() != now->AttributeIDs.Items() || old->GenerationState == 1) continue;
      around.emplace_back(old, now);
    }
  for (auto& [old, now] : around)
    if (!(old->Kind == TVELConstraintKind::PrimaryKey ? DropPKConstraint(*old) : DropUniqueConstraint(*old)))
      return false;
  const bool done = TDBRestructure::RenameColumn(column);
  // The constraints are added again whether or not the rename worked, because they were dropped
  // just for its sake. They come from the new model, with its column names.
  for (auto& [old, now] : around)
    if (now->Kind == TVELConstraintKind::PrimaryKey)
      AddPKConstraint(*now);
    else
      AddUniqueConstraint(*now);
  return done;
}

// Says whether the alter steps can share one transaction. One changed table that has to be rebuilt
// is enough to rule it out, and so is a missing model.
bool TInterBaseRestructure::AltersInOneTransaction() {
  if (Model == nullptr || OldModel == nullptr) return false;
  // The rows a rebuild copies must be committed before the old table can go.
  TVELObjectRefs tables;
  Model->GetEntities(tables);
  for (TVELNamedObject* object : tables) {
    auto* table = static_cast<TVELEntity*>(object);
    if (!table->Changed) continue;
    if (auto* old = dynamic_cast<TVELEntity*>(OldModel->FindMatching(table)); old && MustRecreateTable(*table, *old))
      return false;
  }
  return true;
}

// Runs a drop and, where an isql script needs it, puts a COMMIT on each side of what the drop
// wrote.
bool TInterBaseRestructure::CommittedAround(const std::function<bool()>& drop) {
  const std::size_t before = Script.size();
  const int written = StatementsWritten;
  const bool done = drop();
  // isql runs the look-up block in its data transaction, and the DDL
  // statements around it, each committed on its own, wait for that
  // transaction's changes to the catalogue: a deadlock. Committed before and
  // after, the block sees the statements before it and the ones after see
  // its drop. Inside the script's one transaction there is nothing to wait for.
  if (!ScriptMode || InAlterTransaction() || StatementsWritten == written) return done;
  bool block = false;
  // Looks only at the entries the drop added. Without a look-up block among them no commit is
  // needed.
  for (std::size_t i = before; i < Script.size() && !block; ++i) block = FindTextFrom("EXECUTE BLOCK", Script[i], 1) > 0;
  if (!block) return done;
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  const std::string commit = "COMMIT" + (settings != nullptr ? settings->TERMINATOR : std::string(";"));
  // With 10 entries before the drop and 3 written by it, an empty entry and the COMMIT go in at 10
  // and 11, the drop moves to 12 to 14, and the closing pair lands at 15 and 16.
  Script.insert(Script.begin() + static_cast<std::ptrdiff_t>(before), {std::string(), commit});
  Script.push_back(std::string());
  Script.push_back(commit);
  StatementsWritten += 2;
  return done;
}

bool TInterBaseRestructure::DropCheckConstraint(TVELConstraint& constraint) {
  const auto* column = dynamic_cast<const TVELAttribute*>(constraint.Owner);
  const TVELEntity* table = constraint.GetEntity();
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  // The look-up by catalogue runs only for an unnamed check of a column on a live connection. A
  // named check can be dropped by its name, and a script has no answer from the server to work
  // with; both take the general way.
  if (!IsBlankText(constraint.GetName()) || ScriptMode || column == nullptr || table == nullptr ||
      settings == nullptr || Connection == nullptr)
    return CommittedAround([&] { return TDBRestructure::DropCheckConstraint(constraint); });
  // The server named the check INTEG_nn; its triggers depend on the column.
  Connection->OpenSQL(
      "SELECT DISTINCT TRIM(rc.RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS rc "
      "JOIN RDB$CHECK_CONSTRAINTS cc ON cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
      "JOIN RDB$DEPENDENCIES d ON d.RDB$DEPENDENT_NAME = cc.RDB$TRIGGER_NAME "
      "WHERE rc.RDB$CONSTRAINT_TYPE = 'CHECK' AND rc.RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_' "
      "AND rc.RDB$RELATION_NAME = " + SqlText(table->GetName()) + " AND d.RDB$DEPENDED_ON_NAME = " +
      SqlText(table->GetName()) + " AND TRIM(d.RDB$FIELD_NAME) = " + SqlText(column->GetName()));
  std::vector<std::string> names;
  for (TDBQuery& q = *Connection->Query; !q.Eof(); q.Next()) names.push_back(q.FieldAsString(q.Fields()[0].get()));
  Connection->Query->Close();
  // Several unnamed checks may read the same column, and nothing here tells them apart. With none
  // or more than one found, nothing is dropped and the step reports failure.
  if (names.size() != 1) return false;
  return DropByCatalogueName(constraint, settings->SQLDropCheckConstraint, names.front());
}

bool TInterBaseRestructure::DropPKConstraint(TVELConstraint& constraint) {
  const TVELEntity* table = constraint.GetEntity();
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  // As with checks, the server is asked for the name only when the model has none and the change
  // is made live.
  if (!IsBlankText(constraint.GetName()) || ScriptMode || table == nullptr || settings == nullptr ||
      Connection == nullptr)
    return CommittedAround([&] { return TDBRestructure::DropPKConstraint(constraint); });
  // The server named the key INTEG_nn; a table has one.
  const auto rows = QueryRows("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                              "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RDB$RELATION_NAME = " +
                              SqlText(table->GetName()));
  if (rows.size() != 1 || rows.front().empty()) return false;
  return DropByCatalogueName(constraint, settings->SQLDropPKConstraint, rows.front().front());
}

namespace {

std::string DescribedCheck(const TVELEntity& table, const std::string& name, bool ofColumn) {
  return ofColumn ? "The check of column " + Quoted(table.GetName() + "." + name)
         : IsBlankText(name) ? "A check of table " + Quoted(table.GetName())
                             : "Check " + Quoted(name) + " of table " + Quoted(table.GetName());
}

// Counts the rows for which the expression is false. A row where it is unknown is not counted,
// which agrees with SQL: for CHECK (price > 0) a null price passes.
std::string RowsBreakingCheck(const TVELEntity& table, const std::string& expression) {
  return "SELECT COUNT(*) FROM " + table.GetQuotedName() + " WHERE NOT (" + expression + ")";
}

}  // namespace

namespace {

// The type codes of RDB$DEPENDENCIES in words for messages. They arrive as text because QueryRows
// gives strings; a code not listed here is called an object.
std::string DependentKind(const std::string& type) {
  if (type == "1") return "view";
  if (type == "2") return "trigger";
  if (type == "5") return "procedure";
  if (type == "15") return "function";
  if (type == "0") return "table";
  return "object";
}

}  // namespace

// Looks for reasons why the alter would fail or leave bad data, before the first statement changes
// the database. It tests what depends on dropped or renamed tables and columns, nulls under new
// NOT NULL rules, rows that break new checks, and columns that cannot join a primary key.
void TInterBaseRestructure::CheckBeforeLiveAlter(const TVELDifferences* differences) {
  if (Connection == nullptr) return;
  const TLiveAlterChanges changes = LiveAlterChanges(differences);
  std::unordered_set<std::string> goneTables;
  // Names are folded on both sides so that a difference in case does not hide a table that is
  // going.
  for (const auto& gone : changes.GoneTables) goneTables.insert(FoldedText(gone.Table->GetName()));
  const auto gone = [&](const std::string& table) { return goneTables.count(FoldedText(table)) != 0; };
  // What reads the table or column; a table's own triggers go with it, and
  // the triggers behind check constraints are the constraints' own.
  const auto refuseDependents = [&](const TLiveAlterChanges::TGone& what) {
    const std::string table = SqlText(what.Table->GetName());
    std::string sql =
        "SELECT DISTINCT TRIM(d.RDB$DEPENDENT_NAME), d.RDB$DEPENDENT_TYPE, TRIM(t.RDB$RELATION_NAME) "
        "FROM RDB$DEPENDENCIES d LEFT JOIN RDB$TRIGGERS t ON d.RDB$DEPENDENT_TYPE = 2 AND "
        "t.RDB$TRIGGER_NAME = d.RDB$DEPENDENT_NAME "
        "WHERE d.RDB$DEPENDED_ON_TYPE = 0 AND d.RDB$DEPENDED_ON_NAME = " + table +
        " AND COALESCE(t.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM RDB$CHECK_CONSTRAINTS cc "
        "WHERE cc.RDB$TRIGGER_NAME = d.RDB$DEPENDENT_NAME)";
    // For a column the same query is narrowed to the dependents that read this column.
    if (what.Column != nullptr) sql += " AND TRIM(d.RDB$FIELD_NAME) = " + SqlText(what.Column->GetName());
    const std::string subject = what.Column != nullptr
                                    ? "column " + Quoted(what.Table->GetName() + "." + what.Column->GetName())
                                    : "table " + Quoted(what.Table->GetName());
    const std::string verb = what.Renamed ? "renamed" : "dropped";
    for (const auto& row : QueryRows(sql)) {
      // Row fields are the dependent's name, its type and, for a trigger, its table. An object
      // that is dropped before the changes start does not stand in the way.
      if (row.size() < 3 || DroppedBeforeChanges(row[0])) continue;
      if (!row[2].empty() && gone(row[2]) && what.Column == nullptr) continue;
      // A table can appear as a dependent, for instance through a computed column. It is no
      // obstacle when it is the table in question or one that goes too.
      if (row[1] == "0" && (SameText(row[0], what.Table->GetName()) || gone(row[0]))) continue;
      RefuseBeforeStart(what.Table, CapitalizeFirst(subject) + " cannot be " + verb + ": " + DependentKind(row[1]) +
                                        " " + Quoted(row[0]) + " reads it");
    }
    // Foreign keys of other tables into it, by the key they refer to.
    sql = "SELECT TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(rc.RDB$RELATION_NAME) FROM RDB$REF_CONSTRAINTS r "
          "JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$CONSTRAINT_NAME = r.RDB$CONSTRAINT_NAME "
          "JOIN RDB$RELATION_CONSTRAINTS uq ON uq.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
          "WHERE uq.RDB$RELATION_NAME = " + table;
    // A foreign key refers to a key, not to a column by itself, so the columns of the index behind
    // that key are searched.
    if (what.Column != nullptr)
      sql += " AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS s WHERE s.RDB$INDEX_NAME = uq.RDB$INDEX_NAME AND "
             "TRIM(s.RDB$FIELD_NAME) = " + SqlText(what.Column->GetName()) + ")";
    for (const auto& row : QueryRows(sql)) {
      // A foreign key of a table that is going as well does not count.
      if (row.size() < 2 || DroppedBeforeChanges(row[0]) || gone(row[1])) continue;
      RefuseBeforeStart(what.Table, CapitalizeFirst(subject) + " cannot be " + verb + ": foreign key " +
                                        Quoted(row[0]) + " of table " + Quoted(row[1]) + " refers to it");
    }
  };
  for (const auto& what : changes.GoneTables) refuseDependents(what);
  for (const auto& what : changes.GoneColumns)
    if (!gone(what.Table->GetName())) refuseDependents(what);
  RefuseNotNullOverNullRows(changes, true);
  for (const TNewCheck& check : NewChecksOnKeptTables(differences)) {
    std::vector<std::vector<std::string>> rows;
    try {
      // The count is read from the live table, so this test needs a connection;
      // CheckBeforeAlterScript does the scripted counterpart.
      rows = QueryRows(RowsBreakingCheck(*check.Table, check.Expression));
    } catch (const EVELError&) {
      // The server will not read the expression: the check's own statement
      // fails with the server's words.
      if (Connection->Query != nullptr) Connection->Query->Close();
      continue;
    }
    // The count comes back as text, so "0" means that the rows the table holds agree with the
    // check.
    if (rows.empty() || rows.front().empty() || rows.front().front() == "0") continue;
    Log(TVELMessageKind::Error, check.Table,
        DescribedCheck(*check.Table, check.Name, check.OfColumn) + " cannot be added: " + rows.front().front() + " row(s) of the table break it, and " +
            GetDatabaseSettings()->dbmsname + " would not test them. Change those rows or the check first.");
  }
  // A primary key that takes in a column the target cannot make NOT NULL
  // would be dropped and never added again.
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  // A template that is empty, blank or starts with "*" counts as no statement for this server. The
  // test for emptiness comes first because front() may not be called on an empty string.
  const auto runnable = [](const std::string& t) { return !t.empty() && t.front() != '*' && !IsBlankText(t); };
  if (settings != nullptr && !runnable(settings->SQLModifyColumn) && !runnable(settings->SQLModifyColumnSetNotNull))
    for (const auto& [table, column] : changes.NewNotNull)
      if (column->IsPrimaryKey() && table->Attributes.FindMatching(column) != nullptr)
        RefuseBeforeStart(column, "Column " + Quoted(table->GetName() + "." + column->GetName()) +
                                      " cannot join the primary key: " + settings->dbmsname +
                                      " has no statement to make it NOT NULL");
}


// A script is written without looking at the rows, so in place of a count the reader gets a
// warning and the query to run.
void TInterBaseRestructure::CheckBeforeAlterScript(const TVELDifferences* differences) {
  for (const TNewCheck& check : NewChecksOnKeptTables(differences)) {
    const std::string text = DescribedCheck(*check.Table, check.Name, check.OfColumn) + " is added without a test of the rows the table holds: " +
                             GetDatabaseSettings()->dbmsname +
                             " does not test them, and rows that break it stay. Find them first with: " +
                             RowsBreakingCheck(*check.Table, check.Expression);
    WriteStepComment(text);
    Log(TVELMessageKind::Warning, check.Table, text);
  }
}

bool TInterBaseRestructure::MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  // A new name alone forces a rebuild, as Firebird has no statement to rename a table.
  // AltersInOneTransaction asks this too, so a renamed table also rules out the single
  // transaction.
  return newTable.GetName() != oldTable.GetName() || TDBRestructure::MustRecreateTable(newTable, oldTable);
}

// Replaces a table in one of two ways. Under a new name it creates the table, copies the rows,
// drops the old table and adds constraints, indexes and comments. Under the same name it drops
// first and copies nothing. The rest of the parts wait until the old table is gone, as their names
// may still be taken by it.
bool TInterBaseRestructure::RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return false;
  // Under the same name the table changes only its kind (global temporary
  // or not), and the two cannot stand side by side: the old one goes first.
  // A global temporary table shows each session only its own rows, so there
  // is nothing to copy out of one, and rows copied into one would be gone at
  // the end of the run.
  const bool kindOnly = newTable.GetName() == oldTable.GetName();
  if (kindOnly) {
    DropOldTable(oldTable);
    // Creating the new table under a name still in use would fail, so the run stops here if the
    // drop did not go through.
    if (oldTable.GenerationState != 1) {
      Log(TVELMessageKind::Error, &newTable,
          Fmt("Table \"%s\" could not be dropped to be made again as another kind of table.", oldTable.GetName()));
      return false;
    }
    // An empty setting means that the old table was a permanent one, whose rows are lost; a
    // temporary one has none worth a warning.
    if (oldTable.ExtraProps.GetValue("ep_temporary").empty())
      Log(TVELMessageKind::Warning, &newTable,
          Fmt("Table \"%s\" is made again as a global temporary table: the rows it held are not kept.",
              newTable.GetName()));
  }
  const std::string create = Filler->FillTable(newTable, settings->SQLCreateTempTable);
  if (!ExecuteStatement(create, &newTable)) {
    Log(TVELMessageKind::Error, &newTable,
        Fmt("Table \"%s\" could not be created; \"%s\" keeps its rows.", newTable.GetName(), oldTable.GetName()));
    return false;
  }
  if (kindOnly) {
    AddNewTableParts(newTable);
    return true;
  }
  std::string into, select;
  for (int i = 0; i < newTable.Attributes.Count(); ++i) {
    TVELAttribute* column = newTable.GetAttribute(i);
    const auto* old = dynamic_cast<const TVELAttribute*>(oldTable.Attributes.FindMatching(column));
    // A column without a match in the old table has nothing to copy and is left out of both lists.
    // They grow together, which keeps the positions paired: with b renamed to c and d new, the
    // lists are a,c and a,b.
    if (old == nullptr) continue;
    into += column->GetQuotedQualifiedName() + ",";
    select += old->GetQuotedQualifiedName() + ",";
  }
  // Takes off the trailing comma; the test keeps pop_back from running on an empty string.
  if (!into.empty()) into.pop_back();
  if (!select.empty()) select.pop_back();
  std::string copy = Filler->FillTable(newTable, settings->SQLCopyData);
  copy = ReplaceAllIgnoringCase(copy, "%intofields%", into);
  copy = ReplaceAllIgnoringCase(copy, "%selectfields%", select);
  if (!ExecuteStatement(copy, &newTable)) {
    // The copy is gone with its statement's transaction; the new table is
    // dropped again so that the old one stays the only one, also when the
    // run stops at this failure.
    UndoStatement(Filler->FillTable(newTable, settings->SQLDropTable), create, &newTable);
    Log(TVELMessageKind::Error, &newTable,
        Fmt("The rows of \"%s\" could not be copied to \"%s\"; the table keeps its rows.", oldTable.GetName(),
            newTable.GetName()));
    return false;
  }
  // A script run by isql holds the copied rows in an open transaction; the
  // old table cannot be dropped ("object in use") until they are committed.
  // Live, every statement commits by itself.
  if (ScriptMode) AfterInsertData(newTable);
  // Named constraints are dropped first: their names are the database's and
  // the new table takes them again. A key or check the server named itself
  // (INTEG_nn) goes with the old table; a look-up would only lengthen the
  // script.
  DropOldTable(oldTable);
  AddNewTableParts(newTable);
  return true;
}

// Removes the old table with its constraints first, then its indexes. Unnamed primary keys and
// checks are left to go with the table, while unnamed constraints of other kinds are still dropped
// here.
void TInterBaseRestructure::DropOldTable(TVELEntity& oldTable) {
  TVELObjectRefs oldConstraints;
  for (TVELConstraint* c : oldTable.GetAllConstraints())
    if (!IsBlankText(c->GetName()) ||
        (c->Kind != TVELConstraintKind::PrimaryKey && c->Kind != TVELConstraintKind::Check))
      oldConstraints.Add(c);
  if (oldConstraints.Count() > 0) DropObjects(oldConstraints);
  if (oldTable.Indexes.Count() > 0) DropObjects(oldTable.Indexes);
  DropObject(&oldTable);
}

// Adds what the create statement left out. Foreign keys are passed over here;
// CollectForeignKeysToAdd gathers them separately.
void TInterBaseRestructure::AddNewTableParts(TVELEntity& newTable) {
  for (TVELConstraint* c : newTable.GetAllConstraints())
    if (c->Kind != TVELConstraintKind::ForeignKey) AddObject(c);
  for (int i = 0; i < newTable.Indexes.Count(); ++i) AddObject(newTable.Indexes.GetObject(i));
  AddObjectComment(&newTable, false);
  for (int i = 0; i < newTable.Attributes.Count(); ++i) AddObjectComment(newTable.GetAttribute(i), false);
}

// ---- names and codes

bool IsInterBaseSystemName(std::string_view name) { return name.size() > 4 && name[3] == '$'; }

// Turns the type codes of RDB$FIELDS into SQL names. For whole-number types the subtype tells a
// plain integer from a scaled one: code 8 is INTEGER with subtype 0, DECIMAL with 2 and NUMERIC
// otherwise. Codes not listed fall to VARCHAR.
std::string InterBaseTypeName(int type, int subType) {
  switch (type) {
    case 7: return subType == 0 ? "SMALLINT" : "NUMERIC";
    case 8: return subType == 0 ? "INTEGER" : subType == 2 ? "DECIMAL" : "NUMERIC";
    case 9: return "QUAD";
    case 10:
    case 11: return "FLOAT";
    case 12: return "DATE";
    case 13: return "TIME";
    case 14:
    case 15: return "CHAR";
    case 16: return subType == 0 ? "BIGINT" : subType == 2 ? "DECIMAL" : "NUMERIC";
    // Firebird 3 reports BOOLEAN as 23; 17 is the older code.
    case 17:
    case 23: return "BOOLEAN";
    case 27: return "DOUBLE PRECISION";
    case 35: return "TIMESTAMP";
    case 45:
    case 261: return "BLOB";
    default: return "VARCHAR";
  }
}

// Odd codes mean BEFORE and even ones AFTER. Codes above 6 pack the events in the order they were
// written: 17 is insert then update and 11 is update then insert, so both give the same text. An
// unknown code is taken as BEFORE INSERT.
std::string InterBaseTriggerTiming(int type) {
  switch (type) {
    case 1: return "BEFORE INSERT";
    case 2: return "AFTER INSERT";
    case 3: return "BEFORE UPDATE";
    case 4: return "AFTER UPDATE";
    case 5: return "BEFORE DELETE";
    case 6: return "AFTER DELETE";
    case 11: case 17: return "BEFORE INSERT OR UPDATE";
    case 12: case 18: return "AFTER INSERT OR UPDATE";
    case 13: case 25: return "BEFORE INSERT OR DELETE";
    case 14: case 26: return "AFTER INSERT OR DELETE";
    case 21: case 27: return "BEFORE UPDATE OR DELETE";
    case 22: case 28: return "AFTER UPDATE OR DELETE";
    case 53: case 59: case 77: case 89: case 107: case 113: return "BEFORE INSERT OR UPDATE OR DELETE";
    case 54: case 60: case 78: case 90: case 108: case 114: return "AFTER INSERT OR UPDATE OR DELETE";
    default: return "BEFORE INSERT";
  }
}

TVELReferentialAction InterBaseReferentialAction(std::string_view rule) {
  const std::string text = TrimBlanksAndBreaks(rule);
  if (SameText(text, "CASCADE")) return TVELReferentialAction::Cascade;
  if (SameText(text, "SET NULL")) return TVELReferentialAction::SetNull;
  if (SameText(text, "SET DEFAULT")) return TVELReferentialAction::SetDefault;
  // Other rules, RESTRICT and NO ACTION among them, count as no action.
  return TVELReferentialAction::None;
}

// Gives the bare expression of a check as the catalogue stores it: "CHECK (price > 0)" becomes
// "price > 0". Text that does not start with the keyword is only trimmed and keeps its
// parentheses.
std::string InterBaseCheckText(std::string_view source) {
  std::string text = TrimBlanksAndBreaks(source);
  if (text.size() >= 5 && SameText(std::string_view(text).substr(0, 5), "CHECK")) {
    text = TrimBlanksAndBreaks(std::string_view(text).substr(5));
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  }
  return TrimBlanksAndBreaks(text);
}

// ---- script

std::unique_ptr<TDBScript> TInterBaseConnection::CreateScript() { return std::make_unique<TInterBaseScript>(this); }

namespace {

// (begin, length) of a routine's body in a text.
using TBodySpan = std::pair<std::size_t, std::size_t>;

// The text with its comments stripped but those inside routine bodies; with
// bodies, the spans in the result of the bodies of the routines a model
// keeps as code (procedures, functions, triggers, packages; not EXECUTE
// BLOCK), each from the second character after its AS (the first when that
// is no blank or line break) through the END that closes it.
std::string ScanFirebirdScript(std::string_view text, std::vector<TBodySpan>* bodies) {
  // The comments every script import strips, "#" lines too: scripts made
  // for installers that split them themselves write those.
  TSQLCommentSyntax syntax;
  // REM lines count as comments only in capitals.
  syntax.Rem = TSQLRemComments::Capitals;
  TSQLCommentScanner scanner(text, SQLLiteralKinds(TSQLLiteralKind{'\'', '\'', '\''}), syntax);
  // Where the code stands: a statement that may make a routine has been
  // opened (CREATE, RECREATE, ALTER), its kind named (a header runs to the
  // AS), or its body is being read (to the END that closes its first BEGIN).
  enum class TState { Idle, Opened, Execute, Header, Body } state = TState::Idle;
  // parens counts open parentheses in code and blocks the BEGIN and CASE words not yet closed by
  // an END.
  int parens = 0, blocks = 0;
  // Set at the body's first BEGIN. Without it, a CASE ... END in a declaration before that BEGIN
  // would close the body too early.
  bool begun = false;
  // Whether the routine being read is one the model keeps, and where in the
  // result its body begins.
  bool kept = false;
  // An offset into the result and not the source, since stripped comments make the two differ.
  std::size_t bodyBegin = 0;
  std::string out;
  out.reserve(text.size());
  const auto word = [&](std::string_view w) {
    const auto is = [&](std::string_view k) { return SameText(w, k); };
    // Inside a body these words are ordinary code, such as DDL text built by the routine, and must
    // not restart the search.
    if (state != TState::Body && (is("CREATE") || is("RECREATE") || is("ALTER"))) {
      state = TState::Opened;
      return;
    }
    switch (state) {
      case TState::Idle: state = is("EXECUTE") ? TState::Execute : TState::Idle; break;
      case TState::Execute:
        // EXECUTE BLOCK has a body whose comments are kept, but no span is recorded for it.
        // EXECUTE PROCEDURE has no body and goes back to idle.
        state = is("BLOCK") ? TState::Header : TState::Idle;
        parens = 0;
        kept = false;
        break;
      case TState::Opened:
        if (is("PROCEDURE") || is("FUNCTION") || is("TRIGGER") || is("PACKAGE")) {
          state = TState::Header;
          parens = 0;
          kept = true;
        } else if (!is("OR") && !is("ALTER")) {
          state = TState::Idle;
        }
        break;
      case TState::Header:
        // An AS within parentheses belongs to something like a CAST in a parameter's default and
        // does not start the body.
        if (is("AS") && parens == 0) {
          state = TState::Body;
          blocks = 0;
          begun = false;
          // The word itself is not yet in the result at this call, so its length is added to point
          // just behind the AS.
          bodyBegin = out.size() + w.size();
        }
        break;
      case TState::Body:
        // CASE counts as well because it too closes with END. In BEGIN x = CASE ... END; END the
        // count runs 1, 2, 1, 0, and the body ends at the last END.
        if (is("BEGIN") || is("CASE")) {
          ++blocks;
          begun = begun || is("BEGIN");
        } else if (is("END") && --blocks <= 0 && begun) {
          state = TState::Idle;
          if (kept && bodies != nullptr) {
            // The blank or line break after the AS stays in the statement,
            // which the reference then follows as a token of its own.
            std::size_t begin = bodyBegin;
            // A carriage return with its line feed is one break and is skipped as a pair.
            if (begin + 1 < out.size() && out[begin] == '\r' && out[begin + 1] == '\n')
              begin += 2;
            else if (begin < out.size() && std::isspace(static_cast<unsigned char>(out[begin])))
              ++begin;
            // The closing END is not yet in the result either, so its length is added to take it
            // into the span.
            bodies->emplace_back(begin, out.size() + w.size() - begin);
          }
        }
        break;
    }
  };
  TSQLSpan span;
  while (scanner.Next(span)) {
    const std::string_view piece = text.substr(span.Begin, span.Length);
    switch (span.Kind) {
      case TSQLSpanKind::Code: {
        // Each word is seen where the result will hold it, so that a body's
        // span can be taken in the result's own offsets.
        std::size_t copied = 0;
        for (std::size_t i = 0; i < piece.size();) {
          const char c = piece[i];
          const bool letter = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
          if (!letter) {
            if (c == '(') ++parens;
            if (c == ')') --parens;
            // A header ends at its AS; a terminator first means the
            // statement had none (ALTER TRIGGER t INACTIVE;), and an AS
            // in a later statement opens no body.
            if (c == ';' && state == TState::Header && parens == 0) state = TState::Idle;
            ++i;
            continue;
          }
          std::size_t end = i;
          while (end < piece.size() && (std::isalnum(static_cast<unsigned char>(piece[end])) || piece[end] == '_' ||
                                        piece[end] == '$'))
            ++end;
          out.append(piece.substr(copied, i - copied));
          copied = i;
          word(piece.substr(i, end - i));
          i = end;
        }
        out.append(piece.substr(copied));
        break;
      }
      case TSQLSpanKind::Literal:
      case TSQLSpanKind::LineBreak: out += piece; break;
      case TSQLSpanKind::LineComment:
        // Comments in a body are part of the routine's source and stay; outside one the line
        // comment goes, and its line break follows as a span of its own.
        if (state == TState::Body) out += piece;
        break;
      case TSQLSpanKind::BlockComment:
        if (state == TState::Body) {
          out += piece;
          break;
        }
        // The block goes, its lines stay.
        for (char c : piece)
          if (c == '\r' || c == '\n') out += c;
        break;
    }
  }
  const bool sourceEndsInLine = !text.empty() && text.back() != '\r' && text.back() != '\n';
  const bool outEndsInLine = !out.empty() && out.back() != '\r' && out.back() != '\n';
  // This happens when the text ends in a comment that was stripped. The added break stands for the
  // unfinished last line, which would otherwise vanish.
  if (sourceEndsInLine && !outEndsInLine) out += "\r\n";
  return out;
}

}  // namespace

std::string StripFirebirdCommentsOutsideBodies(std::string_view text) { return ScanFirebirdScript(text, nullptr); }

void TInterBaseScript::RememberAsWritten(std::string_view text) {
  std::vector<TBodySpan> spans;
  const std::string scanned = ScanFirebirdScript(text, &spans);
  // The spans hold offsets into the scanned text, so they must be handed on together with it and
  // not with the source.
  RememberBodiesAsWritten(scanned, spans);
}

void TInterBaseScript::PreprocessScript() {
  std::vector<TBodySpan> spans;
  const std::string text = ScanFirebirdScript(WorkTextAsText(), &spans);
  // Without recorded bodies the stripped text is used directly; otherwise the bodies are passed
  // along with the text their offsets belong to.
  TakeWorkText(spans.empty() ? text : WithBodiesAsWritten(text, spans, true));
}
