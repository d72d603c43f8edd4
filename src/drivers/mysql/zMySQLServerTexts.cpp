#include "drivers/mysql/zMySQLServerTexts.h"

#include <cctype>
#include <regex>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zSQLParserTokens.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zView.h"
#include "utils/zStringUtils.h"

namespace {

constexpr const char* kScratchTable = "vl_server_text";

std::string WithoutTrailingSemicolons(std::string text) {
  while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back())))) text.pop_back();
  return std::string(TrimView(text));
}

// "CONSTRAINT `vl_server_text_check` CHECK (clause)" of SHOW CREATE TABLE:
// the clause as the catalogue import reads it, without its parentheses.
std::string CheckClause(const std::string& createTable) {
  const std::string head = std::string("CONSTRAINT `") + kScratchTable + "_check` CHECK ";
  const std::size_t at = createTable.find(head);
  if (at == std::string::npos) return std::string();
  std::size_t end = createTable.find('\n', at);
  std::string clause = createTable.substr(at + head.size(), end == std::string::npos ? end : end - at - head.size());
  clause = std::string(TrimView(clause));
  if (!clause.empty() && clause.back() == ',') clause.pop_back();
  return StripEnclosingParens(std::string(TrimView(clause)));
}

// The statement of a view query is only ever a query.
bool IsQuery(const std::string& text) {
  static const std::regex query(R"(^\s*(\(\s*)*(SELECT|WITH|VALUES)\b)", std::regex::icase);
  return std::regex_search(text, query);
}

// Removes "<option> [=] value" from the table's options where value is the
// server's default; the option word may follow DEFAULT.
std::string WithoutOption(const std::string& options, const std::string& words, const std::string& value) {
  if (value.empty()) return options;
  std::string escaped;
  for (char c : value) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') escaped += '\\';
    escaped += c;
  }
  const std::regex option("(^|\\s)(DEFAULT\\s+)?(" + words + ")\\s*=?\\s*" + escaped + "(?=\\s|$)", std::regex::icase);
  return std::regex_replace(options, option, " ");
}

}  // namespace

std::string TMySQLServerTexts::AskOnCopy(const std::string& key, const TVELEntity& table,
                                         const std::vector<std::string>& statements, const std::string& reading,
                                         int field) {
  if (const auto known = answers_.find(key); known != answers_.end()) return known->second;
  std::string answer;
  const std::string drop = std::string("DROP TEMPORARY TABLE IF EXISTS ") + kScratchTable;
  try {
    // The session's client takes one statement a query: a model's text
    // cannot close the statement and add one of its own.
    connection_.ExecSQL(drop);
    connection_.ExecSQL(std::string("CREATE TEMPORARY TABLE ") + kScratchTable + " LIKE " +
                        TMySQLConnection::QuoteName(table.GetName()));
    for (const std::string& statement : statements) connection_.ExecSQL(statement);
    connection_.OpenSQL(reading);
    TDBQuery& query = *connection_.Query;
    if (static_cast<int>(query.Fields().size()) > field && !query.Eof())
      answer = query.FieldAsString(query.Fields()[static_cast<std::size_t>(field)].get());
    query.Close();
  } catch (const std::exception&) {
    // The server would not take the text: it is compared as written.
    answer.clear();
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  try {
    connection_.ExecSQL(drop);
  } catch (const std::exception&) {
  }
  answers_[key] = answer;
  return answer;
}

std::string TMySQLServerTexts::TableCheck(const TVELEntity& table, const std::string& expression) {
  return CheckClause(AskOnCopy("check\n" + table.GetName() + "\n" + expression, table,
                               {std::string("ALTER TABLE ") + kScratchTable + " ADD CONSTRAINT " + kScratchTable +
                                "_check CHECK (" + expression + ")"},
                               std::string("SHOW CREATE TABLE ") + kScratchTable, 1));
}

std::string TMySQLServerTexts::ColumnDefault(const TVELAttribute& column, const std::string& expression) {
  const TVELEntity* table = column.GetEntity();
  if (table == nullptr) return std::string();
  const std::string name = TMySQLConnection::QuoteName(column.GetName());
  const std::string key = "default\n" + table->GetName() + "\n" + column.GetName() + "\n" + expression;
  const std::string reading = std::string("SHOW COLUMNS FROM ") + kScratchTable + " LIKE " +
                              TMySQLConnection::QuoteValue(column.GetName());
  // A literal is taken as it is; an expression only in parentheses.
  std::string answer = AskOnCopy(key, *table,
                                 {std::string("ALTER TABLE ") + kScratchTable + " ALTER COLUMN " + name + " SET DEFAULT " +
                                  expression},
                                 reading, 4);
  if (answer.empty())
    answer = AskOnCopy(key + "\n()", *table,
                       {std::string("ALTER TABLE ") + kScratchTable + " ALTER COLUMN " + name + " SET DEFAULT (" +
                        expression + ")"},
                       reading, 4);
  return answer;
}

std::string TMySQLServerTexts::ViewQuery(const TVELView& /*view*/, const std::string& query) {
  const std::string body = WithoutTrailingSemicolons(query);
  if (!IsQuery(body)) return std::string();
  const std::string key = "view\n" + body;
  if (const auto known = answers_.find(key); known != answers_.end()) return known->second;
  std::string answer;
  // EXPLAIN runs no query, but the optimiser may call a function of the
  // query to fold a constant: what it changes goes with the rollback.
  connection_.StartTransaction();
  try {
    connection_.OpenSQL("EXPLAIN EXTENDED " + body);
    connection_.Query->Close();
    connection_.OpenSQL("SHOW WARNINGS");
    TDBQuery& rows = *connection_.Query;
    for (; !rows.Eof(); rows.Next())
      if (rows.FieldAsStringByName("Code") == "1003") answer = rows.FieldAsStringByName("Message");
    rows.Close();
  } catch (const std::exception&) {
    answer.clear();
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  try {
    connection_.Rollback();
  } catch (const std::exception&) {
  }
  // MySQL opens the text with the query block's number.
  if (answer.starts_with("/* select#")) {
    const std::size_t end = answer.find("*/");
    answer = end == std::string::npos ? std::string() : std::string(TrimView(answer.substr(end + 2)));
  }
  answers_[key] = answer;
  return answer;
}

void TMySQLServerTexts::ReadDefaults() {
  if (defaultsRead_) return;
  defaultsRead_ = true;
  try {
    connection_.OpenSQL("SELECT @@default_storage_engine, @@character_set_database, @@collation_database");
    TDBQuery& query = *connection_.Query;
    if (!query.Eof() && query.Fields().size() >= 3) {
      engine_ = query.FieldAsString(query.Fields()[0].get());
      charset_ = query.FieldAsString(query.Fields()[1].get());
      collation_ = query.FieldAsString(query.Fields()[2].get());
    }
    query.Close();
  } catch (const std::exception&) {
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
}

void TMySQLServerTexts::NormaliseTable(TVELEntity& table) {
  ReadDefaults();
  // A table's own character set and collation are its columns' default.
  std::string charset = charset_, collation = collation_;
  static const std::regex ownCharset(R"((?:CHARSET|CHARACTER\s+SET)\s*=?\s*(\w+))", std::regex::icase);
  static const std::regex ownCollation(R"(COLLATE\s*=?\s*(\w+))", std::regex::icase);
  std::smatch match;
  if (std::regex_search(table.TableOptions, match, ownCharset)) charset = match.str(1);
  if (std::regex_search(table.TableOptions, match, ownCollation)) collation = match.str(1);
  for (TVELAttribute* column : table.Attributes) {
    if (SameText(column->DataType->CharacterSet, charset)) column->DataType->CharacterSet.clear();
    if (SameText(column->Collate, collation)) column->Collate.clear();
  }
  std::string options = WithoutOption(table.TableOptions, "ENGINE|TYPE", engine_);
  options = WithoutOption(options, "CHARSET|CHARACTER\\s+SET", charset_);
  options = WithoutOption(options, "COLLATE", collation_);
  TStringList words;
  SplitString(options, words, " ");
  std::string joined;
  for (const std::string& word : words)
    if (!TrimView(word).empty()) joined += (joined.empty() ? "" : " ") + std::string(TrimView(word));
  table.TableOptions = joined;
}
