#pragma once
// One data type of a target's list: its name, group, templates with a live
// preview, sizes, auto-numbering, synonyms and definition id.
#include <string>

#include "targets/zSLDatatypes.h"
#include "ui/controls/frmSimple.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TVELLabeledComboBox;
class TVELLabeledEdit;
class TVELLabeledIntegerEdit;

class TFormDataType : public TFormSimple {
public:
  // editedIndex: the type's line in the list, -1 for a new type.
  TFormDataType(QWidget* parent, const TDefRec& record, const TSLDatatypes& list, int editedIndex);

  TVELLabeledEdit* eListName = nullptr;
  TVELLabeledComboBox* cbTypeGroup = nullptr;
  QGroupBox* gbTemplate = nullptr;
  TVELLabeledEdit* eBaseTemplate = nullptr;
  TVELLabeledEdit* eExtraTemplate = nullptr;
  TVELLabeledEdit* eAutoNumberTemplate = nullptr;
  TVELLabeledEdit* ePreview = nullptr;
  QGroupBox* gbValue = nullptr;
  TVELLabeledIntegerEdit* eDefLength = nullptr;
  TVELLabeledIntegerEdit* eDefPrecision = nullptr;
  TVELLabeledIntegerEdit* eMaxLength = nullptr;
  QGroupBox* gbAutoNumbering = nullptr;
  QCheckBox* chEnableAutoNumber = nullptr;
  QCheckBox* chIsAutoNumber = nullptr;
  TVELLabeledEdit* eFKType = nullptr;
  QGroupBox* gbSynonyms = nullptr;
  TVELLabeledEdit* eSynonyms = nullptr;
  QGroupBox* gbConversion = nullptr;
  TVELLabeledIntegerEdit* eDefinitionID = nullptr;

  // The record as the controls hold it; the fields the window does not show
  // keep the values it was opened with.
  TDefRec EditedRecord() const;
  void done(int result) override;

protected:
  void InitControls() override;
  void FormShow() override;

private:
  void ApplyAutoNumberRules();
  void UpdatePreview();
  TDefRec record_;
  const TSLDatatypes& list_;
  int editedIndex_;
};

// Shows the window on the record; on OK copies the edited fields back and
// returns true. IsDefault, ViewInDomainOnly and CreateAsType stay.
bool EditDataTypeDefinition(TDefRec& record, const TSLDatatypes& list, int editedIndex = -1);
