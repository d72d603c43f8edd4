/*
 * Checks the comparison in layers: the diff of two number sequences, the comparison of whole
 * models, the text form of comparison rules, and the property listing of single objects.
 * TComparedPair builds both models with one routine and selects everything; its Compare then fills
 * the difference list that the tests read. A test that wants an object left out has to clear its
 * selection after construction and before Compare. Expected texts are written out in full, so a
 * change in the listing format shows up here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/zDDComparer.h"
#include "compare/zLineDiff.h"
#include "model/zDomain.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTextArea.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

using S = TVELDifferenceStatus;

// A model built by one routine on both sides, so identifiers agree; the
// tweak changes the right side only.
struct TComparedPair {
  std::unique_ptr<TVELDataDictionary> left = NewModel("full");
  std::unique_ptr<TVELDataDictionary> right = NewModel("full");
  TFixtureTargetsScope targets;  // the copies load their target again
  TVELDifferences differences;

  // Runs the builder once for each side, with the flag telling the sides apart. Selection comes
  // after building, because it can only reach objects that already exist.
  TComparedPair(const std::function<void(TVELDataDictionary&, bool right)>& build) {
    build(*left, false);
    build(*right, true);
    left->SelectAllObjects();
    right->SelectAllObjects();
  }
  // Takes schema pairs as text, left schema first: "sales=dbo" pairs sales on the left with dbo on
  // the right. An empty mapping is passed on as a null pointer, not as an empty list.
  void Compare(bool ignoreCase = false, const std::string& mapping = "", const std::string& rules = "",
               bool markWords = true) {
    TVELStringMappingList pairs;
    ParseStringMappings(mapping, pairs);
    CompareDictionaries(left.get(), right.get(), differences, nullptr, mapping.empty() ? nullptr : &pairs, rules,
                        ignoreCase, true, markWords);
  }
  // A fatal assertion returns without a value, which this function cannot do, so the count is
  // checked with EXPECT_EQ and the caller carries on after a mismatch.
  TVELDifference& Only() {
    EXPECT_EQ(differences.Count(), 1);
    return *static_cast<TVELDifference*>(differences.GetObject(0));
  }
};

// The length is set as text, so 50 goes in as "50" and is listed as VARCHAR(50).
TVELAttribute* Varchar(TVELEntity& entity, const std::string& name, int length) {
  TVELAttribute* attribute = AddTypedAttribute(entity, name, "VARCHAR");
  attribute->SetPropertyValue("Length", std::to_string(length));
  return attribute;
}

std::vector<S> DetailStatuses(const TVELDifference& difference) {
  std::vector<S> statuses;
  for (const TVELDiffDetailsItem& item : difference.Details) statuses.push_back(item.Status);
  return statuses;
}

// Gives the rule in the text form that Compare expects. Case sensitivity and the other flags keep
// their defaults.
std::string RuleLine(const std::string& find, const std::string& replace, bool regex) {
  TVELComparisonRules rules;
  TVELComparisonRule* rule = rules.AddRule();
  rule->Name = "r";
  rule->TextToFind = find;
  rule->ReplaceText = replace;
  rule->IsRegularExpression = regex;
  return ComparisonRulesToText(rules);
}

}  // namespace

// Deletions and additions that meet are paired into Modify records, and the surplus keeps its own
// kind. In the last case 2, 3 meets 8, 9, 7 between the common 1 and 4: two pairs become Modify
// and the remaining 7 is an Add.
TEST(LineDiff, ShortestScriptPairsMeetingDeletionsAndAdditions) {
  using K = TDiffKind;
  const struct {
    std::vector<uint32_t> left, right;
    std::vector<K> kinds;
  } cases[] = {
      {{}, {}, {}},
      {{1, 2, 3}, {1, 2, 3}, {K::Unchanged, K::Unchanged, K::Unchanged}},
      {{1, 2, 3}, {1, 9, 3}, {K::Unchanged, K::Modify, K::Unchanged}},
      {{1, 2, 3}, {1, 3}, {K::Unchanged, K::Delete, K::Unchanged}},
      {{1, 3}, {1, 2, 3}, {K::Unchanged, K::Add, K::Unchanged}},
      {{}, {5, 6}, {K::Add, K::Add}},
      {{5, 6}, {}, {K::Delete, K::Delete}},
      {{1, 2, 3, 4}, {1, 8, 9, 7, 4}, {K::Unchanged, K::Modify, K::Modify, K::Add, K::Unchanged}},
  };
  for (const auto& c : cases) {
    const std::vector<TDiffRecord> records = DiffSequences(c.left, c.right);
    std::vector<K> kinds;
    for (const TDiffRecord& record : records) {
      kinds.push_back(record.Kind);
      // Only these two kinds refer to an element on both sides, so only here may both indexes be
      // used. The values must be equal for Unchanged and must differ for Modify.
      if (record.Kind == K::Unchanged || record.Kind == K::Modify) {
        EXPECT_EQ(record.Kind == K::Unchanged, c.left[record.LeftIndex] == c.right[record.RightIndex]);
      }
    }
    EXPECT_EQ(kinds, c.kinds);
  }
  EXPECT_EQ(HashText(""), 0u);
  EXPECT_EQ(HashText("123456789"), 0xCBF43926u);  // the standard check value
}

// Checks the diff against an independent calculation on 300 generated pairs, so it covers shapes
// that the fixed table above does not list.
TEST(LineDiff, ScriptIsShortestAndCoversBothSequencesInOrder) {
  // A fixed seed gives the same pairs on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition, and the result is taken from the upper bits because the low
  // bits of such a generator repeat quickly.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t limit) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % limit;
  };
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 24, so empty sequences can occur. With only the values 0 to 3, repeats
    // are frequent and many alignments compete.
    std::vector<uint32_t> left(next(25)), right(next(25));
    for (uint32_t& value : left) value = next(4);
    for (uint32_t& value : right) value = next(4);
    // The longest common subsequence, by the table.
    std::vector<std::vector<int>> lcs(left.size() + 1, std::vector<int>(right.size() + 1, 0));
    // Cell [i][j] holds the longest common length of the first i left and first j right values;
    // row and column 0 stay 0 for the empty prefix. For {1, 2, 3} against {1, 3} the last cell is
    // 2.
    for (std::size_t i = 1; i <= left.size(); ++i)
      for (std::size_t j = 1; j <= right.size(); ++j)
        lcs[i][j] = left[i - 1] == right[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
    int unchanged = 0;
    int nextLeft = 0;
    int nextRight = 0;
    for (const TDiffRecord& record : DiffSequences(left, right)) {
      // Each record that is not an Add must use exactly the next left element, and below each one
      // that is not a Delete the next right element. A Modify moves both counters on. Together
      // with the final sizes this shows that nothing is skipped, repeated or out of order.
      if (record.Kind != TDiffKind::Add) {
        EXPECT_EQ(record.LeftIndex, nextLeft++);
      }
      if (record.Kind != TDiffKind::Delete) {
        EXPECT_EQ(record.RightIndex, nextRight++);
      }
      if (record.Kind == TDiffKind::Unchanged) ++unchanged;
    }
    EXPECT_EQ(nextLeft, static_cast<int>(left.size()));
    EXPECT_EQ(nextRight, static_cast<int>(right.size()));
    // No script can keep more elements than the longest common subsequence, so reaching that
    // number proves that this one is shortest.
    EXPECT_EQ(unchanged, lcs[left.size()][right.size()]);
  }
}

// Only the length of NAME differs, 50 against 60, so exactly one detail may be Changed, while the
// other lines must carry the same text on both sides.
TEST(DDComparer, ChangedLineIsOneMarkedDetail) {
  TComparedPair pair([](TVELDataDictionary& model, bool right) {
    TVELEntity* entity = AddNamedEntity(model, "T");
    AddTypedAttribute(*entity, "ID", "INTEGER");
    Varchar(*entity, "NAME", right ? 60 : 50);
  });
  pair.Compare();
  const TVELDifference& difference = pair.Only();
  EXPECT_EQ(difference.Status, S::Changed);
  EXPECT_EQ(pair.differences.ChangedCount, 1);
  int changed = 0;
  for (const TVELDiffDetailsItem& item : difference.Details) {
    if (item.Status != S::Changed) {
      EXPECT_EQ(item.Status, S::Unchanged);
      EXPECT_EQ(item.LeftString, item.RightString);
      continue;
    }
    ++changed;
    // The mark covers the whole word that differs, here VARCHAR(50), and not just the digits.
    EXPECT_EQ(item.LeftString, "NAME <BOLD>VARCHAR(50)</BOLD>");
    EXPECT_EQ(item.RightString, "NAME <BOLD>VARCHAR(60)</BOLD>");
  }
  EXPECT_EQ(changed, 1);
  // Marks go to the detail items only.
  for (const std::string& line : difference.LeftLines) EXPECT_EQ(line.find("<BOLD>"), std::string::npos);
}

// The builder returns early for the left side, so T exists only on the right.
TEST(DDComparer, ObjectOnOneSideGivesEmptyLinesOnTheOther) {
  TComparedPair pair([](TVELDataDictionary& model, bool right) {
    if (!right) return;
    AddTypedAttribute(*AddNamedEntity(model, "T"), "ID", "INTEGER");
  });
  pair.Compare();
  const TVELDifference& difference = pair.Only();
  EXPECT_EQ(difference.Status, S::RightOnly);
  EXPECT_EQ(difference.RightName, "T");
  EXPECT_EQ(difference.LeftName, "");
  ASSERT_FALSE(difference.RightLines.empty());
  // The missing side is padded with one empty string per line, which keeps the two lists parallel:
  // the same index means the same row on both sides.
  EXPECT_EQ(difference.LeftLines, TStringList(difference.RightLines.size(), ""));
  EXPECT_EQ(DetailStatuses(difference), std::vector<S>(difference.RightLines.size(), S::RightOnly));
  EXPECT_EQ(pair.differences.RightOnlyCount, 1);
}

// Each row builds one entity per side and names the options and the status they must lead to. The
// digit rule, for example, turns VARCHAR(10) and VARCHAR(20) into the same VARCHAR(), so the
// entities count as unchanged.
TEST(DDComparer, CaseSchemasAndRulesDecideWhatCountsAsEqual) {
  const struct {
    const char* name;
    std::function<void(TVELDataDictionary&, bool)> build;
    bool ignoreCase;
    std::string mapping;
    std::string rules;
    S expected;
  } cases[] = {
      {"case only, ignored",
       [](TVELDataDictionary& m, bool r) { AddTypedAttribute(*AddNamedEntity(m, "T"), r ? "name" : "NAME", "INTEGER"); },
       true, "", "", S::Unchanged},
      {"case only, counted",
       [](TVELDataDictionary& m, bool r) { AddTypedAttribute(*AddNamedEntity(m, "T"), r ? "name" : "NAME", "INTEGER"); },
       false, "", "", S::Changed},
      {"mapped schemas",
       [](TVELDataDictionary& m, bool r) { AddTopObject<TVELEntity>(m, "T", r ? "dbo" : "sales"); }, false,
       "sales=dbo", "", S::Unchanged},
      {"unmapped schemas",
       [](TVELDataDictionary& m, bool r) { AddTopObject<TVELEntity>(m, "T", r ? "dbo" : "sales"); }, false, "", "",
       S::Changed},
      {"numbers removed by a rule",
       [](TVELDataDictionary& m, bool r) { Varchar(*AddNamedEntity(m, "T"), "NAME", r ? 20 : 10); }, false, "",
       RuleLine("[0-9]+", "", true), S::Unchanged},
      {"case-sensitive rule runs before the case fold",
       [](TVELDataDictionary& m, bool r) { AddTypedAttribute(*AddNamedEntity(m, "T"), r ? "old" : "NEW", "INTEGER"); },
       true, "",
       [] {
         // The rule turns the right side's old into new, and ignoring case then makes it equal to
         // the left side's NEW. Had the text been folded to upper case first, this case-sensitive
         // rule would no longer find old.
         TVELComparisonRules rules;
         TVELComparisonRule* rule = rules.AddRule();
         rule->TextToFind = "old";
         rule->ReplaceText = "new";
         rule->CaseSensitive = true;
         return ComparisonRulesToText(rules);
       }(),
       S::Unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TComparedPair pair(c.build);
    pair.Compare(c.ignoreCase, c.mapping, c.rules);
    EXPECT_EQ(pair.Only().Status, c.expected);
    // With a mapping in force, both names show the joined schemas, left one first, so the two
    // sides read the same although their schemas differ.
    if (!c.mapping.empty()) {
      EXPECT_EQ(pair.Only().LeftName, "sales<>dbo.T");
      EXPECT_EQ(pair.Only().RightName, "sales<>dbo.T");
    }
  }
}

// Covers an object that is unselected on its only side and one that is unselected on the right
// while its left partner stays selected.
TEST(DDComparer, OnlySelectedObjectsAreCompared) {
  TComparedPair pair([](TVELDataDictionary& model, bool right) {
    AddNamedEntity(model, "KEPT");
    AddNamedEntity(model, "PARTNER_UNSELECTED");
    if (!right) AddNamedEntity(model, "LEFT_UNSELECTED");
  });
  pair.left->FindByName("LEFT_UNSELECTED")->Selected = false;
  // The left partner is still selected, yet it must not be reported as left-only: clearing one
  // side takes the pair out of the comparison.
  pair.right->FindByName("PARTNER_UNSELECTED")->Selected = false;
  pair.Compare();
  // The entry's own name is empty; the names of the compared objects are in LeftName and
  // RightName.
  EXPECT_EQ(Names(pair.differences), std::vector<std::string>{""});
  EXPECT_EQ(pair.Only().LeftName, "KEPT");
}

// Both ways in, the free function and the comparer object, must raise the same error. The single
// result of the earlier comparison has to survive, so the models are checked before the list is
// cleared.
TEST(DDComparer, MissingModelRaisesAndLeavesTheList) {
  TComparedPair pair([](TVELDataDictionary& model, bool) { AddNamedEntity(model, "T"); });
  pair.Compare();
  ASSERT_EQ(pair.differences.Count(), 1);
  EXPECT_EQ(ErrorOf([&] {
              CompareDictionaries(pair.left.get(), nullptr, pair.differences, nullptr, nullptr, "", false, true, true);
            }),
            "Missing source and/or reference data dictionary.");
  TVELDDComparer comparer;
  // Left is not set, so this covers the missing side that the call above did not.
  comparer.Right = pair.right.get();
  EXPECT_EQ(ErrorOf([&] { comparer.Compare(pair.differences, false, true, "", true); }),
            "Missing source and/or reference data dictionary.");
  EXPECT_EQ(pair.differences.Count(), 1);
}

// Uses a schema mapping because it makes sales and dbo compare as equal: if that were done by
// renaming schemas in the caller's models, the saved XML would differ afterwards.
TEST(DDComparer, CallersModelsStayUntouched) {
  TComparedPair pair([](TVELDataDictionary& model, bool right) {
    AddTopObject<TVELEntity>(model, "T", right ? "dbo" : "sales");
  });
  const std::string leftBefore = pair.left->SaveToXML();
  const std::string rightBefore = pair.right->SaveToXML();
  pair.Compare(false, "sales=dbo");
  EXPECT_EQ(pair.left->SaveToXML(), leftBefore);
  EXPECT_EQ(pair.right->SaveToXML(), rightBefore);
}

TEST(ComparisonRules, RuleIsOneLineAndReadsBack) {
  TVELComparisonRules rules;
  TVELComparisonRule* rule = rules.AddRule();
  rule->Name = "New rule";
  rule->TextToFind = "Text to find";
  rule->ReplaceText = "Replace text";
  const std::string text = ComparisonRulesToText(rules);
  EXPECT_EQ(text,
            "<CRNAME>New rule</CRNAME><CRTTF>Text to find</CRTTF><CRRT>Replace text</CRRT><CRWW>No</CRWW>"
            "<CRCS>No</CRCS><CRREGEX>No</CRREGEX>\r\n");
  TVELComparisonRules read;
  // The input tests what the reader tolerates: a blank first line, tag names and flag values in
  // lower case, an escaped character, and a rule that gives only two of its tags.
  ParseComparisonRules("  \r\n" + text + "<crname>a &lt; b</crname><CRREGEX>yes</CRREGEX>\r\n", read);
  ASSERT_EQ(read.Count(), 2);
  // Writing the parsed list again must begin with the original line, so the first rule came back
  // without loss.
  EXPECT_EQ(ComparisonRulesToText(read).substr(0, text.size()), text);
  const TVELComparisonRule* second = read.GetRule(1);
  EXPECT_EQ(second->GetName(), "a < b");
  EXPECT_TRUE(second->IsRegularExpression);
  // The second rule has no CRCS tag, so the flag stays at its default of false.
  EXPECT_FALSE(second->CaseSensitive);
  EXPECT_EQ(second->GetPropertyValue("IsRegularExpression"), "Yes");
  EXPECT_EQ(second->GetPropertyValue("texttofind"), "");
  // The copy has no owner. Comparing the XML bodies covers all the properties that are written,
  // without naming them one by one.
  TVELComparisonRule copy(nullptr);
  copy.AssignFrom(second, false);
  EXPECT_EQ(copy.WriteXMLBody(), second->WriteXMLBody());
}

namespace {

// One object of every listed kind, each property set.
void BuildEveryKind(TVELDataDictionary& model) {
  auto* domain = AddTopObject<TVELDomain>(model, "MONEY", "fin");
  domain->DataType->SetPropertyValue("DataType", "DECIMAL");
  domain->SetCheckConstraint("VALUE >= 0");
  // Name templates are switched off wherever a constraint, index, trigger or relationship is named
  // by hand, so the listing can be checked against these exact names.
  domain->CheckCon->UseNameTemplate = false;
  domain->CheckCon->Name = "CK_MONEY";
  domain->SetDefaultValue("0");
  domain->Note = "domain note";

  auto* sequence = AddTopObject<TVELSequence>(model, "SEQ_ORDER");
  sequence->Increment = 2;
  sequence->Seed = 10;
  sequence->MaxValue = "1000";
  sequence->Cycle = "CYCLE";
  sequence->ToDo = "check cache";

  // CUSTOMER is here as the parent of the foreign key; its own listing is not checked.
  TVELEntity* parent = AddNamedEntity(model, "CUSTOMER");
  TVELAttribute* key = AddTypedAttribute(*parent, "ID", "INTEGER");
  parent->AddToPrimaryKey(*key);
  parent->PKConstraint->UseNameTemplate = false;
  parent->PKConstraint->Name = "PK_CUSTOMER";

  TVELEntity* entity = AddTopObject<TVELEntity>(model, "ORDERS", "sales");
  entity->Abbreviation = "ORD";
  entity->Comment = "All orders";
  TVELAttribute* id = AddTypedAttribute(*entity, "ID", "INTEGER");
  id->SetNotNull(true);
  entity->AddToPrimaryKey(*id);
  entity->PKConstraint->UseNameTemplate = false;
  entity->PKConstraint->Name = "PK_ORDERS";
  entity->PKConstraint->Note = "key note";
  TVELAttribute* total = AddTypedAttribute(*entity, "TOTAL", "INTEGER");
  total->SetDefaultValue("0");
  total->DefaultConstraint->UseNameTemplate = false;
  total->DefaultConstraint->Name = "DF_TOTAL";
  total->SetCheckConstraint("TOTAL >= 0");
  total->CheckConstraint->UseNameTemplate = false;
  total->CheckConstraint->Name = "CK_TOTAL";
  total->Comment = "sum";
  total->Note = "net";
  TVELAttribute* customer = AddTypedAttribute(*entity, "CUSTOMER_ID", "INTEGER");
  TVELConstraint* unique = entity->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  unique->UseNameTemplate = false;
  unique->Name = "UQ_TOTAL";
  unique->AttributeIDs.AddAttribute(*total);
  unique->ToDo = "why";
  auto* index = entity->AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = "IX_CUSTOMER";
  index->IndexType = "UNIQUE";
  index->AddColumn(customer, "");
  index->IndexOptions = "FILLFACTOR 80";
  auto* trigger = entity->AddChild<TVELTrigger>(false);
  trigger->UseNameTemplate = false;
  trigger->Name = "TR_ORDERS";
  trigger->Code = "BEGIN END";
  entity->TableOptions = "WITHOUT ROWID";
  entity->EndTableScript = "-- done";
  TVELRelationship* relationship =
      AddRelationshipBetween(model, parent, entity, TVELRelationshipType::NonIdentifying, "R_CUSTOMER_ORDERS");
  relationship->UseNameTemplate = false;
  // The parent's key comes first and the child's column second. The listing shows this pair as
  // FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID).
  relationship->AddPair(key->ID, customer->ID);
  relationship->FKConstraint->UseNameTemplate = false;
  relationship->FKConstraint->Name = "FK_ORDERS_CUSTOMER";
  // The update rule is not set, and the listing still shows it, as None.
  relationship->Cardinality = TVELCardinality::OneOrMore;
  relationship->DeleteRule = TVELReferentialAction::Cascade;
  relationship->ChildPhrase = "places";

  auto* view = AddTopObject<TVELView>(model, "V_ORDERS", "sales");
  view->Code = "CREATE VIEW V_ORDERS AS\r\nSELECT * FROM ORDERS";
  view->Comment = "every order";
  auto* rule = AddTopObject<TVELRule>(model, "RL_POSITIVE");
  rule->Code = "CHECK (VALUE > 0)";
  auto* textArea = AddTopObject<TVELTextArea>(model, "Note1");
  textArea->Text = "first\r\nsecond";
  AddTopObject<TVELGroupbox>(model, "Group1");
  auto* stamp = AddTopObject<TVELStamp>(model, "Stamp1");
  stamp->ProjectName = "Shop";
  stamp->Author = "Ann";
  // The two entries are listed on two lines, with the label only in front of the first.
  stamp->Properties = {"ProjectName", "Author"};
}

}  // namespace

// For most kinds a property without a value gets no line, but a stamp lists its empty ones too,
// such as "Created:". Inside an entity each section starts with a blank line and a heading.
// DECIMAL is listed as DECIMAL(10) although the builder sets no length.
TEST(DDComparer, ListingOfEveryKind) {
  auto model = NewModel("full");
  BuildEveryKind(*model);
  TVELDDComparer comparer;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MONEY",
       "Name: fin.MONEY\r\nData type: DECIMAL(10)\r\nCheck constraint name: CK_MONEY\r\nCheck constraint: VALUE >= 0\r\n"
       "Default: 0\r\nNote: domain note\r\n"},
      {"SEQ_ORDER", "Name: SEQ_ORDER\r\nIncrement: 2\r\nSeed: 10\r\nMax: 1000\r\nCycle: CYCLE\r\nTo do: check cache\r\n"},
      {"ORDERS",
       "Name: sales.ORDERS\r\nAbbreviation: ORD\r\nComment: All orders\r\n"
       "\r\nAttributes:\r\n"
       "ID INTEGER NOT NULL\r\n"
       "TOTAL INTEGER DEFAULT CONSTRAINT DF_TOTAL 0 CONSTRAINT CK_TOTAL CHECK (TOTAL >= 0) COMMENT \"sum\" NOTE \"net\"\r\n"
       "CUSTOMER_ID INTEGER\r\n"
       "\r\nPrimary key constraint:\r\nCONSTRAINT PK_ORDERS PRIMARY KEY (ID) NOTE \"key note\"\r\n"
       "\r\nTable constraints:\r\nCONSTRAINT UQ_TOTAL UNIQUE (TOTAL) TODO \"why\"\r\n"
       "\r\nForeign key constraints (relationships):\r\n"
       "CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID)\r\n"
       "   RELATIONSHIPNAME R_CUSTOMER_ORDERS TYPE Non Identifying CARDINALITY One Or More UPDATERULE None "
       "DELETERULE Cascade CHILDPHRASE places\r\n"
       "\r\nIndexes:\r\nUNIQUE INDEX IX_CUSTOMER (CUSTOMER_ID) OPTIONS FILLFACTOR 80\r\n"
       "\r\nTriggers:\r\nNAME TR_ORDERS CODE BEGIN END\r\n"
       "\r\nMisc. table properties:\r\nTable options: WITHOUT ROWID\r\nEnd table script: -- done\r\n"},
      {"V_ORDERS",
       "Name: sales.V_ORDERS\r\nComment: every order\r\nCode: CREATE VIEW V_ORDERS AS\r\nSELECT * FROM ORDERS\r\n"},
      {"RL_POSITIVE", "Name: RL_POSITIVE\r\nCode: CHECK (VALUE > 0)\r\n"},
      {"Note1", "Name: Note1\r\nText: first\r\nsecond\r\n"},
      {"Group1", "Name: Group1\r\n"},
      {"Stamp1",
       "ProjectName: Shop\r\nCreated:\r\nModified:\r\nAuthor: Ann\r\nCopyRight:\r\nDBMSName:\r\n"
       "Properties: ProjectName\r\nAuthor\r\n"},
  };
  // Objects are looked up by their bare name; the schema appears only in the listing, as in
  // sales.ORDERS.
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(comparer.GetPropertyListing(*model->FindByName(name)), text);
  }
}
