// The colour commands of the Format menu and of the shape popup. A cancelled
// colour dialog changes nothing and leaves no undo action behind; an accepted
// one changes every shape in one undo step.
#include <QAction>
#include <QFontDialog>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "project/zFormatShapes.h"
#include "project/zSmallEditCommands.h"
#include "project/zUndo.h"
#include "project/zWindowEditCommands.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/main.h"
#include "utils/zQtCanvas.h"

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
  // The action is kept even when the dialog is cancelled.
  WireItem(MenuItem("F&ormat/Font..."), [this] {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr) return;
    const std::vector<TDGObject*> shapes = FormatTargets(*diagram);
    QFontDialog dialog(this);
    const bool chosen = RunModal(dialog) == QDialog::Accepted;
    const std::function<TFont(const TFont&)> fontOf = [font = dialog.selectedFont()](const TFont& own) {
      return FromQFont(font, own);
    };
    ChangeFont(shapes, chosen ? &fontOf : nullptr, *undo_);
    RefreshUserInterface();
  });
  for (auto [caption, transparent] : {std::pair{"On", true}, {"Off", false}})
    WireItem(MenuItem(std::string("F&ormat/Transparency/") + caption), [this, transparent = transparent] {
      TVELDiagram* diagram = ActiveDiagram();
      if (diagram == nullptr) return;
      std::vector<TDGControl*> boxes;
      for (TDGObject* shape : FormatTargets(*diagram))
        if (auto* box = dynamic_cast<TDGControl*>(shape); box != nullptr && HasOwnLine(box)) boxes.push_back(box);
      SetTransparencyCommand(undo_.get(), boxes, transparent);
    });
  WireItem(PopupMenuItem(PopupMenu, "Format/Transparency"), [this] {
    if (auto* box = dynamic_cast<TDGControl*>(PopupShape()))
      SetTransparencyCommand(undo_.get(), {box}, !box->GetTransparent());
  });
  // The connectors' moves go into this one action while it is open.
  WireItem(MenuItem("F&ormat/Straighten all"), [this] {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr) return;
    StraightenAllConnectors(*diagram, *undo_);
    RefreshUserInterface();
  });
  // One undo step of its own; a cancel keeps the colour and leaves no step.
  WireItem(MenuItem("&Diagram/Background color..."), [this] {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr) return;
    if (const std::optional<TColor> color = TryPickColor(diagram->BackgroundColor))
      SetDiagramBackgroundCommand(undo_.get(), *diagram, *color);
    RefreshUserInterface();
  });
  CreateShapePopupItems();
  CreateDiagramCommandItems();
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
