/*
 * Edits an entity's triggers directly in the entity's own list, without working copies. A focus
 * change in the grid, a button click, Bind and Opened all end in TriggerFocusChanged, which writes
 * the editors back to the trigger being left and then loads the new one. CurrentTrigger is the
 * state they share, and it has to point at a live trigger or be null whenever the focus moves.
 * CommitEdits flushes whatever is still pending in the cell, the code panel and the memos.
 */
#include "ui/editors/zEntityTriggersPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "model/zEntity.h"
#include "model/zTrigger.h"
#include "project/zProject.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zEntityPageGrid.h"
#include "ui/editors/zEntitySubPages.h"
#include "ui/editors/zEditor.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

constexpr const char* kTriggersWidthsKey = "\\grids\\triggers";

}  // namespace

TEntityTriggersPage::TEntityTriggersPage(TVELProject& project, QAbstractButton* okButton,
                                         QAbstractButton* cancelButton, QWidget* parent)
    : QWidget(parent), project_(project), ok_(okButton), cancel_(cancelButton) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  TriggersGrid = new TVELGrid(this);
  std::string labels;
  // The choices are the project's label names joined with commas, collected once while the page is
  // built.
  for (const TVELNamedObject* label : project_.Labels) labels += (labels.empty() ? "" : ",") + label->GetName();
  TriggersGrid->AddColumn("Trigger name", "ObjectName", 240, gekText);
  TriggersGrid->AddColumn("Labels", "labels", 160, gekCheckList, labels);
  TriggersGrid->SetButtons(23);
  TriggersGrid->SetAddHint("Add trigger (CTRL-Insert)");
  TriggersGrid->SetDeleteHint("Delete trigger (CTRL-Del)");
  TriggersGrid->SetUpHint("Move trigger upwards");
  TriggersGrid->SetDownHint("Move trigger downwards");
  TriggersGrid->UpdatePopupMenu();
  TriggersGrid->OnButtonClick = [this](QObject* sender) { TriggerButtonClick(sender); };
  HookEntityPageGrid(*TriggersGrid, project_, ok_, cancel_);
  TriggersGrid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode* node, int) {
    TriggerFocusChanged(node != nullptr ? node->Object : nullptr);
  };
  TriggersGrid->LoadColumnWidths(std::string(kAppRegistryKey) + kTriggersWidthsKey);
  layout->addWidget(TriggersGrid, 1);

  SubPages = new TEntitySubPages(this);
  pProperties = SubPages;
  TriggerPageControl = SubPages->Tabs;
  layout->addWidget(pProperties);

  TriggerCode = new TCodePanel;
  memTriggerNote = new QPlainTextEdit;
  memTriggerToDo = new QPlainTextEdit;
  SubPages->AddControlPage(TriggerCode, "General");
  SubPages->AddControlPage(memTriggerNote, "Note");
  SubPages->AddControlPage(memTriggerToDo, "To do");
  SubPages->ShowPages(std::vector<bool>(tspCount, true));
  memos_.Bind(memTriggerNote, &TVELTrigger::Note);
  memos_.Bind(memTriggerToDo, &TVELTrigger::ToDo);
  // Lets eventFilter see the code memo lose the focus; the two other memos are handled through
  // memos_.
  TriggerCode->Editor->Memo->installEventFilter(this);
  TriggerFocusChanged(nullptr);
}

TEntityTriggersPage::~TEntityTriggersPage() {
  // Taken off while the page is still whole, because the base class tears down the child widgets
  // only after this body has run.
  TriggerCode->Editor->Memo->removeEventFilter(this);
  Guarded([this] { TriggersGrid->SaveColumnWidths(std::string(kAppRegistryKey) + kTriggersWidthsKey); });
}

// If a trigger is still focused, its pending text is written during this call, so the previously
// bound entity must still exist. Bind null before deleting an entity that is shown here.
void TEntityTriggersPage::Bind(TVELEntity* entity) {
  entity_ = entity;
  TriggersGrid->Clear();
  TriggersGrid->Rows = entity != nullptr ? &entity->Triggers : nullptr;
  TriggerFocusChanged(nullptr);
}

void TEntityTriggersPage::Opened() {
  TriggersGrid->Refresh();
  if (entity_ != nullptr && entity_->Triggers.Count() > 0)
    SelectTrigger(entity_->Triggers.GetObject(0));
  else
    TriggerFocusChanged(nullptr);
  TriggerPageControl->setCurrentIndex(tspGeneral);
}

// An object that is null or not a trigger leaves CurrentTrigger null, hides the three editors and
// shows the message instead. Passing the trigger already shown skips the write-back and reloads
// the editors from the model.
void TEntityTriggersPage::TriggerFocusChanged(TVELNamedObject* object) {
  // What was typed for the trigger that loses the focus stays with it.
  if (CurrentTrigger != nullptr && CurrentTrigger != object) {
    WriteCode();
    memos_.WriteBack();
  }
  CurrentTrigger = dynamic_cast<TVELTrigger*>(object);
  TVELTrigger* trigger = CurrentTrigger;
  TriggerCode->SetCode(trigger ? trigger->GetCode() : std::string());
  memos_.Show(trigger);
  for (QWidget* control : std::initializer_list<QWidget*>{TriggerCode, memTriggerNote, memTriggerToDo})
    control->setVisible(trigger != nullptr);
  SubPages->ShowFocused(trigger != nullptr, QStringLiteral("No trigger selected."));
}

// The page follows the object SelectGridObject returns, not the argument itself.
void TEntityTriggersPage::SelectTrigger(TVELNamedObject* trigger) { TriggerFocusChanged(SelectGridObject(*TriggersGrid, trigger)); }

// Only adding and deleting are handled here; any other sender falls through without effect.
void TEntityTriggersPage::TriggerButtonClick(QObject* sender) {
  TVELEntity* entity = entity_;
  if (entity == nullptr) return;
  TVELNamedObject* focused = TriggersGrid->GetFocusedObject();
  if (sender == TriggersGrid->AddButton.data()) {
    TVELTrigger* added = entity->AddChild<TVELTrigger>(true);
    TriggersGrid->Refresh();
    SelectTrigger(added);
  } else if (sender == TriggersGrid->DeleteButton.data()) {
    if (focused == nullptr) return;
    // Read before the deletion, while the trigger is still in the list. With three triggers,
    // deleting row 1 leaves a count of 2, so the former row 2 is selected next; deleting row 2
    // selects nothing here.
    const int row = entity->Triggers.IndexOf(focused);
    // Writes pending text while the trigger still exists and resets CurrentTrigger, which would
    // otherwise point at a deleted object.
    TriggerFocusChanged(nullptr);
    TriggersGrid->Refresh();
    entity->Triggers.DeleteObject(focused);
    TriggersGrid->Refresh();
    if (row < entity->Triggers.Count()) SelectTrigger(entity->Triggers.GetObject(row));
  }
}

// Code and memos are written even when the cell's value is refused; the result speaks for the cell
// alone.
bool TEntityTriggersPage::CommitEdits() {
  const bool cellKept = TriggersGrid->EndEditing();
  WriteCode();
  memos_.WriteBack();
  return cellKept;
}

QString TEntityTriggersPage::SubPageText(int subPage) const { return SubPages->PageText(subPage); }

void TEntityTriggersPage::WriteCode() {
  if (CurrentTrigger == nullptr) return;
  const std::string code = TriggerCode->GetCode();
  // Equal code is not assigned, so merely leaving the memo sets no property.
  if (CurrentTrigger->GetCode() != code) CurrentTrigger->SetPropertyValue("Code", code);
}

bool TEntityTriggersPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == TriggerCode->Editor->Memo) WriteCode();
  }
  // The event is passed on rather than consumed, so the memo still handles its own loss of focus.
  return QWidget::eventFilter(watched, event);
}
