// Projects of older formats: the line-based reader, the upgrade of each
// version record, and the road through the project's Open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"
#include "project/zFileConverter.h"
#include "project/zOldFormat.h"
#include "project/zProject.h"
#include "targets/zDefinitionFiles.h"
#include "utils/zDateUtils.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zNumberText.h"
#include "utils/zPrompts.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Every element of the tag in the text, unescaped.
std::vector<std::string> ElementsOf(std::string_view tag, std::string_view text) {
  std::vector<std::string> out;
  // The callback returns true to go on to the next element, and each one is copied into a string
  // of its own.
  ForEachXMLElement(tag, text, [&](std::string_view element) {
    out.emplace_back(element);
    return true;
  });
  return out;
}

// The element of the tag whose NAME leaf is the name.
std::string NamedElement(std::string_view tag, std::string_view name, std::string_view text) {
  // The first match wins. Without one the result is empty, which the tests also use to show that
  // an object is absent.
  for (const std::string& element : ElementsOf(tag, text))
    if (ReadLeafFromXML("NAME", element) == name) return element;
  return {};
}

// Each test works on copies in its own folder, with the prompter's answers fixed so that no user
// is needed.
class FileConversionTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets;
  TFixedScratchCanvasScope metrics;
  fs::path folder;
  std::string oldTmp;

  void SetUp() override {
    folder = fs::path(::testing::TempDir()) / ("conversion_" + CurrentTestName());
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    // Conversion files go to a temporary folder of this test only.
    if (const char* tmp = std::getenv("TMPDIR")) oldTmp = tmp;
    // Must be set before a conversion starts, because its working files are made in the temporary
    // folder.
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    HeadlessPrompter().Echo = false;
    // Questions are answered no. The tests of the line format depend on it: the answer decides
    // which entity of a 1:1 relation becomes the parent.
    HeadlessPrompter().ConfirmAnswer = false;
  }
  void TearDown() override {
    // An empty text stands for a variable that was not set, so it is removed again and not left as
    // an empty path.
    if (oldTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmp.c_str(), 1);
    // The prompter is shared by the tests, so an answer that one of them changed must not reach
    // the next.
    HeadlessPrompter().ConfirmAnswer = false;
  }

  // Opening makes a backup beside the file and saving replaces it, so tests get a copy and the
  // stored fixture stays as it is. The second name sets what the copy is called.
  fs::path Fixture(const std::string& name, const std::string& as = "") {
    const fs::path target = folder / (as.empty() ? name : as);
    fs::copy_file(fs::path(FixturesDir()) / "oldformats" / name, target, fs::copy_options::overwrite_existing);
    return target;
  }

  // Finds only files of this test, since SetUp has moved the temporary folder.
  std::vector<fs::path> ConversionFiles() const {
    std::vector<fs::path> files;
    FindFiles(GetTempFolder(), "vlzconvert*.vcf", files);
    return files;
  }

  // The target is captured by value because the handler is called after this function has
  // returned. An empty target stands for a user who cancels the choice.
  static std::unique_ptr<TVELProject> NewOldProject(const std::string& target = "full") {
    auto project = std::make_unique<TVELProject>();
    project->OnConversionQuestion = [](TVELProject*, const std::string&) {};
    project->OnAskTargetDbms = [target](TVELProject*, std::string& id) { id = target; };
    return project;
  }

  // Runs the line reader alone, without a project, a backup or the later upgrade, so its own
  // output can be checked.
  static std::string LineFormatText(const fs::path& file, const std::string& target = "full") {
    TVELOldFormat reader(file);
    reader.TargetDbms = target;
    return reader.ConvertToXml();
  }
};

}  // namespace

TEST_F(FileConversionTest, LineFormatBecomesOneVersionRecord) {
  const std::string text = LineFormatText(Fixture("shop20.vlz"));
  EXPECT_FALSE(HeadlessPrompter().ProgressVisible());
  // The text begins with the record itself. The version number is empty, as the record holds the
  // current model and not an archived one.
  ASSERT_EQ(text.rfind("\r\n<VERSION><DBID>full</DBID><VERSIONNUMBER></VERSIONNUMBER>", 0), 0u) << text;
  const std::string version = ReadRawLeafFromXML("VERSION", text);
  // The reader does not produce the newest format: its record is marked 3.0.
  EXPECT_NE(version.find("<FILEFORMATVERSION>3.0</FILEFORMATVERSION>"), std::string::npos);

  const std::string properties = ReadRawLeafFromXML("PROJECTPROPERTIES", version);
  EXPECT_EQ(ReadLeafFromXML("PROJECTNAME", properties), "Shop");
  EXPECT_EQ(ReadLeafFromXML("AUTHOR", properties), "Ann Author");
  EXPECT_EQ(ReadLeafFromXML("MODIFIED", properties), "2003-04-05");
  // The width "abc" is no number; the height is.
  const std::string diagram = ReadRawLeafFromXML("DIAGRAM", version);
  // The bad width is replaced by 2000 and does not stop the conversion; the good height beside it
  // is kept.
  EXPECT_EQ(ReadLeafFromXML("W", diagram), "2000");
  EXPECT_EQ(ReadLeafFromXML("H", diagram), "900");

  // The domain's items replace its own check.
  EXPECT_EQ(ReadLeafFromXML("CCON", NamedElement("DOMAIN", "D_SIZE", version)), "VALUE IN ('A','B')");

  // A many-to-many relation becomes an entity between two relationships.
  const std::string e = NamedElement("ENT", "E", version);
  const std::string f = NamedElement("ENT", "F", version);
  const std::string r = NamedElement("ENT", "R", version);
  // Without this entity the checks that follow would compare empty texts with each other and could
  // pass for no reason.
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(ReadLeafFromXML("TODO", r), "Center");
  const std::string rel1 = NamedElement("REL", "RELATIONSHIP1", version);
  const std::string rel2 = NamedElement("REL", "RELATIONSHIP2", version);
  // Both relationships have R as the child: the first comes from E, the second from F. Comparing
  // identifiers rather than names shows that the links really meet.
  EXPECT_EQ(ReadLeafFromXML("PARENTOBJECTID", rel1), ReadLeafFromXML("ID", e));
  EXPECT_EQ(ReadLeafFromXML("CHILDOBJECTID", rel1), ReadLeafFromXML("ID", r));
  EXPECT_EQ(ReadLeafFromXML("CARDINALITY", rel1), "0");
  EXPECT_EQ(ReadLeafFromXML("PARENTOBJECTID", rel2), ReadLeafFromXML("ID", f));
  EXPECT_EQ(ReadLeafFromXML("CARDINALITY", rel2), "1");
  // The intersection's marked attribute is bound to the relationship from its
  // parent and is part of the key.
  const std::string eID = NamedElement("ATTR", "ID", e);
  const std::string rEID = NamedElement("ATTR", "E_ID", r);
  EXPECT_EQ(ReadLeafFromXML("PK", rEID), "1");
  // The pair ties the parent's key column to the column in R that refers to it, again by
  // identifier.
  const std::string pair = ReadRawLeafFromXML("PAIR", rel1);
  EXPECT_EQ(ReadLeafFromXML("KEYID", pair), ReadLeafFromXML("ID", eID));
  EXPECT_EQ(ReadLeafFromXML("FOREIGNKEYID", pair), ReadLeafFromXML("ID", rEID));

  // The 1:1 answered no: F is the parent, with the to-do saying so.
  const std::string one = NamedElement("REL", "ONE", version);
  // The answer no turns the relation round: F becomes the parent and E the child.
  EXPECT_EQ(ReadLeafFromXML("PARENTOBJECTID", one), ReadLeafFromXML("ID", f));
  EXPECT_EQ(ReadLeafFromXML("CHILDOBJECTID", one), ReadLeafFromXML("ID", e));
  EXPECT_EQ(ReadLeafFromXML("CARDINALITY", one), "2");
  EXPECT_EQ(ReadLeafFromXML("MANDATORYPARENT", one), "1");
  // F's end was marked identifying.
  EXPECT_EQ(ReadLeafFromXML("RELTYPE", one), "0");
  EXPECT_EQ(ReadLeafFromXML("TODO", one),
            "1:1 or 0:1 relationship. It was not clear which entity was the parent and which entity was the child. "
            "User selected one entity to become the parent.");

  // Types: an exact list name has no to-do, an unknown one gets the best
  // match's message; an unsigned flag, a domain, a numbering key and a key
  // that refers to one.
  EXPECT_EQ(ReadLeafFromXML("TODO", eID), "");
  EXPECT_EQ(ReadLeafFromXML("DTLISTNAME", eID), "INTEGER");
  EXPECT_EQ(ReadLeafFromXML("UNS", eID), "1");
  const std::string colour = NamedElement("ATTR", "COLOUR", e);
  // A type without an exact match still gets a list type, and the to-do tells the user to look at
  // it.
  EXPECT_FALSE(ReadLeafFromXML("TODO", colour).empty());
  EXPECT_FALSE(ReadLeafFromXML("DTLISTNAME", colour).empty());
  EXPECT_EQ(ReadLeafFromXML("ITMS", colour), "red,green");
  const std::string size = NamedElement("ATTR", "SIZE", e);
  EXPECT_EQ(ReadLeafFromXML("DOMAINID", size), ReadLeafFromXML("ID", NamedElement("DOMAIN", "D_SIZE", version)));
  EXPECT_EQ(ReadLeafFromXML("UN", size), "1");
  // The third argument is returned when the leaf is absent, which keeps a missing leaf apart from
  // an empty one. A column with a domain has no list type of its own.
  EXPECT_EQ(ReadLeafFromXML("DTLISTNAME", size, "(none)"), "(none)");
  EXPECT_EQ(ReadLeafFromXML("AN", NamedElement("ATTR", "ID", f)), "1");
  // F's key numbers itself, but the column in R that refers to it must take its values from F and
  // so carries no such mark.
  EXPECT_EQ(ReadLeafFromXML("AN", NamedElement("ATTR", "F_ID", r), "(none)"), "(none)");

  const std::string index = NamedElement("INDEX", "IX_E", e);
  EXPECT_EQ(ReadLeafFromXML("INDEXSORTOPTION", index), "ASC");
  EXPECT_EQ(ReadLeafFromXML("INDEXTYPE", index), "UNIQUE");
  // The index lists its columns by identifier, in the order of the index: ID first, then SIZE.
  EXPECT_EQ(ElementsOf("ATTRIBUTEID", index),
            (std::vector<std::string>{ReadLeafFromXML("ID", eID), ReadLeafFromXML("ID", size)}));

  const std::string note = NamedElement("TEXTAR", "NOTE", version);
  EXPECT_EQ(ReadLeafFromXML("TEXT", note), "first line\r\nsecond line\r\nthird line");
  EXPECT_EQ(ReadLeafFromXML("PEN", note), "0,1,4,0");
  EXPECT_EQ(ReadLeafFromXML("BRUSH", note), "0,16777215");
  // Nothing after the end of the version is read.
  EXPECT_TRUE(NamedElement("ENT", "G", version).empty());
}

TEST_F(FileConversionTest, LineFormatFailuresNameWhatIsMissing) {
  const fs::path file = Fixture("shop20.vlz");
  const std::string whole = ReadBytes(file);

  // The expected message is built with the program's own path function, so it holds for any data
  // root.
  const fs::path typeFile = DefinitionFilePath("nosuch", ".typ");
  EXPECT_EQ(ErrorOf([&] { LineFormatText(file, "nosuch"); }),
            "File conversion error. Unable to find data type file \"" + FromSystemPath(typeFile) + "\".");

  // Cut inside the first entity's section.
  WriteBytes(file, whole.substr(0, whole.find("***ENTITY***") + 20));
  // Only the start is compared; the line number where the text ends is left open.
  EXPECT_EQ(ErrorOf([&] { LineFormatText(file); }).rfind("The project file \"" + FromSystemPath(file.filename()) +
                                                            "\" is damaged or incomplete (it ends at line ",
                                                        0),
            0u);
  // The progress display has to be closed on the way out of an error too, not only after success.
  EXPECT_FALSE(HeadlessPrompter().ProgressVisible());

  std::string untyped = whole;
  // Blanks the first type name, so the line is still there but names no type.
  untyped.replace(untyped.find("INTEGER"), 7, " ");
  WriteBytes(file, untyped);
  // An empty type is an error, unlike an unknown one, which gets the best match.
  EXPECT_NE(ErrorOf([&] { LineFormatText(file); }).find("Data type information is missing."), std::string::npos);
  EXPECT_FALSE(HeadlessPrompter().ProgressVisible());
}

TEST_F(FileConversionTest, BackupsTakeTheFormatsSuffixAndTheNextFreeNumber) {
  const fs::path file = Fixture("shop30.vlz", "Shop.vlz");
  TVELProject project;
  project.SetFileName(file);
  project.FileFormat = "30";
  TVELFileConverter converter(project);
  // The suffix is made of the format's first digit and a running number: format 30 gives "varlov3"
  // and then 1.
  EXPECT_EQ(converter.BackupName(), folder / "Shop varlov31.vlz");
  converter.MakeBackup();
  EXPECT_EQ(ReadBytes(folder / "Shop varlov31.vlz"), ReadBytes(file));
  // The name 31 is now taken by the backup just made, so the next free one is 32.
  EXPECT_EQ(converter.BackupName(), folder / "Shop varlov32.vlz");
  project.FileFormat = "41";
  // The numbers are counted for each suffix. No backup of a format 4 file exists yet, so this one
  // starts at 1 again.
  EXPECT_EQ(converter.BackupName(), folder / "Shop varlov41.vlz");

  project.SetFileName(folder / "Gone.vlz");
  EXPECT_EQ(ErrorOf([&] { converter.MakeBackup(); }),
            "Source file " + FromSystemPath(folder / "Gone.vlz") + " does not exist.");
}

TEST_F(FileConversionTest, VersionsOfFormat30AreRebuiltInOrder) {
  TVELProject project;
  project.SetFileName(Fixture("shop30.vlz"));
  project.FileFormat = "30";
  TVELFileConverter converter(project);
  const std::string text = converter.Convert();
  EXPECT_EQ(text.rfind("\r\n<VERSION>", 0), 0u);
  // The result holds bare records. The XML declaration and the format number belong to the file
  // around them and must not turn up in the middle of it.
  EXPECT_EQ(text.find("<?xml"), std::string::npos);
  EXPECT_EQ(text.find("FILEFORMATVERSION"), std::string::npos);
  const std::vector<std::string> versions = ElementsOf("VERSION", text);
  // The current model comes first, followed by the archived versions 3 and 4.
  ASSERT_EQ(versions.size(), 3u);

  // The current model had no number: no version information.
  EXPECT_EQ(versions[0].find("<VERSIONINFO>"), std::string::npos);
  TVELVersionInfo third;
  // Read with the program's own loader, so the test also shows that the rebuilt version
  // information can be used.
  ASSERT_TRUE(third.LoadFromText(versions[1]));
  EXPECT_EQ(third.VersionNumber, "3");
  EXPECT_EQ(third.VersionLabel, "Archived version 3");
  EXPECT_EQ(third.Comments, "Before & after");
  EXPECT_EQ(third.TargetDBMSId, "full");
  // The first 16 characters end with the minutes; seconds are not compared.
  EXPECT_EQ(FormatDateTimeText(third.VersionDate).substr(0, 16), "2004-05-06 07:08");
  EXPECT_NE(versions[2].find("<VERSIONNUMBER>4</VERSIONNUMBER>"), std::string::npos);

  // Settings: the old properties with their scripts, then the name templates.
  const std::string common = ReadRawLeafFromXML("COMMONSETTINGS", versions[0]);
  EXPECT_EQ(ReadLeafFromXML("PROJECTNAME", common), "Shop");
  EXPECT_NE(common.find("<DEFTABLEOPTIONS>TYPE=X</DEFTABLEOPTIONS>"), std::string::npos);
  // The ampersand comes back as a plain character, so the script was escaped exactly once on its
  // way through.
  EXPECT_EQ(ReadLeafFromXML("BEGINDATABASESCRIPT", common), "-- begin & go");
  const std::string templates = ReadRawLeafFromXML("NAMETEMPLATES", versions[0]);
  EXPECT_EQ(ReadLeafFromXML("RELNAMETEMPLATE", templates), "R_%parent%");

  // The shapes kept inside their objects moved to the diagrams, named by
  // their object's identifier.
  const std::string diagrams = ReadRawLeafFromXML("DIAGRAMS", versions[0]);
  const std::vector<std::string> shapes = ElementsOf("ENTC", diagrams);
  // Checked before the elements are indexed below.
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(ReadLeafFromXML("ID", shapes[0]), "2");
  EXPECT_EQ(ReadLeafFromXML("L", shapes[1]), "300");
  EXPECT_EQ(ElementsOf("RELC", diagrams).size(), 1u);
}

TEST_F(FileConversionTest, Format30ObjectsGetTheirConstraintsAndTemplates) {
  auto project = NewOldProject();
  // This goes the whole way through Open, so the checks below see the loaded model and not just
  // the converted text.
  project->Open(Fixture("shop30.vlz"));
  TVELDataDictionary& model = project->DataDictionary;
  auto* customer = dynamic_cast<TVELEntity*>(model.FindByName("CUSTOMER"));
  auto* orders = dynamic_cast<TVELEntity*>(model.FindByName("ORDERS"));
  auto* relationship = dynamic_cast<TVELRelationship*>(model.FindByName("CUSTOMER_ORDERS"));
  auto* domain = dynamic_cast<TVELDomain*>(model.FindByName("D_QTY"));
  // Each cast gives null if the name is missing or belongs to another kind of object; the rest of
  // the test uses all four.
  ASSERT_TRUE(customer && orders && relationship && domain);

  EXPECT_EQ(domain->GetCheckConstraint(), "VALUE > 0");
  EXPECT_EQ(domain->DefaultCon->Value, "1");

  EXPECT_EQ(relationship->NameTemplate, "%parent%_%child%");
  EXPECT_EQ(relationship->FKConstraint->NameTemplate, "%relname%");
  ASSERT_EQ(relationship->PairCount(), 2);
  // The pairs have identifiers of their own, 1 and 2 in order, by which each can be told from the
  // other.
  EXPECT_EQ(relationship->GetPair(0)->ID, 1);
  EXPECT_EQ(relationship->GetPair(1)->ID, 2);

  EXPECT_EQ(customer->PKConstraint->NameTemplate, "PK_CUST");
  EXPECT_EQ(Names(customer->Attributes), (std::vector<std::string>{"ID", "SHOP", "EMAIL"}));
  auto* id = customer->GetAttribute(0);
  auto* email = customer->GetAttribute(2);
  EXPECT_TRUE(id->IsPrimaryKey());
  EXPECT_TRUE(customer->GetAttribute(1)->IsPrimaryKey());
  EXPECT_FALSE(email->IsPrimaryKey());
  EXPECT_TRUE(id->AutoNum);
  // REQ with a blank check: not null, no check.
  EXPECT_EQ(id->NotNullConstraint->Value, "1");
  EXPECT_EQ(id->NotNullConstraint->NameTemplate, "NN_%table%_%column%");
  EXPECT_EQ(id->CheckConstraint->Value, "");
  // A column of another table, to show that a blank check is dropped there as well.
  EXPECT_EQ(orders->GetAttribute(1)->CheckConstraint->Value, "");
  EXPECT_EQ(email->CheckConstraint->Value, "EMAIL LIKE '%@%'");
  EXPECT_EQ(email->CheckConstraint->NameTemplate, "CK_EMAIL");
  // The default is the two quote characters, an empty SQL text. It must not be mistaken for having
  // no default.
  EXPECT_EQ(email->DefaultConstraint->Value, "''");
  EXPECT_EQ(email->DefaultConstraint->NameTemplate, "DEF_%table%_%column%");
  EXPECT_EQ(email->Note, "");
  EXPECT_EQ(id->Note, "Customer number");
  EXPECT_EQ(customer->Note, "Who buys");

  // The table check, then the unique column's constraint.
  ASSERT_EQ(customer->TableConstraints.Count(), 2);
  const TVELConstraint* check = customer->GetTableConstraint(0);
  EXPECT_EQ(check->Kind, TVELConstraintKind::Check);
  EXPECT_EQ(check->Level, TVELConstraintLevel::TableConstraint);
  EXPECT_EQ(check->NameTemplate, "CK_CUST");
  EXPECT_EQ(check->Value, "ID <> SHOP");
  const TVELConstraint* unique = customer->GetTableConstraint(1);
  EXPECT_EQ(unique->Kind, TVELConstraintKind::Unique);
  EXPECT_EQ(unique->NameTemplate, "UQ_EMAIL");
  // The unique constraint keeps its columns as a list of identifiers in text form, so the column's
  // number is converted before the comparison.
  EXPECT_EQ(unique->AttributeIDs.Items(), (TStringList{IntToStr(email->ID)}));
  // One constraint comes from the table and one from a column, so their identifiers must be kept
  // from clashing.
  EXPECT_NE(check->ID, unique->ID);

  // Archived versions are listed with their labels.
  EXPECT_EQ(project->GetVersionLabelOf("3"), "Archived version 3");
  EXPECT_EQ(project->GetVersionLabelOf("4"), "Archived version 4");
}

TEST_F(FileConversionTest, Format51SettingsAreGroupedAndNewerFormatsKeepTheirShapes) {
  TVELProject project;
  project.SetFileName(Fixture("items51.vlz"));
  project.FileFormat = "51";
  TVELFileConverter converter(project);
  const std::vector<std::string> versions = ElementsOf("VERSION", converter.Convert());
  ASSERT_EQ(versions.size(), 1u);
  const std::string settings = ReadRawLeafFromXML("PROJECTSETTINGS", versions[0]);
  // Position 0 means that nothing comes before the group in the settings.
  ASSERT_EQ(settings.find("<COMMONSETTINGS>"), 0u) << settings;
  EXPECT_LT(settings.find("</COMMONSETTINGS>"), settings.find("<NAMETEMPLATES>"));
  const std::string common = ReadRawLeafFromXML("COMMONSETTINGS", settings);
  EXPECT_EQ(ReadLeafFromXML("AUTHOR", common), "Bob");
  EXPECT_NE(common.find("<DEFINDEXOPTIONS>FILLFACTOR 90</DEFINDEXOPTIONS>"), std::string::npos);
  TStringList leaves;
  const std::string templates = ReadRawLeafFromXML("NAMETEMPLATES", settings);
  long long position = 0;
  // Each call moves the position past the tag it returns, and an empty name ends the loop. Names
  // that begin with a slash are end tags and are skipped, which leaves the leaves in file order.
  for (std::string tag = GetNextTagName(templates, position); !tag.empty(); tag = GetNextTagName(templates, position))
    if (tag[0] != '/') leaves.push_back(tag);
  EXPECT_EQ(leaves, (TStringList{"PKCONNAMETEMPLATE", "FKCONNAMETEMPLATE", "CCONNAMETEMPLATE",
                                 "NOTNULLCONNAMETEMPLATE", "DEFAULTCONNAMETEMPLATE", "TUCONNAMETEMPLATE",
                                 "TCCONNAMETEMPLATE", "RELNAMETEMPLATE", "INDEXNAMETEMPLATE", "DEFAULTSCHEMANAME"}));

  const std::string diagrams = ReadRawLeafFromXML("DIAGRAMS", versions[0]);
  EXPECT_NE(diagrams.find("<DISPLAYPREFERENCES>"), std::string::npos);
  // The old spelling has to be gone, not just joined by the new one, or the preferences would be
  // there twice.
  EXPECT_EQ(diagrams.find("DisplayPreferences"), std::string::npos);
  // This format already keeps its shapes in the diagrams; a count of one shows that they were not
  // moved or copied again.
  EXPECT_EQ(ElementsOf("ENTC", diagrams).size(), 1u);
  EXPECT_EQ(ReadLeafFromXML("VERSIONDBID", ReadRawLeafFromXML("VERSIONINFO", versions[0])), "full");
}

// Each old file opens through the project, and what it is saved as opens and
// saves again unchanged.
TEST_F(FileConversionTest, EveryOldFormatOpensAndSavesStably) {
  for (const char* name : {"shop20.vlz", "shop30.vlz", "items40.vlz", "items41.vlz", "items51.vlz"}) {
    SCOPED_TRACE(name);
    const fs::path file = Fixture(name);
    auto project = NewOldProject();
    bool converted = false;
    // The handler records that the conversion took place, so a file opened by the ordinary road
    // would not pass.
    project->OnConverted = [&](TVELProject*) { converted = true; };
    ASSERT_NO_THROW(project->Open(file));
    EXPECT_TRUE(converted);
    EXPECT_GT(project->DataDictionary.Count(), 0);
    EXPECT_EQ(project->DataDictionary.GetTargetDBMSId(), "full");
    EXPECT_TRUE(ConversionFiles().empty());
    EXPECT_FALSE(HeadlessPrompter().ProgressVisible());
    // Saves over the old file, which is in the current format from here on.
    ASSERT_TRUE(project->Save());
    const std::string saved = ReadBytes(file);
    EXPECT_NE(saved.find("<FILEFORMATVERSION>60</FILEFORMATVERSION>"), std::string::npos);

    // This project gets no conversion handlers, because a file of the current format has no
    // questions to ask.
    auto reopened = std::make_unique<TVELProject>();
    reopened->Open(file);
    EXPECT_EQ(reopened->FileFormat, "60");
    ASSERT_TRUE(reopened->Save());
    // Byte for byte the same: what loading and saving do to the converted model has settled after
    // the first save.
    EXPECT_EQ(ReadBytes(file), saved);
  }
}

TEST_F(FileConversionTest, LineFormatOpensWithItsProjectDataAndShapes) {
  auto project = NewOldProject();
  project->Open(Fixture("shop20.vlz"));
  EXPECT_EQ(project->ProjectName(), "Shop");
  EXPECT_EQ(project->Author(), "Ann Author");
  EXPECT_EQ(project->Copyright(), "(c) Shop");
  EXPECT_EQ(project->ProjectDescription(), "A small shop");
  auto* e = dynamic_cast<TVELEntity*>(project->DataDictionary.FindByName("E"));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->GetAttribute(0)->IsPrimaryKey());
  // The old file marks the column as a key; being not null follows from that and is set as a
  // constraint.
  EXPECT_EQ(e->GetAttribute(0)->NotNullConstraint->Value, "1");
  EXPECT_EQ(e->Note, "Entity E");
  auto* area = dynamic_cast<TVELTextArea*>(project->DataDictionary.FindByName("NOTE"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Text, "first line\r\nsecond line\r\nthird line");
  TVELDiagram* main = project->Diagrams.GetMainDiagram();
  ASSERT_NE(main, nullptr);
  // E, F, R and the text area; the three relationships.
  EXPECT_EQ(main->Controls().size(), 4u);
  EXPECT_EQ(main->Connectors().size(), 3u);
}

TEST_F(FileConversionTest, CancellingTheTargetChoiceOpensNothing) {
  const fs::path file = Fixture("shop20.vlz");
  const std::string before = ReadBytes(file);
  // The empty target makes the handler answer as a user who cancels does.
  auto project = NewOldProject("");
  EXPECT_EQ(ErrorOf([&] { project->Open(file); }), "Conversion aborted by user.");
  EXPECT_EQ(ReadBytes(file), before);
  // The backup is made before the target is asked for, so it exists even though the conversion was
  // called off. The project file itself is unchanged.
  EXPECT_EQ(ReadBytes(folder / "shop20 varlov21.vlz"), before);
  EXPECT_EQ(project->DataDictionary.Count(), 0);
  EXPECT_TRUE(ConversionFiles().empty());
}

namespace {

std::vector<std::string> LabelsOf(const TVELProject& project) {
  TStringList labels;
  project.Versions.GetVersionLabels(labels, false);
  return labels;
}

// What a second instance converting another project at the same time, or a
// temp cleaner, does to the conversion's working file after its first record.
enum class TInterference { Removed, RemovedAndTakenByAnotherConversion, Cut };
// These two are shared variables because the hook receives only the path of the working file. A
// test sets them before it installs the hook.
TInterference interference;
std::string othersRecords;

void Interfere(const fs::path& workingFile) {
  // The hook removes itself first, so it acts after the first record only. The test also reads
  // this as proof that it was called.
  TVELFileConverter::AfterRecord = nullptr;
  if (interference == TInterference::Cut) {
    fs::resize_file(workingFile, fs::file_size(workingFile) / 2);
    return;
  }
  // The working file is gone while the conversion still has records to write.
  fs::remove(workingFile);
  // The other instance makes its working file under the first free name.
  if (interference == TInterference::RemovedAndTakenByAnotherConversion) WriteBytes(workingFile, othersRecords);
}

}  // namespace

TEST_F(FileConversionTest, AConversionReadsBackOnlyTheRecordsItWrote) {
  // An undisturbed run of the same file gives the model and labels that the disturbed runs have to
  // reach.
  auto undisturbed = NewOldProject();
  undisturbed->Open(Fixture("shop30.vlz", "reference.vlz"));
  const std::string model = undisturbed->DataDictionary.SaveToXML();
  const std::vector<std::string> labels = LabelsOf(*undisturbed);
  ASSERT_EQ(labels.size(), 2u);
  {
    TVELProject other;
    other.SetFileName(Fixture("items51.vlz"));
    other.FileFormat = "51";
    // Real records of a different project: if the conversion read them back as its own, it would
    // load without complaint and the model would differ.
    othersRecords = TVELFileConverter(other).Convert();
  }
  for (const TInterference kind : {TInterference::Removed, TInterference::RemovedAndTakenByAnotherConversion}) {
    SCOPED_TRACE(static_cast<int>(kind));
    interference = kind;
    // Installed only now, since the conversions above would have set it off.
    TVELFileConverter::AfterRecord = Interfere;
    auto project = NewOldProject();
    project->Open(Fixture("shop30.vlz"));
    EXPECT_EQ(TVELFileConverter::AfterRecord, nullptr) << "the interference took place";
    // Losing the working file must cost nothing: the whole model arrives, and so do the archived
    // versions checked next.
    EXPECT_EQ(project->DataDictionary.SaveToXML(), model);
    EXPECT_EQ(LabelsOf(*project), labels);
    // The other instance's file is its own to remove.
    const std::vector<fs::path> left = ConversionFiles();
    if (kind == TInterference::Removed) {
      EXPECT_TRUE(left.empty());
    } else {
      ASSERT_EQ(left.size(), 1u);
      // The foreign file is neither removed nor written to, although it has the name that the
      // conversion had used.
      EXPECT_EQ(ReadBytes(left[0]), othersRecords);
      // Removed by the test itself, so that the last check can expect an empty folder.
      fs::remove(left[0]);
    }
  }

  // A file cut behind the conversion's back is refused, not read as it is.
  interference = TInterference::Cut;
  TVELFileConverter::AfterRecord = Interfere;
  const fs::path file = Fixture("shop30.vlz", "cut.vlz");
  const std::string before = ReadBytes(file);
  auto project = NewOldProject();
  // Unlike a removed file, a shortened one cannot be told from damage, so the open stops with an
  // error.
  EXPECT_NE(ErrorOf([&] { project->Open(file); }).find("was changed by another program while the conversion wrote it"),
            std::string::npos);
  // Cleared in case the hook was never reached: it is static and would strike in a later test.
  TVELFileConverter::AfterRecord = nullptr;
  // The refused conversion leaves the project file as it was and the model empty, and it clears
  // away the cut working file.
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(project->DataDictionary.Count(), 0);
  EXPECT_TRUE(ConversionFiles().empty());
}
