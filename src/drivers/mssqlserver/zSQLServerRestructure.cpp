#include "drivers/mssqlserver/zSQLServerRestructure.h"

#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"

namespace {

bool IsIdentity(const TVELNamedObject* column) {
  const auto* attribute = dynamic_cast<const TVELAttribute*>(column);
  return attribute != nullptr && attribute->GetDataType() != nullptr && attribute->GetDataType()->AutoNumber;
}

// An identity of one table whose counterpart in the other is missing or
// no identity.
bool IdentityWithoutCounterpart(const TVELEntity& table, const TVELEntity& other) {
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    const TVELAttribute* column = table.GetAttribute(i);
    if (IsIdentity(column) && !IsIdentity(other.Attributes.FindMatching(column))) return true;
  }
  return false;
}

}  // namespace

bool TSQLServerRestructure::MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings != nullptr && settings->enableschemas && newTable.Schema != oldTable.Schema) return true;
  for (int i = 0; i < newTable.Attributes.Count(); ++i)
    if (newTable.GetAttribute(i)->Moved) return true;
  if (IdentityWithoutCounterpart(oldTable, newTable) || IdentityWithoutCounterpart(newTable, oldTable)) return true;
  // ADD only appends: a new column with a kept one after it cannot stand there.
  bool keptAfter = false;
  for (int i = newTable.Attributes.Count(); i-- > 0;) {
    const bool kept = oldTable.Attributes.FindMatching(newTable.GetAttribute(i)) != nullptr;
    if (!kept && keptAfter) return true;
    keptAfter = keptAfter || kept;
  }
  return false;
}

bool TSQLServerRestructure::UseInsertDataCommands(TVELEntity& newTable, TVELEntity& oldTable) {
  for (int i = 0; i < newTable.Attributes.Count(); ++i) {
    const TVELAttribute* column = newTable.GetAttribute(i);
    if (IsIdentity(column) && oldTable.Attributes.FindMatching(column) == nullptr) return false;
  }
  return true;
}

bool TSQLServerRestructure::BeforeInsertData(TVELEntity& table) {
  return !table.HasAutoNumberAttribute() || TDBRestructure::BeforeInsertData(table);
}

bool TSQLServerRestructure::AfterInsertData(TVELEntity& table) {
  return !table.HasAutoNumberAttribute() || TDBRestructure::AfterInsertData(table);
}

bool TSQLServerRestructure::CopiesColumn(const TVELAttribute& newColumn, const TVELAttribute&) {
  return newColumn.GetDataType() == nullptr || newColumn.GetDataType()->DataType != "TIMESTAMP";
}
