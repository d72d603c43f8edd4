// A repository whose database refuses writes (a write-protected SQLite file,
// a PostgreSQL database that is read-only for new sessions, as a standby
// server is): the log-in still works and everything reads, and every write
// is refused with one message before it reaches the database.
#include <gtest/gtest.h>

#include <functional>

#include "repository/zRepository.h"
#include "zRepositoryFixture.h"
#include "zTestHelpers.h"
#include "zWriteProtect.h"

namespace {

// Checks how TVELRepository behaves once its database stops taking writes. SetUp stores one
// project in two versions and adds a user, MakeReadOnly turns the database read-only for
// connections opened later, and OpenAs logs in on such a connection. The test reads through that
// repository, tries a list of writes, and compares the tables with a snapshot read over the
// fixture's own connection.
class RepositoryReadOnly : public RepositoryTest {
protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    // A skip or fatal failure in the base SetUp ends just that function, so it has to be asked for
    // here before a repository is opened.
    if (IsSkipped() || HasFatalFailure()) return;
    auto admin = Open("admin");
    admin->AddProject("p.vlz", RepoProjectText("Shop"), "first");
    admin->CommitProject("p.vlz", RepoProjectText("Shop", "Second"), "second", 1);
    AddUser("anna", "pw1", "ADDPRJ=1;DELPRJ=1;UPDPRJ=1", "Read and update");
  }
  // From here on the database refuses the writes of new connections; the
  // test's own connection still writes.
  void MakeReadOnly() {
    if (GetParam() == TRepoBackend::PostgreSQL) {
      Exec("alter database \"" + Settings.GetValue("DATABASENAME") + "\" set default_transaction_read_only = on");
      return;
    }
    ASSERT_TRUE(WriteProtect(Settings.GetValue("DATABASEFILE"))) << "the file stays writable";
  }
  std::unique_ptr<TVELRepository> OpenAs(const std::string& user, const std::string& password) {
    // Lives until Open has returned, so it covers both connecting and logging in.
    TFileChecksAsOrdinaryUser checks;
    return Open(user, password);
  }
};

}  // namespace

TEST_P(RepositoryReadOnly, LogsInForReadingAndRefusesEveryWrite) {
  // The same account can write before the switch, so the read-only state seen later comes from the
  // database and not from anna's rights.
  EXPECT_FALSE(Open("anna", "pw1")->IsReadOnly());
  MakeReadOnly();
  // Gives LockHolder a name to read and ClearOwnLock a lock to refuse. The snapshot comes after
  // this update but before the log-in, so a row changed by logging in would show up too.
  Exec("update vlzrepo_projects set lockedby='anna'");
  const std::string before = Tables();

  auto anna = OpenAs("anna", "pw1");
  ASSERT_TRUE(anna->IsReadOnly());
  EXPECT_EQ(anna->UserName, "anna");
  const std::string refused = anna->ReadOnlyMessage();
  EXPECT_EQ(refused, "The repository database is read-only (" + anna->ReadOnlyReason +
                         "). Projects can be browsed, fetched and compared, but nothing in the repository can be "
                         "changed.");
  EXPECT_EQ(anna->ReadOnlyReason.find('\n'), std::string::npos);

  TVELRepositoryRows projects;
  anna->GetProjects(projects, "", true, true);
  ASSERT_EQ(projects.size(), 1u);
  TVELRepositoryRows versions;
  anna->GetVersions("p.vlz", versions);
  EXPECT_EQ(versions.size(), 2u);
  int32_t latest = 0;
  std::string text;
  anna->GetLatestVersion("p.vlz", latest, text);
  EXPECT_EQ(latest, 2);
  EXPECT_NE(text.find("Second"), std::string::npos);
  // The closing < is part of the search text: without it, version 10 or 12 would match as well.
  EXPECT_NE(anna->GetProjectVersion("p.vlz", 1).find("<REPOSITORYVERSIONNUMBER>1<"), std::string::npos);
  EXPECT_EQ(anna->LockHolder("p.vlz"), "anna");

  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"add", [&] { anna->AddProject("q.vlz", RepoProjectText("Other"), ""); }},
      {"commit", [&] { anna->CommitProject("p.vlz", RepoProjectText("Shop", "Third"), "", 2); }},
      {"delete project", [&] { anna->DeleteProject("p.vlz"); }},
      {"delete version", [&] { anna->DeleteVersion("p.vlz", 1); }},
      {"comment", [&] { anna->UpdateVersionComment("p.vlz", 1, "changed"); }},
      {"roll back", [&] { anna->RollBackToVersion("p.vlz", 1); }},
      {"lock", [&] { anna->Lock("p.vlz"); }},
      {"clear own lock", [&] { anna->ClearOwnLock("p.vlz"); }},
      {"password", [&] { anna->ChangePassword("anna", "pw2"); }},
      {"setting", [&] { anna->WriteSetting("superuser", ""); }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    // The whole text is compared, so an error raised by the database itself would not pass for the
    // refusal.
    EXPECT_EQ(ErrorOf(write), refused);
  }
  EXPECT_EQ(Tables(), before);
}

REPOSITORY_BACKENDS(RepositoryReadOnly);
