#include "ui/dialogs/frmCheckBoxList.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormCheckBoxList::TFormCheckBoxList(QWidget* parent, const std::string& caption, const std::string& information,
                                     const TStringList& items)
    : TFormSTDDialog(parent, "FormCheckBoxList") {
  setWindowTitle(ToQString(caption));
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(4, 4, 4, 4);
  lInformation = new QLabel(ToQString(information), pMain);
  lInformation->setObjectName(QStringLiteral("lInformation"));
  lInformation->setWordWrap(true);
  lInformation->setVisible(!information.empty());
  layout->addWidget(lInformation);
  lbItems = new QListWidget(pMain);
  lbItems->setObjectName(QStringLiteral("lbItems"));
  for (const std::string& text : items) {
    auto* item = new QListWidgetItem(ToQString(text), lbItems);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  layout->addWidget(lbItems, 1);
  Panel1Layout->setStretchFactor(pMain, 1);
  resize(295, 345 + kButtonPanelHeight);
}

TStringList TFormCheckBoxList::CheckedItems() const {
  TStringList checked;
  for (int i = 0; i < lbItems->count(); ++i)
    if (lbItems->item(i)->checkState() == Qt::Checked) checked.push_back(FromQString(lbItems->item(i)->text()));
  return checked;
}

bool ShowCheckBoxList(const std::string& caption, const std::string& information, const TStringList& items,
                      TStringList& checked) {
  TFormCheckBoxList form(MainWindowWidget(), caption, information, items);
  if (RunModal(form) != mrOK) return false;
  checked = form.CheckedItems();
  return true;
}
