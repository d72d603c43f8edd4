#pragma once
// The labelled pickers: a file or folder name with its bound button, and the
// flat buttons whose colour or font is the value. Their dialogs run through
// the modal-run hook.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPointer>
#include <string>

#include "ui/controls/crovanectrlsLabeled.h"
#include "utils/zGraphicUtils.h"

class TVELLabeledFilePicker : public TVELLabeledButtonEdit {
public:
  explicit TVELLabeledFilePicker(QWidget* parent = nullptr);
  QFileDialog* OpenDialog() const { return dialog_; }
  std::string Filter;
  std::string DefaultExt;
  void ButtonClick();

private:
  QPointer<QFileDialog> dialog_;
};

class TVELLabeledDirectoryPicker : public TVELLabeledButtonEdit {
public:
  explicit TVELLabeledDirectoryPicker(QWidget* parent = nullptr);
  void ButtonClick();
};

// The button's colour is the value. OnValueChanged fires after the dialog
// closes, also after Cancel.
class TVELLabeledColorPicker : public TVELLabeledBitButton {
public:
  explicit TVELLabeledColorPicker(QWidget* parent = nullptr);
  QColorDialog* ColorDialog() const { return dialog_; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  void Click();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPointer<QColorDialog> dialog_;
  TColor color_ = clBtnFace;
};

// A white button captioned "Font" whose font is the value.
class TVELLabeledFontPicker : public TVELLabeledBitButton {
public:
  explicit TVELLabeledFontPicker(QWidget* parent = nullptr);
  QFontDialog* FontDialog() const { return dialog_; }
  void Click();

private:
  QPointer<QFontDialog> dialog_;
};
