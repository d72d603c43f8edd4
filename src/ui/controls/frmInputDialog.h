#pragma once
// The one-line query: an information line, a question and either a text box
// or an editable list of choices.
#include <string>
#include <string_view>

#include "ui/controls/frmSimple.h"
#include "utils/zStringUtils.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TFormInputDialog : public TFormSimple {
public:
  explicit TFormInputDialog(QWidget* parent);
  // With the choice list in the place of the text box.
  TFormInputDialog(QWidget* parent, const TStringList& choices);

  QWidget* Panel2 = nullptr;
  QLabel* lInfo = nullptr;
  QLabel* lQuestion = nullptr;
  QLineEdit* eAnswer = nullptr;
  QComboBox* cbAnswer = nullptr;

protected:
  void FormShow() override;
};

// The typed text on OK; empty text otherwise, whatever the default was.
std::string AskForText(std::string_view info, std::string_view question, std::string_view defaultAnswer);
// The chosen or typed text on OK; empty text otherwise.
std::string AskForChoice(std::string_view info, std::string_view question, std::string_view defaultAnswer,
                         const TStringList& choices);
