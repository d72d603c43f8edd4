/*
 * Builds the table constraint editing page, whose General tab switches between two editors
 * according to the constraint's kind. Bind attaches the entity's constraint list, Opened fills the
 * grid and focuses the first constraint, and CommitEdits ends a running cell edit and stores the
 * memos. Focus changes, button clicks, Bind and Opened all lead to TableConstraintFocusChanged,
 * which sets CurrentTableConstraint and points the selector, the expression editor and the memos
 * at it. These work on the constraint through pointers, so it is detached from them before it is
 * deleted.
 */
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
#include "ui/editors/zEntitySubPages.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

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
  // Gives a comma-separated list without a leading comma: labels A and B become "A,B".
  for (const TVELNamedObject* label : project_.Labels) labels += (labels.empty() ? "" : ",") + label->GetName();
  TVELSettingsList& templates = project_.GetNameTemplates();
  // Both kinds of constraint share this column, so its choices are the unique templates followed
  // by the check templates, joined by a comma.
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

  SubPages = new TEntitySubPages(this);
  pProperties = SubPages;
  TCPageControl = SubPages->Tabs;
  layout->addWidget(pProperties);

  // General: the unique constraint's selector, or the check constraint's
  // expression beside a spacer half the sub-page wide.
  pGeneral = new QWidget;
  QVBoxLayout* generalLayout = SubPages->AddPage(pGeneral, "General");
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
  // The selector and this editor share one row; TableConstraintFocusChanged shows at most one of
  // them at a time.
  row->addWidget(CheckProperties, 1);
  pSpacer = new QWidget(pGeneral);
  row->addWidget(pSpacer);
  // The spacer's width depends on the page's current width, so eventFilter has to see each resize
  // of pGeneral.
  pGeneral->installEventFilter(this);

  memTCOptions = new QPlainTextEdit;
  memTCNote = new QPlainTextEdit;
  memTCToDo = new QPlainTextEdit;
  SubPages->AddControlPage(memTCOptions, "Constraint options");
  SubPages->AddControlPage(memTCNote, "Note");
  SubPages->AddControlPage(memTCToDo, "To do");
  // One tab serves both kinds, so it is shown when either kind may have options; it does not
  // change with the focused constraint.
  const bool options =
      settings != nullptr && (settings->enablechecktableconstraintoptions || settings->enableuniqueconstraintoptions);
  SubPages->ShowPages({true, options, true, true});
  memos_.Bind(memTCOptions, &TVELConstraint::Options);
  memos_.Bind(memTCNote, &TVELConstraint::Note);
  memos_.Bind(memTCToDo, &TVELConstraint::ToDo);
  // Starts in the empty state; the selector, the expression editor, the memos and the sub-pages
  // have to exist before this call.
  TableConstraintFocusChanged(nullptr);
}

// pGeneral and the grid are deleted later, by the QWidget destructor, so both can still be used
// here. Removing the filter first keeps events of pGeneral from being sent to this object while it
// is being taken down.
TEntityTableConstraintsPage::~TEntityTableConstraintsPage() {
  pGeneral->removeEventFilter(this);
  Guarded([this] { ConstraintsGrid->SaveColumnWidths(std::string(kAppRegistryKey) + kConstraintsWidthsKey); });
}

// Attaches the entity's own constraint list, or none for null; the grid is not refreshed until
// Opened. The final call writes typed memo text back to the constraint shown so far, so that
// constraint must still exist when another entity is bound.
void TEntityTableConstraintsPage::Bind(TVELEntity* entity) {
  entity_ = entity;
  ConstraintsGrid->Clear();
  ConstraintsGrid->Rows = entity != nullptr ? &entity->TableConstraints : nullptr;
  TableConstraintFocusChanged(nullptr);
}

// The refresh comes first, since a constraint can be selected only once it has a row.
void TEntityTableConstraintsPage::Opened() {
  ConstraintsGrid->Refresh();
  if (entity_ != nullptr && entity_->TableConstraints.Count() > 0)
    SelectTableConstraint(entity_->TableConstraints.GetObject(0));
  else
    TableConstraintFocusChanged(nullptr);
  TCPageControl->setCurrentIndex(cspGeneral);
}

// Rebinds the lower half to the given object. Null, or an object that is not a constraint, leaves
// both kind flags false, so neither editor is shown and the sub-pages fall back to their text.
void TEntityTableConstraintsPage::TableConstraintFocusChanged(TVELNamedObject* object) {
  // What was typed for the constraint that loses the focus stays with it.
  if (CurrentTableConstraint != nullptr && CurrentTableConstraint != object) memos_.WriteBack();
  CurrentTableConstraint = dynamic_cast<TVELConstraint*>(object);
  TVELConstraint* constraint = CurrentTableConstraint;
  const bool unique = constraint != nullptr && constraint->Kind == TVELConstraintKind::Unique;
  const bool check = constraint != nullptr && constraint->Kind == TVELConstraintKind::Check;
  if (unique) {
    AttributesSelector->Entity = entity_;
    // The selector gets the address of the constraint's ID list, so that list must stay alive
    // while it is attached. Entity and list are both set before Load, which is to work with the
    // new constraint.
    AttributesSelector->AttributeIDs = &constraint->GetAttributeIDs();
    AttributesSelector->Load();
  } else {
    // Nothing of another constraint may be written through it.
    AttributesSelector->Entity = nullptr;
    AttributesSelector->AttributeIDs = nullptr;
  }
  // For a unique constraint the expression editor gets null as well, so it does not hold on to a
  // constraint it is not showing.
  CheckProperties->SetObject(check ? constraint : nullptr);
  CheckProperties->Relayout();
  AttributesSelector->setVisible(unique);
  CheckProperties->setVisible(check);
  pSpacer->setVisible(check);
  memos_.Show(constraint);
  for (QWidget* control : std::initializer_list<QWidget*>{memTCOptions, memTCNote, memTCToDo})
    control->setVisible(constraint != nullptr);
  SubPages->ShowFocused(constraint != nullptr, QString::fromUtf8(kNoConstraintText));
}

void TEntityTableConstraintsPage::SelectTableConstraint(TVELNamedObject* constraint) {
  // The object the grid really focused is used, which may differ from the constraint asked for.
  TableConstraintFocusChanged(SelectGridObject(*ConstraintsGrid, constraint));
}

void TEntityTableConstraintsPage::TableConstraintButtonClick(QObject* sender) {
  TVELEntity* entity = entity_;
  if (entity == nullptr) return;
  TVELNamedObject* focused = ConstraintsGrid->GetFocusedObject();
  // One branch serves both add buttons; this flag picks the kind and, further down, the matching
  // name template.
  const bool addUnique = sender == ConstraintsGrid->AddButton.data();
  if (addUnique || sender == ConstraintsGrid->Add2Button.data()) {
    TVELConstraint* added = entity->AddConstraint(addUnique ? TVELConstraintKind::Unique : TVELConstraintKind::Check,
                                                  TVELConstraintLevel::TableConstraint);
    // Set before the refresh, so the new row is built with its template already in place.
    added->SetNameTemplate(project_.GetNameTemplates().GetValue(addUnique ? "TUCONNAMETEMPLATE" : "TCCONNAMETEMPLATE"));
    ConstraintsGrid->Refresh();
    SelectTableConstraint(added);
  } else if (sender == ConstraintsGrid->DeleteButton.data()) {
    if (focused == nullptr) return;
    // The position has to be read before the deletion, when the constraint can still be found in
    // the list.
    const int row = entity->TableConstraints.IndexOf(focused);
    // Detaches the selector, the expression editor and the memos while the constraint still
    // exists, because typed memo text is written back into it at this moment.
    TableConstraintFocusChanged(nullptr);
    ConstraintsGrid->Refresh();
    entity->TableConstraints.DeleteObject(focused);
    ConstraintsGrid->Refresh();
    // The successor now stands at the freed position: deleting row 0 of two leaves one, 0 < 1
    // holds and the former row 1 is selected. Deleting row 1 leaves one too, but 1 < 1 fails and
    // no constraint is selected here.
    if (row < entity->TableConstraints.Count()) SelectTableConstraint(entity->TableConstraints.GetObject(row));
  }
}

bool TEntityTableConstraintsPage::CommitEdits() {
  const bool cellKept = ConstraintsGrid->EndEditing();
  // Runs even when the cell's value was refused, so the memo text does not depend on the grid's
  // result.
  memos_.WriteBack();
  return cellKept;
}

QString TEntityTableConstraintsPage::SubPageText(int subPage) const { return SubPages->PageText(subPage); }

bool TEntityTableConstraintsPage::eventFilter(QObject* watched, QEvent* event) {
  // A page 800 pixels wide gives a spacer of 400 and leaves the other half to the expression
  // editor, the only other widget shown in the row for a check constraint. The event is not
  // consumed here; the base class decides the answer.
  if (event->type() == QEvent::Resize && watched == pGeneral) pSpacer->setFixedWidth(pGeneral->width() / 2);
  return QWidget::eventFilter(watched, event);
}
