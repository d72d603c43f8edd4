#include "ui/editors/zCodePanel.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmExtendedEditor.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zEditor.h"
#include "utils/zCaseFold.h"

TCodePanel::TCodePanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("CodePanel"));
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Editor = new TVELEditor(this);
  Editor->ToolBar->hide();
  layout->addWidget(Editor, 1);
  BottomBar = new QWidget(this);
  BottomBar->setObjectName(QStringLiteral("BottomBar"));
  BottomBar->setFixedHeight(30);
  layout->addWidget(BottomBar);
  Button1 = new QPushButton(QStringLiteral("Code editor..."), BottomBar);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(0, 2, 140, 25);
  Button2 = new QPushButton(QStringLiteral("Code editor..."), BottomBar);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(Button1->x() + Button1->width() + 5, 2, 140, 25);
  Button2->hide();
  for (QPushButton* button : {Button1, Button2})
    connect(button, &QPushButton::clicked, this, GuardedSlot([this] { OpenExtendedEditor(); }));
  Editor->OnOptionsChanged = [this](QWidget* sender) {
    if (OnOptionsChanged) OnOptionsChanged(sender);
  };
}

void TCodePanel::SetCode(std::string_view code) { Editor->SetText(code); }

std::string TCodePanel::GetCode() const { return Editor->GetText(); }

void TCodePanel::OpenExtendedEditor() {
  const TVELEditorTexts texts = EditorTexts();
  const std::string optionsBefore = texts.Options;
  const std::string stylesBefore = texts.Styles;
  TFormExtendedEditor form(MainWindowWidget());
  form.setWindowTitle(QStringLiteral("SQL editor"));
  form.Editor->SetText(GetCode());
  form.Editor->ApplyEditorSettings();
  if (RunModal(form) == QDialog::Accepted) SetCode(form.Editor->GetText());
  // Options changed from the window's tool bar reach this panel whatever
  // the window's result.
  if (!SameText(texts.Options, optionsBefore) || !SameText(texts.Styles, stylesBefore)) {
    ApplyEditorSettings();
    if (OnOptionsChanged) OnOptionsChanged(this);
  }
}

void TCodePanel::ApplyEditorSettings() { Editor->ApplyEditorSettings(); }

void TCodePanel::SetFocus() {
  if (Editor->Memo->isEnabled() && Editor->Memo->isVisible()) Editor->Memo->setFocus();
}
