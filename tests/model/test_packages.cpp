// Attribute packages: their files in the target's folder below the base
// folder, their items, and the synchronisation of linked attributes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// One package file as the program writes it: each part begins with CR LF.
std::string PackageFile(const std::string& dbid, const std::string& items, const std::string& descr = "") {
  // The items are pasted straight after the opening tag because each ItemElement starts with its
  // own CR LF. Nothing is escaped here, so callers must pass text that is already valid inside an
  // element.
  return "\r\n<DBID>" + dbid + "</DBID>\r\n<DESCR>" + descr + "</DESCR>\r\n<TODO></TODO>\r\n<PACKAGEITEMS>" +
         items + "\r\n</PACKAGEITEMS>\r\n";
}

// The extra text lands between ID and the closing tag. It carries optional or deliberately
// malformed leaves and must bring its own leading CR LF.
std::string ItemElement(const std::string& name, const std::string& id, const std::string& extra) {
  return "\r\n<PACKAGEITEM>\r\n<NAME>" + name + "</NAME>\r\n<ID>" + id + "</ID>" + extra + "\r\n</PACKAGEITEM>";
}

// The error code overload turns a folder that cannot be opened into an empty list instead of an
// exception. Directory order is unspecified, so the names are sorted to allow exact comparison.
// Subfolders are listed as well as files.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a fresh base folder, a model for the target "full" and a package list on that
// model, with messages and delete questions recorded. Tests call LoadForTarget before MakeStd,
// because the package folder is derived from TargetID and an empty one yields no folder.
class Packages : public ::testing::Test {
protected:
  // The application context is shared by the whole process and is redirected first, so that the
  // model and the packages created afterwards already see the test's folders.
  void SetUp() override {
    AppContext().SetDataRootOverride(FixturesDir() + "/");
    base_ = MakeTestTempDir() + "/";
    AppContext().PackagesBaseFolder = base_;
    model_ = std::make_unique<TVELDataDictionary>();
    model_->SetTargetDBMS("full");
    packages_ = std::make_unique<TVELPackages>(model_.get());
    packages_->OnMessage = messages_.Event();
    // The handler answers with consent_ and counts the questions, so a test can tell "asked once
    // and refused" from "never asked".
    packages_->OnConfirmDelete = [this](TVELObject*, bool& confirm) {
      ++confirmations_;
      confirm = consent_;
    };
  }
  // The packages were built on a raw pointer to the model and therefore go first. The overrides
  // are then cleared so that they do not leak into the next test, and the error code keeps a
  // failed clean-up from throwing.
  void TearDown() override {
    packages_.reset();
    model_.reset();
    AppContext().SetDataRootOverride("");
    AppContext().PackagesBaseFolder.clear();
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  std::string Folder() const { return base_ + "full/"; }
  // Binary mode keeps the CR LF pairs as given on platforms that translate line ends. The
  // temporary stream closes at the end of the statement, so the file is complete when a load
  // follows.
  void Write(const std::string& name, const std::string& text) const {
    fs::create_directories(Folder());
    std::ofstream(Folder() + name, std::ios::binary) << text;
  }
  // A load creates new package objects in place of the earlier ones, so pointers obtained before
  // it must not be used afterwards, and the message handler has to be attached to each package
  // again. The const_cast is needed because iterating the list yields const pointers.
  void Load() {
    packages_->LoadForTarget("full");
    packages_->OnMessage = messages_.Event();
    for (const TVELNamedObject* p : packages_->Packages)
      const_cast<TVELPackage*>(static_cast<const TVELPackage*>(p))->OnMessage = messages_.Event();
  }
  // A saved package "Std" with a required INTEGER "Id" and a VARCHAR(20) "Code".
  TVELPackage* MakeStd() {
    // The package is filled while the unique_ptr still owns it. Add then hands ownership to the
    // list, and the raw pointer it returns lasts only until the package is deleted or the list is
    // loaded again.
    auto package = std::make_unique<TVELPackage>(packages_.get());
    package->Name = "Std";
    TVELPackageItem* id = package->AddItem();
    id->SetName("Id");
    id->SetPropertyValue("DataType", "INTEGER");
    id->NotNull = true;
    TVELPackageItem* code = package->AddItem();
    code->SetName("Code");
    code->SetPropertyValue("DataType", "VARCHAR");
    code->SetPropertyValue("Length", "20");
    code->CheckConstraint = "Code <> ''";
    code->DefaultValue = "'x'";
    code->Comment = "short code";
    TVELPackage* raw = packages_->Packages.Add(std::move(package));
    // A fresh base folder has no folder for the target yet, so it is created before the file is
    // written into it.
    packages_->ForceFolder();
    raw->SaveToFile();
    raw->OnMessage = messages_.Event();
    return raw;
  }
  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  static std::vector<std::string> Names(const TVELEntity* entity) {
    std::vector<std::string> names;
    for (const TVELNamedObject* o : entity->Attributes) names.push_back(o->GetName());
    return names;
  }
  // The cast is unchecked and relies on the Attributes list holding attributes only.
  static TVELAttribute* Attr(const TVELEntity* entity, int index) {
    return static_cast<TVELAttribute*>(entity->Attributes.GetObject(index));
  }
  // Earlier messages are dropped first, so the collected texts belong to this run alone. The two
  // lists pair a new package name with its old one; null for both means that nothing was renamed.
  void Synchronize(const TStringList* newNames = nullptr, const TStringList* oldNames = nullptr) {
    messages_.messages.clear();
    packages_->SynchronizeModel(newNames, oldNames);
  }

  // Ends in a slash, because the tests append folder names to it directly.
  std::string base_;
  std::unique_ptr<TVELDataDictionary> model_;
  std::unique_ptr<TVELPackages> packages_;
  TMessageCollector messages_;
  bool consent_ = true;
  int confirmations_ = 0;
};

}  // namespace

// Seven entries are put in the folder and two must survive. Other.apk and Case.apk name a
// different target, Broken.apk has a position that is no number, Notes.txt has the wrong extension
// and Dir.apk is a directory. Lower.APK counts, so the extension is matched in any letter case.
TEST_F(Packages, LoadsThePackagesOfItsTargetOnly) {
  Write("Std.apk", PackageFile("full", ItemElement("Created", "2", ""), "Standard columns"));
  Write("Other.apk", PackageFile("other", ItemElement("X", "2", "")));
  Write("Lower.APK", PackageFile("full", ""));
  Write("Broken.apk", PackageFile("full", ItemElement("Bad", "2", "\r\n<POSNR>x</POSNR>")));
  Write("Notes.txt", PackageFile("full", ""));
  fs::create_directories(Folder() + "Dir.apk");
  // DBID is compared exactly.
  Write("Case.apk", PackageFile("FULL", ""));
  Load();

  // The broken file must not stop the load; it is left out and the remaining packages still
  // arrive.
  ASSERT_EQ(packages_->Packages.Count(), 2);
  // PackageFile writes no package name: the name is the file name without its extension. The
  // packages come in name order, so Lower precedes Std although it was written later.
  EXPECT_EQ(packages_->GetPackage(0)->GetName(), "Lower");
  TVELPackage* std = packages_->GetPackage(1);
  EXPECT_EQ(std->GetName(), "Std");
  EXPECT_EQ(std->FileName, Folder() + "Std.apk");
  EXPECT_EQ(std->Comment, "Standard columns");
  ASSERT_EQ(std->Items.Count(), 1);
  EXPECT_EQ(std->GetItem(0)->GetName(), "Created");
  // Package names are found in any letter case, unlike the target id in the file.
  EXPECT_EQ(packages_->FindPackage("STD"), std);
  // Loading also brings in the settings and data types of the target, not just the package files.
  EXPECT_EQ(packages_->DatabaseSettings->DBID, "full");
  EXPECT_GT(packages_->DataTypes->Count(), 0);
}

TEST_F(Packages, MissingFolderOrEmptyTargetLoadsNone) {
  packages_->LoadForTarget("full");
  // A folder that does not exist is an ordinary empty result, and loading does not create it.
  EXPECT_EQ(packages_->Packages.Count(), 0);
  EXPECT_FALSE(packages_->FolderExists());

  Write("Std.apk", PackageFile("", ""));
  // An empty target replaces the previous "full" instead of falling back to it, as the TargetID
  // check shows.
  packages_->LoadForTarget("");
  EXPECT_EQ(packages_->Packages.Count(), 0);
  EXPECT_EQ(packages_->TargetID, "");
}

TEST_F(Packages, FolderOfATarget) {
  packages_->LoadForTarget("full");
  EXPECT_EQ(packages_->GetFolder(), base_ + "full/");
  EXPECT_TRUE(packages_->ForceFolder());
  EXPECT_TRUE(packages_->FolderExists());

  // A folder made under another letter case is the target's folder.
  fs::remove_all(Folder());
  // The lower case folder is removed beforehand, so on a case-sensitive file system only "FULL" is
  // left to match. The path must carry the name as it stands on disk.
  fs::create_directories(base_ + "FULL");
  EXPECT_EQ(packages_->GetFolder(), base_ + "FULL/");

  // An id that is no bare target name picks no folder at all.
  for (const char* id : {"", "../full", "a/b", ".."}) {
    // The id becomes one component of a path, so "../full" or "a/b" would lead somewhere other
    // than a direct subfolder of the base folder. TargetID is assigned directly here, so GetFolder
    // and ForceFolder have to refuse it themselves, and they do so without throwing.
    packages_->TargetID = id;
    EXPECT_EQ(packages_->GetFolder(), "") << id;
    EXPECT_FALSE(packages_->ForceFolder()) << id;
  }

  // Without a base folder of its own the packages live below the data root.
  AppContext().PackagesBaseFolder.clear();
  EXPECT_EQ(AppContext().GetPackagesBaseFolder(), FixturesDir() + "/packages/");
  AppContext().PackagesBaseFolder = base_ + "elsewhere";
  // A base folder set without a trailing slash gets one, so names can be appended to the result.
  EXPECT_EQ(AppContext().GetPackagesBaseFolder(), base_ + "elsewhere/");
}

TEST_F(Packages, FileRoundTrip) {
  packages_->LoadForTarget("full");
  MakeStd();
  const std::string text = ReadBytes(Folder() + "Std.apk");
  EXPECT_EQ(text.rfind("\r\n<DBID>full</DBID>\r\n<DESCR></DESCR>\r\n<TODO></TODO>\r\n<PACKAGEITEMS>", 0), 0u);
  // 19 is the length of the expected tail: 2 for the first CR LF, 15 for the closing tag and 2 for
  // the last CR LF.
  EXPECT_EQ(text.substr(text.size() - 19), "\r\n</PACKAGEITEMS>\r\n") << "the writer appends CR LF";
  // This is the item "Id": its empty check and default are still written as elements. The next
  // check covers "Code", whose default and comment end the item.
  EXPECT_NE(text.find("<NOTNULL>1</NOTNULL>\r\n<CHECKCON></CHECKCON>\r\n<DEFVAL></DEFVAL>"), std::string::npos);
  EXPECT_NE(text.find("<DEFVAL>'x'</DEFVAL>\r\n<DESC>short code</DESC>\r\n</PACKAGEITEM>"), std::string::npos);

  // Reading the file back into new objects shows that the values come from disk and not from the
  // package built above.
  Load();
  ASSERT_EQ(packages_->Packages.Count(), 1);
  const TVELPackage* std = packages_->GetPackage(0);
  ASSERT_EQ(std->Items.Count(), 2);
  const TVELPackageItem* id = std->GetItem(0);
  const TVELPackageItem* code = std->GetItem(1);
  EXPECT_EQ(id->GetName(), "Id");
  EXPECT_TRUE(id->NotNull);
  EXPECT_EQ(id->DataType->DataType, "INTEGER");
  EXPECT_EQ(code->DataType->GetPhysicalText(), "VARCHAR(20)");
  EXPECT_FALSE(code->NotNull);
  EXPECT_EQ(code->CheckConstraint, "Code <> ''");
  EXPECT_EQ(code->DefaultValue, "'x'");
  EXPECT_EQ(code->Comment, "short code");
  // New items are numbered after those read.
  TVELPackage* loaded = packages_->GetPackage(0);
  // If numbering restarted after a load, a new item could get the ID of one read from the file.
  EXPECT_GT(loaded->AddItem()->ID, code->ID);
}

TEST_F(Packages, ItemLeavesAsReadFromAFile) {
  // The data type element carries no NOTNULL and no DEFVAL, so the first item shows what absent
  // leaves turn into.
  const std::string dt = "\r\n<DT>\r\n<DTLISTNAME>INTEGER</DTLISTNAME>\r\n</DT>";
  Write("Std.apk", PackageFile("full", ItemElement("NoDefault", "2", dt) +
                                           ItemElement("Flags", "3", "\r\n<NOTNULL>yes</NOTNULL>" + dt)));
  Load();
  ASSERT_EQ(packages_->Packages.Count(), 1);
  const TVELPackage* std = packages_->GetPackage(0);
  ASSERT_EQ(std->Items.Count(), 2);
  // No DEFVAL is no default: linked columns must not get DEFAULT -1.
  EXPECT_EQ(std->GetItem(0)->DefaultValue, "");
  EXPECT_FALSE(std->GetItem(0)->NotNull);
  // The word "yes" is read as true although the writer puts 1, and a missing leaf is read as
  // false.
  EXPECT_TRUE(std->GetItem(1)->NotNull);
}

TEST_F(Packages, BrokenItemFailsTheLoadAndChangesNothing) {
  Write("Std.apk", PackageFile("full", ItemElement("Bad", "2", "\r\n<POSNR>x</POSNR>")));
  // Loading the whole target passes over the broken file quietly, whereas asking for that same
  // file directly raises below.
  packages_->LoadForTarget("full");
  TVELPackage package(packages_.get());
  package.Name = "Kept";
  package.AddItem();
  // The existing name and item must survive the exception, so LoadFromFile may not touch the
  // package before the whole file has been parsed.
  EXPECT_THROW(package.LoadFromFile(Folder() + "Std.apk"), EVELError);
  EXPECT_EQ(package.GetName(), "Kept");
  EXPECT_EQ(package.Items.Count(), 1);
  // A file that does not exist is reported by the return value, not by an exception.
  EXPECT_FALSE(package.LoadFromFile(Folder() + "Missing.apk"));
}

// The base folder's name has no Windows-1252 form; package names are engine
// text and reach the file system in their UTF-8 form.
TEST_F(Packages, AccentedNameSavesAndLoadsBelowACyrillicBaseFolder) {
  AppContext().PackagesBaseFolder = fs::path(base_) / "пакеты";
  const std::string groesse = "Größ" "e";
  // Loaded after the base folder has changed, so the target's folder is looked for below the new
  // one.
  packages_->LoadForTarget("full");
  auto package = std::make_unique<TVELPackage>(packages_.get());
  package->Name = groesse;
  package->AddItem()->SetName("Id");
  TVELPackage* saved = packages_->Packages.Add(std::move(package));
  ASSERT_TRUE(packages_->ForceFolder());
  saved->SaveToFile();
  const fs::path file = fs::path(base_) / "пакеты/full/Größe.apk";
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(saved->FileName, file);

  packages_->LoadForTarget("full");
  ASSERT_EQ(packages_->Packages.Count(), 1);
  EXPECT_EQ(packages_->Packages.GetObject(0)->GetName(), groesse);
  EXPECT_EQ(static_cast<const TVELPackage*>(packages_->Packages.GetObject(0))->FileName, file);
}

TEST_F(Packages, FileNamesInAnyScriptAreThePackagesNames) {
  Write("Пакет.apk", PackageFile("full", ""));
  Load();
  ASSERT_EQ(packages_->Packages.Count(), 1);
  EXPECT_EQ(packages_->Packages.GetObject(0)->GetName(), "Пакет");
}

TEST_F(Packages, RenameAndSaveLeavesOneFileAndRelinks) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  TVELEntity* e = AddEntity("E");
  std::vector<TVELAttribute*> added;
  // Each of the two items becomes one attribute, which carries the package name and its item
  // number as the link.
  std->LinkAttributesToEntity(*e, added);
  ASSERT_EQ(added.size(), 2u);

  std->SetName("Base");
  // Saving under the new name also removes the file of the old name; otherwise the next load would
  // find both Std and Base.
  std->SaveToFile();
  EXPECT_EQ(FilesIn(Folder()), (std::vector<std::string>{"Base.apk"}));
  EXPECT_EQ(std->FileName, Folder() + "Base.apk");

  // The attributes still say "Std" until the model is synchronised. The old name is given as "STD"
  // to show that it is matched in any letter case.
  const TStringList newNames{"Base"}, oldNames{"STD"};
  Synchronize(&newNames, &oldNames);
  EXPECT_EQ(Attr(e, 0)->GetPackageName(), "Base");
  EXPECT_EQ(Attr(e, 1)->GetPackageName(), "Base");
  EXPECT_EQ(Names(e), (std::vector<std::string>{"Id", "Code"}));
  // Renamed links must be updated before orphaned attributes are looked for. In the other order
  // both attributes would point to an unknown package and the user would be asked to delete them.
  EXPECT_EQ(confirmations_, 0);
}

TEST_F(Packages, SaveOverAFolderKeepsTheOldFile) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  // A directory that already has the new file's name makes the write fail.
  fs::create_directories(Folder() + "Base.apk");
  std->SetName("Base");
  EXPECT_THROW(std->SaveToFile(), EVELError);
  // The old file may only go once the new one is in place, and FileName must keep pointing to it
  // after the failure.
  EXPECT_TRUE(fs::is_regular_file(Folder() + "Std.apk"));
  EXPECT_EQ(std->FileName, Folder() + "Std.apk");
}

TEST_F(Packages, NamesThatAreNoPlainFileNameAreRefused) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  // The folder "sub" exists so that "sub/x" would have somewhere to land if it were accepted.
  fs::create_directories(base_ + "full/sub");
  for (const char* name : {"", ".", "..", "../escape", "a/b", "a\\b", "sub/x"}) {
    // The field is assigned directly, past any validation, so SaveToFile has to check the name
    // itself. Property validation must refuse the same names.
    std->Name = name;
    EXPECT_EQ(ErrorOf([&] { std->SaveToFile(); }).rfind("Invalid package name \"", 0), 0u) << name;
    EXPECT_THROW(std->ValidatePropertyValue("ObjectName", name), EVELError) << name;
  }
  EXPECT_EQ(FilesIn(Folder()), (std::vector<std::string>{"Std.apk", "sub"}));
  // From the target's folder, "../escape" would have put a file right here in the base folder.
  EXPECT_EQ(FilesIn(base_), (std::vector<std::string>{"full"}));
  EXPECT_NO_THROW(std->ValidatePropertyValue("ObjectName", "Audit columns"));

  // Deleting such a package builds no path: only the package goes.
  std->Name = "..";
  packages_->DeletePackage(std);
  EXPECT_EQ(packages_->Packages.Count(), 0);
  // Std.apk stays although this very package was saved to it: the deletion goes by the current
  // name, and ".." yields no path.
  EXPECT_EQ(FilesIn(Folder()), (std::vector<std::string>{"Std.apk", "sub"}));
}

TEST_F(Packages, DeletePackageRemovesItsFile) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  // The list owned the package, so std dangles after this call.
  packages_->DeletePackage(std);
  EXPECT_EQ(packages_->Packages.Count(), 0);
  EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{});
}

TEST_F(Packages, RemovingTheLastItemUnlinksAndDeletesWithConsent) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  TVELEntity* e = AddEntity("E");
  TVELEntity* f = AddEntity("F");
  std::vector<TVELAttribute*> added;
  std->LinkAttributesToEntity(*e, added);
  std->LinkAttributesToEntity(*f, added);
  // Only the package changes here. Both entities keep a "Code" attribute whose link now points to
  // an item that no longer exists.
  std->Items.DeleteObject(std->GetItem(1));

  Synchronize();
  // The question is asked once for the whole run, not once for each of the two attributes.
  EXPECT_EQ(confirmations_, 1);
  EXPECT_EQ(Names(e), std::vector<std::string>{"Id"});
  EXPECT_EQ(Names(f), std::vector<std::string>{"Id"});
  // The order is part of the expectation: detachments in entity order, then the total, then the
  // deletions from the last attribute back to the first, so F comes before E.
  EXPECT_EQ(messages_.Texts(),
            (std::vector<std::string>{
                "Attribute \"E.Code\" detached from package \"Std\".",
                "Attribute \"F.Code\" detached from package \"Std\".",
                "2 attribute(s) linked to non existing packages or non existing package items deleted.",
                "Attribute \"F.Code\" deleted because it was linked to a non existing packages or a non existing "
                "package item.",
                "Attribute \"E.Code\" deleted because it was linked to a non existing packages or a non existing "
                "package item.",
            }));
}

TEST_F(Packages, WithoutConsentAttributesOnlyLoseTheirLink) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  TVELEntity* e = AddEntity("E");
  std::vector<TVELAttribute*> added;
  std->LinkAttributesToEntity(*e, added);
  std->Items.DeleteObject(std->GetItem(1));

  // A refusal keeps the column and its data and clears both halves of the link, the package name
  // and the item number.
  consent_ = false;
  Synchronize();
  EXPECT_EQ(confirmations_, 1);
  ASSERT_EQ(Names(e), (std::vector<std::string>{"Id", "Code"}));
  EXPECT_EQ(Attr(e, 1)->GetPackageName(), "");
  EXPECT_EQ(Attr(e, 1)->PackageItem, -1);

  // Nobody to ask: nothing is deleted either.
  std->LinkAttributesToEntity(*e, added);
  std->Items.DeleteObject(std->GetItem(0));
  // With no handler the answer counts as a refusal, so the links are cleared and nothing is lost.
  packages_->OnConfirmDelete = nullptr;
  Synchronize();
  EXPECT_EQ(Names(e), (std::vector<std::string>{"Id", "Code", "Id"}));
  for (const TVELNamedObject* a : e->Attributes) EXPECT_EQ(static_cast<const TVELAttribute*>(a)->GetPackageName(), "");
}

TEST_F(Packages, NewItemReachesEveryUsingEntity) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  TVELEntity* e = AddEntity("E");
  TVELEntity* f = AddEntity("F");
  TVELEntity* unused = AddEntity("Unused");
  std::vector<TVELAttribute*> added;
  std->LinkAttributesToEntity(*e, added);
  std->LinkAttributesToEntity(*f, added);
  // AddAttributesToEntity creates the same columns without a link. This entity is the control:
  // neither the new item nor the longer length may reach it.
  std->AddAttributesToEntity(*unused, added);
  TVELPackageItem* item = std->AddItem();
  item->SetName("Stamp");
  item->SetPropertyValue("DataType", "TIMESTAMP");
  item->NotNull = true;
  item->DefaultValue = "CURRENT_TIMESTAMP";
  // Item changes reach linked columns too.
  std->GetItem(1)->SetPropertyValue("Length", "30");

  Synchronize();
  for (const TVELEntity* entity : {e, f}) {
    ASSERT_EQ(Names(entity), (std::vector<std::string>{"Id", "Code", "Stamp"})) << entity->GetName();
    const TVELAttribute* stamp = Attr(entity, 2);
    EXPECT_EQ(stamp->GetPackageName(), "Std");
    // Item numbers count from 0, so "Id" is 0, "Code" is 1 and the new item is 2.
    EXPECT_EQ(stamp->PackageItem, 2);
    EXPECT_EQ(stamp->DataType->DataType, "TIMESTAMP");
    EXPECT_TRUE(stamp->IsNotNull());
    EXPECT_EQ(stamp->GetDefaultValue(), "CURRENT_TIMESTAMP");
    EXPECT_EQ(Attr(entity, 1)->DataType->GetPhysicalText(), "VARCHAR(30)");
  }
  EXPECT_EQ(Names(unused), (std::vector<std::string>{"Id", "Code"}));
  EXPECT_EQ(Attr(unused, 1)->DataType->GetPhysicalText(), "VARCHAR(20)");
  // Only created attributes are reported; the length change from 20 to 30 is applied without a
  // message.
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{
                                   "New attribute \"Stamp\" created in entity \"E\" for package \"Std\".",
                                   "New attribute \"Stamp\" created in entity \"F\" for package \"Std\".",
                               }));
  EXPECT_TRUE(std->IsUsedByEntity(*e));
  EXPECT_FALSE(std->IsUsedByEntity(*unused));
}

TEST_F(Packages, AttributeOfAnAbsentPackage) {
  packages_->LoadForTarget("full");
  TVELEntity* e = AddEntity("E");
  TVELAttribute* a = e->AddChild<TVELAttribute>(false);
  a->Name = "A";
  // The link is set by hand to a package that was never loaded.
  a->SetPackageName("P");
  a->PackageItem = 0;

  consent_ = false;
  Synchronize();
  // Stops the test before the first message is read from an empty list.
  ASSERT_FALSE(messages_.messages.empty());
  EXPECT_EQ(messages_.messages[0].kind, TVELMessageKind::Warning);
  EXPECT_EQ(messages_.messages[0].text, "Unknown package \"P\" used by attribute \"E.A\"");
  // An unknown package leads to the same question as a removed item, after the warning. With
  // consent refused the attribute stays and is only unlinked.
  EXPECT_EQ(confirmations_, 1);
  EXPECT_EQ(e->Attributes.Count(), 1);
  EXPECT_EQ(a->GetPackageName(), "");
  EXPECT_EQ(a->PackageItem, -1);
}

TEST_F(Packages, SynchronisesOnlyUnderAModel) {
  // Without a model there are no entities to go through, so the call has to return quietly and ask
  // nothing.
  TVELPackages alone(nullptr);
  alone.OnConfirmDelete = [this](TVELObject*, bool&) { ++confirmations_; };
  EXPECT_NO_THROW(alone.SynchronizeModel(nullptr, nullptr));
  EXPECT_EQ(confirmations_, 0);
}

TEST_F(Packages, ItemNamesAndDataTypeMessages) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  TVELPackageItem* code = std->GetItem(1);
  // "ID" clashes with the other item "Id", so uniqueness ignores letter case. An item's own name
  // is not held against it, which lets "Code" pass below.
  EXPECT_EQ(ErrorOf([&] { code->ValidatePropertyValue("ObjectName", "ID"); }),
            "Item name \"ID\" is not unique.");
  EXPECT_EQ(ErrorOf([&] { code->ValidatePropertyValue("ObjectName", ""); }), "Item name may not be empty.");
  EXPECT_NO_THROW(code->ValidatePropertyValue("ObjectName", "Code"));
  EXPECT_EQ(ErrorOf([&] { code->ValidatePropertyValue("Length", "9000"); }),
            "Attribute package: Length for data type \"VARCHAR\" exceeds max length.");

  TMessageCollector collected;
  // Setting the value on the data type stores it without raising; the excessive length is found
  // only when Check runs.
  code->DataType->SetPropertyValue("Length", "9000");
  code->DataType->Check(false, collected.Event());
  ASSERT_FALSE(collected.messages.empty());
  EXPECT_EQ(collected.messages[0].text.rfind("Attribute package: ", 0), 0u);
  // The message names the item as its object, not the data type inside it, so a listener can lead
  // the user to the item.
  EXPECT_EQ(collected.messages[0].object, code);
}

TEST_F(Packages, ItemProperties) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  TVELPackageItem* code = std->GetItem(1);
  EXPECT_EQ(code->GetPropertyValue("DataType"), "VARCHAR");
  EXPECT_EQ(code->GetPropertyValue("Length"), "20");
  // Property names are matched in any letter case, and the flag reads as "No" but accepts "yes" in
  // lower case when it is set.
  EXPECT_EQ(code->GetPropertyValue("notnull"), "No");
  code->SetPropertyValue("NotNull", "yes");
  EXPECT_TRUE(code->NotNull);
  code->SetPropertyValue("DataType", "INTEGER");
  EXPECT_EQ(code->DataType->DataType, "INTEGER");
  // Pos counts from 0, so the second item reports 1.
  EXPECT_EQ(code->GetPropertyValue("Pos"), "1");
  // The packages' own target decides, not the model's.
  EXPECT_EQ(code->GetDataTypes(), packages_->DataTypes.get());
  EXPECT_EQ(code->DataType->GetDataTypes(), packages_->DataTypes.get());
  // The number in a default name does not follow the item count: with "Id" and "Code" present the
  // first free name is still Attribute_1.
  EXPECT_EQ(std->AddItem()->GetName(), "Attribute_1");
  EXPECT_EQ(std->AddItem()->GetName(), "Attribute_2");

  const std::string xml = packages_->GetXML();
  // Here the package name is written as an element, whereas in a package file it is carried by the
  // file name alone.
  EXPECT_EQ(xml.rfind("\r\n<PACKAGE>\r\n<NAME>Std</NAME>\r\n<DBID>full</DBID>", 0), 0u);
  EXPECT_NE(xml.find("<PACKAGEITEM>"), std::string::npos);
}

TEST_F(Packages, ApplyingAnItemKeepsKeyColumnsRequired) {
  packages_->LoadForTarget("full");
  TVELPackage* std = MakeStd();
  TVELEntity* e = AddEntity("E");
  TVELAttribute* key = e->AddChild<TVELAttribute>(true);
  key->SetPrimaryKey(true);
  // "Code" is an optional item, so applying it as it stands would allow nulls in a key column.
  std->GetItem(1)->ApplyToAttribute(*key);
  EXPECT_EQ(key->GetName(), "Code");
  EXPECT_EQ(key->Comment, "short code");
  EXPECT_EQ(key->GetCheckConstraint(), "Code <> ''");
  EXPECT_TRUE(key->IsNotNull()) << "the target keeps key columns not null";
  // Applying an item copies its values but creates no link to the package.
  EXPECT_EQ(key->GetPackageName(), "");
}

// The attribute's side of the link, through the packages its model loaded.
TEST_F(Packages, LinkedAttributeLooksItsItemUpInTheModel) {
  packages_->LoadForTarget("full");
  MakeStd();
  // Std.apk was written after the model chose its target. Setting the target again makes the model
  // read its own package list, which is separate from packages_ and is the one its attributes look
  // into.
  model_->SetTargetDBMS("full");
  ASSERT_EQ(model_->Packages->Packages.Count(), 1);
  TVELEntity* e = AddEntity("E");
  std::vector<TVELAttribute*> added;
  model_->Packages->GetPackage(0)->LinkAttributesToEntity(*e, added);
  // The attributes are returned in item order, so index 1 is "Code".
  TVELAttribute* code = added.at(1);

  struct Case {
    const char* package;
    int32_t item;
    const char* itemName;
  };
  // The package name is matched in any letter case. Item 2 lies past the two items, -1 stands for
  // no item, and an unknown or empty package cannot be resolved; each of these gives empty text
  // instead of an error.
  for (const Case& c : {Case{"Std", 1, "Code"}, Case{"STD", 0, "Id"}, Case{"Std", 2, ""}, Case{"Std", -1, ""},
                        Case{"Gone", 0, ""}, Case{"", 0, ""}}) {
    code->SetPackageName(c.package);
    code->PackageItem = c.item;
    EXPECT_EQ(code->GetPackageItemName(), c.itemName) << c.package << " " << c.item;
  }

  // A resolved link: the package decides all but the comment and the
  // constraint name templates; what the target lacks stays not applicable.
  code->SetPackageName("Std");
  code->PackageItem = 1;
  EXPECT_EQ(code->GetPropertyState("NotNull"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(code->GetPropertyState("DataType"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(code->GetPropertyState("CheckConstraint"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(code->GetPropertyState("Description"), TVELPropertyState::Editable);
  // The link does not make this property read-only by itself: its state still comes from the data
  // type.
  EXPECT_EQ(code->GetPropertyState("Items"), code->DataType->GetPropertyState("Items"));
  EXPECT_NE(code->GetPropertyState("Items"), TVELPropertyState::Editable);
  code->SetPackageName("");
  // The state without a link is taken first as the reference, then compared with the state under
  // the link.
  const TVELPropertyState unlinkedTemplate = code->GetPropertyState("CheckConstraintNameTemplate");
  code->SetPackageName("Std");
  EXPECT_EQ(code->GetPropertyState("CheckConstraintNameTemplate"), unlinkedTemplate);
  EXPECT_EQ(unlinkedTemplate, TVELPropertyState::Editable);
  // A link without an item leaves everything editable, even the key column.
  code->PackageItem = -1;
  EXPECT_EQ(code->GetPropertyState("Key"), TVELPropertyState::Editable);
  EXPECT_EQ(code->GetPropertyState("NotNull"), TVELPropertyState::Editable);
  // A link that does not resolve changes nothing.
  code->SetPackageName("Gone");
  code->PackageItem = 0;
  // An unresolved link leaves NotNull editable. Key does differ from the case above: it is
  // read-only with item 0 and editable with item -1.
  EXPECT_EQ(code->GetPropertyState("Key"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(code->GetPropertyState("NotNull"), TVELPropertyState::Editable);
}
