// The model-wide text search and replace: the scope a target offers, the hits
// and their marked texts, replacements that are validated and undone as one
// step, and the marked-text pieces the results grid draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zTrigger.h"
#include "project/zSearchReplace.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"

namespace {

std::vector<std::string> ScopeKeys(const TVELDatabaseSettings* settings) {
  std::vector<std::string> keys;
  for (const TVELScopeKind& kind : BuildSearchScope(settings))
    for (const TVELScopeProperty& property : kind.Properties) keys.push_back(property.Key);
  return keys;
}

bool Has(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST(SearchScope, TheTargetsFlagsDecideWhichKindsAndPropertiesAreOffered) {
  TVELDatabaseSettings none;
  TVELDatabaseSettings rich;
  rich.enabletriggers = rich.enablerules = rich.enablecolumncollate = rich.enabletablecomments = true;

  const std::vector<std::string> bare = ScopeKeys(&none);
  const std::vector<std::string> full = ScopeKeys(&rich);
  for (const char* key : {"Entity_ObjectName", "Entity_BeginTableScript", "Constraint_CheckConstraintValue",
                          "SubCategory_Note", "Text Area_Text", "Groupbox_ObjectName"}) {
    EXPECT_TRUE(Has(bare, key)) << key;
    EXPECT_TRUE(Has(full, key)) << key;
  }
  for (const char* key : {"Rule_Code", "Trigger_Code", "Attribute_Collate", "Entity_Comment"}) {
    EXPECT_FALSE(Has(bare, key)) << key;
    EXPECT_TRUE(Has(full, key)) << key;
  }
  EXPECT_FALSE(Has(full, "Constraint_PKNameTemplate"));
  EXPECT_FALSE(Has(full, "Domain_ObjectName"));

  // Captions of the tree, in its order.
  std::vector<std::string> kinds;
  for (const TVELScopeKind& kind : BuildSearchScope(&rich)) kinds.push_back(kind.Caption);
  EXPECT_EQ(kinds, (std::vector<std::string>{"Entity", "Attribute", "Constraint", "Trigger", "Rule", "Subcategory",
                                             "Text area", "Groupbox"}));
}

class SearchReplaceTest : public TProjectCommandTest {
protected:
  TVELEntity* customer_ = AddNamedEntity(model_, "Customer");
  TVELEntity* customerType_ = AddNamedEntity(model_, "CustomerType");
  TVELNamedObjectsList hits_;

  std::vector<std::string> AllKeys() { return ScopeKeys(model_.DatabaseSettings.get()); }

  int Search(const TVELSearchOptions& options, std::vector<std::string> keys = {}) {
    if (keys.empty()) keys = AllKeys();
    TVELObjectRefs objects;
    model_.GetAllObjects(objects);
    return SearchModel(options, nullptr, &hits_, objects, keys);
  }
  TVELSearchReplaceObject* Hit(int i) { return dynamic_cast<TVELSearchReplaceObject*>(hits_.GetObject(i)); }
  std::string HitText(int i) { return Hit(i)->GetPropertyValue("ep_displaytext"); }
};

TEST_F(SearchReplaceTest, FindsAndMarksOccurrencesByTheOptions) {
  customer_->Note = "the customer.";
  customerType_->Note = "customer orders; customers";
  struct Case {
    TVELSearchOptions options;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      // As typed, in place of each occurrence found without regard to case.
      {{"customer", "", false, true, false},
       {"<BOLD>customer</BOLD>", "the <BOLD>customer</BOLD>.", "<BOLD>customer</BOLD> orders; customers"}},
      {{"customer", "", true, true, false}, {"the <BOLD>customer</BOLD>.", "<BOLD>customer</BOLD> orders; customers"}},
      // Matched characters as they stand; whole words do not apply.
      {{"cust\\w*", "", false, true, true},
       {"<BOLD>Customer</BOLD>", "the <BOLD>customer</BOLD>.", "<BOLD>CustomerType</BOLD>",
        "<BOLD>customer</BOLD> orders; <BOLD>customers</BOLD>"}},
  };
  for (const Case& c : cases) {
    hits_.FreeAll();
    SCOPED_TRACE(c.options.Text + (c.options.CaseSensitive ? " case" : ""));
    EXPECT_EQ(Search(c.options), static_cast<int>(c.texts.size()));
    std::vector<std::string> texts;
    for (int i = 0; i < hits_.Count(); ++i) texts.push_back(HitText(i));
    EXPECT_EQ(texts, c.texts);
  }
}

TEST_F(SearchReplaceTest, HitsNameTheirKindPlaceAndPropertyAndReachTheCallback) {
  customer_->Schema = "hr";
  Attr(customer_, "customer_id");
  auto* rule = AddTopObject<TVELRule>(model_, "check_customer");
  rule->Code = "customer rule";

  std::vector<TVELNamedObject*> called;
  TVELObjectRefs objects;
  model_.GetAllObjects(objects);
  const int count = SearchModel({"customer", "", false, false, false},
                                [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
                                  EXPECT_EQ(kind, TVELMessageKind::Found);
                                  EXPECT_NE(text.find("<BOLD>customer</BOLD>"), std::string::npos);
                                  called.push_back(object);
                                },
                                &hits_, objects, AllKeys());
  ASSERT_EQ(count, 5);  // two entity names, the attribute, the rule's name and code
  EXPECT_EQ(called.size(), 5u);
  struct Expected {
    const char *type, *place, *property;
  };
  const Expected expected[] = {{"Entity", "hr.Customer", "ObjectName"},
                               {"Attribute", "hr.Customer.customer_id", "ObjectName"},
                               {"Entity", "CustomerType", "ObjectName"},
                               {"Rules", "check_customer", "ObjectName"},
                               {"Rules", "check_customer", "Code"}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Hit(i)->GetPropertyValue("ep_objecttype"), expected[i].type) << i;
    EXPECT_EQ(Hit(i)->GetPropertyValue("ep_objectname"), expected[i].place) << i;
    EXPECT_EQ(Hit(i)->GetPropertyValue("ep_propname"), expected[i].property) << i;
    EXPECT_TRUE(Hit(i)->Selected);
    EXPECT_EQ(Hit(i)->FoundObject, called[i]);
  }
}

TEST_F(SearchReplaceTest, ABadPatternStopsTheSearchAndAnEmptyMatchEndsIt) {
  customer_->Note = "abc";
  try {
    Search({"cust(", "", false, false, true});
    FAIL() << "no error";
  } catch (const EVELError& error) {
    EXPECT_EQ(error.Message().rfind("Invalid regular expression at position", 0), 0u) << error.Message();
  }
  EXPECT_EQ(hits_.Count(), 0);
  // Matches nothing but empty texts: the run ends.
  Search({"x*", "", false, false, true});
  SUCCEED();
}

TEST_F(SearchReplaceTest, AKeyTheScopeDoesNotOfferIsNeverSearched) {
  customer_->Comment = "customer";
  EXPECT_EQ(Search({"customer", "", false, true, false}, {"Entity_Note"}), 0);
  EXPECT_EQ(Search({"customer", "", false, true, false}, {"Entity_Comment"}), 1);
}

TEST_F(SearchReplaceTest, ReplacesSelectedHitsValidatesNamesAndCountsWhatItProcessed) {
  struct Case {
    std::string replacement;
    bool regularExpression;
    bool deselect;
    int processed;
    std::string name;
    std::size_t refusals;
  };
  const Case cases[] = {
      {"Client", false, false, 1, "Client", 0},
      {"Customer", false, false, 1, "Customer", 0},  // the same text still counts
      {"Client", false, true, 0, "Customer", 0},
      {"$1", true, false, 1, "$1", 0},
      {"CustomerType", false, false, 0, "Customer", 1},
      {"", false, false, 0, "Customer", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    customer_->SetName("Customer");
    hits_.FreeAll();
    TVELSearchOptions options{c.regularExpression ? "^customer$" : "customer", c.replacement, false, true,
                              c.regularExpression};
    ASSERT_EQ(Search(options, {"Entity_ObjectName"}), 1);
    if (c.deselect) Hit(0)->Selected = false;
    TVELReplaceOutcome outcome = ReplaceInSearchResults(options, hits_, &undo_);
    EXPECT_EQ(outcome.Processed, c.processed);
    EXPECT_EQ(customer_->GetName(), c.name);
    EXPECT_EQ(customerType_->GetName(), "CustomerType");
    ASSERT_EQ(outcome.Refusals.size(), c.refusals);
    if (c.refusals) EXPECT_EQ(outcome.Refusals[0].rfind("Customer: ", 0), 0u) << outcome.Refusals[0];
  }
}

TEST_F(SearchReplaceTest, OneUndoTakesBackTheReplacementAloneAfterAnEarlierEdit) {
  undo_.BeginAction();
  undo_.RecordModified(customer_);
  customer_->Note = "edited";
  undo_.EndAction("edit entity", true);

  Attr(customer_, "customer_id");
  TVELSearchOptions options{"customer", "client", false, false, false};
  ASSERT_EQ(Search(options, {"Entity_ObjectName", "Attribute_ObjectName"}), 3);
  EXPECT_EQ(ReplaceInSearchResults(options, hits_, &undo_).Processed, 3);
  ASSERT_EQ(undo_.Count(), 2);
  EXPECT_EQ(undo_.GetAction(0)->Description, "search and replace");
  hits_.FreeAll();

  UndoLastActionQuietly(undo_, *project_);
  auto* customer = model_.FindEntity("Customer");
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->Note, "edited");
  EXPECT_NE(customer->Attributes.FindByName("customer_id"), nullptr);
  EXPECT_NE(model_.FindEntity("CustomerType"), nullptr);

  // Nothing changed: no action is kept.
  TVELSearchOptions same{"zzz", "y", false, false, false};
  EXPECT_EQ(Search(same), 0);
  ReplaceInSearchResults(same, hits_, &undo_);
  EXPECT_EQ(undo_.Count(), 1);
}

// A table renamed by a replacement takes its triggers' ON clauses along, as
// its editor does: its create script would make them on a table no longer
// there. The undo gives the project back byte for byte.
TEST_F(SearchReplaceTest, ARenamedTableTakesItsTriggersAlong) {
  auto* trigger = customer_->AddChild<TVELTrigger>(true);
  trigger->SetName("t_touch");
  trigger->Code = "CREATE TRIGGER t_touch BEFORE INSERT ON \"Customer\" FOR EACH ROW EXECUTE PROCEDURE touch()";
  const std::string before = Text();
  TVELSearchOptions options{"^customer$", "Client", false, false, true};
  ASSERT_EQ(Search(options, {"Entity_ObjectName"}), 1);
  EXPECT_EQ(ReplaceInSearchResults(options, hits_, &undo_).Processed, 1);
  EXPECT_EQ(trigger->Code, "CREATE TRIGGER t_touch BEFORE INSERT ON \"Client\" FOR EACH ROW EXECUTE PROCEDURE touch()");
  hits_.FreeAll();
  UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(Text(), before);
}

TEST(MarkedText, SplitsIntoPlainAndBoldPieces) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, bool>> pieces;
  };
  const Case cases[] = {
      {"a<BOLD>b</BOLD>c", {{"a", false}, {"b", true}, {"c", false}}},
      {"<bold>x</Bold><BOLD>y</BOLD>", {{"x", true}, {"y", true}}},
      {"a</BOLD>b<BOLD>c</BOLD>", {{"a</BOLD>b<BOLD>c</BOLD>", false}}},
      {"a<BOLD>b", {{"a<BOLD>b", false}}},
      {"plain", {{"plain", false}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, bool>> got;
    for (const TVELMarkedPiece& piece : SplitMarkedText(c.text)) got.emplace_back(piece.Text, piece.Bold);
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

}  // namespace
