// The drawing tools: one button down at a time, the insert items of the
// Edit menu mirroring it, and the diagram's modes following the choice.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>

#include "diagram/zDiagram.h"
#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/main.h"
#include "ui/main/zCursorSlots.h"
#include "utils/zScopeExit.h"

namespace {

struct TToolButton {
  const char* Name;
  const char* Hint;
  TDrawingTool Tool;
};
constexpr TToolButton kToolButtons[] = {
    {"sbToolPointer", "Pointer", TDrawingTool::Pointer},
    {"sbToolHighlight", "Highlight related objects", TDrawingTool::Highlight},
    {"sbToolHand", "Drag Screen", TDrawingTool::Hand},
    {"sbToolEntity", "Insert entity", TDrawingTool::Entity},
    {"sbToolIdentifyingRelationship", "Insert identifying relationship", TDrawingTool::IdentifyingRelationship},
    {"sbToolNonIdentifyingRelationship", "Insert non identifying relationship",
     TDrawingTool::NonIdentifyingRelationship},
    {"sbToolManyToManyRelationship", "Insert many-to-many relationship", TDrawingTool::ManyToManyRelationship},
    {"sbToolSubcategory", "Insert Subcategory", TDrawingTool::SubCategory},
    {"sbToolTextArea", "Insert Text Area", TDrawingTool::TextArea},
    {"sbGroupbox", "Insert Groupbox", TDrawingTool::GroupBox},
};

struct TInsertItem {
  const char* Caption;
  TDrawingTool Tool;
};
// Many-to-many has an item but no check of its own: the item that would show
// it is none of the others.
constexpr TInsertItem kInsertItems[] = {
    {"Pointer", TDrawingTool::Pointer},
    {"Entity", TDrawingTool::Entity},
    {"Identifying relationship", TDrawingTool::IdentifyingRelationship},
    {"Non identifying relationship", TDrawingTool::NonIdentifyingRelationship},
    {"Many-to-many relationship", TDrawingTool::ManyToManyRelationship},
    {"Sub category", TDrawingTool::SubCategory},
    {"Text area", TDrawingTool::TextArea},
    {"Groupbox", TDrawingTool::GroupBox},
};

}  // namespace

void TFormMain::CreateDrawingTools() {
  QToolBar* bar = ToolBars[3];
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (const TToolButton& button : kToolButtons) {
    QAction* action = bar->addAction(button.Hint);
    action->setObjectName(button.Name);
    action->setCheckable(true);
    group->addAction(action);
    const TDrawingTool tool = button.Tool;
    // The highlight button keeps the tool: it drops down the kinds to highlight.
    if (tool == TDrawingTool::Highlight)
      connect(action, &QAction::triggered, this, GuardedSlot([this, action] {
                ToolButtons[static_cast<std::size_t>(DrawingTool)]->setChecked(true);
                ShowHighlightDropDown(action);
              }));
    else
      connect(action, &QAction::triggered, this, GuardedSlot([this, tool] { SetDrawingTool(tool); }));
    ToolButtons.push_back(action);
  }
  ToolButtons.front()->setChecked(true);
  for (const TInsertItem& item : kInsertItems) {
    QAction* action = MenuItem(std::string("&Edit/&Insert/") + item.Caption);
    const TDrawingTool tool = item.Tool;
    WireItem(action, [this, tool] { SetDrawingTool(tool); });
    mnuInsertItems.push_back(action);
  }
  CheckInsertItems();
}

void TFormMain::CheckInsertItems() {
  // Both insert submenus, the Edit menu's and the diagram window popup's, mirror the tool.
  QAction* popupInsert = PopupDiagramWindow != nullptr ? PopupMenuItem(PopupDiagramWindow, "Insert") : nullptr;
  const QList<QAction*> popupItems = popupInsert != nullptr ? popupInsert->menu()->actions() : QList<QAction*>();
  for (std::size_t i = 0; i < mnuInsertItems.size(); ++i) {
    const bool checked =
        kInsertItems[i].Tool == DrawingTool && DrawingTool != TDrawingTool::ManyToManyRelationship;
    mnuInsertItems[i]->setChecked(checked);
    if (i < static_cast<std::size_t>(popupItems.size())) popupItems[static_cast<qsizetype>(i)]->setChecked(checked);
  }
}

void TFormMain::SetDrawingTool(TDrawingTool tool) {
  const TScopedFlag setting(settingTool_);
  TVELProject* project = projects_->ActiveProject;
  TVELDiagram* diagram = project != nullptr ? project->GetActiveDiagram() : nullptr;
  if (diagram != nullptr) {
    diagram->SetCursor(TDGCursor::Default);
    diagram->SetInsertMode(false);
    diagram->SetConnectMode(false);
    diagram->HighlightMode = false;
    switch (tool) {
      case TDrawingTool::Highlight:
        diagram->HighlightMode = true;
        break;
      case TDrawingTool::Entity:
      case TDrawingTool::TextArea:
      case TDrawingTool::GroupBox:
        diagram->SetInsertMode(true);
        break;
      case TDrawingTool::IdentifyingRelationship:
      case TDrawingTool::NonIdentifyingRelationship:
      case TDrawingTool::ManyToManyRelationship:
      case TDrawingTool::SubCategory:
        diagram->SetConnectMode(true);
        break;
      case TDrawingTool::Pointer:
      case TDrawingTool::Hand:
        break;
    }
    if (tool == TDrawingTool::Hand)
      diagram->EnterPanMode();
    else
      diagram->ExitPanMode();
  }
  DrawingTool = tool;
  ToolButtons[static_cast<std::size_t>(tool)]->setChecked(true);
  CheckInsertItems();
  ApplyCursorSlot(CursorSlotOfTool(tool));
}
