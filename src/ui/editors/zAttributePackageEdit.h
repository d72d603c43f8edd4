#pragma once
// What the package windows check and write, without widgets. A package is a
// file: the editor saves it on OK and the list deletes a package's file at
// once, so a cancelled edit must give the items back exactly as they were.
#include <cstdint>
#include <string>
#include <string_view>

class TVELPackage;
class TVELPackages;

class TPackageEditState {
public:
  // Keeps the items' text and the name as they are now.
  explicit TPackageEditState(TVELPackage& package);

  TVELPackage& Package;
  const std::string OriginalName;

  // OK: refuses a blank name, a name that is no plain file name, a package
  // without items and the name of another package of the target (its file or
  // a package already listed); then writes name, description and to-do text.
  void Apply(std::string_view name, std::string_view description, std::string_view toDo);
  // Any other end: the items are read back from the kept text when they
  // changed, so deleted, added and reordered ones are as before.
  void Restore();
  bool NameChanged() const;

private:
  std::string itemsText_;
  int32_t lastID_;
};

// The items' text of the package, as kept for a restore.
std::string PackageItemsText(const TVELPackage& package);

// A new package of the target, not yet saved, named "Package<n>" after the
// first n from 1 for which the target's folder holds no "<name>.apk". A missing
// folder is asked for first: declined, there is no package; a folder that
// cannot be made raises.
TVELPackage* AddNewPackage(TVELPackages& packages);
