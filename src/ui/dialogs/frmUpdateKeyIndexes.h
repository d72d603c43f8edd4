#pragma once
// "Update key indexes": which kinds of key index the main window's update
// takes part in, their name templates (stored in the project's name
// templates) and the update mode. The update itself is the caller's.
#include <string>

#include "ui/controls/frmSimple.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class TFormUpdateKeyIndexes : public TFormSimple {
public:
  explicit TFormUpdateKeyIndexes(QWidget* parent);

  QGroupBox* gpKeyIndexes = nullptr;
  QCheckBox* chPK = nullptr;
  QCheckBox* chAK = nullptr;
  QCheckBox* chFK = nullptr;
  QLineEdit* ePKIndexNameTemplate = nullptr;
  QLineEdit* eAKIndexNameTemplate = nullptr;
  QLineEdit* eFKIndexNameTemplate = nullptr;
  QGroupBox* gpUpdateMode = nullptr;
  QButtonGroup* UpdateModes = nullptr;

  // 0 keeps names, options and clustering; 1 rebuilds; 2 deletes.
  int GetUpdateMode() const;
  void InitControls() override;
  // A refusal keeps the dialog open with nothing stored.
  void done(int result) override;
};

// The checks of OK, in the order the messages are given (PK, FK, AK).
void CheckKeyIndexChoice(bool pk, const std::string& pkTemplate, bool fk, const std::string& fkTemplate, bool ak,
                         const std::string& akTemplate);
