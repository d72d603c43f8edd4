// The report lists: catalogues and kinds, the filter of what a target cannot
// have, and the selections as elements of a report template.
#include <gtest/gtest.h>

#include "reports/zReportLists.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class ReportLists : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TVELReportLists lists_;
  ReportLists() {
    lists_.InitCatalogues();
    lists_.ResetSelections();
  }
};

}  // namespace

TEST_F(ReportLists, KindsNameTheirSelectionCatalogueAndType) {
  EXPECT_EQ(*lists_.GetListSelection(rlkTableList),
            (TStringList{"objectname", "pkconstraintname", "numattributes", "comment"}));
  EXPECT_EQ(lists_.GetListCatalogue(rlkColumnDetails)->GetLeft("ownername"), "Table");
  EXPECT_EQ(lists_.GetListWidths(rlkTableTriggers)->GetRight("todo"), "4000");
  EXPECT_EQ(lists_.GetListCatalogue(rlkTableTriggers)->GetLeft("todo"), "");
  EXPECT_EQ(TVELReportLists::GetListObjectType(rlkTableIndexes), TVELObjectType::Index);
  EXPECT_EQ(TVELReportLists::GetListObjectType(rlkRuleDetails), TVELObjectType::Rule);
  // Current selections are copied by kind: rule and domain kinds keep theirs.
  EXPECT_EQ(*lists_.GetListSelection(rlkRuleList), (TStringList{"objectname", "ruletype", "comment"}));
  EXPECT_EQ(*lists_.GetListSelection(rlkDomainDetails),
            (TStringList{"objectname", "physname", "checkconstraint", "defaultvalue", "comment"}));
  for (int kind : {21, 99, -1}) {
    EXPECT_EQ(lists_.GetListSelection(kind), nullptr);
    EXPECT_EQ(lists_.GetListCatalogue(kind), nullptr);
    EXPECT_EQ(lists_.GetListWidths(kind), nullptr);
    EXPECT_EQ(TVELReportLists::GetListObjectType(kind), TVELObjectType::None);
  }
  // Only the column catalogue's own spelling finds the caption.
  const TVELStringMappingList& columns = *lists_.CatalogueOf(TVELObjectType::Attribute);
  EXPECT_EQ(columns.GetLeft("Seed"), "Seed");
  EXPECT_EQ(columns.GetLeft("seed"), "");
  EXPECT_EQ(columns.Count(), 29);
  EXPECT_EQ(lists_.CatalogueOf(TVELObjectType::Stamp), nullptr);
}

TEST_F(ReportLists, FilterDropsWhatTheTargetCannotHave) {
  struct Case {
    const char* what;
    const char* target;
    TVELObjectType type;
    TStringList keys;
    TStringList kept;
  } cases[] = {
      {"an empty id filters nothing", "", TVELObjectType::Attribute, {"length", "schemaname", "pkconstraintname"},
       {"length", "schemaname", "pkconstraintname"}},
      {"comment stays whatever the target", "poor", TVELObjectType::Entity,
       {"comment", "schemaname", "tableoptions", "pkconstraintname"}, {"comment"}},
      {"check names need both flags off", "poor", TVELObjectType::Attribute, {"checkconstraintname"}, {}},
      {"one check-name flag keeps it", "t1", TVELObjectType::Attribute, {"checkconstraintname", "domainname"},
       {"checkconstraintname", "domainname"}},
      {"sort option goes with column order codes", "full", TVELObjectType::Index,
       {"indexsortoption", "caseprop", "indexname"}, {"caseprop", "indexname"}},
      {"sort option stays without them", "dquotes", TVELObjectType::Index, {"indexsortoption", "compression"},
       {"indexsortoption"}},
      {"sort option is an index property only", "full", TVELObjectType::Entity, {"indexsortoption"},
       {"indexsortoption"}},
      {"seed in any case, no seed capability", "reports", TVELObjectType::Attribute, {"Seed", "seed", "SEED", "length"},
       {"length"}},
      {"seed in any case, with seed capability", "full", TVELObjectType::Attribute, {"Seed", "seed", "SEED"},
       {"Seed", "seed", "SEED"}},
      {"a missing data type file takes every type property", "brackets", TVELObjectType::Domain,
       {"length", "precision", "comment", "objectname"}, {"comment", "objectname"}},
      {"type properties count for columns and domains only", "brackets", TVELObjectType::Sequence,
       {"length", "seed"}, {"length", "seed"}},
      {"sequence options follow the definition", "poor", TVELObjectType::Sequence,
       {"increment", "min", "max", "cache", "cycle", "order", "cachecode", "seed"}, {"seed"}},
  };
  for (const Case& c : cases) {
    TStringList keys = c.keys;
    TVELReportLists::RemoveUnsupportedKeys(keys, c.target, c.type);
    EXPECT_EQ(keys, c.kept) << c.what;

    TVELStringMappingList pairs;
    for (const std::string& key : c.keys) pairs.Add("caption of " + key, key);
    TVELReportLists::RemoveUnsupportedEntries(pairs, c.target, c.type);
    EXPECT_EQ(pairs.Rights(), c.kept) << c.what;
  }
}

TEST_F(ReportLists, FilterOfAMissingTargetRaises) {
  TStringList keys{"comment"};
  EXPECT_NE(ErrorOf([&] { TVELReportLists::RemoveUnsupportedKeys(keys, "nosuchtarget", TVELObjectType::Entity); }),
            "(no error)");
  EXPECT_EQ(keys, TStringList{"comment"});
}

TEST_F(ReportLists, CatalogueCopyIsFilteredForTheTarget) {
  TVELStringMappingList catalogue;
  lists_.GetCatalogue(TVELObjectType::Entity, catalogue, "poor");
  EXPECT_EQ(catalogue.Rights(), (TStringList{"objectname", "numattributes", "pkattributes", "comment", "note",
                                             "todo", "labels"}));
  TVELStringMappingList untouched;
  untouched.Add("kept", "schemaname");
  lists_.GetCatalogue(TVELObjectType::Stamp, untouched, "");
  EXPECT_EQ(untouched.Count(), 1);
}

TEST_F(ReportLists, TemplateTextRoundTrip) {
  lists_.ObjectSelections[rosTables] = {"sales.Orders", "A&B <\"x\">"};
  lists_.ObjectSelections[rosRelationships] = {"kept"};
  lists_.Selections[rlkViewList].clear();
  const std::string text = lists_.SaveReportLists();

  // 27 elements, object selections first, then the selections in template order.
  TStringList tags;
  long long position = 1;
  for (std::string tag = GetNextTagName(text, position); !tag.empty(); tag = GetNextTagName(text, position))
    if (tag[0] != '/') tags.push_back(tag);
  ASSERT_EQ(tags.size(), 27u);
  EXPECT_EQ(tags[0], "OBJECTSSELECTEDLISTTABLES");
  EXPECT_EQ(tags[5], "OBJECTSSELECTEDLISTRULES");
  EXPECT_EQ(tags[6], "SELECTEDTABLEPROPSLIST");
  EXPECT_EQ(tags[13], "SELECTEDVIEWPROPSLIST");
  EXPECT_EQ(tags[23], "SELECTEDDOMAINSPROPSLIST");
  EXPECT_EQ(tags[26], "SELECTEDRULEPROPSDETAILS");
  EXPECT_NE(text.find("<SELECTEDVIEWPROPSLIST></SELECTEDVIEWPROPSLIST>"), std::string::npos);

  TVELReportLists loaded;
  loaded.ObjectSelections[rosRelationships] = {"stays"};
  loaded.Selections[rlkViewList] = {"something"};
  EXPECT_TRUE(loaded.LoadReportLists(text));
  EXPECT_EQ(loaded.ObjectSelections[rosTables], lists_.ObjectSelections[rosTables]);
  EXPECT_TRUE(loaded.Selections[rlkViewList].empty()) << "an empty element gives an empty list";
  for (int kind = 0; kind < kReportListKindCount; ++kind)
    EXPECT_EQ(loaded.Selections[kind], lists_.Selections[kind]) << kind;
  EXPECT_EQ(loaded.ObjectSelections[rosRelationships], TStringList{"stays"});

  // Missing elements empty just their lists; a ";" inside a name splits it.
  loaded.LoadReportLists("<SELECTEDRULESPROPSLIST>a;b</SELECTEDRULESPROPSLIST>"
                         "<OBJECTSSELECTEDLISTVIEWS>x;y;</OBJECTSSELECTEDLISTVIEWS>");
  EXPECT_EQ(loaded.Selections[rlkRuleList], (TStringList{"a", "b"}));
  EXPECT_EQ(loaded.ObjectSelections[rosViews], (TStringList{"x", "y", ""}));
  EXPECT_TRUE(loaded.Selections[rlkTableList].empty());
  EXPECT_TRUE(loaded.ObjectSelections[rosTables].empty());
  EXPECT_EQ(loaded.ObjectSelections[rosRelationships], TStringList{"stays"});
}
