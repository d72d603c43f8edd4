#include "ui/editors/zEntityTableConstraintsPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zAttributesSelector.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zPropertiesEditor.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zEntityPageGrid.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

constexpr int kConstraintHeaderHeight = 32;
constexpr int kSelectorWidth = 345;
constexpr const char* kConstraintsWidthsKey = "\\grids\\tableconstraints";
constexpr const char* kNoConstraintText = "No table constraint selected.";

}  // namespace

TEntityTableConstraintsPage::TEntityTableConstraintsPage(TVELProject& project, QAbstractButton* okButton,
                                                         QAbstractButton* cancelButton, QWidget* parent)
    : QWidget(parent), project_(project), ok_(okButton), cancel_(cancelButton) {
  const TVELDatabaseSettings* settings = project_.DataDictionary.DatabaseSettings.get();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  ConstraintsGrid = new TVELGrid(this);
  std::string labels;
  for (const TVELNamedObject* label : project_.Labels) labels += (labels.empty() ? "" : ",") + label->GetName();
  TVELSettingsList& templates = project_.GetNameTemplates();
  ConstraintsGrid->AddColumn("Name/template", "NameTemplate", 220, gekComboBox,
                             templates.GetValue("TUCONNAMETEMPLATE") + "," + templates.GetValue("TCCONNAMETEMPLATE"));
  ConstraintsGrid->AddColumn("Constraint name", "ObjectName", 220, gekText);
  ConstraintsGrid->AddColumn("Type", "Type", 120, gekText);
  ConstraintsGrid->AddColumn("Labels", "labels", 160, gekCheckList, labels);
  ConstraintsGrid->SetButtons(31);
  ConstraintsGrid->SetAddHint("Add unique constraint");
  ConstraintsGrid->SetAdd2Hint("Add check constraint");
  ConstraintsGrid->SetDeleteHint("Delete constraint");
  ConstraintsGrid->SetUpHint("Move constraint upwards");
  ConstraintsGrid->SetDownHint("Move constraint downwards");
  ConstraintsGrid->UpdatePopupMenu();
  ConstraintsGrid->OnButtonClick = [this](QObject* sender) { TableConstraintButtonClick(sender); };
  HookEntityPageGrid(*ConstraintsGrid, project_, ok_, cancel_);
  ConstraintsGrid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode* node, int) {
    TableConstraintFocusChanged(node != nullptr ? node->Object : nullptr);
  };
  ConstraintsGrid->LoadColumnWidths(std::string(kAppRegistryKey) + kConstraintsWidthsKey);
  layout->addWidget(ConstraintsGrid, 1);

  pProperties = new QWidget(this);
  auto* properties = new QVBoxLayout(pProperties);
  properties->setContentsMargins(0, 0, 0, 0);
  properties->setSpacing(0);
  auto* header = new QLabel(QStringLiteral("Properties"), pProperties);
  header->setFixedHeight(kConstraintHeaderHeight);
  header->setContentsMargins(8, 0, 0, 0);
  properties->addWidget(header);
  TCPageControl = new QTabWidget(pProperties);
  properties->addWidget(TCPageControl, 1);
  pProperties->setMinimumHeight(200);
  layout->addWidget(pProperties);

  // General: the unique constraint's selector, or the check constraint's
  // expression beside a spacer half the sub-page wide.
  pGeneral = new QWidget;
  auto* generalLayout = new QVBoxLayout(pGeneral);
  generalLayout->setContentsMargins(0, 0, 0, 0);
  subPageTexts_[cspGeneral] = new QLabel(pGeneral);
  generalLayout->addWidget(subPageTexts_[cspGeneral], 1);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  generalLayout->addLayout(row, 1);
  AttributesSelector = new TVELAttributesSelector(pGeneral);
  AttributesSelector->SetLeftCaption(QStringLiteral("Available attributes:"));
  AttributesSelector->SetRightCaption(QStringLiteral("Attributes in constraint:"));
  AttributesSelector->UpdateIDs = true;
  AttributesSelector->setFixedWidth(kSelectorWidth);
  row->addWidget(AttributesSelector);
  CheckProperties = new TPropertiesEditor(pGeneral);
  CheckProperties->EmptyText = kNoConstraintText;
  CheckProperties->AddProperty(1, 1, 0, "Check constraint", "checkconstraint", petButtonEditEx);
  CheckProperties->OnBeforeChange = [this](TPropertiesEditor*, TVELNamedObject* object, const std::string& property,
                                           const std::string& value) {
    if (CancelHasFocus(cancel_)) return;
    object->ValidatePropertyValue(property, value);
  };
  row->addWidget(CheckProperties, 1);
  pSpacer = new QWidget(pGeneral);
  row->addWidget(pSpacer);
  pGeneral->installEventFilter(this);
  TCPageControl->addTab(pGeneral, QStringLiteral("General"));

  memTCOptions = new QPlainTextEdit;
  memTCNote = new QPlainTextEdit;
  memTCToDo = new QPlainTextEdit;
  const std::array<QPlainTextEdit*, cspCount> memos{nullptr, memTCOptions, memTCNote, memTCToDo};
  const char* captions[] = {"General", "Constraint options", "Note", "To do"};
  for (int i = cspConstraintOptions; i < cspCount; ++i) {
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    subPageTexts_[static_cast<std::size_t>(i)] = new QLabel(page);
    pageLayout->addWidget(subPageTexts_[static_cast<std::size_t>(i)], 1);
    pageLayout->addWidget(memos[static_cast<std::size_t>(i)], 1);
    TCPageControl->addTab(page, QString::fromUtf8(captions[i]));
  }
  for (QLabel* text : subPageTexts_) text->setAlignment(Qt::AlignCenter);
  const bool options =
      settings != nullptr && (settings->enablechecktableconstraintoptions || settings->enableuniqueconstraintoptions);
  const std::vector<bool> shown{true, options, true, true};
  const TStringList numbered = NumberVisibleTabs(TStringList(std::begin(captions), std::end(captions)), shown);
  for (int i = 0; i < cspCount; ++i) {
    TCPageControl->setTabText(i, ToQString(numbered[static_cast<std::size_t>(i)]));
    TCPageControl->setTabVisible(i, shown[static_cast<std::size_t>(i)]);
  }
  for (QPlainTextEdit* memo : {memTCOptions, memTCNote, memTCToDo}) memo->installEventFilter(this);
  connect(TCPageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) { SubPageChanged(index); }));
  TableConstraintFocusChanged(nullptr);
}

TEntityTableConstraintsPage::~TEntityTableConstraintsPage() {
  pGeneral->removeEventFilter(this);
  for (QPlainTextEdit* memo : {memTCOptions, memTCNote, memTCToDo}) memo->removeEventFilter(this);
  Guarded([this] { ConstraintsGrid->SaveColumnWidths(std::string(kAppRegistryKey) + kConstraintsWidthsKey); });
}

void TEntityTableConstraintsPage::Bind(TVELEntity* entity) {
  entity_ = entity;
  ConstraintsGrid->Clear();
  ConstraintsGrid->Rows = entity != nullptr ? &entity->TableConstraints : nullptr;
  TableConstraintFocusChanged(nullptr);
}

void TEntityTableConstraintsPage::Opened() {
  ConstraintsGrid->Refresh();
  if (entity_ != nullptr && entity_->TableConstraints.Count() > 0)
    SelectTableConstraint(entity_->TableConstraints.GetObject(0));
  else
    TableConstraintFocusChanged(nullptr);
  TCPageControl->setCurrentIndex(cspGeneral);
}

void TEntityTableConstraintsPage::TableConstraintFocusChanged(TVELNamedObject* object) {
  // What was typed for the constraint that loses the focus stays with it.
  if (CurrentTableConstraint != nullptr && CurrentTableConstraint != object)
    for (QPlainTextEdit* memo : {memTCOptions, memTCNote, memTCToDo}) WriteMemo(memo);
  CurrentTableConstraint = dynamic_cast<TVELConstraint*>(object);
  TVELConstraint* constraint = CurrentTableConstraint;
  const bool unique = constraint != nullptr && constraint->Kind == TVELConstraintKind::Unique;
  const bool check = constraint != nullptr && constraint->Kind == TVELConstraintKind::Check;
  if (unique) {
    AttributesSelector->Entity = entity_;
    AttributesSelector->AttributeIDs = &constraint->GetAttributeIDs();
    AttributesSelector->Load();
  } else {
    // Nothing of another constraint may be written through it.
    AttributesSelector->Entity = nullptr;
    AttributesSelector->AttributeIDs = nullptr;
  }
  CheckProperties->SetObject(check ? constraint : nullptr);
  CheckProperties->Relayout();
  AttributesSelector->setVisible(unique);
  CheckProperties->setVisible(check);
  pSpacer->setVisible(check);
  SetMemoText(*memTCOptions, constraint ? constraint->Options : std::string());
  SetMemoText(*memTCNote, constraint ? constraint->Note : std::string());
  SetMemoText(*memTCToDo, constraint ? constraint->ToDo : std::string());
  for (QWidget* control : std::initializer_list<QWidget*>{memTCOptions, memTCNote, memTCToDo})
    control->setVisible(constraint != nullptr);
  for (QLabel* text : subPageTexts_) {
    text->setText(constraint ? QString() : QString::fromUtf8(kNoConstraintText));
    text->setVisible(constraint == nullptr);
  }
}

void TEntityTableConstraintsPage::SelectTableConstraint(TVELNamedObject* constraint) {
  QTreeView* view = ConstraintsGrid->View();
  if (view->model() != nullptr && view->model()->rowCount() > 0) view->setCurrentIndex(view->model()->index(0, 0));
  ConstraintsGrid->SelectObject(constraint);
  TableConstraintFocusChanged(ConstraintsGrid->GetFocusedObject());
}

void TEntityTableConstraintsPage::TableConstraintButtonClick(QObject* sender) {
  TVELEntity* entity = entity_;
  if (entity == nullptr) return;
  TVELNamedObject* focused = ConstraintsGrid->GetFocusedObject();
  const bool addUnique = sender == ConstraintsGrid->AddButton.data();
  if (addUnique || sender == ConstraintsGrid->Add2Button.data()) {
    TVELConstraint* added = entity->AddConstraint(addUnique ? TVELConstraintKind::Unique : TVELConstraintKind::Check,
                                                  TVELConstraintLevel::TableConstraint);
    added->SetNameTemplate(project_.GetNameTemplates().GetValue(addUnique ? "TUCONNAMETEMPLATE" : "TCCONNAMETEMPLATE"));
    ConstraintsGrid->Refresh();
    SelectTableConstraint(added);
  } else if (sender == ConstraintsGrid->DeleteButton.data()) {
    if (focused == nullptr) return;
    const int row = entity->TableConstraints.IndexOf(focused);
    TableConstraintFocusChanged(nullptr);
    ConstraintsGrid->Refresh();
    entity->TableConstraints.DeleteObject(focused);
    ConstraintsGrid->Refresh();
    if (row < entity->TableConstraints.Count()) SelectTableConstraint(entity->TableConstraints.GetObject(row));
  }
}

bool TEntityTableConstraintsPage::CommitEdits() {
  const bool cellKept = ConstraintsGrid->EndEditing();
  for (QPlainTextEdit* memo : {memTCOptions, memTCNote, memTCToDo}) WriteMemo(memo);
  return cellKept;
}

QString TEntityTableConstraintsPage::SubPageText(int subPage) const {
  if (subPage < 0 || subPage >= cspCount) return {};
  QLabel* text = subPageTexts_[static_cast<std::size_t>(subPage)];
  return text->isHidden() ? QString() : text->text();
}

void TEntityTableConstraintsPage::SubPageChanged(int index) {
  QPlainTextEdit* memo = index == cspConstraintOptions ? memTCOptions
                         : index == cspNote            ? memTCNote
                         : index == cspToDo            ? memTCToDo
                                                       : nullptr;
  if (memo != nullptr && memo->isVisible()) memo->setFocus();
}

void TEntityTableConstraintsPage::WriteMemo(QPlainTextEdit* memo) {
  if (CurrentTableConstraint == nullptr) return;
  TRareString& target = memo == memTCOptions ? CurrentTableConstraint->Options
                        : memo == memTCNote  ? CurrentTableConstraint->Note
                                             : CurrentTableConstraint->ToDo;
  const std::string text = MemoText(*memo);
  if (target != text) target = text;
}

bool TEntityTableConstraintsPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == pGeneral) pSpacer->setFixedWidth(pGeneral->width() / 2);
  if (event->type() == QEvent::FocusOut)
    for (QPlainTextEdit* memo : {memTCOptions, memTCNote, memTCToDo})
      if (watched == memo) WriteMemo(memo);
  return QWidget::eventFilter(watched, event);
}
