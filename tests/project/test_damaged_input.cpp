// Files and pasted text from elsewhere: a damaged one is refused with words
// that name it, and leaves both the file and the project as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zFileSizeLimit.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// Puts the file format and the saved form of settings, model, labels and diagrams into one string.
// Tests take it before and after a failed action; equal strings mean that nothing of these parts
// changed.
std::string ProjectText(TVELProject& project) {
  TVELProjectDiagrams diagrams(project.Diagrams);
  return project.FileFormat + "\n" +
         SaveVersionRecord(nullptr, &project.Settings, &project.DataDictionary, &project.Labels, &diagrams);
}

// Turns the outcome of an action into text that can be compared. Only EVELError is caught; an
// exception of another type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVELError& error) {
    return error.what();
  }
  // Differs from every expected message, so an action that wrongly succeeds fails its comparison
  // with a readable reason.
  return "(no error)";
}

// Lists the working files of a conversion. Tests compare the list before and after an open: a file
// that is left behind makes the two differ.
std::vector<fs::path> ConversionFiles() {
  std::vector<fs::path> files;
  FindFiles(GetTempFolder(), "vlzconvert*.vcf", files);
  return files;
}

// Gives each test a folder of its own. A test that moves the data root must set it back to the
// fixtures folder itself, as the tests below do.
class DamagedInputTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets;
  TFixedScratchCanvasScope metrics;
  fs::path folder;

  void SetUp() override {
    folder = fs::path(::testing::TempDir()) / ("damaged_" + CurrentTestName());
    // A run that was broken off may have left files here; they would be found by the checks for
    // missing and left-over files.
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    // Working files of the test's own: other test programs running beside it
    // make and remove theirs in the shared temporary folder.
    temporary_ = std::make_unique<ScopedEnv>("TMPDIR", (folder / "tmp").string());
  }
  void TearDown() override { temporary_.reset(); }

  std::unique_ptr<ScopedEnv> temporary_;

  // Writes the bytes under the test's folder and returns the path. A name may be used again: the
  // loops below replace the same file with each new variant.
  fs::path Write(const std::string& name, std::string_view bytes) {
    const fs::path file = folder / name;
    WriteFileAtomically(file, bytes);
    return file;
  }

  // Makes a project that can open an old format without a user: the conversion question is passed
  // over, and the target asked for is "full".
  static std::unique_ptr<TVELProject> NewOldProject() {
    auto project = std::make_unique<TVELProject>();
    project->OnConversionQuestion = [](TVELProject*, const std::string&) {};
    project->OnAskTargetDbms = [](TVELProject*, std::string& id) { id = "full"; };
    return project;
  }
};

TEST_F(DamagedInputTest, AProjectCutAnywhereAfterItsHeaderIsRefusedAndLeftAsItIs) {
  const std::string whole = ReadFileBytes(SourceDir() + "/data/sample models/online-shop.vlz");
  // The offset just past the end tag of the format number. Each cut keeps this part whole, so the
  // file still tells its format.
  const std::size_t header = whole.find("</FILEFORMATVERSION>") + std::string("</FILEFORMATVERSION>").size();
  // With more than 10 bytes after the header the ten cuts are all different: a rest of 10 bytes
  // gives the offsets 0 to 8 and then 10.
  ASSERT_GT(whole.size(), header + 10);
  {
    // The whole file has to open first. Without this a refusal below could come from the sample
    // itself and not from the cut.
    TVELProject control;
    const fs::path file = Write("online-shop.vlz", whole);
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    control.Open(file);
    EXPECT_GT(control.DataDictionary.Count(), 0);
    AppContext().SetDataRootOverride(FixturesDir() + "/");
  }
  // Ten cuts from just after the header to one byte short of the end (inside
  // the root's end tag), and one just after the VERSION element.
  std::vector<std::size_t> cuts;
  // Multiplying before dividing makes the last cut land exactly one byte before the end. With a
  // header of 100 and a size of 1001 the cuts are 100, 200 and so on up to 1000.
  for (int i = 0; i < 10; ++i) cuts.push_back(header + (whole.size() - 1 - header) * i / 9);
  cuts.push_back(whole.find("</VERSION>") + std::string("</VERSION>").size());
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string bytes = whole.substr(0, cut);
    const fs::path file = Write("online-shop.vlz", bytes);
    // A new project for each cut, so the counts of zero below cannot be blurred by an earlier
    // turn.
    TVELProject project;
    const std::string error = ErrorOf([&] { project.Open(file); });
    // The message names the root when the cut lies before VERSION opens or beyond the start of its
    // end tag, and VERSION for a cut in between. Elements nested deeper inside VERSION are not
    // named.
    const std::string inside = cut > whole.find("</VERSION>") || cut < whole.find("<VERSION>") ? "varlo" : "VERSION";
    EXPECT_EQ(error, "The project file \"online-shop.vlz\" is damaged or incomplete (it ends inside <" + inside + ">).");
    // The refusal has to come before anything is loaded: a half-read model that stayed in the
    // project could later be saved over the file.
    EXPECT_EQ(project.DataDictionary.Count(), 0);
    EXPECT_EQ(project.Diagrams.Count(), 0);
    EXPECT_EQ(project.Versions.Count(), 0);
    EXPECT_EQ(ReadFileBytes(file), bytes);
  }
}

TEST_F(DamagedInputTest, AnOldFormatCutShortIsRefusedBeforeItIsConverted) {
  const std::string whole = ReadFileBytes(FixturesDir() + "/oldformats/items51.vlz");
  // Taken before the first open, to be compared after both cuts.
  const std::vector<fs::path> before = ConversionFiles();
  // The first cut falls 40 bytes from the start of the VERSION tag. The second leaves only "</V"
  // of the root's end tag, so all the data is there and just the closing is broken.
  for (std::size_t cut : {whole.find("<VERSION>") + 40, whole.rfind("</VARLOPROJECT>") + 3}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string bytes = whole.substr(0, cut);
    const fs::path file = Write("items.vlz", bytes);
    auto project = NewOldProject();
    // Only the middle of the message is compared, because the place where the file ends differs
    // between the two cuts.
    EXPECT_NE(ErrorOf([&] { project->Open(file); }).find("\"items.vlz\" is damaged or incomplete"), std::string::npos);
    EXPECT_EQ(project->DataDictionary.Count(), 0);
    EXPECT_EQ(ReadFileBytes(file), bytes);
  }
  // An unchanged list shows that neither cut left a working file behind.
  EXPECT_EQ(ConversionFiles(), before);
}

TEST_F(DamagedInputTest, ADamagedDefinitionFileStopsTheOpenAndIsNamed) {
  const std::string def = ReadFileBytes(SourceDir() + "/data/definitions/sqlite3.def");
  const std::string typ = ReadFileBytes(SourceDir() + "/data/definitions/sqlite3.typ");
  std::string random;
  // Bytes that look random but are the same in each run. The remainder plus one lies between 1 and
  // 251, so no zero byte occurs: i = 0 gives 14 and i = 1 gives 152.
  for (int i = 0; i < 600; ++i) random += static_cast<char>((i * 7919 + 13) % 251 + 1);
  // Name labels the trace and is also the case's folder name, so it must be unique. File is the
  // definition that Bytes replaces. The cuts that add 3 to a found position leave a word half
  // written, such as "tar" of "targettype=".
  const struct {
    const char* Name;
    const char* File;
    std::string Bytes;
  } cases[] = {
      {"empty", "sqlite3.def", ""},
      {"random", "sqlite3.def", random},
      {"cut inside [general]", "sqlite3.def", def.substr(0, def.find("targettype=") + 3)},
      {"cut before [general]", "sqlite3.def", def.substr(0, def.find("[general]"))},
      {"one-line typ", "sqlite3.typ", typ.substr(0, typ.find('\n') + 1)},
      {"typ line without its group", "sqlite3.typ", typ.substr(0, typ.find("Exact Numeric") + 3)},
  };
  const std::string sample = ReadFileBytes(SourceDir() + "/data/sample models/online-shop.vlz");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path root = folder / c.Name;
    fs::create_directories(root / "definitions");
    // The full set of definitions is copied first and one file is overwritten after it. All the
    // others are intact, so the error can only come from the damaged one.
    fs::copy(SourceDir() + "/data/definitions", root / "definitions", fs::copy_options::recursive);
    WriteFileAtomically(root / "definitions" / c.File, c.Bytes);
    AppContext().SetDataRootOverride(root.string() + "/");
    const fs::path file = Write("online-shop.vlz", sample);
    TVELProject project;
    const std::string error = ErrorOf([&] { project.Open(file); });
    // Put back before the checks, so the next case and later tests start from the fixtures again.
    AppContext().SetDataRootOverride(FixturesDir() + "/");
    // A search backwards from position 0 can match only at the very start, so this tests a prefix.
    // The reason after the prefix differs from case to case and is left open.
    EXPECT_EQ(error.rfind(std::string("Database definition file \"") + c.File + "\" is damaged: ", 0), 0u) << error;
    EXPECT_EQ(ReadFileBytes(file), sample);
  }
}

// A cut at a line boundary leaves lines that each read well; only the missing
// last line tells. Cut after any line of the file, the open refuses it and
// the project is not loaded without its views or its columns' types.
TEST_F(DamagedInputTest, ADefinitionCutAtALineBoundaryIsRefusedAndTheProjectLeftAsItIs) {
  AppContext().SetDataRootOverride(SourceDir() + "/data/");
  fs::path file;
  {
    TVELProject project;
    TVELDataDictionary& model = project.DataDictionary;
    model.SetTargetDBMS("mysql8");
    // The view and the typed column are what a half-loaded definition could lose, so the saved
    // project holds both.
    model.AddObject(TVELObjectType::View, true);
    AddTypedAttribute(*AddNamedEntity(model, "customer"), "customer_no", "INTEGER");
    project.Diagrams.AddMainDiagram();
    project.SetFileName(folder / "shop.vlz");
    ASSERT_TRUE(project.Save());
    // The path is kept because the project that wrote the file ends with this block; each open
    // below uses a new one.
    file = project.FileName();
  }
  const std::string saved = ReadFileBytes(file);
  for (const char* name : {"mysql8.def", "mysql8.typ"}) {
    const std::string whole = ReadFileBytes(SourceDir() + "/data/definitions/" + name);
    std::vector<std::size_t> cuts;
    // Collects the offset after each newline except the one that ends the file, since cutting
    // there would cut nothing. For "a\nb\n" the only cut is 2. The loop ends at that last newline,
    // so the file has to end with one.
    for (std::size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1)) cuts.push_back(at + 1);
    // At least 11 cuts keep the five chosen below apart: of 11 they are those at index 0, 5, 8, 9
    // and 10.
    ASSERT_GT(cuts.size(), 10u);
    const fs::path root = folder / name;
    fs::create_directories(root / "definitions");
    fs::copy(SourceDir() + "/data/definitions", root / "definitions", fs::copy_options::recursive);
    AppContext().SetDataRootOverride(root.string() + "/");
    // The first line, the middle, and each of the last lines.
    for (std::size_t cut : {cuts[0], cuts[cuts.size() / 2], cuts[cuts.size() - 3], cuts[cuts.size() - 2],
                            cuts.back()}) {
      SCOPED_TRACE(std::string(name) + " cut after byte " + std::to_string(cut));
      WriteFileAtomically(root / "definitions" / name, whole.substr(0, cut));
      TVELProject project;
      const std::string error = ErrorOf([&] { project.Open(file); });
      EXPECT_EQ(error.rfind(std::string("Database definition file \"") + name + "\" is damaged: ", 0), 0u) << error;
      EXPECT_EQ(ReadFileBytes(file), saved);
    }
    // The counter-check: with the whole definition back in the same folder the same file opens and
    // its view is there. The refusals above were therefore due to the cuts.
    WriteFileAtomically(root / "definitions" / name, whole);
    TVELProject project;
    EXPECT_NO_THROW(project.Open(file));
    TVELObjectRefs views;
    project.DataDictionary.GetViews(views);
    EXPECT_EQ(views.Count(), 1);
  }
  AppContext().SetDataRootOverride(FixturesDir() + "/");
}

// A part cut out of the middle leaves the end line: a definition the program
// wrote whole has a section for every key it reads, and one without them is
// refused as well.
TEST_F(DamagedInputTest, ADefinitionMissingWholeSectionsIsRefused) {
  AppContext().SetDataRootOverride(SourceDir() + "/data/");
  fs::path file;
  {
    TVELProject project;
    project.DataDictionary.SetTargetDBMS("mysql8");
    project.DataDictionary.AddObject(TVELObjectType::View, true);
    project.Diagrams.AddMainDiagram();
    project.SetFileName(folder / "shop.vlz");
    ASSERT_TRUE(project.Save());
    file = project.FileName();
  }
  const std::string whole = ReadFileBytes(SourceDir() + "/data/definitions/mysql8.def");
  // Drops the text from the first mark up to the second and keeps the second. The search for the
  // end starts one past the start, so a mark is never matched with itself. From "[a]x[b]y",
  // removing from "[a]" to "[b]" leaves "[b]y".
  const auto without = [&](const std::string& from, const std::string& to) {
    const std::size_t start = whole.find(from);
    const std::size_t end = whole.find(to, start + 1);
    return whole.substr(0, start) + whole.substr(end);
  };
  // Returns the header of the section that follows the given one, brackets included. In
  // "[a]\n[b]\n" the newline is at 3 and the closing bracket at 6, so three characters from 4 are
  // taken: "[b]".
  const auto sectionAfter = [&](const std::string& section) {
    const std::size_t at = whole.find("\n[", whole.find(section) + 1);
    return whole.substr(at + 1, whole.find(']', at) - at);
  };
  // Reason is the start of the expected explanation. One missing section is named in a full
  // sentence; with many, only the words before the list are compared.
  const struct {
    const char* Name;
    std::string Text;
    std::string Reason;
  } cases[] = {
      {"[supported] cut out", without("[supported]", sectionAfter("[supported]")),
       "its section [supported] is missing: part of the file was cut out or overwritten."},
      {"everything after [general] but the end line", without(sectionAfter("[general]"), "; end of file"),
       "its sections ["},
  };
  const fs::path root = folder / "sections";
  fs::create_directories(root / "definitions");
  fs::copy(SourceDir() + "/data/definitions", root / "definitions", fs::copy_options::recursive);
  AppContext().SetDataRootOverride(root.string() + "/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The end line must still be there. Otherwise the file would be refused as cut short, and the
    // check for missing sections would not be tested.
    ASSERT_NE(c.Text.find("; end of file"), std::string::npos);
    WriteFileAtomically(root / "definitions" / "mysql8.def", c.Text);
    TVELProject project;
    const std::string error = ErrorOf([&] { project.Open(file); });
    EXPECT_EQ(error.rfind("Database definition file \"mysql8.def\" is damaged: " + c.Reason, 0), 0u) << error;
  }
  // The local repository's file is no target and keeps only its own sections.
  WriteFileAtomically(root / "definitions" / "mysql8.def", whole);
  TVELProject project;
  EXPECT_NO_THROW(project.Open(file));
  // Loaded from the same folder as the targets, by its own name and without a project, to show
  // that the demand for all sections is not made of it.
  TVELDatabaseSettings repository;
  repository.DBID = "builtinrepository";
  EXPECT_NO_THROW(repository.LoadDefinition());
  AppContext().SetDataRootOverride(FixturesDir() + "/");
}

TEST_F(DamagedInputTest, AModelIsNotCheckedAgainstADefinitionThatDidNotLoad) {
  // Each of the two files is damaged in turn, because the loss of either one has to count as a
  // failed load.
  for (const char* file : {"full.def", "full.typ"}) {
    SCOPED_TRACE(file);
    TVELProject project;
    project.DataDictionary.SetTargetDBMS("full");
    project.DataDictionary.AddObject(TVELObjectType::View, true);
    auto* entity = static_cast<TVELEntity*>(project.DataDictionary.AddObject(TVELObjectType::Entity, true));
    Attr(entity, "ID");
    // Taken while the definition is still loaded, so the comparison at the end covers the failed
    // reload and the refused check together.
    const std::string before = ProjectText(project);

    const fs::path root = folder / file;
    fs::create_directories(root / "definitions");
    fs::copy(FixturesDir() + "/definitions", root / "definitions", fs::copy_options::recursive);
    WriteFileAtomically(root / "definitions" / file, "");
    AppContext().SetDataRootOverride(root.string() + "/");
    // Choosing the target again makes the model read its definition from the damaged folder. The
    // target's name is the same as before, and still the files are read anew.
    EXPECT_THROW(project.DataDictionary.SetTargetDBMS("full"), EVELError);
    AppContext().SetDataRootOverride(FixturesDir() + "/");
    // The data root already points to good files here, yet the check is refused: the failed load
    // is remembered and is not repeated silently.
    EXPECT_NE(ErrorOf([&] { project.DataDictionary.ValidateForTarget(); }).find("did not load"), std::string::npos);
    EXPECT_EQ(ProjectText(project), before);
  }
}

TEST_F(DamagedInputTest, AConversionThatRaisesLeavesNoWorkingFilesAndNamesACutFile) {
  const std::vector<fs::path> before = ConversionFiles();
  // The upgrade fails after its working file was made: the record names a
  // target that has no definition.
  std::string items = ReadFileBytes(FixturesDir() + "/oldformats/items51.vlz");
  // Replaces the opening tag and the old value and keeps the end tag, so the record reads
  // "<DBID>nosuch</DBID>" and is still well formed. The failure then comes from the missing
  // definition, not from the XML.
  items.replace(items.find("<DBID>"), items.find("</DBID>") - items.find("<DBID>"), "<DBID>nosuch");
  const fs::path file = Write("items.vlz", items);
  EXPECT_NE(ErrorOf([&] { NewOldProject()->Open(file); }).find("nosuch.def"), std::string::npos);
  EXPECT_EQ(ConversionFiles(), before);
  EXPECT_EQ(ReadFileBytes(file), items);

  // A line-format file cut inside a record.
  const std::string shop = ReadFileBytes(FixturesDir() + "/oldformats/shop20.vlz");
  // The heading has 12 characters, so the cut leaves 8 more after it: the entity's section has
  // begun but is not complete.
  const std::string cut = shop.substr(0, shop.find("***ENTITY***") + 20);
  const fs::path shopFile = Write("shop.vlz", cut);
  // The line number that follows in the message is left out of the comparison.
  EXPECT_EQ(ErrorOf([&] { NewOldProject()->Open(shopFile); }).rfind(
                "The project file \"shop.vlz\" is damaged or incomplete (it ends at line ", 0),
            0u);
  EXPECT_EQ(ConversionFiles(), before);
  EXPECT_EQ(ReadFileBytes(shopFile), cut);
}

TEST_F(DamagedInputTest, AFolderOrAMissingFileGivenAsAProjectIsNamed) {
  // One project takes all three refusals in a row, so a failed open must not hinder the next.
  TVELProject project;
  EXPECT_EQ(ErrorOf([&] { project.Open(folder); }), Fmt("\"%s\" is a folder, not a project file.", folder));
  const fs::path missing = folder / "none.vlz";
  EXPECT_EQ(ErrorOf([&] { project.Open(missing); }), Fmt("The project file \"%s\" does not exist.", missing));
  // This file exists and can be read; only its content tells that it is no project.
  const fs::path other = Write("notes.vlz", "just some notes\r\n");
  EXPECT_EQ(ErrorOf([&] { project.Open(other); }),
            Fmt("The file \"%s\" is not a project file (its format is not known).", other));
}

TEST_F(DamagedInputTest, ASaveThatFailsLeavesTheProjectAsItWas) {
  TVELProject project;
  project.DataDictionary.SetTargetDBMS("full");
  project.Diagrams.AddMainDiagram();
  project.AddObjectToDiagram(TVELObjectType::Entity, project.Diagrams.GetMainDiagram(), 10, 10, -1, -1);
  // This number, the date and the format are values that a save may move on; a saved file has
  // format 60, not 51. Set to old values, they would show a save that changed them before it
  // failed.
  project.Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "3");
  project.SetModified("2001-02-03");
  project.FileFormat = "51";
  // A file where its folder should be: the save cannot even start its file.
  Write("blocker", "x");
  project.SetFileName(folder / "blocker" / "Model.vlz");
  // Taken after the file name is set, so that only the save itself lies between the two texts.
  const std::string before = ProjectText(project);
  EXPECT_NE(ErrorOf([&] { project.Save(); }).find("Model.vlz"), std::string::npos);
  EXPECT_EQ(ProjectText(project), before);

  // A failure in the middle of writing: the folder gives no room for the
  // file's last bytes.
  project.SetFileName(folder / "Model.vlz");
  const std::string archived = ProjectText(project);
  {
    // The limit holds to the end of this block only; the checks after it run without it.
    TFileSizeLimit full(256);
    EXPECT_NE(ErrorOf([&] { project.Save(); }).find("Model.vlz"), std::string::npos);
  }
  EXPECT_EQ(ProjectText(project), archived);
  // A failed write must not leave a partial file under the project's name, where a later open
  // would find it.
  EXPECT_FALSE(fs::exists(folder / "Model.vlz"));
}

TEST_F(DamagedInputTest, APastedConnectionMustJoinTablesOfTheTextOrTheModel) {
  TVELProject project;
  project.DataDictionary.SetTargetDBMS("full");
  TVELDiagram* main = project.Diagrams.AddMainDiagram();
  const std::string empty = ProjectText(project);
  // Ends that are the connection itself, missing, unknown, not numbers, or
  // an object of another kind.
  for (const std::string text : {
           // The first text has no parent end and the second names 1 at both ends, though it holds
           // no table. The third has a parent that is no number. In the last, object 5 does exist
           // but is a text area.
           std::string("<REL><NAME>r</NAME><CHILDOBJECTID>2</CHILDOBJECTID></REL>"),
           std::string("<REL><NAME>r</NAME><PARENTOBJECTID>1</PARENTOBJECTID><CHILDOBJECTID>1</CHILDOBJECTID></REL>"),
           std::string("<REL><NAME>r</NAME><PARENTOBJECTID>x</PARENTOBJECTID><CHILDOBJECTID>7</CHILDOBJECTID></REL>"),
           std::string("<TEXTAR><NAME>t</NAME><ID>5</ID></TEXTAR>"
                       "<SUBCATEGORYCONNECTION><NAME>s</NAME><PARENTOBJECTID>5</PARENTOBJECTID>"
                       "<CHILDOBJECTID>5</CHILDOBJECTID></SUBCATEGORYCONNECTION>"),
       }) {
    SCOPED_TRACE(text);
    EXPECT_NE(ErrorOf([&] { project.PasteFromText(text, main, true); }).find("was not inserted"), std::string::npos);
    // The refusal covers the whole text: the text area of the last case, valid by itself, must not
    // stay behind either.
    EXPECT_EQ(ProjectText(project), empty);
  }

  // Ends the text itself holds, and ends the model holds.
  project.PasteFromText("<ENT><NAME>A</NAME><ID>4</ID></ENT><ENT><NAME>B</NAME><ID>9</ID></ENT>"
                        "<REL><NAME>r</NAME><ID>11</ID><PARENTOBJECTID>4</PARENTOBJECTID>"
                        "<CHILDOBJECTID>9</CHILDOBJECTID></REL>",
                        main, true);
  TVELObjectRefs relationships;
  project.DataDictionary.GetRelationships(relationships);
  ASSERT_EQ(relationships.Count(), 1);
  auto* pasted = static_cast<TVELRelationship*>(relationships.GetObject(0));
  // The next text holds only a connection, so its ends must be found in the model. They are read
  // from the pasted relationship, since the model's identifiers need not be the 4 and 9 of the
  // text.
  const std::string rel = "<REL><NAME>r2</NAME><PARENTOBJECTID>" + std::to_string(pasted->ParentObjectID) +
                          "</PARENTOBJECTID><CHILDOBJECTID>" + std::to_string(pasted->ChildObjectID) +
                          "</CHILDOBJECTID></REL>";
  project.PasteFromText(rel, main, true);
  relationships.Clear();
  project.DataDictionary.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 2);
}

// Links that point at the object itself or at nothing: the paste is taken or
// refused, and the program goes on.
TEST_F(DamagedInputTest, PastedObjectsWhoseLinksPointNowhereDoNotCrash) {
  for (const std::string text : {
           // In the first text the column shares its entity's identifier and names it as its
           // domain and sequence as well. The second points at itself. The last two are shapes
           // whose objects the text does not hold.
           std::string("<ENT><NAME>E</NAME><ID>3</ID><ATTRIBUTES><ATTR><NAME>a</NAME><ID>3</ID>"
                       "<DOMAINID>3</DOMAINID><SEQUENCEID>3</SEQUENCEID></ATTR></ATTRIBUTES></ENT>"),
           std::string("<SUBCAT><NAME>s</NAME><ID>2</ID><AOID>2</AOID></SUBCAT>"),
           std::string("<ENTC><ID>77</ID><DIAGRAMID>1</DIAGRAMID></ENTC>"),
           std::string("<RELC><ID>5</ID><DIAGRAMID>1</DIAGRAMID></RELC>"),
       }) {
    SCOPED_TRACE(text);
    // Both ways of pasting are tried, each with a new project, so that links left by one paste
    // cannot affect the other.
    for (const bool rebind : {false, true}) {
      TVELProject project;
      project.DataDictionary.SetTargetDBMS("full");
      TVELDiagram* main = project.Diagrams.AddMainDiagram();
      // Both outcomes are accepted, but a refusal has to be an EVELError; anything else ends the
      // test as a failure.
      try {
        project.PasteFromText(text, main, rebind);
      } catch (const EVELError&) {
      }
      // Runs after a refused paste too. A bad link that the paste let through may do harm only
      // when the diagrams are refreshed.
      project.RefreshAllDiagrams();
    }
  }
}

TEST_F(DamagedInputTest, AChangeThatComesBackToItsObjectEndsThere) {
  TVELProject project;
  project.DataDictionary.SetTargetDBMS("full");
  TVELDiagram* main = project.Diagrams.AddMainDiagram();
  auto* rel = static_cast<TVELRelationship*>(
      project.AddObjectToDiagram(TVELObjectType::Relationship, main, 0, 0, -1, -1));
  // With both ends set to the relationship itself, a change passed on to its ends comes straight
  // back to it.
  rel->SetChildObjectID(rel->ID);
  rel->SetParentObjectID(rel->ID);
  // Returning from this call is the whole test: a change passed round without end would never get
  // to the next line.
  rel->DoChange();
  SUCCEED();
}

}  // namespace
