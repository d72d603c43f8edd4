// The PostgreSQL catalogue import's columns and checks: the types, defaults,
// numbering and generated expressions of columns as the server keeps them,
// and the casts the server adds to defaults and checks taken out again.
#include <cctype>
#include <cstdlib>

#include "dbaccess/zImportFixups.h"
#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "targets/zNameLength.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// An IN list on a character column is kept as ANY ((ARRAY['a', 'b'])::text[]);
// the same text run again is kept as ANY (ARRAY['a', 'b']). For an array of
// string literals the cast names the type the literals take anyway, so it
// goes with its parentheses and the text reads back as it was written.
std::string WithoutLiteralArrayCasts(std::string text) {
  static const std::string kOpen = "(ARRAY[";
  static const std::string kClose = "])::TEXT[]";
  for (std::size_t at = UpperCase(text).find(kOpen); at != std::string::npos;
       at = UpperCase(text).find(kOpen, at + 1)) {
    std::size_t i = at + kOpen.size();
    bool literalsOnly = true;
    while (i < text.size() && text[i] != ']') {
      if (text[i] == '\'') {
        for (++i; i < text.size(); ++i)
          if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') ++i;
            else break;
          }
        if (i < text.size()) ++i;
      } else if (text[i] == ',' || text[i] == ' ') {
        ++i;
      } else {
        literalsOnly = false;
        break;
      }
    }
    if (!literalsOnly || i >= text.size() || UpperCase(text.substr(i, kClose.size())) != kClose) continue;
    text.erase(i + 1, kClose.size() - 1);
    text.erase(at, 1);
  }
  return text;
}

// The server keeps "c IN ('a', 'b')" on a character varying column as
// "(c)::text = ANY ((ARRAY['a'::character varying, 'b'::character
// varying])::text[])" (NOT IN as "<> ALL"). Without its casts that would run
// as an array of text, which the server keeps otherwise; the IN list it was
// made from gives the same text again. Other forms are left as they are.
std::string CharacterInLists(std::string text) {
  static constexpr std::string_view kCast = "::text";
  static constexpr std::string_view kItemCast = "::character varying";
  static constexpr std::string_view kEnd = "])::text[])";
  for (std::size_t at = text.find(kCast); at != std::string::npos; at = text.find(kCast, at + 1)) {
    const std::string_view rest = std::string_view(text).substr(at + kCast.size());
    bool negated = false;
    std::size_t item = 0;
    if (rest.starts_with(" = ANY ((ARRAY[")) item = 15;
    else if (rest.starts_with(" <> ALL ((ARRAY[")) item = 16, negated = true;
    else continue;
    // The left side: a parenthesised operand, a quoted name or a bare one.
    std::size_t start = at;
    if (start > 0 && text[start - 1] == ')') {
      int depth = 0;
      bool literal = false;
      while (start > 0) {
        const char c = text[--start];
        if (c == '\'') literal = !literal;
        else if (!literal && c == ')') ++depth;
        else if (!literal && c == '(' && --depth == 0) break;
      }
      if (depth != 0) continue;
    } else if (start > 0 && text[start - 1] == '"') {
      // A doubled quote inside the name is one of its characters.
      std::size_t open = start - 1;
      do open = open == 0 ? std::string::npos : text.rfind('"', open - 1);
      while (open != std::string::npos && open > 0 && text[open - 1] == '"' && open-- > 1);
      if (open == std::string::npos) continue;
      start = open;
    } else {
      while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
        --start;
      if (start == at) continue;
    }
    // The items: string literals, each cast to character varying.
    TStringList items;
    std::size_t i = at + kCast.size() + item;
    bool matched = false;
    while (i < text.size() && text[i] == '\'') {
      std::size_t close = i + 1;
      for (; close < text.size(); ++close)
        if (text[close] == '\'') {
          if (close + 1 < text.size() && text[close + 1] == '\'') ++close;
          else break;
        }
      if (close >= text.size() || std::string_view(text).substr(close + 1, kItemCast.size()) != kItemCast) break;
      items.push_back(text.substr(i, close + 1 - i));
      i = close + 1 + kItemCast.size();
      if (std::string_view(text).substr(i, 2) == ", ") {
        i += 2;
      } else {
        matched = std::string_view(text).substr(i, kEnd.size()) == kEnd;
        break;
      }
    }
    if (!matched) continue;
    const std::string list =
        text.substr(start, at - start) + (negated ? " NOT IN (" : " IN (") + JoinStrings(items, ", ") + ")";
    text.replace(start, i + kEnd.size() - start, list);
    at = start + list.size() - 1;
  }
  return text;
}

// How a built-in type's typmod reads, as the server's own typmod output
// functions write it.
enum class TPgTypmodKind {
  None,       // no typmod: any given one goes to the text path
  Length,     // character and character varying: typmod - 4 characters
  Numeric,    // precision and scale packed in typmod - 4
  Precision,  // time and timestamp: fractional digits, 0 kept as written
  Bits        // bit and bit varying: the typmod itself
};

// The server's own types (their oids are fixed in every release) in the
// words the type reader takes from format_type's text: the special names
// format_type gives, upper-cased, the zoned ones in the type list's short
// names (PostgreSQLScriptType). A type absent here, or given a typmod its
// kind does not read, is read from the text.
struct TPgBuiltInType {
  int64_t Oid;
  int64_t ArrayOid;
  std::string_view Name;         // with a typmod (or the only name)
  std::string_view NameWithout;  // without one; empty: the text path
  TPgTypmodKind Typmod;
};

constexpr TPgBuiltInType kPgBuiltInTypes[] = {
    {16, 1000, "BOOLEAN", "BOOLEAN", TPgTypmodKind::None},
    {17, 1001, "BYTEA", "BYTEA", TPgTypmodKind::None},
    {20, 1016, "BIGINT", "BIGINT", TPgTypmodKind::None},
    {21, 1005, "SMALLINT", "SMALLINT", TPgTypmodKind::None},
    {23, 1007, "INTEGER", "INTEGER", TPgTypmodKind::None},
    {25, 1009, "TEXT", "TEXT", TPgTypmodKind::None},
    {114, 199, "JSON", "JSON", TPgTypmodKind::None},
    {142, 143, "XML", "XML", TPgTypmodKind::None},
    {700, 1021, "REAL", "REAL", TPgTypmodKind::None},
    {701, 1022, "DOUBLE PRECISION", "DOUBLE PRECISION", TPgTypmodKind::None},
    {790, 791, "MONEY", "MONEY", TPgTypmodKind::None},
    // bpchar without a typmod is no CHARACTER, which means CHARACTER(1).
    {1042, 1014, "CHARACTER", "BPCHAR", TPgTypmodKind::Length},
    {1043, 1015, "CHARACTER VARYING", "CHARACTER VARYING", TPgTypmodKind::Length},
    {1082, 1182, "DATE", "DATE", TPgTypmodKind::None},
    {1083, 1183, "TIME", "TIME", TPgTypmodKind::Precision},
    {1114, 1115, "TIMESTAMP", "TIMESTAMP", TPgTypmodKind::Precision},
    {1184, 1185, "TIMESTAMPTZ", "TIMESTAMPTZ", TPgTypmodKind::Precision},
    {1266, 1270, "TIMETZ", "TIMETZ", TPgTypmodKind::Precision},
    // A typmod of an interval holds its fields, which are kept as written.
    {1186, 1187, "INTERVAL", "INTERVAL", TPgTypmodKind::None},
    // bit without a typmod is written quoted ("bit"), no BIT(1).
    {1560, 1561, "BIT", "", TPgTypmodKind::Bits},
    {1562, 1563, "BIT VARYING", "BIT VARYING", TPgTypmodKind::Bits},
    {1700, 1231, "NUMERIC", "NUMERIC", TPgTypmodKind::Numeric},
    {2950, 2951, "UUID", "UUID", TPgTypmodKind::None},
    {3614, 3643, "TSVECTOR", "TSVECTOR", TPgTypmodKind::None},
    {3615, 3645, "TSQUERY", "TSQUERY", TPgTypmodKind::None},
    {3802, 3807, "JSONB", "JSONB", TPgTypmodKind::None},
};

// The length and precision a typmod gives; false where the text path
// reads it otherwise.
bool ReadPgTypmod(TPgTypmodKind kind, int32_t typmod, std::string& length, int32_t& precision) {
  constexpr int32_t kHeader = 4;  // the typmod counts a varlena header
  switch (kind) {
    case TPgTypmodKind::None:
      return false;
    case TPgTypmodKind::Length:
      if (typmod < kHeader) return false;
      length = std::to_string(typmod - kHeader);
      return true;
    case TPgTypmodKind::Numeric: {
      if (typmod < kHeader) return false;
      const int32_t digits = ((typmod - kHeader) >> 16) & 0xffff;
      // The scale is 11 bits with a sign since servers 15; a negative one,
      // or one past the precision, is read from the text.
      const int32_t scale = (((typmod - kHeader) & 0x7ff) ^ 1024) - 1024;
      if (scale < 0 || scale > digits) return false;
      length = std::to_string(digits);
      precision = scale;
      return true;
    }
    case TPgTypmodKind::Precision:
      // timestamp(0) is kept as written: a length of 0 reads as none.
      if (typmod <= 0) return false;
      length = std::to_string(typmod);
      return true;
    case TPgTypmodKind::Bits:
      if (typmod <= 0) return false;
      length = std::to_string(typmod);
      return true;
  }
  return false;
}

}  // namespace

bool SetPostgreSQLBuiltInType(TVELDataType& dataType, int64_t typeOid, int32_t typmod) {
  for (const TPgBuiltInType& type : kPgBuiltInTypes) {
    const bool array = typeOid == type.ArrayOid;
    if (typeOid != type.Oid && !array) continue;
    std::string length = "0";
    int32_t precision = 0;
    std::string_view name = type.NameWithout;
    if (typmod >= 0) {
      if (!ReadPgTypmod(type.Typmod, typmod, length, precision)) return false;
      name = type.Name;
    }
    if (name.empty()) return false;
    StoreDataTypePieces(dataType, name, array ? "[]" : "", length, precision);
    return true;
  }
  return false;
}

std::string PostgreSQLScriptType(std::string_view formatted) {
  // The type list names the zoned types by their short names; its reader
  // takes two words at most, so "with time zone" would be left behind.
  static const std::pair<std::string_view, std::string_view> kZoned[] = {
      {"timestamp", "timestamptz"}, {"time", "timetz"}};
  std::string text(formatted);
  for (const auto& [base, zoned] : kZoned) {
    if (!StartsWithText(text, base)) continue;
    std::size_t at = base.size();
    if (at < text.size() && text[at] == '(') at = text.find(')', at) + 1;
    if (at == 0 || at > text.size()) continue;
    const std::string_view rest = std::string_view(text).substr(at);
    const std::string typmod = text.substr(base.size(), at - base.size());
    for (const auto& [words, name] : {std::pair{std::string_view(" with time zone"), zoned},
                                      std::pair{std::string_view(" without time zone"), base}})
      if (StartsWithText(rest, words)) return std::string(name) + typmod + std::string(rest.substr(words.size()));
  }
  return text;
}

void TPostgreSQLConnection::RemoveCasts(TVELEntity& entity) {
  auto withoutCasts = [](std::string text) {
    // A literal cast to text and then to its type is read at each call:
    // nextval(('seq'::text)::regclass) looks its sequence up, and
    // ('now'::text)::date gives the day of the insert. Without the casts the
    // literal would be read once, when the table is made.
    if (UpperCase(text).find("::TEXT)::") != std::string::npos) return text;
    // Only a whole cast goes: ::text[] is an array cast that needs its type,
    // and ::date is no cast in ::daterange.
    for (std::string_view cast : {"::text", "::date", "::regclass", "::character varying"}) {
      const std::string upper = UpperCase(cast);
      for (std::size_t at = UpperCase(text).find(upper); at != std::string::npos;
           at = UpperCase(text).find(upper, at)) {
        const std::size_t end = at + cast.size();
        const bool whole = end >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) ||
                                                   text[end] == '_' || text[end] == '[');
        if (whole)
          text.erase(at, cast.size());
        else
          at = end;
      }
    }
    return WithoutLiteralArrayCasts(text);
  };
  for (TVELAttribute* attribute : entity.Attributes) {
    attribute->SetDefaultValue(withoutCasts(attribute->GetDefaultValue()));
    // The check a column of a domain holds is the domain's, which keeps its
    // casts: changed here it would read as a check of the column's own.
    if (attribute->GetDomain() == nullptr)
      attribute->CheckConstraint->Value = withoutCasts(CharacterInLists(attribute->CheckConstraint->Value));
  }
  for (TVELConstraint* constraint : entity.GetAllConstraints())
    if (constraint->Kind == TVELConstraintKind::Check)
      constraint->Value = withoutCasts(CharacterInLists(constraint->Value));
}

void TPostgreSQLConnection::RevEngColumns(TVELEntity* entity) {
  TDBConnection::RevEngColumns(entity);
  RemoveCasts(*entity);
}

TVELAttribute* TPostgreSQLConnection::AddColumnFromRow(TVELEntity* entity, TDBQuery& query) {
  // The row's type fields, for SetDataTypeFromScript (the base reads the
  // row's other fields between).
  const TDBField* typeOid = query.FieldByName("pf_typeoid");
  const TDBField* typmod = query.FieldByName("pf_typmod");
  columnType_ = {};
  if (typeOid != nullptr && typmod != nullptr && typeOid->Value.IsInteger() && typmod->Value.IsInteger())
    columnType_ = {true, typeOid->Value.AsInteger(), static_cast<int32_t>(typmod->Value.AsInteger())};
  TVELAttribute* attribute = TDBConnection::AddColumnFromRow(entity, query);
  columnType_ = {};
  // The type's text has one pair of brackets whatever the declaration had;
  // the column keeps the declared dimensions.
  const int dimensions = std::atoi(query.FieldAsStringByName("pf_dimensions").c_str());
  if (attribute != nullptr && dimensions > 1 && attribute->DataType->ArrayOptions == "[]") {
    std::string brackets;
    for (int i = 0; i < dimensions; ++i) brackets += "[]";
    attribute->DataType->SetArrayOptions(brackets);
  }
  const std::string generated = query.FieldAsStringByName("pf_generated");
  if (attribute != nullptr && !generated.empty()) {
    // The expression came in as the default, which the server refuses on a
    // generated column.
    attribute->ExtraProps.SetValue("ep_generated", attribute->GetDefaultValue());
    attribute->ExtraProps.SetValue("ep_generatedkind", generated == "v" ? "VIRTUAL" : "STORED");
    attribute->SetDefaultValue("");
  }
  if (attribute != nullptr && attribute->GetDomain() != nullptr) {
    // Taking the domain gave the column the domain's default; the column's
    // own default (or none, when the domain's applies) is the row's.
    attribute->SetDefaultValue(
        std::string(TrimView(StripEnclosingParens(query.FieldAsStringByName("re_defaultvalue")))));
  }
  const std::string serialSequence = query.FieldAsStringByName("pf_serialsequence");
  const bool serial = attribute != nullptr && !serialSequence.empty() &&
                      serialSequence == SerialSequenceName(query.FieldAsStringByName("pf_tablename"),
                                                           query.FieldAsStringByName("pf_columnname")) &&
                      attribute->GetDomain() == nullptr &&
                      (SameText(attribute->DataType->DataType, "SMALLINT") ||
                       SameText(attribute->DataType->DataType, "INTEGER") ||
                       SameText(attribute->DataType->DataType, "BIGINT"));
  if (serial) {
    // "serial" is no type the server keeps: it is the column's type numbered
    // by a sequence the column owns. Written as an identity it would make
    // another kind of column.
    static const std::pair<std::string_view, std::string_view> kSerials[] = {
        {"SMALLINT", "SMALLSERIAL"}, {"INTEGER", "SERIAL"}, {"BIGINT", "BIGSERIAL"}};
    for (const auto& [type, name] : kSerials)
      if (SameText(attribute->DataType->DataType, type)) {
        // The type numbers the column itself: the auto-number flag would
        // have the target choose an identity for it again.
        attribute->DataType->SetAutoNumber(false);
        attribute->DataType->SetDataType(name);
        break;
      }
  } else if (attribute != nullptr && attribute->DataType->AutoNumber &&
             query.FieldAsStringByName("pf_identity").empty()) {
    const TVELEntity* table = attribute->GetEntity();
    Log(TVELMessageKind::Warning, attribute,
        Fmt("Column \"%s.%s\" is numbered by a sequence of its own that no serial type of the target makes as it is "
            "(its type, name or options differ); it comes in as an identity column.",
            table != nullptr ? table->GetName() : std::string(), attribute->GetName()));
  }
  // An identity numbered ALWAYS refuses the values an insert gives; the
  // target writes that kind again.
  if (attribute != nullptr && query.FieldAsStringByName("pf_identity") == "a")
    attribute->ExtraProps.SetValue("ep_identitykind", "ALWAYS");
  // A column the table holds only from the tables it inherits from, as the
  // script import marks it: the create script leaves it to them.
  if (attribute != nullptr && query.FieldAsStringByName("pf_inherited") == "1")
    attribute->ExtraProps.SetValue("ep_inherited", "1");
  if (attribute != nullptr) {
    const std::string collation = query.FieldAsStringByName("pf_collation");
    if (!collation.empty()) attribute->Collate = collation;
    // The planner's settings of a column have no place in a column's
    // definition: the table's closing script sets them again.
    const std::string options = query.FieldAsStringByName("pf_options");
    const std::string statistics = query.FieldAsStringByName("pf_statistics");
    const std::string column = query.FieldAsStringByName("pf_quotedname");
    // A sequence the column owns without being numbered by it is a sequence
    // of the model's own; the ownership (the sequence goes with the column)
    // is set once both are there.
    const std::string owned = query.FieldAsStringByName("pf_ownedsequence");
    if (!owned.empty()) AppendEndTableStatement(*entity, "ALTER SEQUENCE " + owned + " OWNED BY %tablename%." + column + ";");
    if (!options.empty())
      AppendEndTableStatement(*entity, "ALTER TABLE ONLY %tablename% ALTER COLUMN " + column + " SET (" + options + ");");
    if (!statistics.empty())
      AppendEndTableStatement(*entity,
                         "ALTER TABLE ONLY %tablename% ALTER COLUMN " + column + " SET STATISTICS " + statistics + ";");
    // How the server stores the column's values, where the column does not
    // take its type's way (SET STORAGE, which CREATE TABLE takes from 16 on).
    static const std::pair<std::string_view, std::string_view> kStorages[] = {
        {"p", "PLAIN"}, {"e", "EXTERNAL"}, {"m", "MAIN"}, {"x", "EXTENDED"}};
    const std::string storage = query.FieldAsStringByName("pf_storage");
    for (const auto& [letter, word] : kStorages)
      if (storage == letter)
        AppendEndTableStatement(*entity, "ALTER TABLE ONLY %tablename% ALTER COLUMN " + column + " SET STORAGE " +
                                        std::string(word) + ";");
  }
  return attribute;
}

void TPostgreSQLConnection::SetDataTypeFromScript(TVELDatabaseObject* object, std::string_view typeText) {
  // A column of one of the server's own types is read from the catalogue's
  // numbers: reading each column's text again costs most of an import. Any
  // other type is read from its text, which names domains, enums and other
  // schemas' types as the script import finds them.
  if (columnType_.Given) {
    auto* column = dynamic_cast<TVELAttribute*>(object);
    if (column != nullptr && SetPostgreSQLBuiltInType(*column->DataType, columnType_.Oid, columnType_.Typmod))
      return;
  }
  TDBConnection::SetDataTypeFromScript(object, PostgreSQLScriptType(typeText));
  // A type the target's list lacks (a range, a geometric or an extension's
  // type) becomes the list's nearest when the import ends: say so here,
  // where the column is known.
  auto* attribute = dynamic_cast<TVELAttribute*>(object);
  auto* model = dynamic_cast<TVELDataDictionary*>(GetRootOwner(object));
  if (attribute == nullptr || model == nullptr || model->DataTypes == nullptr || attribute->GetDomain() != nullptr)
    return;
  const std::string name = attribute->DataType->DataType;
  if (name.empty() || model->DataTypes->FindListName(name) != nullptr) return;
  TDefRec chosen;
  std::string ignored;
  model->DataTypes->FindBestMatch(-1, name, chosen, ignored);
  const TVELEntity* table = attribute->GetEntity();
  Log(TVELMessageKind::Warning, attribute,
      Fmt("Column \"%s.%s\" is of type \"%s\", which %s does not list; it comes in as \"%s\".",
          table != nullptr ? table->GetName() : std::string(), attribute->GetName(), std::string(TrimView(typeText)),
          Settings.dbmsname, chosen.ListName));
}

void TPostgreSQLConnection::RevEngCheckConstraints(TVELEntity* entity) {
  TDBConnection::RevEngCheckConstraints(entity);
  RemoveCasts(*entity);
}
