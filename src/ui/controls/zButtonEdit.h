#pragma once
// Edits with a button: a separate flat button beside the edit (the plain
// button edit and its file and folder pickers), or a square "..." button
// inside the edit's right edge (the memo-editing edit and the colour edit).
// The pickers run their dialogs through the modal-run hook.
#include <QFileDialog>
#include <QIcon>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string>

#include "ui/controls/crovanectrlsLabeled.h"
#include "utils/zGraphicUtils.h"

// The authored 16 x 16 glyphs: "FILE", "MOVEUP", "MOVEDOWN".
QIcon ControlGlyph(const char* name);

// A picker's bound button: the "FILE" glyph in place of a caption, and a
// click that runs the action through the guard.
void SetUpPickerButton(TVELBoundButton* button, QObject* context, std::function<void()> click);

// The folder dialog ("Select Directory" for the pickers) starting at folder;
// on OK the chosen path replaces folder and the answer is true. rootFolder,
// when given, is where the dialog opens if folder is empty.
bool BrowseForFolder(const QString& title, const QString& rootFolder, QString& folder);

// The pickers' click: the file dialog starts at the text's file, or at its
// folder when only that exists; the chosen file on OK.
std::optional<QString> PickFileFor(QFileDialog& dialog, const QString& text, const std::string& filter,
                                   const std::string& defaultExt);
// A picker's bound button: the "FILE" glyph in place of a caption, and a
// click that runs the action through the guard.
void SetUpPickerButton(TVELBoundButton* button, QObject* context, std::function<void()> click);

// The folder dialog from the text; the chosen folder with one trailing "/".
std::optional<QString> PickDirectoryFor(const QString& text);

class TVELButtonEdit : public QLineEdit {
public:
  explicit TVELButtonEdit(QWidget* parent = nullptr);
  TVELBoundButton* BoundButton() const { return buttons_.BoundButton(); }
  // Qt reports the moves of a hidden edit only when it shows.
  void PlaceBoundButton() { buttons_.PlaceButton(); }

protected:
  bool event(QEvent* event) override;

private:
  TVELButtonHost buttons_;
};

class TVELFilePicker : public TVELButtonEdit {
public:
  explicit TVELFilePicker(QWidget* parent = nullptr);
  QFileDialog* OpenDialog() const { return dialog_; }
  std::string Filter;
  std::string DefaultExt;
  void ButtonClick();

private:
  QPointer<QFileDialog> dialog_;
};

class TVELDirectoryPicker : public TVELButtonEdit {
public:
  explicit TVELDirectoryPicker(QWidget* parent = nullptr);
  void ButtonClick();
};

// An edit with a square "..." button inside its right edge. Without Ctl3D
// the edit draws a flat single border and the button sits one pixel in.
class TVELCustomButtonEditEx : public TVELCustomEdit {
public:
  explicit TVELCustomButtonEditEx(QWidget* parent = nullptr);
  QToolButton* Button() const { return button_; }
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool ctl3D);
  // The area inside the edit's frame, in the edit's coordinates.
  QRect ClientRect() const;
  void PlaceButton();

protected:
  virtual void ButtonClick() = 0;
  // What a click of the button does after ButtonClick.
  virtual void EmbeddedButtonClicked();
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QToolButton* button_;
  bool ctl3D_ = true;
};

// "..." edits the text in the memo editor; Cancel leaves it.
class TVELButtonEditEx : public TVELCustomButtonEditEx {
public:
  explicit TVELButtonEditEx(QWidget* parent = nullptr);
  std::function<void(QObject* sender)> OnButtonClick;

protected:
  void ButtonClick() override;
};

// "..." picks the edit's colour, which is the value.
class TVELColorPickerEx : public TVELCustomButtonEditEx {
public:
  explicit TVELColorPickerEx(QWidget* parent = nullptr);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

protected:
  void ButtonClick() override {}
  void EmbeddedButtonClicked() override;

private:
  TColor color_ = clWindow;
};
