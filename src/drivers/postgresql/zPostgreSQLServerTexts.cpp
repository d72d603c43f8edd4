#include "drivers/postgresql/zPostgreSQLServerTexts.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "generation/zTemplateFiller.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zStorageParameters.h"
#include "targets/zSLDatatypes.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// Temporary objects live in the session's own schema and go with the
// rollback; the name is ours alone.
constexpr const char* kScratch = "pg_temp.vl_server_text";

// pg_get_constraintdef writes "CHECK (expression)"; the model holds the expression.
std::string CheckExpression(const std::string& definition) {
  const std::string_view text = TrimView(definition);
  if (!StartsWithText(text, "CHECK (") || !text.ends_with(")")) return std::string();
  return std::string(text.substr(7, text.size() - 8));
}

// The table as the create script names it, so that the server finds the
// one the model describes.
std::string CopyOfTable(const TVELEntity& table) {
  return std::string("CREATE TEMPORARY TABLE vl_server_text (LIKE ") + table.GetQuotedQualifiedName() + ")";
}

}  // namespace

std::string TPostgreSQLServerTexts::Ask(const std::string& key, std::initializer_list<std::string> statements) {
  if (const auto known = answers_.find(key); known != answers_.end()) return known->second;
  std::string answer;
  connection_.StartTransaction();
  try {
    // Each statement goes through the extended protocol, which takes one
    // statement only: a model's text cannot end the transaction and add
    // statements of its own.
    for (const std::string& statement : statements) {
      connection_.OpenSQL(statement);
      TDBQuery& query = *connection_.Query;
      answer = !query.Fields().empty() && !query.Eof()
                   ? query.FieldAsString(query.Fields()[0].get())
                   : std::string();
      query.Close();
    }
  } catch (const std::exception&) {
    // The server would not take the text: it is compared as written.
    answer.clear();
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  connection_.Rollback();
  answers_[key] = answer;
  return answer;
}

std::string TPostgreSQLServerTexts::TableCheck(const TVELEntity& table, const std::string& expression) {
  return CheckExpression(
      Ask("check\n" + table.GetQuotedQualifiedName() + "\n" + expression,
          {CopyOfTable(table),
           std::string("ALTER TABLE ") + kScratch + " ADD CONSTRAINT vl_server_text_check CHECK (" + expression + ")",
           std::string("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = '") + kScratch +
               "'::regclass AND conname = 'vl_server_text_check'"}));
}

std::string TPostgreSQLServerTexts::ColumnDefault(const TVELAttribute& column, const std::string& expression) {
  const TVELEntity* table = column.GetEntity();
  if (table == nullptr) return std::string();
  const std::string name = QuoteSQLName(column.GetName(), "\"", "\"");
  // nextval('s'::text) finds its sequence by name at each call, the server
  // keeps it as nextval(('s'::text)::regclass); either takes the next value
  // of one sequence, as nextval('s'::regclass) does.
  static const std::regex byName(R"(nextval\(\('((?:[^']|'')*)'::text\)::regclass\))");
  return std::regex_replace(Ask("default\n" + table->GetQuotedQualifiedName() + "\n" + column.GetName() + "\n" + expression,
             {CopyOfTable(*table),
              std::string("ALTER TABLE ") + kScratch + " ALTER COLUMN " + name + " SET DEFAULT " + expression,
              std::string("SELECT pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d JOIN pg_attribute a ON "
                          "a.attrelid = d.adrelid AND a.attnum = d.adnum WHERE d.adrelid = '") +
                  kScratch + "'::regclass AND a.attname = " + QuoteSQLString(column.GetName())}),
                            byName, "nextval('$1'::regclass)");
}

void TPostgreSQLServerTexts::NormaliseTable(TVELEntity& table) {
  // The server makes an identity or serial column refuse NULL, whatever the
  // script said of it.
  for (TVELAttribute* column : table.Attributes) {
    const TVELDataType& type = *column->DataType;
    const TSLDatatypes* list = type.GetDataTypes();
    const TDefRec* record = list != nullptr ? list->FindListName(type.DataType) : nullptr;
    if (!column->IsNotNull() && (type.AutoNumber || (record != nullptr && record->IsAutoNumber)))
      column->SetNotNull(true);
  }
  // Storage parameters as the catalogue lists them, and no WITHOUT OIDS,
  // which every table is.
  table.TableOptions = StorageParametersInServerForm(table.TableOptions);
  for (TVELIndex* index : table.Indexes) index->IndexOptions = StorageParametersInServerForm(index->IndexOptions);
  // The server names each parent of INHERITS with its schema; a parent in
  // the table's own schema (or the one it is made in, where the model names
  // none) is the same table without it.
  const std::string_view options = TrimView(table.TableOptions);
  const std::size_t open = options.find('('), close = options.find(')');
  if (!StartsWithText(options, "INHERITS") || open == std::string_view::npos || close == std::string_view::npos ||
      close < open)
    return;
  TStringList parents;
  SplitString(options.substr(open + 1, close - open - 1), parents, ",");
  std::string list;
  for (const std::string& parent : parents) {
    std::string name(TrimView(parent));
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos && name.find('"') == std::string::npos &&
        (table.Schema.empty() || SameText(name.substr(0, dot), table.Schema)))
      name.erase(0, dot + 1);
    list += (list.empty() ? "" : ", ") + name;
  }
  table.TableOptions = std::string(options.substr(0, open + 1)) + list + std::string(options.substr(close));
}

std::string TPostgreSQLServerTexts::DomainCheck(const TVELDomain& domain, const std::string& expression) {
  const std::string type = domain.DataType->GetPhysicalText();
  return CheckExpression(
      Ask("domain\n" + type + "\n" + expression,
          {std::string("CREATE DOMAIN ") + kScratch + " AS " + type + " CHECK (" + expression + ")",
           std::string("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE contypid = '") + kScratch +
               "'::regtype"}));
}

std::string TPostgreSQLServerTexts::ViewQuery(const TVELView& /*view*/, const std::string& query) {
  std::string body(TrimView(query));
  while (!body.empty() && (body.back() == ';' || std::isspace(static_cast<unsigned char>(body.back())))) body.pop_back();
  std::string answer = Ask("view\n" + body, {std::string("CREATE TEMPORARY VIEW vl_server_text AS ") + body,
                                              std::string("SELECT pg_get_viewdef('") + kScratch + "'::regclass)"});
  // pg_get_viewdef ends the query with ";", which the create template adds.
  while (!answer.empty() && (answer.back() == ';' || std::isspace(static_cast<unsigned char>(answer.back()))))
    answer.pop_back();
  return answer;
}

std::string TPostgreSQLServerTexts::GeneratedExpression(const TVELAttribute& column, const std::string& expression) {
  const TVELEntity* table = column.GetEntity();
  if (table == nullptr) return std::string();
  const std::string type = column.GetScriptDataType();
  if (TrimView(type).empty()) return std::string();
  return Ask("generated\n" + table->GetQuotedQualifiedName() + "\n" + type + "\n" + expression,
             {CopyOfTable(*table),
              std::string("ALTER TABLE ") + kScratch + " ADD COLUMN vl_server_text_generated " + type +
                  " GENERATED ALWAYS AS (" + expression + ") STORED",
              std::string("SELECT pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d JOIN pg_attribute a ON "
                          "a.attrelid = d.adrelid AND a.attnum = d.adnum WHERE d.adrelid = '") +
                  kScratch + "'::regclass AND a.attname = 'vl_server_text_generated'"});
}

std::string TPostgreSQLServerTexts::PartitionBound(const TVELEntity& /*partition*/, const TVELEntity& parent,
                                                   const std::string& bound) {
  const std::string by(TrimView(parent.ExtraProps.GetValue("ep_partitionby")));
  if (by.empty()) return std::string();
  return Ask("bound\n" + parent.GetQuotedQualifiedName() + "\n" + by + "\n" + bound,
             {std::string("CREATE TEMPORARY TABLE vl_server_text_parent (LIKE ") + parent.GetQuotedQualifiedName() +
                  ") PARTITION BY " + by,
              std::string("CREATE TEMPORARY TABLE vl_server_text PARTITION OF pg_temp.vl_server_text_parent ") + bound,
              std::string("SELECT pg_get_expr(relpartbound, oid) FROM pg_class WHERE oid = '") + kScratch +
                  "'::regclass"});
}

std::string TPostgreSQLServerTexts::PartitionKey(const TVELEntity& table, const std::string& key) {
  return Ask("partitionkey\n" + table.GetQuotedQualifiedName() + "\n" + key,
             {CopyOfTable(table) + " PARTITION BY " + key,
              std::string("SELECT pg_get_partkeydef('") + kScratch + "'::regclass)"});
}

bool TPostgreSQLServerTexts::IsNullDefault(const std::string& serverForm) const {
  // "<value>::<type>", the type one or more words, schema-qualified or in
  // quotes, with a length or precision and array brackets; the value may
  // itself be a cast in parentheses.
  static const std::regex cast(
      R"(^([\s\S]*)::\s*(?:"(?:[^"]|"")*"|[A-Za-z_][A-Za-z_0-9$]*)(?:\s*\.\s*(?:"(?:[^"]|"")*"|[A-Za-z_][A-Za-z_0-9$]*))?)"
      R"((?:\s+[A-Za-z_][A-Za-z_0-9$]*)*(?:\s*\(\s*\d+(?:\s*,\s*\d+)?\s*\))?(?:\s*\[\d*\])*\s*$)");
  std::string text(TrimView(serverForm));
  for (int casts = 0; casts < 8; ++casts) {
    while (text.size() >= 2 && text.front() == '(' && text.back() == ')')
      text = std::string(TrimView(std::string_view(text).substr(1, text.size() - 2)));
    std::smatch match;
    if (!std::regex_match(text, match, cast)) break;
    text = std::string(TrimView(match.str(1)));
  }
  return TVELServerTexts::IsNullDefault(text);
}

std::string TPostgreSQLServerTexts::IndexPredicate(const TVELIndex& index, const std::string& predicate) {
  const TVELEntity* table = index.GetEntity();
  if (table == nullptr) return std::string();
  // The index's own columns play no part in its condition; a constant one
  // takes every table, whatever its columns' types.
  return Ask("predicate\n" + table->GetQuotedQualifiedName() + "\n" + predicate,
             {CopyOfTable(*table),
              std::string("CREATE INDEX vl_server_text_idx ON ") + kScratch + " ((true)) WHERE " + predicate,
              "SELECT pg_get_expr(indpred, indrelid) FROM pg_index WHERE indexrelid = "
              "'pg_temp.vl_server_text_idx'::regclass"});
}

void TPostgreSQLServerTexts::CompleteSequence(TVELSequence& sequence) {
  // NO CYCLE is what the server does unless told, and bigint the type it
  // gives a sequence: its catalogue names neither.
  if (SameText(TrimView(sequence.Cycle), "NO CYCLE")) sequence.Cycle.clear();
  if (SameText(TrimView(sequence.IntegerType), "BIGINT")) sequence.IntegerType.clear();
  // A start of 0 outside the bounds is one the model leaves open.
  auto startOpen = [&] {
    int64_t low = 0, high = 0;
    const bool lowKnown = TryStrToInt64(sequence.MinValue, low), highKnown = TryStrToInt64(sequence.MaxValue, high);
    return sequence.Seed == 0 && ((lowKnown && low > 0) || (highKnown && high < 0));
  };
  if (!sequence.MinValue.empty() && !sequence.MaxValue.empty() && !sequence.Cache.empty() && !startOpen()) return;
  std::string create = std::string("CREATE TEMPORARY SEQUENCE vl_server_text") +
                       (sequence.IntegerType.empty() ? std::string() : " AS " + sequence.IntegerType) +
                       " INCREMENT BY " + std::to_string(sequence.Increment);
  if (!sequence.MinValue.empty()) create += " MINVALUE " + sequence.MinValue;
  if (!sequence.MaxValue.empty()) create += " MAXVALUE " + sequence.MaxValue;
  const std::string bounds =
      Ask("sequence\n" + create, {create, std::string("SELECT min_value || ' ' || max_value || ' ' || cache_size || ' ' || start_value FROM "
                                                        "pg_sequences WHERE schemaname LIKE 'pg_temp%' AND "
                                                        "sequencename = 'vl_server_text'")});
  TStringList parts;
  SplitString(bounds, parts, " ");
  if (parts.size() != 4) return;
  if (sequence.MinValue.empty()) sequence.MinValue = parts[0];
  if (sequence.MaxValue.empty()) sequence.MaxValue = parts[1];
  if (sequence.Cache.empty()) sequence.Cache = parts[2];
  int32_t start = 0;
  if (startOpen() && TryStrToInt(parts[3], start)) sequence.Seed = start;
}

std::string TPostgreSQLServerTexts::ColumnCheckName(const TVELEntity& table, const TVELAttribute& column) {
  return UnnamedConstraintName(table, static_cast<int>(TVELConstraintKind::Check), {column.GetName()});
}

std::string TPostgreSQLServerTexts::SequenceStart(const TVELSequence& sequence) {
  const std::string schema = sequence.Schema.empty() ? std::string("public") : sequence.Schema;
  return Ask("start\n" + schema + "\n" + sequence.GetName(),
             {"SELECT start_value FROM pg_sequences WHERE schemaname = " + QuoteSQLString(schema) +
              " AND sequencename = " + QuoteSQLString(sequence.GetName())});
}

namespace {

// The server's name for an object of two parts and a label: the longer part
// loses a character at a time until the name fits its 63 bytes, and a cut
// never splits a character.
std::string ServerObjectName(const std::string& first, const std::string& second, const std::string& label) {
  constexpr std::size_t kMaxName = 63;
  const std::size_t overhead = label.size() + 1 + (second.empty() ? 0 : 1);
  const std::size_t room = kMaxName > overhead ? kMaxName - overhead : 0;
  std::size_t a = first.size(), b = second.size();
  while (a + b > room) {
    if (a > b) --a;
    else --b;
  }
  auto clip = [](const std::string& text, std::size_t bytes) {
    while (bytes > 0 && bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
  };
  return clip(first, a) + (second.empty() ? std::string() : "_" + clip(second, b)) + "_" + label;
}

}  // namespace

std::string TPostgreSQLServerTexts::UnnamedConstraintName(const TVELEntity& table, int kind,
                                                           const std::vector<std::string>& columns) {
  std::string joined;
  for (const std::string& column : columns) joined += (joined.empty() ? "" : "_") + column;
  switch (static_cast<TVELConstraintKind>(kind)) {
    case TVELConstraintKind::PrimaryKey: return ServerObjectName(table.GetName(), "", "pkey");
    case TVELConstraintKind::Unique: return ServerObjectName(table.GetName(), joined, "key");
    case TVELConstraintKind::ForeignKey: return ServerObjectName(table.GetName(), joined, "fkey");
    case TVELConstraintKind::Check: return ServerObjectName(table.GetName(), joined, "check");
    default: return std::string();
  }
}

namespace {

struct TSerialKind {
  const char* Serial;
  const char* Largest;
  std::initializer_list<const char*> Names;
};

const TSerialKind* SerialKindOf(const std::string& integerType) {
  static const TSerialKind kinds[] = {{"SMALLSERIAL", "32767", {"SMALLINT", "INT2"}},
                                      {"SERIAL", "2147483647", {"INTEGER", "INT", "INT4"}},
                                      {"BIGSERIAL", "9223372036854775807", {"BIGINT", "INT8"}}};
  for (const TSerialKind& kind : kinds)
    for (const char* name : kind.Names)
      if (SameText(TrimView(integerType), name)) return &kind;
  return nullptr;
}

}  // namespace

std::string TPostgreSQLServerTexts::SerialType(const std::string& integerType) {
  const TSerialKind* kind = SerialKindOf(integerType);
  return kind == nullptr ? std::string() : kind->Serial;
}

std::string TPostgreSQLServerTexts::SerialSequenceName(const TVELEntity& table, const TVELAttribute& column) {
  return ServerObjectName(table.GetName(), column.GetName(), "seq");
}

bool TPostgreSQLServerTexts::IsSerialSequence(const TVELSequence& sequence, const std::string& integerType) {
  const TSerialKind* kind = SerialKindOf(integerType);
  if (kind == nullptr) return false;
  const std::string max(TrimView(sequence.MaxValue));
  return sequence.Increment == 1 && sequence.Seed == 1 && TrimView(sequence.MinValue) == "1" &&
         (max == kind->Largest || max == "9223372036854775807") &&
         (TrimView(sequence.Cache).empty() || TrimView(sequence.Cache) == "1") && TrimView(sequence.Cycle).empty();
}

namespace {

// The code of a routine or trigger as a create script writes it, with written
// in place of the model's code, its placeholders filled (fill calls the
// filler) and its terminator cut; whether it opens as head says, match being
// of statement.
template <class TObject, class TFill>
bool FilledStatement(const TObject& object, const std::string& written, TFill fill, const std::regex& head,
                     std::string& statement, std::smatch& match) {
  TVELDatabaseSettings* settings = object.GetDatabaseSettings();
  if (settings == nullptr) return false;
  auto& own = const_cast<TObject&>(object);
  struct TCodeKept {
    TObject& Object;
    std::string Code;
    ~TCodeKept() { Object.Code = std::move(Code); }
  } kept{own, own.Code};
  own.Code = written;
  TVELTemplateFiller filler(settings);
  statement = std::string(TrimView(fill(filler, own)));
  while (!statement.empty() && (statement.back() == ';' || std::isspace(static_cast<unsigned char>(statement.back()))))
    statement.pop_back();
  return std::regex_search(statement, match, head);
}

}  // namespace

std::string TPostgreSQLServerTexts::RoutineCode(const TVELProcedure& routine, const std::string& written) {
  // Only a statement that makes a routine is sent: the server checks its
  // body and runs none of it.
  static const std::regex head(R"(^\s*CREATE\s+(OR\s+REPLACE\s+)?(FUNCTION|PROCEDURE|AGGREGATE)\s)",
                               std::regex::icase);
  std::string statement;
  std::smatch match;
  const auto fill = [](TVELTemplateFiller& filler, TVELProcedure& own) { return filler.FillProcedure(own, "%proccode%"); };
  if (!FilledStatement(routine, written, fill, head, statement, match)) return std::string();
  const bool aggregate = SameText(match.str(2), "AGGREGATE");
  // The database's own routine is replaced inside the rolled-back
  // transaction, the model's made there.
  if (!match[1].matched)
    statement = "CREATE OR REPLACE " + statement.substr(static_cast<std::size_t>(match.position(2)));
  if (aggregate) return AggregateCode(routine, statement);
  return Ask("routine\n" + statement,
             {statement, "SELECT pg_get_functiondef(oid) FROM pg_proc WHERE xmin = pg_current_xact_id()::xid "
                         "ORDER BY oid LIMIT 1"});
}

std::string TPostgreSQLServerTexts::TriggerCode(const TVELTrigger& trigger, const std::string& written) {
  // Only a statement that makes a trigger is sent; a constraint trigger is
  // left as written.
  static const std::regex head(R"(^\s*CREATE\s+(OR\s+REPLACE\s+)?TRIGGER\s)", std::regex::icase);
  std::string statement;
  std::smatch match;
  const auto fill = [](TVELTemplateFiller& filler, TVELTrigger& own) { return filler.FillTrigger(own, "%triggercode%"); };
  if (!FilledStatement(trigger, written, fill, head, statement, match)) return std::string();
  if (!match[1].matched) {
    const std::size_t word = statement.find_first_not_of(" \t\r\n", statement.find_first_of(" \t\r\n"));
    statement = "CREATE OR REPLACE " + statement.substr(word);
  }
  return Ask("trigger\n" + statement,
             {statement, "SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE xmin = pg_current_xact_id()::xid "
                         "AND NOT tgisinternal ORDER BY oid LIMIT 1"});
}

std::string TPostgreSQLServerTexts::AggregateCode(const TVELProcedure& routine, const std::string& statement) {
  const std::string key = "aggregate\n" + statement;
  if (const auto known = answers_.find(key); known != answers_.end()) return known->second;
  auto* server = dynamic_cast<TPostgreSQLConnection*>(&connection_);
  if (server == nullptr) return std::string();
  const std::string schema = routine.Schema.empty() ? std::string("public") : routine.Schema;
  std::string answer;
  connection_.StartTransaction();
  try {
    connection_.ExecSQL(statement);
    // The import reads every aggregate of the schema; the one of the
    // routine's name is the answer where it is alone.
    TVELDataDictionary read;
    if (!connection_.DBID().empty()) read.SetTargetDBMS(connection_.DBID());
    server->RevEngAggregates(&read, schema);
    int found = 0;
    for (TVELNamedObject* object : read)
      if (auto* aggregate = dynamic_cast<TVELProcedure*>(object);
          aggregate != nullptr && SameText(aggregate->GetName(), routine.GetName())) {
        answer = aggregate->Code;
        ++found;
      }
    if (found != 1) answer.clear();
    read.Clear();
  } catch (const std::exception&) {
    answer.clear();
  }
  connection_.Rollback();
  answers_[key] = answer;
  return answer;
}
