// Bringing another project file into the active one: shapes by name, the
// diagram lists, the checks of the other file, and the diagrams carried over.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "compare/zDifferences.h"
#include "elements/zXMLUtils.h"
#include "model/zView.h"
#include "project/zMergeProjects.h"
#include "project/zProject.h"
#include "project/zVersions.h"
#include "zFixedMetricsCanvas.h"
#include "zMergeProjectsFixture.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Works in a folder of its own on disk, because these tests save projects and read them back. The
// two scope members exist before SetUp runs and are destroyed only after the test body, so they
// outlive the projects a test holds as locals.
class MergeProjectsTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  fs::path folder_;

  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) / ("merge_" + CurrentTestName());
    // Files left by an earlier run would otherwise still be there, and a case such as a file that
    // must not exist could then fail. Removing a folder that is not there is no error.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }

  std::unique_ptr<TVELProject> NewProject(const std::string& file, const std::string& target = "full") {
    return merge_fixture::NewProject(folder_ / file, target);
  }

  // Names are read through the bound model objects, so a shape tied to the wrong object shows up
  // here. Sorting makes the result independent of the order in which shapes were created. A
  // control without a model object would be dereferenced as null.
  static std::vector<std::string> ShownNames(const TVELDiagram& diagram) {
    std::vector<std::string> names;
    for (int i = 0; i < diagram.ControlCount(); ++i) names.push_back(diagram.GetControl(i)->ModelObject->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Goes through the file: the project is saved and its first version element read back, so the
  // text is what a merge would find on disk. The function returns a value, so it has to use
  // EXPECT; ASSERT works only in functions returning void.
  static std::string CurrentText(TVELProject& project) {
    EXPECT_TRUE(project.Save());
    return ReadFirstVersionElement(project.FileName());
  }
};

TEST(MergeShapeNames, NamesGoBackToTheObjectOfTheShapesOwnKind) {
  TFixtureTargetsScope targets;
  auto model = NewModel("full");
  TVELEntity* orders = AddNamedEntity(*model, "Orders");
  // Shares its name with the entity above, so the name alone cannot decide which object a shape
  // means; the tag of the shape has to.
  auto* view = AddTopObject<TVELView>(*model, "Orders");
  view->ObjectType = TVELObjectType::View;
  AddNamedEntity(*model, "Customers");
  // The lower-case "orders" and the padded " Orders " must both be found, so matching ignores case
  // and surrounding blanks. "Nowhere" has no object of any kind, and no relationship is called
  // "Orders", so those two shapes must come out as they went in.
  const std::string shapes =
      WrapInXMLTag("ENTC", "<NAME>orders</NAME><L>1</L>") + WrapInXMLTag("ENTC", "<NAME>Nowhere</NAME>") +
      WrapInXMLTag("RELC", "<NAME>Orders</NAME>") + WrapInXMLTag("VIEWC", "<NAME> Orders </NAME>") +
      WrapInXMLTag("TEXTC", "<NAME>Orders</NAME>");
  const std::string out = ReplaceShapeNamesByIDs(shapes, *model);
  std::vector<std::string> elements;
  // Elements are collected tag by tag, not in text order. That is why TEXTC, last in the input,
  // comes before RELC in the expected list. Returning true goes on to the next element, which the
  // two ENTC shapes need.
  for (const char* tag : {"ENTC", "TEXTC", "RELC", "VIEWC"})
    ForEachXMLElement(tag, out, [&](std::string_view e) {
      elements.push_back(std::string(tag) + ":" + std::string(e));
      return true;
    });
  EXPECT_EQ(elements, (std::vector<std::string>{
                          "ENTC:<ID>" + std::to_string(orders->ID) + "</ID><L>1</L>",
                          "ENTC:<NAME>Nowhere</NAME>",
                          // No text area has the name: the shape keeps it and the loader skips it.
                          "TEXTC:<NAME>Orders</NAME>",
                          "RELC:<NAME>Orders</NAME>",
                          "VIEWC:<ID>" + std::to_string(view->ID) + "</ID>",
                      }));
}

TEST(MergeShapeNames, IdentifiersBecomeEscapedNamesOfTheOriginalObjects) {
  TFixtureTargetsScope targets;
  auto model = NewModel("full");
  TVELEntity* entity = AddNamedEntity(*model, "R&D");
  // Shapes in a file carry the numbers the objects had there, so the lookup goes by OriginalID and
  // not by the ID the object has in this model.
  entity->OriginalID = 40;
  // Only the ID element may be exchanged: the DIAGRAMID with the same value 40 stays. Number 41
  // belongs to no object and "x" is no number, so both shapes keep what they have.
  const std::string shapes = WrapInXMLTag("ENTC", "<ID>40</ID><DIAGRAMID>40</DIAGRAMID>") +
                             WrapInXMLTag("ENTC", "<ID>41</ID>") + WrapInXMLTag("ENTC", "<ID>x</ID>");
  const std::string named = ReplaceShapeIDsByNames(shapes, *model);
  EXPECT_NE(named.find("<NAME>R&amp;D</NAME><DIAGRAMID>40</DIAGRAMID>"), std::string::npos) << named;
  EXPECT_NE(named.find("<ID>41</ID>"), std::string::npos);
  EXPECT_NE(named.find("<ID>x</ID>"), std::string::npos);
  // The way back must undo the escaping, "R&amp;D" to "R&D", to find the entity. It then yields
  // the current ID rather than the 40 the shape started with.
  EXPECT_NE(ReplaceShapeNamesByIDs(named, *model).find("<ID>" + std::to_string(entity->ID) + "</ID>"),
            std::string::npos);
}

TEST_F(MergeProjectsTest, DiagramsAreAddedUpdatedAndDeletedByName) {
  // The other project numbers its objects in another order.
  auto other = NewProject("other.vlz");
  TVELEntity* oItems = merge_fixture::Entity(*other, "Items");
  TVELEntity* oOrders = merge_fixture::Entity(*other, "Orders");
  TVELEntity* oCustomers = merge_fixture::Entity(*other, "Customers");
  merge_fixture::Relate(*other, oCustomers, oOrders);
  merge_fixture::Subdiagram(*other, "Sales Area", {oCustomers, oOrders});
  merge_fixture::Subdiagram(*other, "Billing", {oItems, oOrders});
  // Taken after the last change to the other project, since the merge sees just this text and not
  // the project object.
  const std::string otherText = CurrentText(*other);

  auto active = NewProject("active.vlz");
  TVELEntity* customers = merge_fixture::Entity(*active, "Customers");
  TVELEntity* orders = merge_fixture::Entity(*active, "Orders");
  TVELEntity* items = merge_fixture::Entity(*active, "Items");
  merge_fixture::Relate(*active, customers, orders);
  // If Customers had the same number in both projects, a merge that bound shapes by number would
  // pass unnoticed.
  ASSERT_NE(customers->ID, oCustomers->ID);
  // Differs only in case from the "Sales Area" to be added, and shows Items instead of Customers
  // and Orders, so the two diagrams can be told apart afterwards.
  merge_fixture::Subdiagram(*active, "sales area", {items});
  merge_fixture::Subdiagram(*active, "Billing", {customers});
  merge_fixture::Subdiagram(*active, "Old", {customers});
  merge_fixture::Subdiagram(*active, "Kept", {items});
  TVELSettingsList& settings = active->Settings.Merge_Settings;
  // Names are separated by semicolons. Each of the three lists pairs an ordinary name with an
  // awkward one: "Missing" and "Nowhere" are in neither project, and the main diagram must survive
  // being listed for deletion.
  settings.SetValue("DIAGRAMSTOADD", "Sales Area;Missing");
  settings.SetValue("DIAGRAMSTOUPDATE", "Billing;Nowhere");
  settings.SetValue("DIAGRAMSTODELETE", "Old;Main Diagram");

  MergeProjectDiagrams(*active, otherText);

  TVELDiagrams& diagrams = active->Diagrams;
  EXPECT_EQ(diagrams.FindByName("Old"), nullptr);
  ASSERT_NE(diagrams.GetMainDiagram(), nullptr);
  ASSERT_NE(diagrams.FindByName("Kept"), nullptr);
  EXPECT_EQ(ShownNames(*diagrams.FindByName("Kept")), (std::vector<std::string>{"Items"}));
  // The name is taken without regard to case, so the added one is numbered.
  EXPECT_EQ(diagrams.FindByName("Sales Area"), nullptr);
  const TVELDiagram* added = diagrams.FindByName("Sales Area1");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(ShownNames(*added), (std::vector<std::string>{"Customers", "Orders"}));
  // Compares pointers, not names: the shapes must be bound to the active project's own entities,
  // although the diagram came from a text with other numbers.
  std::set<const TVELNamedObject*> bound;
  for (int i = 0; i < added->ControlCount(); ++i) bound.insert(added->GetControl(i)->ModelObject);
  EXPECT_EQ(bound, (std::set<const TVELNamedObject*>{customers, orders}));
  // Both ends are shown, so the main diagram rule draws their relationship.
  EXPECT_EQ(added->ConnectorCount(), 1);
  // A name the other project lacks still makes a diagram, with nothing on it.
  ASSERT_NE(diagrams.FindByName("Missing"), nullptr);
  EXPECT_EQ(diagrams.FindByName("Missing")->ControlCount(), 0);

  const TVELDiagram* billing = diagrams.FindByName("Billing");
  ASSERT_NE(billing, nullptr);
  // Billing showed Customers before. An update replaces the content, so Customers is gone instead
  // of being joined by Items and Orders.
  EXPECT_EQ(ShownNames(*billing), (std::vector<std::string>{"Items", "Orders"}));
  // The only relationship joins Customers and Orders, and Customers is not on this diagram, so
  // there is no line to draw.
  EXPECT_EQ(billing->ConnectorCount(), 0);
}

TEST_F(MergeProjectsTest, DiagramListsCompareShapesByObjectName) {
  auto other = NewProject("other.vlz");
  TVELEntity* oOrders = merge_fixture::Entity(*other, "Orders");
  TVELEntity* oCustomers = merge_fixture::Entity(*other, "Customers");
  merge_fixture::Subdiagram(*other, "Same", {oCustomers, oOrders});
  merge_fixture::Subdiagram(*other, "orders", {oOrders});
  merge_fixture::Subdiagram(*other, "New", {oOrders});
  const std::string otherText = CurrentText(*other);

  auto active = NewProject("active.vlz");
  TVELEntity* customers = merge_fixture::Entity(*active, "Customers");
  TVELEntity* orders = merge_fixture::Entity(*active, "Orders");
  // The numbers have to differ, or "Same" could be found unchanged by comparing raw identifiers
  // instead of names.
  ASSERT_NE(orders->ID, oOrders->ID);
  merge_fixture::Subdiagram(*active, "Same", {customers, orders});
  // The counterpart "orders" shows the entity Orders while this one shows Customers, so the pair
  // differs in content as well as in case.
  merge_fixture::Subdiagram(*active, "Orders", {customers});
  merge_fixture::Subdiagram(*active, "Gone", {customers});

  TVELDataDictionary otherModel;
  // Fills otherModel from the file and hands back the texts. The diagram text and the model belong
  // together: the shapes are numbered as in that file, and the model supplies their names.
  const TVELMergeSource source = LoadMergeSource(other->FileName(), active->FileName(), active->DataDictionary,
                                                 otherModel);
  TVELDifferences differences;
  CompareForMerge(active->DataDictionary, otherModel, differences);
  const TVELMergeDiagramLists lists = ListMergeDiagrams(*active, source.DiagramsText, otherModel);
  EXPECT_EQ(lists.Unchanged, (TStringList{"Same"}));
  EXPECT_EQ(lists.ToUpdate, (TStringList{"Orders"}));
  // "Orders" is not listed for deletion although the other project has only the lower-case
  // spelling; the match that ignores case is enough to keep it.
  EXPECT_EQ(lists.ToDelete, (TStringList{"Gone"}));
  // "orders" is compared with "Orders" for the update, yet no diagram has
  // exactly its name, so it is offered for adding too.
  EXPECT_EQ(lists.ToAdd, (TStringList{"orders", "New"}));
}

TEST_F(MergeProjectsTest, TheOtherFileIsCheckedBeforeItsModelIsTaken) {
  auto active = NewProject("active.vlz");
  merge_fixture::Entity(*active, "Orders");
  ASSERT_TRUE(active->Save());
  auto other = NewProject("other.vlz");
  merge_fixture::Entity(*other, "Items");
  ASSERT_TRUE(other->Save());
  auto poor = NewProject("poor.vlz", "poor");
  ASSERT_TRUE(poor->Save());
  // Version 51 is refused by its number. The file holds no model at all, so the message must come
  // from the version check and not from a failed load.
  WriteBytes(folder_ / "old.vlz", "<VARLO>\r\n<FILEFORMATVERSION>51</FILEFORMATVERSION>\r\n</VARLO>");
  // Version 60 gets past the version check, and the unknown target then makes the load itself
  // fail, which is reported with a different message.
  WriteBytes(folder_ / "broken.vlz",
             "<VARLO>\r\n<FILEFORMATVERSION>60</FILEFORMATVERSION>\r\n<VERSION>\r\n<DATADICT>\r\n<DBID>nosuchtarget</DBID>"
             "\r\n</DATADICT>\r\n</VERSION>\r\n</VARLO>");
  const fs::path activeFile = active->FileName();
  // Goes into the folder, up again and back down by name, so it reaches active.vlz by a path that
  // differs as text. Comparing the plain strings would miss that it is the active project.
  const fs::path otherSpelling = folder_ / "." / ".." / folder_.filename() / "active.vlz";

  struct TCase {
    fs::path file;
    std::string message;
  };
  const std::vector<TCase> cases = {
      {folder_ / "none.vlz", "File \"" + (folder_ / "none.vlz").string() + "\" does not exist."},
      {otherSpelling, "File \"" + otherSpelling.string() + "\" may not be the active project."},
      {folder_ / "old.vlz",
       "Merging projects is only supported for projects saved in V6.0.0 or higher. Please convert/save the other "
       "project first."},
      {poor->FileName(),
       "Target DBMS of active project (\"Full Test SQL 1\") and the other project (\"Poor Test Files 2\") are "
       "different. The target DBMS of both projects must be the same."},
  };
  for (const TCase& c : cases) {
    // A new model for each case keeps one refused file from influencing the next.
    TVELDataDictionary model;
    EXPECT_EQ(ErrorOf([&] { LoadMergeSource(c.file, activeFile, active->DataDictionary, model); }), c.message)
        << c.file;
  }
  // Shared by the failing load here and the good one below, so loading must also work on a model
  // that a failed attempt has been given.
  TVELDataDictionary model;
  const std::string broken =
      ErrorOf([&] { LoadMergeSource(folder_ / "broken.vlz", activeFile, active->DataDictionary, model); });
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the message.
  EXPECT_EQ(broken.rfind("Error loading project \"" + (folder_ / "broken.vlz").string() + "\". ", 0), 0u) << broken;
  // The fixed words make 26 characters; anything beyond those and the path is the reason for the
  // failure, which must not be empty. Its wording is left open.
  EXPECT_GT(broken.size(), std::string("Error loading project \"\". ").size() + (folder_ / "broken.vlz").string().size());

  const TVELMergeSource source = LoadMergeSource(other->FileName(), activeFile, active->DataDictionary, model);
  ASSERT_NE(model.FindEntity("Items"), nullptr);
  // After loading, OriginalID equals the number in the file. ReplaceShapeIDsByNames depends on
  // this to find the object of a shape.
  EXPECT_EQ(model.FindEntity("Items")->OriginalID, model.FindEntity("Items")->ID);
  EXPECT_NE(source.DiagramsText.find("<DIAGRAM>"), std::string::npos);
  EXPECT_EQ(source.Text, ReadFirstVersionElement(other->FileName()));
}

TEST_F(MergeProjectsTest, ComparisonTicksWhatComesFromTheOtherProject) {
  auto active = NewProject("active.vlz");
  merge_fixture::Entity(*active, "Orders");
  merge_fixture::Entity(*active, "Local");
  auto other = NewProject("other.vlz");
  merge_fixture::Entity(*other, "Remote");
  TVELEntity* changed = merge_fixture::Entity(*other, "Orders");
  // The extra attribute is what makes the two Orders entities differ; without it the pair would
  // not be reported as an update.
  Attr(changed, "QTY");
  ASSERT_TRUE(other->Save());
  TVELDataDictionary otherModel;
  LoadMergeSource(other->FileName(), {}, active->DataDictionary, otherModel);
  TVELDifferences differences;
  EXPECT_TRUE(CompareForMerge(active->DataDictionary, otherModel, differences));
  // Keyed by left and right name, left being the active project. An object found on one side only
  // leaves the other half empty, as in "Local|". A missing key would yield an empty description,
  // so the comparisons below would still fail.
  std::map<std::string, std::pair<bool, std::string>> seen;
  for (TVELNamedObject* object : differences) {
    auto* d = static_cast<TVELDifference*>(object);
    seen[d->LeftName + "|" + d->RightName] = {d->Selected, d->Description};
  }
  // An object found only in the active project is listed but not ticked, so local work is not
  // deleted unless someone selects it. Additions and updates start out ticked.
  EXPECT_EQ(seen["Local|"], std::make_pair(false, std::string("Delete from project")));
  EXPECT_EQ(seen["|Remote"], std::make_pair(true, std::string("Add to project")));
  EXPECT_EQ(seen["Orders|Orders"], std::make_pair(true, std::string("Update in project")));

  // A project opened from a file and that file differ nowhere.
  ASSERT_TRUE(active->Save());
  TVELProject opened;
  opened.Open(active->FileName());
  // The active path is left empty because the project is loaded against its own file, which would
  // be refused if the path were given.
  LoadMergeSource(active->FileName(), {}, opened.DataDictionary, otherModel);
  EXPECT_FALSE(CompareForMerge(opened.DataDictionary, otherModel, differences));
  // Unchanged objects are listed too: Orders and Local make two. The list and the model were both
  // used above, so a higher count would mean that earlier entries, such as Remote, had stayed.
  EXPECT_EQ(differences.Count(), 2);
  for (TVELNamedObject* object : differences)
    EXPECT_EQ(static_cast<TVELDifference*>(object)->Status, TVELDifferenceStatus::Unchanged);
}

TEST(MergeSummary, CountsTicksAndNamesSubdiagramsInCommaText) {
  TVELDifferences differences;
  // Two ticked additions, one deletion without a tick, one ticked change and one unchanged object
  // give the counts 2, 0 and 1: only ticked entries count, and unchanged ones appear nowhere.
  for (auto [status, selected] : std::vector<std::pair<TVELDifferenceStatus, bool>>{
           {TVELDifferenceStatus::RightOnly, true},
           {TVELDifferenceStatus::RightOnly, true},
           {TVELDifferenceStatus::LeftOnly, false},
           {TVELDifferenceStatus::Changed, true},
           {TVELDifferenceStatus::Unchanged, false}}) {
    // The list takes ownership of the difference; the returned pointer is only borrowed to fill in
    // the fields.
    auto* d = differences.Add(std::make_unique<TVELDifference>(&differences));
    d->Status = status;
    d->Selected = selected;
  }
  const std::string dashes(46, '-');
  const std::string expected =
      "Varlo for Zavuradir project file to merge with:\r\n/tmp/other.vlz\r\n\r\n" + dashes +
      "\r\n\r\nDatabase objects to add/delete or update:\r\n\r\n"
      "Add 2 objects to the active project.\r\nDelete 0 objects from the active project.\r\n"
      "Update 1 objects in the active project.\r\n\r\n" +
      dashes +
      "\r\n\r\nSubdiagrams to add/delete or update:\r\n\r\n"
      "Add 1 subdiagrams (\"Sales Area\") to the active project.\r\n"
      "Delete 2 subdiagrams (Old,Older) from the active project.\r\n"
      "No subdiagrams will be updated.\r\n\r\n" +
      dashes +
      "\r\n\r\nArchiving current model:\r\nYour current model will be archived prior to merging the projects.\r\n\r\n" +
      dashes + "\r\n\r\nClick \"Finish\" to start merging the projects.";
  // In comma text a name with a blank is quoted, hence "Sales Area" in quotes, while Old,Older
  // stand bare with no blank after the comma.
  EXPECT_EQ(MergeSummaryText("/tmp/other.vlz", differences, {"Sales Area"}, {"Old", "Older"}, {}), expected);
  // Empty diagram lists get a sentence of their own instead of a count of zero, unlike the
  // objects, where "Delete 0 objects" is written out.
  const std::string none = MergeSummaryText("x", differences, {}, {}, {});
  for (const char* line : {"No subdiagrams will be added.", "No subdiagrams will be deleted.",
                           "No subdiagrams will be updated."})
    EXPECT_NE(none.find(line), std::string::npos) << line;
}

}  // namespace
