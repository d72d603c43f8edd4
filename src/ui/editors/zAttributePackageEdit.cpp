#include "ui/editors/zAttributePackageEdit.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zPackages.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

bool PackageFileTaken(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

std::string PackageItemsText(const TVELPackage& package) {
  std::string items;
  for (const TVELNamedObject* item : package.Items) items += item->ToXML("PACKAGEITEM");
  return items;
}

TPackageEditState::TPackageEditState(TVELPackage& package)
    : Package(package),
      OriginalName(package.GetName()),
      itemsText_(PackageItemsText(package)),
      lastID_(package.Items.LastID) {}

bool TPackageEditState::NameChanged() const { return Package.GetName() != OriginalName; }

void TPackageEditState::Apply(std::string_view name, std::string_view description, std::string_view toDo) {
  const std::string trimmed(TrimView(name));
  if (trimmed.empty()) throw EVELError("Package name may not be empty.");
  // The name becomes a file name beside the other packages: "../x" would
  // write, and after a rename delete, outside the folder.
  Package.ValidatePropertyValue("ObjectName", trimmed);
  if (Package.Items.Count() == 0) throw EVELError("Package has no attribute.");
  if (trimmed != OriginalName) {
    const TVELPackages* packages = Package.GetPackages();
    const fs::path folder = packages != nullptr ? packages->GetFolder() : fs::path();
    const TVELPackage* other = packages != nullptr ? packages->FindPackage(trimmed) : nullptr;
    if ((other != nullptr && other != &Package) ||
        (!folder.empty() && PackageFileTaken(folder / ToSystemPath(trimmed + ".apk"))))
      throw EVELError(Fmt("There already exists a package named \"%s\".", trimmed));
  }
  Package.SetName(trimmed);
  Package.Comment = std::string(description);
  Package.ToDo = std::string(toDo);
}

void TPackageEditState::Restore() {
  if (PackageItemsText(Package) == itemsText_) return;
  std::vector<std::unique_ptr<TVELPackageItem>> items;
  long long position = 1;
  std::string_view element;
  while (GetNextElementFromXML("PACKAGEITEM", position, itemsText_, element)) {
    auto item = std::make_unique<TVELPackageItem>(&Package);
    item->ReadXMLBody(element);
    items.push_back(std::move(item));
  }
  Package.Items.FreeAll();
  for (std::unique_ptr<TVELPackageItem>& item : items) Package.Items.Add(std::move(item));
  Package.Items.LastID = lastID_;
}

TVELPackage* AddNewPackage(TVELPackages& packages) {
  const fs::path folder = packages.GetFolder();
  if (folder.empty()) throw EVELError(Fmt("There is no packages folder for target \"%s\".", packages.TargetID));
  if (!packages.FolderExists()) {
    const std::string shown = FromSystemPath(folder);
    if (!Prompter().Confirm(Fmt("Packages for this target DBMS will be saved in the following directory: \"%s\". ",
                                shown) +
                            "\n\nThis directory does not exist. Create this directory now?"))
      return nullptr;
    if (!packages.ForceFolder()) throw EVELError(Fmt("Unable to create directory \"%s\".", shown));
  }
  const fs::path free = GetFreeNumberedFileName(folder, "Package", ".apk");
  auto package = std::make_unique<TVELPackage>(&packages);
  package->Name = ExtractFileNameWithoutExt(FromSystemPath(free.filename()));
  package->SetID(packages.Packages.NewID());
  return packages.Packages.Add(std::move(package));
}
