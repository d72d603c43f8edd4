/*
 * Narrows an object grid to the rows that one named filter lets pass, and keeps the combo and
 * buttons above it in step. A choice in the combo is looked up in FiltersText, loaded into
 * currentFilter_ and followed by a Refresh. AcceptRow, the bulk ticking and the object getters all
 * ask PassesFilter, so rows, ticks and results follow the same filter. The check state is the
 * Selected flag of the row object itself, so it outlives a rebuild of the rows.
 */
#include "ui/dialogs/framFilterGrid.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

#include "model/zNamedObjectsList.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmFilters.h"
#include "ui/dialogs/zDialogStrip.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"

// Built without a parent and named before it joins one, so FreeChildName picks the name while this
// widget is not yet among the parent's children.
TBoundFilterGridCombobox::TBoundFilterGridCombobox(QWidget* parent) : QComboBox(nullptr) {
  setObjectName(FreeChildName(parent, QStringLiteral("BoundFilterGridCombobox_")));
  setParent(parent);
  setEditable(false);
  resize(120, 21);
}

TBoundFilterGridLabel::TBoundFilterGridLabel(QWidget* parent) : QLabel(nullptr) {
  setObjectName(FreeChildName(parent, QStringLiteral("BoundFilterGridLabel_")));
  setParent(parent);
}

// For bounds 0,0 600x400 and a caption 80 wide, the grid is 0,32 600x368 and the buttons stand at
// y 4, at x 0, 24 and 576. The combo starts at 372,6 and the caption at 282,12. The caption's
// height stays 0 because callers use its top left corner alone.
TFilterGridPlaces FilterGridPlaces(const QRect& bounds, int labelWidth) {
  constexpr int kButton = 24;
  TFilterGridPlaces places;
  // Bounds lower than the band give a grid of height 0 instead of a negative one.
  places.Grid = QRect(bounds.left(), bounds.top() + 32, bounds.width(), std::max(0, bounds.height() - 32));
  const int top = places.Grid.top() - 28;
  places.SelectAll = QRect(places.Grid.left(), top, kButton, kButton);
  places.UnselectAll = QRect(places.Grid.left() + kButton, top, kButton, kButton);
  places.EditFilters = QRect(places.Grid.left() + places.Grid.width() - kButton, top, kButton, kButton);
  places.Combo = QRect(places.EditFilters.left() - 4 - 200, top + 2, 200, kButton);
  places.Label = QRect(places.Combo.left() - 10 - labelWidth, places.Combo.top() + 6, labelWidth, 0);
  return places;
}

TStringList FilterGridChoices(std::string_view filtersText) {
  TStringList names;
  GetFilterNames(filtersText, names);
  names.push_back(TVELFilterGrid::kNoFilter);
  // The no-filter entry is sorted like any name, so its position varies and has to be searched
  // for.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return names;
}

// ---------------------------------------------------------------- grid

TVELFilterGrid::TVELFilterGrid(QWidget* parent) : TVELGrid(parent), currentFilter_(std::make_unique<TVELFilter>(nullptr)) {
  MakeBoundControls(parentWidget());
  SortGridOnHeaderClick(*this);
}

// The parts are siblings of the grid, so Qt does not free them along with it when the grid alone
// is deleted.
TVELFilterGrid::~TVELFilterGrid() {
  // The parent may have freed them first; the pointers then are null.
  for (QWidget* part : std::initializer_list<QWidget*>{SelectAllButton, UnselectAllButton, EditFiltersButton,
                                                       FilterCombo, FilterLabel})
    delete part;
}

void TVELFilterGrid::MakeBoundControls(QWidget* parent) {
  const auto button = [this, parent](const char* glyph, const char* hint, std::function<void()> click) {
    auto* made = new TBoundGridButton(parent);
    made->setIcon(ControlGlyph(glyph));
    made->setToolTip(QString::fromUtf8(hint));
    made->resize(24, 24);
    connect(made, &QToolButton::clicked, this, GuardedSlot(std::move(click)));
    return made;
  };
  SelectAllButton = button("FILTERGRIDCHECK", "Select all", [this] { SetAllSelected(true); });
  UnselectAllButton = button("FILTERGRIDUNCHECK", "Unselect all", [this] { SetAllSelected(false); });
  EditFiltersButton = button("FILTERGRIDEDITFILTER", "Edit filters", [this] { EditFiltersClick(); });
  FilterCombo = new TBoundFilterGridCombobox(parent);
  // Qt emits activated for a user's choice but not for setCurrentIndex, so refilling the combo
  // inside Refresh does not start another Refresh.
  connect(FilterCombo, &QComboBox::activated, this, GuardedSlot([this] { ApplyChosenFilter(); }));
  FilterLabel = new TBoundFilterGridLabel(parent);
  FilterLabel->setText(QStringLiteral("Select a filter:"));
  // Comes before PlaceBoundControls, which reads the label's width to put it left of the combo.
  FilterLabel->adjustSize();
  ReloadFilterCombo();
  PlaceBoundControls();
}

void TVELFilterGrid::SetBounds(const QRect& bounds) {
  // The caption width affects Label alone, which is not used here, so 0 will do.
  const TFilterGridPlaces places = FilterGridPlaces(bounds, 0);
  setGeometry(places.Grid);
  // A hidden widget hears of its new place only when it shows.
  PlaceBoundControls();
}

void TVELFilterGrid::PlaceBoundControls() {
  const QRect grid = geometry();
  const int labelWidth = FilterLabel != nullptr ? FilterLabel->width() : 0;
  // Adds the band back to get the owner's bounds: a grid at 0,32 with height 368 gives 0,0 with
  // height 400.
  const TFilterGridPlaces places =
      FilterGridPlaces(QRect(grid.left(), grid.top() - 32, grid.width(), grid.height() + 32), labelWidth);
  if (SelectAllButton != nullptr) SelectAllButton->setGeometry(places.SelectAll);
  if (UnselectAllButton != nullptr) UnselectAllButton->setGeometry(places.UnselectAll);
  if (EditFiltersButton != nullptr) EditFiltersButton->setGeometry(places.EditFilters);
  if (FilterCombo != nullptr) FilterCombo->setGeometry(places.Combo);
  if (FilterLabel != nullptr) FilterLabel->move(places.Label.topLeft());
}

bool TVELFilterGrid::event(QEvent* event) {
  const bool handled = TVELGrid::event(event);
  for (QWidget* part : std::initializer_list<QWidget*>{SelectAllButton, UnselectAllButton, EditFiltersButton,
                                                       FilterCombo, FilterLabel})
    if (part != nullptr) FollowSiblingPart(this, part, event, false, [this] { PlaceBoundControls(); });
  return handled;
}

void TVELFilterGrid::ApplyChosenFilter() {
  const std::string text = FilterCombo != nullptr ? FromQString(FilterCombo->currentText()) : std::string();
  // The no-filter entry needs no case of its own: a name that is not found clears the filter's
  // name, which PassesFilter reads as no filter.
  if (text.empty() || !FindFilterInText(*currentFilter_, text, FiltersText)) currentFilter_->SetName("");
  Refresh();
}

void TVELFilterGrid::ChooseFilter(const std::string& name) {
  if (FilterCombo == nullptr) return;
  // Reloaded first, so names from a FiltersText assigned since the last refresh can be found.
  ReloadFilterCombo();
  int index = -1;
  for (int i = 0; i < FilterCombo->count() && index < 0; ++i)
    if (SameText(FromQString(FilterCombo->itemText(i)), name)) index = i;
  if (index < 0) index = FilterCombo->findText(QString::fromLatin1(kNoFilter));
  FilterCombo->setCurrentIndex(index);
  ApplyChosenFilter();
}

void TVELFilterGrid::ReloadFilterCombo() {
  if (FilterCombo == nullptr) return;
  // Taken before clear, which empties the current text.
  const std::string remembered = FromQString(FilterCombo->currentText());
  FilterCombo->clear();
  int chosen = -1;
  int none = -1;
  for (const std::string& choice : FilterGridChoices(FiltersText)) {
    // The count before addItem is the index the entry is about to get.
    if (chosen < 0 && !remembered.empty() && SameText(choice, remembered)) chosen = FilterCombo->count();
    if (none < 0 && choice == kNoFilter) none = FilterCombo->count();
    FilterCombo->addItem(ToQString(choice));
  }
  // Needed even without a remembered choice, since Qt selects the first item added to an empty
  // combo.
  FilterCombo->setCurrentIndex(chosen >= 0 ? chosen : none);
}

void TVELFilterGrid::EditFiltersClick() {
  // The dialog works on a copy, so cancelling leaves FiltersText as it was.
  std::string text = FiltersText;
  if (!EditFilters(text, ObjectTypeTexts, PropertyTexts)) return;
  FiltersText = text;
  // Called before the reload, so a change the owner makes to FiltersText here already shows in the
  // combo.
  if (OnFiltersEdited) OnFiltersEdited(this);
  ReloadFilterCombo();
  ApplyChosenFilter();
}

bool TVELFilterGrid::PassesFilter(const TVELNamedObject* object) const {
  if (object == nullptr) return false;
  if (currentFilter_->GetName().empty()) return true;
  return FilterMatches(*object, *currentFilter_, PropertyMapping);
}

bool TVELFilterGrid::AcceptRow(TVELNamedObject* object) { return PassesFilter(object); }

// Objects the filter hides keep their flag, whichever way the others are set. Nothing changes when
// an open edit cannot be ended.
void TVELFilterGrid::SetAllSelected(bool value) {
  if (!EndEditing()) return;
  if (Rows != nullptr)
    for (TVELNamedObject* object : *Rows)
      if (PassesFilter(object)) object->Selected = value;
  Refresh();
}

void TVELFilterGrid::GetPassingObjects(TVELObjectRefs& list) const {
  if (Rows == nullptr) return;
  for (TVELNamedObject* object : *Rows)
    if (PassesFilter(object)) list.Add(object);
}

// An object ticked earlier but hidden by the current filter is left out, though its flag is still
// set.
void TVELFilterGrid::GetSelectedObjects(TVELObjectRefs& list) const {
  list.Clear();
  TVELObjectRefs passing;
  GetPassingObjects(passing);
  for (TVELNamedObject* object : passing)
    if (object->Selected) list.Add(object);
}

// A filter that is still offered keeps the rules it was loaded with; ApplyChosenFilter is what
// reads them again from FiltersText.
void TVELFilterGrid::Refresh() {
  const int column = SortColumn();
  const Qt::SortOrder direction = SortDirection();
  ReloadFilterCombo();
  // A filter the text no longer holds is not applied behind a combo that
  // shows no filter: the rows and the selection follow what is shown.
  if (FilterCombo != nullptr && FromQString(FilterCombo->currentText()) == kNoFilter) currentFilter_->SetName("");
  TVELGrid::Refresh();
  if (column >= 0) SortTree(column, direction);
}

bool TVELFilterGrid::CanEditCell(const TVELGridNode* node, int column) const {
  return column == 0 && TVELGrid::CanEditCell(node, column);
}

std::optional<Qt::CheckState> TVELFilterGrid::NodeCheckState(const TVELGridNode* node) const {
  if (node == nullptr || node->Object == nullptr) return std::nullopt;
  return node->Object->Selected ? Qt::Checked : Qt::Unchecked;
}

// A partially checked state counts as not ticked.
void TVELFilterGrid::DoCheckClick(TVELGridNode* node, Qt::CheckState state) {
  if (node != nullptr && node->Object != nullptr) node->Object->Selected = state == Qt::Checked;
}

// ---------------------------------------------------------------- host

TVELFilterGridHost::TVELFilterGridHost(QWidget* parent) : QWidget(parent) {
  Grid = new TVELFilterGrid(this);
  Grid->setObjectName(QStringLiteral("FilterGrid"));
}

void TVELFilterGridHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The grid and its band are children of this host, so its own rect is already in the right
  // coordinates.
  if (Grid != nullptr) Grid->SetBounds(rect());
}
