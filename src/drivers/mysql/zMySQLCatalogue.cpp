// The MySQL side of the catalogue import: SHOW statements for tables,
// columns, indexes, keys and views, information_schema for column details,
// triggers and routines. The server's own "mysql" schema is never read: an
// ordinary user has no rights on it, and current servers keep no routine
// table there.
//
// Names go into SHOW statements between backticks (inner backticks
// doubled) and into other statements as quoted values, never as bare text.
#include <algorithm>

#include "dbaccess/zSQLParser.h"
#include "dbaccess/zSQLParserTokens.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

const char* const kCRLF = "\r\n";

TVELAttribute* FindColumn(TVELEntity* entity, std::string_view name) {
  return dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(std::string(TrimView(name))));
}

// The piece of an InnoDB table comment the user wrote: older servers add a
// free-space note and foreign-key descriptions, separated by ";".
std::string ParseTableComment(const std::string& text) {
  if (TrimView(text).empty()) return text;
  TStringList pieces;
  SplitString(text, pieces, ";");
  for (const std::string& piece : pieces) {
    const std::string upper = UpperCase(piece);
    if (upper.find("INNODB FREE") == std::string::npos && upper.find(" REFER ") == std::string::npos &&
        piece.find('`') == std::string::npos)
      return piece;
  }
  return {};
}

bool StartsWithKeyword(std::string& text, std::string_view keyword) {
  text = TrimBlanksAndBreaks(text);
  if (text.size() < keyword.size() || !SameText(std::string_view(text).substr(0, keyword.size()), keyword))
    return false;
  text = TrimBlanksAndBreaks(std::string_view(text).substr(keyword.size()));
  return true;
}

std::string FieldText(TDBQuery& query, int position) {
  const auto& fields = query.Fields();
  if (position < 0 || static_cast<std::size_t>(position) >= fields.size()) return {};
  return query.FieldAsString(fields[static_cast<std::size_t>(position)].get());
}

bool FieldIsNull(TDBQuery& query, int position) {
  const auto& fields = query.Fields();
  return position < 0 || static_cast<std::size_t>(position) >= fields.size() ||
         fields[static_cast<std::size_t>(position)]->IsNull();
}

// The display width the server shows for an integer column made without
// one: such a width is left out of the model, so that the column is
// written as it was made; any other width is the source's own.
bool IsDefaultDisplayWidth(const TVELDataType& type) {
  struct TWidths {
    const char* Type;
    const char* Signed;
    const char* Unsigned;
  };
  static const TWidths kWidths[] = {{"TINYINT", "4", "3"},   {"SMALLINT", "6", "5"}, {"MEDIUMINT", "9", "8"},
                                    {"INT", "11", "10"},     {"BIGINT", "20", "20"}};
  for (const TWidths& w : kWidths)
    if (SameText(type.DataType, w.Type)) return type.Length == (type.Unsigned || type.ZeroFill ? w.Unsigned : w.Signed);
  return false;
}

}  // namespace

std::string MySQLReadQuotedName(std::string& text) {
  text = TrimBlanksAndBreaks(text);
  if (text.empty() || text.front() != '`') return {};
  const std::size_t close = text.find('`', 1);
  std::string name = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  text = close == std::string::npos ? std::string() : text.substr(close + 1);
  return name;
}

void MySQLReadNameList(std::string& text, TStringList& list) {
  text = TrimBlanksAndBreaks(text);
  if (text.empty() || text.front() != '(') return;
  while (!text.empty() && text.front() != ')') {
    text = TrimBlanksAndBreaks(std::string_view(text).substr(1));
    list.push_back(MySQLReadQuotedName(text));
    text = TrimBlanksAndBreaks(text);
  }
  if (!text.empty()) text.erase(0, 1);
}

TVELReferentialAction MySQLReadReferentialAction(std::string& text) {
  struct TAction {
    const char* Words;
    TVELReferentialAction Code;
  };
  static const TAction kActions[] = {{"RESTRICT", TVELReferentialAction::Restrict},
                                     {"CASCADE", TVELReferentialAction::Cascade},
                                     {"SET NULL", TVELReferentialAction::SetNull},
                                     {"NO ACTION", TVELReferentialAction::Restrict},
                                     {"SET DEFAULT", TVELReferentialAction::SetDefault}};
  for (const TAction& action : kActions)
    if (StartsWithKeyword(text, action.Words)) return action.Code;
  return TVELReferentialAction::Restrict;
}

namespace {

// The end of the backtick-quoted name that opens text at `open`: the
// position past its closing backtick, or npos when it has none.
std::size_t PastQuotedName(std::string_view text, std::size_t open) {
  for (std::size_t at = open + 1; at < text.size(); ++at) {
    if (text[at] != '`') continue;
    if (at + 1 < text.size() && text[at + 1] == '`') {
      ++at;
      continue;
    }
    return at + 1;
  }
  return std::string_view::npos;
}

// The end of one clause word between CREATE and VIEW: a run up to a blank,
// where a backtick-quoted part (a definer's user or host) may hold blanks.
std::size_t PastClauseWord(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] != ' ') {
    if (text[at] == '`') {
      const std::size_t past = PastQuotedName(text, at);
      if (past == std::string_view::npos) return text.size();
      at = past;
    } else {
      ++at;
    }
  }
  return at;
}

}  // namespace

std::string MySQLViewCode(std::string code) {
  // "CREATE [ALGORITHM=a] [DEFINER=u] [SQL SECURITY s] VIEW `name` AS ...":
  // the server writes the statement on its own terms, so everything after
  // the name is its text and stays as it is, literals and line breaks
  // included. The definer goes (whoever runs the script becomes it), and
  // so do the clauses that only repeat the server's defaults.
  if (!code.starts_with("CREATE ")) return code;
  std::string head = "CREATE";
  std::size_t at = 7;
  for (;;) {
    while (at < code.size() && code[at] == ' ') ++at;
    if (code.compare(at, 5, "VIEW ") == 0) break;
    const std::size_t end = PastClauseWord(code, at);
    if (end <= at || end >= code.size()) return code;
    std::string word = code.substr(at, end - at);
    at = end;
    if (SameText(word, "SQL")) {
      // "SQL SECURITY value": three words, one clause.
      for (int part = 0; part < 2; ++part) {
        while (at < code.size() && code[at] == ' ') ++at;
        const std::size_t past = PastClauseWord(code, at);
        word += " " + code.substr(at, past - at);
        at = past;
      }
      if (SameText(word, "SQL SECURITY DEFINER")) continue;
    } else if (SameText(std::string_view(word).substr(0, 8), "DEFINER=") || SameText(word, "ALGORITHM=UNDEFINED")) {
      continue;
    }
    head += " " + word;
  }
  at += 5;
  while (at < code.size() && code[at] == ' ') ++at;
  if (at >= code.size() || code[at] != '`') return code;
  const std::size_t pastName = PastQuotedName(code, at);
  if (pastName == std::string::npos) return code;
  return head + " VIEW %viewname%" + code.substr(pastName);
}

bool TMySQLConnection::TargetWithoutInformationSchema() const {
  return !DBID().empty() && (DBID().back() == '3' || DBID().back() == '4');
}

std::string TMySQLConnection::UnreadKindsStatement() {
  if (TargetWithoutInformationSchema()) return {};
  // The routine types other than procedures and functions are MariaDB's
  // packages and package bodies.
  return "SELECT 'events', COUNT(*), SUBSTRING_INDEX(GROUP_CONCAT(EVENT_NAME ORDER BY EVENT_NAME SEPARATOR ', '), "
         "', ', 3) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() UNION ALL SELECT 'packages', "
         "COUNT(*), SUBSTRING_INDEX(GROUP_CONCAT(ROUTINE_NAME ORDER BY ROUTINE_NAME SEPARATOR ', '), ', ', 3) FROM "
         "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE NOT IN ('PROCEDURE', "
         "'FUNCTION')";
}

std::string TMySQLConnection::CurrentDatabase() {
  const auto query = OpenCatalogue("SELECT DATABASE()");
  return query->Eof() ? std::string() : FieldText(*query, 0);
}

void TMySQLConnection::RevEngTables(TVELDataDictionary* model) {
  RevEngNamedTables(model, [this](TVELEntity* entity, const std::string&) {
    ReadTableOptions(entity);
    ReadColumns(entity);
    ReadIndexes(entity);
    ReadPrimaryKey(entity);
    ReadColumnDetails(entity);
    ReadChecks(entity);
  });
}

void TMySQLConnection::ReadTableOptions(TVELEntity* entity) {
  const auto query = OpenCatalogue("show table status like " + QuoteValue(entity->GetName()));
  for (; !query->Eof(); query->Next()) {
    if (!SameText(query->FieldAsStringByName("NAME"), entity->GetName())) continue;
    if (query->DataSet->FindField("TYPE") != nullptr)
      entity->TableOptions = "TYPE = " + UpperCase(query->FieldAsStringByName("TYPE"));
    else if (query->DataSet->FindField("ENGINE") != nullptr)
      entity->TableOptions = "ENGINE = " + UpperCase(query->FieldAsStringByName("ENGINE"));
    // Without its default character set a table is made again in the
    // server's, and its text columns with it. A collation's name begins
    // with its character set's, which holds no underscore.
    if (query->DataSet->FindField("COLLATION") != nullptr) {
      const std::string collation = query->FieldAsStringByName("COLLATION");
      if (!collation.empty()) {
        const std::string options = "DEFAULT CHARSET = " + collation.substr(0, collation.find('_')) +
                                    " COLLATE = " + collation;
        entity->TableOptions = entity->TableOptions.empty() ? options : entity->TableOptions + " " + options;
      }
    }
    // Options the table was made with (ROW_FORMAT=..., MAX_ROWS=...), as
    // SHOW CREATE TABLE repeats them; the partitions are no option.
    if (query->DataSet->FindField("CREATE_OPTIONS") != nullptr) {
      TStringList options;
      SplitString(query->FieldAsStringByName("CREATE_OPTIONS"), options, " ");
      for (const std::string& option : options) {
        if (TrimView(option).empty()) continue;
        if (SameText(option, "partitioned")) {
          ReadPartitioning(entity);
          continue;
        }
        entity->TableOptions += (entity->TableOptions.empty() ? "" : " ") + UpperCase(option);
      }
    }
    try {
      entity->Comment = ParseTableComment(query->FieldAsStringByName("COMMENT"));
    } catch (const std::exception&) {
    }
    return;
  }
}

void TMySQLConnection::ReadPartitioning(TVELEntity* entity) {
  std::string clause;
  try {
    const auto query = OpenCatalogue("show create table " + QuoteName(entity->GetName()));
    if (!query->Eof()) clause = MySQLPartitionClause(FieldText(*query, 1));
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving the partitions of table \"%s\".", entity->GetName()), e);
  }
  if (clause.empty()) {
    Log(TVELMessageKind::Warning, entity,
        Fmt("Table \"%s\" is partitioned: its partitions are not imported.", entity->GetName()));
    return;
  }
  entity->ExtraProps.SetValue("ep_partitionby", clause);
}

std::string MySQLPartitionClause(std::string_view created) {
  // The clause follows the line that closes the column list (its table
  // options); MySQL wraps it in a versioned comment, MariaDB does not.
  const std::size_t close = created.find("\n)");
  if (close == std::string_view::npos) return {};
  const std::size_t lineEnd = created.find('\n', close + 1);
  if (lineEnd == std::string_view::npos) return {};
  std::string rest(TrimBlanksAndBreaks(created.substr(lineEnd + 1)));
  if (rest.starts_with("/*!")) {
    std::size_t at = 3;
    while (at < rest.size() && rest[at] >= '0' && rest[at] <= '9') ++at;
    rest = rest.ends_with("*/") ? rest.substr(at, rest.size() - at - 2) : rest.substr(at);
    rest = TrimBlanksAndBreaks(rest);
  }
  if (!SameText(std::string_view(rest).substr(0, 13), "PARTITION BY ")) return {};
  rest = TrimBlanksAndBreaks(std::string_view(rest).substr(13));
  std::string out;
  for (const char c : rest) {
    if (c == '\r') continue;
    if (c == '\n')
      out += kCRLF;
    else
      out += c;
  }
  return out;
}

void TMySQLConnection::ReadColumns(TVELEntity* entity) {
  try {
    // A default that reads a sequence names it with this database's name
    // (nextval(`db`.`s`)): made again elsewhere, it must name its own.
    const std::string database = QuoteName(CurrentDatabase()) + ".";
    const auto query = OpenCatalogue("show columns from " + QuoteName(entity->GetName()));
    for (; !query->Eof(); query->Next()) {
      auto* attribute = entity->AddChild<TVELAttribute>(true);
      try {
        attribute->SetName(TrimBlanksAndBreaks(query->FieldAsStringByName("FIELD")));
        Log(TVELMessageKind::Info, attribute,
            Fmt("Adding column \"%s.%s\".", entity->GetName(), attribute->GetName()));
        const std::string nullable = UpperCase(query->FieldAsStringByName("NULL"));
        attribute->SetNotNull(nullable.empty() || nullable.front() != 'Y');
        TDBField* defaultField = query->FieldByName("DEFAULT");
        std::string defaultText = query->FieldAsString(defaultField);
        if (defaultText.find(database) != std::string::npos && defaultText.find('\'') == std::string::npos)
          defaultText = ReplaceAllIgnoringCase(defaultText, database, "");
        attribute->SetDefaultValue(defaultText);
        if (attribute->GetDefaultValue().empty() && defaultField != nullptr && !defaultField->IsNull())
          attribute->SetDefaultValue("''");
        const std::string typeText = FieldText(*query, 1);
        ParseDataTypeText(typeText, *attribute->DataType);
        // The server keeps BOOLEAN as tinyint(1), the one width it still shows.
        if (SameText(typeText, "tinyint(1)")) {
          attribute->DataType->SetDataType("BOOLEAN");
          attribute->DataType->SetLength("0");
        }
        if (IsDefaultDisplayWidth(*attribute->DataType)) attribute->DataType->SetLength("0");
        const std::string extra = UpperCase(query->FieldAsStringByName("EXTRA"));
        if (extra.find("AUTO_INCREMENT") != std::string::npos) attribute->DataType->AutoNumber = true;
        // A generated column: its expression comes with the column details.
        if (extra.find("VIRTUAL GENERATED") != std::string::npos)
          attribute->ExtraProps.SetValue("ep_generatedkind", "VIRTUAL");
        else if (extra.find("STORED GENERATED") != std::string::npos)
          attribute->ExtraProps.SetValue("ep_generatedkind", "STORED");
        // MariaDB writes "on update current_timestamp()", MySQL
        // "on update CURRENT_TIMESTAMP", on TIMESTAMP and DATETIME columns.
        // A column with fractional seconds takes them in its ON UPDATE too,
        // or the server refuses the clause.
        if (const std::size_t at = extra.find("ON UPDATE CURRENT_TIMESTAMP"); at != std::string::npos) {
          std::string options = "ON UPDATE CURRENT_TIMESTAMP";
          const std::size_t open = at + std::string_view("ON UPDATE CURRENT_TIMESTAMP").size();
          const std::size_t close = extra.find(')', open);
          if (open < extra.size() && extra[open] == '(' && close != std::string::npos && close > open + 1 &&
              extra.substr(open + 1, close - open - 1) != "0")
            options += extra.substr(open, close - open + 1);
          attribute->SetAttributeOptions(options);
        }
        if (extra.find("INVISIBLE") != std::string::npos)
          attribute->AppendAttributeOption("INVISIBLE");
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving column \"%s.%s\".", entity->GetName(), attribute->GetName()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving columns for table \"%s\".", entity->GetName()), e);
  }
}

void TMySQLConnection::ReadIndexes(TVELEntity* entity) {
  try {
    const auto query = OpenCatalogue("show index from " + QuoteName(entity->GetName()));
    for (; !query->Eof(); query->Next()) {
      const std::string keyName = FieldText(*query, 2);
      if (UpperCase(keyName) == "PRIMARY") continue;
      TVELIndex* index = nullptr;
      int32_t sequence = 0;
      TryStrToInt(FieldText(*query, 3), sequence);
      if (sequence < 2) {
        index = entity->AddChild<TVELIndex>(true);
        try {
          index->SetNameTemplate(keyName);
          if (FieldText(*query, 1) == "0")
            index->IndexType = "UNIQUE";
          else if (FieldText(*query, 10) == "FULLTEXT" || FieldText(*query, 10) == "SPATIAL")
            index->IndexType = FieldText(*query, 10);
          // No collation (a FULLTEXT or HASH index) reads as descending.
          index->IndexSortOption = FieldIsNull(*query, 5) ? "DESC" : "";
        } catch (const std::exception& e) {
          LogImportError(Fmt("Error while retrieving index \"%s.%s\".", entity->GetName(), keyName), e);
        }
      } else {
        for (int i = 0; i < entity->Indexes.Count() && index == nullptr; ++i)
          if (SameText(entity->GetIndex(i)->GetName(), keyName)) index = entity->GetIndex(i);
        if (index == nullptr)
          Log(TVELMessageKind::Error, nullptr,
              Fmt("Error while retrieving index \"%s.%s\". Unable to find index in data dictionary.",
                  entity->GetName(), keyName));
      }
      if (index == nullptr) continue;
      // A column's own order ("D") and the length of a prefix key part
      // (Sub_part) are the column's: "(32) DESC" writes `c` (32) DESC.
      if (TVELAttribute* column = FindColumn(entity, FieldText(*query, 4))) {
        // A SPATIAL index reports the geometry's storage size as Sub_part;
        // the server takes no prefix there.
        const bool prefix = !FieldIsNull(*query, 7) && FieldText(*query, 10) != "SPATIAL";
        std::string option = prefix ? "(" + FieldText(*query, 7) + ")" : std::string();
        if (FieldText(*query, 5) == "D") option += option.empty() ? "DESC" : " DESC";
        index->AddColumn(column, {})->SortOption = option;
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving indexes for table \"%s\".", entity->GetName()), e);
  }
}

void TMySQLConnection::ReadPrimaryKey(TVELEntity* entity) {
  entity->PKConstraint->SetNameTemplate("");
  try {
    const auto query = OpenCatalogue("show index from " + QuoteName(entity->GetName()));
    if (!query->Eof())
      Log(TVELMessageKind::Info, entity, Fmt("Adding primary key constraint for \"%s\".", entity->GetName()));
    for (; !query->Eof(); query->Next()) {
      if (UpperCase(FieldText(*query, 2)) != "PRIMARY") continue;
      if (TVELAttribute* column = FindColumn(entity, FieldText(*query, 4)))
        entity->PKConstraint->GetAttributeIDs().AddAttribute(*column);
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving primary key for table \"%s\".", entity->GetName()), e);
  }
}

void TMySQLConnection::ReadColumnDetails(TVELEntity* entity) {
  if (TargetWithoutInformationSchema()) return;
  try {
    const auto query = OpenCatalogue(
        "SELECT COLUMN_NAME, CHARACTER_SET_NAME, COLLATION_NAME, COLUMN_COMMENT, COLUMN_DEFAULT, "
        "@@version AS SERVER_VERSION FROM INFORMATION_SCHEMA.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " +
        QuoteValue(entity->GetName()));
    for (; !query->Eof(); query->Next()) {
      TVELAttribute* column = FindColumn(entity, query->FieldAsStringByName("COLUMN_NAME"));
      if (column == nullptr) continue;
      column->DataType->CharacterSet = query->FieldAsStringByName("CHARACTER_SET_NAME");
      column->Collate = query->FieldAsStringByName("COLLATION_NAME");
      column->Comment = query->FieldAsStringByName("COLUMN_COMMENT");
      // SHOW COLUMNS gives a string default without its quotes; MariaDB's
      // catalogue gives it as SQL, in quotes, as the server means it.
      const std::string given = query->FieldAsStringByName("COLUMN_DEFAULT");
      if (query->FieldAsStringByName("SERVER_VERSION").find("MariaDB") != std::string::npos && given.size() >= 2 &&
          given.front() == '\'' && given.back() == '\'')
        column->SetDefaultValue(given);
    }
  } catch (const std::exception&) {
    // Details are extras: a server without them still gives the columns.
  }
  bool generated = false;
  for (int i = 0; i < entity->Attributes.Count() && !generated; ++i)
    generated = !entity->GetAttribute(i)->ExtraProps.GetValue("ep_generatedkind").empty();
  if (!generated) return;
  try {
    const auto query = OpenCatalogue(
        "SELECT COLUMN_NAME, GENERATION_EXPRESSION FROM INFORMATION_SCHEMA.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " + QuoteValue(entity->GetName()));
    for (; !query->Eof(); query->Next()) {
      TVELAttribute* column = FindColumn(entity, query->FieldAsStringByName("COLUMN_NAME"));
      if (column == nullptr || column->ExtraProps.GetValue("ep_generatedkind").empty()) continue;
      column->ExtraProps.SetValue("ep_generated", query->FieldAsStringByName("GENERATION_EXPRESSION"));
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving the expressions of the generated columns of table \"%s\".",
                       entity->GetName()), e);
  }
  for (int i = 0; i < entity->Attributes.Count(); ++i) {
    TVELAttribute* column = entity->GetAttribute(i);
    if (column->ExtraProps.GetValue("ep_generatedkind").empty() || !column->ExtraProps.GetValue("ep_generated").empty())
      continue;
    column->ExtraProps.SetValue("ep_generatedkind", "");
    Log(TVELMessageKind::Warning, column,
        Fmt("Column \"%s.%s\" is generated, but the server gives no expression: it is imported as a plain column.",
            entity->GetName(), column->GetName()));
  }
}

void TMySQLConnection::ReadChecks(TVELEntity* entity) {
  if (TargetWithoutInformationSchema() || !ImportOptionOn("RevEngCheckConstraints")) return;
  // MariaDB names its checks per table and tells a column's check (named
  // after the column) from a table's; MySQL names them per database and
  // lists them with their table in TABLE_CONSTRAINTS alone. MySQL keeps
  // the clause in one more pair of parentheses.
  const std::string table = QuoteValue(entity->GetName());
  std::unique_ptr<TDBQuery> query;
  bool levels = true;
  try {
    query = OpenCatalogue(
        "SELECT CONSTRAINT_NAME, CHECK_CLAUSE, LEVEL FROM information_schema.CHECK_CONSTRAINTS "
        "WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = " + table + " ORDER BY CONSTRAINT_NAME");
  } catch (const std::exception&) {
    levels = false;
  }
  try {
    if (!levels)
      query = OpenCatalogue(
          "SELECT cc.CONSTRAINT_NAME, cc.CHECK_CLAUSE, tc.ENFORCED FROM information_schema.TABLE_CONSTRAINTS tc "
          "JOIN information_schema.CHECK_CONSTRAINTS cc ON cc.CONSTRAINT_SCHEMA = tc.CONSTRAINT_SCHEMA "
          "AND cc.CONSTRAINT_NAME = tc.CONSTRAINT_NAME WHERE tc.TABLE_SCHEMA = DATABASE() AND tc.TABLE_NAME = " +
          table + " AND tc.CONSTRAINT_TYPE = 'CHECK' ORDER BY cc.CONSTRAINT_NAME");
    for (; !query->Eof(); query->Next()) {
      const std::string name = FieldText(*query, 0);
      const std::string clause = StripEnclosingParens(std::string(TrimView(FieldText(*query, 1))));
      TVELAttribute* column = levels && SameText(FieldText(*query, 2), "Column") ? FindColumn(entity, name) : nullptr;
      if (column != nullptr) {
        column->SetCheckConstraint(clause);
        continue;
      }
      TVELConstraint* check = entity->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
      check->SetNameTemplate(name);
      check->Value = clause;
      // MySQL 8 lists whether the check is enforced; MariaDB has no such state.
      if (!levels && SameText(FieldText(*query, 2), "NO")) {
        check->Options = kMySQLNotEnforced;
        Log(TVELMessageKind::Warning, entity, MySQLNotEnforcedWarning(entity->GetName(), name));
      }
      Log(TVELMessageKind::Info, entity, Fmt("Adding check constraint \"%s.%s\".", entity->GetName(), name));
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving check table constraints for table \"%s\".", entity->GetName()), e);
  }
}

void TMySQLConnection::RevEngRelationships(TVELDataDictionary* model) {
  try {
    TStringList tables;
    GetTableNames(tables, false);
    for (const std::string& table : tables) {
      TStringList lines;
      {
        const auto query = OpenCatalogue("show create table " + QuoteName(table));
        TDBField* field = query->Eof() ? nullptr : query->FieldByName("Create Table");
        if (field != nullptr && !field->IsNull()) lines = SplitLines(query->FieldAsString(field));
      }
      for (const std::string& raw : lines) {
        std::string text = TrimBlanksAndBreaks(raw);
        if (!StartsWithKeyword(text, "CONSTRAINT ")) continue;
        const std::string name = MySQLReadQuotedName(text);
        if (!StartsWithKeyword(text, "FOREIGN KEY")) continue;
        TStringList childColumns, parentColumns;
        MySQLReadNameList(text, childColumns);
        if (!StartsWithKeyword(text, "REFERENCES")) continue;
        const std::string parentName = MySQLReadQuotedName(text);
        MySQLReadNameList(text, parentColumns);
        TVELReferentialAction onDelete = TVELReferentialAction::Restrict, onUpdate = TVELReferentialAction::Restrict;
        // NO ACTION acts as RESTRICT but the server keeps it apart, and the
        // model has no such rule: it is kept as the key's own clause.
        std::string noAction;
        const auto readRule = [&](const char* clause, TVELReferentialAction& rule) {
          if (!StartsWithKeyword(text, clause)) return;
          std::string peek = text;
          if (StartsWithKeyword(peek, "NO ACTION")) {
            noAction += (noAction.empty() ? "" : " ") + std::string(clause) + "NO ACTION";
            rule = TVELReferentialAction::None;
          }
          const TVELReferentialAction read = MySQLReadReferentialAction(text);
          if (rule != TVELReferentialAction::None) rule = read;
        };
        readRule("ON DELETE ", onDelete);
        readRule("ON UPDATE ", onUpdate);
        if (childColumns.empty() || childColumns.size() != parentColumns.size()) continue;
        TVELEntity* parent = model->FindEntity(parentName);
        TVELEntity* child = model->FindEntity(table);
        if (parent == nullptr || child == nullptr) continue;
        TVELRelationship* relationship = model->FindRelationship(name);
        if (relationship == nullptr) {
          relationship = AddImportedRelationship(model, *parent, *child, name);
          Log(TVELMessageKind::Info, relationship, Fmt("Adding relationship \"%s\".", relationship->GetName()));
          DoObjectAdded(relationship);
        }
        try {
          relationship->DeleteAllPairs();
          relationship->DeleteRule = onDelete;
          relationship->UpdateRule = onUpdate;
          relationship->FKConstraint->Options = noAction;
          for (std::size_t i = 0; i < childColumns.size(); ++i) {
            TVELAttribute* key = FindColumn(parent, parentColumns[i]);
            TVELAttribute* foreign = FindColumn(child, childColumns[i]);
            if (key != nullptr && foreign != nullptr) relationship->AddPair(key->ID, foreign->ID);
          }
        } catch (const std::exception&) {
          // The relationship stands with the pairs it got.
        }
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving relationships.", e);
  }
}

void TMySQLConnection::RevEngViews(TVELDataDictionary* model) {
  try {
    const auto views = OpenCatalogue("show full tables");
    for (; !views->Eof(); views->Next()) {
      if (UpperCase(FieldText(*views, 1)) != "VIEW") continue;
      auto* view = model->AddObject<TVELView>(true);
      try {
        view->SetName(TrimBlanksAndBreaks(FieldText(*views, 0)));
        Log(TVELMessageKind::Info, view, Fmt("Adding view \"%s\".", view->GetName()));
        DoObjectAdded(view);
        const auto query = OpenCatalogue("SHOW CREATE VIEW " + QuoteName(view->GetName()));
        if (!query->Eof()) view->Code = MySQLViewCode(FieldText(*query, 1));
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving view \"%s\".", view->GetName()), e);
      }
    }
  } catch (const std::exception&) {
    // Without a view list there is nothing to read.
  }
}

void TMySQLConnection::RevEngSequences(TVELDataDictionary* model) {
  TStringList sequences;
  try {
    const auto tables = OpenCatalogue("show full tables");
    for (; !tables->Eof(); tables->Next())
      if (UpperCase(FieldText(*tables, 1)) == "SEQUENCE") sequences.push_back(FieldText(*tables, 0));
  } catch (const std::exception&) {
    return;  // a server without sequences lists none
  }
  // A MariaDB sequence is a table of one row that holds its settings. The
  // next value it has not handed out yet is where a copy made from the model
  // goes on counting (its start stays for the comparison to ask).
  for (const std::string& name : sequences) {
    try {
      const auto query = OpenCatalogue(
          "SELECT next_not_cached_value, minimum_value, maximum_value, start_value, increment, cache_size, "
          "cycle_option FROM " +
          QuoteName(name));
      if (query->Eof()) continue;
      auto* sequence = model->AddObject<TVELSequence>(true);
      sequence->SetName(name);
      Log(TVELMessageKind::Info, sequence, Fmt("Adding sequence \"%s\".", name));
      int32_t increment = 1;
      if (TryStrToInt(FieldText(*query, 4), increment)) sequence->Increment = increment;
      int32_t next = 0, start = 0;
      if (TryStrToInt(FieldText(*query, 0), next)) sequence->Seed = next;
      else if (TryStrToInt(FieldText(*query, 3), start)) sequence->Seed = start;
      sequence->MinValue = FieldText(*query, 1);
      sequence->MaxValue = FieldText(*query, 2);
      const std::string cache = FieldText(*query, 5);
      if (cache == "0") {
        sequence->CacheCode = "NOCACHE";
      } else {
        sequence->CacheCode = "CACHE";
        sequence->Cache = cache;
      }
      sequence->Cycle = FieldText(*query, 6) == "1" ? "CYCLE" : "NOCYCLE";
      DoObjectAdded(sequence);
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving sequence \"%s\".", name), e);
    }
  }
}

void TMySQLConnection::RevEngProcedures(TVELDataDictionary* model) {
  try {
    // information_schema lists the routines the user may see; the body of
    // each comes from SHOW CREATE, which writes the parameter list exactly.
    const auto routines = OpenCatalogue(
        "SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
        "AND ROUTINE_TYPE IN ('PROCEDURE', 'FUNCTION') ORDER BY ROUTINE_NAME");
    for (; !routines->Eof(); routines->Next()) {
      auto* procedure = model->AddObject<TVELProcedure>(true);
      try {
        procedure->SetName(TrimBlanksAndBreaks(FieldText(*routines, 0)));
        Log(TVELMessageKind::Info, procedure, Fmt("Adding procedure \"%s\".", procedure->GetName()));
        DoObjectAdded(procedure);
        const bool isProcedure = FieldText(*routines, 1) == "PROCEDURE";
        const auto query = OpenCatalogue(std::string(isProcedure ? "SHOW CREATE PROCEDURE " : "SHOW CREATE FUNCTION ") +
                                   QuoteName(procedure->GetName()));
        if (query->Eof()) continue;
        procedure->Code = MySQLRoutineCode(FieldText(*query, 2), isProcedure);
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving procedure \"%s\".", procedure->GetName()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving procedures.", e);
  }
}

void TMySQLConnection::RevEngTriggers(TVELDataDictionary* model) {
  if (TargetWithoutInformationSchema()) return;
  try {
    const auto query = OpenCatalogue(
        "SELECT TRIGGER_NAME, ACTION_TIMING, EVENT_MANIPULATION, EVENT_OBJECT_SCHEMA, EVENT_OBJECT_TABLE, "
        "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE() "
        "ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER");
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(TrimBlanksAndBreaks(query->FieldAsStringByName("EVENT_OBJECT_TABLE")));
      if (entity == nullptr) continue;
      auto* trigger = entity->AddChild<TVELTrigger>(true);
      try {
        trigger->SetName(TrimBlanksAndBreaks(query->FieldAsStringByName("TRIGGER_NAME")));
        Log(TVELMessageKind::Info, trigger, Fmt("Adding trigger \"%s.%s\".", entity->GetName(), trigger->GetName()));
        trigger->Code = MySQLTriggerCode(ShowCreateTrigger(trigger->GetName()));
        if (trigger->Code.empty())
          trigger->Code = TrimBlanksAndBreaks(
            "CREATE TRIGGER %triggername%" + std::string(kCRLF) + query->FieldAsStringByName("ACTION_TIMING") + " " +
            query->FieldAsStringByName("EVENT_MANIPULATION") + " ON " +
            QuoteName(query->FieldAsStringByName("EVENT_OBJECT_TABLE")) + kCRLF + "FOR EACH ROW" + kCRLF +
            query->FieldAsStringByName("ACTION_STATEMENT"));
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving trigger \"%s.%s\".", entity->GetName(), trigger->GetName()), e);
      }
    }
  } catch (const std::exception&) {
    // Without a trigger list there is nothing to read.
  }
}

std::string TMySQLConnection::ShowCreateTrigger(const std::string& name) {
  try {
    const auto query = OpenCatalogue("SHOW CREATE TRIGGER " + QuoteName(name));
    return query->Eof() ? std::string() : FieldText(*query, 2);
  } catch (const std::exception&) {
    return {};  // an older server: the trigger is put together from its parts
  }
}

std::string MySQLTriggerCode(std::string_view created) {
  // "CREATE [DEFINER=...] TRIGGER name ...": the statement as its author
  // wrote it, without the definer (the user who runs the script becomes
  // it). The name becomes the placeholder the generator fills, quoted as
  // the author wrote it: the server keeps the statement's text, so a name
  // written bare must be made again bare.
  const std::size_t at = FindTextFrom(" TRIGGER ", created, 1);
  if (created.empty() || at == 0 || !SameText(created.substr(0, 6), "CREATE")) return {};
  std::string rest(TrimBlanksAndBreaks(created.substr(at - 1 + 9)));
  if (!rest.empty() && rest.front() == '`') {
    const std::size_t past = PastQuotedName(rest, 0);
    if (past == std::string::npos) return {};
    rest.replace(0, past, "%triggername%");
  } else {
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\r' && rest[end] != '\n')
      ++end;
    if (end == 0 || rest.find('.') < end) return "CREATE TRIGGER " + rest;
    rest.replace(0, end, "%nonquotedsimpletriggername%");
  }
  return "CREATE TRIGGER " + rest;
}

std::string MySQLRoutineCode(std::string_view created, bool isProcedure) {
  // "CREATE [DEFINER=...] PROCEDURE `name`(params) [characteristics] body":
  // the code keeps the parameters and what follows the closing bracket,
  // with the name as the placeholder the generator fills.
  const std::string keyword = isProcedure ? " PROCEDURE " : " FUNCTION ";
  std::size_t at = FindTextFrom(keyword, created, 1);
  if (at == 0) return std::string(created);
  std::string rest(created.substr(at - 1 + keyword.size()));
  rest = TrimBlanksAndBreaks(rest);
  // Past the name: a quoted name ends at its closing backtick.
  std::size_t nameEnd = 0;
  if (!rest.empty() && rest.front() == '`') {
    nameEnd = 1;
    while (nameEnd < rest.size()) {
      if (rest[nameEnd] == '`') {
        if (nameEnd + 1 < rest.size() && rest[nameEnd + 1] == '`') {
          nameEnd += 2;
          continue;
        }
        ++nameEnd;
        break;
      }
      ++nameEnd;
    }
  } else {
    nameEnd = rest.find('(');
    if (nameEnd == std::string::npos) nameEnd = rest.size();
  }
  rest = rest.substr(nameEnd);
  // The parameter list, brackets included, stays on the first line; a body
  // that followed on the same line starts the next.
  std::size_t depth = 0, close = std::string::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '(') ++depth;
    if (rest[i] == ')' && depth > 0 && --depth == 0) {
      close = i;
      break;
    }
  }
  std::string head = isProcedure ? "CREATE PROCEDURE %procname%" : "CREATE FUNCTION %procname%";
  if (close == std::string::npos) return head + kCRLF + TrimBlanksAndBreaks(rest);
  // An empty list stays: the server's grammar wants the brackets.
  head += rest.substr(0, close + 1);
  return head + kCRLF + TrimBlanksAndBreaks(std::string_view(rest).substr(close + 1));
}
