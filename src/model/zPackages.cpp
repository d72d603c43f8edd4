/*
 * Manages reusable column templates, grouped into packages that are kept as one file each in a
 * folder per target. TVELPackages loads the settings and data types of a target and then its
 * package files; packages and items find that shared target data by walking up their Owner chain.
 * Items are copied onto attributes of entities, and a linked attribute remembers its package by
 * name and its item by position. SynchronizeModel later uses those links to bring the whole model
 * back in line with the packages, so it has to run after packages were changed, renamed or
 * removed.
 */
#include "model/zPackages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zDefinitionFiles.h"
#include "targets/zSLDatatypes.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackageExt = ".apk";
constexpr const char* kPrefix = "Attribute package: ";

// Lets through only a name that stays a single path component. Both slashes are refused on every
// platform, and spaces, dots inside the name and bytes from 0x80 up are allowed.
bool IsUsablePackageFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL or line break would cut or bend the path the system call sees.
  return std::none_of(name.begin(), name.end(), [](char ch) {
    // Where char is signed, a byte such as 0xC3 would be negative and count as less than 0x20, so
    // names with non-ASCII letters would be refused without this cast.
    const auto c = static_cast<unsigned char>(ch);
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7F;
  });
}

// The search starts at the owner of the object, not at the object itself, and returns the nearest
// TVELPackages. It ends with null when the chain ends or meets an owner that is no
// TVELNamedObject.
TVELPackages* PackagesAbove(const TVELObject* object) {
  for (const auto* named = dynamic_cast<const TVELNamedObject*>(object); named != nullptr;
       named = dynamic_cast<const TVELNamedObject*>(named->Owner))
    if (auto* packages = dynamic_cast<TVELPackages*>(named->Owner)) return packages;
  return nullptr;
}

// The existing entry of the folder whose name matches without regard to case
// (an exact match first), else the name as given: target folders come from
// Windows installations in any letter case.
std::string EntryNameInFolder(const fs::path& folder, const std::string& name) {
  // The overloads with an error code are used so that a missing base folder falls through to the
  // given name and does not throw.
  std::error_code ec;
  if (fs::is_directory(folder / ToSystemPath(name), ec)) return name;
  std::string best;
  fs::directory_iterator it(folder, ec);
  if (!ec) {
    for (const fs::directory_entry& entry : it) {
      const std::string found = FromSystemPath(entry.path().filename());
      if (!SameText(found, name) || !entry.is_directory(ec)) continue;
      // A case-sensitive file system can hold several matches, and directories are listed in no
      // fixed order. Taking the smallest makes the choice repeatable: of "ABC" and "abc", "ABC"
      // wins for the name "Abc".
      if (best.empty() || found < best) best = found;
    }
  }
  return best.empty() ? name : best;
}

int IndexOfText(const TStringList& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i], text)) return static_cast<int>(i);
  return -1;
}

// The status is that of the entry itself, so a symbolic link whose target is gone still counts as
// existing. An entry whose status cannot be read counts as absent.
bool EntryExists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// A file that is already gone is no error for fs::remove, so only a real failure to delete throws.
void RemoveFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) throw EVELError(Fmt("Cannot delete file \"%s\". %s", path, ec.message()));
}

}  // namespace

// The throwing form of the check, shared by the renaming of a package and the building of its
// path, so a name refused in one place is refused in the other.
void CheckPackageFileName(std::string_view name) {
  if (!IsUsablePackageFileName(name))
    throw EVELError(Fmt("Invalid package name \"%s\". A package name may not be empty, \".\" or \"..\", "
                        "nor contain \"/\", \"\\\" or control characters.",
                        name));
}

// ---------------------------------------------------------------- TVELPackageDataType

void TVELPackageDataType::ReportMessage(TVELMessageKind kind, const std::string& text,
                                        const TVELMessageEvent& callback) {
  TVELDataType::ReportMessage(kind, kPrefix + text, callback);
}

// The packages above the type's owner, the owner itself included.
static TVELPackages* PackagesAboveType(const TVELPackageDataType& dataType) {
  // PackagesAbove begins with the owner of the object it is given, so a type owned directly by the
  // collection would be missed without this test.
  if (auto* packages = dynamic_cast<TVELPackages*>(dataType.Owner)) return packages;
  return PackagesAbove(dataType.Owner);
}

// The pointer is borrowed from the collection, which keeps ownership. It is null for a type that
// hangs under no TVELPackages, so callers have to test it.
TVELDatabaseSettings* TVELPackageDataType::GetDatabaseSettings() const {
  TVELPackages* packages = PackagesAboveType(*this);
  return packages ? packages->DatabaseSettings.get() : nullptr;
}

TSLDatatypes* TVELPackageDataType::GetDataTypes() const {
  TVELPackages* packages = PackagesAboveType(*this);
  return packages ? packages->DataTypes.get() : nullptr;
}

// ---------------------------------------------------------------- TVELPackageItem

TVELPackageItem::TVELPackageItem(TVELObject* owner) : TVELDatabaseObject(owner) {
  DataType = NewDataType<TVELPackageDataType>(this);
}

TVELPackage* TVELPackageItem::GetPackage() const { return dynamic_cast<TVELPackage*>(Owner); }

TVELPackages* TVELPackageItem::GetPackages() const { return PackagesAbove(this); }

TVELNamedObjectsList* TVELPackageItem::GetOwnerList() const {
  TVELPackage* package = GetPackage();
  return package ? &package->Items : TVELDatabaseObject::GetOwnerList();
}

TVELDatabaseSettings* TVELPackageItem::GetDatabaseSettings() const {
  TVELPackages* packages = GetPackages();
  return packages ? packages->DatabaseSettings.get() : nullptr;
}

TSLDatatypes* TVELPackageItem::GetDataTypes() const {
  TVELPackages* packages = GetPackages();
  return packages ? packages->DataTypes.get() : nullptr;
}

// The new attribute is a plain copy without a link to the package. A caller that wants one sets
// the package name and PackageItem afterwards, as LinkAttributesToEntity does.
TVELAttribute* TVELPackageItem::CreateAttribute(TVELEntity& entity) const {
  TVELAttribute* attribute = entity.AddChild<TVELAttribute>(true);
  ApplyToAttribute(*attribute);
  return attribute;
}

// Overwrites the attribute's own name, comment, type, default and check constraint with those of
// the item, so local edits to these are lost at each synchronisation. The link to the package is
// not touched.
void TVELPackageItem::ApplyToAttribute(TVELAttribute& attribute) const {
  attribute.SetCheckConstraint(CheckConstraint);
  attribute.SetDefaultValue(DefaultValue);
  attribute.SetName(GetName());
  attribute.Comment = Comment;
  attribute.SetNotNull(NotNull);
  attribute.DataType->AssignFrom(DataType.get(), false);
  attribute.DataType->DoChange();
  const TVELDatabaseSettings* s = attribute.GetDatabaseSettings();
  // Copying NotNull above may just have made a key column nullable. With pkalwaysnotnull set, an
  // item with NotNull false applied to a primary key column therefore ends as not null, unless the
  // attribute has NullableKey.
  if (s != nullptr && s->pkalwaysnotnull && attribute.IsPrimaryKey() && !attribute.IsNotNull() &&
      !attribute.NullableKey)
    attribute.SetNotNull(true);
}

std::string TVELPackageItem::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "DataType")) return DataType->DataType;
  if (SameText(name, "NotNull")) return BoolToYesNo(NotNull);
  if (SameText(name, "CheckConstraint")) return CheckConstraint;
  if (SameText(name, "DefaultValue")) return DefaultValue;
  std::string value = TVELDatabaseObject::GetPropertyValue(name);
  // An empty answer from the base class is taken as "not known there", so the data type is asked
  // next. The item's own properties return earlier, even when they are empty.
  if (value.empty()) value = DataType->GetPropertyValue(name);
  return value;
}

void TVELPackageItem::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "NotNull"))
    NotNull = SameText(value, "Yes");
  else if (SameText(name, "CheckConstraint"))
    CheckConstraint = std::string(value);
  else if (SameText(name, "DefaultValue"))
    DefaultValue = std::string(value);
  else if (!SameText(name, "DataType"))
    TVELDatabaseObject::SetPropertyValue(name, value);
  // The data type is given every name, also those stored above. "DataType" is kept from the base
  // class and is handled only here.
  DataType->SetPropertyValue(name, value);
}

TVELPropertyState TVELPackageItem::GetPropertyState(std::string_view name) const {
  if (SameText(name, "DataType")) return DataType->GetPropertyState(name);
  const TVELPropertyState state = TVELDatabaseObject::GetPropertyState(name);
  // The base class can veto: the data type is consulted only for a property that the base class
  // calls editable, and then has the last word.
  return state == TVELPropertyState::Editable ? DataType->GetPropertyState(name) : state;
}

void TVELPackageItem::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ObjectName")) {
    const TVELDatabaseSettings* s = GetDatabaseSettings();
    const TVELPackage* package = GetPackage();
    // Without settings the length passed is -1, and without a package there is no list of sibling
    // names to compare with.
    CheckName(value, "Item name", false, false, nullptr, s ? s->maxcolumnnamelength : -1,
              package ? &package->Items : nullptr);
    return;
  }
  DataType->ValidatePropertyValue(name, value);
}

std::string TVELPackageItem::ToXML(std::string_view) const { return WrapInXMLTag("PACKAGEITEM", WriteXMLBody()); }

std::string TVELPackageItem::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  out += DataType->ToXML("DT");
  AppendValueToXML(out, "NOTNULL", NotNull ? "1" : "0");
  AppendValueToXML(out, "CHECKCON", CheckConstraint);
  AppendValueToXML(out, "DEFVAL", DefaultValue);
  // Written twice: readers of the package file take the comment from here.
  AppendValueToXML(out, "DESC", Comment);
  return out;
}

bool TVELPackageItem::ReadXMLBody(std::string_view text) {
  const TVELOwnLevelXML own(text, {"DT"});
  const bool result = TVELDatabaseObject::ReadXMLBody(own);
  // The data type is read from the full text, while the item's other leaves come from own, which
  // was set up with the DT element.
  DataType->ReadXMLBody(ReadRawLeafViewFromXML("DT", text));
  // WriteXMLBody writes "1" or "0"; "YES" in any letter case is accepted as well. A missing
  // element means nullable.
  const std::string notNull = ReadLeafFromXML("NOTNULL", own, "0");
  NotNull = notNull == "1" || SameText(notNull, "YES");
  CheckConstraint = ReadLeafFromXML("CHECKCON", own);
  // A missing default is no default: "-1" here would reach every linked column.
  DefaultValue = ReadLeafFromXML("DEFVAL", own);
  // DESC is only a fallback: a comment already read by the base class wins over it.
  if (Comment.empty()) Comment = ReadLeafFromXML("DESC", own);
  return result;
}

// ---------------------------------------------------------------- TVELPackage

TVELPackage::TVELPackage(TVELObject* owner) : TVELDatabaseObject(owner) {}

// The body of a destructor runs before the members are destroyed, so the items go while the rest
// of the package is still intact.
TVELPackage::~TVELPackage() { Items.FreeAll(); }

TVELPackages* TVELPackage::GetPackages() const { return dynamic_cast<TVELPackages*>(Owner); }

TVELPackageItem* TVELPackage::GetItem(int index) const { return Items.GetItem(index); }

// Throws for an unusable name, for a package outside a collection and for a target id that yields
// no folder. Whether the folder or the file exists is not checked here.
fs::path TVELPackage::GetPackageFilePath() const {
  const std::string name = GetName();
  CheckPackageFileName(name);
  const TVELPackages* packages = GetPackages();
  const fs::path folder = packages ? packages->GetFolder() : fs::path();
  if (folder.empty())
    throw EVELError(Fmt("There is no packages folder for target \"%s\".", packages ? packages->TargetID : ""));
  // The extension is appended to the text, not set through the path, because a name may contain
  // dots: "v1.2" becomes "v1.2.apk", where replacing the extension would give "v1.apk".
  return folder / ToSystemPath(name + kPackageExt);
}

// Returns false for a file that cannot be read or belongs to another target, and lets exceptions
// from a broken item through. In all these cases the package keeps its former content. The package
// must already have its owner, since the target id comes from there.
bool TVELPackage::LoadFromFile(const fs::path& path) {
  std::string text;
  try {
    // Earlier versions wrote Windows-1252; this one writes UTF-8.
    text = NormalizeLineBreaks(ReadTextFile(path));
  } catch (const std::exception&) {
    // An unreadable file is no package, like a missing one.
  }
  const TVELPackages* packages = GetPackages();
  const std::string dbid = ReadLeafFromXML("DBID", text, kAbsentXMLElement);
  // This comparison respects letter case, although the folder look-up does not: a file with the
  // DBID "abc" is not loaded for the target "ABC".
  if (packages == nullptr || dbid != packages->TargetID) return false;

  // Items are read aside first, so that a broken item leaves the package as it was.
  std::vector<std::unique_ptr<TVELPackageItem>> items;
  // One pass over the file serves every item's leaves.
  const TVELXMLLeaves leaves(text);
  long long position = 1;
  std::string_view element;
  while (GetNextElementFromXML("PACKAGEITEM", position, text, element)) {
    auto item = std::make_unique<TVELPackageItem>(this);
    item->ReadXMLBody(element);
    items.push_back(std::move(item));
  }
  // The name comes from the file name alone, as FileText writes none into the file. Renaming a
  // file on disk therefore renames the package and leaves attributes linked to the old name
  // without a match.
  Name = ExtractFileNameWithoutExt(FromSystemPath(path.filename()));
  FileName = path;
  Comment = ReadLeafFromXML("DESCR", text);
  ToDo = ReadLeafFromXML("TODO", text);
  Items.FreeAll();
  for (std::unique_ptr<TVELPackageItem>& item : items) Items.Add(std::move(item));
  Items.RecalcLastID();
  return true;
}

// The content of the package file. Unlike ToXML it has no NAME and no enclosing PACKAGE element,
// because the file name carries the name.
std::string TVELPackage::FileText() const {
  const TVELPackages* packages = GetPackages();
  std::string items;
  for (const TVELNamedObject* item : Items) items += item->ToXML("PACKAGEITEM");
  std::string text = ValueToXML("DBID", packages ? packages->TargetID : std::string());
  AppendValueToXML(text, "DESCR", Comment);
  AppendValueToXML(text, "TODO", ToDo);
  text += WrapInXMLTag("PACKAGEITEMS", items);
  return text;
}

// The path is worked out first, so a bad name throws before anything is written. A package loaded
// from "Address.apk" and renamed to "Location" is written to "Location.apk", and then
// "Address.apk" is deleted.
void TVELPackage::SaveToFile() {
  const fs::path path = GetPackageFilePath();
  SaveTextToFile(FileText(), path);
  const fs::path old = FileName;
  // Set only after the write has succeeded: if that throws, FileName still names the old file and
  // the next save can finish the rename.
  FileName = path;
  // After a rename the old file goes only now: a failed write keeps it.
  if (!old.empty() && old != path && EntryExists(old)) RemoveFile(old);
}

// The item is added in memory only, and the list owns it; the returned pointer is borrowed.
// SaveToFile has to be called to keep it.
TVELPackageItem* TVELPackage::AddItem() {
  auto item = std::make_unique<TVELPackageItem>(this);
  item->SetID(Items.NewID());
  item->Name = Items.GetUniqueName("Attribute_", true, nullptr);
  return Items.Add(std::move(item));
}

// Adds unlinked copies, which later synchronisation does not follow. LinkAttributesToEntity makes
// copies that stay tied to the package.
void TVELPackage::AddAttributesToEntity(TVELEntity& entity, std::vector<TVELAttribute*>& added) const {
  for (const TVELNamedObject* item : Items)
    added.push_back(static_cast<const TVELPackageItem*>(item)->CreateAttribute(entity));
}

void TVELPackage::LinkAttributesToEntity(TVELEntity& entity, std::vector<TVELAttribute*>& added) const {
  for (int i = 0; i < Items.Count(); ++i) {
    TVELAttribute* attribute = GetItem(i)->CreateAttribute(entity);
    attribute->SetPackageName(GetName());
    // The link is the position in Items, not the ID of the item, so a change of order redirects
    // existing links. If the first of three items is removed, the attribute with index 1 takes on
    // what was item 2, and the one with index 2 is detached.
    attribute->PackageItem = i;
    added.push_back(attribute);
  }
}

bool TVELPackage::IsUsedByEntity(const TVELEntity& entity) const {
  std::vector<TVELAttribute*> linked;
  entity.GetAttributesOfPackage(GetName(), linked);
  return !linked.empty();
}

void TVELPackage::Report(TVELMessageKind kind, const std::string& text, TVELNamedObject* object) const {
  if (OnMessage) OnMessage(const_cast<TVELPackage*>(this), kind, text, object);
}

// Works in three passes: detach attributes whose item is gone, create attributes for items without
// one, then apply each item to its attributes. An entity without any link to this package is left
// alone. Attributes to be removed are only collected in toDelete; SynchronizeModel deletes them
// after confirmation.
void TVELPackage::SynchronizeEntity(TVELEntity& entity, std::vector<TVELAttribute*>& toDelete) {
  const std::string name = GetName();
  std::vector<TVELAttribute*> linked;
  entity.GetAttributesOfPackage(name, linked);
  if (linked.empty()) return;
  const int count = Items.Count();

  for (auto it = linked.rbegin(); it != linked.rend(); ++it) {
    TVELAttribute* attribute = *it;
    // With three items the valid positions are 0 to 2, so an attribute with index 2 stays and one
    // with index 3 is detached.
    if (attribute->PackageItem < count) continue;
    attribute->SetPackageName("");
    attribute->PackageItem = -1;
    // An attribute may be listed once only, since the list holds plain pointers that are deleted
    // from later. One that cannot be deleted still loses its link and remains as an ordinary
    // column.
    if (std::find(toDelete.begin(), toDelete.end(), attribute) == toDelete.end() && attribute->CanDelete()) {
      toDelete.push_back(attribute);
      Report(TVELMessageKind::Info,
             Fmt("Attribute \"%s\" detached from package \"%s\".", attribute->GetDisplayName(), name), attribute);
    }
  }

  // Runs through the items in package order, so missing attributes are created in that order. With
  // three items and links to 0 and 2, only item 1 gets a new attribute.
  for (int index = 0; index < count; ++index) {
    linked.clear();
    entity.GetAttributesOfPackage(name, linked);
    const bool present = std::any_of(linked.begin(), linked.end(),
                                     [index](const TVELAttribute* a) { return a->PackageItem == index; });
    if (present) continue;
    TVELAttribute* attribute = GetItem(index)->CreateAttribute(entity);
    attribute->SetPackageName(name);
    attribute->PackageItem = index;
    Report(TVELMessageKind::Info,
           Fmt("New attribute \"%s\" created in entity \"%s\" for package \"%s\".", attribute->GetName(),
               entity.GetName(), name),
           attribute);
  }

  // Read again because the passes above have removed links and added attributes.
  linked.clear();
  entity.GetAttributesOfPackage(name, linked);
  // The lower bound matters here: the first pass tests only the upper end, so an attribute that
  // has the package name but index -1 gets this far and must not be used as an index.
  for (auto it = linked.rbegin(); it != linked.rend(); ++it)
    if ((*it)->PackageItem >= 0 && (*it)->PackageItem < count) GetItem((*it)->PackageItem)->ApplyToAttribute(**it);
}

// Adds the name that the package file leaves out, because GetXML puts several packages one after
// another and no file name tells them apart.
std::string TVELPackage::ToXML(std::string_view) const {
  const TVELPackages* packages = GetPackages();
  std::string items;
  for (const TVELNamedObject* item : Items) items += item->ToXML("PACKAGEITEM");
  std::string body = ValueToXML("NAME", GetName());
  AppendValueToXML(body, "DBID", packages ? packages->TargetID : std::string());
  AppendValueToXML(body, "DESCR", Comment);
  AppendValueToXML(body, "TODO", ToDo);
  body += WrapInXMLTag("PACKAGEITEMS", items);
  return WrapInXMLTag("PACKAGE", body);
}

void TVELPackage::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ObjectName")) CheckPackageFileName(value);
}

// ---------------------------------------------------------------- TVELPackages

TVELPackages::TVELPackages(TVELObject* owner)
    : TVELDatabaseObject(owner),
      DataTypes(std::make_unique<TSLDatatypes>()),
      DatabaseSettings(std::make_unique<TVELDatabaseSettings>()) {}

TVELPackages::~TVELPackages() {
  // The packages go while the target they ask for still exists.
  Packages.FreeAll();
}

TVELPackage* TVELPackages::GetPackage(int index) const { return Packages.GetItem(index); }

TVELPackage* TVELPackages::FindPackage(std::string_view name) const {
  // The cast relies on the list holding nothing but TVELPackage objects.
  return static_cast<TVELPackage*>(Packages.FindByName(name));
}

void TVELPackages::LoadForTarget(std::string_view targetId) { LoadTarget(targetId, nullptr, nullptr); }

void TVELPackages::LoadForTarget(std::string_view targetId, const TVELDatabaseSettings& definition,
                                 const TSLDatatypes* types) {
  // Copies a definition that the caller has already loaded. The types may be null, in which case
  // they are loaded by target id.
  LoadTarget(targetId, &definition, types);
}

void TVELPackages::LoadTarget(std::string_view targetId, const TVELDatabaseSettings* definition,
                              const TSLDatatypes* types) {
  TargetID = std::string(targetId);
  Packages.FreeAll();
  // An empty id leaves the collection without packages, but the settings and data types keep what
  // they held before.
  if (TargetID.empty()) return;
  if (definition != nullptr) {
    DatabaseSettings->AssignLoadedDefinition(*definition);
  } else {
    DatabaseSettings->DBID = TargetID;
    DatabaseSettings->LoadDefinition();
  }
  if (types != nullptr)
    *DataTypes = *types;
  else
    DataTypes->LoadForTarget(TargetID);
  // The settings and data types are in place by now, so items read below find those of the new
  // target through their owner. A target without a folder is normal and simply has no packages.
  const fs::path folder = GetFolder();
  std::error_code noFolder;
  if (folder.empty() || !fs::is_directory(folder, noFolder)) return;

  std::vector<fs::path> files;
  FindFiles(folder, std::string("*") + kPackageExt, files);
  for (const fs::path& path : files) {
    std::error_code ec;
    // A directory can carry the extension too and is passed over.
    if (!fs::is_regular_file(path, ec)) continue;
    // The owner is given at once because LoadFromFile compares the file's DBID with the owner's
    // TargetID.
    auto package = std::make_unique<TVELPackage>(this);
    bool loaded = false;
    try {
      loaded = package->LoadFromFile(path);
    } catch (const std::exception&) {
      // One broken file must not keep the target, and every project on it, from loading.
    }
    // A package that did not load is destroyed at the end of this round. One that did takes over
    // the message handler of this moment; a handler assigned to the collection later does not
    // reach it.
    if (!loaded) continue;
    package->OnMessage = OnMessage;
    Packages.Add(std::move(package));
  }
}

fs::path TVELPackages::GetFolder() const {
  // The id comes from project files and settings: only a bare target name
  // may pick a folder, so no other folder can be reached through it.
  if (!IsBareDefinitionName(TargetID)) return {};
  const fs::path base = AppContext().GetPackagesBaseFolder();
  // A folder that does not exist yet gets the spelling of the id. With a folder "abc" on disk, the
  // id "ABC" leads to "abc".
  return WithTrailingSlash(base / ToSystemPath(EntryNameInFolder(base, TargetID)));
}

bool TVELPackages::FolderExists() const {
  const fs::path folder = GetFolder();
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec);
}

bool TVELPackages::ForceFolder() const {
  const fs::path folder = GetFolder();
  if (folder.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The result of create_directories is no guide, as it is also false when the folder was there
  // before. What counts is whether a folder stands there now.
  return fs::is_directory(folder, ec);
}

// Null and packages of another collection are ignored. The file goes before the object, so if
// deleting it throws, the package is still in the list.
void TVELPackages::DeletePackage(TVELPackage* package) {
  if (package == nullptr || Packages.IndexOf(package) < 0) return;
  // A name that is no plain file name can have no file of ours: only the
  // package goes.
  const std::string name = package->GetName();
  const fs::path folder = GetFolder();
  if (IsUsablePackageFileName(name) && !folder.empty()) {
    const fs::path path = folder / ToSystemPath(name + kPackageExt);
    if (EntryExists(path)) RemoveFile(path);
  }
  Packages.Extract(package);
}

// The PACKAGE elements follow each other without an enclosing element.
std::string TVELPackages::GetXML() const {
  std::string out;
  for (const TVELNamedObject* package : Packages) out += package->ToXML("PACKAGE");
  return out;
}

// Brings all linked attributes of the model in line with the loaded packages. The order matters:
// renames first, then links to unknown packages, then each entity, then the confirmed deletions,
// and the relationships last. The two lists are parallel, with the new name at the same index as
// the old one, and may be null. Nothing happens unless the owner is a data dictionary.
void TVELPackages::SynchronizeModel(const TStringList* newNames, const TStringList* oldNames) {
  auto* model = dynamic_cast<TVELDataDictionary*>(Owner);
  if (model == nullptr) return;

  TStringList names;
  for (const TVELNamedObject* package : Packages) names.push_back(package->GetName());
  TVELObjectRefs all;
  model->GetAllAttributes(all);
  std::vector<TVELAttribute*> linked;
  for (TVELNamedObject* object : all)
    if (auto* attribute = static_cast<TVELAttribute*>(object); !attribute->GetPackageName().empty())
      linked.push_back(attribute);

  // Has to come before the check for unknown packages, or attributes of a renamed package would
  // lose their links. With "Address" in oldNames and "Location" in newNames, a link to "Address"
  // becomes one to "Location". Each attribute is looked up once, so two packages can swap names.
  if (oldNames != nullptr && newNames != nullptr) {
    for (TVELAttribute* attribute : linked) {
      const int at = IndexOfText(*oldNames, attribute->GetPackageName());
      if (at >= 0 && at < static_cast<int>(newNames->size())) attribute->SetPackageName((*newNames)[at]);
    }
  }

  std::vector<TVELAttribute*> toDelete;
  for (TVELAttribute* attribute : linked) {
    // Exact, as the packages find their attributes: a link that no package
    // would synchronise is not left looking valid.
    if (std::find(names.begin(), names.end(), attribute->GetPackageName()) != names.end()) continue;
    if (attribute->CanDelete()) toDelete.push_back(attribute);
    if (OnMessage)
      OnMessage(this, TVELMessageKind::Warning,
                Fmt("Unknown package \"%s\" used by attribute \"%s\"", attribute->GetPackageName(),
                    attribute->GetDisplayName()),
                attribute);
    // Cleared only after the message, which still needs the old package name.
    attribute->SetPackageName("");
    attribute->PackageItem = -1;
  }

  std::vector<TVELEntity*> entities;
  // Collects each entity once. Links cleared above no longer count, so an entity that had only
  // those is not visited.
  for (TVELAttribute* attribute : linked) {
    TVELEntity* entity = attribute->GetEntity();
    if (!attribute->GetPackageName().empty() && entity != nullptr &&
        std::find(entities.begin(), entities.end(), entity) == entities.end())
      entities.push_back(entity);
  }
  for (TVELPackage* package : Packages)
    for (TVELEntity* entity : entities) package->SynchronizeEntity(*entity, toDelete);

  if (!toDelete.empty()) {
    // Without a handler the answer stays no: the attributes are kept as ordinary columns, already
    // without their links.
    bool confirm = false;
    if (OnConfirmDelete) OnConfirmDelete(this, confirm);
    if (confirm) {
      if (OnMessage)
        OnMessage(this, TVELMessageKind::Hint,
                  Fmt("%d attribute(s) linked to non existing packages or non existing package items deleted.",
                      static_cast<int>(toDelete.size())),
                  nullptr);
      for (auto it = toDelete.rbegin(); it != toDelete.rend(); ++it) {
        TVELAttribute* attribute = *it;
        // Reported before the deletion, while the attribute and its display name still exist. A
        // handler must not hold on to the pointer.
        if (OnMessage)
          OnMessage(this, TVELMessageKind::Hint,
                    Fmt("Attribute \"%s\" deleted because it was linked to a non existing packages or a non "
                        "existing package item.",
                        attribute->GetDisplayName()),
                    attribute);
        if (TVELEntity* entity = attribute->GetEntity()) entity->Attributes.DeleteObject(attribute);
      }
    }
  }
  // Runs even when nothing was deleted, because synchronising may also have added attributes or
  // changed their names and types.
  model->RepairRelationships();
}
