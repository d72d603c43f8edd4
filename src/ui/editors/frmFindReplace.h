#pragma once
// The code editor's find-and-replace window: modeless, one for both modes.
// It only gathers the texts and options; the editor searches when told.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormFindReplace : public QDialog {
public:
  explicit TFormFindReplace(QWidget* parent = nullptr);

  QLineEdit* eFind;
  QLineEdit* eReplace;
  QRadioButton* rbUp;
  QRadioButton* rbDown;
  QCheckBox* cbMatchCase;
  QCheckBox* cbWholeWord;
  QPushButton* bFind;
  QPushButton* bReplace;
  QPushButton* bReplaceAll;
  QPushButton* bClose;

  QString FindText() const;
  void SetFindText(const QString& text);
  QString ReplaceText() const;
  bool Down() const;
  bool MatchCase() const;
  bool WholeWord() const;
  // Whether the last replace came from the replace-all button.
  bool ReplaceAll() const { return replaceAll_; }

  std::function<void()> OnFind;
  std::function<void()> OnReplace;

private:
  bool replaceAll_ = false;
};
