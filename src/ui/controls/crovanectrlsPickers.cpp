#include "ui/controls/crovanectrlsPickers.h"

#include <QPainter>

#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zQtCanvas.h"

TVELLabeledFilePicker::TVELLabeledFilePicker(QWidget* parent)
    : TVELLabeledButtonEdit(parent), dialog_(new QFileDialog(this)) {
  SetUpPickerButton(BoundButton(), this, [this] { ButtonClick(); });
}

void TVELLabeledFilePicker::ButtonClick() {
  if (dialog_ == nullptr) return;
  if (const auto chosen = PickFileFor(*dialog_, text(), Filter, DefaultExt)) setText(*chosen);
}

TVELLabeledDirectoryPicker::TVELLabeledDirectoryPicker(QWidget* parent) : TVELLabeledButtonEdit(parent) {
  SetUpPickerButton(BoundButton(), this, [this] { ButtonClick(); });
}

void TVELLabeledDirectoryPicker::ButtonClick() {
  if (const auto chosen = PickDirectoryFor(text())) setText(*chosen);
}

TVELLabeledColorPicker::TVELLabeledColorPicker(QWidget* parent)
    : TVELLabeledBitButton(parent), dialog_(new QColorDialog(this)) {
  dialog_->setOption(QColorDialog::DontUseNativeDialog);
  setText(QString());
  connect(this, &QToolButton::clicked, this, GuardedSlot([this] { Click(); }));
}

void TVELLabeledColorPicker::SetColor(TColor color) {
  color_ = color;
  update();
}

void TVELLabeledColorPicker::Click() {
  if (dialog_ != nullptr) {
    dialog_->setCurrentColor(ToQColor(color_));
    if (RunModal(*dialog_) == QDialog::Accepted) SetColor(FromQColor(dialog_->selectedColor()));
  }
  if (OnValueChanged) OnValueChanged(this);
}

void TVELLabeledColorPicker::paintEvent(QPaintEvent* event) {
  TVELLabeledBitButton::paintEvent(event);
  // The value fills the face inside a small margin.
  QPainter painter(this);
  painter.fillRect(rect().adjusted(3, 3, -3, -3), ToQColor(color_));
}

TVELLabeledFontPicker::TVELLabeledFontPicker(QWidget* parent)
    : TVELLabeledBitButton(parent), dialog_(new QFontDialog(this)) {
  dialog_->setOption(QFontDialog::DontUseNativeDialog);
  setText(QStringLiteral("Font"));
  QPalette p = palette();
  p.setColor(QPalette::Button, Qt::white);
  setPalette(p);
  setAutoFillBackground(true);
  connect(this, &QToolButton::clicked, this, GuardedSlot([this] { Click(); }));
}

void TVELLabeledFontPicker::Click() {
  if (dialog_ != nullptr) {
    dialog_->setCurrentFont(font());
    // A family that is not installed opens on whatever the dialog lists
    // first, in its regular style; accepted untouched, that would replace the
    // value, so only a font the user changed is taken.
    const QFont opened = dialog_->currentFont();
    if (RunModal(*dialog_) == QDialog::Accepted && dialog_->selectedFont() != opened)
      setFont(dialog_->selectedFont());
  }
  if (OnValueChanged) OnValueChanged(this);
}
