#include "ui/editors/frmArrangeLinkedAttributesOrder.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zLinkedAttributePairs.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

// The pair an item stands for: its index in the pairs when the list was filled.
constexpr int kPairRole = Qt::UserRole;

}  // namespace

TFormArrangeLinkedAttributesOrder::TFormArrangeLinkedAttributesOrder(QWidget* parent, TVELRelationship& relationship,
                                                                     TLinkedAttributePairs& pairs)
    : TFormSimple(parent, "FormArrangeLinkedAttributesOrder"), relationship_(relationship), pairs_(pairs) {
  setWindowTitle(QStringLiteral("Arrange linked attributes"));
  bHelp->setVisible(false);
  auto* body = new QWidget(Panel1);
  body->setMinimumSize(380, 260);
  Panel1Layout->addWidget(body, 1);
  lCaption = new QLabel(QStringLiteral("Arrange linked attributes:"), body);
  lCaption->adjustSize();
  lCaption->move(8, 8);
  lbPairs = new QListWidget(body);
  lbPairs->setGeometry(8, lCaption->y() + lCaption->height() + 4, 320, 200);
  sbUp = new QToolButton(body);
  sbUp->setArrowType(Qt::UpArrow);
  sbUp->setAutoRaise(true);
  sbUp->setToolTip(QStringLiteral("Move Upwards"));
  sbUp->setGeometry(lbPairs->geometry().right() + 6, lbPairs->y(), 20, 20);
  sbDown = new QToolButton(body);
  sbDown->setArrowType(Qt::DownArrow);
  sbDown->setAutoRaise(true);
  sbDown->setToolTip(QStringLiteral("Move Downwards"));
  sbDown->setGeometry(sbUp->x(), sbUp->y() + 24, 20, 20);
  bAutoArrange = new QPushButton(QStringLiteral("Auto-arrange based on key order..."), body);
  bAutoArrange->resize(bAutoArrange->sizeHint());
  bAutoArrange->move(8, lbPairs->geometry().bottom() + 8);
  body->setMinimumSize(std::max(380, bAutoArrange->geometry().right() + 8), bAutoArrange->geometry().bottom() + 8);

  connect(sbUp, &QToolButton::clicked, this, GuardedSlot([this] { sbUpClick(); }));
  connect(sbDown, &QToolButton::clicked, this, GuardedSlot([this] { sbDownClick(); }));
  connect(bAutoArrange, &QPushButton::clicked, this, GuardedSlot([this] { bAutoArrangeClick(); }));
  Fill();
}

void TFormArrangeLinkedAttributesOrder::Fill() {
  lbPairs->clear();
  const TStringList texts = pairs_.ArrangeTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto* item = new QListWidgetItem(ToQString(texts[i]), lbPairs);
    item->setData(kPairRole, static_cast<int>(i));
  }
}

void TFormArrangeLinkedAttributesOrder::FormShow() { lbPairs->setFocus(); }

void TFormArrangeLinkedAttributesOrder::Swap(int row, int other) {
  QListWidgetItem* item = lbPairs->takeItem(row);
  lbPairs->insertItem(other, item);
  lbPairs->setCurrentRow(other);
}

void TFormArrangeLinkedAttributesOrder::sbUpClick() {
  const int row = lbPairs->currentRow();
  if (row > 0) Swap(row, row - 1);
}

void TFormArrangeLinkedAttributesOrder::sbDownClick() {
  const int row = lbPairs->currentRow();
  if (row >= 0 && row + 1 < lbPairs->count()) Swap(row, row + 1);
}

void TFormArrangeLinkedAttributesOrder::bAutoArrangeClick() {
  const TVELEntity* parent = relationship_.GetParentEntity();
  if (parent == nullptr) return;
  pairs_.AutoArrange(*parent);
  Fill();
}

void TFormArrangeLinkedAttributesOrder::done(int result) {
  if (result == mrOK) {
    std::vector<int> order;
    for (int row = 0; row < lbPairs->count(); ++row) order.push_back(lbPairs->item(row)->data(kPairRole).toInt());
    pairs_.Reorder(order);
  }
  TFormSimple::done(result);
}

bool ArrangeLinkedAttributesOrder(TVELRelationship& relationship, TLinkedAttributePairs& pairs) {
  TFormArrangeLinkedAttributesOrder form(MainWindowWidget(), relationship, pairs);
  return RunModal(form) == mrOK;
}
