// Projects in the repository: adding, storing and reading versions, the
// lock, roll back and the deletes. A version is stored by claiming the next
// number on the project row (the update only matches while the row still
// holds the version the caller built on) and inserting it, in one
// transaction: two writers can never both store one number, and a writer
// whose base is stale learns it instead of overwriting the other's work.
#include "repository/zRepository.h"

#include <chrono>
#include <thread>

#include "dbaccess/zDBDrivers.h"
#include "elements/zXMLUtils.h"
#include "model/zNamedObject.h"
#include "repository/zRepositoryArchive.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

constexpr const char* kInsertVersion[] = {
    "insert into vlzrepo_projectversions",
    "(prv_projectfilename,versionnumber,commitdate,prv_username,projectdata,changecomment,varloversionnumber)",
    "values",
    "(:prv_projectfilename,:versionnumber,:commitdate,:prv_username,:projectdata,:changecomment,"
    ":varloversionnumber)"};

constexpr int kLockPolls = 5;
constexpr int kLockPollWait = 500;

std::string VersionNotFound(std::string_view fileName, int32_t versionNumber) {
  return Fmt("Unable to get project (%s) with version number %d.", fileName, versionNumber);
}

// The three repository markers right after every opening PROJECTSETTINGS tag.
std::string InsertRepositoryMarkers(std::string_view text, int32_t versionNumber, std::string_view permission,
                                    std::string_view now) {
  static constexpr std::string_view kTag = "<PROJECTSETTINGS>";
  const std::string markers = std::string(kTag) + "\r\n<REPOSITORYSETTINGS>\r\n<REPOSITORYVERSIONNUMBER>" +
                              std::to_string(versionNumber) + "</REPOSITORYVERSIONNUMBER>\r\n" +
                              "<REPOSITORYPROJECTPERMISSION>" + EscapeXML(permission) +
                              "</REPOSITORYPROJECTPERMISSION>\r\n<REPOSITORYGETLATESTVERSIONDATE>" +
                              std::string(now) + "</REPOSITORYGETLATESTVERSIONDATE>\r\n</REPOSITORYSETTINGS>\r\n";
  std::string out;
  std::size_t from = 0;
  // Found in the text itself, never in an upper-cased copy, whose length may
  // differ before the tag when a name holds a letter such as "ı".
  for (std::size_t found = FindTextFrom(kTag, text, 1); found != 0;
       found = FindTextFrom(kTag, text, static_cast<long long>(from) + 1)) {
    const std::size_t at = found - 1;
    out.append(text.substr(from, at - from));
    out += markers;
    from = at + kTag.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

void TVELRepository::RequireRight(TVELRepositoryRight right, const char* message) const {
  if (!(Rights & RightBit(right))) throw EVELError(message);
}

void TVELRepository::RequireUpdate(std::string_view fileName) {
  RequireRight(TVELRepositoryRight::UpdateProject,
               "Insufficient rights to update a project. Please contact the repository administrator.");
  if (GetProjectPermission(fileName) != TVELRepositoryPermission::ReadAndUpdate)
    throw EVELError(Fmt("No permission to update project \"%s\".", fileName));
}

TVELRepositoryPermission TVELRepository::RequireRead(std::string_view fileName) {
  return GetProjectPermission(fileName);
}

void TVELRepository::ReadProjectRow(std::string_view fileName, std::string& name, std::string& description) {
  auto query = NewQuery();
  Run(*query, {"select * from vlzrepo_projects where projectfilename=:projectfilename"},
      {{"projectfilename", fileName}});
  query->First();
  if (query->Eof()) throw EVELError(Fmt("Project with file name \"%s\" not found.", fileName));
  name = query->FieldAsStringByName("projectname");
  description = query->FieldAsStringByName("projectdescription");
}

void TVELRepository::InsertVersion(std::string_view fileName, int32_t basedOnVersion, const std::string& archive,
                                   std::string_view comment, std::string_view programVersion,
                                   const TRepositoryParams& projectColumns) {
  const std::string now = NowText();
  const int32_t version = basedOnVersion + 1;
  auto query = NewQuery();
  std::vector<std::string> update = {"update vlzrepo_projects", "set lastupdateby=:lastupdateby",
                                     ",lastupdatedate=:lastupdatedate", ",latestversion=:latestversion"};
  TRepositoryParams params = {{"lastupdateby", UserName}, {"lastupdatedate", now}, {"latestversion", version}};
  for (const auto& [column, value] : projectColumns) {
    update.push_back("," + column + "=:" + column);
    params.emplace_back(column, value);
  }
  update.push_back("where projectfilename=:projectfilename and latestversion=:basedonversion");
  params.emplace_back("projectfilename", fileName);
  params.emplace_back("basedonversion", basedOnVersion);
  Run(*query, update, params);
  if (query->GetRowsAffected() != 1)
    throw EVELError(Fmt("Project \"%s\" was changed in the repository in the meantime.", fileName));
  if (StepHook) StepHook("store");
  Run(*query, {std::begin(kInsertVersion), std::end(kInsertVersion)},
      {{"prv_projectfilename", fileName},
       {"versionnumber", version},
       {"commitdate", now},
       {"prv_username", UserName},
       {"projectdata", TDBBytes{archive}},
       {"changecomment", comment},
       {"varloversionnumber", programVersion}});
}

// ---- adding and storing ------------------------------------------------------------------------

void TVELRepository::AddProject(std::string_view fileName, std::string_view projectText, std::string_view comment) {
  RequireRight(TVELRepositoryRight::AddProject,
               "Insufficient rights to add a project. Please contact the repository administrator.");
  if (TrimBlanksAndBreaks(fileName).empty()) throw EVELError("Project file name is required.");
  if (!IsValidProjectFileName(fileName)) throw EVELError(Fmt("Invalid project file name \"%s\".", fileName));
  if (ProjectExists(fileName))
    throw EVELError(Fmt("Cannot add the project to the repository because the project file name \"%s\" is not "
                        "unique.",
                        fileName));
  std::string name, description;
  ReadProjectNameAndDescription(projectText, name, description);
  if (!IsProjectNameUnique(fileName, name))
    throw EVELError(Fmt("Cannot add the project to the repository because the project name \"%s\" is not "
                        "unique. Please change the name.",
                        name));
  auto query = NewQuery();
  InTransaction([&] {
    Run(*query,
        {"insert into vlzrepo_projects", "(projectfilename,projectname,projectdescription,latestversion)", "values",
         "(:projectfilename,:projectname,:projectdescription,:latestversion)"},
        {{"projectfilename", fileName}, {"projectname", name}, {"projectdescription", description},
         {"latestversion", 0}});
    Run(*query,
        {"insert into vlzrepo_permissions", "(prm_projectfilename,prm_username,permission)", "values",
         "(:prm_projectfilename,:prm_username,:permission)"},
        {{"prm_projectfilename", fileName},
         {"prm_username", UserName},
         {"permission", RepositoryPermissionName(TVELRepositoryPermission::ReadAndUpdate)}});
    StoreNewVersion(fileName, projectText, comment, 0);
  });
}

void TVELRepository::StoreNewVersion(std::string_view fileName, std::string_view projectText,
                                     std::string_view comment, int32_t basedOnVersion) {
  std::string name, description;
  ReadProjectNameAndDescription(projectText, name, description);
  if (TrimBlanksAndBreaks(name).empty()) throw EVELError("Project name may not be empty.");
  if (!IsProjectNameUnique(fileName, name)) throw EVELError(Fmt("Project name \"%s\" is not unique.", name));
  const std::string archive = ZipProjectText(RemoveElementsFromXML("REPOSITORYSETTINGS", projectText));
  InTransaction([&] {
    InsertVersion(fileName, basedOnVersion, archive, comment, kRepositoryProgramVersion,
                  {{"projectname", name},
                   {"projectdescription", description},
                   {"varloversionnumber", kRepositoryProgramVersion}});
  });
}

void TVELRepository::CommitProject(std::string_view fileName, std::string_view projectText,
                                   std::string_view comment, int32_t basedOnVersion) {
  RequireUpdate(fileName);
  StoreNewVersion(fileName, projectText, comment, basedOnVersion);
}

void TVELRepository::DeleteProject(std::string_view fileName) {
  RequireRight(TVELRepositoryRight::DeleteProject,
               "Insufficient rights to delete a project. Please contact the repository administrator.");
  if (GetProjectPermission(fileName) != TVELRepositoryPermission::ReadAndUpdate)
    throw EVELError(Fmt("No permission to delete project \"%s\".", fileName));
  auto query = NewQuery();
  InTransaction([&] {
    Run(*query, {"delete from vlzrepo_projects where projectfilename=:projectfilename"},
        {{"projectfilename", fileName}});
    Run(*query, {"delete from vlzrepo_projectversions where prv_projectfilename=:prv_projectfilename"},
        {{"prv_projectfilename", fileName}});
    Run(*query, {"delete from vlzrepo_permissions where prm_projectfilename=:prm_projectfilename"},
        {{"prm_projectfilename", fileName}});
  });
}

bool TVELRepository::ProjectExists(std::string_view fileName) {
  auto query = NewQuery();
  Run(*query, {"select * from vlzrepo_projects where projectfilename=:projectfilename"},
      {{"projectfilename", fileName}});
  query->First();
  return !query->Eof();
}

bool TVELRepository::IsProjectNameUnique(std::string_view fileName, std::string_view projectName) {
  auto query = NewQuery();
  Run(*query,
      {"select * from vlzrepo_projects where projectfilename<>:projectfilenametoignore and "
       "projectname=:projectname"},
      {{"projectfilenametoignore", fileName}, {"projectname", projectName}});
  query->First();
  return query->Eof();
}

int32_t TVELRepository::GetLatestVersionNumber(std::string_view fileName) {
  auto query = NewQuery();
  Run(*query, {"select latestversion from vlzrepo_projects where projectfilename=:projectfilename"},
      {{"projectfilename", fileName}});
  query->First();
  return query->Eof() ? 0 : StrToIntOrZero(query->FieldAsStringByName("latestversion"));
}

// ---- reading versions ------------------------------------------------------------------------

std::unique_ptr<TDBQuery> TVELRepository::OpenVersion(std::string_view fileName, int32_t versionNumber) {
  auto query = NewQuery();
  Run(*query,
      {"select * from vlzrepo_projectversions where prv_projectfilename=:prv_projectfilename and "
       "versionnumber=:versionnumber"},
      {{"prv_projectfilename", fileName}, {"versionnumber", versionNumber}});
  query->First();
  if (query->Eof()) throw EVELError(VersionNotFound(fileName, versionNumber));
  return query;
}

std::string TVELRepository::GetProjectVersion(std::string_view fileName, int32_t versionNumber) {
  const TVELRepositoryPermission permission = RequireRead(fileName);
  auto query = OpenVersion(fileName, versionNumber);
  const std::string storedVersion = query->FieldAsStringByName("varloversionnumber");
  const int32_t stored = VersionNumberFromText(storedVersion);
  if (stored > 0 && VersionNumberFromText(kRepositoryProgramVersion) < stored)
    throw EVELError(Fmt("Unable to get project data from the repository because your version of Varlo for "
                        "Zavuradir (%s) is older than the version (%s) used to save the project data in the "
                        "repository. Please update your version of Varlo for Zavuradir.",
                        kRepositoryProgramVersion, storedVersion));
  const std::string archive = query->FieldAsStringByName("projectdata");
  query->Close();

  std::string name, description;
  ReadProjectRow(fileName, name, description);
  std::string text;
  if (!UnzipProjectText(archive, text))
    throw EVELError(Fmt("The project data of version %d of \"%s\" is not a valid project archive.", versionNumber,
                        fileName));
  text = InsertRepositoryMarkers(RemoveElementsFromXML("REPOSITORYSETTINGS", text), versionNumber,
                                 RepositoryPermissionName(permission), NowText());
  long long position = 1;
  text = ReplaceValueInXML("PROJECTNAME", position, text, name);
  position = 1;
  return ReplaceValueInXML("PROJECTDESCRIPTION", position, text, description);
}

void TVELRepository::GetLatestVersion(std::string_view fileName, int32_t& versionNumber, std::string& projectText) {
  RequireRead(fileName);
  versionNumber = GetLatestVersionNumber(fileName);
  projectText = GetProjectVersion(fileName, versionNumber);
}

void TVELRepository::GetVersions(std::string_view fileName, TVELRepositoryRows& list) {
  RequireRead(fileName);
  OpenRows(list,
           {"select * from vlzrepo_projectversions where prv_projectfilename=:prv_projectfilename order by "
            "versionnumber desc"},
           {{"prv_projectfilename", fileName}});
}

// ---- changing versions -------------------------------------------------------------------------

void TVELRepository::UpdateVersionComment(std::string_view fileName, int32_t versionNumber,
                                          std::string_view comment) {
  RequireRight(TVELRepositoryRight::UpdateProject,
               "Insufficient rights to update a project. Please contact the repository administrator.");
  RequireRead(fileName);
  auto query = NewQuery();
  Run(*query,
      {"update vlzrepo_projectversions set changecomment=:changecomment where "
       "prv_projectfilename=:projectfilename and versionnumber=:versionnumber"},
      {{"changecomment", comment}, {"projectfilename", fileName}, {"versionnumber", versionNumber}});
}

void TVELRepository::DeleteVersion(std::string_view fileName, int32_t versionNumber) {
  // A version deleted is as gone as a deleted project: the right to update
  // alone would let any editor remove the history.
  RequireRight(TVELRepositoryRight::DeleteProject,
               "Insufficient rights to delete a version of a project. Please contact the repository administrator.");
  RequireUpdate(fileName);
  auto query = NewQuery();
  InTransaction([&] {
    if (versionNumber == GetLatestVersionNumber(fileName))
      throw EVELError("You can't delete the selected version because it is the most recent version.");
    Run(*query,
        {"delete from vlzrepo_projectversions where prv_projectfilename=:prv_projectfilename and "
         "versionnumber=:versionnumber"},
        {{"prv_projectfilename", fileName}, {"versionnumber", versionNumber}});
  });
}

void TVELRepository::RollBackToVersion(std::string_view fileName, int32_t versionNumber) {
  RequireUpdate(fileName);
  if (IsLocked(fileName)) throw EVELError("Project is locked. Please wait a minute and try again.");
  Lock(fileName);
  try {
    auto query = OpenVersion(fileName, versionNumber);
    const std::string comment = query->FieldAsStringByName("changecomment");
    const std::string programVersion = query->FieldAsStringByName("varloversionnumber");
    const std::string archive = query->FieldAsStringByName("projectdata");
    query->Close();
    InTransaction(
        [&] { InsertVersion(fileName, GetLatestVersionNumber(fileName), archive, comment, programVersion, {}); });
  } catch (...) {
    try {
      Unlock(fileName);
    } catch (const std::exception&) {
      // The roll back's own failure is the one to report.
    }
    throw;
  }
  Unlock(fileName);
}

// ---- the lock ----------------------------------------------------------------------------------

bool TVELRepository::IsLocked(std::string_view fileName) {
  for (int poll = 0; poll < kLockPolls; ++poll) {
    auto query = NewQuery();
    Run(*query, {"select lockedby from vlzrepo_projects where projectfilename=:projectfilename"},
        {{"projectfilename", fileName}});
    query->First();
    if (query->Eof()) throw EVELError(Fmt("Project with file name \"%s\" not found.", fileName));
    const std::string holder = TrimBlanksAndBreaks(query->FieldAsStringByName("lockedby"));
    if (holder.empty() || SameText(holder, UserName)) return false;
    query.reset();
    if (Sleep)
      Sleep(kLockPollWait);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollWait));
  }
  return true;
}

void TVELRepository::Lock(std::string_view fileName) {
  RequireUpdate(fileName);
  const std::string locked = Fmt("Project \"%s\" is locked. Please try again later.", fileName);
  if (IsLocked(fileName)) throw EVELError(locked);
  if (StepHook) StepHook("lock");
  auto query = NewQuery();
  // Only a free lock, or one already under this name, is taken: of two users
  // at the same moment only one finds the row free.
  Run(*query,
      {"update vlzrepo_projects set lockedby=:lockedby,lockeddate=:lockeddate",
       "where projectfilename=:projectfilename",
       "and (lockedby is null or lockedby='' or lower(lockedby)=lower(:lockedby))"},
      {{"lockedby", UserName}, {"lockeddate", NowText()}, {"projectfilename", fileName}});
  Run(*query, {"select lockedby from vlzrepo_projects where projectfilename=:projectfilename"},
      {{"projectfilename", fileName}});
  query->First();
  if (query->Eof() || !SameText(TrimBlanksAndBreaks(query->FieldAsStringByName("lockedby")), UserName))
    throw EVELError(locked);
}

std::string TVELRepository::LockHolder(std::string_view fileName) {
  RequireRead(fileName);
  auto query = NewQuery();
  Run(*query, {"select lockedby from vlzrepo_projects where projectfilename=:projectfilename"},
      {{"projectfilename", fileName}});
  query->First();
  if (query->Eof()) throw EVELError(Fmt("Project with file name \"%s\" not found.", fileName));
  return TrimBlanksAndBreaks(query->FieldAsStringByName("lockedby"));
}

void TVELRepository::ClearOwnLock(std::string_view fileName) {
  const std::string holder = LockHolder(fileName);
  if (holder.empty()) return;
  if (!SameText(holder, UserName))
    throw EVELError(Fmt("Project \"%s\" is locked by user \"%s\"; only that user or the repository administrator "
                        "can clear the lock.",
                        fileName, holder));
  auto query = NewQuery();
  // Only while the lock is still this user's: another user may have taken
  // it since it was read.
  Run(*query,
      {"update vlzrepo_projects set lockedby='' where projectfilename=:projectfilename",
       "and lower(lockedby)=lower(:lockedby)"},
      {{"projectfilename", fileName}, {"lockedby", UserName}});
}

void TVELRepository::Unlock(std::string_view fileName) {
  auto query = NewQuery();
  Run(*query, {"update vlzrepo_projects set lockedby='' where projectfilename=:projectfilename"},
      {{"projectfilename", fileName}});
}
