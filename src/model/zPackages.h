#pragma once
// Attribute packages: named sets of attribute templates for one target, kept
// outside the project, one ".apk" file per package in the target's folder below
// the packages base folder. Entities copy a package's items into attributes or
// inherit them; inherited attributes stay linked by package name and item
// position and follow the items whenever the model is synchronised.
#include <cstdint>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/zDataType.h"
#include "model/zDatabaseObject.h"
#include "utils/zStringUtils.h"

class TVELAttribute;
class TVELDatabaseSettings;
class TVELEntity;
class TVELPackage;
class TVELPackageItem;
class TVELPackages;
class TSLDatatypes;

// (Sender, var confirm): asked before attributes are deleted.
using TVELConfirmEvent = std::function<void(TVELObject* sender, bool& confirm)>;

// A package name names a file of the packages folder, so it must stay one
// plain file name: raises unless the name is usable.
void CheckPackageFileName(std::string_view name);

// The data type of a package item: messages speak for the item with a prefix
// that tells them from the model's own, and the type list is the package's.
class TVELPackageDataType : public TVELDataType {
public:
  using TVELDataType::TVELDataType;
  std::string ClassName() const override { return "TVELPackageDataType"; }

  void ReportMessage(TVELMessageKind kind, const std::string& text, const TVELMessageEvent& callback) override;
  TVELDatabaseSettings* GetDatabaseSettings() const override;
  TSLDatatypes* GetDataTypes() const override;
};

// One attribute template; its name and comment become the attribute's.
class TVELPackageItem : public TVELDatabaseObject {
public:
  std::unique_ptr<TVELPackageDataType> DataType;
  bool NotNull = false;
  std::string CheckConstraint;
  std::string DefaultValue;

  explicit TVELPackageItem(TVELObject* owner);
  std::string ClassName() const override { return "TVELPackageItem"; }

  TVELPackage* GetPackage() const;
  TVELPackages* GetPackages() const;

  // A new attribute of the entity (next identifier, default name) that takes
  // the item's values; it is not linked.
  TVELAttribute* CreateAttribute(TVELEntity& entity) const;
  // Everything but the package link.
  void ApplyToAttribute(TVELAttribute& attribute) const;

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  // The packages object's target, not the model's.
  TVELDatabaseSettings* GetDatabaseSettings() const override;
  TSLDatatypes* GetDataTypes() const override;
  // Always a PACKAGEITEM element, whatever tag is asked for.
  std::string ToXML(std::string_view tag) const override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;

protected:
  TVELNamedObjectsList* GetOwnerList() const override;
};

// One package: its name is its file's name, its comment the description, its
// to-do text the package to-do.
class TVELPackage : public TVELDatabaseObject {
public:
  TVELTypedList<TVELPackageItem> Items;  // the position is the item's index
  std::filesystem::path FileName;  // empty until loaded or saved
  TVELMessageEvent OnMessage;     // a copy of the packages object's, taken at load

  explicit TVELPackage(TVELObject* owner);
  ~TVELPackage() override;
  std::string ClassName() const override { return "TVELPackage"; }

  TVELPackages* GetPackages() const;
  TVELPackageItem* GetItem(int index) const;
  // "<folder><name>.apk"; raises for a name that is no plain file name.
  std::filesystem::path GetPackageFilePath() const;

  // False, changing nothing, unless the file names the packages object's
  // target; a missing or unreadable file reads as empty. An item that cannot
  // be read raises, as does a file name with no engine-text form.
  bool LoadFromFile(const std::filesystem::path& path);
  // Writes the package under its current name; after a rename the file of the
  // old name goes only once the new one is safely written.
  void SaveToFile();
  TVELPackageItem* AddItem();

  // Each item becomes a new attribute of the entity, appended to the list too;
  // copied attributes are not linked, inherited ones are.
  void AddAttributesToEntity(TVELEntity& entity, std::vector<TVELAttribute*>& added) const;
  void LinkAttributesToEntity(TVELEntity& entity, std::vector<TVELAttribute*>& added) const;
  bool IsUsedByEntity(const TVELEntity& entity) const;
  // Brings the entity's attributes linked to this package in line with the
  // items; attributes whose item has gone are unlinked and, when they may be
  // deleted, appended to the delete list.
  void SynchronizeEntity(TVELEntity& entity, std::vector<TVELAttribute*>& toDelete);

  // The dialogs' form: NAME, DBID, DESCR, TODO and the items in one PACKAGE element.
  std::string ToXML(std::string_view tag) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;

private:
  std::string FileText() const;
  void Report(TVELMessageKind kind, const std::string& text, TVELNamedObject* object) const;
};

// The packages of one target. Its owner is the model container, or nothing
// when a dialog keeps packages of its own.
class TVELPackages : public TVELDatabaseObject {
public:
  TVELTypedList<TVELPackage> Packages;  // in the order of their files
  std::unique_ptr<TSLDatatypes> DataTypes;
  std::unique_ptr<TVELDatabaseSettings> DatabaseSettings;
  std::string TargetID;
  TVELMessageEvent OnMessage;
  TVELConfirmEvent OnConfirmDelete;

  explicit TVELPackages(TVELObject* owner);
  ~TVELPackages() override;
  std::string ClassName() const override { return "TVELPackages"; }

  // Frees every package, then, for a target id, loads its definition (raises
  // when it is missing), its data-type list and every package file of its
  // folder that names the target. A file that cannot be read is skipped.
  void LoadForTarget(std::string_view targetId);
  // The same, taking the definition (and the type list, when given) of the id
  // from what its model has just loaded.
  void LoadForTarget(std::string_view targetId, const TVELDatabaseSettings& definition, const TSLDatatypes* types);

  // Base folder, target id, "/"; empty when the id is not a bare target name.
  std::filesystem::path GetFolder() const;
  bool FolderExists() const;
  // Creates the folder with its parents; true when it exists afterwards.
  bool ForceFolder() const;

  TVELPackage* GetPackage(int index) const;
  // Without regard to case, as the attributes look their package up.
  TVELPackage* FindPackage(std::string_view name) const;
  // Deletes the package's file when there is one, then the package.
  void DeletePackage(TVELPackage* package);
  std::string GetXML() const;

  // Only under a model container. Old names, when given, are renamed to the
  // new names at the same positions; links to unknown packages are dropped;
  // every using entity is synchronised with every package; and the attributes
  // that lost their package or item are deleted when OnConfirmDelete consents.
  void SynchronizeModel(const TStringList* newNames, const TStringList* oldNames);

private:
  void LoadTarget(std::string_view targetId, const TVELDatabaseSettings* definition, const TSLDatatypes* types);
};
