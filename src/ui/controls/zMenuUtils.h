#pragma once
// The recent-file list shown as items of one menu, and routines that switch,
// free and mirror whole menus and tool bars.
#include <QAction>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QToolBar;

// One recent file. The caption shows the name with any "&" doubled, so the
// name is shown and opened exactly as it is.
class TVELMRUFile : public QAction {
public:
  TVELMRUFile(const std::filesystem::path& fileName, QObject* parent);
  const std::filesystem::path& FileName() const { return fileName_; }

private:
  std::filesystem::path fileName_;
};

// The most recently used files, newest first, as the items of a menu from
// the place the menu had reached when the list was made. Kept under
// "<registry key>\MRU\Menu<i>", value "FileName"; loaded when made, saved
// whenever a file is added and when freed.
class TVELMRU {
public:
  static constexpr int kMaximum = 8;

  TVELMRU(QMenu* parent, std::string registryKey);
  // Saves the list; a failure to write is not reported from here.
  ~TVELMRU();
  TVELMRU(const TVELMRU&) = delete;
  TVELMRU& operator=(const TVELMRU&) = delete;

  // Called with the file of a clicked item that exists. A click on a file
  // that is gone shows Cannot find file "<name>". and keeps the item.
  std::function<void(TVELMRU& sender, const std::filesystem::path& fileName)> OnOpenFile;
  // The newest stored entry when the list was loaded, blank or not.
  std::filesystem::path LastFile;

  // Makes the name the newest entry: an older equal entry (exact, case
  // sensitive) goes, and only the newest kMaximum stay.
  void AddFile(const std::filesystem::path& fileName);
  // The newest item; none when the list is empty.
  TVELMRUFile* GetFirstItem() const;
  void EnableItems();
  std::vector<TVELMRUFile*> Items() const;

  void LoadFromRegistry();
  // Writes Menu0 .. Menu<n-1>; stored entries past the list keep their text.
  void SaveToRegistry() const;

private:
  // AddFile's change of the menu, without the save.
  void InsertFile(const std::filesystem::path& fileName);
  void ItemClick(TVELMRUFile& item);
  QPointer<QMenu> parent_;
  std::string registryKey_;
  int firstPosition_ = 0;
  // Owns the connections of the items' clicks, which end with the list.
  std::unique_ptr<QObject> receiver_;
};

// The check mark of every direct sub-item (items that can hold one).
void SetMenuItemsChecked(QMenu* menu, bool checked);
void SetToolBarControlsEnabled(QToolBar* toolBar, bool enabled);
// Every item below the menu, at every depth; not the menu's own item.
void SetMenuItemsEnabled(QMenu* menu, bool enabled);
// The top-level menus stay usable; everything below them changes.
void SetMainMenuEnabled(QMenuBar* menuBar, bool enabled);
// Frees the direct sub-items, last first (with the sub-menus they own).
void FreeMenuSubItems(QMenu* menu);
// Frees every sub-item at every depth, depth first, last first.
void FreeMenuSubItemsRecursive(QMenu* menu);
// Replaces the target's items with copies of the source's, at every depth:
// caption, shortcut, check mark and enabled state, named
// "<source item>_copy_<target>", each triggering its source item.
void CopyMenuItems(QMenu* source, QMenu* target);
