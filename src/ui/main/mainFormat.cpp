// The colour commands of the Format menu and of the shape popup. A cancelled
// colour dialog changes nothing and leaves no undo action behind; an accepted
// one changes every shape in one undo step.
#include <QAction>
#include <QFontDialog>
#include <optional>
#include <string_view>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "project/zUndo.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/main.h"
#include "utils/zQtCanvas.h"

namespace {

// Runs the work in one undo action of its own; the work says whether the
// action is kept. A failure part way keeps what was recorded before it.
template <class Work>
void InUndoAction(TVELUndoList& undo, std::string_view description, Work work) {
  undo.BeginAction();
  bool keep = false;
  try {
    keep = work();
  } catch (...) {
    undo.EndAction(description, true);
    throw;
  }
  undo.EndAction(description, keep);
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

// Line style and width, font and transparency belong to stamps, text areas
// and group boxes only.
bool HasOwnLine(const TDGObject* shape) {
  return dynamic_cast<const TDGStampControl*>(shape) != nullptr ||
         dynamic_cast<const TDGTextAreaControl*>(shape) != nullptr ||
         dynamic_cast<const TDGGroupBoxControl*>(shape) != nullptr;
}

}  // namespace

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

void ChangeLineColor(const std::vector<TDGObject*>& shapes, TColor color, TVELUndoList& undo) {
  ChangePens(shapes, &undo, "change line color", false, [color](TPen& pen) { pen.Color = color; });
}

void ChangeLineStyle(const std::vector<TDGObject*>& shapes, TPenStyle style, TVELUndoList& undo) {
  ChangePens(shapes, &undo, "change line style", true, [style](TPen& pen) { pen.Style = style; });
}

void ChangeLineWidth(const std::vector<TDGObject*>& shapes, int width, TVELUndoList* undo) {
  ChangePens(shapes, undo, "change line width", true, [width](TPen& pen) { pen.Width = width; });
}

void TFormMain::CreateFormatItems() {
  // The menu's commands start on white and act on the selection; the
  // popup's start on the shape's own colour and act on that shape.
  auto onSelection = [this](void (*change)(const std::vector<TDGObject*>&, TColor, TVELUndoList&)) {
    return [this, change] {
      TVELDiagram* diagram = ActiveDiagram();
      if (diagram == nullptr) return;
      const std::optional<TColor> color = TryPickColor(clWhite);
      if (!color) return;
      change(FormatTargets(*diagram), *color, *undo_);
      RefreshUserInterface();
    };
  };
  WireItem(MenuItem("F&ormat/Color..."), onSelection(&ChangeFillColor));
  WireItem(MenuItem("F&ormat/Line color..."), onSelection(&ChangeLineColor));
  const char* const styles[] = {"Solid", "Dash", "Dot", "Dash dot"};
  for (int style = 0; style < 4; ++style) {
    const auto penStyle = static_cast<TPenStyle>(style);
    WireItem(MenuItem(std::string("F&ormat/Line style/") + styles[style]), [this, penStyle] {
      if (TVELDiagram* diagram = ActiveDiagram()) ChangeLineStyle(FormatTargets(*diagram), penStyle, *undo_);
      RefreshUserInterface();
    });
    WireItem(PopupMenuItem(PopupMenu, std::string("Format/Line style/") + styles[style]), [this, penStyle] {
      if (TDGObject* shape = PopupShape()) ChangeLineStyle({shape}, penStyle, *undo_);
      RefreshUserInterface();
    });
  }
  // The menu's widths are no undo step; the popup's are.
  for (int width = 0; width <= 4; ++width) {
    WireItem(MenuItem("F&ormat/Line width/" + std::to_string(width)), [this, width] {
      if (TVELDiagram* diagram = ActiveDiagram()) ChangeLineWidth(FormatTargets(*diagram), width, nullptr);
    });
    WireItem(PopupMenuItem(PopupMenu, "Format/Line width/" + std::to_string(width)), [this, width] {
      if (TDGObject* shape = PopupShape()) ChangeLineWidth({shape}, width, undo_.get());
      RefreshUserInterface();
    });
  }
  // The action is opened before the dialog and kept even when it is cancelled.
  WireItem(MenuItem("F&ormat/Font..."), [this] {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr) return;
    const std::vector<TDGObject*> shapes = FormatTargets(*diagram);
    InUndoAction(*undo_, "change font", [&] {
      QFontDialog dialog(this);
      if (RunModal(dialog) == QDialog::Accepted)
        for (TDGObject* shape : shapes)
          if (HasOwnLine(shape)) {
            undo_->RecordFont(shape);
            shape->SetFont(FromQFont(dialog.selectedFont(), shape->Font));
          }
      return true;
    });
    RefreshUserInterface();
  });
  for (auto [caption, transparent] : {std::pair{"On", true}, {"Off", false}})
    WireItem(MenuItem(std::string("F&ormat/Transparency/") + caption), [this, transparent = transparent] {
      if (TVELDiagram* diagram = ActiveDiagram())
        for (TDGObject* shape : FormatTargets(*diagram))
          if (auto* box = dynamic_cast<TDGControl*>(shape); box != nullptr && HasOwnLine(box))
            box->SetTransparent(transparent);
    });
  WireItem(PopupMenuItem(PopupMenu, "Format/Transparency"), [this] {
    if (auto* box = dynamic_cast<TDGControl*>(PopupShape())) box->SetTransparent(!box->GetTransparent());
  });
  // The connectors' moves go into this one action while it is open.
  WireItem(MenuItem("F&ormat/Straighten all"), [this] {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr) return;
    InUndoAction(*undo_, "straighten all", [diagram] {
      diagram->StraightenAllConnectors();
      return true;
    });
    RefreshUserInterface();
  });
  // The diagram's own colour is no undo step; a cancel keeps it.
  WireItem(MenuItem("&Diagram/Background color..."), [this] {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr) return;
    if (const std::optional<TColor> color = TryPickColor(diagram->BackgroundColor))
      diagram->SetBackgroundColor(*color);
  });
  WireItem(PopupMenuItem(PopupMenu, "Format/Color..."), [this] {
    auto* box = dynamic_cast<TDGControl*>(PopupShape());
    if (box == nullptr) return;
    const std::optional<TColor> color = TryPickColor(box->Brush.Color);
    if (!color) return;
    ChangeFillColor({box}, *color, *undo_);
    RefreshUserInterface();
  });
  WireItem(PopupMenuItem(PopupMenu, "Format/Line color..."), [this] {
    TDGObject* shape = PopupShape();
    if (shape == nullptr) return;
    const std::optional<TColor> color = TryPickColor(shape->Pen.Color);
    if (!color) return;
    ChangeLineColor({shape}, *color, *undo_);
    RefreshUserInterface();
  });
}
