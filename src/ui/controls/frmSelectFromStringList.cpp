#include "ui/controls/frmSelectFromStringList.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"

TFormSelectFromStringList::TFormSelectFromStringList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormSelectFromStringList"));
  setWindowTitle(QStringLiteral("Select an item"));
  resize(264, 318);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(8, 8, 8, 8);
  lb = new QListWidget(Panel1);
  lb->setObjectName(QStringLiteral("lb"));
  lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  panelLayout->addWidget(lb);
  layout->addWidget(Panel1, 1);
  pButtons = new QWidget(this);
  pButtons->setObjectName(QStringLiteral("pButtons"));
  pButtons->setFixedHeight(41);
  layout->addWidget(pButtons);
  bOK = new QPushButton(QStringLiteral("OK"), pButtons);
  bOK->setObjectName(QStringLiteral("bOK"));
  bOK->setDefault(true);
  bOK->setGeometry(101, 7, 75, 25);
  bCancel = new QPushButton(QStringLiteral("Cancel"), pButtons);
  bCancel->setObjectName(QStringLiteral("bCancel"));
  bCancel->setGeometry(183, 7, 75, 25);
  connect(bOK, &QPushButton::clicked, this, GuardedSlot([this] { accept(); }));
  connect(bCancel, &QPushButton::clicked, this, GuardedSlot([this] { reject(); }));
  connect(lb, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { accept(); }));
}

void TFormSelectFromStringList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (lb->isEnabled()) lb->setFocus();
}

TStringList SelectFromStringList(const std::string& caption, const std::string& preselected, const TStringList& items) {
  TStringList result;
  TFormSelectFromStringList form(MainWindowWidget());
  for (const std::string& item : items) form.lb->addItem(ToQString(item));
  int current = -1;
  for (std::size_t i = 0; i < items.size() && current < 0; ++i)
    if (SameText(items[i], preselected)) current = static_cast<int>(i);
  if (current < 0 && !items.empty()) current = 0;
  if (current >= 0)
    form.lb->selectionModel()->setCurrentIndex(form.lb->model()->index(current, 0), QItemSelectionModel::NoUpdate);
  form.setWindowTitle(ToQString(caption));
  if (RunModal(form) != QDialog::Accepted) return result;
  for (int i = 0; i < form.lb->count(); ++i)
    if (form.lb->item(i)->isSelected()) result.push_back(FromQString(form.lb->item(i)->text()));
  return result;
}
