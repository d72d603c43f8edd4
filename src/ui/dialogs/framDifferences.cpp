/*
 * Shows a list of differences above the line-by-line details of the focused one. Focusing a row
 * writes its details as one text and loads that into three grids, for status, source and
 * destination, so that row n is the same line in each. Scrolling one of them moves the other two,
 * while a flag stops the echoes. Columns and filter buttons are addressed by position throughout,
 * so their order of creation matters, and the status filter works only once SetImages has made the
 * buttons. Column widths depend on which columns are hidden and, without the action column, on the
 * detail area's layout.
 */
#include "ui/dialogs/framDifferences.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

#include "elements/zXMLUtils.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDifferencesView.h"
#include "utils/zEncoding.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

// Must match the place of the untitled fourth column that the panel's constructor adds to the
// results grid.
constexpr int kDiffStatusColumn = 3;
// Shared by the strip between the two detail grids and, when the action column is hidden, by the
// status column above it.
constexpr int kDiffStatusStripWidth = 30;

// Null for a missing node and for a node whose object is not a difference, so callers need one
// check for both.
TVELDifference* DifferenceOfNode(const TVELGridNode* node) {
  return node != nullptr ? dynamic_cast<TVELDifference*>(node->Object) : nullptr;
}

// Centres a 16-pixel icon in the cell: in a cell 30 wide it starts 7 pixels in. An index outside
// the list draws nothing, so callers need not check it.
void DrawDifferenceIcon(QPainter& painter, const std::vector<QIcon>* images, int index, const QRect& rect) {
  if (images == nullptr || index < 0 || index >= static_cast<int>(images->size())) return;
  const QRect target(rect.left() + (rect.width() - 16) / 2, rect.top() + (rect.height() - 16) / 2, 16, 16);
  (*images)[static_cast<std::size_t>(index)].paint(&painter, target);
}

QWidget* PlainDifferencesPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setContentsMargins(0, 0, 0, 0);
  return panel;
}

}  // namespace

// ---------------------------------------------------------------- results grid

TVELDifferencesGrid::TVELDifferencesGrid(QWidget* parent) : TVELExtendedGrid(parent) {
  view_->setRootIsDecorated(false);
  view_->setItemsExpandable(false);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setAcceptDrops(false);
  // The panel sets the column widths itself whenever it is resized, so the list has no horizontal
  // bar.
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->header()->setStretchLastSection(true);
}

// The status column has no field behind it and is drawn as an icon, so it is ordered by the
// numeric value of the status. A node without a difference counts as 0.
int TVELDifferencesGrid::DoCompare(const TVELGridNode* node1, const TVELGridNode* node2, int column) const {
  if (column != kDiffStatusColumn) return TVELExtendedGrid::DoCompare(node1, node2, column);
  const TVELDifference* a = DifferenceOfNode(node1);
  const TVELDifference* b = DifferenceOfNode(node2);
  const int sa = a != nullptr ? static_cast<int>(a->Status) : 0;
  const int sb = b != nullptr ? static_cast<int>(b->Status) : 0;
  return sa == sb ? 0 : (sa > sb ? 1 : -1);
}

// An edit in progress has to end first; if it cannot, no row is changed. Unchanged differences are
// passed over both when selecting and when clearing, so they keep the flag they have.
void TVELDifferencesGrid::SetAllSelected(bool value) {
  if (!EndEditing()) return;
  std::vector<TVELNamedObject*> objects;
  GetRowObjects(objects);
  for (TVELNamedObject* object : objects) {
    auto* difference = dynamic_cast<TVELDifference*>(object);
    if (difference != nullptr && difference->Status != TVELDifferenceStatus::Unchanged) difference->Selected = value;
  }
  // The flags were written straight into the objects, past the grid, so it has to be told to paint
  // again.
  view_->viewport()->update();
}

// Limits editing to the check box column; the base class can still refuse there.
bool TVELDifferencesGrid::CanEditCell(const TVELGridNode* node, int column) const {
  return column == 0 && TVELExtendedGrid::CanEditCell(node, column);
}

void TVELDifferencesGrid::DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                                        const QRect& textRect, const QStyleOptionViewItem& option) {
  const TVELDifference* difference = DifferenceOfNode(node);
  // These two columns show only a picture. Returning here keeps the base class from drawing the
  // cell's text, which for column 1 is the class name. The icon is centred in option.rect, the
  // whole cell, not in the text area.
  if (column == 1 || column == kDiffStatusColumn) {
    if (difference == nullptr) return;
    const int image = column == 1 ? ObjectKindImage(difference->ObjectType) : StatusImage(difference->Status);
    DrawDifferenceIcon(painter, Images, image, option.rect);
    return;
  }
  TVELExtendedGrid::DrawCellItems(painter, node, column, text, textRect, option);
}

// ---------------------------------------------------------------- detail grids

TVELDifferencesDetailsGrid::TVELDifferencesDetailsGrid(QWidget* parent) : TVELXMLGrid(parent) {
  // Must be the tag that DetailItemToXML writes around an item, or the loads in
  // LoadDifferenceDetails find no rows.
  RowTag = "DIFFITEM";
  GridLines = false;
  QFont font(QStringLiteral("Courier New"), 9);
  // Asks for another fixed-pitch font where Courier New is missing; the column width is reckoned
  // at 8 pixels a character and source lines should stay aligned.
  font.setStyleHint(QFont::Monospace);
  view_->setFont(font);
  view_->setRootIsDecorated(false);
  view_->setAutoScroll(false);
  // The three grids scroll by pixels on both axes, so a position taken from one can be given to
  // another.
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The user cannot drag the column; LoadDifferenceDetails sets its width from the longest line.
  view_->header()->setSectionResizeMode(QHeaderView::Fixed);
  view_->header()->setStretchLastSection(false);
}

// Parsed from the row's element at each call, so painting a row reads it afresh and nothing has to
// be kept in step.
std::string TVELDifferencesDetailsGrid::RowStatus(const TVELGridNode* node) const {
  return node != nullptr ? ReadLeafFromXML("STATUS", node->Element) : std::string();
}

void TVELDifferencesDetailsGrid::PaintCellBackground(QPainter& painter, const TVELGridNode* node, int,
                                                     const QRect& cell) {
  // Side 0 is the status strip, 1 the source and 2 the destination. The strip gets no line colour,
  // and neither does a row whose status has none.
  if (Side == 0) return;
  if (const auto colours = DetailLineColours(RowStatus(node), Side == 2)) painter.fillRect(cell, colours->Background);
}

// Draws a cell in one of three ways: the status icon on the strip, a plain line in one colour, or,
// when the text contains "<BOLD>", a line cut into marked and unmarked pieces that are painted one
// after another.
void TVELDifferencesDetailsGrid::DrawCellItems(QPainter& painter, const TVELGridNode* node, int column,
                                               const QString& text, const QRect& textRect,
                                               const QStyleOptionViewItem& option) {
  if (Side == 0) {
    DrawDifferenceIcon(painter, Images, StatusImage(RowStatus(node)), option.rect);
    return;
  }
  const auto colours = DetailLineColours(RowStatus(node), Side == 2);
  const QColor textColour = colours ? colours->Text : CellTextColor(node, column, option);
  painter.setFont(option.font);
  const int flags = static_cast<int>(option.displayAlignment | Qt::TextSingleLine);
  const std::string line = FromQString(text);
  if (line.find("<BOLD>") == std::string::npos) {
    painter.setPen(textColour);
    painter.drawText(textRect, flags, text);
    return;
  }
  const QFontMetrics metrics(option.font);
  int x = textRect.left();
  for (const TVELLinePiece& piece : SplitMarkedPieces(line)) {
    const QString shown = ToQString(piece.Text);
    // Each piece is as wide as its text but as high as the cell, so the backgrounds join into one
    // band.
    const QRect rect(x, option.rect.top(), metrics.horizontalAdvance(shown), option.rect.height());
    painter.fillRect(rect, piece.Marked ? kMarkedWordBackground : kChangedLineBackground);
    painter.setPen(piece.Marked ? kMarkedWordText : textColour);
    painter.drawText(rect, flags, shown);
    // QRect::right() is the last pixel inside the rectangle: a piece at 10 with width 24 ends at
    // 33, and the next one starts at 34.
    x = rect.right() + 1;
  }
}

// Gives the three grids the same text, and each column then picks its own child from it. That
// keeps the row counts equal, which scrolling them together relies on. A difference without
// details loads an empty text and so empties the grids.
void LoadDifferenceDetails(const TVELDifference& difference, TVELDifferencesDetailsGrid& status,
                           TVELDifferencesDetailsGrid& left, TVELDifferencesDetailsGrid& right) {
  std::string text;
  std::size_t longest = 0;
  for (const TVELDiffDetailsItem& item : difference.Details) {
    text += DetailItemToXML(item);
    longest = std::max({longest, Utf8Length(item.LeftString), Utf8Length(item.RightString)});
  }
  for (TVELDifferencesDetailsGrid* grid : {&status, &left, &right}) grid->LoadRows(text);
  // Both sides get the same width, so that they scroll sideways over the same distance. A longest
  // line of 100 characters asks for 800 pixels and wins over a grid 500 wide, which asks for 497;
  // with 20 characters the 497 wins.
  const int width = std::max(8 * static_cast<int>(longest), left.width() - 3);
  left.View()->setColumnWidth(0, width);
  right.View()->setColumnWidth(0, width);
}

// Copies the sender's position to the other two grids; a sender that is none of the three changes
// nothing. When a side grid is scrolled, the strip follows only up and down.
void ScrollDifferenceDetails(const TVELGridBase* sender, TVELGridBase& status, TVELGridBase& left,
                             TVELGridBase& right) {
  if (sender == &left) {
    right.SetOffsetX(left.OffsetX());
    right.SetOffsetY(left.OffsetY());
    status.SetOffsetY(left.OffsetY());
  } else if (sender == &right) {
    left.SetOffsetX(right.OffsetX());
    left.SetOffsetY(right.OffsetY());
    // Left has just taken over right's position, so reading it from left serves as well.
    status.SetOffsetY(left.OffsetY());
  } else if (sender == &status) {
    left.SetOffsetX(status.OffsetX());
    left.SetOffsetY(status.OffsetY());
    right.SetOffsetX(status.OffsetX());
    right.SetOffsetY(status.OffsetY());
  }
}

// ---------------------------------------------------------------- panel

TVELDifferencesPanel::TVELDifferencesPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(0);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setHandleWidth(4);
  splitter_->setChildrenCollapsible(false);
  upper_ = PlainDifferencesPanel(splitter_);
  upper_->setObjectName(QStringLiteral("pUpper"));
  detail_ = PlainDifferencesPanel(splitter_);
  detail_->setObjectName(QStringLiteral("pDetails"));
  splitter_->addWidget(upper_);
  splitter_->addWidget(detail_);
  // Only the detail part has a stretch factor, so it takes up the height gained or lost when the
  // panel is resized.
  splitter_->setStretchFactor(1, 1);
  legend_ = PlainDifferencesPanel(this);
  legend_->setObjectName(QStringLiteral("pLegend"));
  legend_->setFixedHeight(50);
  layout->addWidget(splitter_, 1);
  layout->addWidget(legend_);

  auto* upperLayout = new QVBoxLayout(upper_);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  grid_ = new TVELDifferencesGrid(upper_);
  upperLayout->addWidget(grid_);
  // The order fixes the numbers used for drawing, sorting, captions and widths: 0 check box, 1
  // class icon, 2 source name, 3 status icon, 4 destination name, 5 action.
  grid_->AddColumn("", "Selected", 30, gekCheckBox);
  grid_->AddColumn("", "ObjectClassName", 30, gekText);
  grid_->AddColumn("Found in source", "LeftName", 120, gekText);
  grid_->AddColumn("", "", 30, gekText);
  grid_->AddColumn("Found in destination", "RightName", 120, gekText);
  grid_->AddColumn("Action", "Description", 230, gekText);
  // Answers with the class of the compared object, such as TVELEntity, which is what the class
  // filter buttons name; other rows leave name untouched.
  grid_->OnGetClassName = [](TVELNamedObject* row, std::string& name) {
    if (const auto* difference = dynamic_cast<TVELDifference*>(row)) name = difference->ObjectClassName;
  };
  grid_->OnFilterRow = [this](TVELNamedObject* row, bool& accept) { FilterRow(row, accept); };
  grid_->OnFocusChanged = [this](TVELGridBase*, TVELGridNode* node, int) { FocusChanged(node); };

  detailCaption_ = new QLabel(QStringLiteral("Details"), detail_);
  QFont bold = detailCaption_->font();
  bold.setBold(true);
  detailCaption_->setFont(bold);
  detailCaption_->setContentsMargins(4, 0, 4, 0);
  detailCaption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  leftPanel_ = PlainDifferencesPanel(detail_);
  statusStrip_ = PlainDifferencesPanel(detail_);
  rightPanel_ = PlainDifferencesPanel(detail_);
  // Fills the foot of the strip beside the horizontal scroll bars that the side grids always show,
  // so that the strip's rows end at about the same height as theirs.
  auto* filler = new QFrame(statusStrip_);
  filler->setObjectName(QStringLiteral("pStatusFiller"));
  filler->setFrameShape(QFrame::Box);
  auto* stripLayout = new QVBoxLayout(statusStrip_);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  stripLayout->setSpacing(0);
  statusGrid_ = new TVELDifferencesDetailsGrid(statusStrip_);
  statusGrid_->Side = 0;
  statusGrid_->AddColumn("", "", kDiffStatusStripWidth, false);
  statusGrid_->View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  statusGrid_->View()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripLayout->addWidget(statusGrid_, 1);
  filler->setFixedHeight(15);
  stripLayout->addWidget(filler);
  // The sides differ in their caption, child tag and vertical bar. Only the right grid shows that
  // bar, and it moves all three through ScrollTogether.
  for (auto [panel, grid, caption, tag, side] :
       {std::tuple{leftPanel_, &leftGrid_, "Found in source", "LEFTSTRING", 1},
        std::tuple{rightPanel_, &rightGrid_, "Found in destination", "RIGHTSTRING", 2}}) {
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    *grid = new TVELDifferencesDetailsGrid(panel);
    (*grid)->Side = side;
    (*grid)->AddColumn(caption, tag, 230, true);
    (*grid)->View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (*grid)->View()->setVerticalScrollBarPolicy(side == 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    panelLayout->addWidget(*grid);
  }
  // Connected only after the three grids exist, because ScrollTogether dereferences each of them.
  for (TVELDifferencesDetailsGrid* grid : {statusGrid_, leftGrid_, rightGrid_})
    grid->OnScroll = [this](TVELGridBase* sender) { ScrollTogether(sender); };
  // The children of detail_ are placed by hand, and dragging the splitter resizes detail_ without
  // resizing the panel, so its resize events have to be watched.
  detail_->installEventFilter(this);

  const char* legendTexts[] = {"Identical", "Different", "Only found in source", "Only found in destination"};
  for (std::size_t i = 0; i < 4; ++i) {
    legendPictures_[i] = new QLabel(legend_);
    legendPictures_[i]->resize(16, 16);
    legendLabels_[i] = new QLabel(QString::fromLatin1(legendTexts[i]), legend_);
  }
  LayoutLegend();

  resize(600, 500);
  SetUpperHeight(height() / 2);
  // The setter returns early when nothing changes, and the column starts out visible. Switching it
  // off and on makes the check buttons and column widths get set once.
  SetSelectionVisible(false);
  SetSelectionVisible(true);
  SetActionVisible(true);
  ResizeDetailArea();
}

TVELDifferencesPanel::~TVELDifferencesPanel() = default;

// A splitter without a height yet is taken to be as high as the panel. With a total of 434, a
// height of 250 and the handle of 4, the detail part gets 180; a height beyond the total leaves it
// 0.
void TVELDifferencesPanel::SetUpperHeight(int height) {
  const int total = splitter_->height() > 0 ? splitter_->height() : this->height();
  splitter_->setSizes({height, std::max(0, total - height - splitter_->handleWidth())});
  upper_->setMinimumHeight(0);
}

int TVELDifferencesPanel::UpperHeight() const { return splitter_->sizes().value(0); }

// May be called again: the old buttons are freed before new ones are added. The images are not
// copied, so the vector must outlive its use by the grids. The new buttons start with the standard
// hints, so source-only and destination-only captions have to be set after this call to reach
// them.
void TVELDifferencesPanel::SetImages(const std::vector<QIcon>* images) {
  images_ = images;
  grid_->Images = images;
  grid_->FilterImages = images;
  statusGrid_->Images = images;
  grid_->FreeFilterButtons();
  // Cleared first, so that a null or shorter image list leaves a blank picture and not the former
  // one.
  for (QLabel* picture : legendPictures_) picture->clear();
  struct TButton {
    const char* className;
    const char* hint;
    int image;
    bool gap;
  };
  // The four status buttons must stay first and in this order: FilterRow and the caption setters
  // find them at positions 0 to 3.
  const TButton buttons[] = {
      {"", "Identical", diIdentical, false},
      {"", "Different", diDifferent, false},
      {"", "Only found in source", diSourceOnly, false},
      {"", "Only found in destination", diDestinationOnly, true},
      {"TVELEntity", "Tables", diTable, false},
      {"TVELView", "Views", diView, false},
      {"TVELProcedure", "Procedures", diProcedure, false},
      {"TVELDomain", "Domains", diDomain, false},
      {"TVELSequence", "Sequences", diSequence, false},
      {"TVELRule", "Rules", diRule, false},
  };
  for (const TButton& button : buttons) grid_->AddFilterButton(button.className, button.hint, button.gap, true, button.image);
  // The status buttons name no class, so only the status filter reads them.
  const int legendImages[] = {diIdentical, diDifferent, diSourceOnly, diDestinationOnly};
  for (std::size_t i = 0; i < 4; ++i)
    if (images != nullptr && static_cast<int>(images->size()) > legendImages[i])
      legendPictures_[i]->setPixmap((*images)[static_cast<std::size_t>(legendImages[i])].pixmap(16, 16));
}

// Nothing is refreshed here; RefreshGrid has to follow for the list to show the new rows.
void TVELDifferencesPanel::SetDifferences(TVELDifferences* differences) {
  differences_ = differences;
  grid_->Rows = differences;
}

// Presses every filter button, those for object classes included, not just the four for statuses.
void TVELDifferencesPanel::ShowAllStatuses() {
  for (int i = 0; i < grid_->FilterButtonCount(); ++i) grid_->GetFilterButton(i)->SetDown(true);
}

void TVELDifferencesPanel::RefreshGrid() { grid_->Refresh(); }

void TVELDifferencesPanel::FocusFirstRow() {
  if (grid_->NodeCount() > 0) grid_->SelectObject(grid_->Node(0)->Object);
  if (grid_->isVisible() && grid_->isEnabled()) grid_->View()->setFocus();
}

// accept arrives with the grid's verdict so far and is passed on to the status rule. Before
// SetImages there are no status buttons to read, and the verdict then stands as it came.
void TVELDifferencesPanel::FilterRow(TVELNamedObject* row, bool& accept) const {
  const auto* difference = dynamic_cast<const TVELDifference*>(row);
  if (difference == nullptr || grid_->FilterButtonCount() < 4) return;
  std::array<bool, 4> down{};
  for (int i = 0; i < 4; ++i) down[static_cast<std::size_t>(i)] = grid_->GetFilterButton(i)->Down();
  accept = DifferenceStatusShown(difference->Status, accept, down);
}

// When the focus goes to no difference, the details of the last one stay until another is focused
// or ClearDetails is called.
void TVELDifferencesPanel::FocusChanged(TVELGridNode* node) {
  const TVELDifference* difference = DifferenceOfNode(node);
  if (difference == nullptr) return;
  LoadDifferenceDetails(*difference, *statusGrid_, *leftGrid_, *rightGrid_);
}

// Legend and button hint carry the same words. The button may not exist yet, hence the count
// check, and the legend is laid out again because its label width follows the text.
void TVELDifferencesPanel::SetSourceOnlyCaption(const std::string& text) {
  legendLabels_[2]->setText(ToQString(text));
  if (grid_->FilterButtonCount() > 2) grid_->GetFilterButton(2)->setToolTip(ToQString(text));
  LayoutLegend();
}

void TVELDifferencesPanel::SetDestinationOnlyCaption(const std::string& text) {
  legendLabels_[3]->setText(ToQString(text));
  if (grid_->FilterButtonCount() > 3) grid_->GetFilterButton(3)->setToolTip(ToQString(text));
  LayoutLegend();
}

std::string TVELDifferencesPanel::GetSourceCaption() const { return FromQString(grid_->Model().Captions.value(2)); }
std::string TVELDifferencesPanel::GetDestinationCaption() const {
  return FromQString(grid_->Model().Captions.value(4));
}

// Captions is written directly, so the signal is needed for the header to show the new text. A
// column past the end is ignored.
void TVELDifferencesPanel::SetColumnCaption(TVELGridBase& grid, int column, const std::string& text) {
  TVELGridModel& model = grid.Model();
  if (column >= model.Captions.size()) return;
  model.Captions[column] = ToQString(text);
  Q_EMIT model.headerDataChanged(Qt::Horizontal, column, column);
}

// The results grid and the detail grid start with the same caption and change together, so
// comparing with the first is enough.
void TVELDifferencesPanel::SetSourceCaption(const std::string& text) {
  if (text == GetSourceCaption()) return;
  SetColumnCaption(*grid_, 2, text);
  SetColumnCaption(*leftGrid_, 0, text);
}

void TVELDifferencesPanel::SetDestinationCaption(const std::string& text) {
  if (text == GetDestinationCaption()) return;
  SetColumnCaption(*grid_, 4, text);
  SetColumnCaption(*rightGrid_, 0, text);
}

// The view's hidden flag is the only record of this state; the setters and width calculations read
// it from here.
bool TVELDifferencesPanel::IsSelectionVisible() const { return !grid_->View()->isColumnHidden(0); }
bool TVELDifferencesPanel::IsActionVisible() const { return !grid_->View()->isColumnHidden(5); }

void TVELDifferencesPanel::SetSelectionVisible(bool visible) {
  if (visible == IsSelectionVisible()) return;
  // Hidden or shown before ResizeColumns runs, since that asks IsSelectionVisible how to share out
  // the width.
  grid_->View()->setColumnHidden(0, !visible);
  grid_->SetCheckButtonsVisible(visible);
  ResizeColumns();
}

void TVELDifferencesPanel::SetActionVisible(bool visible) {
  if (visible == IsActionVisible()) return;
  grid_->View()->setColumnHidden(5, !visible);
  ResizeColumns();
  ResizeDetailArea();
}

void TVELDifferencesPanel::ClearDetails() {
  for (TVELDifferencesDetailsGrid* grid : {statusGrid_, leftGrid_, rightGrid_}) {
    grid->Clear();
    // With the text left in place, a later LoadRows without an argument would bring the cleared
    // rows back.
    grid->SourceText.clear();
  }
}

void TVELDifferencesPanel::ClearAll() {
  grid_->Clear();
  ClearDetails();
}

void TVELDifferencesPanel::ClearGrids() { ClearAll(); }

void TVELDifferencesPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeColumns();
}

bool TVELDifferencesPanel::eventFilter(QObject* watched, QEvent* event) {
  // The event is still passed on below, so detail_ handles its own resize as usual.
  if (watched == detail_ && event->type() == QEvent::Resize) Guarded([this] { ResizeDetailArea(); });
  return QWidget::eventFilter(watched, event);
}

// Widths are shared out from the panel's width. Without the action column, the alignment at the
// end replaces those of columns 2 to 4, and it needs the widths of columns 0 and 1 to be set by
// then.
void TVELDifferencesPanel::ResizeColumns() {
  if (grid_->ColumnCount() == 0) return;
  const TVELResultColumnWidths widths = ResultColumnWidths(width(), IsSelectionVisible(), IsActionVisible());
  QTreeView* view = grid_->View();
  if (IsSelectionVisible()) view->setColumnWidth(0, widths.Selected);
  view->setColumnWidth(1, widths.Class);
  view->setColumnWidth(2, widths.Source);
  view->setColumnWidth(3, widths.Status);
  view->setColumnWidth(4, widths.Destination);
  if (IsActionVisible()) view->setColumnWidth(5, widths.Action);
  else
    AlignColumnsWithDetails();
}

void TVELDifferencesPanel::ResizeDetailArea() {
  const int captionHeight = 19;
  detailCaption_->setGeometry(0, 0, detail_->width(), captionHeight);
  // Both sides get the same width: 600 pixels less the strip of 30 give 285 each, and an odd width
  // rounds up, so 601 gives 286.
  const int half = static_cast<int>(std::lround((detail_->width() - kDiffStatusStripWidth) / 2.0));
  // A detail part lower than its caption would otherwise give a negative height.
  const int height = std::max(0, detail_->height() - captionHeight);
  leftPanel_->setGeometry(0, captionHeight, half, height);
  statusStrip_->setGeometry(half, captionHeight, kDiffStatusStripWidth, height);
  rightPanel_->setGeometry(half + kDiffStatusStripWidth, captionHeight, half, height);
  if (!IsActionVisible()) AlignColumnsWithDetails();
}

// Columns up to the source name together span the left panel, and the status column sits above the
// strip. With a half of 285 and 60 pixels taken by the check box and class columns, the source
// name gets 225 and the destination name 267.
void TVELDifferencesPanel::AlignColumnsWithDetails() {
  // Without the action column the list lines up with the detail view.
  const int half = leftPanel_->width();
  QTreeView* view = grid_->View();
  const int leading = (IsSelectionVisible() ? view->columnWidth(0) : 0) + view->columnWidth(1);
  view->setColumnWidth(2, half - leading);
  view->setColumnWidth(3, kDiffStatusStripWidth);
  view->setColumnWidth(4, half - 18);
}

void TVELDifferencesPanel::LayoutLegend() {
  // The labels are sized first because the second column's place is worked out from the widths of
  // the first two. Each text starts 24 pixels after its picture's left edge, 8 beyond the 16-pixel
  // picture.
  for (QLabel* label : legendLabels_) label->resize(label->fontMetrics().horizontalAdvance(label->text()), 16);
  legendPictures_[0]->move(0, 8);
  legendPictures_[1]->move(0, 32);
  legendLabels_[0]->move(24, 10);
  legendLabels_[1]->move(24, 34);
  const int x = LegendSecondColumnX(legendLabels_[0]->width(), legendLabels_[1]->width());
  legendPictures_[2]->move(x, 8);
  legendPictures_[3]->move(x, 32);
  legendLabels_[2]->move(x + 24, 10);
  legendLabels_[3]->move(x + 24, 34);
}

void TVELDifferencesPanel::ScrollTogether(TVELGridBase* sender) {
  // Moving the other grids makes them report scrolling too, which leads back here. The flag ends
  // those nested calls, and the scoped object holds it only for the length of this one.
  if (scrolling_) return;
  const TScopedFlag scrolling(scrolling_);
  ScrollDifferenceDetails(sender, *statusGrid_, *leftGrid_, *rightGrid_);
}
