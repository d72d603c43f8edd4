#include "drivers/mysql/zMySQLServerTexts.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zSQLParserTokens.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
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

// The DEFAULT clause's value of the column's line in SHOW CREATE TABLE, as
// the server writes it: a string literal in its quotes, an expression or a
// number as it is; "" when the line has none.
std::string DefaultClause(const std::string& createTable, const std::string& column) {
  const std::string head = "\n  " + TMySQLConnection::QuoteName(column) + " ";
  const std::size_t at = createTable.find(head);
  if (at == std::string::npos) return std::string();
  const std::size_t from = at + head.size();
  const std::size_t end = std::min(createTable.find('\n', from), createTable.size());
  const std::string line = createTable.substr(from, end - from);
  // Reads one value from i: a quoted text, or a word with its parentheses.
  const auto valueEnd = [&](std::size_t i) {
    int depth = 0;
    char quote = 0;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (quote != 0) {
        if (c == '\\') ++i;
        else if (c == quote && i + 1 < line.size() && line[i + 1] == quote) ++i;
        else if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"' || c == '`') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (depth <= 0 && (c == ' ' || c == ',')) {
        break;
      }
    }
    return i;
  };
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t next = valueEnd(i);
    if (line.compare(i, next - i, "DEFAULT") == 0) {
      std::size_t start = next;
      while (start < line.size() && line[start] == ' ') ++start;
      return line.substr(start, valueEnd(start) - start);
    }
    i = next + 1;
  }
  return std::string();
}

// The statement of a view query is only ever a query.
bool IsQuery(const std::string& text) {
  static const std::regex query(R"(^\s*(\(\s*)*(SELECT|WITH|VALUES)\b)", std::regex::icase);
  return std::regex_search(text, query);
}

// A key written without a rule takes the server's RESTRICT (which SHOW
// CREATE TABLE then leaves unsaid): the two are one rule. NO ACTION, which
// the server keeps apart, stays the key's own clause.
void KeyRulesAsTheServerKeepsThem(TVELEntity& table) {
  for (TVELConstraint* key : table.GetFKConstraints()) {
    auto* relationship = dynamic_cast<TVELRelationship*>(key->Owner);
    if (relationship == nullptr) continue;
    const std::string_view options = TrimView(key->Options);
    for (auto [rule, clause] : {std::pair{&relationship->DeleteRule, "ON DELETE NO ACTION"},
                                std::pair{&relationship->UpdateRule, "ON UPDATE NO ACTION"}})
      if (*rule == TVELReferentialAction::None && FindTextFrom(clause, std::string(options), 1) == 0)
        *rule = TVELReferentialAction::Restrict;
  }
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
  // Read back as SHOW CREATE TABLE writes it, which is how the catalogue
  // import reads a default: a string keeps its quotes (SHOW COLUMNS would
  // give it without, as if it were a word of SQL).
  const std::string reading = std::string("SHOW CREATE TABLE ") + kScratchTable;
  // A literal is taken as it is; an expression only in parentheses.
  std::string answer = DefaultClause(
      AskOnCopy(key, *table,
                {std::string("ALTER TABLE ") + kScratchTable + " ALTER COLUMN " + name + " SET DEFAULT " + expression},
                reading, 1),
      column.GetName());
  if (answer.empty())
    answer = DefaultClause(AskOnCopy(key + "\n()", *table,
                                     {std::string("ALTER TABLE ") + kScratchTable + " ALTER COLUMN " + name +
                                      " SET DEFAULT (" + expression + ")"},
                                     reading, 1),
                           column.GetName());
  // DEFAULT NULL is the server's way of writing no default.
  return SameText(answer, "NULL") ? std::string() : answer;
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

std::string TMySQLServerTexts::DefaultCollation(const std::string& charset) {
  const std::string key = LowerCase(charset);
  if (key.empty()) return std::string();
  if (const auto known = defaultCollations_.find(key); known != defaultCollations_.end()) return known->second;
  std::string answer;
  try {
    connection_.OpenSQL("SELECT DEFAULT_COLLATE_NAME FROM information_schema.CHARACTER_SETS WHERE CHARACTER_SET_NAME = " +
                        TMySQLConnection::QuoteValue(key));
    TDBQuery& query = *connection_.Query;
    if (!query.Eof() && !query.Fields().empty()) answer = LowerCase(query.FieldAsString(query.Fields()[0].get()));
    query.Close();
  } catch (const std::exception&) {
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  defaultCollations_[key] = answer;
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

namespace {

// A character set or collation as the server names it: utf8 is utf8mb3.
std::string ServerCharsetName(std::string name) {
  name = LowerCase(name);
  if (name == "utf8") return "utf8mb3";
  if (name.starts_with("utf8_")) return "utf8mb3" + name.substr(4);
  return name;
}

std::string Unquoted(std::string value) {
  if (value.size() >= 2 && (value.front() == '`' || value.front() == '\'' || value.front() == '"') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// Table options as "KEY=value" words in the order of their keys, whatever
// the spelling (DEFAULT, CHARACTER SET or CHARSET, "=", quotes); a
// collation names its character set.
std::map<std::string, std::string> ReadTableOptions(const std::string& text) {
  std::map<std::string, std::string> options;
  static const std::regex option(
      R"((?:DEFAULT\s+)?(CHARACTER\s+SET|CHARSET|COLLATE|ENGINE|TYPE|[A-Z_]+)\s*(?:=\s*|\s+)(`[^`]*`|'[^']*'|"[^"]*"|[^\s=]+))",
      std::regex::icase);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    std::string key = UpperCase((*it)[1].str());
    if (key.starts_with("CHARACTER")) key = "CHARSET";
    if (key == "TYPE") key = "ENGINE";
    std::string value = Unquoted((*it)[2].str());
    if (key == "CHARSET" || key == "COLLATE")
      value = ServerCharsetName(value);
    else
      value = UpperCase(value);
    options[key] = value;
  }
  if (options.count("CHARSET") == 0 && options.count("COLLATE") != 0)
    options["CHARSET"] = options["COLLATE"].substr(0, options["COLLATE"].find('_'));
  return options;
}

// Integer types whose width in parentheses is only how a client shows them.
bool IsIntegerType(const std::string& type) {
  for (const char* name : {"TINYINT", "SMALLINT", "MEDIUMINT", "INT", "INTEGER", "BIGINT"})
    if (SameText(TrimView(type), name)) return true;
  return false;
}

// A word of a trigger's header (upper-cased), a quoted name or text (as
// "`"), or one other character; with where it starts and ends.
struct THeaderWord {
  std::string Text;
  std::size_t From = 0, To = 0;
};

// The header's words up to its ON, comments left out.
std::vector<THeaderWord> HeaderWords(std::string_view code) {
  std::vector<THeaderWord> words;
  const auto wordChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '%' || (c & 0x80) != 0;
  };
  for (std::size_t i = 0; i < code.size() && words.size() < 32;) {
    const char c = code[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (code.compare(i, 2, "--") == 0 || c == '#') {
      i = std::min(code.find('\n', i), code.size());
    } else if (code.compare(i, 2, "/*") == 0) {
      const std::size_t end = code.find("*/", i + 2);
      i = end == std::string_view::npos ? code.size() : end + 2;
    } else if (c == '`' || c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < code.size() && (code[end] != c || (end + 1 < code.size() && code[end + 1] == c)))
        end += code[end] == c ? 2 : 1;
      end = std::min(end + 1, code.size());
      words.push_back({"`", i, end});
      i = end;
    } else if (wordChar(c)) {
      std::size_t end = i;
      while (end < code.size() && wordChar(code[end])) ++end;
      words.push_back({UpperCase(std::string(code.substr(i, end - i))), i, end});
      if (words.back().Text == "ON") break;
      i = end;
    } else {
      words.push_back({std::string(1, c), i, i + 1});
      ++i;
    }
  }
  return words;
}

// The index of the word after TRIGGER [IF NOT EXISTS], where the name
// starts; words.size() where there is none.
std::size_t TriggerNameAt(const std::vector<THeaderWord>& words) {
  std::size_t at = 0;
  while (at < words.size() && words[at].Text != "TRIGGER") ++at;
  if (at + 3 < words.size() && words[at + 1].Text == "IF" && words[at + 2].Text == "NOT" &&
      words[at + 3].Text == "EXISTS")
    at += 3;
  return std::min(at + 1, words.size());
}

// Where a trigger stands in the order the server lists a table's triggers:
// by event (INSERT, UPDATE, DELETE), then BEFORE ahead of AFTER. Triggers of
// one event and moment fire in their list's order; those of different ones
// have no order between them. A header that does not read so ranks last.
int FiringRank(const std::string& code) {
  const std::vector<THeaderWord> words = HeaderWords(code);
  // Past the name, qualified or not.
  std::size_t at = TriggerNameAt(words) + 1;
  while (at + 1 < words.size() && words[at].Text == ".") at += 2;
  if (at + 1 >= words.size()) return 6;
  const int moment = words[at].Text == "BEFORE" ? 0 : words[at].Text == "AFTER" ? 1 : -1;
  const std::string& event = words[at + 1].Text;
  const int kind = event == "INSERT" ? 0 : event == "UPDATE" ? 1 : event == "DELETE" ? 2 : -1;
  return moment < 0 || kind < 0 ? 6 : kind * 2 + moment;
}

// The table's triggers in the order the server lists them, each moment's
// in their own order (a stable sort: a real change of firing order shows).
void OrderTriggersAsListed(TVELEntity& table) {
  std::vector<std::pair<int, TVELTrigger*>> ranked;
  for (TVELTrigger* trigger : table.Triggers) ranked.emplace_back(FiringRank(trigger->Code), trigger);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < static_cast<int>(ranked.size()); ++i)
    table.Triggers.Move(table.Triggers.IndexOf(ranked[static_cast<std::size_t>(i)].second), i);
}

}  // namespace

void TMySQLServerTexts::NormaliseTable(TVELEntity& table) {
  OrderTriggersAsListed(table);
  KeyRulesAsTheServerKeepsThem(table);
  ReadDefaults();
  std::map<std::string, std::string> options = ReadTableOptions(table.TableOptions);
  // The table's own character set and collation are its columns' default.
  const std::string charset = options.count("CHARSET") != 0 ? options["CHARSET"] : ServerCharsetName(charset_);
  const std::string collation = options.count("COLLATE") != 0   ? options["COLLATE"]
                                : options.count("CHARSET") != 0 ? DefaultCollation(charset)
                                                                : ServerCharsetName(collation_);
  for (TVELAttribute* column : table.Attributes) {
    // What the server keeps: a collation names its character set; a
    // character set without a collation takes that set's default
    // collation, a column without either the table's. Each is written
    // only where it is not what the column would take anyway.
    std::string columnCharset = ServerCharsetName(std::string(TrimView(column->DataType->CharacterSet)));
    std::string columnCollation = ServerCharsetName(std::string(TrimView(column->Collate)));
    if (columnCharset.empty() && !columnCollation.empty())
      columnCharset = columnCollation.substr(0, columnCollation.find('_'));
    if (columnCollation.empty() && !columnCharset.empty()) columnCollation = DefaultCollation(columnCharset);
    const bool ownSet = !columnCharset.empty() && !SameText(columnCharset, charset);
    const std::string usual = ownSet ? DefaultCollation(columnCharset) : collation;
    if (!columnCollation.empty() && SameText(columnCollation, usual)) columnCollation.clear();
    if (!TrimView(column->DataType->CharacterSet).empty() || !TrimView(column->Collate).empty()) {
      column->DataType->CharacterSet = ownSet ? columnCharset : std::string();
      column->Collate = columnCollation;
    }
    // The server keeps BOOLEAN as tinyint(1): the two are one type.
    if (SameText(column->DataType->DataType, "TINYINT") && TrimView(column->DataType->Length) == "1" &&
        !column->DataType->ZeroFill && !column->DataType->Unsigned) {
      column->DataType->SetDataType("BOOLEAN");
      column->DataType->SetLength("0");
    }
    if (IsIntegerType(column->DataType->DataType) && !column->DataType->ZeroFill) column->DataType->SetLength("0");
  }
  if (SameText(options["ENGINE"], engine_)) options.erase("ENGINE");
  if (SameText(options["CHARSET"], ServerCharsetName(charset_)) &&
      (options.count("COLLATE") == 0 || SameText(options["COLLATE"], ServerCharsetName(collation_)))) {
    options.erase("CHARSET");
    options.erase("COLLATE");
  }
  std::string joined;
  for (const auto& [key, value] : options)
    if (!value.empty()) joined += (joined.empty() ? "" : " ") + key + "=" + value;
  table.TableOptions = joined;
}

namespace {

// The n of a name "<table>_ibfk_<n>", 0 for any other name.
int GivenKeyNumber(const TVELEntity& table, const std::string& name) {
  const std::string head = table.GetName() + "_ibfk_";
  if (name.size() <= head.size() || !name.starts_with(head)) return 0;
  int32_t n = 0;
  return TryStrToInt(name.substr(head.size()), n) && n > 0 ? n : 0;
}

}  // namespace

std::string TMySQLServerTexts::UnnamedConstraintName(const TVELEntity& table, int kind,
                                                     const std::vector<std::string>& /*columns*/) {
  if (kind != static_cast<int>(TVELConstraintKind::ForeignKey)) return std::string();
  int highest = 0;
  for (const TVELConstraint* key : const_cast<TVELEntity&>(table).GetFKConstraints())
    highest = std::max(highest, GivenKeyNumber(table, key->GetName()));
  return table.GetName() + "_ibfk_" + std::to_string(highest + 1);
}

bool TMySQLServerTexts::IsGivenKeyName(const TVELEntity& table, const std::string& name) const {
  if (GivenKeyNumber(table, name) != 0) return true;
  // A name the server gave the key under the table's former name: a model
  // whose table was renamed keeps it until the rename reaches the server,
  // which renames the key with the table and keeps the key's index.
  const std::size_t at = name.rfind("_ibfk_");
  if (at == 0 || at == std::string::npos) return false;
  const std::string number = name.substr(at + 6);
  return !number.empty() && number.front() != '0' && number.find_first_not_of("0123456789") == std::string::npos;
}

std::string TMySQLServerTexts::TriggerCode(const TVELTrigger& /*trigger*/, const std::string& code) {
  // The server keeps the statement from the trigger's name on, as written,
  // and writes what comes before it anew (its definer is kept apart, and
  // the catalogue import does not read it): CREATE, OR REPLACE, DEFINER =
  // user, comments and blanks before the name are not the trigger's text.
  const std::vector<THeaderWord> words = HeaderWords(code);
  if (words.empty() || words.front().Text != "CREATE") return std::string();
  std::size_t at = 1;
  while (at < words.size() && words[at].Text != "TRIGGER") {
    const std::string& word = words[at].Text;
    if (word == "OR" || word == "REPLACE") {
      ++at;
    } else if (word == "DEFINER" && at + 2 < words.size() && words[at + 1].Text == "=") {
      // A user is written without blanks: `name`@`host`, 'name'@'%', CURRENT_USER[()].
      at += 2;
      while (at + 1 < words.size() && words[at + 1].From == words[at].To) ++at;
      ++at;
    } else {
      return std::string();
    }
  }
  const std::size_t nameAt = TriggerNameAt(words);
  if (at >= words.size() || nameAt >= words.size() || nameAt != at + 1) return std::string();
  return "CREATE TRIGGER " + code.substr(words[nameAt].From);
}

void TMySQLServerTexts::CompleteSequence(TVELSequence& sequence) {
  // The defaults of MariaDB's CREATE SEQUENCE: bounds one inside the range
  // of BIGINT on the side it counts from, a cache of 1000, no cycle.
  const bool down = sequence.Increment < 0;
  auto open = [](const std::string& bound, std::string_view word) {
    const std::string_view text = TrimView(bound);
    return text.empty() || SameText(text, std::string("NO") + std::string(word)) ||
           SameText(text, std::string("NO ") + std::string(word));
  };
  if (open(sequence.MinValue, "MINVALUE")) sequence.MinValue = down ? "-9223372036854775807" : "1";
  if (open(sequence.MaxValue, "MAXVALUE")) sequence.MaxValue = down ? "-1" : "9223372036854775806";
  const std::string cycle(TrimView(sequence.Cycle));
  sequence.Cycle = SameText(cycle, "CYCLE") ? "CYCLE" : "";
  if (sequence.CacheCode.empty() && TrimView(sequence.Cache).empty()) {
    sequence.CacheCode = "CACHE";
    sequence.Cache = "1000";
  }
  if (SameText(sequence.CacheCode, "NOCACHE") || TrimView(sequence.Cache) == "0") {
    sequence.CacheCode = "NOCACHE";
    sequence.Cache.clear();
  } else {
    sequence.CacheCode = "CACHE";
  }
}

std::string TMySQLServerTexts::SequenceStart(const TVELSequence& sequence) {
  const std::string key = "start\n" + sequence.GetName();
  if (const auto known = answers_.find(key); known != answers_.end()) return known->second;
  std::string answer;
  try {
    connection_.OpenSQL("SELECT start_value FROM " + TMySQLConnection::QuoteName(sequence.GetName()));
    TDBQuery& query = *connection_.Query;
    if (!query.Eof() && !query.Fields().empty()) answer = query.FieldAsString(query.Fields()[0].get());
    query.Close();
  } catch (const std::exception&) {
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  answers_[key] = answer;
  return answer;
}
