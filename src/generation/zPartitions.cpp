/*
 * Settles how a table that depends on another is written. Two links are followed: a partition
 * names its parent in ep_partitionof, and a child names its parents in an INHERITS clause among
 * its table options; both are resolved by name in the dictionary that owns the table. From them
 * come the choice of create template, the warning for what the target cannot express, the keys a
 * partition leaves to its parent, an order with parents first, and the verdict on which parts of a
 * child's column its parent already gives.
 */
#include "generation/zPartitions.h"

#include <algorithm>
#include <vector>

#include "generation/zVirtualTables.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zStringUtils.h"

bool IsPartition(const TVELEntity& table) { return !table.ExtraProps.GetValue("ep_partitionof").empty(); }

// Null means that no parent is named, the table stands in no dictionary, or the name is unknown,
// so a table that IsPartition accepts can still have no parent here. The result can be the table
// itself, which MarkInheritedKeys and LastParentAfter test for.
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
  // A partition falls back to the plain create template when the target has none for partitions;
  // SkipsPartition tells a caller of that case, in which no statement is to be written.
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
  // Here the target skips partitions and their rows belong to the parent, so a table that has at
  // least one is written unpartitioned. A table with no partition in the model keeps its clause.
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
  // Compares trimmed text exactly: " a > 0 " and "a > 0" are the same check, while "A > 0" is
  // another and stays in the partition's script.
  for (TVELConstraint* key : partition.GetAllConstraints())
    if (key->Kind == TVELConstraintKind::Check)
      for (const std::string& check : parentChecks)
        if (check == TrimView(key->Value)) key->GenerationState = 2;
}

namespace {

// The tables a table's INHERITS clause (kept among its options) names.
std::vector<TVELEntity*> InheritedTables(const TVELEntity& table) {
  std::vector<TVELEntity*> parents;
  const std::string_view options = table.TableOptions;
  if (!StartsWithText(options, "INHERITS")) return parents;
  const std::size_t open = options.find('('), close = options.find(')');
  const auto* model = dynamic_cast<const TVELDataDictionary*>(GetRootOwner(&table));
  if (model == nullptr || open == std::string_view::npos || close == std::string_view::npos || close < open)
    return parents;
  TStringList names;
  SplitString(options.substr(open + 1, close - open - 1), names, ",");
  // Quotes are dropped and the name is tried whole, then by its last part: INHERITS ("s"."base",
  // t2) looks for s.base, then base, and for t2. Names the model lacks and the table's own are
  // left out, so the list may be shorter than the clause.
  for (const std::string& name : names) {
    std::string bare;
    for (char c : TrimView(name))
      if (c != '"') bare += c;
    TVELEntity* found = model->FindEntity(bare);
    if (found == nullptr) found = model->FindEntity(GetLastNamePart(bare));
    if (found != nullptr && found != &table) parents.push_back(found);
  }
  return parents;
}

// Where the last table of those the one at i waits for stands after it;
// the end of the order when none does.
std::size_t LastParentAfter(const std::vector<TVELNamedObject*>& order, std::size_t i) {
  auto* table = dynamic_cast<TVELEntity*>(order[i]);
  if (table == nullptr) return order.size();
  std::vector<TVELEntity*> parents = InheritedTables(*table);
  if (TVELEntity* parent = PartitionParent(*table); parent != nullptr && parent != table) parents.push_back(parent);
  if (parents.empty()) return order.size();
  std::size_t last = order.size();
  for (std::size_t at = i + 1; at < order.size(); ++at)
    if (std::find(parents.begin(), parents.end(), order[at]) != parents.end()) last = at;
  return last;
}

}  // namespace

void PlacePartitionsAfterParents(TVELObjectRefs& tables) {
  std::vector<TVELNamedObject*> order = tables.Items();
  // A partition waits for its parent, and a table for those it inherits
  // from; chains (a partition itself partitioned) settle within as many
  // passes as they are deep.
  for (std::size_t pass = 0; pass < order.size(); ++pass) {
    bool moved = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
      auto* table = dynamic_cast<TVELEntity*>(order[i]);
      const std::size_t at = LastParentAfter(order, i);
      if (at == order.size()) continue;
      // Taking the table out shifts the rest down by one, so slot at then lies just behind the
      // parent: in [c, x, p] with c waiting for p, at is 2, erasing gives [x, p] and inserting at
      // 2 gives [x, p, c].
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

namespace {

// Whether source is a serial: no type the server keeps, but the integer
// type that its definition names, numbered by the parent's sequence.
bool IsSerial(const TVELAttribute& source, TDefRec& record) {
  // Fills record on the way. InheritedColumn reads FKPhysName from it only after a true result,
  // since a column with a domain returns before the record is touched.
  return source.GetDomain() == nullptr && source.DataType->GetTypeDefinition(record) && record.IsAutoNumber &&
         !record.FKPhysName.empty();
}

}  // namespace

TInheritedColumn InheritedColumn(const TVELAttribute& column) {
  TInheritedColumn inherited;
  if (column.ExtraProps.GetValue("ep_inherited") != "1") return inherited;
  const TVELEntity* table = column.GetEntity();
  const TVELAttribute* source = nullptr;
  for (const TVELEntity* parent : table != nullptr ? InheritedTables(*table) : std::vector<TVELEntity*>())
    if ((source = dynamic_cast<const TVELAttribute*>(parent->Attributes.FindByName(column.GetName()))) != nullptr) break;
  if (source == nullptr) return inherited;
  TDefRec record;
  const bool serial = IsSerial(*source, record);
  // An identity is the parent's alone: the child's copy has the type without it.
  const bool sameType = serial ? SameText(column.DataType->GetPhysicalName(), record.FKPhysName)
                               : column.DataType->GetPhysicalName() == source->DataType->GetPhysicalName();
  inherited.Column = sameType && !column.DataType->AutoNumber && column.DomainID == source->DomainID &&
                     column.Collate == source->Collate &&
                     column.ExtraProps.GetValue("ep_generated") == source->ExtraProps.GetValue("ep_generated");
  if (!inherited.Column) return inherited;
  // Judged only once the column itself matches. Under a serial parent the child may show no
  // default or one that begins with nextval(; otherwise the two default texts must be equal.
  inherited.Default = serial ? column.GetDefaultValue().empty() || StartsWithText(column.GetDefaultValue(), "nextval(")
                             : column.GetDefaultValue() == source->GetDefaultValue();
  // True when the child has nothing to add: it is nullable, or the parent's column refuses nulls
  // already, by its own mark, as a key, or as a serial or identity. A not null child of a plain
  // nullable column gives false.
  inherited.NotNull = !column.IsNotNull() || source->IsNotNull() || source->IsPrimaryKey() || serial ||
                      source->DataType->AutoNumber;
  return inherited;
}
