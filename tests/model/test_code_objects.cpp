// Views, procedures and rules, and the layout the view formatter gives SQL code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zModelFactory.h"
#include "model/zProcedure.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

TStringList Lines(const std::string& text) { return SplitLines(text); }

}  // namespace

// ---------------------------------------------------------------- formatter

TEST(FormatSQLText, OneClausePerLine) {
  // A keyword such as "from" or "where" gets a line break before it and upper case, while "select"
  // is left as typed. A comma also starts a new line and loses the blank after it, so "a, b"
  // becomes "a", a break, then ",b".
  const std::string out = FormatSQLText("select a, b from t where x = 1");
  // The comment remover ends the text with a line break, which becomes a blank.
  EXPECT_EQ(out, "select a\r\n,b\r\nFROM t\r\nWHERE x = 1 ");
  // Empty text stays empty: it does not gain the trailing blank that the other texts here end
  // with.
  EXPECT_EQ(FormatSQLText(""), "");
}

TEST(FormatSQLText, Replacements) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Read each row as input and expected layout. Tabs and runs of blanks shrink to one blank,
  // keywords match in upper, lower or mixed case, and backquotes around names are dropped. In "x
  // begin y end; z" the semicolon belongs to the keyword, so "END;" stays together and the text
  // after it starts a line of its own.
  const Case cases[] = {
      {"x as y", "x AS y "},
      {"a\tAs b", "a AS b "},
      {"a        b  c   d", "a b c d "},
      {"select `order` from `t`", "select order\r\nFROM t "},
      {"a\r\nfrom b\r\n left join c on c.id = b.id", "a\r\nFROM b\r\nLEFT JOIN c\r\nON c.id = b.id "},
      {"x group by y order by z", "x\r\nGROUP BY y\r\nORDER BY z "},
      {"(select 1) join t", "(select 1)\r\nJOIN t "},
      {"x begin y end; z", "x\r\nBEGIN\r\ny\r\nEND;\r\nz "},
      // A keyword at the start of the text or without a blank before it stays.
      {"from t,where x", "from t\r\n,where x "},
      // Comments go before the layout.
      {"select a -- the key\r\n/* all */ from t", "select a\r\nFROM t "},
  };
  // The input is streamed into the failure text because the loop goes on after a failed row, and
  // the row could not be told from the line number alone.
  for (const Case& c : cases) EXPECT_EQ(FormatSQLText(c.in), c.out) << c.in;
}

TEST(FormatSQLText, LiteralsAndQuotedNamesComeBackAsWritten) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Quoted stretches must pass through the layout unchanged, so commas, double blanks, dashes,
  // line breaks and words like from inside them cause no change. A doubled quote as in 'it''s, ok'
  // does not end the literal. The last row has no closing quote: the rest of the text then counts
  // as literal, and the trailing blank is still added.
  const Case cases[] = {
      {"select 'a, b' from t", "select 'a, b'\r\nFROM t "},
      {"select \"c  d\" as x", "select \"c  d\" AS x "},
      {"select [a  b] from t", "select [a  b]\r\nFROM t "},
      {"select 'x -- y' from t", "select 'x -- y'\r\nFROM t "},
      {"select 'it''s, ok' as \" from \" from t", "select 'it''s, ok' AS \" from \"\r\nFROM t "},
      {"select 'a`b', c", "select 'a`b'\r\n,c "},
      // A quote inside a comment opens nothing.
      {"select a -- don't\r\nfrom t where b = 'x'", "select a\r\nFROM t\r\nWHERE b = 'x' "},
      {"select 'multi\r\nline, text' from t", "select 'multi\r\nline, text'\r\nFROM t "},
      // Control characters in the text do not confuse the set-aside literals.
      {"select '\x01\x02, 0' from \x01t\x02", "select '\x01\x02, 0'\r\nFROM \x01t\x02 "},
      {"select 'open, to the end", "select 'open, to the end "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSQLText(c.in), c.out) << c.in;
}

TEST(FormatSQLText, LongLinesBreakBeforeConditions) {
  // From "where" to the end this text is 83 characters long, which is enough to trigger the second
  // kind of break. Shorter lines, as in the next check, keep their conditions together.
  const std::string in =
      "select a from t where alpha_column = 1 and beta_column = 2 or gamma_column = 3 and delta_column = 4";
  const TStringList lines = Lines(FormatSQLText(in));
  // Each broken-off condition starts with one blank and an upper-case AND or OR. The trailing
  // blank of the whole text ends up on the last line.
  const TStringList expected = {"select a", "FROM t", "WHERE alpha_column = 1", " AND beta_column = 2",
                                " OR gamma_column = 3", " AND delta_column = 4 "};
  EXPECT_EQ(lines, expected);

  // Short lines keep their conditions; literals count with their full length
  // and keep their own "and".
  EXPECT_EQ(FormatSQLText("where a = 1 and b = 2"), "where a = 1 and b = 2 ");
  const std::string literal(70, 'x');
  EXPECT_EQ(FormatSQLText("where a = '" + literal + " and ' and b = 2"),
            "where a = '" + literal + " and '\r\n AND b = 2 ");

  // Indentation of a long line is kept, and no pattern matches inside it.
  const std::string indented = "    " + std::string(80, 'y') + " and z";
  // The four leading blanks shrink to one like other runs of blanks, so the line still starts
  // indented. The 80 letters in a row offer no place to break, which leaves the break before AND.
  EXPECT_EQ(FormatSQLText(indented), " " + std::string(80, 'y') + "\r\n AND z ");
}

// ---------------------------------------------------------------- views, procedures, rules

TEST(CodeObjects, KindsAndFactory) {
  auto model = NewModel("full");
  struct Case {
    TVELObjectType type;
    const char* className;
  };
  for (const Case& c : {Case{TVELObjectType::View, "TVELView"}, Case{TVELObjectType::Procedure, "TVELProcedure"},
                        Case{TVELObjectType::Rule, "TVELRule"}}) {
    auto made = CreateModelObject(c.type, model.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), c.className);
    // ObjectType is read through TVELDatabaseObject, so the cast also requires the factory's
    // object to be of that class.
    EXPECT_EQ(dynamic_cast<TVELDatabaseObject*>(made.get())->ObjectType, c.type);
  }
}

TEST(CodeObjects, CommentStateFollowsTheTarget) {
  auto full = NewModel("full");
  auto poor = NewModel("poor");
  // The two models differ in their target, and the objects ask their owner model for it. On "poor"
  // the comment of a view or procedure does not apply, while that of a rule stays editable.
  TVELView viewFull(full.get()), viewPoor(poor.get());
  TVELProcedure procFull(full.get()), procPoor(poor.get());
  TVELRule rulePoor(poor.get());
  EXPECT_EQ(viewFull.GetPropertyState("Comment"), TVELPropertyState::Editable);
  EXPECT_EQ(viewPoor.GetPropertyState("Comment"), TVELPropertyState::NotApplicable);
  EXPECT_EQ(procFull.GetPropertyState("Comment"), TVELPropertyState::Editable);
  EXPECT_EQ(procPoor.GetPropertyState("Comment"), TVELPropertyState::NotApplicable);
  // The lower-case "comment" also shows that property names are matched without regard to case.
  EXPECT_EQ(rulePoor.GetPropertyState("comment"), TVELPropertyState::Editable);
}

TEST(CodeObjects, NameValidationAndChecks) {
  auto model = NewModel("full");
  TVELView* view = AddTopObject<TVELView>(*model, "V1");
  AddTopObject<TVELView>(*model, "V2");
  TVELProcedure* proc = AddTopObject<TVELProcedure>(*model, "P1");
  // The twin shares the name P1 on purpose: adding it by code is not refused, and the
  // single-object check further down has to accept it as well.
  TVELProcedure* twin = AddTopObject<TVELProcedure>(*model, "P1");
  TVELRule* rule = AddTopObject<TVELRule>(*model, "R1");

  // The new name "v2" clashes with the existing "V2", so uniqueness ignores case.
  EXPECT_EQ(ErrorOf([&] { view->ValidatePropertyValue("ObjectName", "v2"); }),
            "View name \"v2\" is not unique.");
  // The limits differ by kind: 67 for a view and 66 for a rule on this target. The tests use one
  // character more than the limit, so 68 V's and 67 R's are refused.
  EXPECT_EQ(ErrorOf([&] { view->ValidatePropertyValue("ObjectName", std::string(68, 'V')); }),
            "View name \"" + std::string(68, 'V') + "\" is too long. Max length is 67.");
  // R1 is taken by a rule, not by a procedure, and names are compared within one kind here.
  EXPECT_EQ(ErrorOf([&] { proc->ValidatePropertyValue("ObjectName", "R1"); }), "(no error)");
  // A name made of one blank counts as empty.
  EXPECT_EQ(ErrorOf([&] { proc->ValidatePropertyValue("ObjectName", " "); }),
            "Procedure name may not be empty.");
  EXPECT_EQ(ErrorOf([&] { rule->ValidatePropertyValue("ObjectName", std::string(67, 'R')); }),
            "Rule name \"" + std::string(67, 'R') + "\" is too long. Max length is 66.");
  // The test for emptiness belongs to ObjectName; empty code passes validation.
  EXPECT_EQ(ErrorOf([&] { rule->ValidatePropertyValue("Code", ""); }), "(no error)");

  // Like-named procedures pass their own check; the model check tests names across the model.
  TMessageCollector messages;
  proc->Check(false, messages.Event());
  twin->Check(false, messages.Event());
  view->Check(false, messages.Event());
  rule->Check(false, messages.Event());
  // The front() call is evaluated only if the expectation fails, and then the list has at least
  // one entry. With no messages it is not reached.
  EXPECT_TRUE(messages.messages.empty()) << messages.Texts().front();

  // The length applies to the part after the schema.
  view->Schema = "a_rather_long_schema_name_that_does_not_count_against_the_view_name";
  // Exactly 67 characters, the longest accepted view name. Counted together with the schema it
  // would be far over the limit.
  view->Name = std::string(67, 'V');
  view->Check(false, messages.Event());
  EXPECT_TRUE(messages.messages.empty());
  view->Schema = "";
  view->Name = "";
  proc->Name = "";
  rule->Name = "";
  view->Check(false, messages.Event());
  proc->Check(false, messages.Event());
  rule->Check(false, messages.Event());
  // The collector was still empty before these three checks, so the texts stand in the order of
  // the calls: view, procedure, rule.
  const std::vector<std::string> expected = {"View name may not be empty.", "Procedure name may not be empty.",
                                             "Rule name may not be empty."};
  EXPECT_EQ(messages.Texts(), expected);
}

TEST(CodeObjects, CodeRoundTripsWithCRLF) {
  auto model = NewModel("full");
  TVELView* view = AddTopObject<TVELView>(*model, "V1", "s");
  // The code mixes a bare line feed with a bare carriage return and holds "<" and "&", which have
  // a meaning in XML. Reading it back turns both breaks into CRLF and must give the two signs back
  // as typed.
  view->Code = "CREATE VIEW %viewname% AS\nselect 1 < 2 & 3\rfrom t";
  TVELView back(model.get());
  // The reader gets the whole element with its outer tag, not just the body, and still finds the
  // leaves in it.
  back.ReadXMLBody(view->ToXML(""));
  EXPECT_EQ(back.Code, "CREATE VIEW %viewname% AS\r\nselect 1 < 2 & 3\r\nfrom t");
  EXPECT_EQ(back.Schema, "s");
  // Position 2 because the element text opens with a line break of two characters.
  EXPECT_EQ(view->ToXML("").find("<VIEW>"), 2u);
}

TEST(CodeObjects, RuleTypeComesFromTheTarget) {
  auto full = NewModel("full");
  auto poor = NewModel("poor");
  // These are hard stops because front() below needs a non-empty list, and the second half of the
  // test means nothing unless "poor" has no rule types.
  ASSERT_FALSE(full->DatabaseSettings->RuleTypes.empty());
  ASSERT_TRUE(poor->DatabaseSettings->RuleTypes.empty());
  TVELRule onFull(full.get());
  // A new rule takes the first type its target offers. With an empty list, as on "poor", the type
  // starts out empty.
  EXPECT_EQ(onFull.RuleType, full->DatabaseSettings->RuleTypes.front());

  TVELRule* rule = AddTopObject<TVELRule>(*poor, "R1");
  EXPECT_EQ(rule->RuleType, "");
  EXPECT_EQ(rule->GetPropertyValue("RuleType"), "");
  long long at = 0;
  // The fallback "(absent)" tells a missing element from an empty one: getting "" back means that
  // RULETYPE was written with no content.
  EXPECT_EQ(GetElementFromXML("RULETYPE", at, rule->WriteXMLBody(), "(absent)"), "");
  TVELRule back(poor.get());
  // The old value must be overwritten by the empty element; a reader that skipped empty texts
  // would leave "stale" standing.
  back.RuleType = "stale";
  back.ReadXMLBody(rule->ToXML(""));
  EXPECT_EQ(back.RuleType, "");

  // The angle brackets in the value have to survive writing and reading, since they would
  // otherwise look like a tag.
  rule->SetPropertyValue("ruletype", "ON <INSERT>");
  rule->Code = "DO INSTEAD NOTHING";
  back.ReadXMLBody(rule->ToXML(""));
  EXPECT_EQ(back.RuleType, "ON <INSERT>");
  EXPECT_EQ(back.Code, "DO INSTEAD NOTHING");
  // Read without the element, the type is empty.
  back.ReadXMLBody("<NAME>R2</NAME>");
  EXPECT_EQ(back.RuleType, "");

  TVELRule copy(poor.get());
  // Copying from object to object must carry the rule's own fields too, without going through the
  // element text.
  copy.AssignFrom(rule, false);
  EXPECT_EQ(copy.RuleType, "ON <INSERT>");
  EXPECT_EQ(copy.Code, "DO INSTEAD NOTHING");
}
