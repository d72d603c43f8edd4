#include "ui/dialogs/zDialogStrip.h"

#include <QIcon>
#include <QToolButton>

#include "ui/controls/zGrid.h"

QToolButton* NewDialogStripButton(QWidget* parent, const char* name, const char* glyph, const char* text,
                                  bool withText) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(QIcon(QString::fromLatin1(glyph)));
  button->setToolTip(QString::fromUtf8(text));
  if (withText) {
    button->setText(QString::fromUtf8(text));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  button->setAutoRaise(true);
  return button;
}

void SortGridOnHeaderClick(TVELGrid& grid) {
  grid.OnHeaderClick = [&grid](TVELGridBase*, int column) {
    const bool descending = grid.SortColumn() == column && grid.SortDirection() == Qt::AscendingOrder;
    grid.SortTree(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  };
}
