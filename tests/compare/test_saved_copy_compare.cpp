// The current model compared with an unchanged copy of it read back from the
// project's archive: nothing may differ, whatever the entities' keys hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "compare/zDDComparer.h"
#include "compare/zIDMatcher.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "zModelTestSupport.h"

namespace {

struct TSavedCopyCase {
  const char* What;
  std::function<void(TVELProject&, TVELEntity&)> Shape;
  std::string KeyTemplate;  // what the key's template reads after the reload
};

TEST(SavedCopyCompare, AnUnchangedArchivedCopyComparesIdenticalToTheCurrentModel) {
  const TSavedCopyCase cases[] = {
      // A new entity takes the project's template before it has any key.
      {"new keyless", [](TVELProject& p, TVELEntity& e) { p.ApplyNameTemplates(&e); }, "PK_%table%"},
      {"new with key",
       [](TVELProject& p, TVELEntity& e) {
         p.ApplyNameTemplates(&e);
         AddTypedAttribute(e, "id", "INTEGER")->SetPrimaryKey(true);
       },
       "PK_%table%"},
      // Read from a database: the key's own name is its template.
      {"imported",
       [](TVELProject&, TVELEntity& e) {
         AddTypedAttribute(e, "id", "INTEGER")->SetPrimaryKey(true);
         e.PKConstraint->SetNameTemplate("pk_customer_legacy");
       },
       "pk_customer_legacy"},
      {"imported keyless, no key names", [](TVELProject&, TVELEntity& e) { e.PKConstraint->SetNameTemplate(""); },
       ""},
      {"user template and options, keyless",
       [](TVELProject& p, TVELEntity& e) {
         p.ApplyNameTemplates(&e);
         e.PKConstraint->SetNameTemplate("KEY_%table%_MAIN");
         e.PKConstraint->Options = "USING INDEX TABLESPACE ix";
       },
       "KEY_%table%_MAIN"},
  };
  for (const TSavedCopyCase& c : cases) {
    SCOPED_TRACE(c.What);
    TFixtureTargetsScope targets;
    TVELProject project;
    project.DataDictionary.SetTargetDBMS("full");
    TVELEntity* entity = AddNamedEntity(project.DataDictionary, "Customer");
    c.Shape(project, *entity);
    project.ArchiveCurrentModel(0, "Saved", "");

    TVELDataDictionary current, saved;
    project.LoadVersionInto("", current);
    project.LoadVersionInto("1", saved);
    const auto* back = dynamic_cast<const TVELEntity*>(saved.FindByName("Customer"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PKConstraint->NameTemplate, c.KeyTemplate);
    EXPECT_EQ(back->PKConstraint->Options, entity->PKConstraint->Options);

    TVELStringMappingList mappings;
    MatchDictionaryIDs(current, saved, &mappings);
    current.SelectAllObjects();
    saved.SelectAllObjects();
    TVELSettingsList none;
    TVELDifferences differences;
    CompareDictionaries(&current, &saved, differences, &none, &mappings, "", false, true, true);
    EXPECT_EQ(differences.ChangedCount + differences.LeftOnlyCount + differences.RightOnlyCount, 0);
    EXPECT_GT(differences.UnchangedCount, 0);
  }
}

}  // namespace
