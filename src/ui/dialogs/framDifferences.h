#pragma once
// The view of a comparison result that the comparison windows embed: the
// compared objects as a filtered, sortable list with check boxes above a
// line-by-line view of the focused object, source and destination side by
// side with a strip of status pictures between them. It shows and ticks;
// the only data it writes is the Selected flag of the differences.
#include <QLabel>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "compare/zDifferences.h"
#include "ui/controls/zExtendedGrid.h"
#include "ui/controls/zXMLGrid.h"

class QSplitter;

class TVELDifferencesGrid : public TVELExtendedGrid {
public:
  explicit TVELDifferencesGrid(QWidget* parent = nullptr);
  // The pictures of the kind and status columns; not owned.
  const std::vector<QIcon>* Images = nullptr;

  // The status column orders by status value; the others as the grid does.
  int DoCompare(const TVELGridNode* node1, const TVELGridNode* node2, int column) const override;
  // Unchanged differences are never ticked or cleared in bulk.
  void SetAllSelected(bool value) override;
  bool CanEditCell(const TVELGridNode* node, int column) const override;
  void DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                     const QRect& textRect, const QStyleOptionViewItem& option) override;
};

class TVELDifferencesDetailsGrid : public TVELXMLGrid {
public:
  explicit TVELDifferencesDetailsGrid(QWidget* parent = nullptr);
  // 0 the status strip (pictures only), 1 the source side, 2 the destination side.
  int Side = 1;
  const std::vector<QIcon>* Images = nullptr;

  void PaintCellBackground(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell) override;
  // Draws marked words piece by piece; the status strip draws its picture.
  void DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                     const QRect& textRect, const QStyleOptionViewItem& option) override;
  std::string RowStatus(const TVELGridNode* node) const;
};

// The three detail grids show the lines of one difference: its detail items
// become their rows, and both side columns take the width of the longest
// line or the left grid's, whichever is wider.
void LoadDifferenceDetails(const TVELDifference& difference, TVELDifferencesDetailsGrid& status,
                           TVELDifferencesDetailsGrid& left, TVELDifferencesDetailsGrid& right);
// Keeps the three detail grids at one position: a side grid moves the other
// side and the status strip's rows, the strip moves both sides. The caller
// guards against the moves calling back.
void ScrollDifferenceDetails(const TVELGridBase* sender, TVELGridBase& status, TVELGridBase& left,
                             TVELGridBase& right);

class TVELDifferencesPanel : public QWidget {
public:
  explicit TVELDifferencesPanel(QWidget* parent = nullptr);
  ~TVELDifferencesPanel() override;

  QWidget* UpperArea() const { return upper_; }
  void SetUpperHeight(int height);
  int UpperHeight() const;
  TVELDifferencesGrid* ResultsGrid() const { return grid_; }
  TVELDifferencesDetailsGrid* StatusGrid() const { return statusGrid_; }
  TVELDifferencesDetailsGrid* LeftDetailsGrid() const { return leftGrid_; }
  TVELDifferencesDetailsGrid* RightDetailsGrid() const { return rightGrid_; }
  TVELDifferences* Differences() const { return differences_; }
  QLabel* LegendPicture(int index) const { return legendPictures_.at(static_cast<std::size_t>(index)); }
  QLabel* LegendLabel(int index) const { return legendLabels_.at(static_cast<std::size_t>(index)); }

  // Before the first refresh: the pictures (not owned) and the ten filter buttons.
  void SetImages(const std::vector<QIcon>* images);
  // Not owned; shown from the next RefreshGrid.
  void SetDifferences(TVELDifferences* differences);
  void ShowAllStatuses();
  void RefreshGrid();
  virtual void FocusFirstRow();
  void SetSourceOnlyCaption(const std::string& text);
  void SetDestinationOnlyCaption(const std::string& text);
  std::string GetSourceCaption() const;
  std::string GetDestinationCaption() const;
  void SetSourceCaption(const std::string& text);
  void SetDestinationCaption(const std::string& text);
  bool IsSelectionVisible() const;
  bool IsActionVisible() const;
  void SetSelectionVisible(bool visible);
  void SetActionVisible(bool visible);
  void ClearDetails();
  void ClearAll();
  void ClearGrids();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FocusChanged(TVELGridNode* node);
  void FilterRow(TVELNamedObject* row, bool& accept) const;
  void ResizeColumns();
  void ResizeDetailArea();
  void AlignColumnsWithDetails();
  void LayoutLegend();
  void ScrollTogether(TVELGridBase* sender);
  void SetColumnCaption(TVELGridBase& grid, int column, const std::string& text);

  TVELDifferences* differences_ = nullptr;
  const std::vector<QIcon>* images_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* upper_ = nullptr;
  QWidget* legend_ = nullptr;
  QWidget* detail_ = nullptr;
  QLabel* detailCaption_ = nullptr;
  QWidget* leftPanel_ = nullptr;
  QWidget* statusStrip_ = nullptr;
  QWidget* rightPanel_ = nullptr;
  TVELDifferencesGrid* grid_ = nullptr;
  TVELDifferencesDetailsGrid* statusGrid_ = nullptr;
  TVELDifferencesDetailsGrid* leftGrid_ = nullptr;
  TVELDifferencesDetailsGrid* rightGrid_ = nullptr;
  std::array<QLabel*, 4> legendPictures_{};
  std::array<QLabel*, 4> legendLabels_{};
  bool scrolling_ = false;
};
