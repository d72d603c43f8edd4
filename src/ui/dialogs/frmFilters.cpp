/*
 * Runs three modal windows: a list of filters, one filter with its rules, and a pair of include
 * and exclude patterns. EditFilters parses the stored text into a list of its own, the list window
 * changes that list directly, and EditFilter opens the second window on one of its entries. On OK
 * the list is turned back into text, which replaces the caller's string. The constructors build
 * the widgets, InitControls fills them and ApplyChanges takes the input over. The grids show the
 * live lists, so a change to a list has to be followed by a Refresh.
 */
#include "ui/dialogs/frmFilters.h"

#include <QCompleter>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

#include "model/zNamedObjectsList.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zFilterEditing.h"
#include "ui/dialogs/zFormBuilders.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

// The grids' hints promise CTRL-Insert and CTRL-Del: the keys press the
// strip buttons, anywhere inside the grid.
void BindFilterWindowGridKeys(TVELGrid* grid) {
  // The inner lambda captures the grid and the flag by value, because it runs long after this
  // function has returned. The shortcut is a child of the grid and goes with it.
  const auto bind = [grid](QKeyCombination keys, bool add) {
    auto* shortcut = new QShortcut(QKeySequence(keys), grid);
    // Qt's default context is the whole window, where the keys would also act while the focus is
    // in another field, such as the filter name.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, grid, GuardedSlot([grid, add] {
      // The button is looked up at each key press, not once at binding. A missing or hidden button
      // turns its key off.
      TBoundGridButton* button = add ? grid->AddButton.data() : grid->DeleteButton.data();
      if (button != nullptr && !button->isHidden()) grid->ButtonClick(button);
    }));
  };
  bind(Qt::CTRL | Qt::Key_Insert, true);
  bind(Qt::CTRL | Qt::Key_Delete, false);
}

QLabel* MakeFilterWindowInfo(QWidget* parent, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QStringLiteral("lInfo"));
  // Without wrapping, the long hint would ask for the width of its whole text on one line.
  label->setWordWrap(true);
  return label;
}

// The grid in its own panel pGrid, filling it.
QWidget* MakeFilterWindowGridPanel(QWidget* parent, TVELGrid* grid) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QStringLiteral("pGrid"));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  // The grid was created as a child of pMain; from here the panel owns it.
  grid->setParent(panel);
  grid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(grid);
  return panel;
}

// Selects the object now at the index of a removed one, if any.
void SelectAtIndex(TVELGrid& grid, const TVELNamedObjectsBase& list, int index) {
  // With three entries, removing the one at 1 selects the former third, now at 1. Removing the one
  // at 2 leaves a count of 2, so nothing is selected. An index of -1 is passed over too.
  if (index >= 0 && index < list.Count()) grid.SelectObject(list.GetObject(index));
}

}  // namespace

// ---------------------------------------------------------------- filters list

TVELFiltersGrid::TVELFiltersGrid(QWidget* parent) : TVELGrid(parent) {}

// Name and type change only through the filter window, which hands them to ApplyFilterEdit
// together with the list.
bool TVELFiltersGrid::CanEditCell(const TVELGridNode*, int) const { return false; }

// The filter list is kept by reference and must outlive the window; the two text lists are copied,
// to be passed on to each filter window.
TFormFilters::TFormFilters(QWidget* parent, TVELNamedObjectsList& filters, const TStringList& objectTypeTexts,
                           const TStringList& propertyTexts)
    : TFormSTDDialog(parent, "FormFilters"),
      filters_(filters),
      objectTypeTexts_(objectTypeTexts),
      propertyTexts_(propertyTexts) {
  setWindowTitle(QStringLiteral("Edit filters"));
  resize(380, 340);
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(4, 4, 4, 4);
  lInfo = MakeFilterWindowInfo(pMain,
                               "All available filters are listed here. Double click on a filter in the list to edit "
                               "the filter. Use the buttons next to the list to add and delete filters.");
  layout->addWidget(lInfo);
  Grid = new TVELFiltersGrid(pMain);
  pGrid = MakeFilterWindowGridPanel(pMain, Grid);
  layout->addWidget(pGrid, 1);
  Grid->AddColumn("Filter name", "objectname", 200, gekText);
  Grid->AddColumn("Filter type", "filtertype", 80, gekText);
  Grid->SetButtons(4 | 16);
  Grid->SetAddHint("Add filter (CTRL-Insert)");
  Grid->SetDeleteHint("Delete filter (CTRL-Del)");
  Grid->UpdatePopupMenu();
  // The sender is compared with the grid's current buttons; a click from another source does
  // nothing.
  Grid->OnButtonClick = [this](QObject* sender) {
    if (sender == Grid->AddButton.data()) AddClick();
    else if (sender == Grid->DeleteButton.data()) DeleteClick();
  };
  // The grid argument is not needed, as EditClick asks for the focused object itself.
  Grid->OnDblClick = [this](TVELGridBase*) { Guarded([this] { EditClick(); }); };
  BindFilterWindowGridKeys(Grid);
}

// The grid gets the address of the caller's list, not a copy, so adding and deleting work on the
// same objects that ApplyChanges writes out.
void TFormFilters::InitControls() {
  Grid->Rows = &filters_;
  Grid->Refresh();
}

// The new filter joins the list before its window opens, so the window works on an entry the list
// already owns. It stays only if that window is accepted.
void TFormFilters::AddClick() {
  auto* filter = filters_.Add(std::make_unique<TVELFilter>(&filters_));
  bool accepted = false;
  try {
    accepted = EditFilter(filters_, *filter, objectTypeTexts_, propertyTexts_);
  } catch (...) {
    // Extract hands the ownership back and reset frees the filter. Without this, a failure in the
    // window would leave an unfinished filter in the list, to be written out with the others on
    // OK.
    filters_.Extract(filter).reset();
    throw;
  }
  if (!accepted) {
    filters_.Extract(filter).reset();
    return;
  }
  // The refresh comes first, so that the grid has a row for the new filter when it is selected.
  Grid->Refresh();
  Grid->SelectObject(filter);
}

// The order matters: the index is read while the filter is still in the list, the rows are cleared
// before it is freed, and the grid is refilled before the neighbour is selected.
void TFormFilters::DeleteClick() {
  TVELNamedObject* focused = Grid->GetFocusedObject();
  if (focused == nullptr) return;
  const int index = filters_.IndexOf(focused);
  // No row may show the filter once it is freed.
  Grid->Clear();
  filters_.Extract(focused).reset();
  Grid->Refresh();
  SelectAtIndex(*Grid, filters_, index);
}

void TFormFilters::EditClick() {
  // The cast gives null both when nothing is focused and when the focused object is not a filter.
  auto* filter = dynamic_cast<TVELFilter*>(Grid->GetFocusedObject());
  if (filter == nullptr) return;
  if (!EditFilter(filters_, *filter, objectTypeTexts_, propertyTexts_)) return;
  Grid->Refresh();
  Grid->SelectObject(filter);
}

// FiltersText is filled only here, so it is meaningful only after the window was accepted. If
// FiltersToText raises, it keeps its former value.
void TFormFilters::ApplyChanges() { FiltersText = FiltersToText(filters_); }

// ---------------------------------------------------------------- one filter

TFormFilter::TFormFilter(QWidget* parent, const TVELNamedObjectsList& filters, TVELFilter& filter,
                         const TStringList& objectTypeTexts, const TStringList& propertyTexts)
    : TFormSTDDialog(parent, "FormFilter"), filters_(filters), filter_(filter) {
  setWindowTitle(QStringLiteral("Edit filter"));
  resize(520, 400);
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(4, 4, 4, 4);
  lInfo = MakeFilterWindowInfo(pMain, "Define a filter. A filter can contain multiple rules.");
  layout->addWidget(lInfo);

  auto* fields = new QWidget(pMain);
  fields->setObjectName(QStringLiteral("pFields"));
  fields->setFixedHeight(84);
  eFilterName = MakeNamedLabeled<TVELLabeledEdit>(fields, "eFilterName", "Filter name:", 100);
  cbFilterType = MakeNamedLabeled<TVELLabeledComboBox>(fields, "cbFilterType", "Filter type:", 100);
  cbAndOrClause = MakeNamedLabeled<TVELLabeledComboBox>(fields, "cbAndOrClause", "And/or clause:", 100);
  // The widest caption sets a common left edge. With a widest caption of 90, left is 94 and each
  // caption gets 94 - 4 = 90, which lines the three boxes up.
  const int left = 4 + std::max({eFilterName->CaptionWidth(), cbFilterType->CaptionWidth(), cbAndOrClause->CaptionWidth()});
  for (TVELLabelHost* host : std::initializer_list<TVELLabelHost*>{eFilterName, cbFilterType, cbAndOrClause})
    host->SetCaptionWidth(left - 4);
  eFilterName->setGeometry(left, 4, 250, 21);
  cbFilterType->setGeometry(left, 30, 120, 21);
  cbAndOrClause->setGeometry(left, 56, 120, 21);
  // The order of the items is relied on elsewhere: InitControls and ApplyChanges take index 1 as
  // Exclude here and as Or in the next box.
  cbFilterType->addItems({QStringLiteral("Include"), QStringLiteral("Exclude")});
  cbAndOrClause->addItems({QStringLiteral("And"), QStringLiteral("Or")});
  layout->addWidget(fields);

  lRules = new QLabel(QStringLiteral("Filter rules:"), pMain);
  lRules->setObjectName(QStringLiteral("lRules"));
  layout->addWidget(lRules);
  Grid = new TVELGrid(pMain);
  pGrid = MakeFilterWindowGridPanel(pMain, Grid);
  layout->addWidget(pGrid, 1);
  // Without object type texts the column is left out, and the rules show only property, operator
  // and value.
  if (!objectTypeTexts.empty())
    Grid->AddColumn("Object type", "objecttype", 150, gekDropDownList, JoinStrings(objectTypeTexts, ","));
  Grid->AddColumn("Property", "objectproperty", 100, gekDropDownList, JoinStrings(propertyTexts, ","));
  // The names are collected by casting 0 to kFilterOperatorCount - 1, so the enum's values must
  // run from 0 without gaps. A new operator appears in the list once the count includes it.
  TStringList operators;
  for (int op = 0; op < kFilterOperatorCount; ++op)
    operators.push_back(FilterOperatorName(static_cast<TVELFilterOperator>(op)));
  Grid->AddColumn("Operator", "operator", 100, gekDropDownList, JoinStrings(operators, ","));
  Grid->AddColumn("Value", "filtervalue", 100, gekText);
  Grid->SetButtons(4 | 16);
  Grid->SetAddHint("Add filter rule (CTRL-Insert)");
  Grid->SetDeleteHint("Delete filter rule (CTRL-Del)");
  Grid->UpdatePopupMenu();
  Grid->OnButtonClick = [this](QObject* sender) {
    if (sender == Grid->AddButton.data()) AddRuleClick();
    else if (sender == Grid->DeleteButton.data()) DeleteRuleClick();
  };
  BindFilterWindowGridKeys(Grid);
}

// Name, type and combination are copied into controls, while the grid works on the filter's own
// Rules. Cell edits therefore reach the rules without passing through ApplyChanges.
void TFormFilter::InitControls() {
  eFilterName->setText(ToQString(filter_.GetName()));
  cbFilterType->setCurrentIndex(filter_.FilterType == TVELFilterType::Exclude ? 1 : 0);
  cbAndOrClause->setCurrentIndex(filter_.Combination == TVELFilterCombination::Or ? 1 : 0);
  Grid->Rows = &filter_.Rules;
  Grid->Refresh();
  eFilterName->setFocus();
}

void TFormFilter::AddRuleClick() {
  TVELFilterRule* rule = filter_.AddRule();
  // Set before the refresh, so that the new row shows its operator at once.
  rule->Operator = TVELFilterOperator::Contains;
  Grid->Refresh();
  Grid->SelectObject(rule);
}

// Follows the same order as TFormFilters::DeleteClick, since these rows too point at objects about
// to be freed.
void TFormFilter::DeleteRuleClick() {
  TVELNamedObject* focused = Grid->GetFocusedObject();
  if (focused == nullptr) return;
  const int index = filter_.Rules.IndexOf(focused);
  Grid->Clear();
  filter_.Rules.Extract(focused).reset();
  Grid->Refresh();
  SelectAtIndex(*Grid, filter_.Rules, index);
}

// On OK an open cell editor is closed first, so its text reaches the rule before the window goes.
// If the cell refuses, the base class is not called and the window stays open. Cancel skips this
// step.
void TFormFilter::done(int result) {
  // A refused cell has shown its message already and keeps its editor.
  if (result == mrOK && !Grid->EndEditing()) return;
  TFormSTDDialog::done(result);
}

// Only index 1 selects Exclude or Or; another index, even -1 for no selection, gives Include or
// And.
void TFormFilter::ApplyChanges() {
  ApplyFilterEdit(filters_, filter_, FromQString(eFilterName->text()),
                  cbFilterType->currentIndex() == 1 ? TVELFilterType::Exclude : TVELFilterType::Include,
                  cbAndOrClause->currentIndex() == 1 ? TVELFilterCombination::Or : TVELFilterCombination::And);
}

// ---------------------------------------------------------------- include and exclude patterns

TFormDefineIncludeAndExcludeFilter::TFormDefineIncludeAndExcludeFilter(QWidget* parent,
                                                                       const TStringList& includeHistory,
                                                                       const TStringList& excludeHistory)
    : TFormSTDDialog(parent, "FormDefineIncludeAndExcludeFilter") {
  setWindowTitle(QStringLiteral("Define filter"));
  resize(430, 230);
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(4, 4, 4, 4);
  lInfo = MakeFilterWindowInfo(
      pMain,
      "You are about to make a selection of objects using a filter. Please define an include and an exclude "
      "filter here below. Multiple filters are allowed. Use a \";\" to separate different filters. Examples: "
      "schema1.*;schema2.*;Address*");
  layout->addWidget(lInfo);
  auto* fields = new QWidget(pMain);
  fields->setObjectName(QStringLiteral("pFields"));
  fields->setFixedHeight(58);
  cbIncludeFilter = MakeNamedLabeled<TVELLabeledComboBox>(fields, "cbIncludeFilter", "Include filter:", 90);
  cbExcludeFilter = MakeNamedLabeled<TVELLabeledComboBox>(fields, "cbExcludeFilter", "Exclude filter:", 90);
  const int left = 4 + std::max(cbIncludeFilter->CaptionWidth(), cbExcludeFilter->CaptionWidth());
  for (TVELLabeledComboBox* box : {cbIncludeFilter, cbExcludeFilter}) {
    box->SetCaptionWidth(left - 4);
    box->setEditable(true);
    // By default Qt adds typed text to an editable box's list on Enter. Here the histories grow
    // only through PushFilterHistory, after OK.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The chosen text is kept as typed: a box that matches without regard
    // to case would turn "abc" into an older "ABC" when it loses the focus.
    if (box->completer() != nullptr) box->completer()->setCaseSensitivity(Qt::CaseSensitive);
  }
  cbIncludeFilter->setGeometry(left, 4, 300, 21);
  cbExcludeFilter->setGeometry(left, 30, 300, 21);
  for (const std::string& entry : includeHistory) cbIncludeFilter->addItem(ToQString(entry));
  for (const std::string& entry : excludeHistory) cbExcludeFilter->addItem(ToQString(entry));
  layout->addWidget(fields);
  // The stretch takes the spare height and keeps the fields right below the hint.
  layout->addStretch(1);
}

// Each box starts with the first entry of its history, which is the text chosen last, or empty if
// there is no history yet.
void TFormDefineIncludeAndExcludeFilter::InitControls() {
  for (TVELLabeledComboBox* box : {cbIncludeFilter, cbExcludeFilter})
    box->setCurrentText(box->count() > 0 ? box->itemText(0) : QString());
  cbIncludeFilter->setFocus();
}

void TFormDefineIncludeAndExcludeFilter::ApplyChanges() {
  // One pattern is enough: "schema1.*" with a blank exclude text passes, and only two blank texts
  // raise.
  if (IsBlankText(FromQString(cbIncludeFilter->currentText())) &&
      IsBlankText(FromQString(cbExcludeFilter->currentText())))
    throw EVELError("No filter defined.");
}

// ---------------------------------------------------------------- entry points

bool EditFilters(std::string& filtersText, const TStringList& objectTypeTexts, const TStringList& propertyTexts) {
  // The list is local, so whatever was added, changed or deleted is dropped with it on Cancel and
  // filtersText stays as it was. It is declared before the form because the form and its grid
  // refer to it and must be destroyed first.
  TVELNamedObjectsList filters;
  FiltersFromText(filtersText, filters);
  TFormFilters form(MainWindowWidget(), filters, objectTypeTexts, propertyTexts);
  if (RunModal(form) != QDialog::Accepted) return false;
  filtersText = form.FiltersText;
  return true;
}

bool EditFilter(const TVELNamedObjectsList& filters, TVELFilter& filter, const TStringList& objectTypeTexts,
                const TStringList& propertyTexts) {
  // The filter is edited in place, not on a copy. On false the caller decides what becomes of it:
  // AddClick removes its new filter, EditClick leaves the existing one in the list.
  TFormFilter form(MainWindowWidget(), filters, filter, objectTypeTexts, propertyTexts);
  return RunModal(form) == QDialog::Accepted;
}

bool DefineIncludeExcludeFilter(TStringList& includeHistory, TStringList& excludeHistory) {
  TFormDefineIncludeAndExcludeFilter form(MainWindowWidget(), includeHistory, excludeHistory);
  if (RunModal(form) != QDialog::Accepted) return false;
  // The boxes are read after the modal run, while the form still exists. Cancel has returned by
  // now, leaving both histories untouched.
  PushFilterHistory(includeHistory, FromQString(form.cbIncludeFilter->currentText()));
  PushFilterHistory(excludeHistory, FromQString(form.cbExcludeFilter->currentText()));
  return true;
}
