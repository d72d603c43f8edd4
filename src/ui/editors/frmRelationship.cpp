#include "ui/editors/frmRelationship.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "diagram/zDiagram.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmArrangeLinkedAttributesOrder.h"
#include "ui/editors/zLinkedAttributesPanel.h"
#include "ui/editors/zRelationshipExample.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"

namespace {

QString Q(std::string_view text) { return ToQString(text); }
std::string S(const QString& text) { return FromQString(text); }

// Designed tops of the General page's rows; the shape moves some of them up.
constexpr int kNameTop = 8;
constexpr int kFKTop = 32;
constexpr int kPhraseTop = 56;
constexpr int kCardinalityTop = 80;
constexpr int kCardinalityHeight = 44;
constexpr int kTypeTop = 132;
constexpr int kPageWidth = 574;

void SetCaption(TVELLabelHost& host, const char* caption) {
  host.BoundLabel()->SetCaption(QString::fromUtf8(caption));
}

}  // namespace

TFormRelationship::TFormRelationship(QWidget* parent, TVELRelationship& relationship, bool hideLinkedAttributes)
    : TFormSimple(parent, "FormRelationship"),
      Relationship(relationship),
      HideLinkedAttributes(hideLinkedAttributes),
      state_(std::make_unique<TRelationshipEditState>(relationship)) {
  resize(582, 488);
  setWindowTitle(Q("Edit relationship : " + relationship.GetName()));
  PageControl = new QTabWidget(Panel1);
  Panel1Layout->addWidget(PageControl, 1);
  const char* captions[] = {"&General", "&Linked attributes", "Constraint options", "&Note", "&To do"};
  for (const char* caption : captions) PageControl->addTab(new QWidget(PageControl), QString::fromUtf8(caption));
  BuildGeneralPage();

  auto fill = [&](int index, QWidget* child) {
    auto* layout = new QVBoxLayout(PageControl->widget(index));
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(child, 1);
    return layout;
  };
  fill(pgConstraintOptions, memConstraintOptions = new QPlainTextEdit);
  fill(pgNote, memNote = new QPlainTextEdit);
  fill(pgToDo, memToDo = new QPlainTextEdit);
  LinkedAttributesPanel = new TVELLinkedAttributesPanel(nullptr, relationship);
  QVBoxLayout* linked = fill(pgLinkedAttributes, LinkedAttributesPanel);
  bArrangeOrder = new QPushButton(QStringLiteral("Arrange order..."));
  bArrangeOrder->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(bArrangeOrder);
  linked->addLayout(row);

  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int) { FocusPageControl(); }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Settingrelationshipproperties"); }));
  connect(bArrangeOrder, &QPushButton::clicked, this, GuardedSlot([this] { bArrangeOrderClick(); }));
  connect(eFromPhrase, &QLineEdit::editingFinished, this, GuardedSlot([this] { UpdateExample(); }));
  connect(eToPhrase, &QLineEdit::editingFinished, this, GuardedSlot([this] { UpdateExample(); }));
}

TFormRelationship::~TFormRelationship() {
  // The pages go after this part of the window: a page change they cause
  // must not reach handlers of a form that is already gone.
  PageControl->blockSignals(true);
}

void TFormRelationship::BuildGeneralPage() {
  QWidget* page = PageControl->widget(pgGeneral);
  cbName = new TVELLabeledComboBox(page);
  cbName->setEditable(true);
  cbName->setInsertPolicy(QComboBox::NoInsert);
  SetCaption(*cbName, "Relationship name:");
  eName = new QLineEdit(page);
  cbFKName = new TVELLabeledComboBox(page);
  cbFKName->setEditable(true);
  cbFKName->setInsertPolicy(QComboBox::NoInsert);
  SetCaption(*cbFKName, "FK constraint name:");
  eFKName = new QLineEdit(page);
  for (QLineEdit* edit : {eName, eFKName}) {
    edit->setReadOnly(true);
    // Shown for reading only: tabbing skips them.
    edit->setFocusPolicy(Qt::ClickFocus);
  }
  eFromPhrase = new TVELLabeledEdit(page);
  SetCaption(*eFromPhrase, "Verb phrase:");
  lToPhrase = new QLabel(QStringLiteral("Inverse phrase"), page);
  lToPhrase->adjustSize();
  eToPhrase = new QLineEdit(page);
  lToPhrase->setBuddy(eToPhrase);

  rgCardinality = new QGroupBox(QStringLiteral("Cardinality: "), page);
  CardinalityGroup = new QButtonGroup(this);
  const char* items[] = {"Zero Or More", "One Or More", "Zero Or One", "Exactly One"};
  int x = 10;
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(items[i]), rgCardinality);
    button->adjustSize();
    button->move(x, 18);
    x += std::max(button->width() + 12, (kPageWidth - 20) / 4);
    CardinalityGroup->addButton(button, i);
  }
  rgCardinality->resize(std::max(kPageWidth - 16, x), kCardinalityHeight);

  cbType = new TVELLabeledComboBox(page);
  SetCaption(*cbType, "Relationship type:");
  cbMandatory = new QCheckBox(QStringLiteral("Mandatory parent"), page);
  cbMandatory->adjustSize();

  pBottom = new QWidget(page);
  pExample = new QWidget(pBottom);
  pExample->setAutoFillBackground(true);
  QPalette cream = pExample->palette();
  cream.setColor(QPalette::Window, ToQColor(clCream));
  pExample->setPalette(cream);
  Example = new TVELRelationshipExample(pExample);
  gbIntegrity = new QGroupBox(QStringLiteral("Integrity: "), pBottom);
  cbOnDelete = new TVELLabeledComboBox(gbIntegrity);
  SetCaption(*cbOnDelete, "On delete behaviour:");
  cbOnUpdate = new TVELLabeledComboBox(gbIntegrity);
  SetCaption(*cbOnUpdate, "On update behaviour:");
  for (TVELLabeledComboBox* list : {cbOnDelete, cbOnUpdate}) list->SetLabelPosition(lpAbove);

  // A caption longer than the designed width pushes its control to the right.
  for (TVELLabelHost* host : std::initializer_list<TVELLabelHost*>{cbName, cbFKName, eFromPhrase, cbType})
    captionWidth_ = std::max(captionWidth_, host->BoundLabel()->width() + 8);
}

void TFormRelationship::PlaceRows(const TRelationshipEditShape& shape) {
  const int left = 8 + captionWidth_;
  const int nameWidth = 190;
  const int right = kPageWidth - 8;
  cbName->setGeometry(left, kNameTop, nameWidth, 21);
  eName->setGeometry(left + nameWidth + 6, kNameTop, right - left - nameWidth - 6, 21);
  cbFKName->setGeometry(left, kFKTop, nameWidth, 21);
  eFKName->setGeometry(left + nameWidth + 6, kFKTop, right - left - nameWidth - 6, 21);
  const int phraseTop = kPhraseTop - shape.FKShift;
  eFromPhrase->setGeometry(left, phraseTop, 150, 21);
  lToPhrase->move(left + 160, phraseTop + 3);
  const int toLeft = lToPhrase->x() + lToPhrase->width() + 6;
  eToPhrase->setGeometry(toLeft, phraseTop, std::max(80, right - toLeft), 21);
  rgCardinality->move(8, kCardinalityTop - shape.TypeShift);
  const int typeTop = kTypeTop - shape.TypeShift;
  cbType->setGeometry(left, typeTop, 150, 21);
  cbMandatory->move(cbType->geometry().right() + 12, typeTop + 2);

  pBottom->setGeometry(8, typeTop + 21 + 8, right - 8, kBottomHeight);
  const int integrityWidth = shape.Integrity ? 190 : 0;
  pExample->setGeometry(0, 0, pBottom->width() - integrityWidth - (shape.Integrity ? 6 : 0), kBottomHeight);
  Example->setGeometry(10, 10, pExample->width() - 20, kBottomHeight - 20);
  gbIntegrity->setGeometry(pBottom->width() - integrityWidth, 0, integrityWidth, kBottomHeight);
  const int listWidth = integrityWidth - 20;
  cbOnDelete->setGeometry(10, 38, listWidth, 21);
  cbOnUpdate->setGeometry(10, 84, listWidth, 21);
  for (TVELLabelHost* host :
       std::initializer_list<TVELLabelHost*>{cbName, cbFKName, eFromPhrase, cbType, cbOnDelete, cbOnUpdate})
    host->PlaceBoundParts();
}

void TFormRelationship::InitControls() {
  const TRelationshipEditShape shape = state_->Shape(HideLinkedAttributes);
  const TRelationshipEditValues v = state_->ReadValues();
  // 1. Rule lists; a rule the target does not offer stays unselected.
  cbOnDelete->clear();
  cbOnUpdate->clear();
  for (const std::string& name : shape.DeleteRules) cbOnDelete->addItem(Q(name));
  for (const std::string& name : shape.UpdateRules) cbOnUpdate->addItem(Q(name));
  cbOnDelete->setCurrentIndex(cbOnDelete->findText(Q(v.DeleteRule)));
  cbOnUpdate->setCurrentIndex(cbOnUpdate->findText(Q(v.UpdateRule)));

  // 2. What the target and the kind show.
  PageControl->setTabVisible(pgLinkedAttributes, shape.LinkedAttributesPage);
  PageControl->setTabVisible(pgConstraintOptions, shape.ConstraintOptionsPage);
  gbIntegrity->setVisible(shape.Integrity);
  for (QWidget* control : {static_cast<QWidget*>(cbFKName), static_cast<QWidget*>(eFKName)})
    control->setVisible(shape.FKNames);
  for (QWidget* control : {static_cast<QWidget*>(eFromPhrase), static_cast<QWidget*>(lToPhrase),
                           static_cast<QWidget*>(eToPhrase)})
    control->setVisible(shape.Phrases);
  cbType->clear();
  if (shape.SubCategory) {
    cbType->addItem(QStringLiteral("Subcategory"));
    cbType->setCurrentIndex(0);
    cbType->SetReadOnlyEx(true);
    rgCardinality->setEnabled(false);
  } else {
    cbType->addItem(QStringLiteral("Identifying"));
    cbType->addItem(QStringLiteral("Non Identifying"));
  }
  PlaceRows(shape);

  // 3. Names with the project's templates offered.
  cbName->clear();
  cbName->addItem(Q(state_->RelationshipNameTemplate()));
  cbName->setCurrentText(Q(v.NameTemplate));
  eName->setText(Q(Relationship.GetName()));
  cbFKName->clear();
  cbFKName->addItem(Q(state_->FKNameTemplate()));
  cbFKName->setCurrentText(Q(v.FKNameTemplate));
  eFKName->setText(Q(Relationship.FKConstraint->GetName()));

  // 4. Values.
  if (QAbstractButton* button = CardinalityGroup->button(v.Cardinality)) button->setChecked(true);
  cbMandatory->setChecked(v.MandatoryParent);
  if (!shape.SubCategory) cbType->setCurrentIndex(v.TypeIndex);
  eFromPhrase->setText(Q(v.ParentPhrase));
  eToPhrase->setText(Q(v.ChildPhrase));
  memNote->setPlainText(Q(v.Note));
  memToDo->setPlainText(Q(v.ToDo));
  memConstraintOptions->setPlainText(Q(v.ConstraintOptions));

  // 5. Names expanded, handlers attached after the filling so it fired nothing.
  UpdateFKConstraintName();
  UpdateRelationshipName();
  AttachHandlers();
  const int clientHeight = cbType->y() + cbType->height() + pBottom->height() + 115;
  resize(width(), std::max(clientHeight, minimumSizeHint().height()));
  UpdateMandatoryParent();
  UpdateExample();
}

void TFormRelationship::AttachHandlers() {
  if (handlersAttached_) return;
  handlersAttached_ = true;
  connect(cbType, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { UpdateMandatoryParent(); }));
  connect(CardinalityGroup, &QButtonGroup::idClicked, this, GuardedSlot([this](int) { UpdateMandatoryParent(); }));
  connect(cbMandatory, &QCheckBox::clicked, this, GuardedSlot([this] { UpdateMandatoryParent(); }));
  connect(cbName, &QComboBox::editTextChanged, this, GuardedSlot([this] {
            UpdateRelationshipName();
            UpdateFKConstraintName();
          }));
  connect(cbFKName, &QComboBox::editTextChanged, this, GuardedSlot([this] { UpdateFKConstraintName(); }));
}

void TFormRelationship::UpdateMandatoryParent() {
  const bool editable = MandatoryParentEditable(cbType->currentIndex(), state_->IsSubCategory());
  if (!editable) cbMandatory->setChecked(true);
  cbMandatory->setEnabled(editable);
  UpdateExample();
}

void TFormRelationship::UpdateExample() {
  TRelationshipExampleValues& v = Example->Values;
  const TVELEntity* parent = state_->ParentEntity();
  const TVELEntity* child = state_->ChildEntity();
  v.ParentName = parent ? parent->GetName() : std::string();
  v.ChildName = child ? child->GetName() : std::string();
  v.Cardinality = std::max(0, CardinalityGroup->checkedId());
  v.RelationshipType = state_->IsSubCategory() ? 2 : cbType->currentIndex();
  v.MandatoryParent = cbMandatory->isChecked();
  const TVELDiagram* diagram = AppContext().ActiveDiagram;
  v.Notation = diagram ? diagram->Notation : 0;
  v.FromPhrase = S(eFromPhrase->text());
  v.ToPhrase = S(eToPhrase->text());
  Example->update();
}

void TFormRelationship::UpdateRelationshipName() { eName->setText(Q(state_->ExpandedName(S(cbName->currentText())))); }

void TFormRelationship::UpdateFKConstraintName() {
  eFKName->setText(Q(state_->ExpandedFKName(S(cbFKName->currentText()), S(cbName->currentText()))));
}

TRelationshipEditValues TFormRelationship::ValuesFromControls() const {
  TRelationshipEditValues v;
  v.NameTemplate = S(cbName->currentText());
  v.FKNameTemplate = S(cbFKName->currentText());
  v.ParentPhrase = S(eFromPhrase->text());
  v.ChildPhrase = S(eToPhrase->text());
  v.Cardinality = std::max(0, CardinalityGroup->checkedId());
  v.TypeIndex = std::max(0, cbType->currentIndex());
  v.MandatoryParent = cbMandatory->isChecked();
  v.DeleteRule = cbOnDelete->currentIndex() >= 0 ? S(cbOnDelete->currentText()) : std::string();
  v.UpdateRule = cbOnUpdate->currentIndex() >= 0 ? S(cbOnUpdate->currentText()) : std::string();
  v.Note = S(memNote->toPlainText());
  v.ToDo = S(memToDo->toPlainText());
  v.ConstraintOptions = S(memConstraintOptions->toPlainText());
  return v;
}

void TFormRelationship::OpenPage(int page) {
  if (page >= 0 && page < PageControl->count() && PageControl->isTabVisible(page)) PageControl->setCurrentIndex(page);
}

void TFormRelationship::FormShow() {
  FocusPageControl();
  LinkedAttributesPanel->Load();
}

void TFormRelationship::FocusPageControl() {
  switch (PageControl->currentIndex()) {
    case pgGeneral:
      if (cbName->isVisible() && cbName->isEnabled()) cbName->setFocus();
      break;
    case pgNote: memNote->setFocus(); break;
    case pgToDo: memToDo->setFocus(); break;
    default: break;
  }
}

void TFormRelationship::bArrangeOrderClick() {
  ArrangeLinkedAttributesOrder(Relationship, LinkedAttributesPanel->Pairs);
  LinkedAttributesPanel->UpdateLayout();
}

void TFormRelationship::done(int result) {
  if (result == mrOK) {
    const bool applied = Guarded([this] {
      try {
        state_->Apply(ValuesFromControls(), &LinkedAttributesPanel->Pairs);
      } catch (...) {
        if (state_->LastRefusal() == TRelationshipRefusal::Name) {
          PageControl->setCurrentIndex(pgGeneral);
          cbName->setFocus();
        }
        throw;
      }
    });
    if (!applied) return;
  }
  TFormSimple::done(result);
}

bool EditRelationship(TVELRelationship* relationship, int page, bool hideLinkedAttributes) {
  if (relationship == nullptr) return false;
  TFormRelationship form(MainWindowWidget(), *relationship, hideLinkedAttributes);
  form.OpenPage(page);
  return RunModal(form) == mrOK;
}
