// Connecting, the repository's own settings, users, rights and passwords.
#include <gtest/gtest.h>

#include "repository/zRepository.h"
#include "repository/zRepositoryPassword.h"
#include "zRepositoryFixture.h"
#include "zTestHelpers.h"

namespace {

class RepositoryAccess : public RepositoryTest {};

// The whole text is compared, so the order of the rights and the separators are part of what the
// first connection must write.
constexpr const char* kAllRights = "ADDUSR=1;DELUSR=1;UPDUSR=1;ADDPRJ=1;DELPRJ=1;UPDPRJ=1;OPENPRJ=1";

// Reads the row straight from the table with a bound name, so a test sees what is stored and not
// what a TVELRepository holds in memory.
std::string SettingOf(RepositoryTest& test, const std::string& name) {
  return test.Column("select settingvalue from vlzrepo_settings where settingname=:n", {{"n", name}});
}

}  // namespace

TEST_P(RepositoryAccess, FirstConnectionWritesTheDefaultsAndAdminNeedsNoPassword) {
  auto repository = Open();
  EXPECT_EQ(SettingOf(*this, "databaseversion"), "1");
  EXPECT_EQ(SettingOf(*this, "superuser"), "");
  // The empty value above says little about whether a row was written at all; the count proves
  // there is exactly one.
  EXPECT_EQ(Column("select count(*) from vlzrepo_settings where settingname='superuser'"), "1");
  EXPECT_EQ(SettingOf(*this, "defaultuserrights"), kAllRights);
  EXPECT_EQ(repository->RepositorySettings.GetValue("defaultuserrights"), kAllRights);

  repository->LogIn("admin", "");
  EXPECT_EQ(repository->UserName, "admin");
  EXPECT_EQ(repository->Rights, kAllRepositoryRights);
  // The refused login happens on a connection that already held all rights. The check after it
  // shows that the failure takes them back, so nobody goes on with the rights of the earlier
  // login.
  EXPECT_EQ(ErrorOf([&] { repository->LogIn("admin", "guess"); }), "Invalid user name/password combination.");
  EXPECT_FALSE(repository->Rights);

  // A second connection finds everything in place and writes nothing.
  const std::string before = Tables();
  Open()->Disconnect();
  EXPECT_EQ(Tables(), before);
}

TEST_P(RepositoryAccess, SchemaVersionMustMatch) {
  const std::string incompatible =
      "The repository database and the application that connects to the database are not compatible. ";
  // A blank version is accepted like the current 1, 2 counts as newer and 0 as older. The text x
  // is no number and is refused with the same message as 0.
  const struct {
    const char* Stored;
    std::string Error;
  } cases[] = {
      {"1", "(no error)"},
      {" ", "(no error)"},
      {"2", incompatible + "The repository database is newer than the application. You must update the application."},
      {"0", incompatible + "The repository database is older than the application. You must update the repository "
                           "database."},
      {"x", incompatible + "The repository database is older than the application. You must update the repository "
                           "database."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    Exec("delete from vlzrepo_settings");
    Exec("insert into vlzrepo_settings(settingname,settingvalue) values('databaseversion',:v)", {{"v", c.Stored}});
    TVELRepository repository;
    repository.Settings.Assign(Settings);
    EXPECT_EQ(ErrorOf([&] { repository.Connect(); }), c.Error);
  }
  // The last case stored x and its connection was refused. The value is still there, so a refused
  // connection does not overwrite the version it found.
  EXPECT_EQ(SettingOf(*this, "databaseversion"), "x");
}

TEST_P(RepositoryAccess, RightsComeFromTheRightsTextOrTheDefaults) {
  auto admin = Open("admin");
  // The defaults are cut down to one right so that taking them is visible: DEFRIGHTS=1;DELPRJ=1
  // must give DefRights plus AddProject, while the DELPRJ named in the user's own text is dropped.
  admin->WriteSetting("defaultuserrights", "ADDPRJ=1");
  const auto bit = [](TVELRepositoryRight right) { return RightBit(right); };
  // A right is found by its short code or its long name in any letter case, but it counts only
  // with the value 1 exactly: "yes" and " 1" grant nothing. Unknown names are passed over without
  // an error.
  const struct {
    const char* Rights;
    TVELRepositoryRights Expected;
  } cases[] = {
      {"DEFRIGHTS=1;DELPRJ=1", static_cast<TVELRepositoryRights>(bit(TVELRepositoryRight::DefRights) |
                                                                 bit(TVELRepositoryRight::AddProject))},
      {"Add project=1", bit(TVELRepositoryRight::AddProject)},
      {"addprj=1;UPDPRJ=1", static_cast<TVELRepositoryRights>(bit(TVELRepositoryRight::AddProject) |
                                                              bit(TVELRepositoryRight::UpdateProject))},
      {"ADDPRJ=yes", 0},
      {"ADDPRJ= 1", 0},
      {"NONE=1;FLY=1", 0},
      {"", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rights);
    // Users pile up in the table while the loop runs, so the counter gives each case a name and
    // password of its own, from user1 to user7.
    const std::string user = "user" + std::to_string(++n);
    AddUser(user, "pw" + std::to_string(n), c.Rights, "Read");
    EXPECT_EQ(admin->GetUserRights(user), c.Expected);
    auto repository = Open(user, "pw" + std::to_string(n));
    EXPECT_EQ(repository->Rights, c.Expected);
  }
  // "admin" in any letter case and with blanks is the repository's own user.
  auto upper = Open("ADMIN ");
  // The name stays as it was typed, trailing blank included; just the comparison with admin
  // ignores case and blanks.
  EXPECT_EQ(upper->UserName, "ADMIN ");
  EXPECT_EQ(upper->Rights, kAllRepositoryRights);
  EXPECT_EQ(upper->GetDefaultPermission("Admin"), TVELRepositoryPermission::ReadAndUpdate);
}

TEST_P(RepositoryAccess, DefaultPermissionsReadAsNamedAndAnythingElseIsNoAccess) {
  AddUser("reader", "pw1", "", "read");
  AddUser("nobody", "pw2", "", "");
  AddUser("writer", "pw3", "", "READ AND UPDATE");
  auto repository = Open("admin");
  EXPECT_EQ(repository->GetDefaultPermission("reader"), TVELRepositoryPermission::Read);
  EXPECT_EQ(repository->GetDefaultPermission("nobody"), TVELRepositoryPermission::NoAccess);
  EXPECT_EQ(repository->GetDefaultPermission("writer"), TVELRepositoryPermission::ReadAndUpdate);
  // The user ghost was never added. An unknown name is answered with NoAccess instead of an error,
  // the same as the empty permission text of nobody.
  EXPECT_EQ(repository->GetDefaultPermission("ghost"), TVELRepositoryPermission::NoAccess);
}

TEST_P(RepositoryAccess, PasswordsAreStoredAsHashesAndChangedOnlyByTheirOwner) {
  AddUser("carol", "first", "", "Read");
  // Searching backwards from position 0 can match at the very start only, so this is a test for
  // the prefix: 0 when it is there, npos otherwise.
  EXPECT_EQ(Column("select userpassword from vlzrepo_users").rfind("$argon2id$", 0), 0u);

  auto carol = Open("carol", "first");
  carol->ChangePassword("carol", "second secret");
  const std::string tables = Tables();
  EXPECT_EQ(tables.find("second secret"), std::string::npos);
  EXPECT_EQ(tables.find("first"), std::string::npos);
  EXPECT_EQ(Column("select userpassword from vlzrepo_users").rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(ErrorOf([&] { Open("carol", "first"); }), "Invalid user name/password combination.");
  EXPECT_NO_THROW(Open("carol", "second secret"));
  EXPECT_EQ(ErrorOf([&] { carol->ChangePassword("admin", "takeover"); }), "You can only change your own password.");

  auto admin = Open("admin");
  EXPECT_EQ(ErrorOf([&] { admin->ChangePassword("carol", "reset"); }), "You can only change your own password.");
  // Another spelling of admin still counts as the user's own name. The hash goes into the
  // superuser setting, not into the users table, which is why the next check reads the setting.
  admin->ChangePassword("Admin", "root pw");
  EXPECT_EQ(SettingOf(*this, "superuser").rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(ErrorOf([&] { Open("admin"); }), "Invalid user name/password combination.");
  EXPECT_NO_THROW(Open("admin", "root pw"));
  EXPECT_EQ(ErrorOf([&] { Open("bob", "x"); }), "Unknown user (\"bob\").");
  EXPECT_EQ(ErrorOf([&] { Open(" ", "x"); }), "User name is required.");
}

TEST_P(RepositoryAccess, LogInRecordsItsTime) {
  AddUser("dave", "pw1", "", "Read");
  Open("dave", "pw1");
  EXPECT_EQ(Column("select lastlogindate from vlzrepo_users"), "2024-05-06 07:08:09");
}

REPOSITORY_BACKENDS(RepositoryAccess);

// ---- rules without a database -------------------------------------------------------------

TEST(RepositoryUserNames, FirstBrokenRuleIsRaised) {
  // Where a row breaks several rules, the name is judged before the password: "ab" with an empty
  // password reports the short name. Blanks alone count as empty, yet a blank inside a password is
  // allowed.
  const struct {
    const char* User;
    const char* Password;
    const char* Error;
  } cases[] = {
      {" ", "secret", "User name may not be empty."},
      {"ab", "", "Number of characters of user name may not be less than 3."},
      {"abc", "  ", "Password may not be empty."},
      {"abc", "ab", "Number of characters of password may not be less than 3."},
      {"a;bc", "secret", "One or more invalid characters used in user name."},
      {"abc", "se(ret", "One or more invalid characters used in password."},
      {"abc", "two words", "(no error)"},
  };
  TVELRepository repository;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.User) + "/" + c.Password);
    EXPECT_EQ(ErrorOf([&] { repository.ValidateUserName(c.User, c.Password); }), c.Error);
  }
}

TEST(RepositoryPasswords, EmptyStoredPasswordAdmitsOnlyTheEmptyOne) {
  // Argon2id is slow by design, and its cost follows these limits. They are lowered before the
  // first password is encoded to keep the hashing below short.
  SetRepositoryPasswordLimits(MinimumRepositoryPasswordLimits());
  EXPECT_TRUE(RepositoryPasswordMatches("", ""));
  EXPECT_FALSE(RepositoryPasswordMatches("", "x"));
  const std::string stored = EncodeRepositoryPassword("abc");
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
  // Two encodings of one password differ, so stored values cannot be compared with each other; a
  // check has to go through RepositoryPasswordMatches.
  EXPECT_NE(EncodeRepositoryPassword("abc"), stored) << "salted";
  EXPECT_TRUE(RepositoryPasswordMatches(stored, "abc"));
  EXPECT_FALSE(RepositoryPasswordMatches(stored, "ABC"));
  EXPECT_FALSE(RepositoryPasswordMatches(stored, ""));
  // A value that is no hash admits nobody, not even by its own text.
  EXPECT_FALSE(RepositoryPasswordMatches("abc", "abc"));
}

TEST(RepositoryTexts, RightsAndPermissionsByName) {
  EXPECT_EQ(RightFromText("add PROJECT"), TVELRepositoryRight::AddProject);
  EXPECT_EQ(RightFromText("updprj"), TVELRepositoryRight::UpdateProject);
  EXPECT_EQ(RightFromText("none"), TVELRepositoryRight::None);
  // An unknown text gives the same result as "none", so a caller cannot tell a misspelt right from
  // no right.
  EXPECT_EQ(RightFromText("fly"), TVELRepositoryRight::None);
  EXPECT_EQ(PermissionFromText("read"), TVELRepositoryPermission::Read);
  EXPECT_EQ(PermissionFromText("read AND update"), TVELRepositoryPermission::ReadAndUpdate);
  EXPECT_EQ(PermissionFromText(""), TVELRepositoryPermission::NoAccess);
  EXPECT_EQ(PermissionFromText("none"), TVELRepositoryPermission::NoAccess);
}
