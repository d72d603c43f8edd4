#pragma once
// A sorted check list of named items, each standing for an object, with a
// name filter and two counter labels. Every shown item carries the entry of
// AllItems it shows, so items whose names differ only in letter case keep
// their own objects.
#include <QLabel>
#include <QListWidget>
#include <string>
#include <vector>

#include "utils/zStringUtils.h"

class TVELObject;

struct TVELListEntry {
  std::string Text;
  TVELObject* Object = nullptr;  // not owned
  bool operator==(const TVELListEntry&) const = default;
};
using TVELListEntries = std::vector<TVELListEntry>;

class TVELFilteredListBox : public QListWidget {
public:
  explicit TVELFilteredListBox(QWidget* parent = nullptr);

  // Every item the owner offers; filled by the owner.
  TVELListEntries AllItems;
  // Never read here: the owner's own names.
  TStringList SpareList;
  // Empty: no filter. Pieces as the name filters read them ("a*;-b*").
  std::string Filter;
  QLabel* FilterLabel = nullptr;  // not owned
  QLabel* SelectedLabel = nullptr;  // not owned

  int ExcludedCount() const { return excluded_; }
  int SelectedCount() const { return selected_; }
  // The fixed row height: the height of "W" + 3.
  int ItemHeight() const;

  // Shows the entries that pass the filter, all checked. A filter that
  // cannot be read raises before the list changes.
  void ApplyFilter();
  // The filter becomes Filter and is applied; one that cannot be read
  // raises and leaves Filter and the list as they were.
  void SetFilter(const std::string& filter);
  void CheckAll();
  void UncheckAll();
  // Checks exactly the shown items named in the list (without regard to
  // case), then refills the list with the checked names.
  void SetCheckedItems(TStringList& names);
  TVELListEntries GetCheckedItems() const;
  std::vector<TVELObject*> GetCheckedObjects() const;
  // The unchecked shown items and the hidden ones, in AllItems order.
  TVELListEntries GetUncheckedItems() const;
  std::vector<TVELObject*> GetUncheckedObjects() const;
  // The object of the shown item at the row; none for a bad row.
  TVELObject* GetItemObject(int row) const;
  // Recounts the checked items and updates the labels.
  void UpdateSelectedCount();

private:
  void SetExcludedCount(int count);
  void SetSelectedCount(int count);
  // The AllItems index a shown row carries; -1 for none.
  int EntryIndex(int row) const;
  void SetAllChecks(Qt::CheckState state);
  int excluded_ = 0;
  int selected_ = 0;
  bool filling_ = false;
};
