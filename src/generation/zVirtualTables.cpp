#include "generation/zVirtualTables.h"

#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "targets/zDatabaseSettings.h"

bool IsVirtualTable(const TVELEntity& table) { return !table.ExtraProps.GetValue("ep_virtualtable").empty(); }

bool MakesVirtualTable(const TVELEntity& table, const TVELDatabaseSettings& settings) {
  return IsVirtualTable(table) && !settings.SQLCreateVirtualTable.empty();
}

std::string VirtualTableWarning(const TVELEntity& table, const TVELDatabaseSettings& settings) {
  if (!IsVirtualTable(table) || MakesVirtualTable(table, settings)) return "";
  return "Table \"" + table.GetName() + "\" is a virtual table (USING " + table.ExtraProps.GetValue("ep_virtualtable") +
         "), which " + settings.dbmsname + " cannot express: it is written as a plain table of its columns.";
}

void MarkVirtualTableParts(TVELEntity& table, const TVELDatabaseSettings& settings) {
  if (!MakesVirtualTable(table, settings)) return;
  table.PKConstraint->GenerationState = 2;
  for (TVELConstraint* key : table.GetAllConstraints()) key->GenerationState = 2;
  for (int i = 0; i < table.Indexes.Count(); ++i) table.GetIndex(i)->GenerationState = 2;
}
