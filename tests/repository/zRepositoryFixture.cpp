/*
 * Builds the database behind each repository test and gives the tests two ways into it. SetUp
 * fills Settings and runs the schema script over admin_; Open then copies the same Settings into a
 * new TVELRepository, so both reach one database. Exec, Column and Tables go through RunOnAdmin on
 * admin_, past the repository's own rules, which lets a test prepare rows and inspect results
 * independently. TearDown closes the connection before it lets go of the scratch database.
 */
#include "zRepositoryFixture.h"

#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "elements/zXMLUtils.h"
#include "project/zProject.h"
#include "repository/zRepositoryPassword.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"
#include "zFixedMetricsCanvas.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

std::string RepoBackendName(const ::testing::TestParamInfo<TRepoBackend>& info) {
  return info.param == TRepoBackend::SQLite ? "SQLite" : "PostgreSQL";
}

std::string RepoProjectText(const std::string& name, const std::string& description) {
  // The template is saved and read back once per process; later calls just replace the two values
  // in the kept text. If building it throws, the next call tries again.
  static const std::string saved = [] {
    TFixedScratchCanvasScope metrics;
    const fs::path folder = MakeTestTempDir();
    TVELProject project;
    project.DataDictionary.SetTargetDBMS("sqlite3");
    project.Diagrams.AddMainDiagram();
    project.SetProjectName("Template");
    project.SetProjectDescription("Template description");
    project.SetFileName(folder / "template.vlz");
    project.Save();
    std::string text = ReadBytes(folder / "template.vlz");
    fs::remove_all(folder);
    return text;
  }();
  long long position = 1;
  const std::string named = ReplaceValueInXML("PROJECTNAME", position, saved, name);
  // The second search starts from the beginning again, so it does not depend on which tag comes
  // first in the file.
  position = 1;
  return ReplaceValueInXML("PROJECTDESCRIPTION", position, named, description);
}

void RepositoryTest::SetUp() {
  SetRepositoryPasswordLimits(MinimumRepositoryPasswordLimits());
  Folder = MakeTestTempDir();
  Settings.SetValue("WORKINGFOLDER", Folder + "/");
  // The SQLite case returns before TPgServerTest::SetUp, so it runs without a PostgreSQL server.
  if (GetParam() == TRepoBackend::SQLite) {
    const std::string file = Folder + "/repository.sqlite3";
    // SQLite takes a file of zero length as an empty database, which the schema script below then
    // fills.
    WriteBytes(file, "");
    Settings.SetValue("DBID", "sqlite3");
    Settings.SetValue("DATABASEFILE", file);
    admin_ = CreateDBConnection("sqlite");
    admin_->Parameters.SetValue("DATABASEFILE", file);
    admin_->Connect();
    admin_->ExecSQL(ReadBytes(SourceDir() + "/data/localrepositoryschema/repository.sql"));
    return;
  }
  TPgServerTest::SetUp();
  // Without this check a skipped test would go on to create a scratch database on a server it
  // cannot use.
  if (IsSkipped() || HasFatalFailure()) return;
  scratch_ = std::make_unique<TPgScratchDatabase>(Server, "repo_" + CurrentTestName());
  Settings.SetValue("DBID", "postgresql9");
  Settings.SetValue("HOST", Server.Host);
  Settings.SetValue("PORT", Server.Port);
  Settings.SetValue("DATABASENAME", scratch_->Name());
  Settings.SetValue("USERNAME", Server.User);
  Settings.SetValue("PASSWORD", Server.Password);
  admin_ = CreateDBConnection("postgresql");
  admin_->Parameters.Assign(Settings);
  admin_->Connect();
  admin_->ExecSQL(ReadBytes(SourceDir() + "/data/repositoryschema/postgresql.sql"));
}

void RepositoryTest::TearDown() {
  // admin_ is null when SetUp stopped early. PostgreSQL refuses to drop a database that still has
  // sessions, so the connection goes before scratch_.
  if (admin_) admin_->Disconnect();
  admin_.reset();
  scratch_.reset();
  // With an error code, a folder that cannot be removed does not throw out of TearDown.
  std::error_code ec;
  fs::remove_all(Folder, ec);
}

std::unique_ptr<TVELRepository> RepositoryTest::Open(const std::string& user, const std::string& password) {
  auto repository = std::make_unique<TVELRepository>();
  repository->Settings.Assign(Settings);
  // Clock and Sleep are replaced before Connect, so connecting and logging in already run with the
  // fixed time and without waiting.
  repository->Clock = [] { return TVELDateTime{2024, 5, 6, 7, 8, 9}; };
  repository->Sleep = [](int) {};
  repository->Connect();
  if (!user.empty()) repository->LogIn(user, password);
  return repository;
}

void RepositoryTest::AddUser(const std::string& name, const std::string& password, const std::string& rights,
                             const std::string& defaultPermission) {
  Exec("insert into vlzrepo_users(username,userpassword,userrights,defaultpermission) values(:u,:p,:r,:d)",
       {{"u", name}, {"p", EncodeRepositoryPassword(password)}, {"r", rights}, {"d", defaultPermission}});
}

void RepositoryTest::AddPermission(const std::string& fileName, const std::string& user,
                                   const std::string& permission) {
  Exec("insert into vlzrepo_permissions(prm_projectfilename,prm_username,permission) values(:f,:u,:p)",
       {{"f", fileName}, {"u", user}, {"p", permission}});
}

// Each name in params must occur in the SQL as a :name parameter, since the result of FindParam is
// used unchecked; the text is therefore assigned first. The query belongs to admin_'s connection,
// so callers finish with it before TearDown.
std::unique_ptr<TDBQuery> RepositoryTest::RunOnAdmin(const std::string& sql, const TRepositoryParams& params) {
  std::unique_ptr<TDBQuery> query = admin_->CreateQuery();
  query->EmptyStringMarker.clear();
  query->GetSQL()->assign({sql});
  for (const auto& [name, value] : params) query->GetParams()->FindParam(name)->SetValue(value);
  query->ExecSQL();
  return query;
}

void RepositoryTest::Exec(const std::string& sql, const TRepositoryParams& params) { RunOnAdmin(sql, params); }

std::string RepositoryTest::Column(const std::string& sql, const TRepositoryParams& params) {
  auto query = RunOnAdmin(sql, params);
  std::string out;
  // Rows holding anna and bob give "anna,bob"; no rows give an empty string.
  for (query->First(); !query->Eof(); query->Next())
    out += (out.empty() ? "" : ",") + query->FieldAsString(query->Fields().front().get());
  return out;
}

std::string RepositoryTest::Tables() {
  std::string out;
  for (const char* table : {"vlzrepo_settings", "vlzrepo_users", "vlzrepo_projects", "vlzrepo_projectversions",
                            "vlzrepo_permissions"}) {
    // Without a fixed order the database may return the same rows in another sequence after an
    // update, and two equal snapshots would differ as text.
    auto query = RunOnAdmin(std::string("select * from ") + table + " order by 1, 2", {});
    out += std::string(table) + ":\n";
    for (query->First(); !query->Eof(); query->Next()) {
      for (const auto& field : query->Fields()) out += field->Name + "=" + query->FieldAsString(field.get()) + ";";
      out += "\n";
    }
  }
  return out;
}
