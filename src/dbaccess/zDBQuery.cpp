/*
 * Turns SQL text into parameters and results into fields, and writes the INSERT, UPDATE and DELETE
 * statements for single rows. A data set finds its parameters by scanning its statement for
 * ":name" references, holds its result as rows in memory, and keeps its field objects filled from
 * the row it stands on. A query passes opening, moving and closing on to its DataSet, and adds
 * lookup of fields and parameters by names that may be quoted or escaped. Row statements name
 * their parameters through EscapeParamName, and FindEscapedParam escapes the asked name in the
 * same way, so both sides must change together. Opening or executing closes the earlier result
 * first, so field pointers do not outlive it.
 */
#include "dbaccess/zDBQuery.h"

#include <cctype>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dbaccess/zDBDrivers.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

// Bytes from 0x80 up count as name characters, so a multi-byte UTF-8 letter is never cut in half.
// EscapeParamName may only produce characters accepted here, or a reference it wrote would be read
// back cut short.
bool IsParamNameChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#' || b >= 0x80;
}

// Narrower than IsParamNameChar: '$' has to stay out, because DollarTag relies on it to end a tag.
bool IsIdentifierChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || b >= 0x80;
}

// Past the closing character of a literal opened at i; doubled closing
// characters stay inside. Unterminated: the end of the text.
std::size_t SkipQuoted(std::string_view s, std::size_t i, char close) {
  std::size_t j = i + 1;
  while (j < s.size()) {
    if (s[j] == close) {
      // 'it''s' is one literal, because the doubled quote is stepped over as a pair. A bracket is
      // different: it ends at its first ']', even when another follows.
      if (j + 1 < s.size() && s[j + 1] == close && close != ']') {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return s.size();
}

// The opening tag of a dollar-quoted body at i ("$$" or "$tag$"), empty when
// there is none.
std::string_view DollarTag(std::string_view s, std::size_t i) {
  // A '$' straight after an identifier character belongs to that name, so "a$b$" opens no body.
  if (s[i] != '$' || (i > 0 && IsIdentifierChar(s[i - 1]))) return {};
  std::size_t j = i + 1;
  if (j < s.size() && s[j] >= '0' && s[j] <= '9') return {};  // $1 is a positional parameter
  while (j < s.size() && (IsIdentifierChar(s[j]))) ++j;
  if (j < s.size() && s[j] == '$') return s.substr(i, j - i + 1);
  return {};
}

std::string FloatText(double v) {
  // Fifteen significant digits give 0.1 as "0.1" and not as its longer binary expansion; the
  // longest such text fits easily in the buffer.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

}  // namespace

// ---- values

std::string TDBValue::AsString() const {
  // Null and the empty string both come out as empty text, so a caller who must tell them apart
  // asks IsNull first. Bytes pass through unchanged. A new kind of value in the variant needs its
  // own overload here.
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return FloatText(v); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const TDBBytes& v) const { return v.Data; }
    std::string operator()(const TVELDateTime& v) const { return FormatDateTimeText(v); }
  };
  return std::visit(Visitor{}, v_);
}

// Null reads as 0 and a float loses its fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
// Other kinds go through their text, and text that is not a whole number raises instead of giving
// 0.
int64_t TDBValue::AsInteger() const {
  if (IsNull()) return 0;
  if (IsInteger()) return std::get<int64_t>(v_);
  if (IsFloat()) return static_cast<int64_t>(std::trunc(std::get<double>(v_)));
  const std::string text = AsString();
  int64_t value = 0;
  if (!TryStrToInt64(text, value)) throw EVELConvertError(Fmt("'%s' is not a valid integer value", text));
  return value;
}

double TDBValue::AsFloat() const {
  if (IsNull()) return 0;
  if (IsFloat()) return std::get<double>(v_);
  if (IsInteger()) return static_cast<double>(std::get<int64_t>(v_));
  const std::string text = AsString();
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The number must reach the end of the text, so "1.5x" raises. Empty text needs its own test,
  // since there strtod stops at the start, which is also the end.
  if (text.empty() || end != text.c_str() + text.size())
    throw EVELConvertError(Fmt("'%s' is not a valid floating point value", text));
  return value;
}

// ---- parameters

void TDBParam::SetValue(const TDBValue& value) {
  // Bound is kept apart from the value, so a parameter deliberately set to null still counts as
  // bound, while Clear makes it both null and unbound.
  Value = value;
  Bound = true;
}

void TDBParam::Clear() {
  Value = TDBValue();
  Bound = false;
}

void TDBParam::LoadFromFile(const std::filesystem::path& fileName) {
  // DataType must be set before the load: it decides whether the file's bytes become text or a
  // binary value. The load does not change it.
  std::string data = ReadFileBytes(fileName);
  if (DataType == TDBFieldType::String || DataType == TDBFieldType::Memo)
    SetValue(TDBValue(std::move(data)));
  else
    SetValue(TDBValue(TDBBytes{std::move(data)}));
}

TDBParam* TDBParams::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

TDBParam* TDBParams::FindParam(std::string_view name) const {
  for (const auto& p : items_)
    if (SameText(p->Name, name)) return p.get();
  return nullptr;
}

TDBParam* TDBParams::Add(std::string_view name) {
  items_.push_back(std::make_unique<TDBParam>(std::string(name)));
  return items_.back().get();
}

void TDBParams::ClearValues() {
  for (auto& p : items_) p->Clear();
}

bool TDBParams::AnyBound() const {
  for (const auto& p : items_)
    if (p->Bound) return true;
  return false;
}

// Names come in order of first appearance, and spellings that differ only in case are one
// parameter under the first spelling: ":Id ... :ID" gives just "Id".
TStringList FindSQLParamNames(std::string_view s) {
  TStringList names;
  for (const TSQLParamRef& ref : FindSQLParamRefs(s)) {
    bool known = false;
    for (const std::string& n : names)
      if (SameText(n, ref.Name)) known = true;
    if (!known) names.push_back(ref.Name);
  }
  return names;
}

// Relies on the references coming in ascending order without overlap: each step copies the text
// since the last one and then the replacement. Replacements are not scanned again, so one may
// itself contain ":name".
std::string ReplaceSQLParamRefs(std::string_view sql,
                                const std::function<std::string(const TSQLParamRef&)>& replacement) {
  std::string out;
  std::size_t at = 0;
  for (const TSQLParamRef& ref : FindSQLParamRefs(sql)) {
    out.append(sql, at, ref.Begin - at);
    out += replacement(ref);
    at = ref.Begin + ref.Length;
  }
  out.append(sql, at, std::string_view::npos);
  return out;
}

// One pass from left to right. Quoted text, bracketed names, comments and dollar-quoted bodies are
// jumped over whole, so a colon inside them is not taken for a parameter. Each branch moves i
// forward, which is what ends the loop on unfinished input too.
std::vector<TSQLParamRef> FindSQLParamRefs(std::string_view s) {
  std::vector<TSQLParamRef> refs;
  auto add = [&refs](std::size_t colon, std::string_view name) {
    // The length counts the colon as well as the name, so Begin and Length together cover exactly
    // the text to replace.
    refs.push_back({colon, name.size() + 1, std::string(name)});
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '`') {
      i = SkipQuoted(s, i, c);
    } else if (c == '[') {
      i = SkipQuoted(s, i, ']');
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t close = s.find("*/", i + 2);
      i = close == std::string_view::npos ? s.size() : close + 2;
    } else if (c == '$') {
      const std::string_view tag = DollarTag(s, i);
      if (tag.empty()) {
        ++i;
        continue;
      }
      // Only the same tag closes the body, so "$$" inside "$fn$ ... $fn$" is plain content. A body
      // without its closing tag runs to the end of the text.
      const std::size_t close = s.find(tag, i + tag.size());
      i = close == std::string_view::npos ? s.size() : close + tag.size();
    } else if (c == ':') {
      if (i + 1 < s.size() && s[i + 1] == ':') {
        i += 2;  // a cast, and the type name after it is no parameter
        while (i < s.size() && IsParamNameChar(s[i])) ++i;
      } else if (i + 1 < s.size() && s[i + 1] == '"') {
        const std::size_t end = SkipQuoted(s, i + 1, '"');
        // The name keeps its double quotes, which is why FindEscapedParam also looks for a quoted
        // form. The length test drops the empty :"" (end is then i + 3), and the last-character
        // test drops a name whose quote is never closed.
        if (end > i + 3 && s[end - 1] == '"') add(i, s.substr(i + 1, end - i - 1));
        i = end;
      } else {
        std::size_t j = i + 1;
        while (j < s.size() && IsParamNameChar(s[j])) ++j;
        // A colon with no name after it, as in ":=", adds nothing and only the colon is passed.
        if (j > i + 1) add(i, s.substr(i + 1, j - i - 1));
        i = j;
      }
    } else {
      ++i;
    }
  }
  return refs;
}

// ---- datasets

void TDBDataSet::SetSQLText(std::string_view text) { SQL = SplitLines(text); }

// The list is rebuilt only when the statement's text differs from the one last parsed, so values
// survive repeated executions of the same text. After a change the old parameters and their values
// are gone; set the SQL first and bind afterwards.
TDBParams& TDBDataSet::Params() {
  const std::string text = SQLText();
  if (!paramsParsed_ || text != paramsText_) {
    params_.Clear();
    for (const std::string& name : FindSQLParamNames(text)) params_.Add(name);
    paramsText_ = text;
    paramsParsed_ = true;
  }
  return params_;
}

void TDBDataSet::Open() {
  // The old result goes before the new one is fetched. If DoOpen raises, the data set is left
  // inactive and not showing earlier rows as current.
  Close();
  DoOpen();
  active_ = true;
  First();
}

void TDBDataSet::ExecSQL() {
  Close();
  DoExecute();
  // A statement that produced columns leaves the data set active, so its rows can be read as after
  // Open; one without a result set leaves it inactive.
  active_ = !fields_.empty();
  First();
}

void TDBDataSet::FieldsRemade() {
  // The counter is shared by all data sets, so two of them are not given the same number here. A
  // query whose DataSet is exchanged for another therefore cannot mistake the new fields for those
  // it has cached.
  static std::atomic<uint64_t> versions{0};
  fieldsVersion_ = ++versions;
}

void TDBDataSet::Close() {
  active_ = false;
  fields_.clear();
  // The field objects have just been destroyed; without a new version FieldByName would go on
  // handing out pointers to them.
  FieldsRemade();
  rows_.clear();
  borrowed_ = nullptr;
  row_ = 0;
  rowsAffected_ = 0;
}

void TDBDataSet::First() {
  row_ = 0;
  LoadRow();
}

void TDBDataSet::Next() {
  // The position stops one past the last row, where Eof is true, and further calls stay there.
  // LoadRow then sets the fields to null, so the last row's values do not linger.
  if (row_ < Rows().size()) ++row_;
  LoadRow();
}

bool TDBDataSet::Eof() const { return row_ >= Rows().size(); }

TDBField* TDBDataSet::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (SameText(f->Name, name)) return f.get();
  return nullptr;
}

void TDBDataSet::SetFieldValue(TDBField* field, const TDBValue& value) {
  // The field object and the stored row both take the value; with the row left out, moving away
  // and back would bring the old value again. Past the last row there is nothing to store into, so
  // only the field changes.
  field->Value = value;
  if (row_ >= Rows().size()) return;
  // The caller's rows stay as they were: the data set writes into its own copy.
  if (borrowed_ != nullptr) {
    rows_ = *borrowed_;
    borrowed_ = nullptr;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].get() == field && i < rows_[row_].size()) rows_[row_][i] = value;
}

std::vector<TDBRow> TDBDataSet::TakeRows() {
  // Own rows are moved out, but borrowed rows are copied because they belong to someone else. The
  // columns stay, and LoadRow sets their values to null now that no row is left.
  std::vector<TDBRow> rows = borrowed_ != nullptr ? *borrowed_ : std::move(rows_);
  rows_.clear();
  borrowed_ = nullptr;
  row_ = 0;
  LoadRow();
  return rows;
}

// The field objects are made anew, so pointers from an earlier result are invalid afterwards. The
// position starts at the first row with its values already loaded.
void TDBDataSet::SetResult(std::vector<TDBFieldDef> columns, std::vector<TDBRow> rows) {
  fields_.clear();
  for (TDBFieldDef& c : columns) fields_.push_back(std::make_unique<TDBField>(std::move(c.Name), c.DataType));
  FieldsRemade();
  rows_ = std::move(rows);
  borrowed_ = nullptr;
  row_ = 0;
  LoadRow();
}

void TDBDataSet::SetResultOver(std::vector<TDBFieldDef> columns, const std::vector<TDBRow>& rows) {
  // SetResult clears borrowed_, so the pointer can only be set after it, and the first row has to
  // be loaded again from the borrowed rows. The data set keeps just the address: the caller's
  // vector must live and stay in place until the data set is closed, given another result, or has
  // made its own copy.
  SetResult(std::move(columns), {});
  borrowed_ = &rows;
  LoadRow();
}

void TDBDataSet::LoadRow() {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // A row may hold fewer values than there are columns; the missing ones read as null, as does
    // everything once the position is past the end.
    if (row_ < Rows().size() && i < Rows()[row_].size())
      fields_[i]->Value = Rows()[row_][i];
    else
      fields_[i]->Value = TDBValue();
  }
}

// ---- query

void TDBQuery::Open() {
  if (DataSet) DataSet->Open();
}

void TDBQuery::GetFieldValue(const TDBField* field, TDBValue& value) {
  if (field) value = field->Value;
}

void TDBQuery::SetFieldValue(TDBField* field, const TDBValue& value) {
  if (!field) return;
  if (DataSet)
    DataSet->SetFieldValue(field, value);
  else
    field->Value = value;
}

bool TDBQuery::IsFieldNull(const TDBField* field) {
  // No field is not the same as a null value: a column that was not found answers false here.
  if (!field) return false;
  TDBValue value;
  GetFieldValue(field, value);
  return value.IsNull();
}

void TDBQuery::SaveFieldToFile(const TDBField* field, const std::filesystem::path& fileName) {
  if (!field) return;
  TDBValue value;
  GetFieldValue(field, value);
  const std::string bytes = value.AsString();
  std::error_code ec;
  // For anything but a large object an existing file is removed first, and a failure to do so is
  // ignored because opening the file decides. A null value ends as an empty file.
  if (!field->IsLargeObject()) std::filesystem::remove(fileName, ec);
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EVELError(Fmt("Cannot create file \"%s\".", fileName));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Written bytes may still sit in the stream's buffer, so a full disk can show up only at the
  // flush.
  if (!out.flush()) throw EVELError(Fmt("Cannot write file \"%s\".", fileName));
}

void TDBQuery::SetParamValueByName(std::string_view name, const TDBValue& value) {
  SetParamValue(FindParam(name), value);
}

TVELDatabaseSettings* TDBQuery::GetDatabaseSettings() const {
  return Connection ? &Connection->Settings : nullptr;
}

void TDBQuery::Close() {
  if (DataSet) DataSet->Close();
}

void TDBQuery::First() {
  if (DataSet) DataSet->First();
}

void TDBQuery::Next() {
  if (DataSet) DataSet->Next();
}

// Without a data set the query counts as finished, so a loop that reads until Eof ends at once.
bool TDBQuery::Eof() const { return DataSet ? DataSet->Eof() : true; }

const std::vector<std::unique_ptr<TDBField>>& TDBQuery::Fields() const {
  static const std::vector<std::unique_ptr<TDBField>> none;
  return DataSet ? DataSet->Fields() : none;
}

int TDBQuery::ParamCount() {
  const TDBParams* params = GetParams();
  return params ? params->Count() : 0;
}

TDBField* TDBQuery::FieldByName(std::string_view name) const {
  if (!DataSet) return nullptr;
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  // Remembered answers hold only for the same set of field objects and the same settings, since
  // the settings decide how a name is quoted. Either one changing empties the list.
  if (foundFields_.Version != DataSet->FieldsVersion() || foundFields_.Settings != settings) {
    foundFields_.Version = DataSet->FieldsVersion();
    foundFields_.Settings = settings;
    foundFields_.Found.clear();
  }
  // The asked name is compared exactly, so "ID" and "id" each get their own entry though they find
  // the same field. Misses are remembered as null too, which spares a repeated search for a column
  // the result lacks.
  for (const auto& [asked, field] : foundFields_.Found)
    if (asked == name) return field;
  TDBField* field = nullptr;
  if (!settings) {
    field = DataSet->FindField(name);
  } else {
    // The quoted form is tried before the bare one, so a column whose name includes the quotes
    // wins over one without them.
    field = DataSet->FindField(settings->QuoteDMLName(name));
    if (field == nullptr) field = DataSet->FindField(settings->UnquoteDMLName(name));
  }
  foundFields_.Found.emplace_back(std::string(name), field);
  return field;
}

std::string TDBQuery::FieldAsString(const TDBField* field) const {
  if (!field || field->IsNull()) return {};
  return field->AsString();
}

std::string TDBQuery::FieldAsStringByName(std::string_view name) const { return FieldAsString(FieldByName(name)); }

namespace {

// Each escape is "_D", a tag and "_"; "_DU_" stands for an underscore that
// would otherwise read as the start of one, and "_DX" with two hex digits for
// any other character that cannot stand in a parameter name of every driver.
struct TParamEscape {
  char Char;
  std::string_view Text;
};
// The '_' entry is there for StartsWithEscapeTail: a name that already contains "_DU_" must have
// that underscore escaped as well. The loop in EscapeParamName deals with underscores before it
// consults the table.
constexpr TParamEscape kParamEscapes[] = {
    {' ', "_DS_"}, {'-', "_DM_"}, {'+', "_DP_"}, {'(', "_DHO_"}, {')', "_DHC_"}, {'_', "_DU_"}};

bool IsPlainParamChar(char c) {
  return (IsIdentifierChar(c) && c != '_') || c == '$';
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Whether an underscore before this escaped text would read as an escape.
bool StartsWithEscapeTail(std::string_view text) {
  // The caller holds the underscore itself, so each escape is compared without its first
  // character: "DS_b" matches "_DS_".
  for (const TParamEscape& e : kParamEscapes)
    if (StartsWithText(text, e.Text.substr(1))) return true;
  return text.size() >= 5 && StartsWithText(text, "DX") && IsHexDigit(text[2]) && IsHexDigit(text[3]) &&
         text[4] == '_';
}

}  // namespace

std::string TDBQuery::EscapeParamName(std::string_view name) {
  // Built from the end: whether an underscore is escaped depends on what the
  // rest of the name turned into. "a b" and "a_DS_b" so stay two names (even
  // ignoring case, as parameters are matched), while a name without such
  // escape-like text keeps its underscores as they are.
  std::vector<std::string> pieces;
  // Tracing "a_DS_b" from its end: "b", "_", "S" and "D" stay, which makes the tail "DS_b"; the
  // next underscore would then read as an escape and becomes "_DU_". The result is "a_DU_DS_b",
  // while "a b" gives "a_DS_b".
  std::string tail;
  for (std::size_t i = name.size(); i-- > 0;) {
    const char c = name[i];
    std::string piece(1, c);
    if (c == '_') {
      if (StartsWithEscapeTail(tail)) piece = "_DU_";
    } else if (!IsPlainParamChar(c)) {
      piece.clear();
      for (const TParamEscape& e : kParamEscapes)
        if (c == e.Char) piece = e.Text;
      if (piece.empty()) {
        static const char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(c);
        // The two digits are the byte's high and low half: '.' is 0x2E and becomes "_DX2E_", and
        // '#' becomes "_DX23_".
        piece = std::string("_DX") + kHex[b >> 4] + kHex[b & 15] + "_";
      }
    }
    // Only the first few characters of the tail are ever looked at.
    tail = piece + tail.substr(0, 8);
    pieces.push_back(std::move(piece));
  }
  std::string out;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;
  return out;
}

std::string TDBQuery::GetParamNameOf(const TVELDatabaseObject& object) {
  return EscapeParamName(object.GetNonQuotedName());
}

namespace {
std::string DataTypeListName(const TVELAttribute& attribute) {
  const TVELDataType* type = attribute.GetDataType();
  return type ? type->DataType : std::string();
}
}  // namespace

TDBFieldType TDBQuery::GetBlobFieldType(const TVELAttribute& attribute) {
  return BlobFieldTypeOfTypeName(DataTypeListName(attribute));
}

std::string TDBQuery::GetParamReference(const TVELAttribute& attribute) {
  return GetParamReference(attribute.GetNonQuotedName(), DataTypeListName(attribute));
}

std::string TDBQuery::GetParamReference(std::string_view columnName, std::string_view) {
  return ":" + EscapeParamName(columnName);
}

std::vector<TDBRowColumn> TDBQuery::RowColumns(const std::vector<TVELAttribute*>& columns,
                                               const std::vector<TVELAttribute*>& nullKeyColumns) {
  std::vector<TDBRowColumn> out;
  out.reserve(columns.size());
  for (TVELAttribute* column : columns) {
    // Null keys are recognised by the attribute object itself, not by name, so both lists must
    // hold pointers to the same attributes.
    const bool nullKey = std::find(nullKeyColumns.begin(), nullKeyColumns.end(), column) != nullKeyColumns.end();
    out.push_back({column->GetDMLQuotedQualifiedName(), GetParamReference(*column), nullKey});
  }
  return out;
}

std::string TDBQuery::BuildInsertSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& columns) {
  return RowInsertText(table.GetDMLQuotedQualifiedName(), RowColumns(columns, {}));
}

std::string TDBQuery::BuildUpdateSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& setColumns,
                                     const std::vector<TVELAttribute*>& keyColumns,
                                     const std::vector<TVELAttribute*>& nullKeyColumns) {
  return RowUpdateText(table.GetDMLQuotedQualifiedName(), RowColumns(setColumns, {}),
                       RowColumns(keyColumns, nullKeyColumns));
}

std::string TDBQuery::BuildDeleteSQL(const TVELEntity& table, const std::vector<TVELAttribute*>& keyColumns,
                                     const std::vector<TVELAttribute*>& nullKeyColumns) {
  std::vector<TVELAttribute*> attributes;
  for (int i = 0; i < table.Attributes.Count(); ++i) attributes.push_back(table.GetAttribute(i));
  // The key columns are put in the table's order, so the text does not depend on the order in
  // which the caller listed them. BuildUpdateSQL keeps the caller's order.
  return RowDeleteText(table.GetDMLQuotedQualifiedName(),
                       RowColumns(InTableOrder(attributes, keyColumns), nullKeyColumns));
}

// ---- parameter query

TDBParam* TDBParamsQuery::FindParam(std::string_view name) { return FindEscapedParam(name, true); }

TDBParam* TDBParamsQuery::FindEscapedParam(std::string_view name, bool doubleQuotedFirst) {
  TDBParams* params = GetParams();
  if (!params) return nullptr;
  const std::string e = EscapeParamName(name);
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const std::string bare = s ? s->UnquoteDDLName(e) : e;
  const std::string quoted = s ? s->QuoteDDLName(e) : e;
  // A reference written as :"name" is stored with its quotes, so for name "id" the parameter
  // "\"id\"" is tried first, then the target's own quoting, then plain id. The name was escaped
  // before it was quoted, as the quotes would otherwise be escaped too.
  if (doubleQuotedFirst)
    if (TDBParam* p = params->FindParam("\"" + bare + "\"")) return p;
  for (const std::string& candidate : {quoted, bare})
    if (TDBParam* p = params->FindParam(candidate)) return p;
  return nullptr;
}

TDBParam* TDBParamsQuery::GetParam(int index) {
  TDBParams* params = GetParams();
  return params ? params->Items(index) : nullptr;
}

std::string TDBParamsQuery::GetParamName(int index) {
  const TDBParam* p = GetParam(index);
  return p ? p->Name : std::string();
}

void TDBParamsQuery::GetParamValue(const TDBParam* param, TDBValue& value) {
  if (param) value = param->Value;
}

void TDBParamsQuery::SetParamValue(TDBParam* param, const TDBValue& value) {
  // A name that was not found arrives here as null, so setting a value for a parameter the
  // statement does not use has no effect.
  if (param) param->SetValue(value);
}

void TDBParamsQuery::LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType fieldType) {
  if (!param) return;
  // The type goes in before the load because LoadFromFile chooses between text and bytes by it;
  // Unknown keeps the type the parameter already has.
  if (fieldType != TDBFieldType::Unknown) param->DataType = fieldType;
  param->LoadFromFile(fileName);
}

void TDBParamsQuery::ClearParams() {
  if (TDBParams* params = GetParams()) params->Clear();
}

void TDBParamsQuery::ClearParamValues() {
  if (TDBParams* params = GetParams()) params->ClearValues();
}

void SetParamFromFile(TDBQuery& query, std::string_view paramName, const std::string& fileName,
                      TDBFieldType fieldType) {
  query.LoadParamFromFile(query.FindParam(paramName), fileName, fieldType);
}

// ---- row statements

namespace {
std::string KeyConditions(const std::vector<TDBRowColumn>& keyColumns) {
  // "... WHERE " with nothing after it would be an error at best; a
  // statement that lost its key must never reach a database.
  if (keyColumns.empty()) throw EVELError("A row statement needs at least one key column.");
  std::string out;
  for (const TDBRowColumn& k : keyColumns) {
    // "= :x" is never true for a null in SQL, so a null key is tested with IS NULL and its
    // reference is left out. With id and a null note the result is "id = :id AND note IS NULL".
    if (k.NullKey)
      out += k.QuotedName + " IS NULL AND ";
    else
      out += k.QuotedName + " = " + k.Reference + " AND ";
  }
  // Takes off the five characters of the last " AND ".
  if (EndsWithText(out, " AND ")) out.resize(out.size() - 5);
  return out;
}
}  // namespace

std::string RowInsertText(std::string_view quotedTable, const std::vector<TDBRowColumn>& columns) {
  std::string names, refs;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      names += ',';
      refs += ',';
    }
    names += columns[i].QuotedName;
    refs += columns[i].Reference;
  }
  return "INSERT INTO " + std::string(quotedTable) + " (" + names + ")" + " VALUES " + "(" + refs + ")";
}

std::string RowUpdateText(std::string_view quotedTable, const std::vector<TDBRowColumn>& setColumns,
                          const std::vector<TDBRowColumn>& keyColumns) {
  std::string out = "UPDATE " + std::string(quotedTable) + " SET ";
  for (const TDBRowColumn& c : setColumns) out += c.QuotedName + " = " + c.Reference + ",";
  // Removes the comma after the last column; with no columns it would take the space after SET
  // instead, hence the test.
  if (!setColumns.empty()) out.pop_back();
  return out + " WHERE " + KeyConditions(keyColumns);
}

std::string RowDeleteText(std::string_view quotedTable, const std::vector<TDBRowColumn>& keyColumns) {
  return "DELETE FROM " + std::string(quotedTable) + " WHERE " + KeyConditions(keyColumns);
}

// The whole name has to match, in any case: "blob" is binary, but "VARBINARY(20)" with its length
// is Unknown, so a caller passes the bare type name.
TDBFieldType BlobFieldTypeOfTypeName(std::string_view listName) {
  static const char* const kBinary[] = {"BLOB",      "TINYBLOB", "MEDIUMBLOB", "LONGBLOB", "VARBINARY",
                                        "BINARY",    "IMAGE",    "OID",        "BYTEA",    "XML"};
  const std::string upper = UpperCase(listName);
  for (const char* name : kBinary)
    if (upper == name) return TDBFieldType::Blob;
  if (upper == "CLOB" || upper == "NCLOB") return TDBFieldType::Memo;
  return TDBFieldType::Unknown;
}

std::string FillCatalogueValue(std::string_view statement, std::string_view placeholder, std::string_view value) {
  const std::string literal = Fmt("%Q", value);
  std::string out;
  std::size_t at = 0;
  // An empty placeholder would be found at the same position for ever, so it skips the loop and
  // the statement comes back unchanged.
  for (std::size_t found; !placeholder.empty() && (found = statement.find(placeholder, at)) != std::string_view::npos;) {
    std::size_t begin = found, end = found + placeholder.size();
    // The statement's own quotes around the placeholder give way to the
    // literal's.
    if (begin > at && statement[begin - 1] == '\'' && end < statement.size() && statement[end] == '\'') {
      --begin;
      ++end;
    }
    out.append(statement, at, begin - at);
    out += literal;
    // The search goes on in the statement behind the placeholder, so a value that contains the
    // placeholder's text is not filled a second time.
    at = end;
  }
  out.append(statement, at, std::string_view::npos);
  return out;
}
