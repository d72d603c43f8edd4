#pragma once
// Virtual tables on the create road. A table served by a module keeps the
// module and its arguments as written (ep_virtualtable, "rtree(id, x0, x1)").
// A target with a SQLCreateVirtualTable template makes it from the module:
// the module declares the columns, and the table takes no key, check or
// index. Other targets have no virtual tables: the table is written as an
// ordinary table of its columns.
#include <string>

class TVELDatabaseSettings;
class TVELEntity;

bool IsVirtualTable(const TVELEntity& table);
// True when the target makes the table through its module.
bool MakesVirtualTable(const TVELEntity& table, const TVELDatabaseSettings& settings);
// Why the target writes the table as a plain one; "" when it need not.
std::string VirtualTableWarning(const TVELEntity& table, const TVELDatabaseSettings& settings);
// A module makes its own columns and refuses keys, checks and indexes:
// marks the table's generated so no statement is written for them.
void MarkVirtualTableParts(TVELEntity& table, const TVELDatabaseSettings& settings);
