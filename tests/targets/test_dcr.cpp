// Conversion rules of a target: data-type rules with their ranges and
// conversions, function rules with their prefix matching, and the rule object.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "targets/zDCR.h"
#include "targets/zSLDatatypes.h"
#include "test_database_settings_support.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {

// A scratch definitions folder holding one rule file of the target "dest".
class RuleFiles : public ::testing::Test {
protected:
  TDataRootScope root_;

  void WriteRules(const char* ext, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    root_.Write(std::string("definitions/dest") + ext, text);
  }
  TSLDataTypeConversionRules TypeRules(const std::vector<std::string>& lines) {
    WriteRules(".dcr", lines);
    TSLDataTypeConversionRules rules;
    EXPECT_TRUE(rules.LoadRulesForTarget("dest", "src"));
    return rules;
  }
  TSLFunctionConversionRules FunctionRules(const std::vector<std::string>& lines) {
    WriteRules(".fcr", lines);
    TSLFunctionConversionRules rules;
    EXPECT_TRUE(rules.LoadRulesForTarget("dest", "src"));
    return rules;
  }
};

}  // namespace

// ---- Reading and sorting ------------------------------------------------------------

TEST(ConversionRules, FixtureRulesOfOneSourceSorted) {
  TDataRootScope fixtures(false);
  TSLDataTypeConversionRules rules;
  // Ids find their files and rules without regard to case.
  ASSERT_TRUE(rules.LoadRulesForTarget("FULL", "Poor"));
  EXPECT_EQ(rules.Lines(), (TStringList{
                               "poor;LOGICAL;;;BOOLEAN;;",
                               "poor;MEMO;;;TEXT;0;",
                               "poor;NUMBER;1;4;SMALLINT;0;0",
                               "poor;NUMBER;5;9;INTEGER;0;0",
                               "poor;NUMBER;;;DECIMAL;;",
                               "poor;VARCHAR;1;254;VARCHAR;;",
                               "poor;VARCHAR;;;TEXT;0;",
                           }));

  ASSERT_TRUE(rules.LoadRulesForTarget("full", "dbindependent"));
  EXPECT_EQ(rules.Count(), 6);
  std::string type, length;
  int32_t precision = 0;
  EXPECT_TRUE(rules.ConvertDataType("varchar", "MAX", 0, type, length, precision));
  EXPECT_EQ(type + "/" + length, "TEXT/0");
  EXPECT_TRUE(rules.ConvertDataType("DECIMAL", "10", 2, type, length, precision));
  EXPECT_EQ(type + "/" + length + "/" + std::to_string(precision), "DECIMAL/12/2");
}

TEST(ConversionRules, MissingFilesAndBadIds) {
  TDataRootScope fixtures(false);
  TSLDataTypeConversionRules rules;
  ASSERT_TRUE(rules.LoadRulesForTarget("full", "poor"));
  // No file, or an id that names no file of the folder: nothing loads, nothing is lost.
  EXPECT_FALSE(rules.LoadRulesForTarget("poor", "full"));
  EXPECT_FALSE(rules.LoadRulesForTarget("../definitions/full", "poor"));
  EXPECT_EQ(rules.Count(), 7);
  // Called for a missing file, the load raises and keeps the rules.
  EXPECT_THROW(rules.LoadRules(fixtures.Definitions() + "poor.dcr", "full"), EVELError);
  EXPECT_EQ(rules.Count(), 7);

  TSLFunctionConversionRules functions;
  EXPECT_FALSE(functions.LoadRulesForTarget("poor", "full"));
  EXPECT_THROW(functions.LoadRules(fixtures.Definitions() + "poor.fcr", "full"), EVELError);
}

TEST_F(RuleFiles, SortOrderAndReading) {
  // No header: the first line is a rule. Blank lines and other sources drop out.
  const TSLDataTypeConversionRules rules = TypeRules({
      "src;VARCHAR;;;T_OPEN;;",
      "src;VARCHAR;MAX;;T_MAX;;",
      "",
      "other;VARCHAR;1;10;T_OTHER;;",
      "src;VARCHAR;256;;T_256;;",
      " SRC ;VARCHAR;1;255;T_1;;",
      "src;varchar;1;;T_LOWER;;",
      "src;VARCHAR ;1;;T_BLANK;;",
      "   \t",
      "src;CHAR;x;;T_X;;",
      "src;CHAR;y;;T_Y;;",
  });
  // Types by bytes (case and blanks count), then numbers by rising lower
  // bound, other texts in file order, open rules last.
  TStringList destinations;
  for (int i = 0; i < rules.Count(); ++i) {
    std::string id, type, lowerText, dest, lc, pc;
    int32_t lower = 0, upper = 0;
    rules.GetRule(i, id, type, lowerText, lower, upper, dest, lc, pc);
    destinations.push_back(dest);
  }
  EXPECT_EQ(destinations, (TStringList{"T_X", "T_Y", "T_1", "T_256", "T_MAX", "T_OPEN", "T_BLANK", "T_LOWER"}));

  std::string id, type, lowerText, dest, lc, pc;
  int32_t lower = 0, upper = 0;
  rules.GetRule(2, id, type, lowerText, lower, upper, dest, lc, pc);
  EXPECT_EQ(id, "SRC");
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 255);
  rules.GetRule(4, id, type, lowerText, lower, upper, dest, lc, pc);
  EXPECT_EQ(lowerText, "MAX");
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 0);
  EXPECT_THROW(rules.GetRule(8, id, type, lowerText, lower, upper, dest, lc, pc), EVELListIndexError);
  EXPECT_EQ(rules.FindRule("VARCHAR", 0), 2);
  EXPECT_EQ(rules.FindRule("VARCHAR", 3), 3);
}

TEST_F(RuleFiles, ShortLinesReadMissingBoundsAsMinusOne) {
  const TSLDataTypeConversionRules rules = TypeRules({"Source DBMS;header", "src;BIT"});
  ASSERT_EQ(rules.Count(), 1);
  std::string id, type, lowerText, dest, lc, pc;
  int32_t lower = 0, upper = 0;
  rules.GetRule(0, id, type, lowerText, lower, upper, dest, lc, pc);
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, -1);
  EXPECT_EQ(dest, "");
  std::string outType, outLength;
  int32_t outPrecision = 0;
  EXPECT_FALSE(rules.ConvertDataType("BIT", "1", 3, outType, outLength, outPrecision));
  EXPECT_EQ(outType + "/" + outLength + "/" + std::to_string(outPrecision), "BIT/1/3");
}

// ---- Converting data types --------------------------------------------------------------

TEST_F(RuleFiles, ConvertDataType) {
  const TSLDataTypeConversionRules rules = TypeRules({
      "Source DBMS;Source data type;from;to;Target data type;Length conversion;Precision conversion",
      "src;VARCHAR;;;TEXT;0;",
      "src;VARCHAR;1;255;VARCHAR;;",
      "src;VARCHAR;256;;LONGVARCHAR;;",
      "src;VARCHAR;max;;CLOB;0;",
      "src;CHAR;1;10;;;",  // no destination: never applies
      "src;CHAR;1;10;CHARACTER;+4;",
      "src;NUMBER;;;DECIMAL;+PREC;+2",
      "src;ANY;;;ANYTHING;;",
      "src;ONE;1;;ONEPLUS;;",
      "src;ZERO;0;0;ZEROS;;",
      "src;VARYING;none;;UNBOUNDED;0;",
      "src;VARYING;1;4000;VARYING;;",
  });
  struct Case {
    const char* type;
    const char* length;
    int32_t precision;
    bool applied;
    const char* result;  // type/length/precision
  };
  const Case cases[] = {
      {"VARCHAR", "255", 0, true, "VARCHAR/255/0"},
      {"VARCHAR", "1", 0, true, "VARCHAR/1/0"},
      {"VARCHAR", "256", 0, true, "LONGVARCHAR/256/0"},
      {"varchar", "70000", 0, true, "LONGVARCHAR/70000/0"},
      {"VARCHAR", "MAX", 0, true, "CLOB/0/0"},      // a named length finds its rule
      {"VARCHAR", "0", 0, true, "TEXT/0/0"},        // the open rule is the fall-back
      {"VARCHAR", "", 0, true, "TEXT/0/0"},
      {"CHAR", "10", 0, true, "CHARACTER/14/0"},    // the rule without destination is skipped
      {"CHAR", "11", 0, false, "CHAR/11/0"},
      {"CHAR", "MAX", 0, false, "CHAR/MAX/0"},      // MAX is no length from 1
      {"NUMBER", "10", 2, true, "DECIMAL/14/4"},    // +PREC adds the converted precision
      {"ANY", "7", 0, true, "ANYTHING/7/0"},
      {"ANY", "0", 0, true, "ANYTHING/0/0"},
      {"ANY", "MAX", 0, true, "ANYTHING/MAX/0"},
      {"ANY", "", 0, true, "ANYTHING//0"},
      {"ONE", "99999", 0, true, "ONEPLUS/99999/0"},
      {"ZERO", "5", 0, true, "ZEROS/5/0"},
      {"NOPE", "5", 1, false, "NOPE/5/1"},
      // NONE fits only a type declared without a length.
      {"VARYING", "0", 0, true, "UNBOUNDED/0/0"},
      {"VARYING", "", 0, true, "UNBOUNDED/0/0"},
      {"VARYING", "40", 0, true, "VARYING/40/0"},
      {"VARYING", "5000", 0, false, "VARYING/5000/0"},
      {"VARYING", "MAX", 0, false, "VARYING/MAX/0"},
  };
  for (const Case& c : cases) {
    std::string type, length;
    int32_t precision = -99;
    EXPECT_EQ(rules.ConvertDataType(c.type, c.length, c.precision, type, length, precision), c.applied)
        << c.type << " " << c.length;
    EXPECT_EQ(type + "/" + length + "/" + std::to_string(precision), c.result) << c.type << " " << c.length;
  }
}

TEST(ConversionRules, LengthAndPrecisionConversions) {
  struct LengthCase {
    const char* length;
    const char* conversion;
    int32_t precision;
    const char* result;
  };
  const LengthCase lengths[] = {
      {"10", "", 0, "10"},       {"10", "+PREC", 2, "12"}, {"10", "-prec", 2, "8"},
      {"MAX", "+4", 0, "+4"},    {"MAX", "+PREC", 2, "+PREC"}, {"10", "255", 0, "255"},
      {"10", "MAX", 0, "MAX"},   {"10", "+x", 0, "+x"},    {" 10 ", "+5", 0, "15"},
      {"10", "5-", 0, "5"},      {"10", "+", 0, "+"},
      {"2147483647", "+1", 0, "2147483648"},  // a length is text and does not wrap
  };
  for (const LengthCase& c : lengths)
    EXPECT_EQ(TSLDataTypeConversionRules::ApplyLengthConversion(c.length, c.conversion, c.precision), c.result)
        << c.length << " " << c.conversion;

  struct PrecisionCase {
    int32_t precision;
    const char* conversion;
    int32_t result;
  };
  const PrecisionCase precisions[] = {
      {1, "", 1},      {1, "-2", -1},  {1, "+3", 4},  {1, "2", 2},  {1, "x", 1},  {1, "-x", 1},
      {1, "2+", 3},    {1, "99999999999", 1},         {INT32_MAX, "+1", INT32_MAX},
      {1, "+99999999999", 1},
  };
  for (const PrecisionCase& c : precisions)
    EXPECT_EQ(TSLDataTypeConversionRules::ApplyPrecisionConversion(c.precision, c.conversion), c.result)
        << c.precision << " " << c.conversion;
}

// ---- Converting functions ---------------------------------------------------------------------

TEST_F(RuleFiles, ConvertFunction) {
  struct Case {
    std::vector<std::string> rules;
    const char* text;
    bool applied;
    const char* result;
  };
  const Case cases[] = {
      {{"src;GETDATE();CURRENT_TIMESTAMP"}, "getdate()", true, "CURRENT_TIMESTAMP"},
      {{"src;GETDATE();NOW()"}, "getdate()", true, "NOW()"},
      {{"src;GETDATE();NOW()"}, "GetDate ( )", true, "NOW()"},
      {{"src;DATEADD;DATE_ADD()"}, "dateadd(day,1,x)", true, "DATE_ADD(day,1,x)"},
      // The text does not begin with "DATEADD()", so the arguments are lost.
      {{"src;DATEADD();DATE_ADD()"}, "dateadd(day,1,x)", true, "DATE_ADD()"},
      // Among prefixes the later rule wins.
      {{"src;DATE;D1", "src;DATEADD;D2"}, "DATEADD(DAY,1,X)", true, "D2(DAY,1,X)"},
      {{"src;DATEADD;D2", "src;DATE;D1"}, "DATEADD(DAY,1,X)", true, "D1ADD(DAY,1,X)"},
      // An exact match wins over any prefix, before or after it.
      {{"src;GET;P", "src;GETDATE;E"}, "getdate", true, "E"},
      {{"src;GETDATE;E", "src;GET;P"}, "getdate", true, "E"},
      {{"src;USER();"}, "user", true, ""},  // no destination drops the default
      {{"src;;NOW()", "src; ;NOW()"}, "0", false, "0"},
      {{"src;;NOW()"}, "", false, ""},
      {{"other;GETDATE();NOW()"}, "getdate()", false, "getdate()"},
      {{"src;GETDATE()"}, "'abc'", false, "'abc'"},
  };
  for (const Case& c : cases) {
    const TSLFunctionConversionRules rules = FunctionRules(c.rules);
    std::string result = "?";
    EXPECT_EQ(rules.ConvertFunction(c.text, result), c.applied) << c.rules.front() << " / " << c.text;
    EXPECT_EQ(result, c.result) << c.rules.front() << " / " << c.text;
  }
}

TEST(ConversionRules, FixtureFunctionRules) {
  TDataRootScope fixtures(false);
  TSLFunctionConversionRules rules;
  ASSERT_TRUE(rules.LoadRulesForTarget("full", "poor"));
  EXPECT_EQ(rules.Count(), 4);
  std::string result;
  EXPECT_TRUE(rules.ConvertFunction("getdate()", result));
  EXPECT_EQ(result, "CURRENT_TIMESTAMP");
  EXPECT_TRUE(rules.ConvertFunction("dateadd(day,1,x)", result));
  EXPECT_EQ(result, "DATE_ADD(day,1,x)");
  std::string id, source, destination;
  rules.GetRule(3, id, source, destination);
  EXPECT_EQ(source + "|" + destination, "USER()|");
}

// ---- The rule object ------------------------------------------------------------------------------

TEST(ConversionRuleObject, DisplayTexts) {
  struct Case {
    const char* line;
    const char* source;
    const char* destination;
  };
  const Case cases[] = {
      {"src;VARCHAR;1;255;VARCHAR;;", "VARCHAR (1-255)", "VARCHAR"},
      {"src;VARCHAR;255;;TEXT;0;", "VARCHAR (>255)", "TEXT (0)"},
      {"src;NUMBER;;;NUMBER;+2;4", "NUMBER", "NUMBER (+2,4)"},
      {"src;NUMBER; ;5;NUMBER;;4", "NUMBER", "NUMBER (4)"},
      {"src;VARCHAR;MAX", "VARCHAR (>MAX)", ""},
  };
  for (const Case& c : cases) {
    const TDCRLine rule = TDCRLine::FromLine(c.line);
    EXPECT_EQ(rule.GetPropertyValue("Source"), c.source) << c.line;
    EXPECT_EQ(rule.GetPropertyValue("destination"), c.destination) << c.line;
  }
}

TEST(ConversionRuleObject, PropertiesByName) {
  TDCRLine rule;
  const char* names[] = {"SourceDBID", "SourceDataType", "SourceLengthRangeFrom", "SourceLengthRangeTo",
                         "DestinationDataType", "DestinationLengthConversion",
                         "DestinationPrecisionConversion", "DestinationDBID"};
  for (const char* name : names) rule.SetPropertyValue(name, std::string(" ") + name);
  for (const char* name : names) EXPECT_EQ(rule.GetPropertyValue(UpperCase(name)), std::string(" ") + name);
  EXPECT_EQ(rule.DestinationDBID, " DestinationDBID");
  rule.SetPropertyValue("Source", "X");
  rule.SetPropertyValue("Nope", "X");
  EXPECT_EQ(rule.GetPropertyValue("Source"), " SourceDataType ( SourceLengthRangeFrom- SourceLengthRangeTo)");
  EXPECT_EQ(rule.GetPropertyValue("Nope"), "");

  // The ranges are read-only for a source type that prints no length.
  TSLDatatypes full;
  full.LoadFromFile(FixturesDir() + "/definitions/full.typ");
  rule.SourceDataTypes = &full;
  struct Case {
    const char* type;
    TVELPropertyState range;
  };
  const Case cases[] = {{"INTEGER", TVELPropertyState::ReadOnly},
                        {"integer", TVELPropertyState::ReadOnly},
                        {"VARCHAR", TVELPropertyState::Editable},
                        {"DECIMAL", TVELPropertyState::Editable},
                        {"NOPE", TVELPropertyState::Editable}};
  for (const Case& c : cases) {
    rule.SourceDataType = c.type;
    EXPECT_EQ(rule.GetPropertyState("SourceLengthRangeFrom"), c.range) << c.type;
    EXPECT_EQ(rule.GetPropertyState("sourcelengthrangeto"), c.range) << c.type;
    EXPECT_EQ(rule.GetPropertyState("SourceDataType"), TVELPropertyState::Editable) << c.type;
  }
  rule.SourceDataType = "INTEGER";
  rule.SourceDataTypes = nullptr;
  EXPECT_EQ(rule.GetPropertyState("SourceLengthRangeFrom"), TVELPropertyState::Editable);
}
