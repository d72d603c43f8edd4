#include "ui/dialogs/frmDataType.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDataTypeEditing.h"
#include "ui/dialogs/zFormBuilders.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

constexpr int kDataTypeFormWidth = 587;
constexpr int kDataTypeRowHeight = 24;

QLabel* HintLabel(QWidget* parent, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->adjustSize();
  label->move(left, top);
  return label;
}

// Hidden or disabled parts of the auto-numbering group hold nothing: a text
// nobody can see would still be saved.
void SetEditableOrCleared(TVELLabeledEdit* edit, bool editable) {
  if (!editable) edit->clear();
  edit->SetReadOnlyEx(!editable);
}

int32_t IntegerOf(const TVELLabeledIntegerEdit* edit) { return edit->Value(); }

}  // namespace

TFormDataType::TFormDataType(QWidget* parent, const TDefRec& record, const TSLDatatypes& list, int editedIndex)
    : TFormSimple(parent, "FormDataType"), record_(record), list_(list), editedIndex_(editedIndex) {
  SetSizeable(false);
  setWindowTitle(ToQString("Edit Data Type : " + record.ListName));
  bHelp->hide();
  auto* page = new QWidget(Panel1);
  page->setObjectName(QStringLiteral("pMain"));
  Panel1Layout->addWidget(page, 1);

  eListName = MakeNamedLabeled<TVELLabeledEdit>(page, "eListName", kDTListNameCaption, 100);
  cbTypeGroup = MakeNamedLabeled<TVELLabeledComboBox>(page, "cbTypeGroup", kDTTypeGroupCaption, 100);
  const int left = 8 + std::max(eListName->CaptionWidth(), cbTypeGroup->CaptionWidth());
  eListName->setGeometry(left, 8, 220, 21);
  cbTypeGroup->setGeometry(left, 8 + kDataTypeRowHeight + 4, 220, 21);
  for (const char* name : kTypeGroupNames) cbTypeGroup->addItem(QString::fromUtf8(name));

  const int width = kDataTypeFormWidth - 16;
  gbTemplate = MakeNamedGroup(page, "gbTemplate", "Template: ");
  gbTemplate->setGeometry(0, cbTypeGroup->geometry().bottom() + 10, width, 212);
  struct TTemplateRow {
    TVELLabeledEdit** edit;
    const char* name;
    const char* caption;
    const char* hint;
  };
  const TTemplateRow rows[] = {
      {&eBaseTemplate, "eBaseTemplate", kDTBaseTemplateCaption, "For example: VARCHAR(%L)"},
      {&eExtraTemplate, "eExtraTemplate", kDTExtraTemplateCaption, "For example: [ %UNSIGNED]"},
      {&eAutoNumberTemplate, "eAutoNumberTemplate", kDTAutoNumberTemplateCaption, "For example: [IDENTITY(%S,%I)"},
      {&ePreview, "ePreview", "Preview:", nullptr},
  };
  int top = 36;
  for (const TTemplateRow& row : rows) {
    *row.edit = MakeNamedLabeled<TVELLabeledEdit>(gbTemplate, row.name, row.caption, -1, lpAbove);
    (*row.edit)->setGeometry(8, top, 300, 21);
    if (row.hint != nullptr) HintLabel(gbTemplate, row.hint, 320, top + 3);
    top += 44;
  }
  ePreview->setReadOnly(true);
  ePreview->setGeometry(8, ePreview->y(), width - 16, 21);
  QPalette info = ePreview->palette();
  info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
  ePreview->setPalette(info);

  gbValue = MakeNamedGroup(page, "gbValue", "Value: ");
  eDefLength = MakeNamedLabeled<TVELLabeledIntegerEdit>(gbValue, "eDefLength", kDTDefLengthCaption);
  eDefPrecision = MakeNamedLabeled<TVELLabeledIntegerEdit>(gbValue, "eDefPrecision", kDTDefPrecisionCaption);
  eMaxLength = MakeNamedLabeled<TVELLabeledIntegerEdit>(gbValue, "eMaxLength", kDTMaxLengthCaption);
  ArrangeGroupBoxControls(gbValue, 236, std::max(126, eDefPrecision->BoundLabel()->width() + 4), kDataTypeRowHeight);
  gbValue->move(0, gbTemplate->geometry().bottom() + 8);

  gbAutoNumbering = MakeNamedGroup(page, "gbAutoNumbering", "Auto Numbering: ");
  chEnableAutoNumber = MakeNamedCheck(gbAutoNumbering, "chEnableAutoNumber", "Enable auto numbering");
  chIsAutoNumber = MakeNamedCheck(gbAutoNumbering, "chIsAutoNumber", "Is auto number data type");
  eFKType = MakeNamedLabeled<TVELLabeledEdit>(gbAutoNumbering, "eFKType", kDTFKTypeCaption);
  ArrangeGroupBoxControls(gbAutoNumbering, width - gbValue->width() - 8,
                          std::max(158, eFKType->BoundLabel()->width() + 4), kDataTypeRowHeight);
  gbAutoNumbering->move(gbValue->geometry().right() + 1 + 8, gbValue->y());

  gbSynonyms = MakeNamedGroup(page, "gbSynonyms", "Synonyms (separate synonyms with , ): ");
  eSynonyms = new TVELLabeledEdit(gbSynonyms);
  eSynonyms->setObjectName(QStringLiteral("eSynonyms"));
  eSynonyms->setGeometry(8, 20, width - 16, 21);
  gbSynonyms->setGeometry(0, gbValue->geometry().bottom() + 8, width, 50);

  gbConversion = MakeNamedGroup(page, "gbConversion", "Conversion/portability: ");
  eDefinitionID = MakeNamedLabeled<TVELLabeledIntegerEdit>(gbConversion, "eDefinitionID", kDTDefinitionIDCaption);
  ArrangeGroupBoxControls(gbConversion, width, 126, kDataTypeRowHeight);
  gbConversion->move(0, gbSynonyms->geometry().bottom() + 8);
  resize(kDataTypeFormWidth, gbConversion->geometry().bottom() + 1 + 8 + kButtonPanelHeight + 8);

  for (TVELLabeledEdit* edit : {eBaseTemplate, eExtraTemplate, eAutoNumberTemplate})
    connect(edit, &QLineEdit::textChanged, this, GuardedSlot([this] { UpdatePreview(); }));
  for (QCheckBox* box : {chEnableAutoNumber, chIsAutoNumber})
    connect(box, &QCheckBox::clicked, this, GuardedSlot([this] { ApplyAutoNumberRules(); }));
}

void TFormDataType::InitControls() {
  eListName->setText(ToQString(record_.ListName));
  cbTypeGroup->setCurrentIndex(cbTypeGroup->findText(ToQString(record_.TypeGroup)));
  eBaseTemplate->setText(ToQString(record_.PhysName));
  eExtraTemplate->setText(ToQString(record_.PhysExtra));
  eAutoNumberTemplate->setText(ToQString(record_.PhysAutoNumber));
  eDefLength->SetValue(record_.DefLength);
  eDefPrecision->SetValue(record_.DefPrecision);
  eMaxLength->SetValue(record_.MaxLength);
  chEnableAutoNumber->setChecked(record_.EnableAutoNumber);
  chIsAutoNumber->setChecked(record_.IsAutoNumber);
  eFKType->setText(ToQString(record_.FKPhysName));
  eSynonyms->setText(ToQString(record_.Synonyms));
  eDefinitionID->SetValue(record_.DefinitionID);
  ApplyAutoNumberRules();
  UpdatePreview();
}

void TFormDataType::FormShow() { eListName->setFocus(); }

void TFormDataType::ApplyAutoNumberRules() {
  const TDTAutoNumberState state = AutoNumberRules(chEnableAutoNumber->isChecked(), chIsAutoNumber->isChecked());
  chIsAutoNumber->setChecked(state.IsAutoNumberChecked);
  chIsAutoNumber->setEnabled(state.IsAutoNumberEnabled);
  SetEditableOrCleared(eAutoNumberTemplate, state.AutoNumberTemplateEditable);
  SetEditableOrCleared(eFKType, state.FKTypeEditable);
}

void TFormDataType::UpdatePreview() {
  ePreview->setText(ToQString(DataTypePreview(FromQString(eBaseTemplate->text()), FromQString(eExtraTemplate->text()),
                                              FromQString(eAutoNumberTemplate->text()))));
}

TDefRec TFormDataType::EditedRecord() const {
  TDefRec record = record_;
  record.ListName = FromQString(eListName->text());
  record.TypeGroup = FromQString(cbTypeGroup->currentText());
  record.PhysName = FromQString(eBaseTemplate->text());
  record.PhysExtra = FromQString(eExtraTemplate->text());
  record.PhysAutoNumber = FromQString(eAutoNumberTemplate->text());
  record.DefLength = IntegerOf(eDefLength);
  record.DefPrecision = IntegerOf(eDefPrecision);
  record.MaxLength = IntegerOf(eMaxLength);
  record.EnableAutoNumber = chEnableAutoNumber->isChecked();
  record.IsAutoNumber = chIsAutoNumber->isChecked();
  record.FKPhysName = FromQString(eFKType->text());
  record.Synonyms = FromQString(eSynonyms->text());
  record.DefinitionID = IntegerOf(eDefinitionID);
  return record;
}

void TFormDataType::done(int result) {
  if (result == mrOK && !Guarded([this] {
        const std::string refusal = CheckDataTypeDefinition(EditedRecord(), record_.ListName, editedIndex_, list_);
        if (!refusal.empty()) throw EVELError(refusal);
      }))
    return;
  TFormSimple::done(result);
}

bool EditDataTypeDefinition(TDefRec& record, const TSLDatatypes& list, int editedIndex) {
  TFormDataType form(MainWindowWidget(), record, list, editedIndex);
  if (RunModal(form) != mrOK) return false;
  record = form.EditedRecord();
  return true;
}
