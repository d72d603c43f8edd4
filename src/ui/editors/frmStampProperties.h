#pragma once
// The stamp editor: its name and which items it shows in which order.
// Written into the stamp on OK, without an undo action.
#include <QLineEdit>

#include "ui/controls/frmSimple.h"
#include "ui/controls/zAttributesSelector.h"

class TVELStamp;

class TFormStampProperties : public TFormSimple {
public:
  TFormStampProperties(QWidget* parent, TVELStamp& stamp);

  TVELStamp& Stamp;
  QLineEdit* eName = nullptr;
  zAttributesSelector::TVELDualListBox* Items = nullptr;

  void InitControls() override;
  void done(int result) override;

protected:
  void FormShow() override { eName->setFocus(); }
};

bool EditStampProperties(TVELStamp* stamp);
