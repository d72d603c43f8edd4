/*
 * Adds a band of square buttons above a TVELGrid: toggles that filter rows by class name, and a
 * pair that checks or unchecks all. A filter click runs Refresh, which rebuilds the rows and asks
 * AcceptRow about each object. Check marks are kept in the objects' Selected field and not in the
 * grid nodes, so a rebuild does not lose them. Changes to the buttons or their visibility end in
 * LayoutControls, which places the band and the grid below it.
 */
#include "ui/controls/zExtendedGrid.h"

#include <QEvent>
#include <QTreeView>

#include "model/zNamedObject.h"
#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"

TVELFilterButton::TVELFilterButton(QWidget* owner) : TBoundGridButton(owner) {
  setAutoRaise(false);
  setCheckable(true);
  resize(24, 24);
}

namespace {

TBoundGridButton* MakeSelectionButton(TVELExtendedGrid* grid, const char* glyph, bool check) {
  auto* button = new TBoundGridButton(grid);
  button->setAutoRaise(false);
  button->setIcon(ControlGlyph(glyph));
  button->resize(24, 24);
  // The grid is the connection's context, so Qt drops the connection when the grid goes; as the
  // button's parent, the grid also deletes it.
  QObject::connect(button, &QToolButton::clicked, grid, GuardedSlot([grid, check] {
    if (check)
      grid->CheckAll();
    else
      grid->UncheckAll();
  }));
  return button;
}

}  // namespace

TVELExtendedGrid::TVELExtendedGrid(QWidget* parent) : TVELGrid(parent) {
  GridLines = false;
  CheckButton = MakeSelectionButton(this, "CHECK", true);
  UncheckButton = MakeSelectionButton(this, "UNCHECK", false);
}

TVELExtendedGrid::~TVELExtendedGrid() = default;

TVELFilterButton* TVELExtendedGrid::AddFilterButton(const std::string& className, const std::string& hint,
                                                    bool gapAfter, bool down, int imageIndex) {
  // The button has two owners, the grid as Qt parent and filterButtons_. The list is destroyed
  // before the QWidget base, and a deleted button leaves its parent, so it is not deleted twice.
  auto button = std::make_unique<TVELFilterButton>(this);
  button->setToolTip(ToQString(hint));
  button->FilterClassName = className;
  button->GapAfter = gapAfter;
  button->SetDown(down);
  // An index outside the images, such as -1, leaves the button without an icon.
  if (FilterImages != nullptr && imageIndex >= 0 && imageIndex < static_cast<int>(FilterImages->size()))
    button->setIcon((*FilterImages)[imageIndex]);
  // Qt toggles a checkable button before it sends clicked, so Refresh already filters by the new
  // state.
  connect(button.get(), &QToolButton::clicked, this, GuardedSlot([this] { Refresh(); }));
  button->installEventFilter(this);
  // A new child stays hidden until shown, and LayoutControls skips hidden buttons. The show event
  // already triggers a layout through the event filter, but the button is not in the list yet, so
  // LayoutControls has to run again after push_back.
  button->show();
  filterButtons_.push_back(std::move(button));
  LayoutControls();
  update();
  // The pointer stays good while the list grows, since only the unique_ptrs move;
  // FreeFilterButtons ends it.
  return filterButtons_.back().get();
}

TVELFilterButton* TVELExtendedGrid::GetFilterButton(int index) const {
  return index >= 0 && index < FilterButtonCount() ? filterButtons_[index].get() : nullptr;
}

void TVELExtendedGrid::FreeFilterButtons() {
  while (!filterButtons_.empty()) filterButtons_.pop_back();
  LayoutControls();
}

bool TVELExtendedGrid::eventFilter(QObject* watched, QEvent* event) {
  // A band button shown or hidden by the owner moves the others.
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) LayoutControls();
  return TVELGrid::eventFilter(watched, event);
}

void TVELExtendedGrid::SetCheckButtonsVisible(bool visible) {
  if (CheckButton != nullptr) CheckButton->setVisible(visible);
  if (UncheckButton != nullptr) UncheckButton->setVisible(visible);
  LayoutControls();
  update();
}

// isHidden tells whether the button itself was hidden. isVisible would also be false while the
// grid's window is not shown yet, and the layout would leave out the band.
bool TVELExtendedGrid::CheckButtonsVisible() const { return CheckButton != nullptr && !CheckButton->isHidden(); }

void TVELExtendedGrid::SetRowChecksVisible(bool visible) {
  rowChecks_ = visible;
  view_->viewport()->update();
}

void TVELExtendedGrid::SetAllSelected(bool value) {
  // An open editor has to close first; if it refuses, no mark is changed.
  if (!EndEditing()) return;
  view_->selectionModel()->clearCurrentIndex();
  std::vector<TVELNamedObject*> objects;
  // Only objects that have a row at this moment are changed.
  GetRowObjects(objects);
  for (TVELNamedObject* object : objects) object->Selected = value;
  view_->viewport()->update();
}

void TVELExtendedGrid::GetRowObjects(std::vector<TVELNamedObject*>& list) const {
  for (int row = 0; row < NodeCount(); ++row)
    if (Node(row)->Object != nullptr) list.push_back(Node(row)->Object);
}

std::string TVELExtendedGrid::GetRowClassName(TVELNamedObject* rowObject) const {
  std::string name = rowObject != nullptr ? rowObject->ClassName() : std::string();
  // The handler may replace the name, and it also runs for a null object, starting from an empty
  // name.
  if (OnGetClassName) OnGetClassName(rowObject, name);
  return name;
}

bool TVELExtendedGrid::AcceptRow(TVELNamedObject* rowObject) {
  bool accept = true;
  if (!filterButtons_.empty()) {
    const std::string name = GetRowClassName(rowObject);
    bool matched = false;
    bool down = false;
    for (const auto& button : filterButtons_) {
      if (!SameText(button->FilterClassName, name)) continue;
      matched = true;
      if (button->Down()) {
        down = true;
        break;
      }
    }
    // A class without a button is always let through here; a class with buttons needs at least one
    // of them down. With "Table" down and "View" up, Table rows stay, View rows go and Index rows
    // stay.
    accept = !matched || down;
  }
  // The handler runs last and can overturn the buttons' decision either way.
  if (OnFilterRow) OnFilterRow(rowObject, accept);
  return accept;
}

void TVELExtendedGrid::Refresh() {
  // The object is remembered, not its node, because the rebuild replaces the rows.
  TVELNamedObject* focused = GetFocusedObject();
  RebuildRows([this](TVELNamedObject* object) { return AcceptRow(object); });
  if (focused != nullptr) SelectObject(focused);
}

std::optional<Qt::CheckState> TVELExtendedGrid::NodeCheckState(const TVELGridNode* node) const {
  // No value means that the row has no check box at all, which differs from an unchecked one.
  if (!rowChecks_ || node == nullptr || node->Object == nullptr) return std::nullopt;
  return node->Object->Selected ? Qt::Checked : Qt::Unchecked;
}

void TVELExtendedGrid::DoCheckClick(TVELGridNode* node, Qt::CheckState state) {
  if (node != nullptr && node->Object != nullptr) node->Object->Selected = state == Qt::Checked;
}

void TVELExtendedGrid::HeaderClicked(int column) {
  TVELGrid::HeaderClicked(column);
  // Only a click on the column already sorted ascending gives descending; another column, or a
  // third click on the same one, gives ascending.
  const Qt::SortOrder direction = column == SortColumn() && SortDirection() == Qt::AscendingOrder
                                      ? Qt::DescendingOrder
                                      : Qt::AscendingOrder;
  SortTree(column, direction);
}

void TVELExtendedGrid::LayoutControls() {
  bool anyFilter = false;
  for (const auto& button : filterButtons_) anyFilter = anyFilter || !button->isHidden();
  if (!anyFilter && !CheckButtonsVisible()) {
    TVELGrid::LayoutControls();
    return;
  }
  // The top 32 pixels are kept for the band. Its buttons start at 32 - 28 = 4 and are 24 high,
  // which leaves 4 pixels above and below them. A grid lower than 32 gets a view of height 0
  // instead of a negative one.
  const QRect area(0, 32, width(), std::max(0, height() - 32));
  PlaceViewAndStrip(area);
  const int gridTop = area.top();
  const int bandTop = gridTop - 28;
  int x = area.left();
  const TVELFilterButton* last = nullptr;
  for (const auto& button : filterButtons_) {
    if (button->isHidden()) continue;
    button->setGeometry(x, bandTop, 24, 24);
    x += 24 + (button->GapAfter ? 8 : 0);
    last = button.get();
  }
  if (!CheckButtonsVisible()) return;
  // right() is the last pixel inside, hence the + 1. With one filter button at 0 the pair starts
  // at 23 + 1 + 10 = 34, or at 42 when that button asks for a gap; without visible filter buttons
  // it starts at the left edge.
  const int checkLeft =
      last == nullptr ? area.left() : last->geometry().right() + 1 + (last->GapAfter ? 18 : 10);
  CheckButton->setGeometry(checkLeft, bandTop, 24, 24);
  if (UncheckButton != nullptr) UncheckButton->setGeometry(checkLeft + 24, bandTop, 24, 24);
}
