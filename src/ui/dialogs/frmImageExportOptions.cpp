#include "ui/dialogs/frmImageExportOptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TFormImageExportOptions::TFormImageExportOptions(QWidget* parent) : TFormSimple(parent, "FormImageExportOptions") {
  setWindowTitle(QStringLiteral("Image export options"));
  SetSizeable(false);
  resize(229, 147);
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel1Layout->addWidget(Panel2);
  auto addBox = [this](const char* name, const char* caption, int top, bool checked) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), Panel2);
    box->setObjectName(QString::fromLatin1(name));
    box->move(16, top);
    box->setChecked(checked);
    return box;
  };
  cbShadows = addBox("cbShadows", "Shadows", 16, true);
  cbWhiteBackground = addBox("cbWhiteBackground", "White background", 40, true);
  cbSelectedOnly = addBox("cbSelectedOnly", "Selected objects only", 64, false);
  bHelp->hide();
}
