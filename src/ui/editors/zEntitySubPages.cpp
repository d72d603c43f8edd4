/*
 * Builds the tabbed panel below an object grid and switches its pages between an empty-state text
 * and their controls. Each added page gets one entry in texts_, captions_ and memos_, and its
 * position in these lists equals its tab index. Pages are added first, then ShowPages numbers and
 * hides the tabs. ShowFocused switches only the texts, so callers show or hide the controls
 * themselves.
 */
#include "ui/editors/zEntitySubPages.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/controls/zGrid.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zEntityEditController.h"
#include "utils/zQtText.h"

namespace {
constexpr int kHeaderHeight = 32;
constexpr int kPanelMinimumHeight = 200;
}  // namespace

TEntitySubPages::TEntitySubPages(QWidget* page) : QWidget(page) {
  auto* properties = new QVBoxLayout(this);
  properties->setContentsMargins(0, 0, 0, 0);
  properties->setSpacing(0);
  auto* header = new QLabel(QStringLiteral("Properties"), this);
  header->setFixedHeight(kHeaderHeight);
  header->setContentsMargins(8, 0, 0, 0);
  properties->addWidget(header);
  Tabs = new QTabWidget(this);
  properties->addWidget(Tabs, 1);
  setMinimumHeight(kPanelMinimumHeight);
  connect(Tabs, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) { PageChanged(index); }));
}

QVBoxLayout* TEntitySubPages::AddPage(QWidget* page, const char* caption) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(page);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text, 1);
  texts_.push_back(text);
  // Only the pointer is kept, so the caption must outlive the panel, as a string literal does.
  captions_.push_back(caption);
  // Filled before addTab, because the first tab added emits currentChanged and PageChanged looks
  // the page up here.
  memos_.push_back(nullptr);
  Tabs->addTab(page, QString::fromUtf8(caption));
  return layout;
}

void TEntitySubPages::AddControlPage(QWidget* control, const char* caption) {
  AddPage(new QWidget, caption)->addWidget(control, 1);
  memos_.back() = qobject_cast<QPlainTextEdit*>(control);
}

void TEntitySubPages::ShowPages(const std::vector<bool>& shown) {
  const TStringList numbered = NumberVisibleTabs(TStringList(captions_.begin(), captions_.end()), shown);
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    Tabs->setTabText(static_cast<int>(i), ToQString(numbered[i]));
    Tabs->setTabVisible(static_cast<int>(i), i < shown.size() && shown[i]);
  }
}

void TEntitySubPages::ShowFocused(bool focused, const QString& text) {
  for (QLabel* label : texts_) {
    label->setText(focused ? QString() : text);
    label->setVisible(!focused);
  }
}

QString TEntitySubPages::PageText(int page) const {
  if (page < 0 || page >= static_cast<int>(texts_.size())) return {};
  const QLabel* text = texts_[static_cast<std::size_t>(page)];
  // isHidden reads the label's own flag; isVisible would also be false for a page whose tab is not
  // in front.
  return text->isHidden() ? QString() : text->text();
}

void TEntitySubPages::PageChanged(int page) {
  if (page < 0 || page >= static_cast<int>(memos_.size())) return;
  QPlainTextEdit* memo = memos_[static_cast<std::size_t>(page)];
  // A memo its page has hidden, as when no object is focused, is not given the focus.
  if (memo != nullptr && memo->isVisible()) memo->setFocus();
}

TVELNamedObject* SelectGridObject(TVELGrid& grid, TVELNamedObject* object) {
  QTreeView* view = grid.View();
  if (view->model() != nullptr && view->model()->rowCount() > 0) view->setCurrentIndex(view->model()->index(0, 0));
  grid.SelectObject(object);
  return grid.GetFocusedObject();
}
