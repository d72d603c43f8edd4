#include "zParadoxRecordedEngine.h"

#include <algorithm>

#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

void TParadoxRecordedEngine::Record(const std::string& call) {
  Calls.push_back(call);
  for (const auto& [prefix, message] : Failures)
    if (StartsWithText(call, prefix)) throw EVELError(message);
}

const TParadoxRecordedEngine::TTable& TParadoxRecordedEngine::Find(std::string_view table) const {
  for (const auto& [name, entry] : Tables)
    if (SameText(name, table)) return entry;
  throw EVELError(Fmt("Table \"%s\" does not exist.", table));
}

bool TParadoxRecordedEngine::TableExists(const fs::path&, std::string_view table) {
  return std::any_of(Tables.begin(), Tables.end(), [&](const auto& entry) { return SameText(entry.first, table); });
}

TParadoxTableDef TParadoxRecordedEngine::OpenTable(const fs::path&, std::string_view table) {
  Record("open " + std::string(table));
  return Find(table).Def;
}

std::vector<TParadoxIndexDesc> TParadoxRecordedEngine::IndexDescriptors(const fs::path&, std::string_view table) {
  Record("indexes " + std::string(table));
  return Find(table).Indexes;
}

std::vector<TParadoxValCheck> TParadoxRecordedEngine::ValChecks(const fs::path&, std::string_view table) {
  Record("checks " + std::string(table));
  return Find(table).Checks;
}

std::vector<TParadoxRefIntDesc> TParadoxRecordedEngine::RefIntDescriptors(const fs::path&, std::string_view table) {
  Record("links " + std::string(table));
  return Find(table).RefInts;
}

TDBBackendResult TParadoxRecordedEngine::Run(const fs::path&, const std::string& statement, const TDBParams&) {
  Record("run " + statement);
  return {};
}

void TParadoxRecordedEngine::SetKeyFieldCount(const fs::path&, std::string_view table, int count) {
  Record(Fmt("key %s %d", table, count));
}

void TParadoxRecordedEngine::AddValCheck(const fs::path&, std::string_view table, std::string_view field,
                                         const TParadoxValCheck& check) {
  Record(Fmt("check %s.%s default=%s required=%d", table, field, check.DefaultValue, check.Required ? 1 : 0));
}

void TParadoxRecordedEngine::AddIndex(const fs::path&, std::string_view table, const TParadoxNewIndex& index) {
  Record(Fmt("index %s %s: %s nocase=%d unique=%d desc=%d", table, index.Name, index.Fields,
             index.CaseInsensitive ? 1 : 0, index.Unique ? 1 : 0, index.Descending ? 1 : 0));
}

void TParadoxRecordedEngine::AddRefInt(const fs::path&, std::string_view table, const TParadoxNewRefInt& link) {
  Record(Fmt("link %s %s -> %s over %s restrict=%d", table, link.Name, link.MasterTableFile, link.IndexName,
             link.RestrictUpdates ? 1 : 0));
}
