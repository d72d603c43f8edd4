#include "generation/zTemplateFiller.h"

#include <string>
#include <string_view>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDDLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

// Private bytes of the fill pipeline. A model value is inserted with its
// braces turned into kOpenBrace/kCloseBrace (where it must not open or close
// a group) and with kKeep wedged into every "<#" and "#>", so that neither
// decodes; finishing the outermost text turns them back into what the model
// held. kMarker stands where a placeholder was replaced: a private byte
// rather than printable text, so model text can never be taken for it.
constexpr char kOpenBrace = '\x01';
constexpr char kCloseBrace = '\x02';
constexpr char kKeep = '\x05';
constexpr char kMarker = '\x06';

bool IsPipelineByte(char c) { return c == kOpenBrace || c == kCloseBrace || c == kKeep || c == kMarker; }

bool Has(std::string_view text, std::string_view placeholder) { return FindTextFrom(placeholder, text, 1) > 0; }

bool HasAny(std::string_view text, std::initializer_list<std::string_view> placeholders) {
  for (std::string_view p : placeholders)
    if (Has(text, p)) return true;
  return false;
}

// A model value that is inserted as written: its "<#" and "#>" stay.
std::string Keep(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  char previous = '\0';
  for (char c : value) {
    if (IsPipelineByte(c)) continue;
    if ((c == '#' && previous == '<') || (c == '>' && previous == '#')) out += kKeep;
    out += c;
    previous = c;
  }
  return out;
}

// A model value whose braces must not act as a group.
std::string KeepBraces(std::string_view value) {
  std::string out = Keep(value);
  for (char& c : out)
    if (c == '{') c = kOpenBrace;
    else if (c == '}') c = kCloseBrace;
  return out;
}

// A comment: as KeepBraces, and each CR LF one blank so the literal stays on one line.
std::string KeepComment(std::string_view value) { return KeepBraces(ReplaceAllIgnoringCase(value, "\r\n", " ")); }

std::string Unprotect(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == kOpenBrace) out += '{';
    else if (c == kCloseBrace) out += '}';
    else if (c != kKeep) out += c;
  }
  return out;
}

std::string R(std::string_view text, std::string_view placeholder, std::string_view value) {
  return ReplaceTemplatePlaceholder(text, placeholder, value);
}

struct TNameForms {
  std::string QuotedQualified, NonQuotedQualified, QuotedSimple, NonQuotedSimple, NonFixed;
};

TNameForms NameForms(const TVELDatabaseObject* object) {
  if (object == nullptr) return {};
  return {Keep(object->GetQuotedQualifiedName()), Keep(object->GetNonQuotedQualifiedName()),
          Keep(object->GetQuotedName()), Keep(object->GetNonQuotedName()), Keep(object->GetName())};
}

// The five forms of a kind in their fixed order: quoted qualified, non-quoted
// qualified, quoted simple, non-quoted simple, plain.
std::string ReplaceNameForms(std::string text, std::string_view kind, const TNameForms& forms,
                             std::string_view prefix = "") {
  const std::string p(prefix), k(kind);
  text = R(text, "%" + p + "quotedqualified" + k + "name%", forms.QuotedQualified);
  text = R(text, "%" + p + "nonquotedqualified" + k + "name%", forms.NonQuotedQualified);
  text = R(text, "%" + p + "quotedsimple" + k + "name%", forms.QuotedSimple);
  text = R(text, "%" + p + "nonquotedsimple" + k + "name%", forms.NonQuotedSimple);
  text = R(text, "%" + p + k + "name%", forms.QuotedQualified);
  return text;
}

std::string ReplaceSchema(std::string text, const TVELEntity* table, bool mssqlFirst) {
  const std::string schema = table ? Keep(table->Schema) : std::string();
  if (!schema.empty()) {
    if (mssqlFirst) {
      text = R(text, "%mssqltableschema%", schema);
      return R(text, "%tableschema%", schema);
    }
    text = R(text, "%tableschema%", schema);
    return R(text, "%mssqltableschema%", schema);
  }
  text = R(text, "%mssqltableschema%", "dbo");
  return R(text, "%tableschema%", "");
}

// The text strictly between the first "(" and the first ")" of the code;
// empty when the code lacks either (a placeholder left standing is never
// valid SQL).
std::string CodeParameters(std::string_view code) {
  const std::size_t open = code.find('(');
  const std::size_t close = code.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return "";
  return std::string(code.substr(open + 1, close - open - 1));
}

bool JoinsWord(char c) {
  return c == '"' || c == '\'' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// Each stand-alone word VALUE (any case) outside quoted literals and
// bracketed names, and not already a variable ("@value"), becomes "@value".
std::string MakeRuleVariable(std::string_view check) {
  std::string out;
  std::size_t i = 0;
  const std::size_t n = check.size();
  while (i < n) {
    const char c = check[i];
    if (c == '\'' || c == '[') {
      const char close = c == '\'' ? '\'' : ']';
      std::size_t end = i + 1;
      while (end < n) {
        if (check[end] == close) {
          if (close == '\'' && end + 1 < n && check[end + 1] == '\'') {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      end = end < n ? end + 1 : n;
      out.append(check.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 5 <= n && SameText(check.substr(i, 5), "VALUE")) {
      const bool before = i > 0 && (JoinsWord(check[i - 1]) || check[i - 1] == '@');
      const bool after = i + 5 < n && JoinsWord(check[i + 5]);
      if (!before && !after) {
        out += "@value";
        i += 5;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

// A function's drop statement differs from a procedure's; the code tells
// which it is.
bool CodeCreatesFunction(std::string_view code) {
  if (UpperCase(code).find("CREATE FUNCTION %") != std::string::npos) return true;
  TStringList tokens;
  SplitTokens(code, tokens);
  int at = FindToken("REPLACE", 0, tokens);
  if (at < 0) at = FindToken("CREATE", 0, tokens);
  return at >= 0 && SameText(NextTokenText(at, tokens), "FUNCTION");
}

std::string SequenceCache(const TVELSequence& sequence) {
  if (sequence.CacheCode.empty()) return "";
  if (SameText(sequence.CacheCode, "NOCACHE")) return Keep(sequence.CacheCode);
  return Keep(sequence.CacheCode + " " + sequence.Cache);
}

bool ReadsAs(std::string_view value, std::string_view word) {
  const std::string_view trimmed = TrimView(value);
  return trimmed.empty() || SameText(trimmed, word);
}

}  // namespace

// ---- free functions

std::string DeleteRuleText(TVELReferentialAction action) {
  switch (action) {
    case TVELReferentialAction::Restrict: return "ON DELETE RESTRICT";
    case TVELReferentialAction::Cascade: return "ON DELETE CASCADE";
    case TVELReferentialAction::SetNull: return "ON DELETE SET NULL";
    case TVELReferentialAction::SetDefault: return "ON DELETE SET DEFAULT";
    default: return "";
  }
}

std::string UpdateRuleText(TVELReferentialAction action) {
  switch (action) {
    case TVELReferentialAction::Restrict: return "ON UPDATE RESTRICT";
    case TVELReferentialAction::Cascade: return "ON UPDATE CASCADE";
    case TVELReferentialAction::SetNull: return "ON UPDATE SET NULL";
    case TVELReferentialAction::SetDefault: return "ON UPDATE SET DEFAULT";
    default: return "";
  }
}

std::string ReplaceTemplatePlaceholder(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string out = ReplaceAllIgnoringCase(text, placeholder, std::string(1, kMarker) + std::string(value));
  const std::size_t marker = out.find(kMarker);
  if (marker == std::string::npos) return out;
  std::size_t open = std::string::npos;
  for (std::size_t i = marker + 1; i-- > 0;) {
    if (out[i] == '}') break;
    if (out[i] == '{') {
      open = i;
      break;
    }
  }
  std::size_t close = std::string::npos;
  for (std::size_t i = marker + 1; i < out.size(); ++i) {
    if (out[i] == '{') break;
    if (out[i] == '}') {
      close = i;
      break;
    }
  }
  if (open != std::string::npos && close != std::string::npos) {
    if (value.empty()) {
      out.erase(open, close - open + 1);
    } else {
      out.erase(close, 1);
      out.erase(open, 1);
    }
  }
  std::string result;
  result.reserve(out.size());
  for (char c : out)
    if (c != kMarker) result += c;
  return result;
}

// ---- the template language

std::string TVELTemplateFiller::ApplyDisabledMarker(std::string_view templ) const {
  if (templ.empty() || templ.front() != '*') return std::string(templ);
  return HonourDisabled ? std::string() : std::string(templ.substr(1));
}

std::string TVELTemplateFiller::DecodeTemplate(std::string_view text) {
  std::string out = ReplaceAllIgnoringCase(text, "#13#10", "\r\n");
  out = ReplaceAllIgnoringCase(out, "<#", "{");
  return ReplaceAllIgnoringCase(out, "#>", "}");
}

std::string TVELTemplateFiller::EscapeBraces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c == '{') out += "<#";
    else if (c == '}') out += "#>";
    else out += c;
  return out;
}

std::string TVELTemplateFiller::EscapeCommentText(std::string_view text) {
  return EscapeBraces(ReplaceAllIgnoringCase(text, "\r\n", " "));
}

std::string TVELTemplateFiller::Finish(std::string_view text, bool nested) const {
  std::string out = R(text, "%terminator%", Settings ? Settings->TERMINATOR : std::string());
  out = DecodeTemplate(out);
  return nested ? out : Unprotect(out);
}

std::string TVELTemplateFiller::CommentLiteral(std::string_view comment) const {
  if (comment.empty()) return "";
  return Settings ? QuoteSQLLiteral(*Settings, comment, false) : std::string(comment);
}

std::string TVELTemplateFiller::QuoteSchema(std::string_view schema) const {
  if (schema.empty()) return "";
  if (Settings == nullptr) return Keep(schema);
  return Keep(Settings->DELIMITERDDLBEGIN + std::string(schema) + Settings->DELIMITERDDLEND);
}

// ---- tables

std::string TVELTemplateFiller::FillTable(TVELEntity& table, std::string_view templ) {
  return TableText(table, templ, false);
}

std::string TVELTemplateFiller::TableText(TVELEntity& table, std::string_view templ, bool nested) {
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%tablecomment%")) {
    table.CommentState = 2;
    t = R(t, "%tablecomment%", KeepComment(CommentLiteral(TrimView(table.Comment))));
  }
  const TNameForms names = NameForms(&table);
  t = ReplaceNameForms(t, "table", names);
  t = R(t, "%tablename_nonfixed%", names.NonFixed);
  if (OldModel != nullptr &&
      HasAny(t, {"%oldquotedqualifiedtablename%", "%oldnonquotedqualifiedtablename%", "%oldquotedsimpletablename%",
                 "%oldnonquotedsimpletablename%", "%oldtablename%", "%oldtablename_nonfixed%"})) {
    const TNameForms old = NameForms(dynamic_cast<TVELEntity*>(OldModel->FindMatching(&table)));
    t = ReplaceNameForms(t, "table", old, "old");
    t = R(t, "%oldtablename_nonfixed%", old.NonFixed);
  }
  t = ReplaceSchema(t, &table, false);
  if (Has(t, "%tablecolumns%")) t = R(t, "%tablecolumns%", TableColumnsText(table, true));
  if (Has(t, "%temptablecolumns%")) t = R(t, "%temptablecolumns%", TempTableColumnsText(table, true));
  if (!table.PKConstraint->IsDefined())
    t = R(t, "%pkconstraint%", "");
  else if (Has(t, "%pkconstraint%"))
    t = R(t, "%pkconstraint%",
          EmitConstraintText(*table.PKConstraint, Settings ? Settings->SQLCreatePKConstraint : "", true));
  if (Has(t, "%tableconstraints%")) t = R(t, "%tableconstraints%", TableConstraintsText(table, true));
  t = R(t, "%tableabbreviation%", Keep(table.Abbreviation));
  t = R(t, "%tableoptions%", KeepBraces(TableNamesText(table, table.TableOptions)));
  t = R(t, "%begintablescript%", KeepBraces(TableNamesText(table, table.BeginTableScript)));
  t = R(t, "%endtablescript%", KeepBraces(TableNamesText(table, table.EndTableScript)));
  return Finish(t, nested);
}

std::string TVELTemplateFiller::FillTableNames(const TVELEntity& table, std::string_view text) {
  return Unprotect(TableNamesText(table, text));
}

std::string TVELTemplateFiller::TableNamesText(const TVELEntity& table, std::string_view text) {
  const TNameForms names = NameForms(&table);
  std::string t = ReplaceNameForms(std::string(text), "table", names);
  return R(t, "%tablename_nonfixed%", names.NonFixed);
}

std::string TVELTemplateFiller::FillTableColumns(TVELEntity& table) { return TableColumnsText(table, false); }

std::string TVELTemplateFiller::TableColumnsText(TVELEntity& table, bool nested) {
  const std::string templ = Settings ? Settings->SQLCreateColumn : std::string();
  std::string out;
  const int count = table.Attributes.Count();
  for (int i = 0; i < count; ++i) {
    out += ColumnText(*table.GetAttribute(i), templ, true);
    if (i < count - 1) out += ",";
  }
  return nested ? out : Unprotect(out);
}

std::string TVELTemplateFiller::FillTempTableColumns(TVELEntity& table) { return TempTableColumnsText(table, false); }

std::string TVELTemplateFiller::TempTableColumnsText(TVELEntity& table, bool nested) {
  const std::string templ = Settings ? Settings->SQLCreateTempTableColumn : std::string();
  std::string out;
  for (int i = 0; i < table.Attributes.Count(); ++i) out += ColumnText(*table.GetAttribute(i), templ, true) + ",";
  out = DropLastChar(out);
  return nested ? out : Unprotect(out);
}

std::string TVELTemplateFiller::FillTableConstraints(TVELEntity& table) { return TableConstraintsText(table, false); }

std::string TVELTemplateFiller::TableConstraintsText(TVELEntity& table, bool nested) {
  std::string out;
  for (int i = 0; i < table.TableConstraints.Count(); ++i) {
    TVELConstraint& constraint = *table.GetTableConstraint(i);
    if (OnlySelected && !constraint.Selected) continue;
    std::string templ;
    if (Settings && constraint.Kind == TVELConstraintKind::Check) templ = Settings->SQLCreateCheckConstraint;
    else if (Settings && constraint.Kind == TVELConstraintKind::Unique) templ = Settings->SQLCreateUniqueConstraint;
    if (templ.empty()) continue;
    out += EmitConstraintText(constraint, templ, true) + ",";
    constraint.GenerationState = 2;
  }
  const std::string fkTemplate = Settings ? Settings->SQLCreateFKConstraint : std::string();
  if (!fkTemplate.empty()) {
    for (TVELConstraint* foreignKey : table.GetFKConstraints()) {
      TVELConstraint& constraint = *foreignKey;
      if (OnlySelected && !constraint.Selected) continue;
      out += EmitConstraintText(constraint, fkTemplate, true) + ",";
      constraint.GenerationState = 2;
    }
  }
  out = DropLastChar(out);
  return nested ? out : Unprotect(out);
}

// ---- columns

std::string TVELTemplateFiller::FillColumn(TVELAttribute& column, std::string_view templ) {
  return ColumnText(column, templ, false);
}

std::string TVELTemplateFiller::ColumnText(TVELAttribute& column, std::string_view templ, bool nested) {
  TVELEntity* table = column.GetEntity();
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%columncomment%")) {
    column.CommentState = 2;
    t = R(t, "%columncomment%", KeepComment(CommentLiteral(column.Comment)));
  }
  t = R(t, "%columnname%", Keep(column.GetQuotedQualifiedName()));
  t = R(t, "%columnname_nonfixed%", Keep(column.GetName()));
  if (OldModel != nullptr && HasAny(t, {"%oldcolumnname%", "%oldcolumnname_nonfixed%"})) {
    const auto* old = dynamic_cast<TVELAttribute*>(OldModel->FindMatching(&column));
    t = R(t, "%oldcolumnname%", old ? Keep(old->GetQuotedQualifiedName()) : "");
    t = R(t, "%oldcolumnname_nonfixed%", old ? Keep(old->GetName()) : "");
  }
  t = ReplaceSchema(t, table, true);
  const TNameForms tableNames = NameForms(table);
  t = ReplaceNameForms(t, "table", tableNames);
  t = R(t, "%tablename_nonfixed%", tableNames.NonFixed);
  const int position = table ? table->Attributes.IndexOf(&column) : 0;
  t = R(t, "%position%", std::to_string(position));
  t = R(t, "%attributeoptions%", KeepBraces(column.AttributeOptions));
  t = R(t, "%collate%", Keep(column.Collate));
  if (Has(t, "%prevcolumnname%")) {
    const TVELAttribute* previous = table && position > 0 ? table->GetAttribute(position - 1) : nullptr;
    t = R(t, "%prevcolumnname%", previous ? "AFTER " + Keep(previous->GetQuotedQualifiedName()) : "FIRST");
  }
  t = DataTypeText(*column.DataType, t);
  t = R(t, "%datatype%", Keep(column.GetScriptDataType()));
  t = ReplaceNameForms(t, "domain", NameForms(column.GetDomain()));
  if (Has(t, "%defaultvalue%")) {
    column.DefaultConstraint->GenerationState = 2;
    t = R(t, "%defaultvalue%", KeepBraces(column.DefaultConstraint->GetValueSQL()));
  }
  if (Has(t, "%check%")) {
    column.CheckConstraint->GenerationState = 2;
    t = R(t, "%check%", KeepBraces(column.CheckConstraint->GetValueSQL()));
  }
  if (Has(t, "%notnull%")) {
    column.NotNullConstraint->GenerationState = 2;
    t = R(t, "%notnull%", column.IsNotNull() ? "NOT NULL" : Keep(column.Nullability));
  }
  if (Has(t, "%sqliteautoincpk%")) {
    const bool single = table && column.DataType->AutoNumber && column.IsPrimaryKey() &&
                        table->PKConstraint->AttributeIDs.Count() == 1;
    if (single) table->PKConstraint->GenerationState = 2;
    t = R(t, "%sqliteautoincpk%", single ? "PRIMARY KEY AUTOINCREMENT" : "");
  }
  t = R(t, "%db2autoinc%",
        column.DataType->AutoNumber ? "generated always as identity (start with 0, increment by 1, no cache)" : "");
  struct TColumnConstraint {
    const char* Placeholder;
    TVELConstraint* Constraint;
    std::string TVELDatabaseSettings::*Template;
  };
  for (const TColumnConstraint& c :
       {TColumnConstraint{"%defaultconstraint%", column.DefaultConstraint.get(),
                          &TVELDatabaseSettings::SQLCreateDefaultConstraint},
        TColumnConstraint{"%notnullconstraint%", column.NotNullConstraint.get(),
                          &TVELDatabaseSettings::SQLCreateNotNullConstraint},
        TColumnConstraint{"%checkconstraint%", column.CheckConstraint.get(),
                          &TVELDatabaseSettings::SQLCreateCheckConstraint}}) {
    if (!c.Constraint->IsDefined())
      t = R(t, c.Placeholder, "");
    else if (Has(t, c.Placeholder))
      t = R(t, c.Placeholder, EmitConstraintText(*c.Constraint, Settings ? Settings->*c.Template : "", true));
  }
  return Finish(t, nested);
}

std::string TVELTemplateFiller::FillDataType(const TVELDataType& dataType, std::string_view text) {
  return Unprotect(DataTypeText(dataType, text));
}

std::string TVELTemplateFiller::DataTypeText(const TVELDataType& dataType, std::string_view text) {
  std::string t(text);
  t = R(t, "%physicaldatatype%", Keep(dataType.GetPhysicalName()));
  t = R(t, "%length%", Keep(dataType.Length));
  t = R(t, "%precision%", std::to_string(dataType.Precision));
  t = R(t, "%items%", Keep(dataType.Items));
  t = R(t, "%expression%", Keep(dataType.Expression));
  t = R(t, "%characterset%", Keep(dataType.CharacterSet));
  t = R(t, "%collation%", Keep(dataType.Collation));
  t = R(t, "%subtype%", Keep(dataType.SubType));
  t = R(t, "%segmentsize%", Keep(dataType.SegmentSize));
  t = R(t, "%arrayoptions%", Keep(dataType.ArrayOptions));
  t = R(t, "%unsigned%", dataType.Unsigned ? "UNSIGNED" : "");
  t = R(t, "%zerofill%", dataType.ZeroFill ? "ZEROFILL" : "");
  t = R(t, "%auto_increment%", dataType.AutoNumber ? "AUTO_INCREMENT" : "");
  return R(t, "%autoincrement%", dataType.AutoNumber ? "AUTOINCREMENT" : "");
}

// ---- indexes

std::string TVELTemplateFiller::FillIndex(TVELIndex& index, std::string_view templ) {
  return IndexText(index, templ, false);
}

std::string TVELTemplateFiller::IndexText(TVELIndex& index, std::string_view templ, bool nested) {
  TVELEntity* table = index.GetEntity();
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%indexcomment%")) {
    index.CommentState = 2;
    t = R(t, "%indexcomment%", KeepComment(CommentLiteral(index.Comment)));
  }
  const TNameForms names = NameForms(&index);
  t = ReplaceNameForms(t, "index", names);
  t = R(t, "%oldindexname%", names.QuotedQualified);
  t = ReplaceNameForms(t, "table", NameForms(table));
  t = R(t, "%indexsortoption%", Keep(index.IndexSortOption));
  t = R(t, "%indextype%", Keep(index.IndexType));
  t = R(t, "%indexcompression%", Keep(index.Compression));
  t = R(t, "%indexclustering%", Keep(index.Clustering));
  t = R(t, "%indexcase%", Keep(index.CaseOption));
  t = R(t, "%ibfbidxprefix%", index.HasExpressionColumn() ? "COMPUTED BY" : "");
  t = R(t, "%indexcolumns%", IndexColumnsText(index, true));
  t = R(t, "%indexoptions%", KeepBraces(index.IndexOptions));
  t = R(t, "%tableschema%", table ? QuoteSchema(table->Schema) : "");
  return Finish(t, nested);
}

std::string TVELTemplateFiller::FillIndexColumns(TVELIndex& index) { return IndexColumnsText(index, false); }

std::string TVELTemplateFiller::IndexColumnsText(TVELIndex& index, bool nested) {
  const std::string templ = Settings ? Settings->SQLIndexColumn : std::string();
  std::string out;
  for (int i = 0; i < index.Columns.Count(); ++i) out += IndexColumnText(index, *index.GetColumn(i), templ, true) + ",";
  out = DropLastChar(out);
  return nested ? out : Unprotect(out);
}

std::string TVELTemplateFiller::FillIndexColumn(TVELIndex& index, TVELIndexColumn& column, std::string_view templ) {
  return IndexColumnText(index, column, templ, false);
}

std::string TVELTemplateFiller::IndexColumnText(TVELIndex& index, TVELIndexColumn& column, std::string_view templ,
                                                bool nested) {
  std::string t = ApplyDisabledMarker(templ);
  t = ReplaceNameForms(t, "index", NameForms(&index));
  const std::string quoted = Keep(column.GetQuotedQualifiedName());
  t = R(t, "%indexcolumnname%", quoted);
  t = R(t, "%indexcolumn%", quoted);
  t = R(t, "%indexcolumn_nonfixed%", Keep(column.GetName()));
  t = R(t, "%indexcolumnsortoption%", Keep(column.SortOption));
  t = R(t, "%indexsortoption%", Keep(index.IndexSortOption));
  return Finish(t, nested);
}

std::string TVELTemplateFiller::EmitIndex(TVELIndex& index, std::string_view templ) {
  std::string out = IndexText(index, templ, false);
  if (!templ.empty()) index.GenerationState = 2;
  return out;
}

// ---- constraints

std::string TVELTemplateFiller::FillConstraint(TVELConstraint& constraint, std::string_view templ) {
  return ConstraintText(constraint, templ, false);
}

std::string TVELTemplateFiller::EmitConstraint(TVELConstraint& constraint, std::string_view templ) {
  return EmitConstraintText(constraint, templ, false);
}

std::string TVELTemplateFiller::EmitConstraintText(TVELConstraint& constraint, std::string_view templ, bool nested) {
  if (constraint.GenerationState == 2) return "";
  std::string out = ConstraintText(constraint, templ, nested);
  if (!templ.empty()) constraint.GenerationState = 2;
  return out;
}

std::string TVELTemplateFiller::ConstraintText(TVELConstraint& constraint, std::string_view templ, bool nested) {
  TVELEntity* table = constraint.GetEntity();
  std::string t = ApplyDisabledMarker(templ);
  t = ReplaceNameForms(t, "constraint", NameForms(&constraint));
  if (OldModel != nullptr && Has(t, "%oldconstraintname%")) {
    const auto* old = dynamic_cast<TVELDatabaseObject*>(OldModel->FindMatching(&constraint));
    t = R(t, "%oldconstraintname%", old ? Keep(old->GetQuotedQualifiedName()) : "");
  }
  const TNameForms tableNames = NameForms(table);
  t = ReplaceNameForms(t, "table", tableNames);
  t = ReplaceNameForms(t, "table", tableNames, "old");
  t = R(t, "%constraint%", KeepBraces(constraint.Kind == TVELConstraintKind::Check ? constraint.GetValueSQL()
                                                                                       : constraint.Value));
  const auto* relationship = constraint.Kind == TVELConstraintKind::ForeignKey
                                 ? dynamic_cast<const TVELRelationship*>(constraint.Owner)
                                 : nullptr;
  t = ReplaceNameForms(t, "table", relationship ? NameForms(relationship->GetParentEntity()) : TNameForms{},
                       "parent");
  t = R(t, "%parentcolumns%", relationship ? Keep(relationship->GetParentColumnsText(true)) : "");
  t = R(t, "%deleterule%", relationship ? DeleteRuleText(relationship->DeleteRule) : "");
  t = R(t, "%updaterule%", relationship ? UpdateRuleText(relationship->UpdateRule) : "");
  const std::string columns = Keep(constraint.GetQuotedColumnList());
  t = R(t, "%constraintcolumn%", columns);
  t = R(t, "%constraintcolumns%", columns);
  t = R(t, "%constraintoptions%", Keep(constraint.Options));
  t = R(t, "%defaultvalue%", KeepBraces(constraint.GetValueSQL()));
  t = R(t, "%pkclustering%", Keep(constraint.PKClustering));
  t = R(t, "%notnull%", "NOT NULL");
  if (Has(t, "%columndatatype%")) {
    const auto* column = dynamic_cast<const TVELAttribute*>(constraint.Owner);
    t = R(t, "%columndatatype%", column ? Keep(column->DataType->GetPhysicalText()) : "");
  }
  t = R(t, "%childcolumns%", columns);
  t = ReplaceNameForms(t, "table", tableNames, "child");
  return Finish(t, nested);
}

// ---- domains and sequences

std::string TVELTemplateFiller::FillDomain(TVELDomain& domain, std::string_view templ) {
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%domaincomment%")) {
    domain.CommentState = 2;
    t = R(t, "%domaincomment%", KeepComment(CommentLiteral(domain.Comment)));
  }
  const TNameForms names = NameForms(&domain);
  t = ReplaceNameForms(t, "domain", names);
  t = R(t, "%domainname_nonfixed%", names.NonFixed);
  if (OldModel != nullptr &&
      HasAny(t, {"%oldquotedqualifieddomainname%", "%oldnonquotedqualifieddomainname%",
                 "%oldquotedsimpledomainname%", "%oldnonquotedsimpledomainname%", "%olddomainname%"}))
    t = ReplaceNameForms(t, "domain", NameForms(dynamic_cast<TVELDomain*>(OldModel->FindMatching(&domain))), "old");

  const std::string n = Keep(domain.GetName());
  const std::string q = Keep(domain.GetNonQuotedQualifiedName());
  const std::string check = domain.CheckCon->GetValueSQL();
  const std::string defaultValue = domain.DefaultCon->GetValueSQL();
  const std::string physical = Keep(domain.DataType->GetPhysicalText());
  struct TForm {
    const char* Placeholder;
    bool Present;
    std::string Value;
  };
  const bool c = !check.empty(), d = !defaultValue.empty();
  const TForm forms[] = {
      {"%mssqlrule%", c, "CREATE RULE " + n + "_RULE AS " + KeepBraces(MakeRuleVariable(check))},
      {"%mssqldroprule%", c, "DROP RULE " + n + "_RULE"},
      {"%mssqldefault%", d, "CREATE DEFAULT " + n + "_DFT AS " + KeepBraces(defaultValue)},
      {"%mssqldropdefault%", d, "DROP DEFAULT " + n + "_DFT"},
      {"%mssqlbindrule%", c, "EXEC sp_bindrule '" + n + "_RULE', '" + q + "'"},
      {"%mssqlunbindrule%", c, "EXEC sp_unbindrule " + q},
      {"%mssqlbindefault%", d, "EXEC sp_bindefault '" + n + "_DFT', '" + q + "'"},
      {"%mssqlunbindefault%", d, "EXEC sp_unbindefault " + q},
      {"%mssqladdtype%", true,
       physical.find('(') != std::string::npos ? "EXEC sp_addtype " + n + ", '" + physical + "','NULL'"
                                                : "EXEC sp_addtype " + n + ", " + physical + ",'NULL'"},
      {"%mssqldroptype%", true, "EXEC sp_droptype " + n},
  };
  for (const TForm& form : forms)
    if (Has(t, form.Placeholder)) t = R(t, form.Placeholder, form.Present ? form.Value : std::string());
  t = DataTypeText(*domain.DataType, t);
  t = R(t, "%datatype%", physical);
  t = R(t, "%defaultvalue%", KeepBraces(defaultValue));
  t = R(t, "%checkconstraint%", KeepBraces(check));
  t = R(t, "%collate%", Keep(domain.Collate));
  return Finish(t, false);
}

std::string TVELTemplateFiller::FillSequence(TVELSequence& sequence, std::string_view templ) {
  return SequenceText(sequence, templ, false);
}

std::string TVELTemplateFiller::SequenceText(TVELSequence& sequence, std::string_view templ, bool nested) {
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%seqcomment%")) {
    sequence.CommentState = 2;
    t = R(t, "%seqcomment%", KeepComment(CommentLiteral(sequence.Comment)));
  }
  t = ReplaceNameForms(t, "seq", NameForms(&sequence));
  t = R(t, "%seqseed%", std::to_string(sequence.Seed));
  t = R(t, "%seqincrement%", std::to_string(sequence.Increment));
  t = R(t, "%seqmin%", Keep(sequence.MinValue));
  t = R(t, "%seqmax%", Keep(sequence.MaxValue));
  t = R(t, "%seqintegertype%", Keep(sequence.IntegerType));
  if (Has(t, "%oraseqmax%"))
    t = R(t, "%oraseqmax%",
          ReadsAs(sequence.MaxValue, "NOMAXVALUE") ? "NOMAXVALUE" : "MAXVALUE " + Keep(sequence.MaxValue));
  if (Has(t, "%oraseqmin%"))
    t = R(t, "%oraseqmin%",
          ReadsAs(sequence.MinValue, "NOMINVALUE") ? "NOMINVALUE" : "MINVALUE " + Keep(sequence.MinValue));
  if (Has(t, "%oraseqcache%")) t = R(t, "%oraseqcache%", SequenceCache(sequence));
  if (Has(t, "%mssqlserverseqcache%")) t = R(t, "%mssqlserverseqcache%", SequenceCache(sequence));
  t = R(t, "%seqcycle%", Keep(sequence.Cycle));
  t = R(t, "%seqcache%", Keep(sequence.Cache));
  t = R(t, "%seqcachecode%", Keep(sequence.CacheCode));
  t = R(t, "%seqorder%", Keep(sequence.Order));
  return Finish(t, nested);
}

// ---- code objects

std::string TVELTemplateFiller::FillView(TVELView& view, std::string_view templ) {
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%viewcomment%")) {
    view.CommentState = 2;
    t = R(t, "%viewcomment%", KeepComment(CommentLiteral(view.Comment)));
  }
  t = R(t, "%viewcode%", Keep(view.Code));
  t = ReplaceNameForms(t, "view", NameForms(&view));
  return Finish(t, false);
}

std::string TVELTemplateFiller::FillProcedure(TVELProcedure& procedure, std::string_view templ) {
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%proccomment%")) {
    procedure.CommentState = 2;
    t = R(t, "%proccomment%", KeepComment(CommentLiteral(procedure.Comment)));
  }
  t = R(t, "%procparams%", Keep(CodeParameters(procedure.Code)));
  t = R(t, "%proccode%", Keep(procedure.Code));
  t = ReplaceNameForms(t, "proc", NameForms(&procedure));
  t = R(t, "%terminator%", Settings ? Settings->TERMINATOR : std::string());
  if (StartsWithText(t, "DROP PROCEDURE") && CodeCreatesFunction(procedure.Code))
    t = ReplaceAllIgnoringCase(t, "DROP PROCEDURE", "DROP FUNCTION");
  return Finish(t, false);
}

std::string TVELTemplateFiller::FillRule(TVELRule& rule, std::string_view templ) {
  std::string t = ApplyDisabledMarker(templ);
  if (Has(t, "%rulecomment%")) {
    rule.CommentState = 2;
    t = R(t, "%rulecomment%", KeepComment(CommentLiteral(rule.Comment)));
  }
  t = R(t, "%ruleparams%", Keep(CodeParameters(rule.Code)));
  t = R(t, "%rulecode%", Keep(rule.Code));
  t = R(t, "%ruletype%", Keep(rule.RuleType));
  t = ReplaceNameForms(t, "rule", NameForms(&rule));
  return Finish(t, false);
}

std::string TVELTemplateFiller::FillTrigger(TVELTrigger& trigger, std::string_view templ) {
  TVELEntity* table = trigger.GetEntity();
  std::string t = ApplyDisabledMarker(templ);
  t = R(t, "%triggercode%", Keep(trigger.Code));
  const TNameForms names = NameForms(&trigger);
  t = R(t, "%quotedqualifiedtriggername%", names.QuotedQualified);
  t = R(t, "%nonquotedqualifiedtriggername%", names.NonQuotedQualified);
  t = R(t, "%quotedsimpletriggername%", names.QuotedSimple);
  t = R(t, "%nonquotedsimpletriggername%", names.NonQuotedSimple);
  std::string triggerName = trigger.GetQuotedName();
  if (table != nullptr && !table->Schema.empty()) {
    const std::string qualified = table->Schema + "." + triggerName;
    triggerName = Settings ? Settings->QuoteDDLName(qualified) : qualified;
  }
  t = R(t, "%triggername%", Keep(triggerName));
  t = R(t, "%tableschema%", table ? Keep(table->Schema) : "");
  t = ReplaceNameForms(t, "table", NameForms(table));
  if (TVELAttribute* column = trigger.FindAttribute()) {
    t = ColumnText(*column, t, true);
    if (auto* sequence = dynamic_cast<TVELSequence*>(trigger.FindSequence())) t = SequenceText(*sequence, t, true);
  }
  return Finish(t, false);
}
