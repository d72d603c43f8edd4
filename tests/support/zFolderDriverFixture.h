#pragma once
// A driver whose database is a folder of files (DBISAM, xBase, Paradox): its
// connection on a fresh temporary folder and a fixture target, with every
// line the connection and its generator log kept. The folder goes with the
// fixture.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "generation/zDBRestructure.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

template <class TConnection>
struct TFolderDriverFixture {
  TFixtureTargetsScope Targets;
  std::string Dir = MakeTestTempDir();
  std::string Target;
  std::unique_ptr<TConnection> Connection;
  std::vector<std::pair<TVELMessageKind, std::string>> Log;

  TFolderDriverFixture(const std::string& driver, const std::string& target) : Target(target) {
    auto connection = CreateDBConnection(driver);
    Connection.reset(dynamic_cast<TConnection*>(connection.release()));
    Connection->SetDBID(target);
    Connection->Parameters.SetValue("DatabaseDirectory", Dir + "/");
    auto sink = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      Log.emplace_back(kind, text);
    };
    Connection->OnLog = sink;
    Connection->Restructure->OnLog = sink;
  }
  ~TFolderDriverFixture() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  TFolderDriverFixture(const TFolderDriverFixture&) = delete;
  TFolderDriverFixture& operator=(const TFolderDriverFixture&) = delete;

  std::vector<std::string> Messages(TVELMessageKind wanted) const {
    std::vector<std::string> out;
    for (const auto& [kind, text] : Log)
      if (kind == wanted) out.push_back(text);
    return out;
  }
  std::vector<std::string> Errors() const { return Messages(TVELMessageKind::Error); }
  // Every table of the folder imported into a new model of the target.
  std::unique_ptr<TVELDataDictionary> Import() {
    auto model = NewModel(Target);
    Connection->GetTableNames(Connection->SelectedObjects, false);
    Connection->ReverseEngineer(model.get());
    return model;
  }
  // Every file of the folder with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Dir))
      files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
  }
};
