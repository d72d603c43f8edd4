#include "ui/editors/frmAttributeColorSettings.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>

#include "diagram/dgcontrols.h"
#include "model/zEntity.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"

namespace {

constexpr int kItemHeight = 18;

// A swatch of the row's colour (the entity's background without one), framed
// in black, and the name beside it.
class TAttributeColorDelegate : public QStyledItemDelegate {
public:
  TAttributeColorDelegate(QObject* parent, const TAttributeColorWorkingSet& working)
      : QStyledItemDelegate(parent), working_(working) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(rect, palette.base());
    const QRect swatch = QRect(rect.left(), rect.top(), rect.height() + 5, rect.height()).adjusted(1, 1, -1, -1);
    painter->fillRect(swatch, ToQColor(working_.ShownColor(index.row())));
    painter->setPen(Qt::black);
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    const QRect text(swatch.right() + 1 + 5, rect.top(), rect.right() - swatch.right() - 5, rect.height());
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(text, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width() + kItemHeight + 10, kItemHeight};
  }

private:
  const TAttributeColorWorkingSet& working_;
};

}  // namespace

TformAttributeColorSettings::TformAttributeColorSettings(QWidget* parent, TDGEntityControl& shape)
    : TFormSimple(parent, "formAttributeColorSettings"),
      Shape(&shape),
      working_(std::make_unique<TAttributeColorWorkingSet>(shape)) {
  const TVELEntity* entity = shape.Entity();
  setWindowTitle(QStringLiteral("Attribute color settings : %1").arg(entity ? ToQString(entity->GetName()) : QString()));
  bHelp->setVisible(false);
  auto* body = new QWidget(Panel1);
  auto* layout = new QHBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  Panel1Layout->addWidget(body, 1);
  lbAttributes = new QListWidget(body);
  lbAttributes->setObjectName(QStringLiteral("lbAttributes"));
  lbAttributes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbAttributes->setUniformItemSizes(true);
  lbAttributes->setItemDelegate(new TAttributeColorDelegate(lbAttributes, *working_));
  lbAttributes->setMinimumSize(180, 4 * 40 + 4 + 25 + 8);
  layout->addWidget(lbAttributes, 1);
  pColors = new QWidget(body);
  pColors->setObjectName(QStringLiteral("pColors"));
  pColors->setFixedWidth(168);
  layout->addWidget(pColors);
  for (int n = 0; n < 16; ++n) {
    auto* button = new QToolButton(pColors);
    button->setAutoRaise(true);
    button->setGeometry((n % 4) * 40 + 4, (n / 4) * 40 + 4, 36, 36);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, ToQColor(AttributeColorButtonColor(n)));
    button->setPalette(palette);
    button->setAutoFillBackground(true);
    ColorButtons[static_cast<std::size_t>(n)] = button;
    connect(button, &QToolButton::clicked, this, GuardedSlot([this, n] { ColorButtonClick(n); }));
  }
  const int buttonsTop = 4 * 40 + 4;
  btnBackground = new QPushButton(QStringLiteral("Background"), pColors);
  btnBackground->setObjectName(QStringLiteral("btnBackground"));
  btnBackground->setGeometry(4, buttonsTop, 76, 25);
  btnCustom = new QPushButton(QStringLiteral("Custom..."), pColors);
  btnCustom->setObjectName(QStringLiteral("btnCustom"));
  btnCustom->setGeometry(84, buttonsTop, 76, 25);
  pColors->setMinimumHeight(btnCustom->geometry().bottom() + 4);
  ColorDialog = new QColorDialog(this);
  ColorDialog->setOption(QColorDialog::DontUseNativeDialog);
  connect(btnBackground, &QPushButton::clicked, this, GuardedSlot([this] { btnBackgroundClick(); }));
  connect(btnCustom, &QPushButton::clicked, this, GuardedSlot([this] { btnCustomClick(); }));
}

TformAttributeColorSettings::~TformAttributeColorSettings() {
  // The delegate reads the working set while the list is taken apart.
  delete lbAttributes;
  lbAttributes = nullptr;
}

void TformAttributeColorSettings::FormShow() {
  lbAttributes->clear();
  for (const TAttributeColorWorkingSet::TItem& item : working_->Items) lbAttributes->addItem(ToQString(item.Name));
  if (lbAttributes->count() > 0) lbAttributes->setCurrentRow(0);
  btnBackground->setEnabled(lbAttributes->count() > 0);
  btnCustom->setEnabled(lbAttributes->count() > 0);
  lbAttributes->setFocus();
}

std::vector<int> TformAttributeColorSettings::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < lbAttributes->count(); ++i)
    if (lbAttributes->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TformAttributeColorSettings::SetSelectedColor(TColor color) {
  working_->SetColor(SelectedRows(), color);
  lbAttributes->viewport()->update();
}

void TformAttributeColorSettings::ColorButtonClick(int n) { SetSelectedColor(AttributeColorButtonColor(n)); }

void TformAttributeColorSettings::btnBackgroundClick() {
  working_->ClearColor(SelectedRows());
  lbAttributes->viewport()->update();
}

void TformAttributeColorSettings::btnCustomClick() {
  const int row = lbAttributes->currentRow();
  ColorDialog->setCurrentColor(ToQColor(working_->ShownColor(row)));
  if (RunModal(*ColorDialog) == QDialog::Accepted) SetSelectedColor(FromQColor(ColorDialog->selectedColor()));
}

void TformAttributeColorSettings::ApplyColors() { ApplyAttributeColorsCommand(*working_, *Shape); }

void TformAttributeColorSettings::done(int result) {
  if (result == QDialog::Accepted) ApplyColors();
  TFormSimple::done(result);
}

void EditAttributeColors(TDGEntityControl& shape) {
  TformAttributeColorSettings form(MainWindowWidget(), shape);
  AttributeColorsCommand([&] { return RunModal(form) == QDialog::Accepted; });
}
