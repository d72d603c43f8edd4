// The SQL Server side of the catalogue import. The engine creates the
// selected tables; the parts of tables then come from one statement per
// kind for the whole database, whose rows are handed to their tables by
// name. Definitions come as the server stores them ("((0))", syscomments
// pieces of long bodies) and are turned into model values here.
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include "dbaccess/zSQLParserTokens.h"
#include "dbaccess/zImportedEntities.h"
#include "drivers/mssqlserver/zSQLServerDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zDBUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {
namespace sqlserver {

std::string Text(const TDBQuery& query, std::string_view column) { return query.FieldAsStringByName(column); }

std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }

bool HasValue(const TDBQuery& query, std::string_view column) {
  const TDBField* field = query.FieldByName(column);
  return field != nullptr && !field->IsNull();
}

// The whole text as a 64-bit integer, an optional sign and digits.
bool ReadInt64(std::string_view text, int64_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// A column that is there and holds an integer.
bool IntegerValue(const TDBQuery& query, std::string_view column, int64_t& value) {
  return HasValue(query, column) && ReadInt64(Trimmed(Text(query, column)), value);
}

// A column read as an integer; raises for any other text, so the row's
// error names it.
int64_t IntegerOf(const TDBQuery& query, std::string_view column) {
  const std::string text = Trimmed(Text(query, column));
  int64_t value = 0;
  if (!ReadInt64(text, value)) throw EVELError(Fmt("\"%s\" is not a valid integer value.", text));
  return value;
}

int32_t Int32Of(const TDBQuery& query, std::string_view column) {
  const int64_t value = IntegerOf(query, column);
  if (value < INT32_MIN || value > INT32_MAX)
    throw EVELError(Fmt("\"%s\" is not a valid integer value.", Text(query, column)));
  return static_cast<int32_t>(value);
}

// A sequence bound as the model keeps it. An integer text stays as written,
// so a bound of 18 digits keeps its last digit; any other number goes
// through a double and is cut to an integer. Empty when it is neither.
std::string SequenceBound(std::string_view raw) {
  const std::string text = Trimmed(raw);
  int64_t whole = 0;
  if (ReadInt64(text, whole)) return text.front() == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 2^63 itself is out of range: the bounds are open at the top.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value < -9223372036854775808.0 || value >= 9223372036854775808.0)
    return {};
  return std::to_string(static_cast<int64_t>(value));
}

// "False" as the platform writes a bit, or the "0" an ODBC client gives.
bool IsFalseBit(std::string_view text) { return SameText(text, "False") || text == "0"; }

// Rows of one table come one after the other: the table of the last row
// serves again while the name and, when the row has one, the schema match
// exactly.
class TRowTables {
public:
  explicit TRowTables(const TVELDataDictionary& model, bool plainNameFallback)
      : index_(model), plainNameFallback_(plainNameFallback) {}
  // Without the cache and the plain-name fallback.
  TVELEntity* FindQualified(const std::string& schema, const std::string& table) const {
    return index_.ByQualified(schema, table);
  }
  TVELEntity* Find(const std::string& schema, const std::string& table) {
    if (last_ != nullptr && last_->GetName() == table && (schema.empty() || schema == last_->Schema)) return last_;
    TVELEntity* found = schema.empty() ? index_.ByName(table) : index_.ByQualified(schema, table);
    if (found == nullptr && !schema.empty() && plainNameFallback_) found = index_.ByName(table);
    if (found != nullptr) last_ = found;
    return found;
  }

private:
  TImportedEntityIndex index_;
  bool plainNameFallback_;
  TVELEntity* last_ = nullptr;
};

// What an all-table reader differs in.
struct TBulkReader {
  TRevEngQueryKind Kind;
  const char* RowError;   // "%s": the table
  const char* KindError;
  bool TrimNames;         // the column rows trim table and schema
  bool PlainNameFallback; // legacy column rows name every schema dbo
};

// An index's INCLUDE list and what its first row gave as options.
struct TIndexOptions {
  TStringList Included;
  std::string Filter;
};

}  // namespace sqlserver
}  // namespace

// ---------------------------------------------------------------- tables

namespace {

// Runs the reader's statement and hands every row of a known table to
// apply, each inside its own error guard. The unique constraints look every
// row up afresh (lookupEveryRow).
template <class TLogError, class TApply>
void ReadBulkRows(TSQLServerConnection& connection, TVELDataDictionary* model, const sqlserver::TBulkReader& reader,
                  bool lookupEveryRow, const TLogError& logError, const TApply& apply) {
  const std::string sql = connection.GetBulkRevEngSQL(reader.Kind);
  if (sql.empty()) return;
  try {
    auto query = connection.CreateQuery();
    if (!query) return;
    query->Close();
    if (TStringList* lines = query->GetSQL()) *lines = SplitLines(sql);
    query->Open();
    sqlserver::TRowTables tables(*model, reader.PlainNameFallback);
    for (; !query->Eof(); query->Next()) {
      std::string table = sqlserver::Text(*query, "RE_TABLENAME");
      std::string schema = sqlserver::Text(*query, "RE_SCHEMANAME");
      if (reader.TrimNames) {
        table = sqlserver::Trimmed(table);
        schema = sqlserver::Trimmed(schema);
      }
      TVELEntity* entity = lookupEveryRow ? tables.FindQualified(schema, table) : tables.Find(schema, table);
      if (entity == nullptr) continue;
      try {
        apply(entity, *query);
      } catch (const std::exception& e) {
        logError(FormatArgs(reader.RowError, {TFmtArg(entity->GetName())}), e);
      }
    }
  } catch (const std::exception& e) {
    logError(reader.KindError, e);
  }
}

}  // namespace

void TSQLServerConnection::RevEngTables(TVELDataDictionary* model) {
  TDBConnection::RevEngTables(model);
  RevEngAllColumns(model);
  RevEngAllPrimaryKeys(model);
  RevEngAllCheckConstraints(model);
  RevEngAllUniqueConstraints(model);
  RevEngAllIndexes(model);
  RevEngAllTableTriggers(model);
}

#define SQLSERVER_LOG_ERROR [this](const std::string& text, const std::exception& e) { LogImportError(text, e); }

void TSQLServerConnection::RevEngAllColumns(TVELDataDictionary* model) {
  static const sqlserver::TBulkReader kReader{rqColumns, "Error while retrieving columns for table \"%s\". ",
                                              "Error while retrieving columns for tables. ", true, true};
  ReadBulkRows(*this, model, kReader, false, SQLSERVER_LOG_ERROR, [this](TVELEntity* entity, TDBQuery& query) {
    TVELAttribute* column = AddColumnFromRow(entity, query);
    if (column != nullptr && column->DataType->DataType == "COMPUTEDFIELD") column->SetNotNull(false);
  });
}

void TSQLServerConnection::RevEngAllPrimaryKeys(TVELDataDictionary* model) {
  static const sqlserver::TBulkReader kReader{rqPrimaryKey, "Error while retrieving primary key for table \"%s\". ",
                                              "Error while retrieving primary keys for tables. ", false, false};
  // The key's columns stand in row order: the statement orders by position.
  ReadBulkRows(*this, model, kReader, false, SQLSERVER_LOG_ERROR, [](TVELEntity* entity, TDBQuery& query) {
    entity->PKConstraint->SetNameTemplate(sqlserver::Text(query, "RE_CONNAME"));
    if (TVELNamedObject* column = entity->Attributes.FindByName(sqlserver::Text(query, "RE_COLUMNNAME")))
      entity->PKConstraint->GetAttributeIDs().AddAttribute(*column);
  });
  // Older servers have no sys.tables: their keys keep no clustering.
  try {
    auto query = OpenCatalogue(kSQLServerClusteringSQL);
    const TImportedEntityIndex index(*model);
    for (; !query->Eof(); query->Next())
      if (TVELEntity* entity = index.ByName(sqlserver::Text(*query, "tablename")))
        entity->PKConstraint->PKClustering = UpperCase(sqlserver::Trimmed(sqlserver::Text(*query, "clustering")));
  } catch (const std::exception&) {
  }
}

void TSQLServerConnection::RevEngAllCheckConstraints(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngCheckConstraints")) return;
  static const sqlserver::TBulkReader kReader{rqCheckConstraints,
                                              "Error while retrieving check table constraint for table \"%s\". ",
                                              "Error while retrieving check constraints for tables. ", false, false};
  ReadBulkRows(*this, model, kReader, false, SQLSERVER_LOG_ERROR, [](TVELEntity* entity, TDBQuery& query) {
    TVELConstraint* check = entity->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    check->SetNameTemplate(sqlserver::Text(query, "RE_CONNAME"));
    check->Value = StripEnclosingParens(sqlserver::Text(query, "RE_CONSTRAINT"));
    check->Comment = sqlserver::Text(query, "RE_COMMENT");
  });
}

void TSQLServerConnection::RevEngAllUniqueConstraints(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngUniqueConstraints")) return;
  static const sqlserver::TBulkReader kReader{rqUniqueConstraints,
                                              "Error while retrieving unique constraints for table \"%s\". ",
                                              "Error while retrieving unique constraints for tables. ", false, false};
  ReadBulkRows(*this, model, kReader, true, SQLSERVER_LOG_ERROR, [](TVELEntity* entity, TDBQuery& query) {
    const std::string name = sqlserver::Text(query, "RE_INDEXNAME");
    auto* unique = dynamic_cast<TVELConstraint*>(entity->TableConstraints.FindByName(name));
    if (unique == nullptr)
      unique = entity->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
    unique->SetNameTemplate(name);
    if (TVELNamedObject* column = entity->Attributes.FindByName(sqlserver::Text(query, "RE_COLUMNNAME")))
      unique->GetAttributeIDs().AddAttribute(*column);
  });
}

void TSQLServerConnection::RevEngAllIndexes(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngIndexes")) return;
  static const sqlserver::TBulkReader kReader{rqIndexes, "Error while retrieving index for table \"%s\". ",
                                              "Error while retrieving indexes for tables. ", false, false};
  // Included columns come first for an index (key ordinal 0); the options
  // are written again from the parts at each one, so no name of a column
  // can cut the filter.
  std::map<TVELIndex*, sqlserver::TIndexOptions> options;
  ReadBulkRows(*this, model, kReader, false, SQLSERVER_LOG_ERROR, [&](TVELEntity* entity, TDBQuery& query) {
    const std::string name = sqlserver::Text(query, "RE_INDEXNAME");
    const std::string columnName = sqlserver::Text(query, "RE_COLUMNNAME");
    const std::string sortOption = sqlserver::Text(query, "RE_SORTOPTION");
    auto* index = dynamic_cast<TVELIndex*>(entity->Indexes.FindByName(name));
    if (index == nullptr) {
      index = entity->AddChild<TVELIndex>(true);
      index->SetNameTemplate(name);
      Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", entity->GetName(), index->GetName()));
      const std::string type = TargetIndexType(sqlserver::Text(query, "RE_INDEXTYPE"));
      if (!type.empty()) index->IndexType = type;
      index->Clustering = UpperCase(sqlserver::Text(query, "RE_CLUSTERING"));
      index->IndexSortOption = MapSortOption(sortOption);
      index->Comment = sqlserver::Text(query, "RE_COMMENT");
      const std::string filter = sqlserver::Text(query, "RE_INDEXOPTIONS");
      if (!filter.empty()) index->IndexOptions = "WHERE " + filter;
      options[index].Filter = index->IndexOptions;
    }
    if (IsAffirmativeText(sqlserver::Text(query, "RE_INCLUDED_COLUMNNAME"))) {
      sqlserver::TIndexOptions& parts = options[index];
      parts.Included.push_back(columnName);
      index->IndexOptions = "INCLUDE (" + JoinStrings(parts.Included, ",") + ") " + parts.Filter;
      return;
    }
    const auto* attribute = dynamic_cast<const TVELAttribute*>(entity->Attributes.FindByName(columnName));
    TVELIndexColumn* column = index->AddColumn(attribute, attribute != nullptr ? std::string_view() : columnName);
    if (!Settings.idxcolumnordercodes.empty()) column->SortOption = MapSortOption(sortOption);
  });
}

void TSQLServerConnection::RevEngAllTableTriggers(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngTriggers")) return;
  static const sqlserver::TBulkReader kReader{rqTriggers, "Error while retrieving trigger for table \"%s\". ",
                                              "Error while retrieving triggers for tables. ", false, false};
  ReadBulkRows(*this, model, kReader, false, SQLSERVER_LOG_ERROR, [this](TVELEntity* entity, TDBQuery& query) {
    const std::string name = sqlserver::Text(query, "RE_TRIGGERNAME");
    const std::string body = sqlserver::Text(query, "RE_BODY");
    // A long body comes in pieces, one row each, cut anywhere.
    if (auto* trigger = dynamic_cast<TVELTrigger*>(entity->Triggers.FindByName(name))) {
      trigger->Code += body;
      return;
    }
    auto* trigger = entity->AddChild<TVELTrigger>(true);
    trigger->SetName(name);
    Log(TVELMessageKind::Info, trigger, Fmt("Adding trigger \"%s.%s\".", entity->GetName(), trigger->GetName()));
    trigger->Code = body;
    trigger->Comment = sqlserver::Text(query, "RE_COMMENT");
  });
}

#undef SQLSERVER_LOG_ERROR

// ---------------------------------------------------------------- columns and types

TVELAttribute* TSQLServerConnection::AddColumnFromRow(TVELEntity* entity, TDBQuery& query) {
  rowTableId_ = -1;
  rowColumnId_ = -1;
  int64_t id = 0, colid = 0;
  if (sqlserver::IntegerValue(query, "id", id) && sqlserver::IntegerValue(query, "colid", colid)) {
    rowTableId_ = id;
    rowColumnId_ = colid;
  }
  TVELAttribute* column = TDBConnection::AddColumnFromRow(entity, query);
  rowTableId_ = rowColumnId_ = -1;
  if (column != nullptr && !column->GetDefaultValue().empty())
    column->SetDefaultValue(CleanDefinitionText(column->GetDefaultValue()));
  return column;
}

void TSQLServerConnection::ReadComputedColumn(TVELAttribute* attribute) {
  if (attribute == nullptr || Family() == TSQLServerFamily::Azure) return;
  try {
    attribute->DataType->SetDataType("COMPUTEDFIELD");
    std::string sql, persistedSql;
    if (rowTableId_ >= 0 && rowColumnId_ >= 0) {
      sql = SQLServerComputedColumnSQL(rowTableId_, rowColumnId_);
      persistedSql = SQLServerPersistedColumnSQL(rowTableId_, rowColumnId_);
    } else {
      const auto* table = dynamic_cast<const TVELEntity*>(attribute->Owner);
      if (table == nullptr) return;
      sql = SQLServerComputedColumnSQL(table->GetName(), table->Attributes.IndexOf(attribute) + 1);
      persistedSql = SQLServerPersistedColumnSQL(table->GetName(), table->Attributes.IndexOf(attribute) + 1);
    }
    auto query = OpenCatalogue(sql);
    if (!query->Eof() && !query->Fields().empty())
      attribute->DataType->SetExpression(query->FieldAsString(query->Fields()[0].get()));
    // A PERSISTED column keeps its values in the table: written without the
    // word it would be worked out on every read, and could not be indexed
    // where its expression is not precise.
    if (Family() != TSQLServerFamily::Legacy) {
      auto persisted = OpenCatalogue(persistedSql);
      if (!persisted->Eof() && !persisted->Fields().empty()) {
        const std::string flag = persisted->FieldAsString(persisted->Fields()[0].get());
        if (flag == "1" || SameText(flag, "true")) attribute->DataType->SetDTOptions("PERSISTED");
      }
    }
  } catch (const std::exception& e) {
    // The column stays computed, without what could not be read.
    Log(TVELMessageKind::Warning, attribute,
        Fmt("Computed column \"%s\" could not be read whole: %s", attribute->GetName(), e.what()));
  }
}

void TSQLServerConnection::SetDataType(TVELDatabaseObject* object, std::string_view typeName, std::string_view length,
                                       int32_t precision, std::string_view scale, bool autoNumber, int32_t seed,
                                       int32_t increment) {
  TDBConnection::SetDataType(object, typeName, length, precision, scale, autoNumber, seed, increment);
  TVELDataType* dataType = nullptr;
  if (auto* attribute = dynamic_cast<TVELAttribute*>(object))
    dataType = attribute->DataType.get();
  else if (auto* domain = dynamic_cast<TVELDomain*>(object))
    dataType = domain->DataType.get();
  if (dataType == nullptr) return;

  // The catalogue gives numeric types as precision and scale, and other
  // types as a length in bytes.
  std::string newLength;
  int32_t newPrecision = 0;
  if (!scale.empty()) {
    newLength = std::to_string(precision);
    int64_t value = 0;
    newPrecision = sqlserver::ReadInt64(sqlserver::Trimmed(scale), value) ? static_cast<int32_t>(value) : 0;
  } else if (precision > 0 && length == "0") {
    newLength = std::to_string(precision);
  } else {
    newLength = std::string(length);
    newPrecision = precision;
  }
  if ((SameText(dataType->DataType, "NCHAR") || SameText(dataType->DataType, "NVARCHAR")) && !newLength.empty() &&
      IsDigitsOnly(newLength)) {
    int64_t bytes = 0;
    if (sqlserver::ReadInt64(newLength, bytes)) newLength = std::to_string(bytes / 2);
  }
  if (newLength == "-1" || SameText(newLength, "max")) newLength = "max";
  dataType->SetLength(newLength);
  dataType->SetPrecision(newPrecision);
}

std::string TSQLServerConnection::CleanDefinitionText(std::string_view text) {
  std::string result(text);
  result = ReplaceAllIgnoringCase(result, "\r\n", " ");
  result = ReplaceAllIgnoringCase(result, "\r", " ");
  result = ReplaceAllIgnoringCase(result, "\n", " ");
  // Only a bound default or rule carries a head before its value; a column
  // default such as ('Sold as is') or (CAST((0) AS bigint)) is all value.
  const std::string head = UpperCase(TrimView(result));
  const bool rule = head.starts_with("CREATE RULE");
  if (rule) result = ReplaceAllIgnoringCase(result, "@value", "value");
  if (rule || head.starts_with("CREATE DEFAULT")) {
    // The last " AS ", found in the text itself: an upper-cased copy may be
    // of another length.
    std::size_t last = 0;
    for (std::size_t found = FindTextFrom(" AS ", result, 1); found != 0;
         found = FindTextFrom(" AS ", result, static_cast<long long>(found) + 1))
      last = found;
    if (last != 0) result = result.substr(last - 1 + 4);
  }
  result = std::string(TrimView(result));
  for (int i = 0; i < 2; ++i) result = StripEnclosingParens(result);
  if (result.size() >= 2 && result.front() == '\'' && result.back() == '\'') result = result.substr(1, result.size() - 2);
  return result;
}

std::string TSQLServerConnection::MapSortOption(std::string_view text) {
  // Older servers give an index column's descending flag instead of a word.
  if (text == "1") return "DESC";
  if (text == "0") return "ASC";
  return TDBConnection::MapSortOption(text);
}

// ---------------------------------------------------------------- model-wide kinds

void TSQLServerConnection::RevEngDomains(TVELDataDictionary* model) {
  TDBConnection::RevEngDomains(model);
  TVELObjectRefs domains;
  model->GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    auto* domain = static_cast<TVELDomain*>(object);
    if (!domain->GetDefaultValue().empty()) domain->SetDefaultValue(CleanDefinitionText(domain->GetDefaultValue()));
    if (!domain->GetCheckConstraint().empty())
      domain->SetCheckConstraint(CleanDefinitionText(domain->GetCheckConstraint()));
  }
}

bool SQLServerHasSequences(std::string_view targetId) {
  for (const char* end : {"server7", "2000", "2005", "2008", "azure1"})
    if (EndsWithText(targetId, end)) return false;
  return true;
}

void TSQLServerConnection::RevEngSequences(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngSequences") || !SQLServerHasSequences(DBID())) return;
  try {
    auto query = OpenCatalogue(GetSequencesSQL());
    for (; !query->Eof(); query->Next()) {
      const std::string name = sqlserver::Text(*query, "name");
      try {
        auto* sequence = model->AddObject<TVELSequence>(true);
        sequence->SetName(name);
        sequence->Schema = sqlserver::Text(*query, "SEQUENCE_SCHEMA");
        Log(TVELMessageKind::Info, sequence, Fmt("Adding sequence \"%s\".", sequence->GetName()));
        DoObjectAdded(sequence);
        sequence->Increment = sqlserver::Int32Of(*query, "increment");
        sequence->MinValue = sqlserver::SequenceBound(sqlserver::Text(*query, "minimum_value"));
        const std::string maximum = sqlserver::Text(*query, "maximum_value");
        sequence->MaxValue = sqlserver::SequenceBound(maximum);
        if (sequence->MaxValue.empty()) sequence->MaxValue = maximum;
        sequence->Seed = sqlserver::Int32Of(*query, "start_value");
        sequence->IntegerType = sqlserver::Text(*query, "SEQUENCE_INTEGERTYPE");
        sequence->Cycle = sqlserver::IsFalseBit(sqlserver::Text(*query, "is_cycling")) ? "NO CYCLE" : "CYCLE";
        if (sqlserver::IsFalseBit(sqlserver::Text(*query, "is_cached"))) {
          sequence->CacheCode = "NO CACHE";
        } else {
          sequence->CacheCode = "CACHE";
          int64_t size = 0;
          if (sqlserver::ReadInt64(sqlserver::Trimmed(sqlserver::Text(*query, "CACHE_SIZE")), size) && size > 0)
            sequence->Cache = std::to_string(size);
        }
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving sequence \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving sequences.", e);
  }
}

void TSQLServerConnection::RevEngProcedures(TVELDataDictionary* model) {
  if (ImportOptionOn("RevEngProcedures")) ReadCodeObjectRows(model, rqProcedures, true);
}

void TSQLServerConnection::RevEngViews(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngViews") || GetRevEngSQL(rqViews).empty()) return;
  ReadCodeObjectRows(model, rqViews, true);
  TVELObjectRefs views;
  model->GetViews(views);
  for (TVELNamedObject* object : views) {
    auto* view = static_cast<TVELView*>(object);
    view->Code = RemoveTrailingTerminator(view->Code, ";");
  }
}
