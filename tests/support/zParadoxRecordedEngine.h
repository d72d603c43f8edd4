#pragma once
// A Paradox engine for tests: it answers from tables given to it and records
// every call, so the driver's steps that write validity checks, secondary
// indexes and links can be tested where no engine writes them.
#include <map>
#include <string>
#include <vector>

#include "drivers/paradox/zBDEDriver.h"

// Answers from tables given to it and records every call as a line of text
// ("open T", "run <statement>", "key T 2", "index T IX: A;B", ...).
class TParadoxRecordedEngine : public IVELParadoxEngine {
public:
  struct TTable {
    TParadoxTableDef Def;
    std::vector<TParadoxIndexDesc> Indexes;
    std::vector<TParadoxValCheck> Checks;
    std::vector<TParadoxRefIntDesc> RefInts;
  };
  std::map<std::string, TTable> Tables;  // by table name
  // Calls whose text starts with one of these raise with the mapped message.
  std::map<std::string, std::string> Failures;
  std::vector<std::string> Calls;

  bool TableExists(const std::filesystem::path& folder, std::string_view table) override;
  TParadoxTableDef OpenTable(const std::filesystem::path& folder, std::string_view table) override;
  std::vector<TParadoxIndexDesc> IndexDescriptors(const std::filesystem::path& folder,
                                                  std::string_view table) override;
  std::vector<TParadoxValCheck> ValChecks(const std::filesystem::path& folder, std::string_view table) override;
  std::vector<TParadoxRefIntDesc> RefIntDescriptors(const std::filesystem::path& folder,
                                                    std::string_view table) override;
  TDBBackendResult Run(const std::filesystem::path& folder, const std::string& statement,
                     const TDBParams& params) override;
  void SetKeyFieldCount(const std::filesystem::path& folder, std::string_view table, int count) override;
  void AddValCheck(const std::filesystem::path& folder, std::string_view table, std::string_view field,
                   const TParadoxValCheck& check) override;
  void AddIndex(const std::filesystem::path& folder, std::string_view table, const TParadoxNewIndex& index) override;
  void AddRefInt(const std::filesystem::path& folder, std::string_view table, const TParadoxNewRefInt& link) override;

private:
  void Record(const std::string& call);
  const TTable& Find(std::string_view table) const;
};
