#pragma once
// A repository for the repository windows' tests: an SQLite file in the
// test's folder, or a scratch database of the live PostgreSQL server, each
// made by the schema script the program ships; a working folder beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "elements/zSettingsList.h"
#include "project/zProject.h"
#include "repository/zRepository.h"
#include "repository/zRepositoryPassword.h"
#include "ui/controls/zSecretHooks.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

class TRepoWindowsDb {
public:
  // SQLite in the folder; the working folder is <folder>/work.
  explicit TRepoWindowsDb(const std::string& folder) {
    SetRepositoryPasswordLimits(MinimumRepositoryPasswordLimits());
    Working = folder + "/work";
    std::filesystem::create_directories(Working);
    const std::string file = folder + "/repository.sqlite3";
    WriteBytes(file, "");
    Settings.SetValue("DBID", "sqlite3");
    Settings.SetValue("DATABASEFILE", file);
    Settings.SetValue("WORKINGFOLDER", Working + "/");
    admin_ = CreateDBConnection("sqlite");
    admin_->Parameters.SetValue("DATABASEFILE", file);
    admin_->Connect();
    admin_->ExecSQL(ReadBytes(SourceDir() + "/data/localrepositoryschema/repository.sql"));
  }
  // A scratch database of the live server.
  TRepoWindowsDb(const std::string& folder, const TPgTestServer& server, const std::string& testName) {
    SetRepositoryPasswordLimits(MinimumRepositoryPasswordLimits());
    Working = folder + "/work";
    std::filesystem::create_directories(Working);
    scratch_ = std::make_unique<TPgScratchDatabase>(server, "repowin_" + testName);
    Settings.SetValue("DBID", "postgresql9");
    Settings.SetValue("HOST", server.Host);
    Settings.SetValue("PORT", server.Port);
    Settings.SetValue("DATABASENAME", scratch_->Name());
    Settings.SetValue("USERNAME", server.User);
    Settings.SetValue("PASSWORD", server.Password);
    Settings.SetValue("WORKINGFOLDER", Working + "/");
    admin_ = CreateDBConnection("postgresql");
    admin_->Parameters.Assign(Settings);
    admin_->Connect();
    admin_->ExecSQL(ReadBytes(SourceDir() + "/data/repositoryschema/postgresql.sql"));
  }
  ~TRepoWindowsDb() {
    if (admin_) admin_->Disconnect();
  }

  // rights as stored: "ADDPRJ=1;UPDPRJ=1".
  void AddUser(const std::string& name, const std::string& password, const std::string& rights,
               const std::string& defaultPermission = "Read and update") {
    Exec("insert into vlzrepo_users(username,userpassword,userrights,defaultpermission) values(:u,:p,:r,:d)",
         {{"u", name}, {"p", EncodeRepositoryPassword(password)}, {"r", rights}, {"d", defaultPermission}});
  }
  void AddPermission(const std::string& fileName, const std::string& user, const std::string& permission) {
    Exec("insert into vlzrepo_permissions(prm_projectfilename,prm_username,permission) values(:f,:u,:p)",
         {{"f", fileName}, {"u", user}, {"p", permission}});
  }
  void Exec(const std::string& sql, const TRepositoryParams& params = {}) { Run(sql, params); }
  // The first column of each row, joined by ",".
  std::string Column(const std::string& sql, const TRepositoryParams& params = {}) {
    auto query = Run(sql, params);
    std::string out;
    for (query->First(); !query->Eof(); query->Next())
      out += (out.empty() ? "" : ",") + query->FieldAsString(query->Fields().front().get());
    return out;
  }
  // A repository object on this database, not connected; logged in when a
  // user is named. It never sleeps.
  std::unique_ptr<TVELRepository> Open(const std::string& user = "", const std::string& password = "") {
    auto repository = std::make_unique<TVELRepository>();
    repository->Settings.Assign(Settings);
    repository->Sleep = [](int) {};
    if (!user.empty()) {
      repository->Connect();
      repository->LogIn(user, password);
      repository->Disconnect();
    }
    return repository;
  }
  // Stores the text as the project's versions 1..count through the engine,
  // as "admin".
  void AddProjectVersions(const std::string& fileName, const std::string& text, int count) {
    auto repository = Open("admin");
    repository->Connect();
    repository->AddProject(fileName, text, "first");
    for (int version = 2; version <= count; ++version)
      repository->CommitProject(fileName, text, "change " + std::to_string(version), version - 1);
    repository->Disconnect();
  }

  TVELSettingsList Settings;
  std::string Working;

private:
  std::unique_ptr<TDBQuery> Run(const std::string& sql, const TRepositoryParams& params) {
    std::unique_ptr<TDBQuery> query = admin_->CreateQuery();
    query->EmptyStringMarker.clear();
    query->GetSQL()->assign({sql});
    for (const auto& [name, value] : params) query->GetParams()->FindParam(name)->SetValue(value);
    query->ExecSQL();
    return query;
  }

  std::unique_ptr<TPgScratchDatabase> scratch_;
  std::unique_ptr<TDBConnection> admin_;
};

// Where a test's repository lives.
enum class TRepoBackend { SQLite, PostgreSQL };

inline const char* RepoBackendText(TRepoBackend backend) {
  return backend == TRepoBackend::SQLite ? "SQLite" : "PostgreSQL";
}
inline void PrintTo(TRepoBackend backend, std::ostream* out) { *out << RepoBackendText(backend); }
inline std::string RepoBackendName(const ::testing::TestParamInfo<TRepoBackend>& info) {
  return RepoBackendText(info.param);
}

// The repository of the running test in the folder: SQLite, or a scratch
// database of the live server named after the test. Without a server the
// test is skipped with the reason, and fails under CI.
inline void MakeRepoWindowsDb(TRepoBackend backend, const std::string& folder, std::unique_ptr<TRepoWindowsDb>& db) {
  if (backend == TRepoBackend::SQLite) {
    db = std::make_unique<TRepoWindowsDb>(folder);
    return;
  }
  TPgTestServer server;
  if (!FindPgTestServer(server)) {
    const char* reason = "no PostgreSQL test server (./test.sh starts one through tests/with-db-servers.sh)";
    if (RunningInCI()) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  db = std::make_unique<TRepoWindowsDb>(folder, server, CurrentTestName());
}

// A project saved as <folder>/<file>, on SQLite, with one entity.
inline std::unique_ptr<TVELProject> SavedRepoTestProject(const std::filesystem::path& file,
                                                         const std::string& name = "Shop") {
  auto project = std::make_unique<TVELProject>();
  project->DataDictionary.SetTargetDBMS("sqlite3");
  project->Diagrams.AddMainDiagram();
  project->SetProjectName(name);
  project->SetFileName(file);
  project->Save();
  return project;
}

// Keeps entries in a map, or refuses every request.
class TMapSecretBackend : public IVELSecretBackend {
public:
  explicit TMapSecretBackend(std::map<std::string, std::string>& map, bool refuse = false)
      : map_(map), refuse_(refuse) {}
  bool Read(const std::string& entry, std::string& value) override {
    if (refuse_) return false;
    const auto found = map_.find(entry);
    value = found == map_.end() ? std::string() : found->second;
    return true;
  }
  bool Write(const std::string& entry, const std::string& value) override {
    if (!refuse_) map_[entry] = value;
    return !refuse_;
  }
  bool Remove(const std::string& entry) override {
    if (!refuse_) map_.erase(entry);
    return !refuse_;
  }

private:
  std::map<std::string, std::string>& map_;
  bool refuse_;
};
