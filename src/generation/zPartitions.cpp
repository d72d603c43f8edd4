#include "generation/zPartitions.h"

#include <vector>

#include "generation/zVirtualTables.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zStringUtils.h"

bool IsPartition(const TVELEntity& table) { return !table.ExtraProps.GetValue("ep_partitionof").empty(); }

TVELEntity* PartitionParent(const TVELEntity& table) {
  const std::string parent = table.ExtraProps.GetValue("ep_partitionof");
  if (parent.empty()) return nullptr;
  const auto* model = dynamic_cast<const TVELDataDictionary*>(GetRootOwner(&table));
  if (model == nullptr) return nullptr;
  if (TVELEntity* found = model->FindEntity(parent)) return found;
  // The script may qualify the parent where the model keeps it unqualified.
  return model->FindEntity(GetLastNamePart(parent));
}

const std::string& CreateTableTemplate(const TVELEntity& table, const TVELDatabaseSettings& settings) {
  if (MakesVirtualTable(table, settings)) return settings.SQLCreateVirtualTable;
  return IsPartition(table) && !settings.SQLCreatePartition.empty() ? settings.SQLCreatePartition
                                                                     : settings.SQLCreateTable;
}

bool SkipsPartition(const TVELEntity& table, const TVELDatabaseSettings& settings) {
  return IsPartition(table) && settings.SQLCreatePartition.empty();
}

std::string WrittenPartitionBy(const TVELEntity& table, const TVELDatabaseSettings& settings) {
  const std::string by = table.ExtraProps.GetValue("ep_partitionby");
  if (by.empty() || settings.SQLCreateTable.find("%partitionby%") == std::string::npos) return "";
  if (!settings.SQLCreatePartition.empty()) return by;
  const auto* model = dynamic_cast<const TVELDataDictionary*>(GetRootOwner(&table));
  if (model == nullptr) return by;
  TVELObjectRefs tables;
  model->GetEntities(tables);
  for (TVELNamedObject* object : tables)
    if (auto* other = dynamic_cast<TVELEntity*>(object); other != nullptr && PartitionParent(*other) == &table)
      return "";
  return by;
}

std::string PartitionWarning(const TVELEntity& table, const TVELDatabaseSettings& settings) {
  if (std::string virtualTable = VirtualTableWarning(table, settings); !virtualTable.empty()) return virtualTable;
  if (SkipsPartition(table, settings))
    return "Table \"" + table.GetName() + "\" is a partition of " + table.ExtraProps.GetValue("ep_partitionof") +
           ", which " + settings.dbmsname + " cannot express: no statement is written for it, its rows belong to " +
           "the parent.";
  const std::string by = table.ExtraProps.GetValue("ep_partitionby");
  if (!by.empty() && WrittenPartitionBy(table, settings).empty())
    return "Table \"" + table.GetName() + "\" is written without its partitioning (PARTITION BY " + by + "), which " +
           settings.dbmsname + " cannot express.";
  return "";
}

void MarkInheritedKeys(TVELEntity& partition) {
  TVELEntity* parent = PartitionParent(partition);
  if (parent == nullptr || parent == &partition) return;
  if (parent->PKConstraint->IsDefined()) partition.PKConstraint->GenerationState = 2;
  std::vector<std::string> parentChecks;
  for (TVELConstraint* key : parent->GetAllConstraints())
    if (key->Kind == TVELConstraintKind::Check) parentChecks.emplace_back(TrimView(key->Value));
  for (TVELConstraint* key : partition.GetAllConstraints())
    if (key->Kind == TVELConstraintKind::Check)
      for (const std::string& check : parentChecks)
        if (check == TrimView(key->Value)) key->GenerationState = 2;
}

void PlacePartitionsAfterParents(TVELObjectRefs& tables) {
  std::vector<TVELNamedObject*> order = tables.Items();
  // A partition waits for its parent; chains (a partition itself partitioned)
  // settle within as many passes as they are deep.
  for (std::size_t pass = 0; pass < order.size(); ++pass) {
    bool moved = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
      auto* table = dynamic_cast<TVELEntity*>(order[i]);
      TVELEntity* parent = table == nullptr ? nullptr : PartitionParent(*table);
      if (parent == nullptr || parent == table) continue;
      std::size_t at = i + 1;
      while (at < order.size() && order[at] != parent) ++at;
      if (at == order.size()) continue;
      order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), table);
      moved = true;
      --i;
    }
    if (!moved) break;
  }
  tables.Clear();
  for (TVELNamedObject* table : order) tables.Add(table);
}
