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
#include "ui/editors/zEditor.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

constexpr int kTriggerHeaderHeight = 32;
constexpr const char* kTriggersWidthsKey = "\\grids\\triggers";

}  // namespace

TEntityTriggersPage::TEntityTriggersPage(TVELProject& project, QAbstractButton* okButton,
                                         QAbstractButton* cancelButton, QWidget* parent)
    : QWidget(parent), project_(project), ok_(okButton), cancel_(cancelButton) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  TriggersGrid = new TVELGrid(this);
  std::string labels;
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

  pProperties = new QWidget(this);
  auto* properties = new QVBoxLayout(pProperties);
  properties->setContentsMargins(0, 0, 0, 0);
  properties->setSpacing(0);
  auto* header = new QLabel(QStringLiteral("Properties"), pProperties);
  header->setFixedHeight(kTriggerHeaderHeight);
  header->setContentsMargins(8, 0, 0, 0);
  properties->addWidget(header);
  TriggerPageControl = new QTabWidget(pProperties);
  properties->addWidget(TriggerPageControl, 1);
  pProperties->setMinimumHeight(200);
  layout->addWidget(pProperties);

  TriggerCode = new TCodePanel;
  memTriggerNote = new QPlainTextEdit;
  memTriggerToDo = new QPlainTextEdit;
  const std::array<QWidget*, tspCount> controls{TriggerCode, memTriggerNote, memTriggerToDo};
  const char* captions[] = {"General", "Note", "To do"};
  for (int i = 0; i < tspCount; ++i) {
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    subPageTexts_[static_cast<std::size_t>(i)] = new QLabel(page);
    subPageTexts_[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignCenter);
    pageLayout->addWidget(subPageTexts_[static_cast<std::size_t>(i)], 1);
    pageLayout->addWidget(controls[static_cast<std::size_t>(i)], 1);
    TriggerPageControl->addTab(page, QString::fromUtf8(captions[i]));
  }
  const TStringList numbered =
      NumberVisibleTabs(TStringList(std::begin(captions), std::end(captions)), std::vector<bool>(tspCount, true));
  for (int i = 0; i < tspCount; ++i) TriggerPageControl->setTabText(i, ToQString(numbered[static_cast<std::size_t>(i)]));
  for (QPlainTextEdit* memo : {memTriggerNote, memTriggerToDo}) memo->installEventFilter(this);
  TriggerCode->Editor->Memo->installEventFilter(this);
  connect(TriggerPageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) {
            QPlainTextEdit* memo = index == tspNote ? memTriggerNote : index == tspToDo ? memTriggerToDo : nullptr;
            if (memo != nullptr && memo->isVisible()) memo->setFocus();
          }));
  TriggerFocusChanged(nullptr);
}

TEntityTriggersPage::~TEntityTriggersPage() {
  for (QPlainTextEdit* memo : {memTriggerNote, memTriggerToDo}) memo->removeEventFilter(this);
  TriggerCode->Editor->Memo->removeEventFilter(this);
  Guarded([this] { TriggersGrid->SaveColumnWidths(std::string(kAppRegistryKey) + kTriggersWidthsKey); });
}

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

void TEntityTriggersPage::TriggerFocusChanged(TVELNamedObject* object) {
  // What was typed for the trigger that loses the focus stays with it.
  if (CurrentTrigger != nullptr && CurrentTrigger != object) {
    WriteCode();
    WriteMemo(memTriggerNote);
    WriteMemo(memTriggerToDo);
  }
  CurrentTrigger = dynamic_cast<TVELTrigger*>(object);
  TVELTrigger* trigger = CurrentTrigger;
  TriggerCode->SetCode(trigger ? trigger->GetCode() : std::string());
  SetMemoText(*memTriggerNote, trigger ? trigger->Note : std::string());
  SetMemoText(*memTriggerToDo, trigger ? trigger->ToDo : std::string());
  for (QWidget* control : std::initializer_list<QWidget*>{TriggerCode, memTriggerNote, memTriggerToDo})
    control->setVisible(trigger != nullptr);
  for (QLabel* text : subPageTexts_) {
    text->setText(trigger ? QString() : QStringLiteral("No trigger selected."));
    text->setVisible(trigger == nullptr);
  }
}

void TEntityTriggersPage::SelectTrigger(TVELNamedObject* trigger) {
  QTreeView* view = TriggersGrid->View();
  if (view->model() != nullptr && view->model()->rowCount() > 0) view->setCurrentIndex(view->model()->index(0, 0));
  TriggersGrid->SelectObject(trigger);
  TriggerFocusChanged(TriggersGrid->GetFocusedObject());
}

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
    const int row = entity->Triggers.IndexOf(focused);
    TriggerFocusChanged(nullptr);
    TriggersGrid->Refresh();
    entity->Triggers.DeleteObject(focused);
    TriggersGrid->Refresh();
    if (row < entity->Triggers.Count()) SelectTrigger(entity->Triggers.GetObject(row));
  }
}

bool TEntityTriggersPage::CommitEdits() {
  const bool cellKept = TriggersGrid->EndEditing();
  WriteCode();
  WriteMemo(memTriggerNote);
  WriteMemo(memTriggerToDo);
  return cellKept;
}

QString TEntityTriggersPage::SubPageText(int subPage) const {
  if (subPage < 0 || subPage >= tspCount) return {};
  QLabel* text = subPageTexts_[static_cast<std::size_t>(subPage)];
  return text->isHidden() ? QString() : text->text();
}

void TEntityTriggersPage::WriteCode() {
  if (CurrentTrigger == nullptr) return;
  const std::string code = TriggerCode->GetCode();
  if (CurrentTrigger->GetCode() != code) CurrentTrigger->SetPropertyValue("Code", code);
}

void TEntityTriggersPage::WriteMemo(QPlainTextEdit* memo) {
  if (CurrentTrigger == nullptr) return;
  TRareString& target = memo == memTriggerNote ? CurrentTrigger->Note : CurrentTrigger->ToDo;
  const std::string text = MemoText(*memo);
  if (target != text) target = text;
}

bool TEntityTriggersPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == TriggerCode->Editor->Memo) WriteCode();
    for (QPlainTextEdit* memo : {memTriggerNote, memTriggerToDo})
      if (watched == memo) WriteMemo(memo);
  }
  return QWidget::eventFilter(watched, event);
}
