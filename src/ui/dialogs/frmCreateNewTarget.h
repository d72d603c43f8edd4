#pragma once
// A new target made from the definition files of an installed one.
#include <string>

#include "ui/controls/frmSimple.h"

class QLabel;
class TTargetDatabases;
class TVELLabeledComboBox;
class TVELLabeledEdit;

class TFormCreateNewTarget : public TFormSimple {
public:
  TFormCreateNewTarget(QWidget* parent, TTargetDatabases& catalogue);

  QWidget* Panel2 = nullptr;
  QLabel* lInfo = nullptr;
  TVELLabeledEdit* eID = nullptr;
  TVELLabeledEdit* eName = nullptr;
  TVELLabeledComboBox* cbCopyFrom = nullptr;

  // Raises the first refusal of what is typed; the dialog then stays open.
  void Validate() const;
  void done(int result) override;

protected:
  void InitControls() override;
  void FormShow() override;

private:
  TTargetDatabases& catalogue_;
};

// Shows the dialog; on OK writes the new target's files and says so. True
// when the files were written.
bool CreateNewTargetDefinition();
