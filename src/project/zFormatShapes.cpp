#include "project/zFormatShapes.h"

#include <string_view>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"

namespace {

// Runs the work in one undo action of its own; the work says whether the
// action is kept. A failure part way keeps what was recorded before it.
template <class Work>
void InUndoAction(TVELUndoList& undo, std::string_view description, Work work) {
  TVELUndoTransaction action(undo, std::string(description));
  action.KeepIf(work());
}

// Kept only when a shape was changed; the change records and alters each
// shape it applies to.
template <class Change>
void ChangeShapesWithUndo(const std::vector<TDGObject*>& shapes, TVELUndoList& undo, std::string_view description,
                          Change change) {
  InUndoAction(undo, description, [&] {
    bool changed = false;
    for (TDGObject* shape : shapes) changed = change(shape) || changed;
    return changed;
  });
}

// The pens of the shapes (only of those with a line of their own when asked)
// altered; with an undo list in one action of the description.
template <class Alter>
void ChangePens(const std::vector<TDGObject*>& shapes, TVELUndoList* undo, std::string_view description,
                bool ownLineOnly, Alter alter) {
  auto change = [&](TDGObject* shape) {
    if (ownLineOnly && !HasOwnLine(shape)) return false;
    if (undo != nullptr) undo->RecordPen(shape);
    TPen pen = shape->Pen;
    alter(pen);
    shape->SetPen(pen);
    return true;
  };
  if (undo != nullptr) {
    ChangeShapesWithUndo(shapes, *undo, description, change);
    return;
  }
  for (TDGObject* shape : shapes) change(shape);
}

}  // namespace

bool HasOwnLine(const TDGObject* shape) {
  return dynamic_cast<const TDGStampControl*>(shape) != nullptr ||
         dynamic_cast<const TDGTextAreaControl*>(shape) != nullptr ||
         dynamic_cast<const TDGGroupBoxControl*>(shape) != nullptr;
}

std::vector<TDGObject*> FormatTargets(TVELDiagram& diagram) {
  const TDGSelection& selection = diagram.Selection();
  std::vector<TDGObject*> shapes = selection.Items();
  for (TDGConnector* connector : diagram.Connectors())
    if (!selection.Contains(connector) && selection.Contains(connector->FromControl) &&
        selection.Contains(connector->ToControl))
      shapes.push_back(connector);
  return shapes;
}

void ChangeFillColor(const std::vector<TDGObject*>& shapes, TColor color, TVELUndoList& undo) {
  ChangeShapesWithUndo(shapes, undo, "change color", [&undo, color](TDGObject* shape) {
    auto* box = dynamic_cast<TDGControl*>(shape);
    if (box == nullptr) return false;
    undo.RecordBrush(box);
    TBrush brush = box->Brush;
    brush.Color = color;
    box->SetBrush(brush);
    return true;
  });
}

void ChangeLineColor(const std::vector<TDGObject*>& shapes, TColor color, TVELUndoList& undo) {
  ChangePens(shapes, &undo, "change line color", false, [color](TPen& pen) { pen.Color = color; });
}

void ChangeLineStyle(const std::vector<TDGObject*>& shapes, TPenStyle style, TVELUndoList& undo) {
  ChangePens(shapes, &undo, "change line style", true, [style](TPen& pen) { pen.Style = style; });
}

void ChangeLineWidth(const std::vector<TDGObject*>& shapes, int width, TVELUndoList* undo) {
  ChangePens(shapes, undo, "change line width", true, [width](TPen& pen) { pen.Width = width; });
}

void ChangeFont(const std::vector<TDGObject*>& shapes, const std::function<TFont(const TFont&)>* fontOf,
                TVELUndoList& undo) {
  InUndoAction(undo, "change font", [&] {
    if (fontOf != nullptr)
      for (TDGObject* shape : shapes)
        if (HasOwnLine(shape)) {
          undo.RecordFont(shape);
          shape->SetFont((*fontOf)(shape->Font));
        }
    return true;
  });
}

void StraightenAllConnectors(TVELDiagram& diagram, TVELUndoList& undo) {
  // Each route is recorded here, not through a hook of the diagram's: a
  // diagram whose window never set one would give a step that puts nothing back.
  InUndoAction(undo, "straighten all", [&diagram, &undo] {
    for (TDGConnector* connector : diagram.Connectors()) {
      undo.RecordConnector(connector);
      StraightenConnector(*connector);
    }
    return true;
  });
}

namespace {

// The connector recorded, then changed; kept when its route text moved.
template <class Change>
void ChangeConnectorRoute(TDGConnector& connector, TVELUndoList& undo, std::string_view description, Change change) {
  InUndoAction(undo, description, [&] {
    const std::string before = connector.GetText();
    undo.RecordConnector(&connector);
    change();
    return connector.GetText() != before;
  });
}

}  // namespace

void StraightenLine(TDGConnector& connector, TVELUndoList& undo) {
  ChangeConnectorRoute(connector, undo, "straighten line", [&connector] { StraightenConnector(connector); });
}

void ChangeLineRouting(TDGConnector& connector, uint8_t routing, TVELUndoList& undo) {
  ChangeConnectorRoute(connector, undo, "change line routing", [&connector, routing] { connector.SetRouting(routing); });
}
