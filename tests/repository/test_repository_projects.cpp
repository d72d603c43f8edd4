// Projects in the repository: adding, reading versions back, the version
// history, roll back, deletes, permissions and the local status.
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "elements/zXMLUtils.h"
#include "model/zNamedObject.h"
#include "project/zProject.h"
#include "repository/zRepository.h"
#include "repository/zRepositoryArchive.h"
#include "utils/zFileUtils.h"
#include "zFixedMetricsCanvas.h"
#include "zRepositoryFixture.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

class RepositoryProjects : public RepositoryTest {
protected:
  // admin with project "p.vlz" named "Shop" at version 1.
  std::unique_ptr<TVELRepository> WithProject() {
    auto admin = Open("admin");
    admin->AddProject("p.vlz", RepoProjectText("Shop"), "first");
    return admin;
  }

  std::string ProjectColumn(const std::string& column) {
    return Column("select " + column + " from vlzrepo_projects where projectfilename='p.vlz'");
  }

  std::string StoredArchive(int version) {
    return Column("select projectdata from vlzrepo_projectversions where versionnumber=:v", {{"v", version}});
  }
};

std::string RowValue(const TVELRepositoryRows& rows, std::size_t index, const std::string& key) {
  return index < rows.size() ? rows[index]->ExtraProps.GetValue(key) : "(no row)";
}

std::string Versions(RepositoryTest& test) {
  return test.Column("select versionnumber from vlzrepo_projectversions order by versionnumber");
}

// A second archive entry beside the project.
std::string TwoEntryArchive(const std::string& text) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  zip_source_keep(source);
  zip_file_add(archive, "project.vlz", zip_source_buffer(archive, text.data(), text.size(), 0), 0);
  zip_file_add(archive, "extra.txt", zip_source_buffer(archive, "x", 1, 0), 0);
  zip_close(archive);
  zip_source_open(source);
  zip_source_seek(source, 0, SEEK_END);
  std::string bytes(static_cast<std::size_t>(zip_source_tell(source)), '\0');
  zip_source_seek(source, 0, SEEK_SET);
  zip_source_read(source, bytes.data(), bytes.size());
  zip_source_close(source);
  zip_source_free(source);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace

TEST_P(RepositoryProjects, AddingStoresVersionOneWithoutRepositoryMarkers) {
  auto admin = Open("admin");
  std::string text = RepoProjectText("Shop", "Orders & more");
  const std::size_t settings = text.find("<PROJECTSETTINGS>");
  ASSERT_NE(settings, std::string::npos);
  text.insert(settings + 17, "\r\n<REPOSITORYSETTINGS>\r\n<REPOSITORYVERSIONNUMBER>4</REPOSITORYVERSIONNUMBER>\r\n"
                             "</REPOSITORYSETTINGS>");
  admin->AddProject("p.vlz", text, "first");

  EXPECT_EQ(ProjectColumn("latestversion"), "1");
  EXPECT_EQ(ProjectColumn("projectname"), "Shop");
  EXPECT_EQ(ProjectColumn("projectdescription"), "Orders & more");
  EXPECT_EQ(ProjectColumn("lastupdateby") + " " + ProjectColumn("lastupdatedate"), "admin 2024-05-06 07:08:09");
  EXPECT_EQ(Column("select permission from vlzrepo_permissions where prm_username='admin'"), "Read and update");
  EXPECT_EQ(Column("select changecomment from vlzrepo_projectversions"), "first");
  EXPECT_EQ(Column("select varloversionnumber from vlzrepo_projectversions"), "V10.0.2");
  std::string stored;
  ASSERT_TRUE(UnzipProjectText(StoredArchive(1), stored));
  EXPECT_EQ(stored.find("REPOSITORYSETTINGS"), std::string::npos);
  EXPECT_EQ(stored, RemoveElementsFromXML("REPOSITORYSETTINGS", text));
}

TEST_P(RepositoryProjects, RefusedAddsLeaveEveryTableAsItWas) {
  auto admin = WithProject();
  AddUser("reader", "pw1", "UPDPRJ=1", "Read");
  auto reader = Open("reader", "pw1");
  const std::string before = Tables();
  const struct {
    const char* File;
    std::string Text;
    const char* Error;
  } cases[] = {
      {"p.vlz", RepoProjectText("Other"),
       "Cannot add the project to the repository because the project file name \"p.vlz\" is not unique."},
      {"q.vlz", RepoProjectText("Shop"),
       "Cannot add the project to the repository because the project name \"Shop\" is not unique. Please change "
       "the name."},
      {"q.vlz", RepoProjectText(""), "Project name may not be empty."},
      {"q.vlz", "no project at all", "Project name may not be empty."},
      {" ", RepoProjectText("Q"), "Project file name is required."},
      {"../q.vlz", RepoProjectText("Q"), "Invalid project file name \"../q.vlz\"."},
      {"a\\q.vlz", RepoProjectText("Q"), "Invalid project file name \"a\\q.vlz\"."},
      {"..", RepoProjectText("Q"), "Invalid project file name \"..\"."},
      {"q\tr.vlz", RepoProjectText("Q"), "Invalid project file name \"q\tr.vlz\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(ErrorOf([&] { admin->AddProject(c.File, c.Text, ""); }), c.Error);
    EXPECT_EQ(Tables(), before);
  }
  EXPECT_EQ(ErrorOf([&] { reader->AddProject("q.vlz", RepoProjectText("Q"), ""); }),
            "Insufficient rights to add a project. Please contact the repository administrator.");
  EXPECT_EQ(Tables(), before);
}

TEST_P(RepositoryProjects, FetchedVersionCarriesTheRepositoryMarkersAndNames) {
  TFixedScratchCanvasScope metrics;
  auto admin = WithProject();
  Exec("update vlzrepo_projects set projectname='Store', projectdescription='From the repository'");
  const std::string text = admin->GetProjectVersion("p.vlz", 1);

  const std::string markers =
      "<PROJECTSETTINGS>\r\n<REPOSITORYSETTINGS>\r\n<REPOSITORYVERSIONNUMBER>1</REPOSITORYVERSIONNUMBER>\r\n"
      "<REPOSITORYPROJECTPERMISSION>Read and update</REPOSITORYPROJECTPERMISSION>\r\n"
      "<REPOSITORYGETLATESTVERSIONDATE>2024-05-06 07:08:09</REPOSITORYGETLATESTVERSIONDATE>\r\n"
      "</REPOSITORYSETTINGS>\r\n";
  EXPECT_NE(text.find(markers), std::string::npos);
  EXPECT_EQ(ReadLeafFromXML("PROJECTNAME", text), "Store");
  EXPECT_EQ(ReadLeafFromXML("PROJECTDESCRIPTION", text), "From the repository");

  // The text opens as a project of that repository version.
  WriteBytes(Folder + "/p.vlz", text);
  TVELProject project;
  project.Open(Folder + "/p.vlz");
  EXPECT_EQ(project.GetRepositoryVersionNumber(), 1);
  EXPECT_EQ(project.ProjectName(), "Store");

  int32_t latest = 0;
  std::string latestText;
  admin->GetLatestVersion("p.vlz", latest, latestText);
  EXPECT_EQ(latest, 1);
  EXPECT_EQ(latestText, text);
}

TEST_P(RepositoryProjects, VersionsOfNewerProgramsAndBrokenArchivesAreRefused) {
  auto admin = WithProject();
  const struct {
    const char* Stored;
    const char* Error;
  } cases[] = {
      {"V11.0.0",
       "Unable to get project data from the repository because your version of Varlo for Zavuradir (V10.0.2) is "
       "older than the version (V11.0.0) used to save the project data in the repository. Please update your "
       "version of Varlo for Zavuradir."},
      {"V9.5.1", "(no error)"},
      {"", "(no error)"},
      {"V10.0.2", "(no error)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    Exec("update vlzrepo_projectversions set varloversionnumber=:v", {{"v", c.Stored}});
    EXPECT_EQ(ErrorOf([&] { admin->GetProjectVersion("p.vlz", 1); }), c.Error);
  }
  EXPECT_EQ(ErrorOf([&] { admin->GetProjectVersion("p.vlz", 9); }),
            "Unable to get project (p.vlz) with version number 9.");
  EXPECT_EQ(ErrorOf([&] { admin->GetProjectVersion("q.vlz", 1); }), "Project with file name \"q.vlz\" not found.");

  const std::string invalid = "The project data of version 1 of \"p.vlz\" is not a valid project archive.";
  for (const std::string& archive : {TwoEntryArchive(RepoProjectText("Shop")), std::string("not a zip"), std::string()}) {
    Exec("update vlzrepo_projectversions set projectdata=:d", {{"d", TDBBytes{archive}}});
    EXPECT_EQ(ErrorOf([&] { admin->GetProjectVersion("p.vlz", 1); }), invalid);
  }
}

TEST_P(RepositoryProjects, RollBackDeleteAndTheNextCommitNumberOnwards) {
  auto admin = WithProject();
  for (int version = 2; version <= 7; ++version) {
    admin->Clock = [version] { return TVELDateTime{2024, 5, version, 10, 0, 0}; };
    admin->CommitProject("p.vlz", RepoProjectText("Shop", "v" + std::to_string(version)),
                         "comment " + std::to_string(version), version - 1);
  }
  Exec("update vlzrepo_projectversions set varloversionnumber='V9.5.1' where versionnumber=3");
  AddUser("erin", "pw1", "UPDPRJ=1;DELPRJ=1", "Read and update");
  auto erin = Open("erin", "pw1");

  erin->RollBackToVersion("p.vlz", 3);
  EXPECT_EQ(Versions(*this), "1,2,3,4,5,6,7,8");
  EXPECT_EQ(StoredArchive(8), StoredArchive(3));
  EXPECT_EQ(Column("select changecomment from vlzrepo_projectversions where versionnumber=8"), "comment 3");
  EXPECT_EQ(Column("select varloversionnumber from vlzrepo_projectversions where versionnumber=8"), "V9.5.1");
  EXPECT_EQ(Column("select prv_username from vlzrepo_projectversions where versionnumber=8"), "erin");
  EXPECT_EQ(ProjectColumn("latestversion") + " " + ProjectColumn("lastupdateby"), "8 erin");
  EXPECT_EQ(ProjectColumn("projectdescription"), "v7") << "the row keeps its name and description";
  EXPECT_EQ(ProjectColumn("lockedby"), "");

  erin->DeleteVersion("p.vlz", 5);
  EXPECT_EQ(Versions(*this), "1,2,3,4,6,7,8");
  const std::string before = Tables();
  EXPECT_EQ(ErrorOf([&] { erin->DeleteVersion("p.vlz", 8); }),
            "You can't delete the selected version because it is the most recent version.");
  EXPECT_EQ(ErrorOf([&] { erin->RollBackToVersion("p.vlz", 5); }),
            "Unable to get project (p.vlz) with version number 5.");
  EXPECT_EQ(Tables(), before);

  erin->CommitProject("p.vlz", RepoProjectText("Shop"), "ninth", 8);
  EXPECT_EQ(Versions(*this), "1,2,3,4,6,7,8,9");

  TVELRepositoryRows rows;
  erin->GetVersions("p.vlz", rows);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(RowValue(rows, 0, "ep_versionnumber"), "9");
  EXPECT_EQ(RowValue(rows, 7, "ep_versionnumber"), "1");
  EXPECT_EQ(RowValue(rows, 0, "ep_changecomment"), "ninth");
  EXPECT_EQ(RowValue(rows, 6, "ep_commitdate"), "2024-05-02 10:00:00");
  // A commit built on an older version is refused and stores nothing.
  EXPECT_EQ(ErrorOf([&] { erin->CommitProject("p.vlz", RepoProjectText("Shop"), "stale", 8); }),
            "Project \"p.vlz\" was changed in the repository in the meantime.");
  EXPECT_EQ(Versions(*this), "1,2,3,4,6,7,8,9");

  erin->UpdateVersionComment("p.vlz", 2, "better words");
  EXPECT_EQ(Column("select changecomment from vlzrepo_projectversions where versionnumber=2"), "better words");
}

TEST_P(RepositoryProjects, ReadUsersReadButChangeOnlyComments) {
  auto admin = WithProject();
  AddUser("reader", "pw1", "UPDPRJ=1", "Read");
  AddUser("nobody", "pw2", "UPDPRJ=1", "No access");
  AddUser("norights", "pw3", "", "Read and update");
  AddUser("updater", "pw4", "UPDPRJ=1", "Read and update");
  auto reader = Open("reader", "pw1");
  auto updater = Open("updater", "pw4");
  auto nobody = Open("nobody", "pw2");
  auto norights = Open("norights", "pw3");
  const std::string before = Tables();

  TVELRepositoryRows rows;
  EXPECT_NO_THROW(reader->GetVersions("p.vlz", rows));
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_NO_THROW(reader->GetProjectVersion("p.vlz", 1));
  EXPECT_EQ(reader->GetProjectPermission("p.vlz"), TVELRepositoryPermission::Read);

  const std::string noUpdate = "No permission to update project \"p.vlz\".";
  const std::string noRight = "Insufficient rights to update a project. Please contact the repository administrator.";
  const std::string notFound = "Project with file name \"p.vlz\" not found.";
  const std::string noDelete =
      "Insufficient rights to delete a version of a project. Please contact the repository administrator.";
  const struct {
    const char* What;
    TVELRepository* Who;
    std::function<void(TVELRepository&)> Call;
    std::string Error;
  } cases[] = {
      {"commit", reader.get(), [](TVELRepository& r) { r.CommitProject("p.vlz", RepoProjectText("Shop"), "", 1); },
       noUpdate},
      {"roll back", reader.get(), [](TVELRepository& r) { r.RollBackToVersion("p.vlz", 1); }, noUpdate},
      {"lock", reader.get(), [](TVELRepository& r) { r.Lock("p.vlz"); }, noUpdate},
      {"delete version", reader.get(), [](TVELRepository& r) { r.DeleteVersion("p.vlz", 1); }, noDelete},
      {"delete version with the update right only", updater.get(),
       [](TVELRepository& r) { r.DeleteVersion("p.vlz", 1); }, noDelete},
      {"delete project", reader.get(), [](TVELRepository& r) { r.DeleteProject("p.vlz"); },
       "Insufficient rights to delete a project. Please contact the repository administrator."},
      {"commit without right", norights.get(),
       [](TVELRepository& r) { r.CommitProject("p.vlz", RepoProjectText("Shop"), "", 1); }, noRight},
      {"comment without right", norights.get(), [](TVELRepository& r) { r.UpdateVersionComment("p.vlz", 1, "x"); },
       noRight},
      {"lock without right", norights.get(), [](TVELRepository& r) { r.Lock("p.vlz"); }, noRight},
      {"read versions", nobody.get(),
       [](TVELRepository& r) {
         TVELRepositoryRows list;
         r.GetVersions("p.vlz", list);
       },
       notFound},
      {"read a version", nobody.get(), [](TVELRepository& r) { r.GetProjectVersion("p.vlz", 1); }, notFound},
      {"comment without access", nobody.get(), [](TVELRepository& r) { r.UpdateVersionComment("p.vlz", 1, "x"); },
       notFound},
      {"lock without access", nobody.get(), [](TVELRepository& r) { r.Lock("p.vlz"); }, notFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(ErrorOf([&] { c.Call(*c.Who); }), c.Error);
    EXPECT_EQ(Tables(), before);
  }

  reader->UpdateVersionComment("p.vlz", 1, "seen");
  EXPECT_EQ(Column("select changecomment from vlzrepo_projectversions"), "seen");
  // A permission row wins over the default permission; the first row counts.
  AddPermission("p.vlz", "nobody", "Read");
  AddPermission("p.vlz", "nobody", "Read and update");
  EXPECT_EQ(nobody->GetProjectPermission("p.vlz"), TVELRepositoryPermission::Read);
}

// A commit killed between its lock and its end leaves the lock: its user can
// clear it, nobody else's lock can be cleared that way.
TEST_P(RepositoryProjects, AUserClearsTheirOwnStaleLockOnly) {
  auto admin = WithProject();
  AddUser("erin", "pw1", "UPDPRJ=1", "Read and update");
  auto erin = Open("erin", "pw1");
  Exec("update vlzrepo_projects set lockedby='ERIN'");
  EXPECT_EQ(erin->LockHolder("p.vlz"), "ERIN");
  erin->ClearOwnLock("p.vlz");
  EXPECT_EQ(ProjectColumn("lockedby"), "");
  EXPECT_NO_THROW(erin->ClearOwnLock("p.vlz"));

  Exec("update vlzrepo_projects set lockedby='frank'");
  const std::string before = Tables();
  EXPECT_EQ(ErrorOf([&] { erin->ClearOwnLock("p.vlz"); }),
            "Project \"p.vlz\" is locked by user \"frank\"; only that user or the repository administrator can "
            "clear the lock.");
  EXPECT_EQ(Tables(), before);
}

TEST_P(RepositoryProjects, DeletingAProjectTakesAllItsRows) {
  auto admin = WithProject();
  admin->AddProject("q.vlz", RepoProjectText("Other"), "");
  admin->DeleteProject("p.vlz");
  EXPECT_EQ(Column("select projectfilename from vlzrepo_projects"), "q.vlz");
  EXPECT_EQ(Column("select prv_projectfilename from vlzrepo_projectversions"), "q.vlz");
  EXPECT_EQ(Column("select prm_projectfilename from vlzrepo_permissions"), "q.vlz");
}

TEST_P(RepositoryProjects, ProjectListShowsPermissionsAndTheLocalStatus) {
  auto admin = Open("admin");
  for (const char* file : {"a.vlz", "b.vlz", "c.vlz", "d.vlz", "e.vlz"})
    admin->AddProject(file, RepoProjectText(std::string("Project ") + file), "");
  Exec("update vlzrepo_projects set latestversion=3");
  // A row the administrator's application wrote with a name that is no bare
  // file name is never looked for outside the working folder.
  Exec("update vlzrepo_projects set projectfilename='../e.vlz' where projectfilename='e.vlz'");
  WriteBytes(Folder + "/../e.vlz", "<REPOSITORYVERSIONNUMBER>3</REPOSITORYVERSIONNUMBER>");
  const fs::path outside = fs::path(Folder).parent_path() / "e.vlz";
  WriteBytes(Folder + "/b.vlz", "<REPOSITORYVERSIONNUMBER> 3 </REPOSITORYVERSIONNUMBER>");
  WriteBytes(Folder + "/c.vlz", "<REPOSITORYVERSIONNUMBER>2</REPOSITORYVERSIONNUMBER>");
  WriteBytes(Folder + "/d.vlz",
             "<REPOSITORYPROJECTCHANGED>1</REPOSITORYPROJECTCHANGED><REPOSITORYVERSIONNUMBER>2</REPOSITORYVERSIONNUMBER>");
  WriteBytes(Folder + "/a.vlz", "</REPOSITORYVERSIONNUMBER><REPOSITORYVERSIONNUMBER>3");

  TVELRepositoryRows rows;
  admin->GetProjects(rows, "", true, true);
  ASSERT_EQ(rows.size(), 5u);
  std::string seen;
  for (const auto& row : rows)
    seen += row->ExtraProps.GetValue("ep_projectfilename") + ":" + row->ExtraProps.GetValue("ep_permission") + ":" +
            row->ExtraProps.GetValue("ep_localversionnumber") + ":" + row->ExtraProps.GetValue("ep_projectstatus") +
            "|";
  EXPECT_EQ(seen,
            "../e.vlz:Read and update:0:Missing|d.vlz:Read and update:2:Edited (Local and in repository)|"
            "c.vlz:Read and update:2:Old|b.vlz:Read and update:3:|a.vlz:Read and update:0:Old|");
  fs::remove(outside);

  AddUser("frank", "pw1", "", "No access");
  AddPermission("c.vlz", "frank", "Read");
  rows.clear();
  admin->GetProjects(rows, "frank", false, true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(RowValue(rows, 0, "ep_projectfilename"), "c.vlz");
  rows.clear();
  admin->GetProjects(rows, "frank", false, false);
  EXPECT_EQ(rows.size(), 5u);
}

REPOSITORY_BACKENDS(RepositoryProjects);
