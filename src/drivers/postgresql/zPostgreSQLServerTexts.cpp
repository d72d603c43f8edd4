#include "drivers/postgresql/zPostgreSQLServerTexts.h"

#include <cctype>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "utils/zFormat.h"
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
  return Ask("default\n" + table->GetQuotedQualifiedName() + "\n" + column.GetName() + "\n" + expression,
             {CopyOfTable(*table),
              std::string("ALTER TABLE ") + kScratch + " ALTER COLUMN " + name + " SET DEFAULT " + expression,
              std::string("SELECT pg_get_expr(d.adbin, d.adrelid) FROM pg_attrdef d JOIN pg_attribute a ON "
                          "a.attrelid = d.adrelid AND a.attnum = d.adnum WHERE d.adrelid = '") +
                  kScratch + "'::regclass AND a.attname = " + QuoteSQLString(column.GetName())});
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

void TPostgreSQLServerTexts::CompleteSequence(TVELSequence& sequence) {
  if (!sequence.MinValue.empty() && !sequence.MaxValue.empty() && !sequence.Cache.empty()) return;
  std::string create = std::string("CREATE TEMPORARY SEQUENCE vl_server_text") +
                       (sequence.IntegerType.empty() ? std::string() : " AS " + sequence.IntegerType) +
                       " INCREMENT BY " + std::to_string(sequence.Increment);
  if (!sequence.MinValue.empty()) create += " MINVALUE " + sequence.MinValue;
  if (!sequence.MaxValue.empty()) create += " MAXVALUE " + sequence.MaxValue;
  const std::string bounds =
      Ask("sequence\n" + create, {create, std::string("SELECT min_value || ' ' || max_value || ' ' || cache_size FROM "
                                                        "pg_sequences WHERE schemaname LIKE 'pg_temp%' AND "
                                                        "sequencename = 'vl_server_text'")});
  TStringList parts;
  SplitString(bounds, parts, " ");
  if (parts.size() != 3) return;
  if (sequence.MinValue.empty()) sequence.MinValue = parts[0];
  if (sequence.MaxValue.empty()) sequence.MaxValue = parts[1];
  if (sequence.Cache.empty()) sequence.Cache = parts[2];
}

std::string TPostgreSQLServerTexts::ColumnCheckName(const TVELEntity& table, const TVELAttribute& column) {
  return table.GetName() + "_" + column.GetName() + "_check";
}

std::string TPostgreSQLServerTexts::SequenceStart(const TVELSequence& sequence) {
  const std::string schema = sequence.Schema.empty() ? std::string("public") : sequence.Schema;
  return Ask("start\n" + schema + "\n" + sequence.GetName(),
             {"SELECT start_value FROM pg_sequences WHERE schemaname = " + QuoteSQLString(schema) +
              " AND sequencename = " + QuoteSQLString(sequence.GetName())});
}
