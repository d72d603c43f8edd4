#pragma once
// The driver contract's query: the one way the rest of the system runs a
// statement on a live database and reads its rows. It sits on a small data
// access layer of its own (datasets, typed fields, named parameters) whose
// running half each driver supplies; nothing here knows a database client.
//
// A statement is run as: Close; the lines of GetSQL set; parameters set when
// it has any; Open (then First / Next / EOF / FieldByName to read) or ExecSQL
// (then GetRowsAffected, and the rows too when the statement returned any).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "utils/zDateUtils.h"
#include "utils/zStringUtils.h"

class TDBConnection;
class TVELAttribute;
class TVELDatabaseObject;
class TVELDatabaseSettings;
class TVELEntity;

// Blob is a binary large object, Memo a long text; Unknown is also what
// callers read as "not a large object".
enum class TDBFieldType : uint8_t { Unknown, Integer, Float, String, Bytes, DateTime, Blob, Memo };

// Binary content, kept apart from text so a value knows which it holds.
struct TDBBytes {
  std::string Data;
  friend bool operator==(const TDBBytes&, const TDBBytes&) = default;
};

// A field or parameter value; default-constructed it is SQL NULL.
class TDBValue {
public:
  TDBValue() = default;
  TDBValue(int v) : v_(static_cast<int64_t>(v)) {}
  TDBValue(int64_t v) : v_(v) {}
  TDBValue(double v) : v_(v) {}
  TDBValue(std::string v) : v_(std::move(v)) {}
  TDBValue(std::string_view v) : v_(std::string(v)) {}
  TDBValue(const char* v) : v_(std::string(v ? v : "")) {}
  TDBValue(TDBBytes v) : v_(std::move(v)) {}
  TDBValue(const TVELDateTime& v) : v_(v) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsInteger() const { return std::holds_alternative<int64_t>(v_); }
  bool IsFloat() const { return std::holds_alternative<double>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  bool IsBytes() const { return std::holds_alternative<TDBBytes>(v_); }
  bool IsDateTime() const { return std::holds_alternative<TVELDateTime>(v_); }

  // Empty for NULL; numbers in decimal, dates as "yyyy-mm-dd hh:nn:ss",
  // bytes as they are.
  std::string AsString() const;
  // Integers as they are, floats truncated, texts through the platform's
  // integer conversion (EVELConvertError when they hold none); NULL gives 0.
  int64_t AsInteger() const;
  // Floats exactly as held, integers widened, texts read as numbers
  // (EVELConvertError when they hold none); NULL gives 0.
  double AsFloat() const;

  friend bool operator==(const TDBValue&, const TDBValue&) = default;

private:
  std::variant<std::monostate, int64_t, double, std::string, TDBBytes, TVELDateTime> v_;
};

// True when a field or parameter value is SQL NULL.
inline bool IsVariantNull(const TDBValue& value) { return value.IsNull(); }

// A column of the current row.
class TDBField {
public:
  TDBField(std::string name, TDBFieldType dataType) : Name(std::move(name)), DataType(dataType) {}
  std::string Name;
  TDBFieldType DataType;
  TDBValue Value;

  bool IsNull() const { return Value.IsNull(); }
  bool IsLargeObject() const { return DataType == TDBFieldType::Blob || DataType == TDBFieldType::Memo; }
  std::string AsString() const { return Value.AsString(); }
};

struct TDBFieldDef {
  std::string Name;
  TDBFieldType DataType = TDBFieldType::String;
};
using TDBRow = std::vector<TDBValue>;

class TDBParam {
public:
  explicit TDBParam(std::string name) : Name(std::move(name)) {}
  std::string Name;
  TDBFieldType DataType = TDBFieldType::Unknown;
  TDBValue Value;
  // Set by every assignment; a driver runs a statement none of whose
  // parameters is bound exactly as written, so DDL holding ":=" or "a[1:n]"
  // needs no escaping.
  bool Bound = false;

  void SetValue(const TDBValue& value);
  void Clear();
  // The file's bytes as the data type says: text for String and Memo, bytes
  // otherwise. Raises EVELError when the file cannot be read.
  void LoadFromFile(const std::filesystem::path& fileName);
};

// The parameters of one statement, in order of first appearance.
class TDBParams {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Null outside the list.
  TDBParam* Items(int index) const;
  // Names compare without regard to case.
  TDBParam* FindParam(std::string_view name) const;
  TDBParam* Add(std::string_view name);
  void Clear() { items_.clear(); }
  void ClearValues();
  bool AnyBound() const;

private:
  std::vector<std::unique_ptr<TDBParam>> items_;
};

// The parameter names of a statement, each once (ignoring case), in order:
// ":name" or ':"quoted name"' (the quotes are part of the name) outside
// literals, quoted names ("...", [...], `...`), comments, dollar-quoted bodies
// and "::" casts.
TStringList FindSQLParamNames(std::string_view sql);

// One parameter reference of a statement: the ":" and name at Begin, Length
// characters in all.
struct TSQLParamRef {
  std::size_t Begin = 0, Length = 0;
  std::string Name;
};
// Every reference FindSQLParamNames counts, in text order, repeats included:
// what a driver whose client numbers its parameters rewrites.
std::vector<TSQLParamRef> FindSQLParamRefs(std::string_view sql);
// The statement with each of those references replaced by what the function
// gives for it (a literal, "?", "$n"), the rest of the text as it is.
std::string ReplaceSQLParamRefs(std::string_view sql,
                                const std::function<std::string(const TSQLParamRef&)>& replacement);

// One statement, its parameters and its result rows. Drivers derive from it
// and run the statement in DoOpen / DoExecute, handing back what they fetched
// through SetResult and SetRowsAffected; the base runs nothing.
class TDBDataSet {
public:
  TStringList SQL;

  TDBDataSet() = default;
  virtual ~TDBDataSet() = default;
  TDBDataSet(const TDBDataSet&) = delete;
  TDBDataSet& operator=(const TDBDataSet&) = delete;

  // The statement lines joined by CR LF.
  std::string SQLText() const { return JoinLines(SQL, false); }
  void SetSQLText(std::string_view text);
  // Found afresh (without values) whenever the statement text has changed.
  TDBParams& Params();

  void Open();
  // Runs a statement; rows it returns can be read as after Open.
  void ExecSQL();
  void Close();
  bool Active() const { return active_; }
  void First();
  void Next();
  // EOF in other data access layers; the C library owns that name as a macro.
  bool Eof() const;
  int64_t RowsAffected() const { return rowsAffected_; }

  const std::vector<std::unique_ptr<TDBField>>& Fields() const { return fields_; }
  // Names compare without regard to case; null when absent.
  TDBField* FindField(std::string_view name) const;
  // Changes whenever the fields are made anew, unique among all data sets:
  // what was found among the fields stands while it stands.
  uint64_t FieldsVersion() const { return fieldsVersion_; }
  // Writes the field's value into the current row too.
  void SetFieldValue(TDBField* field, const TDBValue& value);
  // Every row of the result, handed over whole (moved where the data set
  // holds them, copied where it reads rows it borrowed); the data set is
  // then past its end. A reader that keeps all rows takes them so rather
  // than copying each field of each row as it steps through.
  std::vector<TDBRow> TakeRows();

protected:
  virtual void DoOpen() {}
  virtual void DoExecute() {}
  void SetResult(std::vector<TDBFieldDef> columns, std::vector<TDBRow> rows);
  // The same with rows the caller keeps, unchanged, for as long as the data
  // set reads them: rows read once and handed out in parts are not copied.
  void SetResultOver(std::vector<TDBFieldDef> columns, const std::vector<TDBRow>& rows);
  void SetRowsAffected(int64_t count) { rowsAffected_ = count; }

private:
  void LoadRow();
  void FieldsRemade();
  const std::vector<TDBRow>& Rows() const { return borrowed_ != nullptr ? *borrowed_ : rows_; }

  bool active_ = false;
  uint64_t fieldsVersion_ = 0;
  std::vector<std::unique_ptr<TDBField>> fields_;
  std::vector<TDBRow> rows_;
  // The caller's rows, read in place of rows_ until a value is written.
  const std::vector<TDBRow>* borrowed_ = nullptr;
  std::size_t row_ = 0;
  int64_t rowsAffected_ = 0;
  TDBParams params_;
  std::string paramsText_;
  bool paramsParsed_ = false;
};

// One column of a row statement, already in the target's DML delimiters and
// with its parameter reference (see the row statements below).
struct TDBRowColumn {
  std::string QuotedName;
  std::string Reference;  // ":" and the parameter name, or a driver's wrapping of it
  bool NullKey = false;   // a key column compared with IS NULL
};

class TDBQuery {
public:
  // Owned. A driver's constructor makes it through CreateDataSet: C++
  // constructors do not dispatch virtually, so the base cannot.
  std::unique_ptr<TDBDataSet> DataSet;
  TDBConnection* Connection = nullptr;  // not owned
  // Written instead of an empty text by drivers whose engine cannot hold one.
  std::string EmptyStringMarker = "`~~`";

  explicit TDBQuery(TDBConnection* connection) : Connection(connection) {}
  virtual ~TDBQuery() = default;
  TDBQuery(const TDBQuery&) = delete;
  TDBQuery& operator=(const TDBQuery&) = delete;

  virtual int64_t GetRowsAffected() { return 0; }
  virtual void SetUniDirectional(bool) {}
  virtual void SetFetchAll(bool) {}
  virtual void SetFetchRows(int) {}
  virtual void CreateDataSet() {}
  // Null in the base; a driver gives its dataset's statement lines.
  virtual TStringList* GetSQL() { return nullptr; }
  virtual TDBParams* GetParams() { return nullptr; }
  virtual void Open();
  virtual void ExecSQL() {}
  virtual void Edit() {}
  // A null field leaves the value alone.
  virtual void GetFieldValue(const TDBField* field, TDBValue& value);
  virtual void SetFieldValue(TDBField* field, const TDBValue& value);
  virtual bool IsFieldNull(const TDBField* field);
  virtual void SaveFieldToFile(const TDBField* field, const std::filesystem::path& fileName);
  virtual TDBParam* FindParam(std::string_view) { return nullptr; }
  virtual TDBParam* GetParam(int) { return nullptr; }
  virtual std::string GetParamName(int) { return {}; }
  virtual void GetParamValue(const TDBParam*, TDBValue&) {}
  virtual void SetParamValue(TDBParam*, const TDBValue&) {}
  virtual void SetParamValueByName(std::string_view name, const TDBValue& value);
  virtual void LoadParamFromFile(TDBParam*, const std::string&, TDBFieldType) {}
  virtual void ClearParams() {}
  virtual void ClearParamValues() {}
  virtual void PrepareParams() {}

  // The connection's target definition; null without a connection.
  TVELDatabaseSettings* GetDatabaseSettings() const;
  void Close();
  void First();
  void Next();
  bool Eof() const;
  const std::vector<std::unique_ptr<TDBField>>& Fields() const;
  int ParamCount();
  // The column as the target writes it in DML first, then without delimiters.
  TDBField* FieldByName(std::string_view name) const;
  std::string FieldAsString(const TDBField* field) const;
  std::string FieldAsStringByName(std::string_view name) const;

  // " " _DS_, "-" _DM_, "+" _DP_, "(" _DHO_, ")" _DHC_: a column name made
  // into a parameter name. So that two names never give one parameter, an
  // underscore that would read as the start of such an escape becomes _DU_,
  // and any other character no parameter name can hold _DX and its two hex
  // digits ("." _DX2E_).
  static std::string EscapeParamName(std::string_view name);
  // The parameter name of a column: its simple name without delimiters, escaped.
  static std::string GetParamNameOf(const TVELDatabaseObject& object);

  // Whether the column's value is bound as a large object, by the list name of
  // its data type; drivers override it for their own type names.
  virtual TDBFieldType GetBlobFieldType(const TVELAttribute& attribute);
  // The text that stands for the column's value in the row statements. Both
  // forms give ":" and the parameter name; the column form passes its simple
  // name and its data type's list name to the other, so a driver that wraps
  // by type name alone overrides that one and one that needs more of the
  // column overrides this.
  virtual std::string GetParamReference(const TVELAttribute& attribute);
  virtual std::string GetParamReference(std::string_view columnName, std::string_view dataTypeName);

  // The statements that change one row of the table by its key, one named
  // parameter per column. Names are in the DML delimiters of the table's own
  // target. Columns are compared by identity; a key column also among the null
  // key columns is compared with IS NULL. The delete names its key columns in
  // the table's attribute order, whatever order the key list has.
  virtual std::string BuildInsertSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& columns);
  virtual std::string BuildUpdateSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& setColumns,
                                     const std::vector<TVELAttribute*>& keyColumns,
                                     const std::vector<TVELAttribute*>& nullKeyColumns);
  virtual std::string BuildDeleteSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& keyColumns,
                                     const std::vector<TVELAttribute*>& nullKeyColumns);

private:
  // The fields FieldByName found for the names asked, for one set of fields:
  // readers ask the same few names on every row.
  struct TFoundFields {
    uint64_t Version = 0;
    const TVELDatabaseSettings* Settings = nullptr;
    std::vector<std::pair<std::string, TDBField*>> Found;
  };
  mutable TFoundFields foundFields_;

  std::vector<TDBRowColumn> RowColumns(const std::vector<TVELAttribute*>& columns,
                                       const std::vector<TVELAttribute*>& nullKeyColumns);
};

// The query of a driver whose dataset holds the statement, its parameters
// and its rows: the driver's subclass makes the dataset (CreateDataSet), and
// the statement, parameter and row-count operations work over it.
class TDBParamsQuery : public TDBQuery {
public:
  using TDBQuery::TDBQuery;

  int64_t GetRowsAffected() override { return DataSet ? DataSet->RowsAffected() : 0; }
  TStringList* GetSQL() override { return DataSet ? &DataSet->SQL : nullptr; }
  TDBParams* GetParams() override { return DataSet ? &DataSet->Params() : nullptr; }
  void ExecSQL() override {
    if (DataSet) DataSet->ExecSQL();
  }

  // The escaped name double-quoted, then in the target's DDL delimiters,
  // then bare.
  TDBParam* FindParam(std::string_view name) override;
  TDBParam* GetParam(int index) override;
  std::string GetParamName(int index) override;
  void GetParamValue(const TDBParam* param, TDBValue& value) override;
  void SetParamValue(TDBParam* param, const TDBValue& value) override;
  void LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType fieldType) override;
  void ClearParams() override;
  void ClearParamValues() override;

protected:
  // The escaped name (optionally double-quoted first), in the target's DDL
  // delimiters, then bare.
  TDBParam* FindEscapedParam(std::string_view name, bool doubleQuotedFirst);
};

void SetParamFromFile(TDBQuery& query, std::string_view paramName, const std::string& fileName,
                      TDBFieldType fieldType);

// ---- Row statements
// The text halves of the insert, update and delete statements that change one
// row by its key. Names come already in the target's DML delimiters and each
// column brings its parameter reference, so the table-level builders only
// choose the columns and their order.

// INSERT INTO t (a,b) VALUES (:a,:b)
std::string RowInsertText(std::string_view quotedTable, const std::vector<TDBRowColumn>& columns);
// UPDATE t SET a = :a,b = :b WHERE k = :k AND n IS NULL
std::string RowUpdateText(std::string_view quotedTable, const std::vector<TDBRowColumn>& setColumns,
                          const std::vector<TDBRowColumn>& keyColumns);
// DELETE FROM t WHERE ...; the key columns in the table's column order.
// Update and delete raise EVELError without a key column: they would change
// every row.
std::string RowDeleteText(std::string_view quotedTable, const std::vector<TDBRowColumn>& keyColumns);

// The items of keys in the order they have in tableOrder: a delete names its
// key columns in the table's order whatever order the key list has.
template <class T>
std::vector<T> InTableOrder(const std::vector<T>& tableOrder, const std::vector<T>& keys) {
  std::vector<T> out;
  for (const T& item : tableOrder)
    for (const T& key : keys)
      if (key == item) {
        out.push_back(item);
        break;
      }
  return out;
}

// The field type of a data type list name: BLOB, TINYBLOB, MEDIUMBLOB,
// LONGBLOB, VARBINARY, BINARY, IMAGE, OID, BYTEA and XML are binary large
// objects, CLOB and NCLOB long texts, anything else Unknown.
TDBFieldType BlobFieldTypeOfTypeName(std::string_view listName);

// A catalogue statement with every placeholder (exact case) replaced by the
// value as an SQL string literal; quotes the statement held around the
// placeholder are taken over by the literal's, so "tbl_name = '%tablename'"
// reads a name holding quotes as that name and nothing more.
std::string FillCatalogueValue(std::string_view statement, std::string_view placeholder, std::string_view value);
