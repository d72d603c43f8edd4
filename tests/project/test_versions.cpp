/*
 * Checks the archived versions of a project: how they are numbered and labelled, how their records
 * are kept in a versions file, and what is written back into the project file. The fixture gives a
 * test a fresh folder and a versions file. List adds a list entry only, Store adds the entry and
 * then archives its record, and results are read back through GetVersionText or WriteToStream. The
 * tests at the end need no fixture and probe format detection and the lookups in version text.
 * Histories are mostly compared as exact text, so line breaks and element order count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "project/zProjectSettings.h"
#include "project/zVarloXMLUtils.h"
#include "project/zVersions.h"
#include "utils/zByteSink.h"
#include "utils/zDateUtils.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Stands in for real diagrams when a record is saved or loaded: saving gives one fixed DIAGRAMS
// element, and loading keeps what was found inside that element for the test to look at.
class TFakeDiagrams : public TVELVersionDiagrams {
public:
  std::string Loaded;
  std::string SaveToText() const override { return WrapInXMLTag("DIAGRAMS", "\r\n<DIAGRAM>\r\n<NAME>Main</NAME>\r\n</DIAGRAM>"); }
  void Clear() override { Loaded.clear(); }
  void LoadFromText(std::string_view text) override {
    long long position = 1;
    Loaded = GetElementFromXML("DIAGRAMS", position, text, "");
  }
};

class VersionsTest : public ::testing::Test {
protected:
  // As the first member the scope is in place before versions is built and outlasts it, because
  // members are destroyed in reverse order.
  TFixtureTargetsScope targets;  // records name the fixture target "full"
  fs::path folder;
  TVELOldVersions versions;

  void SetUp() override {
    // The folder carries the test's name, so tests running side by side do not share files. There
    // is no TearDown, so whatever an earlier run left is cleared here.
    folder = fs::path(::testing::TempDir()) / ("versions_" + CurrentTestName());
    fs::remove_all(folder);
    fs::create_directories(folder);
    versions.SetVersionsFile(folder / "vlzversions1.vvf");
  }

  // Adds a list entry with no record behind it. The entry is moved into versions, so callers only
  // borrow the returned pointer and must not delete it. The date is fixed to keep the written text
  // predictable.
  TVELVersionInfo* List(const std::string& number, const std::string& label) {
    auto info = std::make_unique<TVELVersionInfo>();
    info->VersionNumber = number;
    info->VersionLabel = label;
    info->VersionDate = TVELDateTime{2024, 5, 1, 9, 30, 0};
    return versions.Add(std::move(info));
  }

  // Lists the version and writes its record, as storing a version does.
  TVELVersionInfo* Store(const std::string& number, const std::string& label, TVELDataDictionary* model = nullptr) {
    TVELVersionInfo* info = List(number, label);
    // A model given here also puts its target on the version; the tests that only care about
    // numbers and labels leave it null.
    versions.ArchiveVersionRecord(*info, nullptr, nullptr, nullptr, model);
    return info;
  }
};

// The day as it stands in default labels: the first ten characters of the formatted date, in the
// form 2024-05-01.
std::string Today() { return FormatVersionDate(NowLocal()).substr(0, 10); }

// The numbers of the records of a written history, in order.
std::vector<std::string> NumbersWritten(std::string_view text) {
  std::vector<std::string> numbers;
  std::size_t from = 0, start = 0, end = 0;
  while (FindElementInXMLText(text, from, "VERSION", start, end)) {
    numbers.push_back(ReadLeafFromXML("VERSIONNUMBER", text.substr(start, end - start)));
    // The search resumes behind the record just read. Without this step the same record would be
    // found again and the loop would not end.
    from = end;
  }
  return numbers;
}

}  // namespace

// A deletion frees a label but not a number: with 3 deleted the next number is still 4, while the
// label Three can be given out again.
TEST_F(VersionsTest, NumbersAndLabelsOfNewVersions) {
  EXPECT_EQ(versions.GetNextVersionNumber(), "1");
  std::unique_ptr<TVELVersionInfo> first = versions.NewVersionInfo();
  EXPECT_EQ(first->VersionLabel, "Version " + Today());
  EXPECT_EQ(first->VersionType, 0);
  versions.Add(std::move(first));
  // The first version now holds today's label in the list, so the next one of the same day gets
  // the suffix 1.
  EXPECT_EQ(versions.NewVersionInfo()->VersionLabel, "Version " + Today() + " 1");

  // Empties the list, so the three versions stored below are the only ones and 4 has to follow.
  versions.FreeAll();
  Store("1", "One");
  Store("2", "Two");
  Store("3", "Three");
  EXPECT_EQ(versions.GetNextVersionNumber(), "4");
  versions.MarkVersionDeleted("3");
  EXPECT_EQ(versions.GetNextVersionNumber(), "4") << "a deleted version keeps its number";
  EXPECT_FALSE(versions.IsVersionLabelUsed("Three"));
  EXPECT_EQ(versions.MakeUniqueVersionLabel("Three"), "Three");
  EXPECT_EQ(versions.MakeUniqueVersionLabel("Two"), "Two 1");
  // The second argument names the version that is asking. Two belongs to version 2, so it clashes
  // for version 1 but not for version 2 itself, which may keep its own label.
  EXPECT_FALSE(versions.IsVersionLabelUnique("Two", "1"));
  EXPECT_TRUE(versions.IsVersionLabelUnique("Two", "2"));
  TStringList labels;
  // The labels run from the newest version to the oldest behind the entry for the current version,
  // and the deleted 3 is skipped.
  versions.GetVersionLabels(labels, true);
  EXPECT_EQ(labels, (TStringList{"[  current version  ]", "Two", "One"}));

  TVELVersionInfo* two = versions.FindByNumber("2");
  EXPECT_EQ(ErrorOf([&] { two->ValidatePropertyValue("VersionLabel", ""); }), "Version label may not be empty.");
  // The name is in lower case on purpose: properties are found whatever the case of their names.
  EXPECT_EQ(two->GetPropertyState("versionlabel"), TVELPropertyState::Editable);
  EXPECT_EQ(two->GetPropertyState("Name"), TVELPropertyState::ReadOnly);
  // Writing the read-only number is ignored without an error; an exception here would fail the
  // test.
  two->SetPropertyValue("VersionNumber", "9");
  EXPECT_EQ(two->VersionNumber, "2") << "the number is read-only";
}

// Two kinds of absence are kept apart: a number that is not listed raises an error naming the
// versions file, while a listed version without a record gives empty text.
TEST_F(VersionsTest, TextOfAVersion) {
  Store("1", "One");
  List("2", "Listed without a record");
  EXPECT_EQ(ErrorOf([&] { versions.GetVersionText("9"); }),
            "Cannot find version \"9\" in file \"" + versions.VersionsFile.string() + "\".");
  EXPECT_EQ(versions.GetVersionText("2"), "");
  const std::string text = versions.GetVersionText("1");
  EXPECT_NE(text.find("<VERSIONLABEL>One</VERSIONLABEL>"), std::string::npos);
}

// Both records carry VersionType 1. What differs between the two calls is the labels and diagrams
// pointers, and a null pointer leaves its element out of the record.
TEST_F(VersionsTest, RecordPartsFollowTheVersionType) {
  auto model = NewModel("full");
  AddNamedEntity(*model, "Orders");
  TVELProjectSettings settings;
  TVELLabels labels;
  labels.AddLabel();
  TFakeDiagrams diagrams;
  TVELVersionInfo info;
  info.VersionType = 1;
  const std::string dataOnly = SaveVersionRecord(&info, &settings, model.get(), nullptr, nullptr);
  const std::string full = SaveVersionRecord(&info, &settings, model.get(), &labels, &diagrams);
  for (const char* tag : {"<VERSIONINFO>", "<PROJECTSETTINGS>", "<DATADICT>"})
    EXPECT_NE(dataOnly.find(tag), std::string::npos) << tag;
  EXPECT_EQ(dataOnly.find("<DIAGRAMS>"), std::string::npos);
  EXPECT_EQ(dataOnly.find("<LABELS>"), std::string::npos);
  // Each tag must start behind the one before it. Zero works as the starting value because the
  // line break, the VERSION tag and another line break put VERSIONINFO at offset 13.
  std::size_t last = 0;
  for (const char* tag : {"<VERSIONINFO>", "<PROJECTSETTINGS>", "<DATADICT>", "<DIAGRAMS>", "<LABELS>"}) {
    const std::size_t at = full.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    EXPECT_GT(at, last) << tag;
    last = at;
  }
  EXPECT_TRUE(full.starts_with("\r\n<VERSION>\r\n<VERSIONINFO>"));

  auto loaded = NewModel("full");
  TVELLabels loadedLabels;
  TFakeDiagrams loadedDiagrams;
  TVELVersionInfo loadedInfo;
  // The settings pointer is null although the record has a PROJECTSETTINGS element: the loader
  // accepts that, and the other parts are still read.
  LoadVersionRecord(&loadedInfo, nullptr, loaded.get(), full, &loadedLabels, &loadedDiagrams);
  EXPECT_NE(loaded->FindEntity("Orders"), nullptr);
  EXPECT_EQ(loadedLabels.Count(), 1);
  EXPECT_NE(loadedDiagrams.Loaded.find("<NAME>Main</NAME>"), std::string::npos);
  EXPECT_EQ(loadedInfo.VersionType, 1);

  // A record without a DATADICT element is read as the model's body itself.
  long long position = 1;
  const std::string body = GetElementFromXML("DATADICT", position, full, "");
  auto bare = NewModel("full");
  LoadVersionRecord(nullptr, nullptr, bare.get(), body, nullptr, nullptr);
  EXPECT_NE(bare->FindEntity("Orders"), nullptr);
}

// Takes a history from the project file to a stream and back again. The file's first VERSION
// element is the current model and not part of the history, which is why three elements give a
// count of 2.
TEST_F(VersionsTest, ProjectFileHistoryWrittenBackWithItsChanges) {
  const fs::path project = folder / "shop.vlz";
  // Builds a record as it stands in a project file. GetInfoText writes the header, so escapes such
  // as &amp; come out as the program writes them. The line break at the end belongs to the record,
  // since the comparisons below are exact.
  auto record = [](const std::string& number, const std::string& label) {
    TVELVersionInfo info;
    info.VersionNumber = number;
    info.VersionLabel = label;
    info.VersionDate = TVELDateTime{2024, 5, 1, 9, 30, 0};
    return "<VERSION>" + info.GetInfoText() + "\r\n<DATADICT>\r\n<DBID>full</DBID>\r\n</DATADICT>\r\n</VERSION>\r\n";
  };
  WriteBytes(project, "<VARLO>\r\n<VERSION>\r\n<DATADICT>\r\n</DATADICT>\r\n</VERSION>\r\n" + record("1", "Test & Release") +
                          record("2", "Second") + "</VARLO>\r\n");
  versions.LoadFromProjectFile(project);
  ASSERT_EQ(versions.Count(), 2);
  EXPECT_EQ(versions.GetVersion(0)->VersionLabel, "Test & Release");
  EXPECT_FALSE(versions.IsModified());

  TVELStringSink unchanged;
  versions.WriteToStream(unchanged);
  EXPECT_EQ(unchanged.Text, record("1", "Test & Release") + record("2", "Second")) << "written back byte for byte";
  EXPECT_NE(unchanged.Text.find("<VERSIONLABEL>Test &amp; Release</VERSIONLABEL>"), std::string::npos);

  // A plain assignment to the field is enough: IsModified turns true without any further call.
  versions.FindByNumber("1")->VersionLabel = "Test & Release 2";
  EXPECT_TRUE(versions.IsModified());
  versions.MarkVersionDeleted("2");
  TVELStringSink out;
  // One write applies both changes: record 1 comes out with its new label and the rest of its text
  // as before, record 2 is dropped. It also resets the modified state, so IsModified is asked only
  // afterwards.
  versions.WriteToStream(out);
  EXPECT_FALSE(versions.IsModified());
  EXPECT_EQ(out.Text, record("1", "Test & Release 2"));

  // Saved and opened again: the same history.
  WriteBytes(project, "<VARLO>\r\n<VERSION>\r\n</VERSION>\r\n" + out.Text + "</VARLO>\r\n");
  TVELOldVersions reopened;
  // A second versions file, because the fixture's versions object is still alive and has its own
  // one in use.
  reopened.SetVersionsFile(folder / "vlzversions2.vvf");
  reopened.LoadFromProjectFile(project);
  ASSERT_EQ(reopened.Count(), 1);
  EXPECT_EQ(reopened.GetVersion(0)->VersionLabel, "Test & Release 2");
  TVELStringSink again;
  reopened.WriteToStream(again);
  EXPECT_EQ(again.Text, out.Text);
}

// A versions file removed behind the program's back loses nothing: it is
// still open. A record an emptied file lost is read back from the project
// file while that file is as it was read; otherwise the version is left out
// and named, and the write goes on.
TEST_F(VersionsTest, AListedVersionWithoutItsRecordIsReadBackOrLeftOut) {
  const fs::path project = folder / "shop.vlz";
  auto record = [](const std::string& number, const std::string& label) {
    TVELVersionInfo info;
    info.VersionNumber = number;
    info.VersionLabel = label;
    info.VersionDate = TVELDateTime{2024, 5, 1, 9, 30, 0};
    return "<VERSION>" + info.GetInfoText() + "\r\n<DATADICT>\r\n<DBID>full</DBID>\r\n</DATADICT>\r\n</VERSION>\r\n";
  };
  const std::string history = record("1", "One") + record("2", "Two");
  WriteBytes(project, "<VARLO>\r\n<VERSION>\r\n</VERSION>\r\n" + history + "</VARLO>\r\n");
  // Written lists the numbers expected in the output, Lost those the write must report. In
  // "emptied, project file rewritten" records 1 and 2 are gone from both files, so only 3,
  // archived after the loss, is written and 1 and 2 are reported. With the project file unchanged
  // the same two are read back from it, and nothing is lost.
  const struct {
    const char* Name;
    bool Removed;       // the versions file removed, else emptied
    bool ProjectKnown;  // the project file named with its stamp
    bool Rewritten;     // the project file written by someone else since
    std::vector<std::string> Written;
    std::vector<std::string> Lost;
  } cases[] = {
      {"removed, project file unchanged", true, true, false, {"1", "2", "3"}, {}},
      {"emptied, project file unchanged", false, true, false, {"1", "2", "3"}, {}},
      {"removed, project file rewritten", true, true, true, {"1", "2", "3"}, {}},
      {"removed, no project file", true, false, false, {"1", "2", "3"}, {}},
      {"emptied, project file rewritten", false, true, true, {"3"}, {"1", "2"}},
      {"emptied, no project file", false, false, false, {"3"}, {"1", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Puts the full history back for each case, since a case with Rewritten set leaves the project
    // file without it.
    WriteBytes(project, "<VARLO>\r\n<VERSION>\r\n</VERSION>\r\n" + history + "</VARLO>\r\n");
    // A working file of the case's own: the last case's was removed.
    versions.SetVersionsFile(folder / (std::string("vlzversions-") + c.Name + ".vvf"));
    versions.LoadFromProjectFile(project);
    // The stamp is taken while the project file is still as it was read. A rewrite must come
    // later, so that the file no longer matches its stamp.
    versions.SetProjectFile(c.ProjectKnown ? project : fs::path(), FileStampOf(project));
    if (c.Removed) fs::remove(versions.VersionsFile);
    else WriteBytes(versions.VersionsFile, "");
    // An archive after the loss is kept either way.
    Store("3", "Three");
    // The new content holds the current model only, so there is no archived record left in it to
    // read back.
    if (c.Rewritten) WriteBytes(project, "<VARLO>\r\n<VERSION>\r\n</VERSION>\r\n</VARLO>\r\n");
    // Empty text means the record cannot be found anywhere, which must be so for version 1 in just
    // the cases that expect a loss.
    EXPECT_EQ(versions.GetVersionText("1").empty(), !c.Lost.empty());
    TVELStringSink out;
    EXPECT_EQ(versions.WriteToStream(out), c.Lost);
    EXPECT_EQ(NumbersWritten(out.Text), c.Written);
    if (c.Lost.empty()) EXPECT_NE(out.Text.find(record("1", "One")), std::string::npos) << "byte for byte";
    // Versions left out of the write end up marked deleted, so the second write below has nothing
    // more to report.
    for (const std::string& number : c.Lost) EXPECT_TRUE(versions.FindByNumber(number)->Deleted);
    EXPECT_FALSE(versions.IsModified());
    TVELStringSink again;
    EXPECT_TRUE(versions.WriteToStream(again).empty()) << "named once";
  }
}

// List sets no target on the version, so the one seen after Store comes from the model. It also
// has to reach the record's own text as VERSIONDBID, and the record is in the versions file right
// after archiving.
TEST_F(VersionsTest, ArchivingTakesTheModelsTarget) {
  auto model = NewModel("full");
  TVELVersionInfo* info = Store("1", "One", model.get());
  EXPECT_EQ(info->TargetDBMSId, "full");
  const std::string text = versions.GetVersionText("1");
  EXPECT_NE(text.find("<VERSIONDBID>full</VERSIONDBID>"), std::string::npos);
  EXPECT_NE(ReadBytes(versions.VersionsFile).find("</VERSION>\r\n"), std::string::npos);
}

TEST_F(VersionsTest, RecordsFoundInTheOpenedTextAsTheFileSearchFindsThem) {
  // The streamed search of the file is the reference; tags that cross its
  // 2048-byte blocks, nested and unmatched records and near-miss tags.
  const std::string filler(3000, 'x');
  // The filler is longer than one block, so tags on either side of it fall into different blocks.
  // In the last text the opening tag takes 9 bytes and the body 2039, so the closing tag starts at
  // offset 2048, exactly on a block border.
  const std::vector<std::string> texts = {
      "",
      "<VARLO></VARLO>",
      "<VERSION></VERSION>",
      "<VARLO>\r\n<VERSION>\r\n<A>1</A>\r\n</VERSION>\r\n</VARLO>",
      "<version>lower</version><VERSION>upper</VERSION>",
      "</VERSION><VERSIONINFO>i</VERSIONINFO><VERSION>a<VERSION>b</VERSION>c</VERSION>d</VERSION>",
      "<VERSION>open only<VERSION>inner</VERSION>",
      "<<VERSION>>x</<VERSION>>y</VERSION>>",
      filler + "<VERSION>" + filler + "<VERSION>" + filler + "</VERSION>" + filler + "</VERSION>" + filler,
      "<VERSION>" + std::string(2039, 'y') + "</VERSION>",
  };
  // The expected result is not spelled out: the two searches only have to agree, so a change to
  // one of them must be made in the other as well.
  for (const std::string& text : texts) {
    const fs::path file = folder / "search.vlz";
    WriteBytes(file, text);
    EXPECT_EQ(FirstVersionElementOf(text), ReadFirstVersionElement(file)) << text.substr(0, 80);
  }

  // Every record after the first, nested ones whole, as versions.
  auto record = [](const std::string& number, const std::string& extra) {
    return "<VERSION><VERSIONINFO><VERSIONNUMBER>" + number + "</VERSIONNUMBER></VERSIONINFO>" + extra + "</VERSION>";
  };
  const std::string project = "<VARLO><VERSION>current</VERSION>" + filler + record("1", "<VERSION>n</VERSION>") +
                              filler + record("2", "") + "</VARLO>";
  const fs::path file = folder / "records.vlz";
  WriteBytes(file, project);
  versions.LoadFromProjectFile(file);
  ASSERT_EQ(versions.Count(), 2);
  // The text comes without the record's own VERSION tags. A search that stopped at the first
  // closing tag would end record 1 right behind the nested n.
  EXPECT_EQ(versions.GetVersionText("1"),
            "<VERSIONINFO><VERSIONNUMBER>1</VERSIONNUMBER></VERSIONINFO><VERSION>n</VERSION>");
  EXPECT_EQ(versions.GetVersionText("2"), "<VERSIONINFO><VERSIONNUMBER>2</VERSIONNUMBER></VERSIONINFO>");
}

// The order of the checks shows where markers compete: ***VERSION*** alone means 20, but with a
// FILEFORMATVERSION of 60 behind it the answer is 60. It also counts only near the start: 9 bytes
// in front of it are accepted, 10 are not.
TEST(ProjectFileFormat, DetectedFromTheFirstMarkerThatMatches) {
  const fs::path file = fs::path(::testing::TempDir()) / "format_probe.vlz";
  struct TCase {
    std::string Bytes, Format;
  };
  const TCase cases[] = {
      {"<VARLO><FILEFORMATVERSION>60</FILEFORMATVERSION>", "60"},
      {"***VERSION***\r\n<FILEFORMATVERSION>60", "60"},
      {"x<FILEFORMATVERSION>51", "51"},
      {"<FILEFORMATVERSION>41", "41"},
      {"<FILEFORMATVERSION>40", "40"},
      {"<FILEFORMATVERSIONNUMBER>3", "30"},
      {"<VARLOVERSIONNUMBER>3", "30"},
      {std::string(9, ' ') + "***VERSION***", "20"},
      {std::string(10, ' ') + "***VERSION***", ""},
      {"plain text", ""},
  };
  for (const TCase& c : cases) {
    WriteBytes(file, c.Bytes);
    EXPECT_EQ(DetectProjectFileFormat(file), c.Format) << c.Bytes;
  }
  fs::remove(file);
  // A file that does not exist gives the same empty answer as one without a marker, not an error.
  EXPECT_EQ(DetectProjectFileFormat(file), "");
}

TEST(VersionTextLookups, DiagramsShapesAndIdentifiers) {
  // The relationship stands before the entities on purpose, so their order in the extracted shapes
  // cannot simply come from the text. Entity 5 belongs to diagram 1 and must not turn up among the
  // shapes of diagram 2.
  const std::string text =
      "<VERSION>\r\n<DIAGRAMS>\r\n<DIAGRAM>\r\n<NAME>Main</NAME>\r\n<ISMAINDIAGRAM>yes</ISMAINDIAGRAM>\r\n</DIAGRAM>"
      "\r\n<DIAGRAM>\r\n<NAME>Sales</NAME>\r\n<ID>2</ID>\r\n</DIAGRAM>\r\n"
      "<RELC>\r\n<DIAGRAMID>2</DIAGRAMID>\r\n<ID>7</ID>\r\n</RELC>\r\n"
      "<ENTC>\r\n<DIAGRAMID>1</DIAGRAMID>\r\n<ID>5</ID>\r\n</ENTC>\r\n"
      "<ENTC>\r\n<DIAGRAMID>2</DIAGRAMID>\r\n<ID>6</ID>\r\n</ENTC>\r\n</DIAGRAMS>\r\n</VERSION>";
  TStringList names;
  ListDiagramNames(names, text, false);
  EXPECT_EQ(names, (TStringList{"Main", "Sales"}));
  names.clear();
  // With true the diagram marked ISMAINDIAGRAM is left out.
  ListDiagramNames(names, text, true);
  EXPECT_EQ(names, (TStringList{"Sales"}));
  // Diagram names match whatever their case, and a name that is not found gives empty text.
  EXPECT_NE(FindDiagramElementByName("sales", text).find("<ID>2</ID>"), std::string::npos);
  EXPECT_EQ(FindDiagramElementByName("None", text), "");

  // The two lookups treat bad input differently: the diagram id is -1 whether missing or
  // unreadable, while a missing element id is 0 and an unreadable one raises an error.
  EXPECT_EQ(GetShapeDiagramId("<DIAGRAMID>x</DIAGRAMID>"), -1);
  EXPECT_EQ(GetShapeDiagramId("<ID>3</ID>"), -1);
  EXPECT_EQ(GetElementId("<NAME>A</NAME>"), 0);
  EXPECT_EQ(GetElementId("<ID>12</ID>"), 12);
  EXPECT_NE(ErrorOf([] { GetElementId("<ID>x</ID>"); }), "(no error)");

  const std::string shapes = ExtractDiagramShapes(2, text);
  const std::size_t entity = shapes.find("<ENTC>");
  const std::size_t link = shapes.find("<RELC>");
  ASSERT_NE(entity, std::string::npos);
  ASSERT_NE(link, std::string::npos);
  EXPECT_LT(entity, link) << "entities before relationships";
  EXPECT_NE(shapes.find("<ID>6</ID>"), std::string::npos);
  EXPECT_EQ(shapes.find("<ID>5</ID>"), std::string::npos) << "shapes of other diagrams stay out";
}
