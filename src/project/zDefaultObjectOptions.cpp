/*
 * Writes one option text to all tables or all indexes of the data dictionary as a single undoable
 * step. Both entry points pass a test and a setter to one shared loop, which skips entities that
 * already match and counts the rest.
 */
#include "project/zDefaultObjectOptions.h"

#include <functional>
#include <string>

#include "model/zEntity.h"
#include "model/zIndex.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"

namespace {

// One undo action around changes to entities: opened before the first, closed
// on every way out, kept only when something changed.
int ChangeEntitiesInOneAction(TVELProject& project, TVELUndoList* undo, std::string_view description,
                              const std::function<bool(TVELEntity&)>& changes,
                              const std::function<void(TVELEntity&)>& change) {
  TVELObjectRefs entities;
  project.DataDictionary.GetEntities(entities);
  TVELUndoTransaction action(undo, std::string(description));
  int count = 0;
  for (TVELEntity* entity : entities.Items<TVELEntity>()) {
    if (!changes(*entity)) continue;
    // Recorded while the entity still holds its old options; after the change there would be
    // nothing old left to restore.
    if (undo != nullptr) undo->RecordModified(entity);
    change(*entity);
    ++count;
  }
  action.KeepIf(count > 0);
  return count;
}

}  // namespace

int ApplyTableOptionsToAllEntities(TVELProject& project, TVELUndoList* undo, std::string_view options) {
  return ChangeEntitiesInOneAction(
      project, undo, "apply table options", [&](TVELEntity& entity) { return entity.TableOptions != options; },
      [&](TVELEntity& entity) { entity.TableOptions = std::string(options); });
}

int ApplyIndexOptionsToAllIndexes(TVELProject& project, TVELUndoList* undo, std::string_view options) {
  return ChangeEntitiesInOneAction(
      project, undo, "apply index options",
      [&](TVELEntity& entity) {
        // One differing index is enough: an entity with three of them still adds 1 to the count,
        // and an entity without indexes is passed over.
        for (TVELIndex* index : entity.Indexes)
          if (index->IndexOptions != options) return true;
        return false;
      },
      [&](TVELEntity& entity) {
        for (TVELIndex* index : entity.Indexes) index->IndexOptions = std::string(options);
      });
}
