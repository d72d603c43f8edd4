#pragma once
// The group box editor: its caption. Written into the group box on OK,
// without an undo action.
#include <QLineEdit>

#include "ui/controls/frmSimple.h"

class TVELGroupbox;

class TformGroupBox : public TFormSimple {
public:
  TformGroupBox(QWidget* parent, TVELGroupbox& box);

  TVELGroupbox& Box;
  QLineEdit* eCaption = nullptr;

  void InitControls() override;
  void done(int result) override;

protected:
  void FormShow() override { eCaption->setFocus(); }
};

bool EditGroupBox(TVELGroupbox* box);
