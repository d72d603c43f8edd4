#pragma once
// An object grid with check boxes whose rows a chosen object filter narrows,
// with buttons above it to select all, unselect all and edit the filters.
//
// The combo box, its caption and the three buttons are siblings of the grid,
// not children: the grid stands 32 pixels below the bounds its owner gives
// it (SetBounds) and places them in that band whenever it moves, resizes,
// shows, hides or changes parent. Owners that lay out with layouts put the
// grid in a TVELFilterGridHost, which hands the grid its whole area.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <string>

#include "compare/zObjectFilters.h"
#include "elements/zStringMappingList.h"
#include "ui/controls/zGrid.h"
#include "utils/zStringUtils.h"

class TVELObjectRefs;

// A drop-down list of filter names, kept sorted by the grid.
class TBoundFilterGridCombobox : public QComboBox {
public:
  explicit TBoundFilterGridCombobox(QWidget* parent);
};

class TBoundFilterGridLabel : public QLabel {
public:
  explicit TBoundFilterGridLabel(QWidget* parent);
};

// Where the grid and its band stand for the bounds an owner gives, in the
// owner's coordinates. labelWidth is the caption's own width.
struct TFilterGridPlaces {
  QRect Grid, SelectAll, UnselectAll, EditFilters, Combo, Label;
};
TFilterGridPlaces FilterGridPlaces(const QRect& bounds, int labelWidth);

// The combo's items: the filter names of the text and the no-filter entry,
// in CompareText order.
TStringList FilterGridChoices(std::string_view filtersText);

class TVELFilterGrid : public TVELGrid {
public:
  static constexpr const char* kNoFilter = "[Do not use a filter]";

  explicit TVELFilterGrid(QWidget* parent = nullptr);
  ~TVELFilterGrid() override;

  // Property texts the user sees mapped to property names ("Name" to
  // "ObjectName"); filled by the owner.
  TVELStringMappingList PropertyMapping;
  // The choices of the rule grid of the filter window; filled by the owner.
  TStringList ObjectTypeTexts;
  TStringList PropertyTexts;
  // Every filter the grid offers, as a filter list text.
  std::string FiltersText;
  // The filter applied to the rows; an empty name means none.
  TVELFilter& CurrentFilter() const { return *currentFilter_; }
  // After the user edited the filters, so the owner can keep FiltersText.
  std::function<void(TVELFilterGrid* sender)> OnFiltersEdited;

  // Each cleared when its control goes.
  QPointer<TBoundGridButton> SelectAllButton, UnselectAllButton, EditFiltersButton;
  QPointer<TBoundFilterGridCombobox> FilterCombo;
  QPointer<TBoundFilterGridLabel> FilterLabel;

  // The grid 32 pixels lower and shorter than the bounds, its band above.
  void SetBounds(const QRect& bounds);
  void PlaceBoundControls();

  // The combo's choice becomes the current filter (none for an empty text,
  // the no-filter entry or a name the text lacks), then Refresh.
  void ApplyChosenFilter();
  // Chooses the entry of the name among the filters of FiltersText (the
  // no-filter entry when it is not offered) and applies it.
  void ChooseFilter(const std::string& name);
  // The filter names and the no-filter entry, the current choice kept when
  // it is still offered.
  void ReloadFilterCombo();
  // EditFilters on FiltersText; after OK OnFiltersEdited, the combo reloaded
  // and the choice applied again.
  void EditFiltersClick();

  // Sets Selected of every row object the current filter lets pass.
  void SetAllSelected(bool value);
  // Appends the Rows objects that pass the current filter, in Rows order.
  void GetPassingObjects(TVELObjectRefs& list) const;
  // Clears the list, then the passing objects whose Selected flag is set.
  void GetSelectedObjects(TVELObjectRefs& list) const;

  bool PassesFilter(const TVELNamedObject* object) const;
  bool AcceptRow(TVELNamedObject* object) override;
  // Reloads the combo (a current filter the text lost is dropped) and
  // rebuilds the rows, keeping the sort (a header click sorts by its
  // column, a second one reverses it).
  void Refresh() override;
  bool CanEditCell(const TVELGridNode* node, int column) const override;
  std::optional<Qt::CheckState> NodeCheckState(const TVELGridNode* node) const override;
  void DoCheckClick(TVELGridNode* node, Qt::CheckState state) override;

protected:
  bool event(QEvent* event) override;

private:
  void MakeBoundControls(QWidget* parent);
  std::unique_ptr<TVELFilter> currentFilter_;
};

// Keeps one filter grid on its whole area, for tabs and layouts.
class TVELFilterGridHost : public QWidget {
public:
  explicit TVELFilterGridHost(QWidget* parent = nullptr);
  TVELFilterGrid* Grid = nullptr;

protected:
  void resizeEvent(QResizeEvent* event) override;
};
