#include "drivers/mssqlserver/zSQLServerRestructure.h"

#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zStringUtils.h"

namespace {

// Auto-numbered in the model, but with a scale the server refuses IDENTITY.
bool IsUnnumberable(const TVELAttribute& column) {
  const TVELDataType* type = column.GetDataType();
  return type != nullptr && type->AutoNumber && type->Precision > 0;
}

// An identity as the script writes it.
bool IsIdentity(const TVELNamedObject* column) {
  const auto* attribute = dynamic_cast<const TVELAttribute*>(column);
  return attribute != nullptr && attribute->GetDataType() != nullptr && attribute->GetDataType()->AutoNumber &&
         !IsUnnumberable(*attribute);
}

bool HasIdentity(const TVELEntity& table) {
  for (int i = 0; i < table.Attributes.Count(); ++i)
    if (IsIdentity(table.GetAttribute(i))) return true;
  return false;
}

// Takes the auto-numbering off the given columns' types while a statement is
// filled, and gives it back after, also when the fill raises.
class TUnnumbered {
public:
  void Add(TVELAttribute& column) {
    column.DataType->AutoNumber = false;
    columns_.push_back(&column);
  }
  ~TUnnumbered() {
    for (TVELAttribute* column : columns_) column->DataType->AutoNumber = true;
  }

private:
  std::vector<TVELAttribute*> columns_;
};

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
  return !HasIdentity(table) || TDBRestructure::BeforeInsertData(table);
}

bool TSQLServerRestructure::AfterInsertData(TVELEntity& table) {
  return !HasIdentity(table) || TDBRestructure::AfterInsertData(table);
}

bool TSQLServerRestructure::CopiesColumn(const TVELAttribute& newColumn, const TVELAttribute& oldColumn) {
  return (newColumn.GetDataType() == nullptr || newColumn.GetDataType()->DataType != "TIMESTAMP") &&
         TDBRestructure::CopiesColumn(newColumn, oldColumn);
}

void TSQLServerRestructure::WarnUnnumbered(TVELAttribute& column) {
  const TVELEntity* table = column.GetEntity();
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  Log(TVELMessageKind::Warning, &column,
      "The column " + Quoted((table != nullptr ? table->GetName() + "." : std::string()) + column.GetName()) +
          " is auto-numbered with a scale of " + std::to_string(column.GetDataType()->Precision) + ", which " +
          (settings != nullptr ? settings->dbmsname : std::string("the server")) +
          " numbers only with a scale of 0; it is written without IDENTITY.");
}

bool TSQLServerRestructure::CreateTable(TVELEntity& table) {
  TUnnumbered unnumbered;
  for (int i = 0; i < table.Attributes.Count(); ++i) {
    TVELAttribute& column = *table.GetAttribute(i);
    if (!IsUnnumberable(column)) continue;
    WarnUnnumbered(column);
    unnumbered.Add(column);
  }
  return TDBRestructure::CreateTable(table);
}

bool TSQLServerRestructure::AddColumn(TVELAttribute& column) {
  TUnnumbered unnumbered;
  if (IsUnnumberable(column)) {
    WarnUnnumbered(column);
    unnumbered.Add(column);
  }
  return TDBRestructure::AddColumn(column);
}
