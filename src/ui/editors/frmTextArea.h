#pragma once
// The text area editor: its name and text, the text shown in the font, wrap
// and alignment of its shape on the active diagram so it reads as drawn.
// Written into the text area on OK, without an undo action.
#include <QLineEdit>
#include <QTextEdit>

#include "ui/controls/frmSimple.h"

class TVELTextArea;

class TFormTextArea : public TFormSimple {
public:
  TFormTextArea(QWidget* parent, TVELTextArea& area);

  TVELTextArea& Area;
  QLineEdit* eName = nullptr;
  QTextEdit* memText = nullptr;

  void InitControls() override;
  void done(int result) override;

protected:
  void FormShow() override { eName->setFocus(); }
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* page_ = nullptr;
};

bool EditTextArea(TVELTextArea* area);
