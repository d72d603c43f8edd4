#include "ui/dialogs/zRepositoryWindowParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls/crovanectrlsLabeled.h"

QLabel* RepositoryInfoLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("lInfo"));
  label->setWordWrap(true);
  return label;
}

QPushButton* RepositoryButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

TVELLabeledEdit* RepositoryLabeledEdit(QWidget* parent, const char* name, const char* caption, int captionWidth,
                                       bool secret) {
  auto* edit = new TVELLabeledEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->BoundLabel()->SetCaption(QString::fromUtf8(caption));
  edit->SetCaptionWidth(captionWidth);
  if (secret) edit->setEchoMode(QLineEdit::Password);
  return edit;
}
