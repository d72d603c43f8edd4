#include "ui/main/zObjectCommands.h"

#include <vector>

#include "model/zEntity.h"
#include "project/zProject.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/zEntityEditController.h"
#include "utils/zAppContext.h"

bool EditObject(TVELNamedObject* object, int startPage, int flags) {
  if (object == nullptr) return false;
  if (TVELEntity* entity = EntityOfEditedObject(object)) {
    TVELProject* project = AppContext().ActiveProject;
    if (project == nullptr) return false;
    std::vector<TVELEntity*> changed;
    std::vector<TVELEntity*> created;
    TVELNamedObject* focus = object == entity ? nullptr : object;
    const bool result = EditEntity(entity, focus, changed, flags, startPage, &created);
    FinishEntityEdits(project->DataDictionary, changed, created, AppContext().Options.AutoSizeEntities);
    return result;
  }
  return false;
}
