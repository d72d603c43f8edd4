#pragma once
// "Change case of names": the case of the names of the chosen kinds of
// object, changed in one undoable action.
#include "ui/controls/frmSimple.h"

class QCheckBox;
class QGroupBox;
class TVELLabeledComboBox;

class TFormNamingTool : public TFormSimple {
public:
  explicit TFormNamingTool(QWidget* parent);

  QGroupBox* gpApplyTo = nullptr;
  QCheckBox* chEntityName = nullptr;
  QCheckBox* chRelationshipName = nullptr;
  QCheckBox* chSubCategoryName = nullptr;
  QCheckBox* chSequenceName = nullptr;
  QCheckBox* chTriggerName = nullptr;
  QCheckBox* chIndexName = nullptr;
  QCheckBox* chAttributeName = nullptr;
  QCheckBox* chDomainName = nullptr;
  QCheckBox* chViewName = nullptr;
  QCheckBox* chProcedureName = nullptr;
  QCheckBox* chRuleName = nullptr;
  TVELLabeledComboBox* cbCase = nullptr;

  void InitControls() override;
  // A refusal or failure keeps the dialog open with nothing changed.
  void done(int result) override;
};

bool ShowNamingTool();
