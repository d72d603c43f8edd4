#pragma once
// The program's own message box: a picture by kind, the message in a
// read-only text that wraps, and the caller's buttons (see ParseDialogButtons
// in utils/zPrompts.h) centred below. The box grows with the message's
// wrapped lines and opens centred on the screen.
#include <QDialog>
#include <string_view>
#include <vector>

#include "utils/zPrompts.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormDialog : public QDialog {
public:
  static constexpr int kButtonPanelHeight = 32;
  static constexpr int kMessageBorder = 10;
  static constexpr int kIconPanelWidth = 50;
  static constexpr int kIconSize = 34;

  // Raises EVELError before anything is built when the captions do not
  // cover the ids.
  TFormDialog(QWidget* parent, std::string_view buttonIds, std::string_view buttonCaptions,
              std::string_view message, uint8_t kind);

  QWidget* MessagePanel = nullptr;
  QWidget* ButtonPanel = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QWidget* IconPanel = nullptr;
  QLabel* Icon = nullptr;
  // In the order of the ids.
  std::vector<QPushButton*> Buttons;

  // The lines the message takes at the memo's width, wrapped lines counted.
  int MessageLineCount() const;
  void setVisible(bool visible) override;
  void reject() override;
  // The answer Escape gives; mrNone when the box has no cancelling answer.
  int EscapeResult() const;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateButtons(const std::vector<TVELDialogButton>& buttons);
  // Sizes the box to the message before it maps.
  void FormShow();
  void CenterButtons();
  void LayOut(int clientHeight);
  // The buttons' results in the order of the ids.
  std::vector<int> results_;
};

// The box for one question: built, run modally (RunModal), freed. Closing it
// other than by a button gives mrCancel.
int ExecuteDialogBox(std::string_view buttonIds, std::string_view buttonCaptions, std::string_view message,
                     uint8_t kind);
