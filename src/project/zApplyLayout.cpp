#include "project/zApplyLayout.h"

#include <string>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "utils/zAppContext.h"

void ApplyWorkingLayout(const TVELDiagram& work, TVELDiagram& target, TVELUndoList* undo) {
  TVELUndoTransaction action(undo, kLayoutAction);
  action.KeepIf(true);
  for (const TDGControl* control : work.Controls()) {
    auto* shape = dynamic_cast<TDGControl*>(target.FindObjectByID(control->GetModelID()));
    if (shape == nullptr) continue;
    if (undo != nullptr) undo->RecordModified(shape);
    shape->Invalidate();
    shape->SetBounds(control->Left, control->Top, control->Width, control->Height);
    shape->Invalidate();
  }
  for (const TDGConnector* connector : work.Connectors()) {
    auto* shape = dynamic_cast<TDGConnector*>(target.FindObjectByID(connector->GetModelID()));
    if (shape == nullptr) continue;
    if (undo != nullptr) undo->RecordModified(shape);
    std::string text;
    connector->SaveProperties(text);
    shape->Invalidate();
    shape->FromRelativeX = connector->FromRelativeX;
    shape->FromRelativeY = connector->FromRelativeY;
    shape->ToRelativeX = connector->ToRelativeX;
    shape->ToRelativeY = connector->ToRelativeY;
    shape->SetRouting(connector->Routing);
    shape->Points.clear();
    shape->Invalidate();
    shape->LoadPoints(text);
    shape->Invalidate();
  }
  RefreshShapes(target);
}

void ApplyWorkingLayout(const TVELDiagram& work, TVELDiagram& target) {
  ApplyWorkingLayout(work, target, AppContext().UndoList);
}
