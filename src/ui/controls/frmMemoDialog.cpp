#include "ui/controls/frmMemoDialog.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormMemoDialog::TFormMemoDialog(QWidget* parent) : TFormSTD(parent, "FormMemoDialog") {
  setWindowTitle(QStringLiteral("Editor"));
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* layout = new QVBoxLayout(Panel2);
  layout->setContentsMargins(8, 8, 8, 8);
  memText = new QPlainTextEdit(Panel2);
  memText->setObjectName(QStringLiteral("memText"));
  layout->addWidget(memText);
  Panel1Layout->addWidget(Panel2);
}

void TFormMemoDialog::SetText(std::string_view text) {
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memText->setPlainText(shown);
}

std::string TFormMemoDialog::Text() const {
  QString text = memText->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQString(text);
}

void TFormMemoDialog::FormShow() { memText->setFocus(); }

std::string EditTextInMemoDialog(std::string_view text) {
  TFormMemoDialog form(MainWindowWidget());
  form.SetText(text);
  if (RunModal(form) != mrOK) return std::string(text);
  return form.Text();
}
