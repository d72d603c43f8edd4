#pragma once
// Partitioned tables on the create road. A parent keeps its partitioning
// clause (ep_partitionby), a partition its parent and bound (ep_partitionof,
// ep_partitionbound). A target with a SQLCreatePartition template makes a
// partition from its parent; other targets have no partitions: the parent is
// written as an ordinary table holding every row, the partitions not at all.
#include <string>

class TVELAttribute;
class TVELDatabaseSettings;
class TVELEntity;
class TVELObjectRefs;

bool IsPartition(const TVELEntity& table);
// The parent the partition names, when the model holds it.
TVELEntity* PartitionParent(const TVELEntity& table);
// The template that makes the table: SQLCreateVirtualTable or
// SQLCreatePartition for such a table on a target that has one, else
// SQLCreateTable.
const std::string& CreateTableTemplate(const TVELEntity& table, const TVELDatabaseSettings& settings);
// Why the target cannot write the table as the model holds it (a partition,
// a parent whose partitioning clause would be lost, or a virtual table);
// "" when it can.
std::string PartitionWarning(const TVELEntity& table, const TVELDatabaseSettings& settings);
// The partitioning clause the create statement writes: the table's own,
// unless the target's template has no place for it, or the model holds
// partitions of the table that the target cannot make (a target whose
// clause defines the partitions itself, as MySQL's does, cannot take a
// clause that leaves them to statements of their own).
std::string WrittenPartitionBy(const TVELEntity& table, const TVELDatabaseSettings& settings);
// True when the table is a partition the target cannot make: nothing of it
// is written.
bool SkipsPartition(const TVELEntity& table, const TVELDatabaseSettings& settings);
// A partition takes its parent's primary key and checks from the parent: made
// again, the key is refused ("multiple primary keys") and a check doubled.
// Marks those of the partition generated so no statement repeats them.
void MarkInheritedKeys(TVELEntity& partition);
// Moves each partition after its parent, keeping the order otherwise.
void PlacePartitionsAfterParents(TVELObjectRefs& tables);
// What a child of INHERITS holds of a column only by inheritance
// (ep_inherited): the column itself when it has the type, collation and
// expression a parent gives it, and with it its default and NOT NULL when
// they are the parent's too. The create statement leaves out what is
// inherited, as the server's own dump does, so the server keeps it the
// parent's; a default or NOT NULL of the child's own is set after it.
struct TInheritedColumn {
  bool Column = false;
  bool Default = false;
  bool NotNull = false;
};
TInheritedColumn InheritedColumn(const TVELAttribute& column);
