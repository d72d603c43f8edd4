// Rebuilding a table whose change the target cannot alter in place: a copy
// made under a temporary name, the data copied into it, the old table
// dropped and the copy renamed, all undone when a step fails.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

bool IsRunnable(std::string_view text) { return !(!text.empty() && text.front() == '*') && !IsBlankText(text); }

// The rebuild renames model objects for its statements; the names come back
// however it ends.
class TNameKeeper {
public:
  TNameKeeper() = default;
  TNameKeeper(const TNameKeeper&) = delete;
  TNameKeeper& operator=(const TNameKeeper&) = delete;
  ~TNameKeeper() { Restore(); }
  void Keep(TVELDatabaseObject* object) { saved_.push_back({object, object->Name, object->Schema}); }
  void Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      it->Object->Name = it->Name;
      it->Object->Schema = it->Schema;
      it->Object->NameMayHaveChanged();
    }
    saved_.clear();
  }

private:
  struct TSaved {
    TVELDatabaseObject* Object;
    std::string Name, Schema;
  };
  std::vector<TSaved> saved_;
};

// Thrown inside the rebuild when a step did not happen; the rebuild turns it
// into its logged error.
struct TRebuildStop {
  std::string Reason;
};

bool IsTemporary(const TVELEntity& table) { return !IsBlankText(table.ExtraProps.GetValue("ep_temporary")); }

}  // namespace

bool TDBRestructure::TemporaryKindDiffers(const TVELEntity& newTable, const TVELEntity& oldTable) {
  if (IsTemporary(newTable) != IsTemporary(oldTable)) return true;
  return IsTemporary(newTable) &&
         !SameText(TrimView(newTable.ExtraProps.GetValue("ep_oncommit")), TrimView(oldTable.ExtraProps.GetValue("ep_oncommit")));
}

bool TDBRestructure::RebuildTableData(TVELEntity& newTable, TVELEntity& oldTable,
                                     const std::function<std::string()>& finish) {
  const std::string failText = "Problem recreating table " + Quoted(newTable.GetName()) + ". \r\n";
  // Without both statements the old table could only be dropped, never
  // replaced: nothing is written at all.
  if (!IsRunnable(Target().SQLCreateTempTable) || !IsRunnable(Target().SQLCopyData)) {
    Log(TVELMessageKind::Error, &newTable,
        failText + "The target has no statement to create the table's copy or to copy its data.");
    return false;
  }
  // Inside a run's own transaction the run commits or rolls back for all.
  const bool live = !ScriptMode && !runTransaction_;
  if (!ScriptMode && Connection == nullptr) throw EVELError("The script generator has no connection.");
  if (live) Connection->StartTransaction();
  bool copyMade = false;
  TNameKeeper names;
  // Written while the copy still has its own name: by the time a failure is
  // undone the new table has its final name back, which is the old table's.
  std::string dropCopy;
  // A leftover copy must go before the rollback: a driver without
  // transactions would otherwise keep it. Its failure says nothing new.
  auto undo = [&] {
    if (!live) return;
    if (copyMade) {
      // A server that commits each DDL has no rollback to bring the old
      // table back, so the copy goes by its own name only.
      try {
        Connection->ExecSQL(dropCopy);
      } catch (const EVELError&) {
      }
    }
    try {
      Connection->Rollback();
    } catch (const EVELError&) {
    }
  };
  try {
    // Dropping refills the table's constraint lists: the drop walks a copy.
    TVELObjectRefs constraints;
    for (TVELConstraint* constraint : oldTable.GetAllConstraints()) constraints.Add(constraint);
    DropObjects(constraints);

    // A global temporary table shows each session its own rows only: there
    // is nothing to copy out of one, rows copied into one are gone at the
    // end of the run, and a server refuses to rename one (Db2) or one that
    // the session has written to (Oracle). The old table goes first and the
    // new one is made under its final name.
    if (IsTemporary(newTable) || IsTemporary(oldTable)) {
      DropObjects(oldTable.Indexes);
      DropObject(&oldTable);
      if (oldTable.GenerationState != 1) throw TRebuildStop{"The old table was not dropped; it is left as it was."};
      if (!ExecuteStatement(Filler->FillTable(newTable, Target().SQLCreateTempTable), &newTable))
        throw TRebuildStop{"The table was dropped, and its new form was not created."};
      if (!IsTemporary(oldTable))
        Log(TVELMessageKind::Warning, &newTable,
            Fmt("Table \"%s\" is made again as a global temporary table: the rows it held are not kept.",
                newTable.GetName()));
      if (finish)
        if (std::string reason = finish(); !reason.empty()) throw TRebuildStop{reason};
      if (live) Connection->Commit();
      return true;
    }

    const bool sameName = SameText(newTable.GetName(), oldTable.GetName());
    const std::string finalName = newTable.Name;
    if (sameName) {
      names.Keep(&newTable);
      newTable.Name = newTable.GetName() + "_TMP";
      newTable.NameMayHaveChanged();
    }
    if (!ExecuteStatement(Filler->FillTable(newTable, Target().SQLCreateTempTable), &newTable))
      throw TRebuildStop{"The table's copy was not created; the table is left as it was."};
    copyMade = true;
    dropCopy = Filler->FillTable(newTable, Target().SQLDropTable);

    std::string intoFields, selectFields;
    for (int i = 0; i < newTable.Attributes.Count(); ++i) {
      TVELAttribute* column = newTable.GetAttribute(i);
      const auto* old = dynamic_cast<const TVELAttribute*>(oldTable.Attributes.FindMatching(column));
      if (old == nullptr || !CopiesColumn(*column, *old)) continue;
      intoFields += (intoFields.empty() ? "" : ",") + column->GetQuotedName();
      selectFields += (selectFields.empty() ? "" : ",") + old->GetQuotedName();
    }
    const bool insertCommands = UseInsertDataCommands(newTable, oldTable);
    if (insertCommands) BeforeInsertData(newTable);
    std::string copy = Filler->FillTable(newTable, Target().SQLCopyData);
    copy = ReplaceAllIgnoringCase(copy, "%intofields%", intoFields);
    copy = ReplaceAllIgnoringCase(copy, "%selectfields%", selectFields);
    if (!ExecuteStatement(copy, &newTable))
      throw TRebuildStop{"The data was not copied; the table is left as it was."};
    if (insertCommands) AfterInsertData(newTable);

    DropObjects(oldTable.Indexes);
    DropObject(&oldTable);
    if (oldTable.GenerationState != 1) throw TRebuildStop{"The old table was not dropped; it is left as it was."};
    copyMade = false;  // from here on the copy holds the only rows

    if (sameName) {
      const std::string copyTableName = newTable.Name;
      names.Keep(&oldTable);
      oldTable.Schema = newTable.Schema;
      oldTable.Name = copyTableName;
      newTable.Name = finalName;
      oldTable.NameMayHaveChanged();
      newTable.NameMayHaveChanged();
      if (!RenameTable(newTable)) throw TRebuildStop{"The table's copy was not renamed; the table is left as it was."};
    }
    names.Restore();
    if (finish)
      if (std::string reason = finish(); !reason.empty()) throw TRebuildStop{reason};
    if (live) Connection->Commit();
    return true;
  } catch (const TRebuildStop& stop) {
    names.Restore();
    undo();
    if (!ScriptMode) oldTable.GenerationState = 0;
    if (runTransaction_ || stopAtFailure_) runFailed_ = true;
    Log(TVELMessageKind::Error, &newTable, failText + stop.Reason);
    return false;
  } catch (...) {
    names.Restore();
    undo();
    throw;
  }
}
