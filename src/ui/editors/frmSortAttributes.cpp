#include "ui/editors/frmSortAttributes.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "ui/editors/zAttributeCommands.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zQtText.h"

TFormSortAttributes::TFormSortAttributes(QWidget* parent) : TFormSimple(parent, "FormSortAttributes") {
  setWindowTitle(QStringLiteral("Sort attributes"));
  bHelp->setVisible(false);
  bOK->setText(QStringLiteral("Sort"));
  auto* body = new QWidget(Panel1);
  Panel1Layout->addWidget(body, 1);
  lCaption = new QLabel(QStringLiteral("Sort all attributes based on:"), body);
  lCaption->setObjectName(QStringLiteral("lCaption"));
  lCaption->adjustSize();
  lCaption->move(8, 8);
  lbCriteria = new QListWidget(body);
  lbCriteria->setObjectName(QStringLiteral("lbCriteria"));
  lbCriteria->setGeometry(8, lCaption->y() + lCaption->height() + 4, 200, 60);
  sbUp = new QToolButton(body);
  sbUp->setObjectName(QStringLiteral("sbUp"));
  sbUp->setArrowType(Qt::UpArrow);
  sbUp->setAutoRaise(true);
  sbUp->setToolTip(QStringLiteral("Move Upwards"));
  sbUp->setGeometry(lbCriteria->geometry().right() + 6, lbCriteria->y(), 20, 20);
  sbDown = new QToolButton(body);
  sbDown->setObjectName(QStringLiteral("sbDown"));
  sbDown->setArrowType(Qt::DownArrow);
  sbDown->setAutoRaise(true);
  sbDown->setToolTip(QStringLiteral("Move Downwards"));
  sbDown->setGeometry(sbUp->x(), sbUp->y() + 24, 20, 20);
  body->setMinimumSize(std::max(sbUp->geometry().right(), lCaption->geometry().right()) + 8,
                       lbCriteria->geometry().bottom() + 8);
  connect(sbUp, &QToolButton::clicked, this, GuardedSlot([this] { sbUpClick(); }));
  connect(sbDown, &QToolButton::clicked, this, GuardedSlot([this] { sbDownClick(); }));
}

void TFormSortAttributes::InitControls() {
  lbCriteria->clear();
  for (const std::string& item : SortOptionItems(ProgramOptions().SortAttributes))
    lbCriteria->addItem(ToQString(item));
  lbCriteria->setCurrentRow(0);
}

void TFormSortAttributes::FormShow() { lbCriteria->setFocus(); }

void TFormSortAttributes::Swap(int row, int other) {
  QListWidgetItem* item = lbCriteria->takeItem(row);
  lbCriteria->insertItem(other, item);
  lbCriteria->setCurrentRow(other);
}

void TFormSortAttributes::sbUpClick() {
  const int row = lbCriteria->currentRow();
  if (row > 0) Swap(row, row - 1);
}

void TFormSortAttributes::sbDownClick() {
  const int row = lbCriteria->currentRow();
  if (row >= 0 && row < lbCriteria->count() - 1) Swap(row, row + 1);
}

void TFormSortAttributes::done(int result) {
  if (result == QDialog::Accepted) {
    TStringList items;
    for (int i = 0; i < lbCriteria->count(); ++i) items.push_back(FromQString(lbCriteria->item(i)->text()));
    ProgramOptions().SortAttributes = SortOptionFromItems(items);
  }
  TFormSimple::done(result);
}

bool SortAttributes(TVELDataDictionary& model) {
  TFormSortAttributes form(MainWindowWidget());
  if (RunModal(form) != QDialog::Accepted) return false;
  SortAttributesCommand(model, ProgramOptions().SortAttributes);
  return true;
}
