#include "ui/dialogs/frmResizeBitmap.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zGraphicUtils.h"
#include "utils/zPrompts.h"

TFormResizeBitmap::TFormResizeBitmap(QWidget* parent, int width, int height)
    : TFormSimple(parent, "FormResizeBitmap"),
      CurrentWidth(width),
      CurrentHeight(height),
      AspectRatio(height != 0 ? static_cast<double>(width) / height : 1.0) {
  setWindowTitle(QStringLiteral("Resize image"));
  SetSizeable(false);
  resize(257, 229);
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel1Layout->addWidget(Panel2);

  gbCurrentSize = new QGroupBox(QStringLiteral("Current size: "), Panel2);
  gbCurrentSize->setObjectName(QStringLiteral("gbCurrentSize"));
  gbCurrentSize->setGeometry(8, 10, 241, 54);
  lCurrentSize = new QLabel(gbCurrentSize);
  lCurrentSize->setObjectName(QStringLiteral("lCurrentSize"));
  lCurrentSize->move(16, 24);

  gbNewSize = new QGroupBox(QStringLiteral("Set new size: "), Panel2);
  gbNewSize->setObjectName(QStringLiteral("gbNewSize"));
  gbNewSize->setGeometry(8, 72, 241, 104);
  auto addEdit = [this](const char* name, const char* caption, int top) {
    auto* edit = new TVELLabeledIntegerEdit(gbNewSize);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(80, top, 89, edit->sizeHint().height());
    edit->MaxValue = 1000000;
    edit->BoundLabel()->SetCaption(QString::fromLatin1(caption));
    return edit;
  };
  eWidth = addEdit("eWidth", "Width:", 20);
  eHeight = addEdit("eHeight", "Height:", 48);
  cbPreserveAspectRatio = new QCheckBox(QStringLiteral("Preserve aspect ratio"), gbNewSize);
  cbPreserveAspectRatio->setObjectName(QStringLiteral("cbPreserveAspectRatio"));
  cbPreserveAspectRatio->move(16, 78);
  bHelp->hide();
}

void TFormResizeBitmap::InitControls() {
  gbCurrentSize->move(gbCurrentSize->x(), 10);
  gbNewSize->move(gbNewSize->x(), 72);
  resize(width(), 229);
  cbPreserveAspectRatio->setChecked(true);
  lCurrentSize->setText(QStringLiteral("%1 x %2 pixels").arg(CurrentWidth).arg(CurrentHeight));
  lCurrentSize->adjustSize();
  eWidth->SetValue(CurrentWidth);
  eHeight->SetValue(CurrentHeight);
}

void TFormResizeBitmap::FormShow() {
  eWidth->OnChange = [this] { WidthChanged(); };
  eHeight->OnChange = [this] { HeightChanged(); };
  if (eWidth->isEnabled() && !eWidth->isHidden()) eWidth->setFocus();
}

// Each side writes the other with that one's handler taken off, so the two
// do not chase each other through rounding.
void TFormResizeBitmap::WidthChanged() {
  if (!cbPreserveAspectRatio->isChecked() || AspectRatio == 0) return;
  auto handler = std::move(eHeight->OnChange);
  eHeight->OnChange = nullptr;
  eHeight->SetValue(static_cast<int>(HalfToEven(eWidth->Value() / AspectRatio)));
  eHeight->OnChange = std::move(handler);
}

void TFormResizeBitmap::HeightChanged() {
  if (!cbPreserveAspectRatio->isChecked()) return;
  auto handler = std::move(eWidth->OnChange);
  eWidth->OnChange = nullptr;
  eWidth->SetValue(static_cast<int>(HalfToEven(eHeight->Value() * AspectRatio)));
  eWidth->OnChange = std::move(handler);
}

bool ShowResizeImageDialog(int width, int height, int& newWidth, int& newHeight) {
  TFormResizeBitmap form(MainWindowWidget(), width, height);
  if (RunModal(form) != mrOK) return false;
  newWidth = form.eWidth->Value();
  newHeight = form.eHeight->Value();
  return true;
}
