#include "ui/controls/frmInputDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormInputDialog::TFormInputDialog(QWidget* parent) : TFormSimple(parent, "FormInputDialog") {
  SetSizeable(false);
  resize(433, 147);
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel1Layout->addWidget(Panel2);
  lInfo = new QLabel(Panel2);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->move(16, 16);
  lQuestion = new QLabel(Panel2);
  lQuestion->setObjectName(QStringLiteral("lQuestion"));
  lQuestion->move(16, 48);
  eAnswer = new QLineEdit(Panel2);
  eAnswer->setObjectName(QStringLiteral("eAnswer"));
  eAnswer->setGeometry(16, 64, 393, eAnswer->sizeHint().height());
  cbAnswer = new QComboBox(Panel2);
  cbAnswer->setObjectName(QStringLiteral("cbAnswer"));
  cbAnswer->setEditable(true);
  cbAnswer->hide();
  bHelp->hide();
}

TFormInputDialog::TFormInputDialog(QWidget* parent, const TStringList& choices) : TFormInputDialog(parent) {
  cbAnswer->setGeometry(eAnswer->x(), eAnswer->y(), eAnswer->width(), cbAnswer->sizeHint().height());
  for (const std::string& choice : choices) cbAnswer->addItem(ToQString(choice));
  cbAnswer->setCurrentIndex(-1);
  cbAnswer->show();
  eAnswer->hide();
}

void TFormInputDialog::FormShow() {
  if (!eAnswer->isHidden()) eAnswer->setFocus();
  else if (!cbAnswer->isHidden()) cbAnswer->setFocus();
}

namespace {

void FillQuestion(TFormInputDialog& form, std::string_view info, std::string_view question) {
  form.lInfo->setText(ToQString(info));
  form.lInfo->adjustSize();
  form.lQuestion->setText(ToQString(std::string(question) + ":"));
  form.lQuestion->adjustSize();
}

}  // namespace

std::string AskForText(std::string_view info, std::string_view question, std::string_view defaultAnswer) {
  TFormInputDialog form(MainWindowWidget());
  FillQuestion(form, info, question);
  form.eAnswer->setText(ToQString(defaultAnswer));
  if (RunModal(form) != mrOK) return {};
  return FromQString(form.eAnswer->text());
}

std::string AskForChoice(std::string_view info, std::string_view question, std::string_view defaultAnswer,
                         const TStringList& choices) {
  TFormInputDialog form(MainWindowWidget(), choices);
  FillQuestion(form, info, question);
  if (!defaultAnswer.empty()) form.cbAnswer->setEditText(ToQString(defaultAnswer));
  if (RunModal(form) != mrOK) return {};
  return FromQString(form.cbAnswer->currentText());
}
