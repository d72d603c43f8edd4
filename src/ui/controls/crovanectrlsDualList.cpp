#include "ui/controls/crovanectrlsDualList.h"

#include <QFontMetrics>

#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zListWidgetUtils.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zQtText.h"

namespace {

void FillList(QListWidget& list, const TStringList& items, bool sorted) {
  list.clear();
  for (const std::string& text : items) list.addItem(ToQString(text));
  if (sorted) SortByCompareText(list);
}

}  // namespace

TVELDualListBox::TVELDualListBox(QWidget* parent) : QWidget(parent) {
  ListBox1 = NewMultiSelectList(this);
  ListBox2 = NewMultiSelectList(this);
  Label1 = new QLabel(this);
  Label2 = new QLabel(this);
  MoveRightButton = NewMoveButton(this, QStringLiteral(">"));
  MoveAllRightButton = NewMoveButton(this, QStringLiteral(">>"));
  MoveLeftButton = NewMoveButton(this, QStringLiteral("<"));
  MoveAllLeftButton = NewMoveButton(this, QStringLiteral("<<"));
  UpButton = NewMoveButton(this, QString());
  UpButton->setIcon(ControlGlyph("MOVEUP"));
  DownButton = NewMoveButton(this, QString());
  DownButton->setIcon(ControlGlyph("MOVEDOWN"));
  UpButton->hide();
  DownButton->hide();
  connect(MoveRightButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveRight(); }));
  connect(MoveAllRightButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveAllRight(); }));
  connect(MoveLeftButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveLeft(); }));
  connect(MoveAllLeftButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveAllLeft(); }));
  connect(UpButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveUp(); }));
  connect(DownButton, &QToolButton::clicked, this, GuardedSlot([this] { MoveDown(); }));
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { MoveRight(); }));
  connect(ListBox2, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { MoveLeft(); }));
  Relayout();
}

void TVELDualListBox::SetCaption1(const QString& caption) {
  Label1->setText(caption);
  Label1->adjustSize();
  Relayout();
}

void TVELDualListBox::SetCaption2(const QString& caption) {
  Label2->setText(caption);
  Label2->adjustSize();
  Relayout();
}

TStringList TVELDualListBox::GetItems1() const { return ItemTexts(*ListBox1); }
TStringList TVELDualListBox::GetItems2() const { return ItemTexts(*ListBox2); }
void TVELDualListBox::SetItems1(const TStringList& items) { FillList(*ListBox1, items, sortedLeft_); }
void TVELDualListBox::SetItems2(const TStringList& items) { FillList(*ListBox2, items, sortedRight_); }

void TVELDualListBox::SetSorted(bool sorted) {
  SetLeftSorted(sorted);
  sortedRight_ = sorted;
  if (sorted) SortByCompareText(*ListBox2);
}

void TVELDualListBox::SetLeftSorted(bool sorted) {
  sortedLeft_ = sorted;
  if (sorted) SortByCompareText(*ListBox1);
}

void TVELDualListBox::SetShowUpDownArrows(bool show) {
  showArrows_ = show;
  UpButton->setVisible(show);
  DownButton->setVisible(show);
}

void TVELDualListBox::MoveRow(QListWidget& from, int row, QListWidget& to, bool sorted) {
  QListWidgetItem* item = from.takeItem(row);
  if (item == nullptr) return;
  item->setSelected(false);
  if (sorted)
    InsertSorted(to, item);
  else
    to.addItem(item);
}

void TVELDualListBox::MoveItemRight(int row) { MoveRow(*ListBox1, row, *ListBox2, sortedRight_); }
void TVELDualListBox::MoveItemLeft(int row) { MoveRow(*ListBox2, row, *ListBox1, sortedLeft_); }

void TVELDualListBox::MoveRight() {
  MoveRowsBackwards(*ListBox1, *ListBox2, SelectedRows(*ListBox1), [this](int row) { MoveItemRight(row); });
}

void TVELDualListBox::MoveAllRight() {
  ListBox1->selectAll();
  MoveRight();
}

void TVELDualListBox::MoveLeft() {
  MoveRowsBackwards(*ListBox2, *ListBox1, SelectedRows(*ListBox2), [this](int row) { MoveItemLeft(row); });
}

void TVELDualListBox::MoveAllLeft() {
  ListBox2->selectAll();
  MoveLeft();
}

void TVELDualListBox::ExchangeRows(QListWidget& list, int row, int other) {
  // Both places lose their selection and the moved item is selected at its
  // new place: a selected neighbour it passes is no longer selected.
  const int first = std::min(row, other);
  QListWidgetItem* upper = list.takeItem(first);
  QListWidgetItem* lower = list.takeItem(first);
  upper->setSelected(false);
  lower->setSelected(false);
  list.insertItem(first, lower);
  list.insertItem(first + 1, upper);
  list.item(other)->setSelected(true);
}

void TVELDualListBox::MoveUp() {
  for (int i = 1; i < ListBox2->count(); ++i)
    if (ListBox2->item(i)->isSelected()) ExchangeRows(*ListBox2, i, i - 1);
}

void TVELDualListBox::MoveDown() {
  for (int i = ListBox2->count() - 2; i >= 0; --i)
    if (ListBox2->item(i)->isSelected()) ExchangeRows(*ListBox2, i, i + 1);
}

void TVELDualListBox::Relayout() {
  const int w = width();
  const int h = height();
  const int a = (showArrows_ ? w - 70 : w - 50) / 2;
  ListBox1->setGeometry(8, 16, a, h - 32);
  ListBox2->setGeometry(a + 42, 16, a, h - 32);
  const int textHeight = QFontMetrics(font()).height();
  Label1->move(8, 12 - textHeight);
  Label2->move(a + 42, 12 - textHeight);
  const QRect left = ListBox1->geometry();
  const int b = MoveRightButton->height();
  const int x = left.left() + left.width() + 7;
  const int y = left.top() + left.height() / 2 - (4 * b + 16) / 2;
  MoveRightButton->move(x, y);
  MoveLeftButton->move(x, y + b + 4);
  MoveAllRightButton->move(x, y + 2 * b + 8);
  MoveAllLeftButton->move(x, y + 3 * b + 12);
  const QRect right = ListBox2->geometry();
  const int u = UpButton->height();
  const int arrowsX = right.left() + right.width() + 4;
  const int upTop = left.top() + left.height() / 2 - (2 * u + 8) / 2;
  UpButton->move(arrowsX, upTop);
  DownButton->setGeometry(arrowsX, upTop + u + 4, UpButton->width(), u);
  update();
}

void TVELDualListBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}
