// The project: its file, what counts as a change, and the services that keep
// model, diagrams, labels and settings in step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram/dgbase.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "project/zProject.h"
#include "utils/zDateUtils.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zFileSizeLimit.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

std::string TodayText() { return FormatDateTimeText(NowLocal()).substr(0, 10); }

class ProjectTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets;
  TFixedScratchCanvasScope metrics;
  fs::path folder;

  void SetUp() override {
    folder = fs::path(::testing::TempDir()) / ("project_" + CurrentTestName());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }

  // A project of the fixture target with a main diagram, named in the folder.
  std::unique_ptr<TVELProject> NewProject(const std::string& name = "Model.vlz", const std::string& target = "full") {
    auto project = std::make_unique<TVELProject>();
    project->DataDictionary.SetTargetDBMS(target);
    project->Diagrams.AddMainDiagram();
    project->SetFileName(folder / name);
    return project;
  }

  static TVELEntity* AddEntity(TVELProject& project, TVELDiagram* diagram, const std::string& name) {
    auto* entity = static_cast<TVELEntity*>(project.AddObjectToDiagram(TVELObjectType::Entity, diagram, 40, 50, -1, -1));
    entity->SetName(name);
    return entity;
  }

  // Entities, a relationship, two diagrams, labels, a stamp and two archived
  // versions, one of them without diagrams.
  std::unique_ptr<TVELProject> RichProject() {
    auto project = NewProject();
    TVELDiagram* main = project->Diagrams.GetMainDiagram();
    TVELEntity* customer = AddEntity(*project, main, "CUSTOMER");
    Attr(customer, "ID");
    TVELEntity* orders = AddEntity(*project, main, "ORDERS");
    Attr(orders, "QTY");
    static_cast<TVELRelationship*>(
        project->AddObjectToDiagram(TVELObjectType::Relationship, main, 0, 0, customer->ID, orders->ID))
        ->RelationshipType = TVELRelationshipType::NonIdentifying;
    TVELDiagram* sales = project->Diagrams.AddDiagram();
    sales->SetName("Sales");
    project->Diagrams.CreateShapeIfMissing(orders, sales);
    project->Labels.AddLabel();
    customer->AddLabel("Label1");
    project->AddObjectToDiagram(TVELObjectType::Stamp, main, 300, 20, -1, -1);
    project->SetProjectName("Shop");
    // Shapes measured and connectors routed, as the diagram window does.
    project->RefreshAllDiagrams();
    project->ArchiveCurrentModel(0, "First", "");
    project->ArchiveCurrentModel(1, "Test & Release", "db only");
    return project;
  }

  std::unique_ptr<TVELProject> Reopen(const fs::path& file) {
    auto project = std::make_unique<TVELProject>();
    project->Open(file);
    return project;
  }
};

}  // namespace

TEST_F(ProjectTest, NewProjectTakesTheNextFreeNameAndWritesNothing) {
  const char* home = std::getenv("HOME");
  const std::string previousHome = home ? home : "";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string previousXdg = xdg ? xdg : "";
  // Working files of this test's own: other test programs running beside it
  // take and free numbered names in the shared temporary folder.
  const char* tmp = std::getenv("TMPDIR");
  const std::string previousTmp = tmp ? tmp : "";
  fs::create_directories(folder / "tmp");
  setenv("TMPDIR", (folder / "tmp").c_str(), 1);
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
  const fs::path documents = GetMyDocumentsFolder();
  fs::create_directories(documents);
  WriteBytes(documents / "Project1.vlz", "x");
  {
    TVELProjects projects;
    std::vector<std::string> seen;
    projects.OnAdded = [&](TVELProject*) { seen.push_back("added"); };
    TVELProject* project = projects.NewProject();
    EXPECT_EQ(project->FileName(), documents / "Project2.vlz");
    EXPECT_EQ(project->GetCommonSettings().GetValue("PROJECTFILENAME"), FromSystemPath(documents / "Project2.vlz"));
    EXPECT_FALSE(fs::exists(documents / "Project2.vlz"));
    EXPECT_EQ(ActiveProject(), project);
    EXPECT_EQ(ActiveDataDictionary(), &project->DataDictionary);
    EXPECT_EQ(seen, std::vector<std::string>{"added"});
    const fs::path versionsFile = project->Versions.VersionsFile;
    EXPECT_TRUE(fs::exists(versionsFile));
    project->Close();
    EXPECT_EQ(projects.Count(), 0);
    EXPECT_EQ(ActiveProject(), nullptr);
    EXPECT_EQ(ActiveDiagram(), nullptr);
    EXPECT_FALSE(fs::exists(versionsFile));
  }
  setenv("HOME", previousHome.c_str(), 1);
  if (xdg) setenv("XDG_CONFIG_HOME", previousXdg.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  if (tmp) setenv("TMPDIR", previousTmp.c_str(), 1);
  else unsetenv("TMPDIR");
}

TEST_F(ProjectTest, SaveWritesTheFrameAroundTheCurrentRecord) {
  auto project = NewProject();
  ASSERT_TRUE(project->Save());
  const std::string bytes = ReadBytes(folder / "Model.vlz");
  const std::string head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><varlo>\r\n\r\n"
                           "<FILEFORMATVERSION>60</FILEFORMATVERSION>\r\n<VERSION>\r\n<PROJECTSETTINGS>\r\n"
                           "<COMMONSETTINGS>\r\n<PROJECTFILENAME>" +
                           FromSystemPath(folder / "Model.vlz") + "</PROJECTFILENAME>\r\n<MODIFIED>" + TodayText() +
                           "</MODIFIED>\r\n<CREATED>" + TodayText() + "</CREATED>";
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  EXPECT_TRUE(EndsWithText(bytes, "\r\n</VERSION>\r\n</varlo>")) << bytes.substr(bytes.size() - 40);
  EXPECT_EQ(project->FileFormat, "60");

  project->ArchiveCurrentModel(0, "A", "");
  project->ArchiveCurrentModel(0, "B", "");
  project->Save();
  const std::string withVersions = ReadBytes(folder / "Model.vlz");
  EXPECT_TRUE(EndsWithText(withVersions, "</VERSION>\r\n\r\n</varlo>"));
  EXPECT_EQ(CountOccurrences(withVersions, "<VERSION>"), 3);
}

TEST_F(ProjectTest, SavedOpenedAndSavedAgainGivesTheSameBytes) {
  auto project = RichProject();
  project->Save();
  const std::string first = ReadBytes(folder / "Model.vlz");

  auto reopened = Reopen(folder / "Model.vlz");
  EXPECT_FALSE(reopened->IsModified());
  ASSERT_EQ(reopened->Versions.Count(), 2);
  EXPECT_EQ(reopened->GetVersionLabelOf("2"), "Test & Release");
  EXPECT_EQ(reopened->Diagrams.Count(), 2);
  reopened->Save();
  EXPECT_EQ(ReadBytes(folder / "Model.vlz"), first);

  // The type-1 version holds the model without diagrams and labels.
  const std::string record = reopened->Versions.GetVersionText("2");
  EXPECT_NE(record.find("<DATADICT>"), std::string::npos);
  EXPECT_EQ(record.find("<DIAGRAMS>"), std::string::npos);
  EXPECT_EQ(record.find("<LABELS>"), std::string::npos);
  EXPECT_NE(first.find("<VERSIONLABEL>Test &amp; Release</VERSIONLABEL>"), std::string::npos);
}

// Project files hold Windows-1252 bytes, as earlier versions wrote them: a
// model with only such characters saves the same bytes and reads back
// unchanged. Names Windows-1252 lacks go to the file as character references
// and come back whole.
TEST_F(ProjectTest, WindowsBytesStayAndOtherScriptsComeBackWhole) {
  auto project = RichProject();
  project->DataDictionary.FindEntity("CUSTOMER")->SetName("Größe €„…");
  project->RefreshAllDiagrams();
  project->Save();
  const std::string older = ReadBytes(folder / "Model.vlz");
  EXPECT_NE(older.find("<NAME>Gr\xF6\xDF" "e \x80\x84\x85</NAME>"), std::string::npos);
  EXPECT_EQ(older.find("&#"), std::string::npos);

  auto reopened = Reopen(folder / "Model.vlz");
  EXPECT_NE(reopened->DataDictionary.FindEntity("GRÖßE €„…"), nullptr);
  EXPECT_EQ(reopened->DataDictionary.FindEntity("GRÖSSE €„…"), nullptr);  // simple folding: ß stays one letter
  EXPECT_FALSE(reopened->IsModified());
  reopened->Save();
  EXPECT_EQ(ReadBytes(folder / "Model.vlz"), older);

  reopened->DataDictionary.FindEntity("ORDERS")->SetName("Заказы ✓ 🚀");
  reopened->RefreshAllDiagrams();
  reopened->Save();
  const std::string saved = ReadBytes(folder / "Model.vlz");
  EXPECT_NE(saved.find("&#1047;&#1072;&#1082;&#1072;&#1079;&#1099; &#10003; &#128640;"), std::string::npos);
  EXPECT_NE(saved.find("Gr\xF6\xDF" "e \x80\x84\x85"), std::string::npos);
  auto again = Reopen(folder / "Model.vlz");
  EXPECT_NE(again->DataDictionary.FindEntity("ЗАКАЗЫ ✓ 🚀"), nullptr);
  EXPECT_FALSE(again->IsModified());
  again->Save();
  EXPECT_EQ(ReadBytes(folder / "Model.vlz"), saved);
}

// Code frames of new views and triggers end in a line break, and so may a
// text area's text: none of them may make the second save differ.
TEST_F(ProjectTest, TextsEndingInLineBreaksSaveStably) {
  auto project = NewProject();
  TVELDiagram* main = project->Diagrams.GetMainDiagram();
  TVELEntity* orders = AddEntity(*project, main, "ORDERS");
  orders->AddChild<TVELTrigger>(true);
  project->AddObjectToDiagram(TVELObjectType::View, main, 200, 40, -1, -1);
  auto* area = static_cast<TVELTextArea*>(project->AddObjectToDiagram(TVELObjectType::TextArea, main, 40, 300, -1, -1));
  area->Text = "First line\r\nSecond line\r\n";
  project->RefreshAllDiagrams();
  project->Save();
  const std::string first = ReadBytes(folder / "Model.vlz");

  auto reopened = Reopen(folder / "Model.vlz");
  EXPECT_FALSE(reopened->IsModified());
  reopened->Save();
  EXPECT_EQ(ReadBytes(folder / "Model.vlz"), first);
}

TEST_F(ProjectTest, IsModifiedFollowsEveryKindOfChange) {
  auto project = RichProject();
  EXPECT_TRUE(project->IsModified());  // no file yet
  project->Save();
  EXPECT_FALSE(project->IsModified());

  struct Case {
    const char* name;
    std::function<void(TVELProject&)> change;
  };
  const std::vector<Case> cases = {
      {"model", [](TVELProject& p) { p.DataDictionary.FindEntity("ORDERS")->SetName("ORDER_LINES"); }},
      {"setting", [](TVELProject& p) { p.SetAuthor("Someone"); }},
      {"shape position",
       [](TVELProject& p) {
         TDGObject* shape = p.DataDictionary.FindEntity("CUSTOMER")->DiagramShapes[0];
         dynamic_cast<TDGControl*>(shape)->Left += 5;
         p.RepaintShape(shape);
       }},
      {"label", [](TVELProject& p) { p.RenameLabel("Label1", "Gold"); }},
      {"archive", [](TVELProject& p) { p.ArchiveCurrentModel(0, "More", ""); }},
      {"delete version", [](TVELProject& p) { p.Versions.MarkVersionDeleted("1"); }},
      {"relabel version", [](TVELProject& p) { p.Versions.FindByNumber("2")->VersionLabel = "Renamed"; }},
  };
  for (const Case& c : cases) {
    auto opened = Reopen(folder / "Model.vlz");
    EXPECT_FALSE(opened->IsModified()) << c.name;
    c.change(*opened);
    EXPECT_TRUE(opened->IsModified()) << c.name;
    opened->Save();
    EXPECT_FALSE(opened->IsModified()) << c.name;
  }

  // Another day's stamp in the file is no change.
  std::string bytes = ReadBytes(folder / "Model.vlz");
  const std::string stamp = "<MODIFIED>" + TodayText() + "</MODIFIED>";
  bytes.replace(bytes.find(stamp), stamp.size(), "<MODIFIED>2001-02-03</MODIFIED>");
  WriteBytes(folder / "Model.vlz", bytes);
  EXPECT_FALSE(Reopen(folder / "Model.vlz")->IsModified());
}

TEST_F(ProjectTest, AFailedSaveLeavesTheFormerFileWhole) {
  auto project = NewProject();
  project->Save();
  const std::string before = ReadBytes(folder / "Model.vlz");
  // The disk fills in the middle of the file.
  {
    TFileSizeLimit full(before.size() / 2);
    EXPECT_THROW(project->Save(), EVELError);
  }
  EXPECT_EQ(ReadBytes(folder / "Model.vlz"), before);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Model.vlz"});
}

TEST_F(ProjectTest, RepositoryMarkIsSavedButNotKeptInMemory) {
  auto project = NewProject();
  project->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "3");
  project->Save();
  EXPECT_NE(ReadBytes(folder / "Model.vlz").find("<REPOSITORYPROJECTCHANGED>1</REPOSITORYPROJECTCHANGED>"),
            std::string::npos);
  auto opened = Reopen(folder / "Model.vlz");
  EXPECT_EQ(opened->Settings.RepositorySettings.IndexOf("REPOSITORYPROJECTCHANGED"), -1);
  EXPECT_TRUE(opened->IsRepositoryProject());
  EXPECT_EQ(opened->GetRepositoryVersionNumber(), 3);
  EXPECT_FALSE(opened->IsModified());
}

TEST_F(ProjectTest, OlderFormatsAskBeforeConvertingAndUnknownFilesAreRefused) {
  const fs::path file = folder / "Model.vlz";
  const std::string old = "<FILEFORMATVERSION>51</FILEFORMATVERSION><VERSION></VERSION>";
  WriteBytes(file, old);
  auto project = std::make_unique<TVELProject>();
  std::string asked;
  project->OnConversionQuestion = [&](TVELProject*, const std::string& question) {
    asked = question;
    throw EVELError("User pressed cancel. Project not opened or converted.");
  };
  EXPECT_EQ(ErrorOf([&] { project->Open(file); }), "User pressed cancel. Project not opened or converted.");
  const std::string dir = FromSystemPath(folder);
  EXPECT_EQ(asked,
            "This is a project file for Varlo for Zavuradir version 5 and needs to be converted.\r\n\r\n"
            "For your convenience, a backup of the (original) file will be created. The original file \"" +
                dir + "/Model.vlz\" will be saved as \"" + dir +
                "/Model varlov51.vlz\".\r\n\r\nPlease note that when you save the converted project, the project "
                "can't be opened in an older version of Varlo for Zavuradir anymore.\r\n\r\nDo you wish to continue?");
  EXPECT_EQ(ReadBytes(file), old);
  EXPECT_FALSE(fs::exists(folder / "Model varlov51.vlz"));

  // Without a handler the conversion is refused too.
  EXPECT_THROW(TVELProject().Open(file), EVELError);

  WriteBytes(folder / "notes.txt", "just text");
  EXPECT_EQ(ErrorOf([&] { TVELProject().Open(folder / "notes.txt"); }),
            "The file \"" + dir + "/notes.txt\" is not a project file (its format is not known).");
  EXPECT_EQ(ErrorOf([&] { TVELProject().Open(folder / "missing.vlz"); }),
            "The project file \"" + dir + "/missing.vlz\" does not exist.");
}

TEST_F(ProjectTest, LoadingPutsTheHandlersBackAndReportsProgressOncePerPercent) {
  auto project = RichProject();
  std::vector<int32_t> percents;
  project->OnProgress = [&](TVELProject*, int32_t percent) { percents.push_back(percent); };
  project->Save();
  const std::string record = "<VERSION>" + ReadFirstVersionElement(folder / "Model.vlz") + "</VERSION>";
  project->LoadFromText(record, true);
  ASSERT_FALSE(percents.empty());
  EXPECT_LE(percents.back(), 100);
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_LT(percents[i - 1], percents[i]);

  std::string broken = record;
  const std::size_t w = broken.find("<W>");
  ASSERT_NE(w, std::string::npos);
  broken.replace(w, broken.find("</W>", w) - w, "<W>abc");
  EXPECT_THROW(project->LoadFromText(broken, false), EVELError);
  EXPECT_TRUE(project->DataDictionary.OnObjectAdded);
  EXPECT_TRUE(project->DataDictionary.OnObjectChange);
  EXPECT_TRUE(project->DataDictionary.OnObjectNameChange);
  EXPECT_TRUE(project->Diagrams.OnObjectChange);
  EXPECT_FALSE(project->DataDictionary.OnLoadProgress);
  EXPECT_FALSE(project->Diagrams.OnLoadProgress);
}

TEST_F(ProjectTest, NewObjectsTakeTheProjectsTemplatesAndLoadedOnesKeepTheirs) {
  auto project = NewProject();
  project->GetNameTemplates().SetValue("DEFAULTSCHEMANAME", "dbo");
  TVELDiagram* main = project->Diagrams.GetMainDiagram();
  TVELEntity* customer = AddEntity(*project, main, "CUSTOMER");
  TVELEntity* orders = AddEntity(*project, main, "ORDERS");
  TVELAttribute* qty = Attr(orders, "QTY");
  auto* relationship = static_cast<TVELRelationship*>(
      project->AddObjectToDiagram(TVELObjectType::Relationship, main, 0, 0, customer->ID, orders->ID));
  auto* index = orders->AddChild<TVELIndex>(true);

  EXPECT_EQ(customer->Schema, "dbo");
  EXPECT_EQ(orders->PKConstraint->NameTemplate, "PK_%table%");
  EXPECT_EQ(qty->NotNullConstraint->NameTemplate, "NN_%table%_%column%");
  EXPECT_EQ(relationship->NameTemplate, "%parent%_%child%");
  EXPECT_EQ(relationship->FKConstraint->NameTemplate, "%relname%");
  EXPECT_EQ(index->NameTemplate, "IDX_%table%_%counter%");

  // The names the templates give.
  Attr(customer, "ID")->SetPrimaryKey(true);
  qty->SetNotNull(true);
  EXPECT_EQ(index->GetName(), "IDX_ORDERS_1");
  EXPECT_EQ(orders->PKConstraint->GetName(), "PK_ORDERS");
  EXPECT_EQ(qty->NotNullConstraint->GetName(), "NN_ORDERS_QTY");
  EXPECT_EQ(relationship->GetName(), "CUSTOMER_ORDERS");
  EXPECT_EQ(relationship->FKConstraint->GetName(), "CUSTOMER_ORDERS");

  // Loaded objects keep what their file says.
  relationship->SetNameTemplate("%child%_OF_%parent%");
  project->Save();
  auto opened = Reopen(folder / "Model.vlz");
  EXPECT_EQ(opened->DataDictionary.FindRelationship(relationship->GetName())->NameTemplate, "%child%_OF_%parent%");

  auto plain = NewProject("Plain.vlz", "poor");
  plain->GetNameTemplates().SetValue("DEFAULTSCHEMANAME", "dbo");
  EXPECT_EQ(AddEntity(*plain, plain->Diagrams.GetMainDiagram(), "E")->Schema, "");
}

TEST_F(ProjectTest, HidingRulesFollowDiagramNames) {
  auto project = NewProject();
  TVELDiagram* main = project->Diagrams.GetMainDiagram();
  TVELDiagram* sales = project->Diagrams.AddDiagram();
  sales->SetName("Sales");
  TVELEntity* entity = AddEntity(*project, main, "ITEM");
  TVELAttribute* price = Attr(entity, "PRICE");
  TVELAttribute* cost = Attr(entity, "COST");

  project->Settings.HidingRules = {"[sales].PRICE", "PRICE"};
  sales->SetName("Orders");
  EXPECT_EQ(project->Settings.HidingRules, (TStringList{"[Orders].PRICE", "PRICE"}));

  project->Settings.HidingRules = {"PRICE", "[Main Diagram].COST"};
  EXPECT_EQ(project->FindHidingRule(main, *price), 0);
  EXPECT_EQ(project->FindHidingRule(sales, *price), 0);
  EXPECT_EQ(project->FindHidingRule(main, *cost), 1);
  EXPECT_EQ(project->FindHidingRule(sales, *cost), -1);
  EXPECT_TRUE(main->IsAttributeHidden(*cost));
  EXPECT_FALSE(sales->IsAttributeHidden(*cost));
}

TEST_F(ProjectTest, ObjectsGetShapesWhereTheyBelong) {
  auto project = NewProject();
  auto other = NewProject("Other.vlz");
  EXPECT_EQ(project->AddObjectToDiagram(TVELObjectType::Entity, other->Diagrams.GetMainDiagram(), 0, 0, -1, -1), nullptr);
  EXPECT_EQ(project->DataDictionary.Count(), 0);

  TVELDiagram* second = project->Diagrams.AddDiagram();
  TVELEntity* entity = AddEntity(*project, second, "E1");
  ASSERT_EQ(entity->DiagramShapes.size(), 2u);
  auto* onSecond = dynamic_cast<TDGControl*>(second->FindObjectByID(entity->ID));
  ASSERT_NE(onSecond, nullptr);
  EXPECT_EQ(onSecond->Left, 40);
  EXPECT_EQ(onSecond->Top, 50);
  EXPECT_NE(project->Diagrams.GetMainDiagram()->FindObjectByID(entity->ID), nullptr);

  std::vector<int32_t> ids{7};
  project->AddMissingShapes(project->Diagrams.GetMainDiagram(), ids);
  EXPECT_EQ(ids, std::vector<int32_t>{7});

  TVELEntity* bare = AddNamedEntity(project->DataDictionary, "BARE");
  project->AddMissingShapes(project->Diagrams.GetMainDiagram(), ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{7, bare->ID}));
  ASSERT_EQ(bare->DiagramShapes.size(), 1u);
  EXPECT_EQ(dynamic_cast<TDGControl*>(bare->DiagramShapes[0])->Left, 100);
  EXPECT_EQ(dynamic_cast<TDGControl*>(bare->DiagramShapes[0])->Top, 100);

  // Deleting an entity removes its shapes everywhere.
  std::vector<TVELNamedObject*> deleted;
  project->OnObjectDeleted = [&](TVELNamedObject* object, TDGObject*) {
    if (object) deleted.push_back(object);
  };
  const int32_t id = entity->ID;
  project->DataDictionary.DeleteObject(entity);
  EXPECT_EQ(second->FindObjectByID(id), nullptr);
  EXPECT_EQ(project->Diagrams.GetMainDiagram()->FindObjectByID(id), nullptr);
  EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(ProjectTest, CopyAndPasteCarryObjectsAndShapes) {
  auto project = NewProject();
  TVELDiagram* main = project->Diagrams.GetMainDiagram();
  TVELEntity* e1 = AddEntity(*project, main, "E1");
  TVELEntity* e2 = AddEntity(*project, main, "E2");
  TVELNamedObject* relationship = project->AddObjectToDiagram(TVELObjectType::Relationship, main, 0, 0, e1->ID, e2->ID);

  const std::string plain = project->CopySelectionToText({e1, e2}, nullptr);
  EXPECT_EQ(CountOccurrences(plain, "<ENT>"), 2);
  EXPECT_EQ(plain.find("<ENTC>"), std::string::npos);

  const std::string text = project->CopySelectionToText({e1, e2, relationship}, main);
  EXPECT_EQ(CountOccurrences(text, "<ENTC>"), 2);
  const int before = project->DataDictionary.Count();
  project->PasteFromText(text, main, true);
  TVELObjectRefs entities;
  project->DataDictionary.GetEntities(entities);
  ASSERT_EQ(entities.Count(), 4);
  TVELObjectRefs relationships;
  project->DataDictionary.GetRelationships(relationships);
  ASSERT_EQ(relationships.Count(), 2);
  EXPECT_EQ(project->DataDictionary.Count(), before + 3);
  auto* pasted = static_cast<TVELRelationship*>(relationships.GetObject(1));
  EXPECT_EQ(pasted->ParentObjectID, entities.GetObject(2)->ID);
  EXPECT_EQ(pasted->ChildObjectID, entities.GetObject(3)->ID);
  for (int i = 2; i < 4; ++i) EXPECT_FALSE(entities.GetObject(i)->DiagramShapes.empty());
  EXPECT_FALSE(pasted->DiagramShapes.empty());
}

TEST_F(ProjectTest, StampsLabelsAndVersionsFollowTheProject) {
  auto project = NewProject();
  TVELDiagram* main = project->Diagrams.GetMainDiagram();
  auto* stamp = static_cast<TVELStamp*>(project->AddObjectToDiagram(TVELObjectType::Stamp, main, 0, 0, -1, -1));
  auto* second = static_cast<TVELStamp*>(project->AddObjectToDiagram(TVELObjectType::Stamp, main, 0, 0, -1, -1));
  project->SetProjectName("Warehouse");
  EXPECT_EQ(stamp->ProjectName, "Warehouse");
  EXPECT_EQ(second->ProjectName, "Warehouse");

  TVELEntity* entity = AddEntity(*project, main, "E1");
  Attr(entity, "A1")->AddLabel("gold");
  entity->AddLabel("Gold");
  project->RenameLabel("GOLD", "Silver");
  EXPECT_EQ(entity->Labels, TStringList{"Silver"});
  EXPECT_EQ(entity->Attributes.GetObject(0)->Labels, TStringList{"Silver"});
  project->RemoveLabel("Silver");
  EXPECT_TRUE(entity->Labels.empty());
  EXPECT_TRUE(entity->Attributes.GetObject(0)->Labels.empty());

  TVELVersionInfo* info = project->ArchiveCurrentModel(1, "Test & Release", "");
  entity->SetName("LATER");
  project->Save();
  auto opened = Reopen(folder / "Model.vlz");
  ASSERT_EQ(opened->Versions.Count(), 1);
  EXPECT_EQ(opened->Versions.GetVersion(0)->VersionLabel, "Test & Release");
  TVELDataDictionary archived;
  opened->LoadVersionInto(info->VersionNumber, archived);
  EXPECT_NE(archived.FindEntity("E1"), nullptr);
  EXPECT_EQ(archived.FindEntity("LATER"), nullptr);
  TVELDataDictionary current;
  opened->LoadVersionInto("", current);
  EXPECT_NE(current.FindEntity("LATER"), nullptr);
}
