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
#include "model/zEntity.h"
#include "model/zView.h"
#include "utils/zStringUtils.h"

std::string TInterBaseServerTexts::ViewCode(const TVELView& /*view*/, const std::string& code) {
  const auto [head, query] = SplitViewCode(code);
  if (query.empty()) return std::string();
  std::string body = query;
  while (!body.empty() && (body.back() == ';' || std::isspace(static_cast<unsigned char>(body.back())))) body.pop_back();
  // One statement only: the connection would split a text that sets the
  // client's terminator into statements of its own.
  if (body.empty() || body.find(';') != std::string::npos || FindTextFrom("SET TERM", body, 1) != 0 ||
      FindTextFrom("SET AUTODDL", body, 1) != 0)
    return std::string();
  static const std::regex columnList(R"((\([^)]*\))\s*AS\s*$)", std::regex::icase);
  std::smatch match;
  const std::string columns = std::regex_search(head, match, columnList) ? " " + match.str(1) : std::string();
  const std::string statement = "CREATE VIEW VL_SERVER_TEXT" + columns + " AS " + body;
  if (const auto known = answers_.find(statement); known != answers_.end()) return known->second;
  std::string answer;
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
    const bool separated = !source.empty() && std::isspace(static_cast<unsigned char>(source.front()));
    if (!source.empty())
      answer = "CREATE VIEW %viewname%" + (names.empty() ? std::string() : " (" + names + ")") + "\r\nAS" +
               (separated ? "" : "\r\n") + source;
  } catch (const std::exception&) {
    answer.clear();
    if (connection_.Query != nullptr) connection_.Query->Close();
  }
  try {
    connection_.Rollback();
  } catch (const std::exception&) {
  }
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
  for (TVELDatabaseObject* object : bare) object->SetName(UpperCase(object->GetName()));
}

std::string TInterBaseServerTexts::DefaultCharacterSet() {
  if (charsetRead_) return charset_;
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
  const std::string charset = DefaultCharacterSet();
  if (charset.empty()) return;
  for (TVELAttribute* column : table.Attributes)
    if (SameText(TrimView(column->DataType->CharacterSet), charset)) column->DataType->CharacterSet.clear();
}
