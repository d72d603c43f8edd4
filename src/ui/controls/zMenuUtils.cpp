#include "ui/controls/zMenuUtils.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <system_error>

#include "ui/controls/zUIApplication.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

QString MenuCaptionOfFile(const fs::path& fileName) {
  QString caption = ToQPath(fileName);
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return caption;
}

std::string EntryKey(const std::string& registryKey, int index) {
  return registryKey + "\\MRU\\Menu" + std::to_string(index);
}

// Only what the menu owns is freed: an action it merely shows (one of the
// main window's, also on a tool bar) is taken out. A sub-menu made by
// addMenu owns its own item and takes it along.
void FreeAction(QMenu* menu, QAction* action) {
  QMenu* subMenu = action->menu();
  const bool ownsSubMenu = subMenu != nullptr && subMenu->parent() == menu;
  const bool ownsAction = action->parent() == menu;
  menu->removeAction(action);
  if (ownsSubMenu) delete subMenu;
  if (ownsAction) delete action;
}

}  // namespace

TVELMRUFile::TVELMRUFile(const fs::path& fileName, QObject* parent)
    : QAction(MenuCaptionOfFile(fileName), parent), fileName_(fileName) {}

TVELMRU::TVELMRU(QMenu* parent, std::string registryKey)
    : parent_(parent), registryKey_(std::move(registryKey)), receiver_(std::make_unique<QObject>()) {
  firstPosition_ = static_cast<int>(parent->actions().size());
  LoadFromRegistry();
}

TVELMRU::~TVELMRU() {
  try {
    SaveToRegistry();
  } catch (...) {
    // The list is lost for the next start; nothing else depends on it.
  }
}

std::vector<TVELMRUFile*> TVELMRU::Items() const {
  std::vector<TVELMRUFile*> items;
  if (parent_.isNull()) return items;
  const QList<QAction*> actions = parent_->actions();
  for (qsizetype i = firstPosition_; i < actions.size(); ++i)
    if (auto* item = dynamic_cast<TVELMRUFile*>(actions[i])) items.push_back(item);
  return items;
}

void TVELMRU::AddFile(const fs::path& fileName) {
  if (parent_.isNull()) return;
  InsertFile(fileName);
  // Written at once: a list kept only until the program closes is lost when
  // it ends any other way.
  try {
    SaveToRegistry();
  } catch (...) {
    // The file is open all the same; the list is written again at the end.
  }
}

void TVELMRU::InsertFile(const fs::path& fileName) {
  auto* item = new TVELMRUFile(fileName, parent_);
  QObject::connect(item, &QAction::triggered, receiver_.get(), GuardedSlot([this, item] { ItemClick(*item); }));
  const QList<QAction*> before = parent_->actions();
  parent_->insertAction(before.value(firstPosition_, nullptr), item);
  std::vector<TVELMRUFile*> items = Items();
  for (std::size_t i = items.size(); i-- > 1;)
    if (items[i]->FileName() == fileName) FreeAction(parent_, items[i]);
  items = Items();
  for (std::size_t i = items.size(); i-- > kMaximum;) FreeAction(parent_, items[i]);
}

TVELMRUFile* TVELMRU::GetFirstItem() const {
  const std::vector<TVELMRUFile*> items = Items();
  return items.empty() ? nullptr : items.front();
}

void TVELMRU::EnableItems() {
  for (TVELMRUFile* item : Items()) item->setEnabled(true);
}

void TVELMRU::ItemClick(TVELMRUFile& item) {
  std::error_code ec;
  if (!fs::exists(item.FileName(), ec)) throw EVELError(Fmt("Cannot find file \"%s\".", item.FileName()));
  if (OnOpenFile) OnOpenFile(*this, item.FileName());
}

void TVELMRU::LoadFromRegistry() {
  TVELRegistry registry;
  for (int i = kMaximum - 1; i >= 0; --i) {
    registry.OpenKey(EntryKey(registryKey_, i), true);
    const fs::path fileName = ReadRegPath(registry, "FileName", {});
    // Not AddFile: a save half way through the load would write over the
    // entries still to be read.
    if (!TrimView(fileName.string()).empty()) InsertFile(fileName);
    if (i == 0) LastFile = fileName;
  }
}

void TVELMRU::SaveToRegistry() const {
  const std::vector<TVELMRUFile*> items = Items();
  if (items.empty()) return;
  TVELRegistry registry;
  for (std::size_t i = 0; i < items.size(); ++i) {
    registry.OpenKey(EntryKey(registryKey_, static_cast<int>(i)), true);
    WriteRegPath(registry, "FileName", items[i]->FileName());
  }
  registry.CloseKey();
}

void SetMenuItemsChecked(QMenu* menu, bool checked) {
  for (QAction* action : menu->actions())
    if (action->isCheckable()) action->setChecked(checked);
}

void SetToolBarControlsEnabled(QToolBar* toolBar, bool enabled) {
  for (QAction* action : toolBar->actions()) {
    action->setEnabled(enabled);
    if (QWidget* widget = toolBar->widgetForAction(action)) widget->setEnabled(enabled);
  }
}

void SetMenuItemsEnabled(QMenu* menu, bool enabled) {
  for (QAction* action : menu->actions()) {
    action->setEnabled(enabled);
    if (QMenu* subMenu = action->menu()) SetMenuItemsEnabled(subMenu, enabled);
  }
}

void SetMainMenuEnabled(QMenuBar* menuBar, bool enabled) {
  for (QAction* action : menuBar->actions())
    if (QMenu* menu = action->menu()) SetMenuItemsEnabled(menu, enabled);
}

void FreeMenuSubItems(QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  for (qsizetype i = actions.size(); i-- > 0;) FreeAction(menu, actions[i]);
}

void FreeMenuSubItemsRecursive(QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  for (qsizetype i = actions.size(); i-- > 0;) {
    if (QMenu* subMenu = actions[i]->menu()) FreeMenuSubItemsRecursive(subMenu);
    FreeAction(menu, actions[i]);
  }
}

void CopyMenuItems(QMenu* source, QMenu* target) {
  FreeMenuSubItemsRecursive(target);
  for (QAction* original : source->actions()) {
    QAction* copy = nullptr;
    if (original->menu() != nullptr) {
      QMenu* subMenu = target->addMenu(original->text());
      subMenu->setObjectName(original->objectName() + QStringLiteral("_copy_") + target->objectName());
      copy = subMenu->menuAction();
      CopyMenuItems(original->menu(), subMenu);
    } else {
      copy = new QAction(original->text(), target);
      target->addAction(copy);
      copy->setSeparator(original->isSeparator());
      copy->setShortcut(original->shortcut());
      copy->setCheckable(original->isCheckable());
      copy->setChecked(original->isChecked());
      QObject::connect(copy, &QAction::triggered, original, GuardedSlot([original] { original->trigger(); }));
    }
    copy->setEnabled(original->isEnabled());
    copy->setObjectName(original->objectName() + QStringLiteral("_copy_") + target->objectName());
  }
}
