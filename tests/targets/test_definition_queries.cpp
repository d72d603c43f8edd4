#include <gtest/gtest.h>

#include "targets/zDDLUtils.h"
#include "targets/zDatabaseSettings.h"

namespace {

struct TQuotedTarget {
  TVELDatabaseSettings Settings;
  explicit TQuotedTarget(const char* quote) {
    Settings.QUOTE = quote;
    Settings.DefaultKeywords = {"GETDATE", "CURRENT_DATE"};
  }
};

}  // namespace

TEST(DefinitionQueries, QuotesLiteralsWithTheTargetsQuote) {
  struct Case { const char* quote; const char* text; bool always; const char* expected; };
  const Case cases[] = {
      {"'", "O'Brien", false, "'O''Brien'"},
      {"'", "'abc'", false, "'abc'"},
      {"'", "\"abc\"", false, "'abc'"},
      {"'", "'", false, "''"},
      {"'", "\"", false, "''"},
      {"'", "", false, ""},
      {"'", "", true, "''"},
      {"'", "'abc\"", false, "'''abc\"'"},   // different ends: not already quoted
      {"'", "it's 'x'", false, "'it''s ''x'''"},
      {"\"", "say \"hi\" now", false, "\"say \"\"hi\"\" now\""},
      {"\"", "'x'", false, "\"x\""},
      {"'#", "a'b", false, "'a''b'"},       // only the first character counts
      {"", "abc", false, "\"abc\""},        // an object filled by hand may hold no QUOTE
      {"", "", true, "\"\""},
  };
  for (const Case& c : cases) {
    TQuotedTarget target(c.quote);
    EXPECT_EQ(QuoteSQLLiteral(target.Settings, c.text, c.always), c.expected)
        << "QUOTE=" << c.quote << " text=" << c.text;
  }
}

TEST(DefinitionQueries, FindsKeywordsAsWholeTokens) {
  const TStringList words{"GETDATE", "NULL"};
  struct Case { const char* text; bool found; };
  const Case cases[] = {
      {"GETDATE", true}, {"getdate()", true}, {"GETDATE() + 1", true}, {"(getdate)", true},
      {"GETDATEX", false}, {"XGETDATE()", false}, {"  ", false}, {"", false},
      {" GETDATE ", true}, {"1 + null", true}, {"NOT_NULL", false},
      {"GETDATE()-1", true},
      {"1-GETDATE()", false},  // what follows "-" is consumed with it by the splitter
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsKeyword(c.text, words), c.found) << c.text;
  EXPECT_FALSE(ContainsKeyword("GETDATE", {}));
  // Blank lines of a word file are no keywords.
  EXPECT_FALSE(ContainsKeyword("GETDATEX", {"", "GETDATE"}));
  EXPECT_FALSE(ContainsKeyword("a b", {""}));
}

TEST(DefinitionQueries, FormatsDefaultValuesByTypeGroup) {
  TQuotedTarget target("'");
  struct Case { const char* value; TTypeGroup group; const char* expected; };
  const Case cases[] = {
      {"[NEXT VALUE]", TTypeGroup::String, "NEXT VALUE"},
      {"[NEXT VALUE]", TTypeGroup::ExactNumeric, "NEXT VALUE"},
      {"[]", TTypeGroup::String, ""},
      {"[x", TTypeGroup::String, "'[x'"},
      {"0", TTypeGroup::ExactNumeric, "0"},
      {"1.5E3", TTypeGroup::ApproximateNumeric, "1.5E3"},
      {"0", TTypeGroup::String, "'0'"},
      {"GETDATE", TTypeGroup::DateAndTime, "GETDATE"},
      {"getdate()", TTypeGroup::DateAndTime, "getdate()"},
      {"GETDATE() + 1", TTypeGroup::DateAndTime, "GETDATE() + 1"},
      {"GETDATEX", TTypeGroup::DateAndTime, "'GETDATEX'"},
      {"'abc'", TTypeGroup::String, "'abc'"},
      {"\"abc", TTypeGroup::String, "\"abc"},
      {"O'Brien", TTypeGroup::String, "'O''Brien'"},
      {"", TTypeGroup::String, ""},
      {"a;b", TTypeGroup::Set, "'a;b'"},
      // SQL text stays as written: calls, prefixed literals, parenthesised
      // expressions; a word in parentheses is a stored literal.
      {"lower('X')", TTypeGroup::String, "lower('X')"},
      {"uuid()", TTypeGroup::String, "uuid()"},
      {"N'abc'", TTypeGroup::String, "N'abc'"},
      {"_utf8mb4'x'", TTypeGroup::String, "_utf8mb4'x'"},
      {"('a' || 'b')", TTypeGroup::String, "('a' || 'b')"},
      {"(1 + 2)", TTypeGroup::String, "(1 + 2)"},
      {"(none)", TTypeGroup::String, "'(none)'"},
      {"Smith (Jr)", TTypeGroup::String, "'Smith (Jr)'"},
      {"f(", TTypeGroup::String, "'f('"},
      {"abc'def'", TTypeGroup::String, "'abc''def'''"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDefaultValue(target.Settings, c.value, c.group), c.expected) << c.value;

  TVELDatabaseSettings empty;  // no QUOTE, no keywords
  EXPECT_EQ(FormatDefaultValue(empty, "x", TTypeGroup::String), "\"x\"");
}

TEST(DefinitionQueries, QuotesIdentifiersWithTheDelimiterKeys) {
  TVELDatabaseSettings s;
  s.QUOTE = "'";
  s.DELIMITERDDLBEGIN = "\"";
  s.DELIMITERDDLEND = "\"";
  s.DELIMITERDMLBEGIN = "[";
  s.DELIMITERDMLEND = "]";
  EXPECT_EQ(s.QuoteDDLName("[dbo].[x]"), "\"dbo\".\"x\"");
  EXPECT_EQ(s.QuoteDMLName("\"dbo\".x"), "[dbo].[x]");
  EXPECT_EQ(s.QuoteDDLName(""), "");
  EXPECT_EQ(s.UnquoteDDLName("[dbo].\"x\""), "dbo.x");
  EXPECT_EQ(s.UnquoteDMLName("`O'Brien`"), "OBrien");

  TVELDatabaseSettings none;  // the default delimiters are empty
  EXPECT_EQ(none.QuoteDDLName("[dbo].[x]"), "dbo.x");
  EXPECT_EQ(none.QuoteDMLName("\"a b\""), "a b");
}

// A name goes bare only where the server reads the same name back: one
// that folds bare names takes only letters of the case it folds them to.
TEST(DefinitionQueries, NamesGoBareOnlyWhereTheServerReadsThemBackAsWritten) {
  enum class Fold { None, Lower, Upper };
  struct Case {
    Fold fold;
    const char* name;
    const char* written;
  };
  const Case cases[] = {
      {Fold::None, "Orders", "Orders"},
      {Fold::None, "order_items2", "order_items2"},
      {Fold::None, "select", "\"select\""},
      {Fold::None, "2nd", "\"2nd\""},
      {Fold::Lower, "orders", "orders"},
      {Fold::Lower, "_x1", "_x1"},
      {Fold::Lower, "Orders", "\"Orders\""},
      {Fold::Lower, "ORDERS", "\"ORDERS\""},
      {Fold::Lower, "a b", "\"a b\""},
      {Fold::Lower, "a.b", "\"a.b\""},
      {Fold::Lower, "grün", "\"grün\""},
      {Fold::Lower, "Select", "\"Select\""},
      {Fold::Upper, "ORDERS", "ORDERS"},
      {Fold::Upper, "Orders", "\"Orders\""},
  };
  for (const Case& c : cases) {
    TVELDatabaseSettings s;
    s.DELIMITERDDLBEGIN = "\"";
    s.DELIMITERDDLEND = "\"";
    s.ReservedWords = {"SELECT"};
    s.foldsunquotednamestolower = c.fold == Fold::Lower;
    s.foldsunquotednamestoupper = c.fold == Fold::Upper;
    EXPECT_EQ(s.QuoteDDLNameWhereNeeded(c.name), c.written) << c.name << " fold " << static_cast<int>(c.fold);
  }
}

TEST(DefinitionQueries, CapabilityQuestionsCombineTheirFlags) {
  using F = bool TVELDatabaseSettings::*;
  struct Case { F flag; bool checkNames, options, comments; };
  const Case cases[] = {
      {&TVELDatabaseSettings::enablechecktableconstraintnames, true, false, false},
      {&TVELDatabaseSettings::enablecheckcolumnconstraintnames, true, false, false},
      {&TVELDatabaseSettings::enablepkconstraintoptions, false, true, false},
      {&TVELDatabaseSettings::enablefkconstraintoptions, false, true, false},
      {&TVELDatabaseSettings::enablenotnullconstraintoptions, false, true, false},
      {&TVELDatabaseSettings::enabledefaultconstraintoptions, false, true, false},
      {&TVELDatabaseSettings::enableuniqueconstraintoptions, false, true, false},
      {&TVELDatabaseSettings::enablechecktableconstraintoptions, false, true, false},
      {&TVELDatabaseSettings::enablecheckcolumnconstraintoptions, false, true, false},
      {&TVELDatabaseSettings::enabletablecomments, false, false, true},
      {&TVELDatabaseSettings::enablecolumncomments, false, false, true},
      {&TVELDatabaseSettings::enablesequencecomments, false, false, true},
      {&TVELDatabaseSettings::enableprocedurecomments, false, false, true},
      {&TVELDatabaseSettings::enableviewcomments, false, false, true},
      {&TVELDatabaseSettings::enablerulecomments, false, false, false},
      {&TVELDatabaseSettings::enablepkconstraintnames, false, false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TVELDatabaseSettings s;
    s.*cases[i].flag = true;
    EXPECT_EQ(s.SupportsCheckConstraintNames(), cases[i].checkNames) << i;
    EXPECT_EQ(s.SupportsConstraintOptions(), cases[i].options) << i;
    EXPECT_EQ(s.SupportsComments(), cases[i].comments) << i;
  }
}
