/*
 * Fills a check list from AllItems through a text filter and reports which entries are ticked.
 * ApplyFilter decides what passes, builds ticked rows and stores in each the index of its AllItems
 * entry; the getters read that index back to reach the entry's object. Code that ticks many rows
 * raises filling_, so itemChanged does not recount for each of them, and the count is set once
 * afterwards. The stored indexes hold only while AllItems keeps its order, so a change to AllItems
 * has to be followed by ApplyFilter.
 */
#include "ui/controls/zFilteredListBox.h"

#include <QStyledItemDelegate>

#include <utility>
#include <vector>

#include "elements/zFilterUtils.h"
#include "ui/controls/zListWidgetUtils.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

constexpr int kEntryRole = Qt::UserRole + 1;

class TFixedRowDelegate : public QStyledItemDelegate {
public:
  TFixedRowDelegate(QObject* parent, int height) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
  }

private:
  int height_;
};

// Filters a list of one text to get a verdict per entry. Filtering all names at once would not
// tell which index a surviving name belongs to when names repeat.
bool PassesFilter(const std::string& text, const std::string& filter) {
  TStringList one{text};
  ApplyFilterText(one, filter);
  return !one.empty();
}

}  // namespace

TVELFilteredListBox::TVELFilteredListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new TFixedRowDelegate(this, ItemHeight()));
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemChanged, this, GuardedSlot([this] {
    if (!filling_) UpdateSelectedCount();
  }));
}

int TVELFilteredListBox::ItemHeight() const { return QFontMetrics(font()).height() + 3; }

void TVELFilteredListBox::ApplyFilter() {
  // What passes is known before the list is cleared: a mask that raises
  // leaves the list and its counts as they were.
  const bool filtering = !TrimView(Filter).empty();
  std::vector<bool> passes(AllItems.size(), true);
  if (filtering) {
    // Checked once up front, so a bad mask raises even when AllItems is empty and the loop never
    // runs.
    CheckFilterText(Filter);
    for (std::size_t i = 0; i < AllItems.size(); ++i) passes[i] = PassesFilter(AllItems[i].Text, Filter);
  }
  int shown = 0;
  {
    const TScopedFlag filling(filling_);
    clear();
    for (std::size_t i = 0; i < AllItems.size(); ++i) {
      if (!passes[i]) continue;
      auto* item = new QListWidgetItem(ToQString(AllItems[i].Text));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
      // InsertSorted decides the row, so the row number says nothing about the place in AllItems.
      item->setData(kEntryRole, static_cast<int>(i));
      InsertSorted(*this, item);
      ++shown;
    }
  }
  // With 10 entries of which 4 pass, 4 are selected and 6 excluded.
  SetSelectedCount(shown);
  SetExcludedCount(static_cast<int>(AllItems.size()) - shown);
}

void TVELFilteredListBox::SetFilter(const std::string& filter) {
  // ApplyFilter reads the member, so the new text has to be in place first; the old one is kept
  // for the way back.
  const std::string before = std::exchange(Filter, filter);
  try {
    ApplyFilter();
  } catch (...) {
    Filter = before;
    throw;
  }
}

// Reaches the shown rows only; entries hidden by the filter have no check state.
void TVELFilteredListBox::SetAllChecks(Qt::CheckState state) {
  {
    const TScopedFlag filling(filling_);
    for (int i = 0; i < count(); ++i) item(i)->setCheckState(state);
  }
  UpdateSelectedCount();
}

void TVELFilteredListBox::CheckAll() { SetAllChecks(Qt::Checked); }
void TVELFilteredListBox::UncheckAll() { SetAllChecks(Qt::Unchecked); }

// One name ticks every shown row that equals it but for case, and a name without a shown row drops
// out, so the list may come back longer or shorter, in row order.
void TVELFilteredListBox::SetCheckedItems(TStringList& names) {
  {
    const TScopedFlag filling(filling_);
    for (int i = 0; i < count(); ++i) {
      const std::string text = FromQString(item(i)->text());
      const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, text); });
      item(i)->setCheckState(named ? Qt::Checked : Qt::Unchecked);
    }
  }
  names.clear();
  for (const TVELListEntry& entry : GetCheckedItems()) names.push_back(entry.Text);
  UpdateSelectedCount();
}

// An index that does not fit AllItems counts as none, so callers may subscript with any result but
// -1.
int TVELFilteredListBox::EntryIndex(int row) const {
  const QListWidgetItem* shown = item(row);
  if (shown == nullptr) return -1;
  bool ok = false;
  const int index = shown->data(kEntryRole).toInt(&ok);
  return ok && index >= 0 && index < static_cast<int>(AllItems.size()) ? index : -1;
}

TVELListEntries TVELFilteredListBox::GetCheckedItems() const {
  TVELListEntries result;
  for (int i = 0; i < count(); ++i) {
    if (item(i)->checkState() != Qt::Checked) continue;
    const int index = EntryIndex(i);
    result.push_back({FromQString(item(i)->text()), index >= 0 ? AllItems[index].Object : nullptr});
  }
  return result;
}

std::vector<TVELObject*> TVELFilteredListBox::GetCheckedObjects() const {
  std::vector<TVELObject*> objects;
  for (const TVELListEntry& entry : GetCheckedItems()) objects.push_back(entry.Object);
  return objects;
}

TVELListEntries TVELFilteredListBox::GetUncheckedItems() const {
  // Everything starts as unticked, so entries without a row end up in the result too.
  std::vector<bool> checked(AllItems.size(), false);
  for (int i = 0; i < count(); ++i) {
    const int index = EntryIndex(i);
    if (index >= 0 && item(i)->checkState() == Qt::Checked) checked[index] = true;
  }
  TVELListEntries result;
  for (std::size_t i = 0; i < AllItems.size(); ++i)
    if (!checked[i]) result.push_back(AllItems[i]);
  return result;
}

std::vector<TVELObject*> TVELFilteredListBox::GetUncheckedObjects() const {
  std::vector<TVELObject*> objects;
  for (const TVELListEntry& entry : GetUncheckedItems()) objects.push_back(entry.Object);
  return objects;
}

TVELObject* TVELFilteredListBox::GetItemObject(int row) const {
  const int index = EntryIndex(row);
  return index >= 0 ? AllItems[index].Object : nullptr;
}

void TVELFilteredListBox::UpdateSelectedCount() {
  int checked = 0;
  for (int i = 0; i < count(); ++i)
    if (item(i)->checkState() == Qt::Checked) ++checked;
  SetSelectedCount(checked);
}

// The total is that of AllItems, not of the shown rows: 3 ticked among 4 shown of 10 reads "3 of
// 10 items selected."
void TVELFilteredListBox::SetSelectedCount(int count) {
  selected_ = count;
  if (SelectedLabel != nullptr)
    SelectedLabel->setText(QStringLiteral("%1 of %2 items selected.").arg(count).arg(AllItems.size()));
}

void TVELFilteredListBox::SetExcludedCount(int count) {
  excluded_ = count;
  if (FilterLabel == nullptr) return;
  FilterLabel->setText(count == 0 ? QStringLiteral("No items excluded by filter.")
                                  : QStringLiteral("%1 of %2 items excluded by filter.").arg(count).arg(AllItems.size()));
}
