// The model check compares names in any script by their case folding: two
// names that differ only in case are one name, whatever the script, and the
// dotless "ı" is a letter of its own, never "I".
#include <gtest/gtest.h>

#include <algorithm>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "zModelTestSupport.h"

namespace {

std::vector<std::string> UnicodeUniquenessErrors(const TMessageCollector& collected) {
  std::vector<std::string> found;
  for (const TCollectedMessage& m : collected.messages)
    if (m.text.find("is not unique") != std::string::npos) found.push_back(m.text);
  return found;
}

}  // namespace

TEST(UnicodeNames, TheModelCheckFindsNamesThatDifferOnlyInCase) {
  struct Case {
    const char *first, *firstSchema, *second, *secondSchema;
    bool same;
  };
  const Case cases[] = {
      {"Заказы", "مخزن", "ЗАКАЗЫ", "مخزن", true},
      {"σοφία", "", "ΣΟΦΊΑ", "", true},
      {"ärzte", "", "ÄRZTE", "", true},
      {"Заказы", "مخزن", "ЗАКАЗЫ", "склад", false},
      {"ınteger", "", "INTEGER", "", false},
      {"ınteger", "", "Integer", "", false},
      {"Straße", "", "STRASSE", "", false},  // simple folding keeps ß
      {"Größe", "", "Grösse", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    auto model = NewModel("full");
    AddTopObject<TVELEntity>(*model, c.first, c.firstSchema);
    AddTopObject<TVELEntity>(*model, c.second, c.secondSchema);
    TMessageCollector collected;
    model->OnMessage = collected.Event();
    TFixtureTargetsScope scope;
    model->ValidateForTarget();
    const std::string qualified = *c.secondSchema ? std::string(c.secondSchema) + "." + c.second : c.second;
    const std::string message = "Name \"" + qualified + "\" is not unique.";
    const std::vector<std::string> expected =
        c.same ? std::vector<std::string>{message, message} : std::vector<std::string>{};
    EXPECT_EQ(UnicodeUniquenessErrors(collected), expected);
  }
}

TEST(UnicodeNames, TheTableCheckFindsColumnsThatDifferOnlyInCase) {
  auto model = NewModel("full");
  TVELEntity* table = AddTopObject<TVELEntity>(*model, "Заказы");
  for (const char* name : {"Größe", "GRÖßE", "ınteger", "INTEGER", "名前"}) AddTypedAttribute(*table, name, "INTEGER");
  TMessageCollector collected;
  TFixtureTargetsScope scope;
  table->Check(false, collected.Event());
  EXPECT_EQ(UnicodeUniquenessErrors(collected), (std::vector<std::string>{"Attribute name \"GRÖßE\" is not unique.",
                                                                   "Attribute name \"GRÖßE\" is not unique."}));
}

TEST(UnicodeNames, LookupsByQualifiedNameFoldCase) {
  auto model = NewModel("full");
  TVELEntity* orders = AddTopObject<TVELEntity>(*model, "Заказы", "مخزن");
  TVELEntity* plain = AddTopObject<TVELEntity>(*model, "INTEGER");
  EXPECT_EQ(model->FindEntity("مخزن.ЗАКАЗЫ"), orders);
  EXPECT_EQ(model->FindEntity("\"مخزن\".\"заказы\""), orders);
  EXPECT_EQ(model->FindEntity("integer"), plain);
  EXPECT_EQ(model->FindEntity("ınteger"), nullptr);
}
