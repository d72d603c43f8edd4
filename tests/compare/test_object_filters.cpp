/*
 * Checks the text form of object filters and how a filter decides which model objects pass. A
 * filter's text is name, type, combination and rules joined by "+"; rules are split by "#", a
 * rule's kind, property, operator and value by "=", and the filters of a list by "(-)". Reading
 * and writing back must agree, so a filter whose parts hold these separators is refused on
 * writing. The last test reads filters from such texts and runs them against tables and a view,
 * with property names translated through a mapping.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compare/zObjectFilters.h"
#include "model/zView.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

// Maps the property names a rule's text uses to the properties of the objects, so "Schema name" is
// looked up as SchemaName.
TVELStringMappingList UserProperties() {
  TVELStringMappingList mapping;
  mapping.Add("Name", "ObjectName");
  mapping.Add("Schema name", "SchemaName");
  return mapping;
}

std::unique_ptr<TVELFilter> ReadFilter(const std::string& text) {
  auto filter = std::make_unique<TVELFilter>(nullptr);
  filter->SetAsText(text);
  return filter;
}

}  // namespace

TEST(ObjectFilters, TextReadsAndWritesBack) {
  // A filter without rules still ends in "+", since the rules field must be there to be read. The
  // name is cut only at "+", so "K#1=2" survives as a name.
  for (const char* text : {"A+Include+And+Table=Name=Starts with=PK", "Empty+Exclude+And+",
                           "Keys+Include+Or+Table=Name=Starts with=PK_#Table=Schema name=Is equal to=dbo",
                           "K#1=2+Include+And+"}) {
    SCOPED_TRACE(text);
    TVELFilter filter(nullptr);
    filter.SetAsText(text);
    EXPECT_EQ(filter.GetAsText(), text);
  }
  TVELFilter keys(nullptr);
  // Keywords are read in any case, but come back in their one canonical spelling.
  keys.SetAsText("Keys+exclude+OR+Table=Name=starts WITH=PK_");
  EXPECT_EQ(keys.FilterType, TVELFilterType::Exclude);
  EXPECT_EQ(keys.GetPropertyValue("FilterType"), "Exclude");
  EXPECT_EQ(keys.Combination, TVELFilterCombination::Or);
  ASSERT_EQ(keys.Rules.Count(), 1);
  EXPECT_EQ(keys.GetRule(0)->Operator, TVELFilterOperator::StartsWith);
  EXPECT_EQ(keys.GetRule(0)->GetPropertyValue("Operator"), "Starts with");
  // A stored value holding "=" is cut at it.
  EXPECT_EQ(ReadFilter("X+Include+And+Table=Name=Is equal to=a=b")->GetRule(0)->FilterValue, "a");
}

TEST(ObjectFilters, MalformedTextRaisesAndKeepsWhatWasRead) {
  TVELFilter filter(nullptr);
  // Two fields leave index 2, the combination, missing. The name was already stored by then, so a
  // failed read leaves the filter partly changed.
  EXPECT_EQ(ErrorOf([&] { filter.SetAsText("A+Include"); }), "List index out of bounds (2).");
  EXPECT_EQ(filter.GetName(), "A");
  EXPECT_EQ(ErrorOf([&] { filter.SetAsText("B+Include+And+View=Name=Contains=V#Table=Name"); }),
            "List index out of bounds (2).");
  // The View rule was complete before "Table=Name" ran out of fields, so it alone stays.
  EXPECT_EQ(filter.Rules.Count(), 1);
}

TEST(ObjectFilters, FilterThatWouldReadBackOtherwiseIsRefused) {
  const std::string message =
      "cannot be stored: its name may not contain \"+\" or \"(-)\", its rules may not contain \"+\", \"#\", \"=\" or "
      "\"(-)\".";
  // Each value would read back differently: "a=b" would shrink to "a", "#" would start another
  // rule, and "+" or "(-)" would end the field or the filter.
  for (const char* value : {"a+b", "a=b", "x(-)y", "a#b"}) {
    SCOPED_TRACE(value);
    TVELNamedObjectsList filters;
    auto* good = filters.Add(std::make_unique<TVELFilter>(&filters));
    good->SetName("Good");
    auto* bad = filters.Add(std::make_unique<TVELFilter>(&filters));
    bad->SetName("Bad");
    TVELFilterRule* rule = bad->AddRule();
    rule->ObjectType = "Table";
    rule->ObjectProperty = "Name";
    rule->FilterValue = value;
    // One bad filter fails the whole list, even after a good one; no partial text reaches the
    // caller.
    std::string text = "untouched";
    EXPECT_EQ(ErrorOf([&] { text = FiltersToText(filters); }), "Filter \"Bad\" " + message);
    EXPECT_EQ(text, "untouched");
  }
  for (const char* name : {"A+B", "A(-)B"}) {
    TVELFilter filter(nullptr);
    filter.Name = name;
    EXPECT_EQ(ErrorOf([&] { (void)filter.GetAsText(); }), "Filter " + Quoted(name) + " " + message);
  }
}

TEST(ObjectFilters, ListsOfFilters) {
  const std::string text = "One+Include+And+Table=Name=Contains=A(-)Two+Exclude+Or+";
  TVELNamedObjectsList filters;
  FiltersFromText(text, filters);
  EXPECT_EQ(Names(filters), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(FiltersToText(filters), text);
  // The old entry must go: the names replace the list's content.
  TStringList names = {"stale"};
  GetFilterNames(text, names);
  EXPECT_EQ(names, (TStringList{"One", "Two"}));
  TVELFilter found(nullptr);
  EXPECT_TRUE(FindFilterInText(found, "one", text));
  EXPECT_EQ(found.Rules.Count(), 1);
  EXPECT_FALSE(FindFilterInText(found, "Three", text));
  // A failed search leaves the last filter it read in the result, so only the return value tells
  // whether the name was found.
  EXPECT_EQ(found.GetName(), "Two");
}

TEST(ObjectFilters, KindsAndOperatorsFromText) {
  const struct {
    const char* text;
    TVELObjectType kind;
  } kinds[] = {{"Table", TVELObjectType::Entity},         {"View", TVELObjectType::View},
               {"Entity/table", TVELObjectType::Entity},  {"sequence/generator", TVELObjectType::Sequence},
               {"Rule", TVELObjectType::Rule},            {"x", TVELObjectType::None},
               {"", TVELObjectType::None}};
  for (const auto& k : kinds) EXPECT_EQ(ObjectTypeFromText(k.text), k.kind) << k.text;
  // An unknown operator falls back to Contains, while an unknown kind above gives None.
  EXPECT_EQ(FilterOperatorFromText("bogus"), TVELFilterOperator::Contains);
  EXPECT_EQ(FilterOperatorFromText("is NOT equal to"), TVELFilterOperator::IsNotEqualTo);
}

TEST(ObjectFilters, ObjectsPassOrFail) {
  auto model = NewModel("full");
  TVELEntity* keyInHr = AddTopObject<TVELEntity>(*model, "PK_X", "hr");
  TVELEntity* ordersInDbo = AddTopObject<TVELEntity>(*model, "ORDERS", "dbo");
  TVELEntity* ordersInHr = AddTopObject<TVELEntity>(*model, "ORDERS", "hr");
  TVELView* view = AddTopObject<TVELView>(*model, "PK_V", "dbo");
  // In "Keys", PK_X passes by its name and dbo's ORDERS by its schema, while the view fails
  // because both rules are for tables. Without rules, Include passes nothing and Exclude
  // everything. An empty search text counts as not contained. The unknown kind "Tables" doesn't
  // limit the rule to tables, so PK_V passes, its "_V" matching "_v" regardless of case.
  const struct {
    const char* filter;
    std::vector<std::pair<const TVELNamedObject*, bool>> expected;
  } cases[] = {
      {"Keys+Include+Or+Table=Name=Starts with=PK_#Table=Schema name=Is equal to=dbo",
       {{keyInHr, true}, {ordersInDbo, true}, {ordersInHr, false}, {view, false}}},
      {"Empty+Exclude+And+", {{keyInHr, true}, {view, true}}},
      {"Empty+Include+And+", {{keyInHr, false}, {view, false}}},
      {"Both+Include+And+Table=Name=Starts with=PK#Table=Schema name=Is equal to=dbo", {{keyInHr, false}}},
      {"Either+Include+Or+Table=Name=Starts with=PK#Table=Schema name=Is equal to=dbo", {{keyInHr, true}}},
      {"Nothing+Include+And+=Name=Contains=", {{keyInHr, false}, {view, false}}},
      {"All+Exclude+And+=Name=Contains=", {{keyInHr, true}, {view, true}}},
      {"NotContained+Include+And+=Name=Does not contain=", {{keyInHr, true}}},
      {"Views+Include+And+View=Name=Starts with=PK", {{keyInHr, false}, {view, true}}},
      {"AnyKind+Include+And+Tables=Name=Ends with=_v", {{keyInHr, false}, {view, true}}},
      {"Unmapped+Include+And+Table=ObjectName=Is not equal to=orders", {{ordersInDbo, false}, {keyInHr, true}}},
  };
  // The "Unmapped" case names ObjectName directly, which works although the mapping has no such
  // entry on its left side.
  const TVELStringMappingList mapping = UserProperties();
  for (const auto& c : cases) {
    const std::unique_ptr<TVELFilter> filter = ReadFilter(c.filter);
    for (const auto& [object, passes] : c.expected)
      EXPECT_EQ(FilterMatches(*object, *filter, mapping), passes) << c.filter << " / " << object->GetName();
  }
}
