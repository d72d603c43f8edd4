// The menus built from the target catalogue: "Manage data types" and
// "&Import database". They are rebuilt whenever the catalogue may have changed.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <system_error>

#include "targets/zDefinitionFiles.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/dialogs/frmDataTypes.h"
#include "ui/main/main.h"
#include "utils/zCaseFold.h"
#include "utils/zFileUtils.h"
#include "utils/zQtText.h"

namespace {

// Sorted without regard to case; the local repository's own target is never offered.
TStringList SortedTargetNames(const TTargetDatabases& targets, bool withoutDatabaseIndependent) {
  TStringList names;
  targets.GetTargetNames(names, withoutDatabaseIndependent);
  const std::string builtin = targets.GetTargetName(kBuiltinRepositoryId);
  if (!builtin.empty()) names.erase(std::remove(names.begin(), names.end(), builtin), names.end());
  std::stable_sort(names.begin(), names.end(), TTextLess());
  return names;
}

// A definition the catalogue lists but whose companion file is gone gets an
// empty one; a folder that refuses the write leaves the entry as it is.
void MakeMissingDefinitionFiles(const TTargetDatabases& targets) {
  for (const std::string& line : targets.Entries) {
    const std::string id = targets.DecodeEntry(line).Id;
    // The local repository's target is read by its own code, which needs no data types.
    if (id == kBuiltinRepositoryId) continue;
    for (const char* extension : {".typ", ".def"}) {
      std::error_code error;
      const std::filesystem::path found = DefinitionFilePath(id, extension);
      if (found.empty() || std::filesystem::is_regular_file(found, error)) continue;
      const std::filesystem::path file = UserDefinitionFilePath(id, extension);
      try {
        WriteFileAtomically(file, "");
      } catch (const std::exception&) {
        // Another start may manage; the program works without the file.
      }
    }
  }
}

}  // namespace

void TFormMain::RefreshTargetMenus() {
  targets_->Refresh();
  const TStringList allNames = SortedTargetNames(*targets_, false);

  FreeMenuSubItemsRecursive(mnuManageDataTypes);
  for (const std::string& name : allNames)
    // Looked up when clicked: a target gone from the catalogue meanwhile says so.
    WireItem(mnuManageDataTypes->addAction(ToQString(name).replace("&", "&&")),
             [this, name] { ShowDataTypes(targets_->GetTargetByName(name).Id); });

  FreeMenuSubItemsRecursive(mnuImportDatabase);
  const TStringList names = SortedTargetNames(*targets_, true);
  TStringList vendors;
  for (const std::string& name : names) {
    const std::string vendor = GetVendorName(name);
    if (std::find(vendors.begin(), vendors.end(), vendor) == vendors.end()) vendors.push_back(vendor);
  }
  std::stable_sort(vendors.begin(), vendors.end(), TTextLess());
  for (const std::string& vendor : vendors) {
    if (!targets_->VendorCanReverseEngineer(vendor)) continue;
    QMenu* vendorMenu = mnuImportDatabase->addMenu(ToQString(vendor));
    // Newer versions first.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      if (GetVendorName(*it) != vendor || !targets_->CanReverseEngineer(*it)) continue;
      const TTargetDatabaseEntry entry = targets_->GetTargetByName(*it);
      QMenu* targetMenu = vendorMenu->addMenu(ToQString(*it));
      const int tag = static_cast<int>(std::distance(names.begin(), it.base()) - 1);
      auto addImport = [this, targetMenu, tag](const std::string& caption, bool fromScript) {
        QAction* item = targetMenu->addAction(ToQString(caption));
        item->setData(tag);
        // The tag is read when clicked, in the catalogue as it is then.
        WireItem(item, [this, tag, fromScript] {
          const TStringList current = SortedTargetNames(*targets_, true);
          if (tag < 0 || tag >= static_cast<int>(current.size())) return;
          ImportDatabase(targets_->GetTargetByName(current[static_cast<std::size_t>(tag)]).Id, fromScript);
        });
      };
      if (entry.LiveImport) addImport("Import from " + *it + " database...", false);
      if (entry.TargetType == TTargetType::SQL) addImport("Import " + *it + " SQL file...", true);
    }
  }
  MakeMissingDefinitionFiles(*targets_);
  RefreshUserInterface();
}
