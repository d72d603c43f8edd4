/*
 * Turns element text into grid rows and reads cell values back out of it. Loading walks SourceText
 * for elements of RowTag, keeps those the filter accepts and stores each element whole in its
 * node. A node holds no separate cell values: display, sorting and focused-value lookup parse its
 * element again each time, so replacing that text changes the row. ColumnTags and ColumnShowsText
 * run parallel to the base grid's columns, and the strip buttons report clicks through
 * OnButtonClick.
 */
#include "ui/controls/zXMLGrid.h"

#include <QHeaderView>

#include "elements/zXMLUtils.h"
#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"

namespace {

// OnButtonClick is read at the moment of the click, so the owner may set or replace it after
// construction.
TBoundXMLGridButton* MakeXMLGridButton(TVELXMLGrid* grid, const char* glyph) {
  auto* button = new TBoundXMLGridButton(grid);
  button->setIcon(ControlGlyph(glyph));
  button->hide();
  QObject::connect(button, &QToolButton::clicked, grid, GuardedSlot([grid, button] {
    if (grid->OnButtonClick) grid->OnButtonClick(button);
  }));
  return button;
}

}  // namespace

TVELXMLGrid::TVELXMLGrid(QWidget* parent) : TVELGridBase(parent) {
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setAllColumnsShowFocus(true);
  // Nothing is edited: Tab leaves the grid.
  view_->setTabKeyNavigation(false);
  AddButton = MakeXMLGridButton(this, "XMLGRID_ADDROW");
  Add2Button = MakeXMLGridButton(this, "XMLGRID_ADDROW");
  DeleteButton = MakeXMLGridButton(this, "XMLGRID_DELETEROW");
  UpButton = MakeXMLGridButton(this, "XMLGRID_UP");
  DownButton = MakeXMLGridButton(this, "XMLGRID_DOWN");
  SetStripButtons({AddButton, Add2Button, DeleteButton, UpButton, DownButton});
}

void TVELXMLGrid::AddColumn(const std::string& caption, const std::string& childTag, int width, bool showsText) {
  ColumnTags.push_back(childTag);
  ColumnShowsText.push_back(showsText ? 1 : 0);
  AppendColumn(ToQString(caption), width);
}

// Every line must match, and an empty filter accepts each element. The first '=' splits a line, so
// "A=B=C" compares child A with "B=C"; a line without '=' is a name compared with an empty value.
bool TVELXMLGrid::PassesFilter(std::string_view element) const {
  for (const std::string& line : RowFilter) {
    const std::size_t equals = line.find('=');
    const std::string name = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    // Declared inside the loop so that the search for each name starts at position 1 again.
    long long position = 1;
    if (!SameText(GetValueFromXML(name, position, element, ""), value)) return false;
  }
  return true;
}

void TVELXMLGrid::LoadRows() {
  if (RowTag.empty()) return;
  view_->setUpdatesEnabled(false);
  try {
    model_->Clear();
    ForEachXMLElement(RowTag, SourceText, [&](std::string_view element) {
      if (PassesFilter(element)) {
        auto node = std::make_unique<TVELGridNode>();
        node->Element = std::string(element);
        model_->Append(std::move(node));
      }
      return true;
    });
  } catch (...) {
    // Without this a failure while loading would leave the view with updates off, since the
    // exception skips the line after the block.
    view_->setUpdatesEnabled(true);
    throw;
  }
  view_->setUpdatesEnabled(true);
}

void TVELXMLGrid::LoadRows(const std::string& sourceText) {
  SourceText = sourceText;
  LoadRows();
}

// SourceText is left as it was, so the next LoadRows drops the rows added here. The model takes
// over each node; the caller must not delete the returned one.
TVELGridNode* TVELXMLGrid::AddRowsByTag(const std::string& text) {
  TVELGridNode* last = nullptr;
  view_->setUpdatesEnabled(false);
  try {
    ForEachXMLElement(RowTag, text, [&](std::string_view element) {
      auto node = std::make_unique<TVELGridNode>();
      node->Element = std::string(element);
      last = model_->Append(std::move(node));
      return true;
    });
  } catch (...) {
    view_->setUpdatesEnabled(true);
    throw;
  }
  view_->setUpdatesEnabled(true);
  return last;
}

std::string TVELXMLGrid::ChildValue(const TVELGridNode* node, int column) const {
  if (node == nullptr || column < 0 || column >= static_cast<int>(ColumnTags.size()) || ColumnTags[column].empty())
    return {};
  long long position = 1;
  return GetValueFromXML(ColumnTags[column], position, node->Element, "");
}

// A column whose text flag is 0 shows nothing, yet DoCompare still sorts it by its child value.
std::string TVELXMLGrid::GetCellText(const TVELGridNode* node, int column) const {
  if (column < 0 || column >= static_cast<int>(ColumnShowsText.size()) || ColumnShowsText[column] == 0) return {};
  std::string text;
  for (char c : ChildValue(node, column)) {
    if (c == '\t')
      text += "    ";
    else
      text += c;
  }
  return text;
}

std::string TVELXMLGrid::DoGetText(const TVELGridNode* node, int column) const { return GetCellText(node, column); }

std::string TVELXMLGrid::GetColumnText(int column) const {
  std::string text;
  for (int row = 0; row < NodeCount(); ++row) {
    if (row > 0) text += "\r\n";
    text += GetCellText(Node(row), column);
  }
  return text;
}

std::string TVELXMLGrid::GetFocusedValue(const std::string& childTag) const {
  const TVELGridNode* node = FocusedNode();
  if (node == nullptr) return {};
  long long position = 1;
  return GetValueFromXML(childTag, position, node->Element, "");
}

// Only the node changes. SourceText keeps the old element, so LoadRows without a new text brings
// the old row back.
void TVELXMLGrid::SetFocusedXML(const std::string& text) {
  TVELGridNode* node = FocusedNode();
  if (node == nullptr) return;
  node->Element = text;
  model_->CellChanged(RowOf(node));
}

void TVELXMLGrid::FocusNode(const TVELGridNode* node) {
  const int row = RowOf(node);
  if (row < 0) return;
  // The column is kept within the grid: a focused column of 5 in a grid of 3 columns becomes 2.
  const QModelIndex cell = model_->index(row, std::min(focusedColumn_, std::max(0, ColumnCount() - 1)));
  view_->setCurrentIndex(cell);
  view_->scrollTo(cell);
}

int TVELXMLGrid::DoCompare(const TVELGridNode* node1, const TVELGridNode* node2, int column) const {
  if (node1 == nullptr || node2 == nullptr || column < 0 || column >= static_cast<int>(ColumnTags.size()) ||
      ColumnTags[column].empty())
    return 0;
  return CompareText(ChildValue(node1, column), ChildValue(node2, column));
}

std::string TVELXMLGrid::ColumnWidthName(int column) const {
  return (column >= 0 && column < static_cast<int>(ColumnTags.size()) ? ColumnTags[column] : std::string()) +
         "_width";
}

// A mask of 0x14 has bits 2 and 4 set and shows AddButton and DeleteButton only. The strip is laid
// out again after the visibility has changed.
void TVELXMLGrid::SetButtons(uint8_t mask) {
  ButtonMask = mask;
  const std::pair<TBoundXMLGridButton*, int> bits[] = {
      {UpButton, 0}, {DownButton, 1}, {AddButton, 2}, {Add2Button, 3}, {DeleteButton, 4}};
  for (const auto& [button, bit] : bits)
    if (button != nullptr) button->setVisible((mask >> bit) & 1);
  LayoutControls();
  update();
}

void TVELXMLGrid::SetAddHint(const std::string& text) {
  if (AddButton != nullptr) AddButton->setToolTip(ToQString(text));
}

void TVELXMLGrid::SetDeleteHint(const std::string& text) {
  if (DeleteButton != nullptr) DeleteButton->setToolTip(ToQString(text));
}

void TVELXMLGrid::HeaderClicked(int column) {
  TVELGridBase::HeaderClicked(column);
  if (!SortOnHeaderClick) return;
  // A click on the column already sorted ascending turns it to descending; a click on another
  // column, or on a descending one, gives ascending.
  const Qt::SortOrder direction = column == SortColumn() && SortDirection() == Qt::AscendingOrder
                                      ? Qt::DescendingOrder
                                      : Qt::AscendingOrder;
  SortByColumn(column, direction);
}
