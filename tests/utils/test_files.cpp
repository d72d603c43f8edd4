/*
 * Checks the file, folder and date functions against the real file system, each fixture test in a
 * temporary folder of its own that is removed at the end. Besides results, the tests look at what
 * is left on disk: permissions, the exact bytes, no leftover temporary files, and which working
 * files survive a clean-up. Some tests set environment variables or the shared application
 * context, so they have to put these back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zDateUtils.h"
#include "utils/zFileUtils.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
  void SetUp() override { dir_ = MakeTestTempDir(); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Replaces any content the file had. Binary mode keeps the bytes exactly as given, and the
  // temporary stream is closed when the statement ends, so the file is complete on return.
  void Touch(const std::string& name, const std::string& data = "") const {
    std::ofstream(Path(name), std::ios::binary) << data;
  }
  // Reads the raw bytes, past the line-end handling under test. A missing file gives an empty
  // text, so an empty result does not prove that the file exists.
  static std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::string dir_;
};

}  // namespace

TEST_F(FilesTest, FreeNumberedFileNameTakesTheFirstGap) {
  EXPECT_EQ(GetFreeNumberedFileName(dir_, "Project", ".vlz"), Path("Project1.vlz"));
  Touch("Project1.vlz");
  Touch("Project2.vlz");
  Touch("Project4.vlz");
  // Numbers 1, 2 and 4 are taken, so the gap at 3 is used and not the number after the highest.
  // The folder may be given with or without its closing slash.
  EXPECT_EQ(GetFreeNumberedFileName(dir_ + "/", "Project", ".vlz"), Path("Project3.vlz"));
  // A dangling link occupies its name as well.
  fs::create_symlink(Path("nowhere"), Path("Project3.vlz"));
  // A plain existence test follows the link, finds no target and would offer 3 again. As the link
  // counts as taken and 4 exists, the next free number is 5.
  EXPECT_EQ(GetFreeNumberedFileName(dir_, "Project", ".vlz"), Path("Project5.vlz"));
  // The log files' pattern: name, "_", date, number.
  EXPECT_EQ(GetFreeNumberedFileName(dir_, "CreateDBLog_20240501", ".txt"), Path("CreateDBLog_202405011.txt"));
  EXPECT_FALSE(fs::exists(Path("CreateDBLog_202405011.txt")));  // only a name
}

TEST_F(FilesTest, NumberedFilesAreCreatedExclusivelyAndPrivately) {
  const std::string first = CreateFreeNumberedFile(dir_, "vlzversions", ".vvf");
  // The second call moves on to 2 because the first has already made its file, unlike the function
  // above, which would return the same name twice.
  const std::string second = CreateFreeNumberedFile(dir_, "vlzversions", ".vvf");
  EXPECT_EQ(first, Path("vlzversions1.vvf"));
  EXPECT_EQ(second, Path("vlzversions2.vvf"));
  struct stat st {};
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_THROW(CreateFreeNumberedFile(Path("missing"), "x", ".tmp"), EVELError);
}

// Working files are made and opened in one step; those whose owner was
// killed go at the next start, a live owner's never.
TEST_F(FilesTest, WorkingFilesAreHeldByTheirOwnerAndLeftOnesRemoved) {
  fs::path mine;
  int fd = OpenFreeNumberedFile(dir_, "vlzversions", ".vvf", mine);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(mine, Path("vlzversions1.vvf"));
  // A real second process is needed: SIGKILL ends it without any clean-up code, so its file stays
  // behind while the system lets go of what it held open.
  const pid_t child = ::fork();
  if (child == 0) {
    fs::path name;
    // Takes number 2, as the parent holds 1. The child must end inside this block; otherwise it
    // would go on running the remaining tests as a second copy.
    OpenFreeNumberedFile(dir_, "vlzversions", ".vvf", name);
    ::raise(SIGKILL);
    ::_exit(0);
  }
  // Waiting makes sure that the child is gone, and no longer holds its file, before the clean-up
  // looks at it.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  Touch("vlzversions3.vvf");      // a live owner that has not locked it yet
  Touch("vlzversions-keep.vvf");  // no name of ours
  // Sets the file times two minutes back, so the test need not wait for a file to become old
  // enough to be judged.
  const auto age = [&](const char* name) {
    const utimbuf old{::time(nullptr) - 120, ::time(nullptr) - 120};
    ::utime(Path(name).c_str(), &old);
  };
  // The killed child's file has no owner now but was made a moment ago, so this first pass must
  // leave it.
  RemoveAbandonedWorkingFiles(dir_, "vlzversions", ".vvf");
  EXPECT_TRUE(fs::exists(Path("vlzversions2.vvf"))) << "too young to judge";
  for (const char* name : {"vlzversions1.vvf", "vlzversions2.vvf", "vlzversions-keep.vvf"}) age(name);
  // A file goes only if its name fits, it is old and nobody holds it. Number 1 is old but held by
  // this test, 3 is free but young, and "-keep" has no number; only 2 meets all three conditions.
  RemoveAbandonedWorkingFiles(dir_, "vlzversions", ".vvf");
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_FALSE(fs::exists(Path("vlzversions2.vvf")));
  EXPECT_TRUE(fs::exists(Path("vlzversions3.vvf")));
  EXPECT_TRUE(fs::exists(Path("vlzversions-keep.vvf")));

  // Closing removes the file only while the name still leads to it.
  fs::remove(mine);
  // A new file under the old name, as if another instance had taken the number in the meantime.
  // The descriptor still belongs to the removed file, so closing must see that they differ.
  Touch("vlzversions1.vvf", "another instance's");
  CloseWorkingFile(fd, mine);
  // The descriptor is passed by reference and set to -1, so it cannot be closed a second time by
  // mistake.
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(Bytes(mine), "another instance's");
}

TEST_F(FilesTest, TempFolderIsPrivateAndNotTakenOverByOthers) {
  ScopedEnv tmp("TMPDIR", dir_);
  const std::string expected = dir_ + "/varlo-" + std::to_string(getuid()) + "/";
  const std::string folder = GetTempFolder();
  EXPECT_EQ(folder, expected);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder that had been opened up is closed again.
  chmod(folder.c_str(), 0777);
  // The second call returns the same folder but also has to set its permissions back to 0700, as
  // they were opened up above.
  EXPECT_EQ(GetTempFolder(), expected);
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A link planted under the expected name is never followed.
  fs::remove_all(folder);
  fs::create_directory(Path("elsewhere"));
  // The link's path has no closing slash, because with one it would mean the folder behind the
  // link.
  fs::create_directory_symlink(Path("elsewhere"), dir_ + "/varlo-" + std::to_string(getuid()));
  const std::string fallback = GetTempFolder();
  EXPECT_NE(fallback, expected);
  // rfind with position 0 tests whether the text starts with this prefix: the fallback is still a
  // folder of the program below TMPDIR.
  EXPECT_EQ(fallback.rfind(dir_ + "/varlo-", 0), 0u);
  ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The fallback can be written to, and its path ends with a slash, since the file name is simply
  // appended here.
  EXPECT_EQ(CreateFreeNumberedFile(fallback, "vlzconvert", ".vcf"), fallback + "vlzconvert1.vcf");
}

TEST(FileNames, FolderAndNameParts) {
  struct Case { const char* path; const char* folder; const char* bare; };
  // Only the last dot of the last part starts the extension: "c.tar.gz" leaves "c.tar", and the
  // dot in "/a.b/c" belongs to the folder. The folder part keeps its slash.
  const Case cases[] = {
      {"file.txt", "", "file"},         {"/a/b.txt", "/a/", "b"},
      {"/a.b/c", "/a.b/", "c"},         {"/a/c.tar.gz", "/a/", "c.tar"},
      {"/a/", "/a/", ""},               {"noext", "", "noext"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileNameWithoutExt(c.path), c.bare) << c.path;
  }
  // The documents folder is put in front only when the name has no folder of its own.
  EXPECT_EQ(AddDefaultFolder("model.vlz"), GetMyDocumentsFolder() / "model.vlz");
  EXPECT_EQ(AddDefaultFolder("/d/model.vlz"), "/d/model.vlz");
}

TEST_F(FilesTest, TextFilesEndEveryLineWithCrLf) {
  SaveTextToFile("a\r\nb\r\n", Path("saved.txt"));
  EXPECT_EQ(Bytes(Path("saved.txt")), "a\r\nb\r\n\r\n");  // a second CR LF: an empty last line

  // LF, a lone CR and CR LF each end one line, so "\r\n\r\n" is one empty line and not three. The
  // last line gets an end even though the file has none.
  Touch("mixed.txt", "x\ny\rz\r\n\r\nlast");
  EXPECT_EQ(LoadTextFile(Path("mixed.txt")), "x\r\ny\r\nz\r\n\r\nlast\r\n");
  // A missing file loads as empty text without an exception, whereas copying one throws and must
  // not leave a target behind.
  EXPECT_EQ(LoadTextFile(Path("missing.txt")), "");
  Touch("bytes.txt", "Gr\xF6\xDF" "e\n");  // engine bytes pass unchanged
  EXPECT_EQ(LoadTextFile(Path("bytes.txt")), "Gr\xF6\xDF" "e\r\n");

  CopyTextFile(Path("mixed.txt"), Path("copy.txt"));
  EXPECT_EQ(Bytes(Path("copy.txt")), "x\r\ny\r\nz\r\n\r\nlast\r\n");
  EXPECT_THROW(CopyTextFile(Path("missing.txt"), Path("copy2.txt")), EVELError);
  EXPECT_FALSE(fs::exists(Path("copy2.txt")));

  // A failed save leaves nothing behind, and an existing file is replaced whole.
  EXPECT_THROW(SaveTextToFile("t", Path("no/such/folder.txt")), EVELError);
  SaveTextToFile("new", Path("saved.txt"));
  EXPECT_EQ(Bytes(Path("saved.txt")), "new\r\n");
  CreateEmptyFile(Path("saved.txt"));
  EXPECT_EQ(Bytes(Path("saved.txt")), "");
  // Makes sure that the loop below has at least one entry to look at.
  EXPECT_EQ(fs::directory_iterator(dir_) != fs::directory_iterator(), true);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(FilesTest, FindFilesListsMatchesSortedIgnoringCase) {
  Touch("b.def");
  Touch("A.DEF");
  Touch("c.typ");
  fs::create_directory(Path("d.def"));
  Touch("Дм.def");  // sorted by its letters, after the Latin ones
  std::vector<fs::path> list{"kept"};
  FindFiles(dir_ + "/", "*.def", list);
  // Matches are added behind what the list already holds, and "kept" stays in front. Folders count
  // as matches too: d.def is one.
  EXPECT_EQ(list, (std::vector<fs::path>{"kept", Path("A.DEF"), Path("b.def"), Path("d.def"), Path("Дм.def")}));
  list.clear();
  FindFiles(dir_ + "/", "дМ.*", list);  // letters beyond ASCII fold too, "?" is one character
  EXPECT_EQ(list, (std::vector<fs::path>{Path("Дм.def")}));
  list.clear();
  // "Дм" is four bytes but two characters, so it fits two question marks, while b.def has only one
  // character before the dot.
  FindFiles(dir_ + "/", "??.def", list);
  EXPECT_EQ(list, (std::vector<fs::path>{Path("Дм.def")}));
  list.clear();
  FindFiles(dir_ + "/", "?.*", list);
  // One character before the dot: A.DEF, b.def, c.typ and the folder d.def.
  EXPECT_EQ(list.size(), 4u);
  list.clear();
  FindFiles(dir_, "??.def", list);  // each character that does not fit counts as one
  EXPECT_EQ(list, (std::vector<fs::path>{Path("Дм.def")}));
  list.clear();
  // A folder that does not exist gives an empty list and no exception.
  FindFiles(Path("missing/"), "*", list);
  EXPECT_TRUE(list.empty());
}

TEST(Dates, FixedTextForm) {
  EXPECT_EQ(DateTimeToText(TextToDateTime("2018-03-05 07:08:09")), "2018-03-05 07:08:09");
  EXPECT_EQ(DateTimeToText(EncodeDateTime(999, 1, 2, 3, 4, 5)).substr(0, 10), "0999-01-02");
  EXPECT_EQ(DateTimeToText(TextToDateTime("0999-01-02 03:04:05")), "0999-01-02 03:04:05");
  // Day 0 is 1899-12-30, so noon on 1900-01-01 is 2.5. Before day 0 the fraction is still the time
  // of day but is taken away from the negative day: noon on the 29th is -1 - 0.5 = -1.5.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12), 2.5);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 12), -1.5);  // time counts forward before day zero too
  EXPECT_EQ(DateTimeToText(-1.5), "1899-12-29 12:00:00");
  // Milliseconds are cut off; rounding 59.999 seconds would move the text into the next day.
  EXPECT_EQ(DateTimeToText(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)), "2024-02-29 23:59:59");

  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"", "2000-01-01 00:00:01"},           {"   ", "2000-01-01 00:00:01"},
      {"2018/03/05T07.08.09", "2018-03-05 07:08:09"},  // separators are not checked
      {"2018-xx-yy aa:bb:cc", "2018-01-01 00:00:00"},  // no number: 1 for month and day, else 0
      {"2018-03-05", "2018-03-05 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeToText(TextToDateTime(c.text)), c.expected) << c.text;
  // Numbers that can be read must still form a real date and time. The year has no default, so
  // text in its place throws, unlike text in place of the month or day.
  for (const char* bad : {"2018-02-30 00:00:00", "2018-13-01 00:00:00", "2018-01-01 24:00:00", "xxxx-01-01"})
    EXPECT_THROW(TextToDateTime(bad), EVELConvertError) << bad;
}

TEST_F(FilesTest, ApplicationDataFoldersBelowTheXdgDataFolder) {
  ScopedEnv data("XDG_DATA_HOME", dir_);
  TVELAppContext& app = AppContext();
  // Starts from an empty context, as earlier tests may have left values; the product values have
  // to be set before the folders are made from them.
  app.Clear();
  app.SetApplicationValues();
  EXPECT_EQ(app.AppRegistryKey, "SOFTWARE\\Crovane\\Varlo for Zavuradir V10");
  EXPECT_EQ(GetLocalAppDataFolder(), dir_ + "/");
  CreateApplicationDataFolders();
  const std::string expected = dir_ + "/Crovane/Varlo for Zavuradir/";
  EXPECT_EQ(app.AppProductFolder, "Varlo for Zavuradir");
  EXPECT_EQ(app.AppDataFolder, expected);
  EXPECT_TRUE(fs::is_directory(expected + "temp"));
  EXPECT_TRUE(fs::is_directory(expected + "samples"));
  EXPECT_EQ(GetApplicationDataFolder(), expected);
  fs::remove_all(expected);
  // With the data folder gone, the function does not make it again but falls back to the temporary
  // folder.
  EXPECT_EQ(GetApplicationDataFolder(), GetTempFolder());
  app.Clear();
  EXPECT_TRUE(app.AppRegistryKey.empty());
}

TEST(DataFolders, OneResolverWithOverrides) {
  TVELAppContext& app = AppContext();
  const std::string program = GetApplicationFolder();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '/');
  EXPECT_TRUE(fs::exists(program + "test_utils"));  // the running test program
  {
    // The three sources are tried from the strongest down: the override wins while the variable is
    // still set, the variable wins over the program's own folder, and that folder serves when
    // neither is set.
    ScopedEnv env("VARLO_DATA_DIR", "/env/data");
    EXPECT_EQ(GetDataFolder("definitions"), "/env/data/definitions/");
    app.SetDataRootOverride(FixturesDir());
    EXPECT_EQ(GetDataFolder("sample models"), FixturesDir() + "/sample models/");
    app.SetDataRootOverride("");
  }
  // The shell that started the tests may have set the variable itself, which would hide the last
  // fallback.
  unsetenv("VARLO_DATA_DIR");
  EXPECT_EQ(GetDataFolder("definitions"), program + "definitions/");
}

TEST(ListHelpers, AppendCopyAndFree) {
  int a = 1, b = 2, c = 3;
  std::vector<int*> target{&a};
  // With false, an item already in the target is skipped, and so is one repeated in the source: a
  // and a, b, b, c give a, b, c. With true, a second a is added below.
  AppendListItems(target, std::vector<int*>{&a, &b, &b, &c}, false);
  EXPECT_EQ(target, (std::vector<int*>{&a, &b, &c}));
  AppendListItems(target, std::vector<int*>{&a}, true);
  EXPECT_EQ(target.size(), 4u);
  // Replaces the target's content instead of adding to it. The source comes first here, while
  // AppendListItems takes the target first.
  CopyListItems(std::vector<int*>{&c}, target);
  EXPECT_EQ(target, std::vector<int*>{&c});
  // These must come from new, as freeing deletes each item; the pointers to local variables above
  // must not be passed to it.
  std::vector<int*> owned{new int(1), new int(2)};
  FreeListItems(owned);  // the sanitized run reports a leak if this misses one
  EXPECT_TRUE(owned.empty());
  EXPECT_EQ(IntMax(-3, 2), 2);
  EXPECT_EQ(IntMin(-3, 2), -3);
  EXPECT_FALSE(GetWindowsVersionText().empty());
}
