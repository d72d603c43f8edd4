#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compare/zDDComparer.h"
#include "compare/zIDMatcher.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"

namespace {

using S = TVELDifferenceStatus;

struct TTable {
  std::string schema;
  std::string name;
};

// Tables with an id key each; the last one holds a key pointing at the first,
// so a table's text also names the schema of the table it refers to. Padding
// numbers the model apart, as a model read back from a database is.
std::unique_ptr<TVELDataDictionary> Build(const std::string& target, const std::vector<TTable>& tables, int pad) {
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  for (int i = 0; i < pad; ++i) AddNamedEntity(*model, "PAD" + std::to_string(i));
  std::vector<TVELEntity*> made;
  for (const TTable& table : tables) {
    TVELEntity* entity = AddTopObject<TVELEntity>(*model, table.name, table.schema);
    AddTypedAttribute(*entity, "id", "INTEGER")->SetPrimaryKey(true);
    AddTypedAttribute(*entity, "parent_id", "INTEGER");
    made.push_back(entity);
  }
  if (made.size() > 1) {
    TVELRelationship* relationship =
        AddRelationshipBetween(*model, made.front(), made.back(), TVELRelationshipType::NonIdentifying);
    relationship->UseNameTemplate = false;
    relationship->Name = "fk_parent";
    relationship->AddPair(made.front()->Attributes.GetItem(0)->ID, made.back()->Attributes.GetItem(1)->ID);
  }
  for (int i = 0; i < pad; ++i) model->DeleteObject(model->FindByName("PAD" + std::to_string(i)));
  model->SelectAllObjects();
  return model;
}

}  // namespace

// A model written without schemas against its own import from a database that
// puts such tables in the target's default schema, and the cases around it
// that must keep comparing as they did.
TEST(DefaultSchema, BareNamesAndTheTargetsDefaultSchemaAreOnePlace) {
  const struct {
    const char* name;
    std::string leftTarget, rightTarget;
    std::vector<TTable> left, right;
    int changed, leftOnly, rightOnly;
  } cases[] = {
      {"bare against public", "postgresql9", "postgresql9", {{"", "customer"}, {"", "orders"}},
       {{"public", "customer"}, {"public", "orders"}}, 0, 0, 0},
      {"public against bare, other case", "postgresql9", "postgresql9", {{"public", "customer"}, {"Public", "orders"}},
       {{"", "customer"}, {"", "orders"}}, 0, 0, 0},
      {"public against public", "postgresql9", "postgresql9", {{"public", "customer"}, {"public", "orders"}},
       {{"public", "customer"}, {"public", "orders"}}, 0, 0, 0},
      {"bare against another schema", "postgresql9", "postgresql9", {{"", "customer"}, {"", "orders"}},
       {{"sales", "customer"}, {"sales", "orders"}}, 2, 0, 0},
      {"target without a default schema", "oracle11", "oracle11", {{"", "customer"}, {"", "orders"}},
       {{"public", "customer"}, {"public", "orders"}}, 2, 0, 0},
      {"targets that disagree", "postgresql9", "oracle11", {{"", "customer"}, {"", "orders"}},
       {{"public", "customer"}, {"public", "orders"}}, 2, 0, 0},
      // The name alone would first find the other schema's table, whose
      // partner is taken; the qualified name finds the right one.
      {"names differing only by schema", "postgresql9", "postgresql9", {{"sales", "customer"}, {"", "customer"}},
       {{"sales", "customer"}, {"public", "customer"}}, 0, 0, 0},
      {"another schema and the default one stay apart", "postgresql9", "postgresql9",
       {{"sales", "customer"}, {"", "orders"}}, {{"public", "customer"}, {"public", "orders"}}, 1, 0, 0},
  };
  TShippedTargetsScope targets;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TVELDataDictionary> left = Build(c.leftTarget, c.left, 0);
    std::unique_ptr<TVELDataDictionary> right = Build(c.rightTarget, c.right, 7);
    MatchDictionaryIDs(*left, *right, nullptr);
    // Each right table is paired with the left table at its place in the case.
    for (size_t i = 0; i < c.right.size(); ++i) {
      const TTable& table = c.right[i];
      const TVELNamedObject* object = right->FindByQualifiedName(
          table.schema.empty() ? table.name : table.schema + "." + table.name);
      ASSERT_NE(object, nullptr);
      const auto* partner = dynamic_cast<const TVELDatabaseObject*>(left->FindByID(object->ID));
      ASSERT_NE(partner, nullptr) << table.schema << "." << table.name;
      EXPECT_EQ(partner->GetName(), c.left[i].name);
      EXPECT_EQ(partner->Schema, c.left[i].schema);
    }
    const std::string leftBefore = left->SaveToXML();
    const std::string rightBefore = right->SaveToXML();
    TVELDifferences differences;
    CompareDictionaries(left.get(), right.get(), differences, nullptr, nullptr, "", false, true, false);
    EXPECT_EQ(differences.ChangedCount, c.changed);
    EXPECT_EQ(differences.LeftOnlyCount, c.leftOnly);
    EXPECT_EQ(differences.RightOnlyCount, c.rightOnly);
    ASSERT_EQ(differences.Count(), static_cast<int>(c.left.size()));
    // Each side is shown by the name it has in its own model.
    auto qualified = [](const TTable& table) {
      return table.schema.empty() ? table.name : table.schema + "." + table.name;
    };
    for (size_t i = 0; i < c.left.size(); ++i) {
      const auto& difference = *static_cast<TVELDifference*>(differences.GetObject(static_cast<int>(i)));
      EXPECT_EQ(difference.LeftName, qualified(c.left[i]));
      EXPECT_EQ(difference.RightName, qualified(c.right[i]));
    }
    // The schemas line up in the compared copies only.
    EXPECT_EQ(left->SaveToXML(), leftBefore);
    EXPECT_EQ(right->SaveToXML(), rightBefore);
  }
}

// With a mapping the user's pairs decide; the default schema adds nothing to
// a schema the mapping renamed.
TEST(DefaultSchema, MappedSchemasKeepTheirOwnRule) {
  TShippedTargetsScope targets;
  std::unique_ptr<TVELDataDictionary> left = Build("postgresql9", {{"sales", "customer"}}, 0);
  std::unique_ptr<TVELDataDictionary> right = Build("postgresql9", {{"public", "customer"}}, 3);
  TVELStringMappingList mapping;
  ParseStringMappings("sales=public", mapping);
  MatchDictionaryIDs(*left, *right, &mapping);
  TVELDifferences differences;
  CompareDictionaries(left.get(), right.get(), differences, nullptr, &mapping, "", false, true, false);
  ASSERT_EQ(differences.Count(), 1);
  const auto& only = *static_cast<TVELDifference*>(differences.GetObject(0));
  EXPECT_EQ(only.Status, S::Unchanged);
  EXPECT_EQ(only.LeftName, "sales<>public.customer");
}
