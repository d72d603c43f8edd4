/*
 * Connects to the repository database, logs a user in and works out which projects that user may
 * see. Connect opens the database and loads the settings, adding missing ones, before it compares
 * the schema version that those settings hold. LogIn needs that connection and sets UserName and
 * Rights, which the project queries and the commit command rely on. Statements pass through Run,
 * which refuses writes once LogIn has found the database read-only. Disconnect drops the
 * connection but leaves the user and rights in place.
 */
#include "repository/zRepository.h"


#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "elements/zXMLUtils.h"
#include "model/zNamedObject.h"
#include "repository/zRepositoryPassword.h"
#include "repository/zRepositorySettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

// Key is the text written into stored rights; Name is the readable form. Reading accepts either.
struct TRightText {
  const char* Key;
  const char* Name;
};
// The position in this table is both the enum value and the bit number, so the order must follow
// TVELRepositoryRight. ADDUSR at index 2, for example, belongs to bit 2.
constexpr TRightText kRightTexts[kRepositoryRightCount] = {
    {"NONE", "None"},           {"DEFRIGHTS", "Default user rights"}, {"ADDUSR", "Add user"},
    {"DELUSR", "Delete user"},  {"UPDUSR", "Update user"},            {"ADDPRJ", "Add project"},
    {"DELPRJ", "Delete project"}, {"UPDPRJ", "Update project"},       {"OPENPRJ", "Open project"}};

// These words are also parsed back from database rows. Changing one would make rows that hold the
// old wording read as no access. The order follows the enum values 0 to 2.
constexpr const char* kPermissionNames[] = {"Read and update", "Read", "No access"};

// The repository's schema version this program reads and writes.
constexpr int32_t kRepositoryDatabaseVersion = 1;

// "admin" is the repository's own user, whose password is a setting.
bool IsAdminName(std::string_view userName) { return LowerCase(TrimBlanksAndBreaks(userName)) == "admin"; }

const char* const kInvalidUserNameChars = ";,\"'{}[]+=~!*()|/?><:";

bool HoldsAnyOf(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// The repository's own statements that change a table begin so.
bool IsWriteStatement(const std::vector<std::string>& lines) {
  if (lines.empty()) return false;
  // Only the first line is looked at, and the verb must be followed by a blank there, so a writing
  // statement has to keep its verb and the next word on one line.
  const std::string first = LowerCase(TrimBlanksAndBreaks(lines.front()));
  for (const std::string_view verb : {"insert ", "update ", "delete "})
    if (first.starts_with(verb)) return true;
  return false;
}

}  // namespace

// ---- rights, permissions, texts ------------------------------------------------

std::string RepositoryRightKey(TVELRepositoryRight right) { return kRightTexts[static_cast<int>(right)].Key; }

std::string RepositoryRightName(TVELRepositoryRight right) { return kRightTexts[static_cast<int>(right)].Name; }

// Tries the readable name and the key, ignoring case. Unknown text gives None, which GetUserRights
// then drops, so a key this program does not know grants nothing.
TVELRepositoryRight RightFromText(std::string_view text) {
  for (int i = 0; i < kRepositoryRightCount; ++i)
    if (SameText(text, kRightTexts[i].Name) || SameText(text, kRightTexts[i].Key))
      return static_cast<TVELRepositoryRight>(i);
  return TVELRepositoryRight::None;
}

std::string RepositoryPermissionName(TVELRepositoryPermission permission) {
  return kPermissionNames[static_cast<int>(permission)];
}

TVELRepositoryPermission PermissionFromText(std::string_view text) {
  for (int i = 0; i < 3; ++i)
    if (SameText(text, kPermissionNames[i])) return static_cast<TVELRepositoryPermission>(i);
  // Unknown or empty text falls to the most restrictive permission.
  return TVELRepositoryPermission::NoAccess;
}

// Drops a leading V and the dots and reads what is left as one number: "V1.2.3" becomes 123 and
// "v12" becomes 12. Text that is no number gives -1.
int32_t VersionNumberFromText(std::string_view text) {
  std::string digits(text);
  if (!digits.empty() && (digits[0] == 'V' || digits[0] == 'v')) digits.erase(0, 1);
  std::erase(digits, '.');
  int32_t number = -1;
  return TryStrToInt(digits, number) ? number : -1;
}

// Finds the version by searching the raw bytes for its tags instead of parsing the whole project.
// A file that is missing, unreadable or without a number gives -1, never an exception from
// reading, so one bad file cannot stop the project list.
int32_t ReadLocalRepositoryVersion(const fs::path& fileName) {
  std::error_code ec;
  if (!fs::is_regular_file(fileName, ec)) return -1;
  std::string bytes;
  try {
    bytes = ReadFileBytes(fileName);
  } catch (const std::exception&) {
    return -1;
  }
  static constexpr std::string_view kOpen = "<REPOSITORYVERSIONNUMBER>";
  static constexpr std::string_view kClose = "</REPOSITORYVERSIONNUMBER>";
  const std::size_t open = bytes.find(kOpen);
  const std::size_t close = bytes.find(kClose);
  // The closing tag must start at or after the end of the opening one; otherwise the length
  // computed below would wrap around, being unsigned.
  if (open == std::string::npos || close == std::string::npos || open + kOpen.size() > close) return -1;
  int32_t number = -1;
  return TryStrToInt(TrimBlanksAndBreaks(std::string_view(bytes).substr(open + kOpen.size(), close - open - kOpen.size())),
                     number)
             ? number
             : -1;
}

void ReadProjectNameAndDescription(std::string_view projectText, std::string& name, std::string& description) {
  long long position = 1;
  // The section is cut out first so that elements of the same name elsewhere in the project text
  // are not picked up.
  const std::string common = GetElementFromXML("COMMONSETTINGS", position, projectText, "");
  name = ReadLeafFromXML("PROJECTNAME", common);
  description = ReadLeafFromXML("PROJECTDESCRIPTION", common);
}

// Accepts a bare name only. Both kinds of slash are refused on every platform, because names come
// from the database and may have been written on another system.
bool IsValidProjectFileName(std::string_view fileName) {
  if (fileName.empty() || fileName == "." || fileName == "..") return false;
  // The cast matters for UTF-8: where char is signed, the bytes of a letter such as é are negative
  // and would be taken for control characters.
  for (const char c : fileName)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// ---- the object ----------------------------------------------------------------------

TVELRepository::TVELRepository() = default;

// An exception leaving a destructor would end the program, so a failing disconnect is swallowed.
TVELRepository::~TVELRepository() {
  try {
    Disconnect();
  } catch (const std::exception&) {
    // A destructor cannot report; the connection is gone either way.
  }
}

std::string TVELRepository::NowText() const { return FormatDateTimeText(Clock ? Clock() : NowLocal()); }

std::unique_ptr<TDBQuery> TVELRepository::NewQuery() {
  // Statements need a live connection, so calling a query method before Connect ends here with a
  // clear message.
  if (!Connection) throw EVELError("Not connected to the repository.");
  std::unique_ptr<TDBQuery> query = Connection->CreateQuery();
  if (!query) throw EVELError("The repository's database driver cannot run statements.");
  // Empty texts are written and read as they are.
  query->EmptyStringMarker.clear();
  return query;
}

std::string TVELRepository::ReadOnlyMessage() const {
  return Fmt("The repository database is read-only (%s). Projects can be browsed, fetched and compared, but "
             "nothing in the repository can be changed.",
             ReadOnlyReason);
}

void TVELRepository::Run(TDBQuery& query, const std::vector<std::string>& lines, const TRepositoryParams& params) {
  // Refused before the query is touched, so the user gets the explanation instead of the driver's
  // own error.
  if (IsReadOnly() && IsWriteStatement(lines)) throw EVELError(ReadOnlyMessage());
  query.Close();
  TStringList* sql = query.GetSQL();
  if (sql == nullptr) throw EVELError("The repository's database driver cannot run statements.");
  sql->assign(lines.begin(), lines.end());
  // Parameters are looked up after the SQL text is set, since they belong to that text. A name the
  // statement lacks raises an error, which catches a misspelt parameter before anything runs.
  TDBParams* found = query.GetParams();
  for (const auto& [name, value] : params) {
    TDBParam* param = found ? found->FindParam(name) : nullptr;
    if (param == nullptr) throw EVELError(Fmt("The statement has no parameter \"%s\".", name));
    param->SetValue(value);
  }
  query.ExecSQL();
}

// Runs the work and commits it, or rolls back and passes the error on. A nested call joins the
// transaction already open and leaves commit and rollback to the outermost one, so methods that
// use this can call each other.
void TVELRepository::InTransaction(const std::function<void()>& work) {
  if (inTransaction_) {
    work();
    return;
  }
  Connection->StartTransaction();
  inTransaction_ = true;
  try {
    work();
    Connection->Commit();
  } catch (...) {
    // Cleared before the rollback, so that even when the rollback fails the next call starts a
    // transaction of its own.
    inTransaction_ = false;
    try {
      Connection->Rollback();
    } catch (const std::exception&) {
      // The first failure is the one to report.
    }
    throw;
  }
  inTransaction_ = false;
}

// ---- connection and settings ------------------------------------------------------------

void TVELRepository::Connect() {
  if (!Connection) {
    CheckRepositoryDatabaseFile(Settings);
    const std::string dbid = Settings.GetValue("DBID");
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(GetDriverName(dbid));
    connection->SetDBID(dbid);
    connection->Parameters.Assign(Settings);
    connection->EmptyStringMarker.clear();
    // Kept only once it is fully set up. If an earlier step throws, Connection stays empty and the
    // next Connect starts afresh; later calls reuse the object and load the settings again.
    Connection = std::move(connection);
  }
  Connection->Connect();
  LoadSettings();
  CheckDatabaseVersion();
}

void TVELRepository::Disconnect() {
  if (!Connection) return;
  // The member is emptied first, so the repository counts as disconnected even if the driver
  // throws while closing.
  std::unique_ptr<TDBConnection> connection = std::move(Connection);
  inTransaction_ = false;
  connection->Disconnect();
}

fs::path TVELRepository::GetWorkingFolder() const {
  const std::string folder = TrimBlanksAndBreaks(Settings.GetValue("WORKINGFOLDER"));
  if (folder.empty()) return WithTrailingSlash(GetMyDocumentsFolder());
  return WithTrailingSlash(ToSystemPath(folder));
}

void TVELRepository::LoadSettings() {
  // A pass that had to add a setting is followed by a fresh read. An empty settings table takes
  // two passes: the first writes the three defaults, the second finds them and returns. The limit
  // ends the loop if writes never show up in what is read.
  for (int pass = 0; pass < 10; ++pass) {
    RepositorySettings.Clear();
    auto query = NewQuery();
    Run(*query, {"select * from vlzrepo_settings"}, {});
    for (query->First(); !query->Eof(); query->Next())
      RepositorySettings.SetValue(query->FieldAsStringByName("settingname"),
                                  query->FieldAsStringByName("settingvalue"));
    query->Close();
    bool wrote = false;
    if (TrimBlanksAndBreaks(RepositorySettings.GetValue("databaseversion")).empty()) {
      WriteSetting("databaseversion", std::to_string(kRepositoryDatabaseVersion));
      wrote = true;
    }
    // Tested by presence, not by content, because an empty value is a valid entry here.
    if (RepositorySettings.IndexOf("superuser") < 0) {
      WriteSetting("superuser", "");
      wrote = true;
    }
    if (RepositorySettings.IndexOf("defaultuserrights") < 0) {
      SetDefaultUserRights(kAllRepositoryRights);
      wrote = true;
    }
    if (!wrote) return;
  }
}

void TVELRepository::WriteSetting(std::string_view name, std::string_view value) {
  auto query = NewQuery();
  // Delete and insert together serve both a new and an existing name. The transaction keeps the
  // old row if the insert fails, and the copy in memory changes only after both statements have
  // succeeded.
  InTransaction([&] {
    Run(*query, {"delete from vlzrepo_settings where settingname=:settingname"}, {{"settingname", name}});
    Run(*query, {"insert into vlzrepo_settings(settingname,settingvalue) values(:settingname,:settingvalue)"},
        {{"settingname", name}, {"settingvalue", value}});
  });
  RepositorySettings.SetValue(name, value);
}

void TVELRepository::SetDefaultUserRights(TVELRepositoryRights rights) {
  TStringList pairs;
  // Starts at bit 2 because NONE and DEFRIGHTS have no meaning inside the defaults themselves.
  // Bits 2 and 7 give "ADDUSR=1;UPDPRJ=1", the form GetUserRights splits again.
  for (int bit = 2; bit < kRepositoryRightCount; ++bit)
    if (rights & (1u << bit)) pairs.push_back(std::string(kRightTexts[bit].Key) + "=1");
  WriteSetting("defaultuserrights", JoinStrings(pairs, ";"));
}

void TVELRepository::CheckDatabaseVersion() {
  int32_t version = 0;
  // A version that is not a number counts as 0 and is therefore reported as an older database.
  if (!TryStrToInt(TrimBlanksAndBreaks(RepositorySettings.GetValue("databaseversion")), version)) version = 0;
  if (version == kRepositoryDatabaseVersion) return;
  throw EVELError(std::string("The repository database and the application that connects to the database are not "
                              "compatible. ") +
                  (version > kRepositoryDatabaseVersion
                       ? "The repository database is newer than the application. You must update the application."
                       : "The repository database is older than the application. You must update the repository "
                         "database."));
}

// ---- users ---------------------------------------------------------------------------------

void TVELRepository::LogIn(std::string_view userName, std::string_view password) {
  // Cleared first, so a failed login leaves no rights from the user before.
  Rights = 0;
  if (TrimBlanksAndBreaks(userName).empty()) throw EVELError("User name is required.");
  const std::string stored = GetUserPassword(userName);
  if (!RepositoryPasswordMatches(stored, password)) {
    if (SameText(Settings.GetValue("DBID"), kBuiltinRepositoryId))
      throw EVELError("Invalid user name/password combination. Note that you can always log in with "
                      "\"admin\"/(no password) for the standard repository for evaluation purposes.");
    throw EVELError("Invalid user name/password combination.");
  }
  // A reason left by an earlier login must not outlast it; the update below finds out anew whether
  // this database takes writes.
  ReadOnlyReason.clear();
  auto query = NewQuery();
  try {
    Run(*query, {"update vlzrepo_users set lastlogindate=:lastlogindate where username=:username"},
        {{"lastlogindate", NowText()}, {"username", userName}});
  } catch (const std::exception& e) {
    // The password was checked by reading; a database that refuses this
    // write still serves reading, and the user is told so.
    ReadOnlyReason = TrimBlanksAndBreaks(e.what());
    // Only the first line of the driver's message is kept, since the reason is placed inside a
    // sentence in ReadOnlyMessage.
    if (const std::size_t lineEnd = ReadOnlyReason.find_first_of("\r\n"); lineEnd != std::string::npos)
      ReadOnlyReason = TrimBlanksAndBreaks(ReadOnlyReason.substr(0, lineEnd));
    if (ReadOnlyReason.empty()) ReadOnlyReason = "the database refused a write";
  }
  UserName = std::string(userName);
  Rights = GetUserRights(UserName);
}

void TVELRepository::ValidateUserName(std::string_view userName, std::string_view password) {
  const std::string user = TrimBlanksAndBreaks(userName);
  const std::string secret = TrimBlanksAndBreaks(password);
  if (user.empty()) throw EVELError("User name may not be empty.");
  // Counts characters, not bytes: "Zoë" passes with three characters in four bytes, while "é1"
  // fails with two characters in three bytes.
  if (Utf8Length(user) < 3) throw EVELError("Number of characters of user name may not be less than 3.");
  if (secret.empty()) throw EVELError("Password may not be empty.");
  if (Utf8Length(secret) < 3) throw EVELError("Number of characters of password may not be less than 3.");
  if (HoldsAnyOf(user, kInvalidUserNameChars)) throw EVELError("One or more invalid characters used in user name.");
  if (HoldsAnyOf(secret, kInvalidUserNameChars)) throw EVELError("One or more invalid characters used in password.");
}

void TVELRepository::ChangePassword(std::string_view userName, std::string_view newPassword) {
  ValidateUserName(userName, newPassword);
  // Users and their passwords are managed by the repository's administrator
  // application; here a user changes only the password he logged in with.
  const bool own = IsLoggedIn() && (IsAdminName(userName) ? IsAdminName(UserName)
                                                           : !IsAdminName(UserName) && userName == UserName);
  // The administrator's name is compared without regard to case and outer blanks, other names
  // exactly. Someone logged in as "anna" can therefore not change the password of "Anna".
  if (!own) throw EVELError("You can only change your own password.");
  const std::string stored = EncodeRepositoryPassword(newPassword);
  // The administrator has no row among the users; that password lives in the settings.
  if (IsAdminName(userName)) {
    WriteSetting("superuser", stored);
    return;
  }
  auto query = NewQuery();
  Run(*query, {"update vlzrepo_users set userpassword=:userpassword where username=:username"},
      {{"userpassword", stored}, {"username", userName}});
  // No row changed means the user is no longer in the table, for instance deleted since the login.
  if (query->GetRowsAffected() == 0) throw EVELError(Fmt("Unknown user (\"%s\").", userName));
}

std::string TVELRepository::GetUserPassword(std::string_view userName) {
  auto query = NewQuery();
  if (IsAdminName(userName)) {
    Run(*query, {"select * from vlzrepo_settings where settingname='superuser'"}, {});
    query->First();
    // A missing setting reads as empty text, whereas a missing ordinary user raises an error
    // below.
    return query->Eof() ? std::string() : query->FieldAsStringByName("settingvalue");
  }
  Run(*query, {"select * from vlzrepo_users where username=:username"}, {{"username", userName}});
  query->First();
  if (query->Eof()) throw EVELError(Fmt("Unknown user (\"%s\").", userName));
  return query->FieldAsStringByName("userpassword");
}

// Turns stored text such as "OPENPRJ=1;UPDPRJ=1" into a bit set. The administrator gets all rights
// without a lookup, and a user without a row gets none.
TVELRepositoryRights TVELRepository::GetUserRights(std::string_view userName) {
  if (IsAdminName(userName)) return kAllRepositoryRights;
  auto query = NewQuery();
  Run(*query, {"select userrights from vlzrepo_users where username=:username"}, {{"username", userName}});
  query->First();
  std::string text = query->Eof() ? std::string() : TrimBlanksAndBreaks(query->FieldAsStringByName("userrights"));
  TVELRepositoryRights rights = 0;
  // With this mark the repository's defaults replace the user's own pairs instead of adding to
  // them. Defaults of "ADDUSR=1;UPDPRJ=1" give DefRights, add user and update project.
  if (UpperCase(text).find("DEFRIGHTS=1") != std::string::npos) {
    text = RepositorySettings.GetValue("defaultuserrights");
    rights |= RightBit(TVELRepositoryRight::DefRights);
  }
  TStringList pairs;
  SplitString(text, pairs, ";");
  for (const std::string& pair : pairs) {
    const std::size_t equals = pair.find('=');
    // Only the exact value 1 grants a right; "UPDPRJ=0" or a bare "UPDPRJ" is passed over.
    if (equals == std::string::npos || pair.substr(equals + 1) != "1") continue;
    const TVELRepositoryRight right = RightFromText(std::string_view(pair).substr(0, equals));
    if (right != TVELRepositoryRight::None) rights |= RightBit(right);
  }
  return rights;
}

TVELRepositoryPermission TVELRepository::GetDefaultPermission(std::string_view userName) {
  if (SameText(userName, "admin")) return TVELRepositoryPermission::ReadAndUpdate;
  auto query = NewQuery();
  Run(*query, {"select defaultpermission from vlzrepo_users where username=:username"}, {{"username", userName}});
  query->First();
  // A user without a row gets no access, the same as one whose stored text is not recognised.
  return query->Eof() ? TVELRepositoryPermission::NoAccess
                      : PermissionFromText(query->FieldAsStringByName("defaultpermission"));
}

// ---- project list -----------------------------------------------------------------------------

void TVELRepository::OpenRows(TVELRepositoryRows& list, const std::vector<std::string>& statement,
                              const TRepositoryParams& params) {
  auto query = NewQuery();
  Run(*query, statement, params);
  for (query->First(); !query->Eof(); query->Next()) {
    auto row = std::make_unique<TVELNamedObject>(nullptr);
    // Columns become properties with the prefix "ep_", so projectfilename is read elsewhere as
    // ep_projectfilename. Renaming a column in the database would break those lookups without a
    // compile error.
    for (const auto& field : query->Fields()) row->ExtraProps.SetValue("ep_" + field->Name, query->FieldAsString(field.get()));
    list.push_back(std::move(row));
  }
}

// Lists the projects with the permission of the given user, or of the logged-in one when the name
// is empty. Rows are gathered in a local list and moved over at the end, so a failing query leaves
// the caller's list as it was.
void TVELRepository::GetProjects(TVELRepositoryRows& list, std::string_view userName, bool withLocalStatus,
                                 bool leaveOutNoAccess) {
  const std::string user(userName.empty() ? std::string_view(UserName) : userName);
  TVELRepositoryRows projects;
  OpenRows(projects, {"select * from vlzrepo_projects order by projectname desc"});
  TVELRepositoryRows permissions;
  OpenRows(permissions, {"select * from vlzrepo_permissions where prm_username=:prm_username"},
           {{"prm_username", user}});
  const std::string defaultPermission = RepositoryPermissionName(GetDefaultPermission(user));
  for (auto& project : projects) {
    std::string permission = defaultPermission;
    const std::string fileName = project->ExtraProps.GetValue("ep_projectfilename");
    // A row for this user and project overrides the default permission, and the first match
    // counts.
    for (const auto& row : permissions)
      if (row->ExtraProps.GetValue("ep_prm_projectfilename") == fileName) {
        permission = row->ExtraProps.GetValue("ep_permission");
        break;
      }
    project->ExtraProps.SetValue("ep_permission", permission);
  }
  if (leaveOutNoAccess)
    std::erase_if(projects, [](const std::unique_ptr<TVELNamedObject>& row) {
      // Text that is not recognised also reads as no access, so such projects are left out as
      // well.
      return PermissionFromText(row->ExtraProps.GetValue("ep_permission")) == TVELRepositoryPermission::NoAccess;
    });
  if (withLocalStatus) {
    const fs::path folder = GetWorkingFolder();
    for (auto& project : projects) {
      const std::string fileName = project->ExtraProps.GetValue("ep_projectfilename");
      // A file name that is no bare name is never joined to the folder.
      const bool valid = IsValidProjectFileName(fileName);
      const fs::path localFile = valid ? folder / ToSystemPath(fileName) : fs::path();
      std::error_code ec;
      const bool exists = valid && fs::is_regular_file(localFile, ec);
      const int32_t local = exists ? ReadLocalRepositoryVersion(localFile) : -1;
      // A file without a readable version is shown as 0 but keeps -1 for the comparison below, so
      // it does not pass for a match with a latest version of 0.
      project->ExtraProps.SetValue("ep_localversionnumber", local >= 0 ? std::to_string(local) : "0");
      const int32_t latest = StrToIntOrZero(project->ExtraProps.GetValue("ep_latestversion"));
      std::string status;
      if (!exists) {
        status = "Missing";
      } else {
        bool changed = false;
        try {
          // The mere presence of this tag marks local edits. With local version 7 and latest 9 an
          // edited file shows "Edited (Local and in repository)" and an untouched one "Old"; with
          // 7 and 7 the texts are "Edited (Local)" and empty.
          changed = ReadFileBytes(localFile).find("<REPOSITORYPROJECTCHANGED>") != std::string::npos;
        } catch (const std::exception&) {
          // An unreadable file shows by its version alone.
        }
        if (changed)
          status = local == latest ? "Edited (Local)" : "Edited (Local and in repository)";
        else
          status = local == latest ? "" : "Old";
      }
      project->ExtraProps.SetValue("ep_projectstatus", status);
    }
  }
  for (auto& project : projects) list.push_back(std::move(project));
}

TVELRepositoryPermission TVELRepository::GetProjectPermission(std::string_view fileName) {
  TVELRepositoryRows projects;
  // Builds on the full list so that the rule of project row before default lives in one place.
  // Projects without access are left out, so asking for one ends in the same "not found" error as
  // a name that does not exist.
  GetProjects(projects, UserName, false, true);
  for (const auto& row : projects)
    if (row->ExtraProps.GetValue("ep_projectfilename") == fileName)
      return PermissionFromText(row->ExtraProps.GetValue("ep_permission"));
  throw EVELError(Fmt("Project with file name \"%s\" not found.", fileName));
}
