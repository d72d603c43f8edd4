#pragma once
// The working state of "Manage schemas/owners": copies of the model's
// entities, domains, views, procedures and sequences (identifiers kept) whose
// schemas the user edits, the list of schema names, the filtered rows, and
// the step that checks the copies and writes their schemas back to the model
// in one undoable action.
#include <string>
#include <string_view>
#include <vector>

#include "model/zDataDictionary.h"
#include "utils/zStringUtils.h"

class TVELUndoList;

inline constexpr const char* kSchemaFilterAll = "<ALL>";
inline constexpr const char* kSchemaFilterEmpty = "<EMPTY>";
inline constexpr const char* kSchemaChangeAction = "changing schema/owner";

enum class TVELMarkChange { Select, Deselect, Invert };

class TVELSchemaAssignments {
public:
  explicit TVELSchemaAssignments(const TVELDataDictionary& model);
  TVELSchemaAssignments(const TVELSchemaAssignments&) = delete;
  TVELSchemaAssignments& operator=(const TVELSchemaAssignments&) = delete;

  // Owns the copies; the rows only point into it.
  TVELDataDictionary Copies;
  // Sorted without regard to case.
  TStringList Schemas;
  std::vector<TVELDatabaseObject*> Rows;

  // "<ALL>", "<EMPTY>", then the schema names.
  TStringList FilterEntries() const;
  // Clears every mark, then shows the copies the filter passes in the
  // container's order; a schema filter compares exactly.
  void Filter(std::string_view entry);
  const std::string& FilterEntry() const { return filter_; }
  void ChangeMarks(TVELMarkChange change);
  bool AnyRowMarked() const;
  // "<EMPTY>" clears the schema of the marked rows, any other text sets it;
  // the rows are filtered again.
  void ApplySchemaToMarked(std::string_view schema);

  // Raises for an empty name or one listed already (without regard to case).
  void AddSchema(std::string_view name);
  // The entry and every copy of exactly that schema take the new text;
  // nothing when equal. The new text is not checked.
  void RenameSchema(std::string_view oldName, std::string_view newName);
  void DeleteSchema(std::string_view name);

  // Raises "<name> is not unique, ..." for the first qualified name met twice
  // over all kinds, without regard to case.
  void CheckUniqueNames() const;
  // Checks, then writes the changed schemas to the model's objects of the
  // same identifiers in one action "changing schema/owner" on the undo list
  // (when given), kept only when a schema changed. Returns how many changed.
  int Apply(TVELDataDictionary& model, TVELUndoList* undo) const;
  // The same, recorded on the open project's undo list.
  int Apply(TVELDataDictionary& model) const;

private:
  void SortSchemas();
  std::string filter_ = kSchemaFilterAll;
};
