#include "ui/dialogs/frmCheckBoxList.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/zCheckableRows.h"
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
  lbItems = new TCheckListView(pMain);
  lbItems->setObjectName(QStringLiteral("lbItems"));
  std::vector<TCheckableRow> rows;
  for (const std::string& text : items) rows.push_back({text});
  lbItems->Rows().SetRows(std::move(rows));
  layout->addWidget(lbItems, 1);
  Panel1Layout->setStretchFactor(pMain, 1);
  resize(295, 345 + kButtonPanelHeight);
}

TStringList TFormCheckBoxList::CheckedItems() const {
  return lbItems->Rows().CheckedTexts();
}

bool ShowCheckBoxList(const std::string& caption, const std::string& information, const TStringList& items,
                      TStringList& checked) {
  TFormCheckBoxList form(MainWindowWidget(), caption, information, items);
  if (RunModal(form) != mrOK) return false;
  checked = form.CheckedItems();
  return true;
}
