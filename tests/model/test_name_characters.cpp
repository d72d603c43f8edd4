// The model check's test of the characters a target forbids in names (the
// fixture target "full" forbids ".", ";" and "-").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

TEST(NameCharacters, TheTargetsForbiddenCharactersAreFlaggedInTheNameItself) {
  auto model = NewModel("full");
  struct TCase {
    std::string name, schema;
    std::vector<std::string> expected;
  };
  const std::vector<TCase> cases = {
      {"Orders", "", {}},
      {"Or-ders", "", {"Entity name \"Or-ders\" holds \"-\", which names of this target may not hold."}},
      // Without a schema the dot is the name's own.
      {"a.b", "", {"Entity name \"a.b\" holds \".\", which names of this target may not hold."}},
      {"../ESC", "", {"Entity name \"../ESC\" holds \".\", which names of this target may not hold."}},
      // The schema's dot is no part of the name.
      {"Orders", "sales", {}},
      {"Or;ders", "sales", {"Entity name \"sales.Or;ders\" holds \";\", which names of this target may not hold."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVELEntity* entity = AddTopObject<TVELEntity>(*model, c.name, c.schema);
    TMessageCollector collected;
    entity->CheckQualifiedName(entity->GetNonQuotedQualifiedName(), "Entity name", true, false, collected.Event(), -1,
                               nullptr);
    EXPECT_EQ(collected.Texts(), c.expected);
  }
  // A name typed in is tested by its last part; without a callback it raises.
  TVELEntity* entity = AddTopObject<TVELEntity>(*model, "T");
  EXPECT_NO_THROW(entity->CheckName("sales.Orders", "Entity name", true, false, nullptr, -1, nullptr));
  EXPECT_EQ(ErrorOf([&] { entity->CheckName("x-y", "Entity name", true, false, nullptr, -1, nullptr); }),
            "Entity name \"x-y\" holds \"-\", which names of this target may not hold.");
}
