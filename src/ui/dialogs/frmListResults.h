#pragma once
// The results of a model search or a data-type search: each hit ticked or not
// before the replacement runs.
#include <QPushButton>
#include <QToolButton>

#include "ui/controls/frmSTD.h"
#include "ui/controls/zGrid.h"

class TVELInfoLabel;
class TVELNamedObjectsList;

// Only the tick can be edited; a cell holding marked text shows the marked
// parts bold without their marks.
class TVELGridExt : public TVELGrid {
public:
  explicit TVELGridExt(QWidget* parent = nullptr) : TVELGrid(parent) {}
  bool CanEditCell(const TVELGridNode* node, int column) const override;
  void DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                     const QRect& textRect, const QStyleOptionViewItem& option) override;
};

class TFormSearchResults : public TFormSTD {
public:
  TFormSearchResults(QWidget* parent, TVELNamedObjectsList& hits);

  TVELInfoLabel* InfoLabel = nullptr;
  QToolButton* sbCheckAll = nullptr;
  QToolButton* sbUncheckAll = nullptr;
  TVELGridExt* Grid = nullptr;

  // Sets or clears the tick of every hit and fills the grid again.
  void SelectAll(bool selected);

private:
  TVELNamedObjectsList& hits_;
};

// True when the window closed with "&Replace".
bool ShowSearchResults(TVELNamedObjectsList& hits);
bool ShowDataTypeResults(TVELNamedObjectsList& hits);
