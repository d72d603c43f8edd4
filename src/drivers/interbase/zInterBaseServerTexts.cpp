/*
 * Turns a model's triggers, views, names and column types into the form the catalogue import would
 * read back from the server. Triggers are handled as text alone: the header is cut into words,
 * checked step by step and written again in one fixed order, with the body copied as it stands.
 * Views are made on the live connection in a transaction that is rolled back, and the database's
 * character set is asked from the catalogue; both answers are kept in the object, so a repeated
 * question costs no second trip. An empty string from the trigger and view methods means that no
 * server form could be given.
 */
#include "drivers/interbase/zInterBaseServerTexts.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zStringUtils.h"

namespace {

// The percent sign keeps a placeholder such as %triggername% one word, and bytes from 0x80 up keep
// a UTF-8 name whole.
bool IsHeaderWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '%' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The words of a trigger's header, bare ones in upper case and quoted names
// with their quotes, comments passed over; answers where the body opens (its
// word AS), or npos when the code has none.
std::size_t TriggerHeaderWords(std::string_view code, std::vector<std::string>& words) {
  // The position returned indexes the original text, so the caller can copy the body with its own
  // case and comments although the header words are folded.
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    const char next = i + 1 < code.size() ? code[i + 1] : '\0';
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && next == '-') {
      const std::size_t end = code.find('\n', i);
      i = end == std::string_view::npos ? code.size() : end + 1;
    } else if (c == '/' && next == '*') {
      const std::size_t end = code.find("*/", i + 2);
      i = end == std::string_view::npos ? code.size() : end + 2;
    } else if (c == '"') {
      std::size_t end = i + 1;
      // A doubled quote is part of the name and is stepped over as a pair: in "a""b" the scan
      // passes the two inner quotes together and stops at the last one, giving one word. A quote
      // that never closes ends the whole scan with npos.
      while (end < code.size() && !(code[end] == '"' && (end + 1 >= code.size() || code[end + 1] != '"')))
        end += code[end] == '"' ? 2 : 1;
      if (end >= code.size()) return std::string_view::npos;
      words.emplace_back(code.substr(i, end + 1 - i));
      i = end + 1;
    } else if (IsHeaderWordCharacter(c)) {
      std::size_t end = i;
      while (end < code.size() && IsHeaderWordCharacter(code[end])) ++end;
      std::string word = UpperCase(code.substr(i, end - i));
      // Only a bare AS opens the body; a quoted "AS" was taken above with its quotes and cannot
      // match here.
      if (word == "AS") return i;
      words.push_back(std::move(word));
      i = end;
    } else {
      // Any other character becomes a word of its own, so that unexpected punctuation makes the
      // header check fail instead of vanishing.
      words.emplace_back(1, c);
      ++i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string InterBaseTriggerServerForm(std::string_view code, const std::string& table) {
  std::vector<std::string> words;
  const std::size_t body = TriggerHeaderWords(code, words);
  if (body == std::string_view::npos) return std::string();
  std::size_t at = 0;
  // Moves on only when the word matches, so an optional word that is absent leaves the position
  // where it was.
  auto take = [&](std::string_view word) {
    if (at < words.size() && words[at] == word) {
      ++at;
      return true;
    }
    return false;
  };
  if (take("RECREATE")) {
  } else if (take("CREATE")) {
    // CREATE OR must go on with ALTER. CREATE, CREATE OR ALTER and RECREATE all end as a plain
    // CREATE TRIGGER in the result.
    if (take("OR") && !take("ALTER")) return std::string();
  } else {
    return std::string();
  }
  if (!take("TRIGGER") || at >= words.size()) return std::string();
  ++at;  // the trigger's own name, which the statement fills in
  bool forTable = false;
  if (take("FOR")) {
    if (at >= words.size()) return std::string();
    // The table as the code writes it is skipped, since the result names it from the parameter.
    ++at;
    forTable = true;
  }
  bool inactive = false;
  if (take("INACTIVE"))
    inactive = true;
  else
    take("ACTIVE");
  std::string timing;
  // This also turns away database triggers such as ON CONNECT, whose header has no BEFORE or
  // AFTER.
  if (at >= words.size() || (words[at] != "BEFORE" && words[at] != "AFTER")) return std::string();
  timing = words[at++];
  // One event is required and each further one needs OR before it: BEFORE INSERT OR UPDATE goes
  // round twice, then leaves at the missing OR.
  for (bool first = true;; first = false) {
    if (!first && !take("OR")) break;
    if (at >= words.size() || (words[at] != "INSERT" && words[at] != "UPDATE" && words[at] != "DELETE"))
      return std::string();
    timing += (first ? " " : " OR ") + words[at++];
  }
  std::string position;
  if (take("POSITION")) {
    if (at >= words.size()) return std::string();
    if (words[at] != "0") position = " POSITION " + words[at];
    ++at;
  }
  // The standard's form names its table last.
  if (!forTable) {
    if (!take("ON") || at >= words.size()) return std::string();
    ++at;
  }
  // Every header word must be accounted for; a clause not handled above gives an empty answer
  // rather than being dropped silently.
  if (at != words.size()) return std::string();
  // For table ORDERS, "create or alter trigger T for orders active before insert position 0 as
  // begin end" becomes CREATE TRIGGER %triggername% FOR ORDERS, then BEFORE INSERT, then "as begin
  // end", each on its own line.
  return "CREATE TRIGGER %triggername% FOR " + InterBaseStatementName(table) + "\r\n" +
         (inactive ? "INACTIVE " : "") + timing + position + "\r\n" + std::string(code.substr(body));
}

std::string TInterBaseServerTexts::TableCheck(const TVELEntity& /*table*/, const std::string& expression) {
  return TrimBlanksAndBreaks(expression);
}

// The table's name comes from the trigger's owner in the model; without an owner there is no
// answer.
std::string TInterBaseServerTexts::TriggerCode(const TVELTrigger& trigger, const std::string& code) {
  const auto* table = trigger.Owner != nullptr ? trigger.Owner->AsNamedObject() : nullptr;
  if (table == nullptr) return std::string();
  return InterBaseTriggerServerForm(code, table->GetName());
}

std::string TInterBaseServerTexts::ViewCode(const TVELView& /*view*/, const std::string& code) {
  const auto [head, query] = SplitViewCode(code);
  if (query.empty()) return std::string();
  // Closing semicolons and blanks go first, so that any semicolon still found marks a text that
  // may hold several statements. The test does not look at quotes: one inside a literal also gives
  // an empty answer.
  std::string body = query;
  while (!body.empty() && (body.back() == ';' || std::isspace(static_cast<unsigned char>(body.back())))) body.pop_back();
  // One statement only: the connection would split a text that sets the
  // client's terminator into statements of its own.
  if (body.empty() || body.find(';') != std::string::npos || FindTextFrom("SET TERM", body, 1) != 0 ||
      FindTextFrom("SET AUTODDL", body, 1) != 0)
    return std::string();
  // Matches a bracketed column list only where it stands directly before the AS that ends the
  // head, so that "(A, B) AS" yields "(A, B)".
  static const std::regex columnList(R"((\([^)]*\))\s*AS\s*$)", std::regex::icase);
  std::smatch match;
  const std::string columns = std::regex_search(head, match, columnList) ? " " + match.str(1) : std::string();
  const std::string statement = "CREATE VIEW VL_SERVER_TEXT" + columns + " AS " + body;
  // The key is the whole statement without the view's real name, so views with the same columns
  // and query share one answer.
  if (const auto known = answers_.find(statement); known != answers_.end()) return known->second;
  std::string answer;
  // Both catalogue queries below must run before the rollback, while the view still exists in this
  // transaction.
  connection_.StartTransaction();
  try {
    connection_.ExecSQL(statement);
    std::string names;
    connection_.OpenSQL("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                        "'VL_SERVER_TEXT' ORDER BY RDB$FIELD_POSITION");
    for (TDBQuery& q = *connection_.Query; !q.Eof(); q.Next())
      names += (names.empty() ? "" : ", ") +
               InterBaseStatementName(std::string(TrimView(q.FieldAsString(q.Fields()[0].get()))));
    connection_.Query->Close();
    connection_.OpenSQL("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VL_SERVER_TEXT'");
    TDBQuery& q = *connection_.Query;
    const std::string source = q.Eof() ? std::string() : q.FieldAsString(q.Fields()[0].get());
    q.Close();
    // The recorded source may begin with the blank that followed AS. It is then joined to AS
    // directly; otherwise a line break is put between, so that the two words never run together.
    const bool separated = !source.empty() && std::isspace(static_cast<unsigned char>(source.front()));
    if (!source.empty())
      answer = "CREATE VIEW %viewname%" + (names.empty() ? std::string() : " (" + names + ")") + "\r\nAS" +
               (separated ? "" : "\r\n") + source;
  } catch (const std::exception&) {
    // Drops a half-built answer and closes the query before the rollback.
    answer.clear();
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  try {
    // Runs after success and failure alike, which also frees the fixed view name for the next
    // call. An error here is swallowed and the answer kept.
    connection_.Rollback();
  } catch (const std::exception&) {
  }
  // An empty answer is stored too, so a statement the server refused is not tried again by this
  // object.
  answers_[statement] = answer;
  return answer;
}

void TInterBaseServerTexts::NormaliseNames(TVELDataDictionary& model) {
  // Collected first: a name written bare is so by what the model's code
  // names, which a rename made at once would change for the next.
  std::vector<TVELDatabaseObject*> bare;
  for (TVELNamedObject* object : model) {
    auto* table = dynamic_cast<TVELEntity*>(object);
    if (table == nullptr || table->ObjectType != TVELObjectType::Entity) continue;
    if (WritesNameBare(*table)) bare.push_back(table);
    for (TVELAttribute* column : table->Attributes)
      if (WritesNameBare(*column)) bare.push_back(column);
  }
  // A bare Orders becomes ORDERS; names not written bare keep their case.
  for (TVELDatabaseObject* object : bare) object->SetName(UpperCase(object->GetName()));
  // A domain takes the database's character set where the script named none.
  const std::string charset = DefaultCharacterSet();
  // An empty name means the catalogue gave none, and the domains stay as they are.
  if (charset.empty()) return;
  TVELObjectRefs domains;
  model.GetDomains(domains);
  for (TVELNamedObject* object : domains) {
    TVELDataType& type = *static_cast<TVELDomain*>(object)->DataType;
    if (SameText(TrimView(type.CharacterSet), charset)) type.CharacterSet.clear();
  }
}

std::string TInterBaseServerTexts::DefaultCharacterSet() {
  if (charsetRead_) return charset_;
  // Set before the query, so a failed read is not repeated and later calls get the empty string.
  charsetRead_ = true;
  try {
    connection_.OpenSQL("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE");
    TDBQuery& q = *connection_.Query;
    if (!q.Eof()) charset_ = std::string(TrimView(q.FieldAsString(q.Fields()[0].get())));
    q.Close();
  } catch (const std::exception&) {
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  return charset_;
}

void TInterBaseServerTexts::NormaliseTable(TVELEntity& table) {
  // An exact number declared without digits is kept with the nine an
  // INTEGER holds; an identity column is kept as one that takes no null.
  for (TVELAttribute* column : table.Attributes) {
    TVELDataType& type = *column->DataType;
    if (type.AutoNumber && !column->IsNotNull()) column->SetNotNull(true);
    // A NUMERIC with no length, or length 0, and precision 0 gets length 9; one declared with
    // length 10 is left alone.
    if ((SameText(type.DataType, "NUMERIC") || SameText(type.DataType, "DECIMAL")) &&
        (type.Length.empty() || type.Length == "0") && type.Precision == 0) {
      type.SetLength("9");
      type.DoChange();
    }
  }
  // Comes after the loop above so that the number and null rules apply even when no character set
  // is known.
  const std::string charset = DefaultCharacterSet();
  if (charset.empty()) return;
  for (TVELAttribute* column : table.Attributes)
    if (SameText(TrimView(column->DataType->CharacterSet), charset)) column->DataType->CharacterSet.clear();
}
