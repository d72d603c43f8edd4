#include "ui/dialogs/zRepositoryRowsTable.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

#include "model/zNamedObject.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"

namespace {

constexpr int kRowObjectRole = Qt::UserRole + 1;

// Text ignoring case; numbers as numbers.
class TRepositoryRowsItem : public QTableWidgetItem {
public:
  using QTableWidgetItem::QTableWidgetItem;
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant mine = data(Qt::DisplayRole);
    const QVariant theirs = other.data(Qt::DisplayRole);
    if (mine.typeId() == QMetaType::LongLong && theirs.typeId() == QMetaType::LongLong)
      return mine.toLongLong() < theirs.toLongLong();
    return mine.toString().compare(theirs.toString(), Qt::CaseInsensitive) < 0;
  }
};

}  // namespace

TRepositoryRowsTable::TRepositoryRowsTable(QWidget* parent, std::vector<TRepositoryRowsColumn> columns)
    : QTableWidget(parent), columns_(std::move(columns)) {
  setColumnCount(static_cast<int>(columns_.size()));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  QStringList captions;
  // The widths were chosen for other fonts: a header never cuts its caption.
  QHeaderView* header = horizontalHeader();
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // Every header may show the sort arrow beside its caption.
  const int arrow = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const QString caption = QString::fromUtf8(columns_[i].Caption);
    captions << caption;
    const int needed = header->fontMetrics().horizontalAdvance(caption) + 2 * margin + arrow + 2;
    setColumnWidth(static_cast<int>(i), std::max(columns_[i].Width, needed));
  }
  setHorizontalHeaderLabels(captions);
  horizontalHeader()->setSortIndicatorShown(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          GuardedSlot([this](int column) { SortByColumn(column); }));
}

void TRepositoryRowsTable::ShowRows(const TVELRepositoryRows& rows) {
  clearContents();
  setRowCount(0);
  objects_.clear();
  setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    TVELNamedObject* object = rows[static_cast<std::size_t>(row)].get();
    objects_.push_back(object);
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
      const std::string text = object->ExtraProps.GetValue(columns_[static_cast<std::size_t>(column)].Property);
      auto* item = new TRepositoryRowsItem();
      int32_t number = 0;
      if (columns_[static_cast<std::size_t>(column)].Integer && TryStrToInt(text, number))
        item->setData(Qt::DisplayRole, QVariant::fromValue<qlonglong>(number));
      else
        item->setText(ToQString(text));
      item->setData(kRowObjectRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(object)));
      setItem(row, column, item);
    }
  }
  if (sortedColumn_ >= 0)
    sortItems(sortedColumn_, sortedAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

TVELNamedObject* TRepositoryRowsTable::FocusedRow() const {
  const int row = currentRow();
  if (row < 0 || item(row, 0) == nullptr) return nullptr;
  return reinterpret_cast<TVELNamedObject*>(item(row, 0)->data(kRowObjectRole).value<quintptr>());
}

void TRepositoryRowsTable::FocusFirstRow() {
  if (rowCount() == 0) {
    setCurrentCell(-1, -1);
    return;
  }
  setCurrentCell(0, 0);
  selectRow(0);
}

void TRepositoryRowsTable::SortByColumn(int column) {
  sortedAscending_ = NextSortAscending(column, sortedColumn_, sortedAscending_);
  sortedColumn_ = column;
  sortItems(column, sortedAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  horizontalHeader()->setSortIndicator(column, sortedAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}
