#pragma once
// Finds attributes (and domains) by data type or domain and gives the ticked
// ones another type or domain.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

#include "project/zReplaceDataTypes.h"
#include "ui/controls/frmSTD.h"

class TFormReplaceDataType : public TFormSTD {
public:
  explicit TFormReplaceDataType(QWidget* parent);

  QGroupBox* gbSearch = nullptr;
  QComboBox* cbSearchDataType = nullptr;
  QSpinBox* eSearchLength = nullptr;
  QCheckBox* chIgnoreLength = nullptr;
  QSpinBox* eSearchPrecision = nullptr;
  QCheckBox* chIgnorePrecision = nullptr;
  QGroupBox* gbReplace = nullptr;
  QComboBox* cbReplaceDataType = nullptr;
  QSpinBox* eReplaceLength = nullptr;
  QCheckBox* chPreserveLength = nullptr;
  QSpinBox* eReplacePrecision = nullptr;
  QCheckBox* chPreservePrecision = nullptr;
  QGroupBox* gbAdditional = nullptr;
  QCheckBox* chReplaceInDomains = nullptr;

  // Which edits and boxes the chosen types allow.
  void EnableControls();
  TVELDataTypeCriteria Criteria() const;

protected:
  void InitControls() override;
};

// The whole command over the active project.
void ReplaceDataTypeCommand();
