// Package files below a base folder whose name has no Windows-1252 form, and
// package names that are engine text: the name reaches the file system in its
// UTF-8 form, and a file name that has no engine form is refused by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "model/zDataDictionary.h"
#include "model/zPackages.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

class PackagePaths : public ::testing::Test {
protected:
  void SetUp() override {
    AppContext().SetDataRootOverride(FixturesDir() + "/");
    scratch_ = MakeTestTempDir();
    AppContext().PackagesBaseFolder = scratch_ / "пакеты";
    model_ = std::make_unique<TVELDataDictionary>();
    model_->SetTargetDBMS("full");
    packages_ = std::make_unique<TVELPackages>(model_.get());
  }
  void TearDown() override {
    packages_.reset();
    model_.reset();
    AppContext().SetDataRootOverride("");
    AppContext().PackagesBaseFolder.clear();
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  fs::path scratch_;
  std::unique_ptr<TVELDataDictionary> model_;
  std::unique_ptr<TVELPackages> packages_;
};

}  // namespace

TEST_F(PackagePaths, AccentedNameSavesAndLoadsBelowACyrillicBaseFolder) {
  const std::string groesse = "Gr\xF6\xDF" "e";  // Windows-1252 bytes, as the model holds them
  packages_->LoadForTarget("full");
  auto package = std::make_unique<TVELPackage>(packages_.get());
  package->Name = groesse;
  package->AddItem()->SetName("Id");
  TVELPackage* saved = packages_->Packages.Add(std::move(package));
  ASSERT_TRUE(packages_->ForceFolder());
  saved->SaveToFile();
  const fs::path file = scratch_ / "пакеты/full/Größe.apk";
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(saved->FileName, file);

  TVELPackages again(model_.get());
  again.LoadForTarget("full");
  ASSERT_EQ(again.Packages.Count(), 1);
  EXPECT_EQ(again.Packages.GetObject(0)->GetName(), groesse);
  EXPECT_EQ(static_cast<const TVELPackage*>(again.Packages.GetObject(0))->FileName, file);
}

TEST_F(PackagePaths, FileNameWithoutAnEngineFormIsRefusedByName) {
  fs::create_directories(scratch_ / "пакеты/full");
  const fs::path file = scratch_ / "пакеты/full/Пакет.apk";
  std::ofstream(file, std::ios::binary) << "\r\n<DBID>full</DBID>\r\n<PACKAGEITEMS>\r\n</PACKAGEITEMS>\r\n";

  // The target still loads; the one file it cannot name is left out.
  packages_->LoadForTarget("full");
  EXPECT_EQ(packages_->Packages.Count(), 0);
  TVELPackage package(packages_.get());
  package.Name = "Kept";
  const std::string message = ErrorOf([&] { package.LoadFromFile(file); });
  EXPECT_NE(message.find("holds characters outside the Windows-1252 character set"), std::string::npos)
      << message;
  EXPECT_EQ(package.GetName(), "Kept");
}
