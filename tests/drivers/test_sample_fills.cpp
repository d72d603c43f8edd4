// The sample model's create, drop and alter fills on every shipped target
// leave nothing unfilled, and its tables move from the independent target to the
// others without a type falling back to a default.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "generation/zDBRestructure.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {
// The targets whose templates the name, copy and look-alike tests were written for.
const char* const kTargets[] = {"sqlite3", "postgresql9", "dbindependent"};
// Every target whose sample script is pinned below.
const char* const kScriptTargets[] = {"sqlite3",      "postgresql9",  "dbindependent", "db2luw11",    "interbase2020",
                                      "msaccess97",   "msaccess2000", "msaccess2003",  "msaccess2007", "dbisam4",
                                      "oracle9",      "oracle10",     "oracle11",      "paradox7",     "dbase4",
                                      "clipper5",     "foxpro2",      "mssqlserver2005", "mssqlserver2016"};

// The name between the target's identifier delimiters.
std::string NameOn(const std::string& target, const std::string& name) {
  if (target == "dbase4" || target == "clipper5" || target == "foxpro2") return name;
  const bool brackets = target.rfind("msaccess", 0) == 0 || target.rfind("mssqlserver", 0) == 0;
  return brackets ? "[" + name + "]" : "\"" + name + "\"";
}

// A table's name in statements: Paradox names the table's file.
std::string TableOn(const std::string& target, const std::string& name) {
  return NameOn(target, target == "paradox7" ? name + ".db" : name);
}
}  // namespace

TEST(SampleScripts, CreateAndDropFillsLeaveNothingUnfilled) {
  for (const std::string target : kScriptTargets) {
    SCOPED_TRACE(target);
    auto model = SampleModel(target);
    const TScripts scripts = GenerateScripts(*model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    EXPECT_EQ(scripts.DropErrors, 0);
    const std::string create = Joined(scripts.Create), drop = Joined(scripts.Drop);
    EXPECT_NE(create.find("CREATE TABLE " + TableOn(target, "Line Item")), std::string::npos) << create;
    EXPECT_NE(drop.find("DROP TABLE " + TableOn(target, "Line Item")), std::string::npos) << drop;
    EXPECT_EQ(Leftovers(create), std::vector<std::string>{}) << create;
    EXPECT_EQ(Leftovers(drop), std::vector<std::string>{}) << drop;
  }
}

// The sample's create script, without its header (which carries the date),
// as it is saved, against the file reviewed by hand against the vendor's
// syntax. A change to a definition that changes a script shows here; the
// script it now writes lies beside the test's temporary files for review.
TEST(SampleScripts, CreateScriptsEqualTheReviewedFiles) {
  for (const std::string target : {"db2luw11", "interbase2020", "msaccess97", "msaccess2000", "msaccess2003",
                                   "msaccess2007", "dbisam4", "oracle9", "oracle10", "oracle11",
                                   "paradox7", "dbase4", "clipper5", "foxpro2", "mssqlserver2005", "mssqlserver2016"}) {
    SCOPED_TRACE(target);
    auto model = SampleModel(target);
    auto engine = TargetEngine(target);
    engine->Restructure->IncludeHeader = false;
    TShippedTargetsScope scope;
    engine->Restructure->GenerateCreateScript(model.get(), true);
    EXPECT_EQ(engine->Restructure->ErrorCount, 0);
    const std::string written = MakeTestTempDir() + "/" + target + ".sql";
    SaveScriptToFile(engine->Restructure->Script, written);
    const std::string reviewed = SourceDir() + "/tests/fixtures/scripts/" + target + ".sql";
    EXPECT_TRUE(std::filesystem::exists(reviewed) && ReadBytes(written) == ReadBytes(reviewed))
        << "compare " << written << " with " << reviewed;
  }
}

TEST(SampleScripts, AlterFillsLeaveNothingUnfilled) {
  // Every kind of change reaches the script: the new columns, the rename,
  // the new type and default, and the comments where the target has them.
  struct Case {
    const char* target;
    std::vector<const char*> parts;
  };
  const std::vector<const char*> comments = {"and a nickname", "What friends say", "One article of an order"};
  const Case cases[] = {{"sqlite3", {}},          {"postgresql9", comments}, {"dbindependent", comments},
                        {"db2luw11", comments},   {"interbase2020", {}},     {"msaccess97", {}},
                        {"msaccess2000", {}},     {"msaccess2003", {}},      {"msaccess2007", {}},
                        {"dbisam4", {"One article of an order"}}, {"oracle9", comments},
                        {"oracle10", comments},   {"oracle11", comments},
                        {"mssqlserver2005", comments}, {"mssqlserver2016", comments}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto before = SampleModel(c.target);
    auto now = SampleModel(c.target);
    ChangeSample(*now);
    const TAlterScript alter = GenerateAlterScriptFor(*now, *before, c.target);
    EXPECT_EQ(alter.Errors, 0);
    const std::string script = Joined(alter.Script);
    std::vector<std::string> parts = {NameOn(c.target, "nickname"), NameOn(c.target, "note"),
                                      NameOn(c.target, "article"), "(80)", "'none'"};
    parts.insert(parts.end(), c.parts.begin(), c.parts.end());
    for (const std::string& part : parts) EXPECT_NE(script.find(part), std::string::npos) << part << "\n" << script;
    EXPECT_EQ(Leftovers(script), std::vector<std::string>{}) << script;
  }
}

TEST(SampleScripts, LeftoverScanSeesPlaceholdersOnlyOutsideLiterals) {
  EXPECT_EQ(Leftovers("DEFAULT '%tablename%', 'it''s %x%'"), std::vector<std::string>{});
  EXPECT_EQ(Leftovers("CREATE TABLE %tablename% (a INTEGER)"), std::vector<std::string>{"%tablename%"});
  EXPECT_EQ(Leftovers("'it''s' %seqname%"), std::vector<std::string>{"%seqname%"});
  EXPECT_EQ(Leftovers("A#13#10B"), std::vector<std::string>{"#13#10"});
}

TEST(SampleScripts, TablesBuiltOnTheIndependentTargetTakeEveryTypeOnEachTarget) {
  for (const std::string target : {"sqlite3", "postgresql9", "mysql8", "firebird3", "db2luw11", "interbase2020",
                                   "msaccess97", "msaccess2000", "msaccess2003", "msaccess2007", "dbisam4",
                                   "oracle9", "oracle10", "oracle11", "paradox7", "dbase4", "clipper5", "foxpro2",
                                   "mssqlserver2005", "mssqlserver2016"}) {
    SCOPED_TRACE(target);
    TMessageCollector messages;
    auto model = IndependentSample(target, messages);
    for (const std::string& text : messages.Texts()) EXPECT_EQ(text.find("No exact match"), std::string::npos) << text;
    const TScripts scripts = GenerateScripts(*model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    EXPECT_EQ(Leftovers(Joined(scripts.Create)), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(Joined(scripts.Drop)), std::vector<std::string>{});
  }
}

namespace {

// Every index and constraint of the model by table and name.
std::vector<std::string> SampleKeyAndIndexNames(TVELDataDictionary& model) {
  std::vector<std::string> names;
  TVELObjectRefs tables;
  model.GetEntities(tables);
  for (TVELNamedObject* object : tables) {
    auto* table = static_cast<TVELEntity*>(object);
    for (int i = 0; i < table->Indexes.Count(); ++i)
      names.push_back(table->GetName() + "." + table->GetIndex(i)->GetName());
    for (const TVELConstraint* c : table->GetAllConstraints()) names.push_back(table->GetName() + "." + c->GetName());
  }
  return names;
}

// The statements of a script: every entry but the header's and step comments.
std::vector<std::string> SampleStatements(const TStringList& script) {
  std::vector<std::string> out;
  for (const std::string& entry : script)
    for (const char* word : {"CREATE", "DROP", "ALTER", "COMMENT ON", "INSERT"})
      if (entry.find(word) != std::string::npos) {
        out.push_back(entry);
        break;
      }
  return out;
}

}  // namespace

// The sample names its indexes and keys through their plain names. A copy,
// a reload of the copy and a copy of that name them all as the original
// does, so altering the original into any of them writes nothing.
// MS Access drops and adds every foreign key on each alter run, and DBISAM
// keeps no unique constraint: neither is tried here.
TEST(SampleScripts, CopiesAndReloadsKeepEveryNameAndAlterToNothing) {
  for (const std::string target :
       {"sqlite3", "postgresql9", "dbindependent", "db2luw11", "interbase2020", "oracle9", "oracle10", "oracle11",
        "mssqlserver2005", "mssqlserver2016"}) {
    SCOPED_TRACE(target);
    auto original = SampleModel(target);
    const std::vector<std::string> names = SampleKeyAndIndexNames(*original);
    EXPECT_NE(std::find(names.begin(), names.end(), "Line Item.IX_Line_Item_qty_desc"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "order.UQ_order_customer"), names.end());

    TShippedTargetsScope scope;
    TVELDataDictionary copy, reloaded, again;
    copy.Assign(*original);
    reloaded.LoadFromXML(ReadRawLeafFromXML("DATADICT", copy.SaveToXML()));
    again.Assign(reloaded);
    for (TVELDataDictionary* model : {&copy, &reloaded, &again}) {
      EXPECT_EQ(SampleKeyAndIndexNames(*model), names);
      model->SelectAllObjects();
      const TAlterScript alter = GenerateAlterScriptFor(*model, *original, target);
      EXPECT_EQ(alter.Errors, 0);
      EXPECT_EQ(SampleStatements(alter.Script), std::vector<std::string>{}) << Joined(alter.Script);
    }
  }
}

// A relationship names its new foreign-key column through the whole
// template; the create script's key names that column on every target.
TEST(SampleScripts, ForeignKeyColumnTemplateNamesTheColumnTheKeyUses) {
  struct TTemplateScope {
    TTemplateScope() { AppContext().Relationships.FKAttributeNameTemplate = "%parent%_%columnname%"; }
    ~TTemplateScope() { AppContext().Relationships = TVELRelationshipSettings{}; }
  } templ;
  for (const std::string target : kTargets) {
    SCOPED_TRACE(target);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS(target);
    TVELEntity* customer = AddNamedEntity(model, "Cust");
    AddTypedAttribute(*customer, "id", "INTEGER")->SetPrimaryKey(true);
    TVELEntity* orders = AddNamedEntity(model, "Orders");
    AddTypedAttribute(*orders, "no", "INTEGER")->SetPrimaryKey(true);
    TVELRelationship* rel = AddRelationshipBetween(model, customer, orders, TVELRelationshipType::NonIdentifying,
                                                   "FK_Orders_Cust");
    rel->CreateMissingFKAttributes();
    ASSERT_NE(orders->Attributes.FindByName("Cust_id"), nullptr);
    model.SelectAllObjects();

    const TScripts scripts = GenerateScripts(model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    const std::string create = Joined(scripts.Create);
    const std::size_t table = create.find("CREATE TABLE \"Orders\"");
    ASSERT_NE(table, std::string::npos) << create;
    EXPECT_NE(create.find("\r\n  \"Cust_id\" ", table), std::string::npos) << create;
    EXPECT_NE(create.find("FOREIGN KEY (\"Cust_id\")"), std::string::npos) << create;
    EXPECT_EQ(create.find("%parent%"), std::string::npos) << create;
  }
}

TEST(SampleScripts, ValuesThatLookLikeTemplateTextReachTheScriptAsWritten) {
  for (const std::string target : kTargets) {
    SCOPED_TRACE(target);
    auto model = TemplateLookalikeModel(target);
    const TScripts scripts = GenerateScripts(*model, target);
    EXPECT_EQ(scripts.CreateErrors, 0);
    const std::string create = Joined(scripts.Create);
    const bool comments = target != "sqlite3", domains = target != "sqlite3";
    std::vector<std::string> parts = {"DEFAULT '#13#10'", "CHECK (\"a\" LIKE '100%notnull%')",
                                      "CHECK (\"Unit price\" >= 0)"};
    if (comments) parts.push_back("IS 'Copy of %tablename% rows'");
    if (domains) parts.push_back("\"Quantity\" \"Positive Int\"");
    for (const std::string& part : parts) EXPECT_NE(create.find(part), std::string::npos) << part << "\n" << create;
    // The table-level check comes out as written too, and nothing was filled twice.
    EXPECT_EQ(create.find("Copy of \"Stock Item\""), std::string::npos) << create;
    EXPECT_EQ(create.find("'100NOT NULL'"), std::string::npos) << create;
    EXPECT_EQ(create.find("'100'"), std::string::npos) << create;
    std::size_t checks = 0;
    for (std::size_t at = create.find("LIKE '100%notnull%'"); at != std::string::npos;
         at = create.find("LIKE '100%notnull%'", at + 1))
      ++checks;
    EXPECT_EQ(checks, 2u) << create;
  }
}
