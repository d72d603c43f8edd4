// The Oracle script splitter over the public corpus: Sakila's and Chinook's
// Oracle scripts through the driver of a fixture Oracle target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/oracle/zOracleServerDriver.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// What one import leaves behind: the filled model, owned here, and the messages the importer gave.
// Object pointers taken from the model stay good only while this struct lives, so a caller holds
// the whole run in a local before it collects from it.
struct TOracleCorpusRun {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Messages;
};

TOracleCorpusRun ImportOracleCorpus(const std::string& file, const std::string& target) {
  // Stands before the model so that it covers both making the model and the import. It ends on
  // return, and the model that is handed out outlives it.
  TFixtureTargetsScope targets;
  TOracleCorpusRun run;
  run.Model = NewModel(target);
  ImportSQLFile(*run.Model, nullptr, (std::filesystem::path(CorpusSqlDir()) / file).string(), nullptr, &run.Messages);
  return run;
}

template <class T>
std::vector<T*> OracleObjectsOf(const TVELDataDictionary& model) {
  // Walks the whole model and keeps what casts to T, in the model's order. Subclasses of T match
  // too. The pointers are borrowed, and with no match the list is empty.
  std::vector<T*> objects;
  for (TVELNamedObject* object : model)
    if (auto* typed = dynamic_cast<T*>(object)) objects.push_back(typed);
  return objects;
}

// "table: column column ... | key columns", one line per table, sorted.
TStringList OracleTableOutline(const TVELDataDictionary& model) {
  TStringList lines;
  for (TVELEntity* entity : OracleObjectsOf<TVELEntity>(model)) {
    // Columns stay in the order of the model, so two tables with swapped columns give different
    // lines. A table T with columns A and B and key A gives "T: A B | A"; without a key the line
    // ends in " |".
    std::string line = entity->GetName() + ":";
    for (TVELAttribute* attribute : entity->Attributes) line += " " + attribute->GetName();
    line += " |";
    std::vector<TVELAttribute*> key;
    entity->GetPKAttributes(key);
    for (TVELAttribute* attribute : key) line += " " + attribute->GetName();
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// One "name:child>parent" line per relationship, sorted so that two models compare whatever their
// object order. Both ends are read without a null check, so each relationship must have its child
// and its parent. Duplicates are kept, which lets the size count relationships.
TStringList OracleLinks(const TVELDataDictionary& model) {
  TStringList links;
  for (TVELRelationship* relationship : OracleObjectsOf<TVELRelationship>(model))
    links.push_back(relationship->GetName() + ":" + relationship->GetChildEntity()->GetName() + ">" +
                    relationship->GetParentEntity()->GetName());
  std::sort(links.begin(), links.end());
  return links;
}

TEST(OracleCorpus, SakilaSplitsIntoItsObjects) {
  REQUIRE_SQL_CORPUS();
  TFixtureTargetsScope targets;
  TOracleConnection connection(std::make_shared<TRecordedBackend>());
  connection.SetDBID("oracletest");
  auto script = connection.CreateScript();
  script->Source = SplitLines(ReadBytes(CorpusSqlDir() + "/sakila/oracle-sakila-schema.sql"));
  script->Execute();
  // Without this stop an empty result would pass the loop below unseen.
  ASSERT_FALSE(script->Statements.empty());
  int triggers = 0;
  for (const auto& statement : script->Statements) {
    // A slash left in a text would mean that a terminator line or a block comment was taken into a
    // statement.
    EXPECT_EQ(statement->Text.find('/'), std::string::npos) << statement->Text;
    if (statement->Text.starts_with("CREATE OR REPLACE TRIGGER")) {
      ++triggers;
      // The closing semicolon belongs to the PL/SQL block and has to survive the split, while that
      // of a plain statement is cut.
      EXPECT_TRUE(statement->Text.ends_with("END;")) << statement->Text;
    }
  }
  EXPECT_EQ(triggers, 30);

  // The same file again, now through the importer, so the trigger count of the splitter can be
  // held against that of the model.
  const TOracleCorpusRun run = ImportOracleCorpus("sakila/oracle-sakila-schema.sql", "oracletest");
  const TVELDataDictionary& model = *run.Model;
  EXPECT_EQ(OracleObjectsOf<TVELEntity>(model).size(), 16u);
  const std::vector<TVELRelationship*> relationships = OracleObjectsOf<TVELRelationship>(model);
  EXPECT_EQ(relationships.size(), 22u);
  for (TVELRelationship* relationship : relationships)
    EXPECT_TRUE(relationship->GetName().starts_with("fk_")) << relationship->GetName();
  EXPECT_EQ(OracleObjectsOf<TVELSequence>(model).size(), 13u);
  TVELObjectRefs allTriggers;
  model.GetAllTriggers(allTriggers);
  EXPECT_EQ(allTriggers.Count(), 30);
  // The model keeps the body without its last semicolon, unlike the statement text above, which
  // ends in "END;". The casts are unchecked and rely on the list holding nothing but triggers.
  for (TVELNamedObject* trigger : allTriggers)
    EXPECT_TRUE(static_cast<TVELTrigger*>(trigger)->Code.ends_with("END")) << static_cast<TVELTrigger*>(trigger)->Code;
  TStringList views;
  for (TVELView* view : OracleObjectsOf<TVELView>(model)) views.push_back(view->GetName());
  std::sort(views.begin(), views.end());
  EXPECT_EQ(views, (TStringList{"customer_list", "film_list", "sales_by_film_category", "sales_by_store", "staff_list"}));
  // Other messages are allowed; just those that begin with "Error" fail the test.
  for (const std::string& line : run.Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
}

// Imports one script under two targets and compares the outlines as text. The two fixed counts of
// 11 matter: without them, two imports that both gave nothing would count as equal.
TEST(OracleCorpus, ChinookGivesWhatTheIndependentTargetGives) {
  REQUIRE_SQL_CORPUS();
  const TOracleCorpusRun oracle = ImportOracleCorpus("chinook/Chinook_Oracle.sql", "oracletest");
  const TOracleCorpusRun independent = ImportOracleCorpus("chinook/Chinook_Oracle.sql", "dbindependent");
  EXPECT_EQ(OracleObjectsOf<TVELEntity>(*oracle.Model).size(), 11u);
  EXPECT_EQ(OracleTableOutline(*oracle.Model), OracleTableOutline(*independent.Model));
  EXPECT_EQ(OracleLinks(*oracle.Model), OracleLinks(*independent.Model));
  EXPECT_EQ(OracleLinks(*oracle.Model).size(), 11u);
}

}  // namespace
