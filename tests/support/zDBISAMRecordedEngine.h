#pragma once
// A DBISAM engine for tests: it answers from tables and results given to it
// and records every call, so the driver's statements and table changes can be
// tested where no DBISAM engine runs.
#include <map>
#include <string>
#include <vector>

#include "drivers/dbisam/zDBIsam4Driver.h"

// Answers from tables and results given to it and records every call as a
// line of text ("run <statement> [name=value ...]", "rename A B", ...).
class TDBISAMRecordedEngine : public IVELDBISAMEngine {
public:
  std::map<std::string, TDBISAMTableDef> Tables;  // by table name
  std::map<std::string, TDBISAMResult> Results;   // by statement text
  // Calls whose text starts with one of these raise with the mapped message.
  std::map<std::string, std::string> Failures;
  std::vector<std::string> Calls;

  TDBISAMTableDef OpenTable(const std::filesystem::path& folder, std::string_view table) override;
  TDBISAMResult Run(const std::filesystem::path& folder, const std::string& statement,
                    const TDBParams& params) override;
  void RenameTable(const std::filesystem::path& folder, std::string_view oldName,
                   std::string_view newName) override;
  void AlterTable(const std::filesystem::path& folder, std::string_view table,
                  const TDBISAMTableChange& change) override;

private:
  void Record(const std::string& call);
};
