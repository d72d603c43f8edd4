#pragma once
// The repository tests run each case on two databases: an SQLite file in a
// private temporary folder and a scratch database of the live PostgreSQL
// server, each made by the schema script the program ships for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dbaccess/zDBDrivers.h"
#include "repository/zRepository.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"

enum class TRepoBackend { SQLite, PostgreSQL };

std::string RepoBackendName(const ::testing::TestParamInfo<TRepoBackend>& info);

// A project file text as the program saves it, named and described so; the
// shipped definitions must be in reach (the fixture sees to that).
std::string RepoProjectText(const std::string& name, const std::string& description = "Described");

class RepositoryTest : public TPgServerTest, public ::testing::WithParamInterface<TRepoBackend> {
public:
  void SetUp() override;
  void TearDown() override;

  // A repository object on the test's database, connected; logged in when a
  // user is named. Its clock stands at 2024-05-06 07:08:09 and it never sleeps.
  std::unique_ptr<TVELRepository> Open(const std::string& user = "", const std::string& password = "");
  // A user row; the password is stored as the program stores it.
  void AddUser(const std::string& name, const std::string& password, const std::string& rights,
               const std::string& defaultPermission);
  void AddPermission(const std::string& fileName, const std::string& user, const std::string& permission);
  // Runs a statement on the test's own connection, outside any repository.
  void Exec(const std::string& sql, const TRepositoryParams& params = {});
  // The first column of each row, joined by ",".
  std::string Column(const std::string& sql, const TRepositoryParams& params = {});
  // Every row of every repository table: what a refused call must leave alone.
  std::string Tables();

  TVELSettingsList Settings;
  std::string Folder;

private:
  std::unique_ptr<TDBQuery> RunOnAdmin(const std::string& sql, const TRepositoryParams& params);

  TShippedTargetsScope targets_;
  std::unique_ptr<TPgScratchDatabase> scratch_;
  std::unique_ptr<TDBConnection> admin_;
};

#define REPOSITORY_BACKENDS(fixture)                                                                      \
  INSTANTIATE_TEST_SUITE_P(Backends, fixture,                                                            \
                           ::testing::Values(TRepoBackend::SQLite, TRepoBackend::PostgreSQL), RepoBackendName)
