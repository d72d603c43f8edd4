// The model container as a DATADICT element: fresh numbering, saving,
// loading and the repairs that loading runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zModelWriter.h"
#include "model/zProcedure.h"
#include "model/zPropagationSwitch.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

std::string Body(const std::string& saved) { return ReadRawLeafFromXML("DATADICT", saved); }

// A model with one object of every kind, keys propagated and consistent, so
// that a reload has nothing to repair.
std::unique_ptr<TVELDataDictionary> FullModel() {
  auto model = NewModel("full");
  TFixtureTargetsScope scope;
  auto* domain = model->AddObject<TVELDomain>(true);
  domain->SetName("MONEY");
  domain->DataType->SetPropertyValue("DataType", "DECIMAL");
  domain->SetCheckConstraint("VALUE > 0");

  auto* customer = model->AddObject<TVELEntity>(true);
  customer->SetName("CUSTOMER");
  customer->Schema = "SALES";
  auto* id = customer->AddChild<TVELAttribute>(true);
  id->SetName("ID");
  id->DataType->SetPropertyValue("DataType", "INTEGER");
  id->SetPrimaryKey(true);
  auto* credit = customer->AddChild<TVELAttribute>(true);
  credit->SetName("CREDIT");
  credit->SetDomainID(domain->ID);

  auto* orders = model->AddObject<TVELEntity>(true);
  orders->SetName("ORDERS");
  auto* rel = model->AddObject<TVELRelationship>(true);
  rel->ParentObjectID = customer->ID;
  rel->ChildObjectID = orders->ID;
  rel->RelationshipType = TVELRelationshipType::NonIdentifying;
  rel->CreateMissingFKAttributes();

  auto* sub = model->AddObject<TVELSubCategory>(true);
  sub->AOID = customer->ID;
  auto* link = model->AddObject<TVELSubCategoryConnection>(true);
  link->ParentObjectID = customer->ID;
  link->ChildObjectID = sub->ID;

  model->AddObject<TVELTextArea>(true)->Text = "Note <1> & more";
  model->AddObject<TVELStamp>(true)->Author = "Me";
  model->AddObject<TVELGroupbox>(true)->Caption = "Orders";
  model->AddObject<TVELSequence>(true);
  // A new view's or procedure's code ends in a line break, which an element
  // value does not keep.
  model->AddObject<TVELProcedure>(true)->Code = "CREATE PROCEDURE %procname%\r\nAS BEGIN END";
  model->AddObject<TVELView>(true)->Code = "CREATE VIEW %viewname% AS\r\nSELECT 1";
  model->AddObject<TVELRule>(true)->Code = "CREATE RULE r AS ON INSERT";
  return model;
}

std::unique_ptr<TVELDataDictionary> Loaded(const std::string& body) {
  TFixtureTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->LoadFromXML(body);
  return model;
}

const char kTwelveEmptyGroups[] =
    "\r\n<DOMAINS>\r\n</DOMAINS>\r\n<ENTITIES>\r\n</ENTITIES>\r\n<SUBCATEGORIES>\r\n</SUBCATEGORIES>"
    "\r\n<TEXTAREAS>\r\n</TEXTAREAS>\r\n<GROUPBOXES>\r\n</GROUPBOXES>\r\n<STAMPS>\r\n</STAMPS>"
    "\r\n<SEQUENCES>\r\n</SEQUENCES>\r\n<PROCEDURES>\r\n</PROCEDURES>\r\n<VIEWS>\r\n</VIEWS>"
    "\r\n<RELATIONSHIPS>\r\n</RELATIONSHIPS>\r\n<SUBCATEGORYCONNECTIONS>\r\n</SUBCATEGORYCONNECTIONS>"
    "\r\n<RULES>\r\n</RULES>";

}  // namespace

TEST(DataDictionaryXML, FreshContainerNamesAndNumbersFromTwo) {
  auto model = NewModel("full");
  std::vector<TVELNamedObject*> added;
  model->OnObjectAdded = [&](TVELNamedObject* o) { added.push_back(o); };
  auto* e1 = model->AddObject<TVELEntity>(true);
  auto* e2 = model->AddObject<TVELEntity>(true);
  EXPECT_EQ(e1->GetName(), "Entity1");
  EXPECT_EQ(e1->ID, 2);
  EXPECT_EQ(e2->GetName(), "Entity2");
  EXPECT_EQ(e2->ID, 3);
  EXPECT_EQ(added, (std::vector<TVELNamedObject*>{e1, e2}));
  EXPECT_EQ(e1->Owner, model.get());

  // Without naming the loader sets name and identifier itself.
  TVELNamedObject* bare = model->AddObject(TVELObjectType::Domain, false);
  EXPECT_EQ(bare->ClassName(), "TVELDomain");
  EXPECT_EQ(bare->GetName(), "");
  EXPECT_EQ(bare->ID, 0);
  // The first free number, whatever the case of the names taken.
  e1->SetName("ENTITY3");
  EXPECT_EQ(model->AddObject<TVELEntity>(true)->GetName(), "Entity1");
  EXPECT_EQ(model->AddObject<TVELEntity>(true)->GetName(), "Entity4");
}

TEST(DataDictionaryXML, NewObjectsTakeTheTargetsFirstCodesAndCodeFrames) {
  auto model = NewModel("full");
  auto* sequence = model->AddObject<TVELSequence>(true);
  EXPECT_EQ(sequence->GetName(), "Sequence1");
  // "seqcyclecodes=;CYCLE;NO CYCLE": the first entry is the empty one.
  EXPECT_EQ(sequence->Cycle, "");
  EXPECT_EQ(sequence->Order, "");
  EXPECT_EQ(sequence->CacheCode, "");
  EXPECT_EQ(sequence->IntegerType, "SMALLINT");
  EXPECT_EQ(model->AddObject<TVELView>(true)->Code, "CREATE VIEW %viewname% AS\r\n");
  EXPECT_EQ(model->AddObject<TVELProcedure>(true)->Code, "CREATE PROCEDURE %procname%\r\n");
  EXPECT_EQ(model->AddObject<TVELRule>(true)->GetName(), "Rules1");
  // Lists without entries leave the fields empty.
  auto poor = NewModel("poor");
  EXPECT_EQ(poor->AddObject<TVELSequence>(true)->IntegerType, "");
  EXPECT_EQ(poor->AddObject<TVELView>(false)->Code, "");
}

TEST(DataDictionaryXML, EmptyModelWritesIdsAndAllTwelveGroups) {
  auto model = NewModel("full");
  EXPECT_EQ(model->SaveToXML(), std::string("\r\n<DATADICT>\r\n<DBID>full</DBID>\r\n<LASTID>1</LASTID>") +
                                    kTwelveEmptyGroups + "\r\n</DATADICT>");
  auto reloaded = Loaded(Body(model->SaveToXML()));
  EXPECT_EQ(reloaded->SaveToXML(), model->SaveToXML());
  EXPECT_EQ(reloaded->AddObject<TVELEntity>(true)->ID, 2);
}

TEST(DataDictionaryXML, SaveLoadSaveGivesTheSameText) {
  auto model = FullModel();
  const std::string saved = model->SaveToXML();
  // Every group holds its objects in the order of the groups.
  std::size_t last = 0;
  for (const char* tag : {"<DOMAIN>", "<ENT>", "<SUBCAT>", "<TEXTAR>", "<GROUPBOX>", "<STAMP>", "<SEQUENCE>",
                          "<PROCEDURE>", "<VIEW>", "<REL>", "<SUBCATEGORYCONNECTION>", "<RULE>"}) {
    const std::size_t at = saved.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    EXPECT_GT(at, last) << tag;
    last = at;
  }
  auto reloaded = Loaded(Body(saved));
  EXPECT_EQ(reloaded->SaveToXML(), saved);
  EXPECT_EQ(reloaded->GetTargetDBMSId(), "full");
  EXPECT_EQ(reloaded->LastID, model->LastID);
  EXPECT_EQ(Names(*reloaded), Names(*model));
  EXPECT_FALSE(reloaded->Loading);
  // Loaded objects are hooked like added ones.
  int changes = 0;
  reloaded->OnObjectChange = [&](TVELNamedObject*) { ++changes; };
  reloaded->FindEntity("SALES.CUSTOMER")->SetName("CLIENT");
  EXPECT_GT(changes, 0);
}

TEST(DataDictionaryXML, ElementsInAnyOrderLoadSortedByID) {
  const std::string body =
      "<DBID>full</DBID><LASTID>20</LASTID>"
      "<ENTITIES><ENT><NAME>C</NAME><ID>9</ID></ENT><ENT><NAME>A</NAME><ID>4</ID></ENT></ENTITIES>"
      "<DOMAINS><DOMAIN><NAME>D</NAME><ID>7</ID></DOMAIN></DOMAINS>"
      "<TEXTAREAS><TEXTAR><NAME>T</NAME><ID>2</ID></TEXTAR></TEXTAREAS>"
      "<ENT><NAME>B</NAME><ID>5</ID></ENT>";
  auto first = Loaded(body);
  EXPECT_EQ(IDs(*first), (std::vector<int32_t>{2, 4, 5, 7, 9}));
  EXPECT_EQ(Names(*first), (std::vector<std::string>{"T", "A", "B", "D", "C"}));
  EXPECT_EQ(first->LastID, 20);

  const std::string shuffled =
      "<ENT><NAME>B</NAME><ID>5</ID></ENT><TEXTAR><NAME>T</NAME><ID>2</ID></TEXTAR>"
      "<ENT><NAME>A</NAME><ID>4</ID></ENT><DOMAIN><NAME>D</NAME><ID>7</ID></DOMAIN>"
      "<LASTID>20</LASTID><ENT><NAME>C</NAME><ID>9</ID></ENT><DBID>full</DBID>";
  EXPECT_EQ(Loaded(shuffled)->SaveToXML(), first->SaveToXML());
}

TEST(DataDictionaryXML, TargetIdOfTheFile) {
  // Files written before targets were named belong to this one.
  auto model = Loaded("<LASTID>3</LASTID><ENT><NAME>A</NAME><ID>2</ID></ENT>");
  EXPECT_EQ(model->GetTargetDBMSId(), "oracle9");
  EXPECT_EQ(model->DatabaseSettings->dbmsname, "Oracle 9 Stand-in");

  const std::string expected =
      "Database definition file \"nosuch.def\" not found. Project is based on a non existing target DBMS. "
      "Did you remove a definition (*.def) file?";
  TFixtureTargetsScope scope;
  for (const char* id : {"nosuch", "../definitions/full", "/etc/passwd", "..\\full"}) {
    TVELDataDictionary failing;
    const std::string message = ErrorOf([&] {
      failing.LoadFromXML(std::string("<DBID>") + id + "</DBID><ENT><NAME>A</NAME><ID>2</ID></ENT>");
    });
    if (std::string(id) == "nosuch") {
      EXPECT_EQ(message, expected);
    }
    EXPECT_NE(message.find("not found. Project is based on a non existing target DBMS."), std::string::npos) << id;
    // The load ends before any object is read, and the flag is down again.
    EXPECT_EQ(failing.Count(), 0) << id;
    EXPECT_FALSE(failing.Loading);
  }
}

TEST(DataDictionaryXML, LastIDRule) {
  struct Case {
    const char* body;
    int32_t lastID;
  };
  const Case cases[] = {
      {"<DBID>full</DBID><LASTID>12</LASTID><ENT><NAME>A</NAME><ID>5</ID></ENT>", 12},
      // Missing or lower than the objects: the highest identifier loaded.
      {"<DBID>full</DBID><ENT><NAME>A</NAME><ID>7</ID></ENT><ENT><NAME>B</NAME><ID>3</ID></ENT>", 7},
      {"<DBID>full</DBID><LASTID>4</LASTID><ENT><NAME>A</NAME><ID>7</ID></ENT>", 7},
      // Never below 1: identifier 0 is that of an object not yet numbered.
      {"<DBID>full</DBID>", 1},
      {"<DBID>full</DBID><LASTID>-1</LASTID><ENT><NAME>A</NAME><ID>0</ID></ENT>", 1},
      {"<DBID>full</DBID><LASTID>2147483645</LASTID>", 2147483645},
  };
  for (const Case& c : cases) {
    auto model = Loaded(c.body);
    EXPECT_EQ(model->LastID, c.lastID) << c.body;
    EXPECT_EQ(model->AddObject<TVELEntity>(true)->ID, c.lastID + 1) << c.body;
  }

  // A stored value outside the identifiers the model hands out is damage,
  // not something to wrap or repeat identifiers with.
  const std::pair<const char*, const char*> refused[] = {
      {"<DBID>full</DBID><LASTID>2147483647</LASTID>",
       "Last identifier 2147483647 stored under LASTID is outside 1 to 2147483646; the file is damaged."},
      {"<DBID>full</DBID><LASTID>-5</LASTID><ENT><NAME>A</NAME><ID>3</ID></ENT>",
       "Last identifier -5 stored under LASTID is outside 1 to 2147483646; the file is damaged."},
      {"<DBID>full</DBID><LASTID>0</LASTID>",
       "Last identifier 0 stored under LASTID is outside 1 to 2147483646; the file is damaged."},
      {"<DBID>full</DBID><LASTID>5</LASTID><ENT><NAME>A</NAME><ID>2147483647</ID></ENT>",
       "Object identifier 2147483647 of the list stored with LASTID is outside 1 to 2147483646; the file is "
       "damaged."},
      {"<DBID>full</DBID><LASTID>5</LASTID><ENT><NAME>A</NAME><ID>2</ID><ATTRLASTID>2147483647</ATTRLASTID></ENT>",
       "Last identifier 2147483647 stored under ATTRLASTID is outside 1 to 2147483646; the file is damaged."},
  };
  for (const auto& [body, message] : refused) {
    TFixtureTargetsScope scope;
    TVELDataDictionary failing;
    EXPECT_EQ(ErrorOf([&, &text = body] { failing.LoadFromXML(text); }), message) << body;
    EXPECT_FALSE(failing.Loading);
  }

  // Running out raises instead of wrapping to a negative identifier.
  auto full = Loaded("<DBID>full</DBID><LASTID>2147483646</LASTID>");
  EXPECT_EQ(ErrorOf([&] { full->NewID(); }),
            "No identifier is left for a new object: the list has handed out 2147483646.");
  EXPECT_EQ(full->LastID, 2147483646);

  TFixtureTargetsScope scope;
  TVELDataDictionary model;
  EXPECT_THROW(model.LoadFromXML("<DBID>full</DBID><LASTID>twelve</LASTID>"), EVELConvertError);
  EXPECT_FALSE(model.Loading);
}

TEST(DataDictionaryXML, LoadingEventsAndFlag) {
  TFixtureTargetsScope scope;
  TVELDataDictionary model;
  std::vector<int64_t> lengths;
  std::vector<std::string> loaded;
  bool loadingSeen = false;
  model.OnLoadProgress = [&](TVELObject* sender, int64_t length) {
    EXPECT_EQ(sender, &model);
    lengths.push_back(length);
    loadingSeen = model.Loading;
  };
  model.OnObjectLoaded = [&](TVELObject*, TVELNamedObject* object, std::string_view text) {
    loaded.push_back(object->GetName() + "|" + std::string(text));
  };
  model.LoadFromXML("<DBID>full</DBID><ENT><NAME>A</NAME><ID>3</ID></ENT><DOMAIN><NAME>D</NAME></DOMAIN>");
  EXPECT_TRUE(loadingSeen);
  EXPECT_FALSE(model.Loading);
  // Domains are read first.
  EXPECT_EQ(lengths, (std::vector<int64_t>{14, 24}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"D|<NAME>D</NAME>", "A|<NAME>A</NAME><ID>3</ID>"}));
}

TEST(DataDictionaryXML, LoadingRepairsDuplicatesOrphansAndCaptions) {
  const std::string body =
      "<DBID>full</DBID><LASTID>9</LASTID>"
      "<ENT><NAME>P</NAME><ID>2</ID><ATTRLASTID>6</ATTRLASTID><ATTRIBUTES>"
      "<ATTR><NAME>A</NAME><ID>5</ID></ATTR><ATTR><NAME>B</NAME><ID>5</ID></ATTR>"
      "<ATTR><NAME>C</NAME><ID>6</ID></ATTR></ATTRIBUTES></ENT>"
      "<ENT><NAME>Q</NAME><ID>3</ID></ENT>"
      // Its parent 8 is not in the file.
      "<REL><NAME>R1</NAME><ID>4</ID><PARENTOBJECTID>8</PARENTOBJECTID><CHILDOBJECTID>3</CHILDOBJECTID></REL>"
      "<REL><NAME>R2</NAME><ID>6</ID><PARENTOBJECTID>2</PARENTOBJECTID><CHILDOBJECTID>3</CHILDOBJECTID></REL>"
      "<GROUPBOX><NAME>Old box</NAME><ID>7</ID><OBJECTCAPTION></OBJECTCAPTION></GROUPBOX>"
      "<GROUPBOX><NAME>Groupbox1</NAME><ID>9</ID><OBJECTCAPTION>Kept</OBJECTCAPTION></GROUPBOX>";
  auto model = Loaded(body);
  auto* p = model->FindEntity("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Names(p->Attributes), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(IDs(p->Attributes), (std::vector<int32_t>{5, 7, 6}));

  // Relationships are named by their templates: found by identifier.
  EXPECT_EQ(model->FindByID(4), nullptr);
  EXPECT_NE(dynamic_cast<TVELRelationship*>(model->FindByID(6)), nullptr);

  auto* upgraded = dynamic_cast<TVELGroupbox*>(model->FindByID(7));
  ASSERT_NE(upgraded, nullptr);
  EXPECT_EQ(upgraded->Caption, "Old box");
  EXPECT_EQ(upgraded->GetName(), "Groupbox2");
  auto* kept = dynamic_cast<TVELGroupbox*>(model->FindByID(9));
  EXPECT_EQ(kept->Caption, "Kept");
  EXPECT_EQ(kept->GetName(), "Groupbox1");
}

TEST(DataDictionaryXML, ThreeHoldersOfOneIdentifier) {
  auto model = Loaded(
      "<DBID>full</DBID><ENT><NAME>P</NAME><ID>2</ID><ATTRLASTID>2</ATTRLASTID><ATTRIBUTES>"
      "<ATTR><NAME>A</NAME><ID>5</ID></ATTR><ATTR><NAME>B</NAME><ID>5</ID></ATTR>"
      "<ATTR><NAME>C</NAME><ID>5</ID></ATTR></ATTRIBUTES></ENT>");
  // The saved last identifier lagged behind: new numbers still clear the old ones.
  EXPECT_EQ(IDs(model->FindEntity("P")->Attributes), (std::vector<int32_t>{5, 7, 6}));
}

namespace {

// Sets the size from which a load reads on several threads, for one scope.
class TParallelReadScope {
public:
  explicit TParallelReadScope(std::size_t minimum) : saved_(TVELDataDictionary::ParallelReadMinimum) {
    TVELDataDictionary::ParallelReadMinimum = minimum;
  }
  ~TParallelReadScope() { TVELDataDictionary::ParallelReadMinimum = saved_; }
  TParallelReadScope(const TParallelReadScope&) = delete;
  TParallelReadScope& operator=(const TParallelReadScope&) = delete;

private:
  std::size_t saved_;
};

// The full model and many tables, each with columns (one on the domain), an
// index and a trigger, and each the child of CUSTOMER.
std::string ChainModelText(int tables) {
  auto model = FullModel();
  TFixtureTargetsScope scope;
  auto* domain = model->FindDomain("MONEY");
  TVELEntity* customer = model->FindEntity("SALES.CUSTOMER");
  for (int i = 0; i < tables; ++i) {
    auto* table = model->AddObject<TVELEntity>(true);
    table->SetName("T" + std::to_string(i));
    auto* key = table->AddChild<TVELAttribute>(true);
    key->SetName("ID");
    key->SetPrimaryKey(true);
    auto* amount = table->AddChild<TVELAttribute>(true);
    amount->SetName("AMOUNT");
    amount->SetDomainID(domain->ID);
    amount->Comment = "Line " + std::to_string(i) + " <&>";
    table->AddChild<TVELIndex>(true)->AddColumn(amount, "");
    table->AddChild<TVELTrigger>(true)->Code = "BEGIN END";
    auto* rel = model->AddObject<TVELRelationship>(true);
    rel->ParentObjectID = customer->ID;
    rel->ChildObjectID = table->ID;
    rel->RelationshipType = i % 2 == 0 ? TVELRelationshipType::Identifying : TVELRelationshipType::NonIdentifying;
    rel->CreateMissingFKAttributes();
  }
  return model->SaveToXML();
}

struct TLoadOutcome {
  std::string Error;
  std::string Saved;
  std::vector<int64_t> Lengths;
  std::vector<std::string> Names;
};

// Loads body, reading side by side from minimum objects on; a progress
// handler that raises on its report number cancelAt stops the load.
TLoadOutcome LoadWith(std::size_t minimum, const std::string& body, std::size_t cancelAt = 0) {
  TParallelReadScope parallel(minimum);
  TFixtureTargetsScope scope;
  TVELDataDictionary model;
  TLoadOutcome outcome;
  model.OnLoadProgress = [&](TVELObject*, int64_t length) {
    if (outcome.Lengths.size() + 1 == cancelAt) throw EVELError("Cancelled.");
    outcome.Lengths.push_back(length);
  };
  outcome.Error = ErrorOf([&] { model.LoadFromXML(body); });
  outcome.Saved = model.SaveToXML();
  for (const TVELNamedObject* object : model) outcome.Names.push_back(object->GetName());
  return outcome;
}

}  // namespace

// A large model's entities and relationships are read on several threads:
// the model, the progress and a failure are those of reading one by one.
TEST(DataDictionaryXML, ReadingSideBySideGivesWhatReadingOneByOneGives) {
  const std::string saved = ChainModelText(60);
  const std::string body = Body(saved);
  const TLoadOutcome oneByOne = LoadWith(1000000, body);
  EXPECT_EQ(oneByOne.Error, "(no error)");
  EXPECT_EQ(oneByOne.Names.size(), 2u * 60 + 13);
  for (std::size_t minimum : {std::size_t{2}, std::size_t{64}}) {
    const TLoadOutcome sideBySide = LoadWith(minimum, body);
    EXPECT_EQ(sideBySide.Error, "(no error)") << minimum;
    EXPECT_TRUE(sideBySide.Saved == oneByOne.Saved) << minimum;
    EXPECT_EQ(sideBySide.Lengths, oneByOne.Lengths) << minimum;
  }

  // Damage in the 40th table: the tables before it and the damaged one, as
  // far as it was read, stay; nothing after it is added.
  std::string damaged = body;
  const std::size_t at = damaged.find("<NAME>T39</NAME>");
  ASSERT_NE(at, std::string::npos);
  const std::size_t lastID = damaged.find("<ATTRLASTID>", at);
  damaged.replace(lastID, damaged.find("</ATTRLASTID>", lastID) - lastID, "<ATTRLASTID>0");
  const TLoadOutcome failedOneByOne = LoadWith(1000000, damaged);
  EXPECT_EQ(failedOneByOne.Error,
            "Last identifier 0 stored under ATTRLASTID is outside 1 to 2147483646; the file is damaged.");
  EXPECT_EQ(failedOneByOne.Names.back(), "T39");
  const TLoadOutcome failedSideBySide = LoadWith(2, damaged);
  EXPECT_EQ(failedSideBySide.Error, failedOneByOne.Error);
  EXPECT_EQ(failedSideBySide.Names, failedOneByOne.Names);
  EXPECT_TRUE(failedSideBySide.Saved == failedOneByOne.Saved);
  EXPECT_EQ(failedSideBySide.Lengths, failedOneByOne.Lengths);

  // A progress handler that raises while the tables are read keeps what was
  // reported before it.
  const TLoadOutcome cancelledOneByOne = LoadWith(1000000, body, 30);
  EXPECT_EQ(cancelledOneByOne.Error, "Cancelled.");
  EXPECT_EQ(cancelledOneByOne.Names.size(), 29u);
  const TLoadOutcome cancelledSideBySide = LoadWith(2, body, 30);
  EXPECT_EQ(cancelledSideBySide.Error, "Cancelled.");
  EXPECT_EQ(cancelledSideBySide.Names, cancelledOneByOne.Names);
  EXPECT_TRUE(cancelledSideBySide.Saved == cancelledOneByOne.Saved);
}

// The settings the readers look at cannot change while they read side by
// side: a progress handler that tries fails the load with the reason and
// leaves the settings as they were; reading one by one, or after the load,
// they change as before.
TEST(DataDictionaryXML, SettingsStayWhileReadingSideBySide) {
  const std::string body = Body(ChainModelText(8));
  for (const std::size_t minimum : {std::size_t{2}, std::size_t{1000000}}) {
    TParallelReadScope parallel(minimum);
    TFixtureTargetsScope scope;
    TVELDataDictionary model;
    std::vector<bool> readOnly;
    bool switched = false;
    model.OnLoadProgress = [&](TVELObject*, int64_t) {
      readOnly.push_back(AppContext().IsReadOnly());
      if (readOnly.size() == 6) {
        const TPropagationSwitch propagation(model);
        switched = !AppContext().Relationships.FKPropagateOnDelete;
      }
    };
    const std::string error = ErrorOf([&] { model.LoadFromXML(body); });
    EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete) << minimum;
    EXPECT_FALSE(AppContext().IsReadOnly()) << minimum;
    ASSERT_GE(readOnly.size(), 6u) << minimum;
    if (minimum == 2) {
      EXPECT_EQ(error, "The application settings cannot change while a project is being read.");
      EXPECT_FALSE(switched);
      // The domain is read first, alone; the sixth report is of a table read side by side.
      EXPECT_TRUE(readOnly.back());
    } else {
      EXPECT_EQ(error, "(no error)");
      EXPECT_TRUE(switched);
      for (const bool flag : readOnly) EXPECT_FALSE(flag);
    }
    const TPropagationSwitch afterwards(model);
    EXPECT_FALSE(AppContext().Relationships.FKPropagateOnDelete) << minimum;
  }
  EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
}

// Writing in pieces gives AppendXML's bytes, whether the model fits one piece
// or runs to several; every piece but the last ends at an element's end.
TEST(DataDictionaryXML, PiecesJoinToTheWholeText) {
  for (const int extraEntities : {0, 900}) {
    auto model = FullModel();
    TFixtureTargetsScope scope;
    for (int e = 0; e < extraEntities; ++e) {
      auto* entity = model->AddObject<TVELEntity>(true);
      entity->SetName("T_" + std::to_string(e));
      for (int c = 0; c < 10; ++c) {
        auto* column = entity->AddChild<TVELAttribute>(true);
        column->SetName("C_" + std::to_string(c));
        column->Note = "café & <x>";
      }
    }
    std::string whole;
    model->AppendXML(whole);
    std::string joined;
    std::vector<std::size_t> ends;
    WriteModelXML(*model, [&](std::string& piece) {
      joined += piece;
      ends.push_back(joined.size());
      piece = "spoilt";  // what the taker leaves must not reach the text
    });
    EXPECT_EQ(joined, whole) << extraEntities;
    if (extraEntities == 0) {
      EXPECT_EQ(ends.size(), 1u);
    } else {
      ASSERT_GT(whole.size(), std::size_t{2} << 20);
      EXPECT_GT(ends.size(), 2u);
      for (std::size_t i = 0; i + 1 < ends.size(); ++i) EXPECT_EQ(whole[ends[i] - 1], '>') << i;
    }
  }
}
