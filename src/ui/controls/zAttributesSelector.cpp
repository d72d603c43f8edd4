#include "ui/controls/zAttributesSelector.h"

#include <QFontMetrics>
#include <QSignalBlocker>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "ui/controls/zListWidgetUtils.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zQtText.h"

namespace zAttributesSelector {

namespace {

constexpr int kAttributeIDRole = Qt::UserRole + 1;

}  // namespace

TVELDualListBox::TVELDualListBox(QWidget* parent) : QWidget(parent) {
  LeftList = NewMultiSelectList(this);
  RightList = NewMultiSelectList(this);
  LeftLabel = new QLabel(this);
  RightLabel = new QLabel(this);
  MoveRightButton = NewMoveButton(this, QStringLiteral(">"));
  MoveLeftButton = NewMoveButton(this, QStringLiteral("<"));
  MoveAllRightButton = NewMoveButton(this, QStringLiteral(">>"));
  MoveAllLeftButton = NewMoveButton(this, QStringLiteral("<<"));
  connect(MoveRightButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveSelectedRight(); }));
  connect(MoveLeftButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveSelectedLeft(); }));
  connect(MoveAllRightButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveAllRight(); }));
  connect(MoveAllLeftButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveAllLeft(); }));
  connect(LeftList, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { MoveSelectedRight(); }));
  connect(RightList, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { MoveSelectedLeft(); }));
  Relayout();
}

void TVELDualListBox::SetLeftCaption(const QString& text) {
  LeftLabel->setText(text);
  LeftLabel->adjustSize();
}

void TVELDualListBox::SetRightCaption(const QString& text) {
  RightLabel->setText(text);
  RightLabel->adjustSize();
}

TStringList TVELDualListBox::RightItems() const { return ItemTexts(*RightList); }

void TVELDualListBox::MoveSelectedRight() {
  MoveRowsBackwards(*LeftList, *RightList, SelectedRows(*LeftList), [this](int row) { MoveItemRight(row); });
}

void TVELDualListBox::MoveAllRight() {
  MoveRowsBackwards(*LeftList, *RightList, AllRows(*LeftList), [this](int row) { MoveItemRight(row); });
}

void TVELDualListBox::MoveSelectedLeft() {
  MoveRowsBackwards(*RightList, *LeftList, SelectedRows(*RightList), [this](int row) { MoveItemLeft(row); });
}

void TVELDualListBox::MoveAllLeft() {
  MoveRowsBackwards(*RightList, *LeftList, AllRows(*RightList), [this](int row) { MoveItemLeft(row); });
}

void TVELDualListBox::MoveItemRight(int row) {
  QListWidgetItem* item = LeftList->takeItem(row);
  if (item == nullptr) return;
  item->setSelected(false);
  RightList->addItem(item);
  if (OnChangeItem) OnChangeItem(this, FromQString(item->text()), row, false);
}

void TVELDualListBox::MoveItemLeft(int row) {
  QListWidgetItem* item = RightList->takeItem(row);
  if (item == nullptr) return;
  item->setSelected(false);
  LeftList->addItem(item);
  if (OnChangeItem) OnChangeItem(this, FromQString(item->text()), row, true);
}

void TVELDualListBox::Relayout() {
  const int w = width();
  const int h = height();
  const int listWidth = (w - 50) / 2;
  LeftList->setGeometry(8, 16, listWidth, h - 32);
  RightList->setGeometry(w - 8 - listWidth, 16, listWidth, h - 32);
  const int labelTop = 16 - QFontMetrics(font()).height() - 4;
  LeftLabel->move(8, labelTop);
  RightLabel->move(RightList->x(), labelTop);
  const QRect left = LeftList->geometry();
  const int b = MoveRightButton->height();
  const int x = left.left() + left.width() + 7;
  int y = left.top() + left.height() / 2 - (4 * b) / 2 - b / 2;
  for (QToolButton* button : {MoveRightButton, MoveLeftButton, MoveAllRightButton, MoveAllLeftButton}) {
    button->move(x, y);
    y += button->height() + 4;
  }
  update();
}

void TVELDualListBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

}  // namespace zAttributesSelector

TVELAttributesSelector::TVELAttributesSelector(QWidget* parent) : zAttributesSelector::TVELDualListBox(parent) {}

void TVELAttributesSelector::Load() {
  LeftList->setUpdatesEnabled(false);
  RightList->setUpdatesEnabled(false);
  LeftList->clear();
  RightList->clear();
  if (AttributeIDs != nullptr) {
    for (int i = 0; i < AttributeIDs->Count(); ++i) {
      const TVELAttribute* attribute = AttributeIDs->GetAttribute(i);
      if (attribute == nullptr) continue;
      auto* item = new QListWidgetItem(ToQString(attribute->GetName()), RightList);
      item->setData(zAttributesSelector::kAttributeIDRole, static_cast<int>(attribute->ID));
    }
  }
  if (Entity != nullptr) {
    for (const TVELNamedObject* attribute : Entity->Attributes) {
      if (AttributeIDs != nullptr && AttributeIDs->Contains(*attribute)) continue;
      auto* item = new QListWidgetItem(ToQString(attribute->GetName()), LeftList);
      item->setData(zAttributesSelector::kAttributeIDRole, static_cast<int>(attribute->ID));
    }
  }
  LeftList->setUpdatesEnabled(true);
  RightList->setUpdatesEnabled(true);
}

int32_t TVELAttributesSelector::RowAttributeID(const QListWidget& list, int row) const {
  const QListWidgetItem* item = list.item(row);
  if (item == nullptr) return -1;
  bool ok = false;
  const int id = item->data(zAttributesSelector::kAttributeIDRole).toInt(&ok);
  return ok ? id : -1;
}

void TVELAttributesSelector::MoveItemRight(int row) {
  const int32_t id = RowAttributeID(*LeftList, row);
  zAttributesSelector::TVELDualListBox::MoveItemRight(row);
  if (!UpdateIDs || AttributeIDs == nullptr || Entity == nullptr) return;
  if (const TVELNamedObject* attribute = Entity->Attributes.FindByID(id)) AttributeIDs->AddAttribute(*attribute);
}

void TVELAttributesSelector::MoveItemLeft(int row) {
  const int32_t id = RowAttributeID(*RightList, row);
  zAttributesSelector::TVELDualListBox::MoveItemLeft(row);
  if (!UpdateIDs || AttributeIDs == nullptr || Entity == nullptr) return;
  if (const TVELNamedObject* attribute = Entity->Attributes.FindByID(id)) AttributeIDs->RemoveAttribute(*attribute);
}
