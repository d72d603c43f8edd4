#include "zDBISAMRecordedEngine.h"

#include "dbaccess/zDBQuery.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

void TDBISAMRecordedEngine::Record(const std::string& call) {
  Calls.push_back(call);
  for (const auto& [prefix, message] : Failures)
    if (StartsWithText(call, prefix)) throw EVELError(message);
}

TDBISAMTableDef TDBISAMRecordedEngine::OpenTable(const fs::path&, std::string_view table) {
  Record("open " + std::string(table));
  const auto it = Tables.find(std::string(table));
  if (it == Tables.end()) throw EVELError(Fmt("Table \"%s\" does not exist.", table));
  return it->second;
}

TDBISAMResult TDBISAMRecordedEngine::Run(const fs::path&, const std::string& statement, const TDBParams& params) {
  std::string call = "run " + statement;
  for (int i = 0; i < params.Count(); ++i) {
    const TDBParam* param = params.Items(i);
    call += " " + param->Name + "=" + (param->Value.IsNull() ? "NULL" : param->Value.AsString());
  }
  Record(call);
  const auto it = Results.find(statement);
  return it == Results.end() ? TDBISAMResult() : it->second;
}

void TDBISAMRecordedEngine::RenameTable(const fs::path&, std::string_view oldName, std::string_view newName) {
  Record("rename " + std::string(oldName) + " " + std::string(newName));
}

void TDBISAMRecordedEngine::AlterTable(const fs::path&, std::string_view table, const TDBISAMTableChange& change) {
  static const char* const kKinds[] = {"add column", "drop index", "drop column", "rename column",
                                       "set description"};
  std::string call = "alter " + std::string(table) + " " + kKinds[static_cast<int>(change.Kind)] + " " + change.Name;
  if (!change.OldName.empty()) call += " from " + change.OldName;
  if (!change.Text.empty()) call += " : " + change.Text;
  Record(call);
}
