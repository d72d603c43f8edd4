// What the data-type and conversion-rule windows decide without a widget:
// the checks of one type, its preview, the auto-numbering rules, the list
// until it is saved, and the checks of the sorted rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "targets/zDCR.h"
#include "ui/dialogs/zDCREditing.h"
#include "ui/dialogs/zDataTypeEditing.h"
#include "utils/zError.h"
#include "zDefinitionDialogsSupport.h"

namespace {

TDefRec TypeRecord(const std::string& name, const std::string& group, const std::string& base) {
  TDefRec record;
  record.ListName = name;
  record.TypeGroup = group;
  record.PhysName = base;
  return record;
}

}  // namespace

TEST_F(DefinitionDialogsTest, ATypeIsCheckedInTheWindowsOrderOfFields) {
  TDataTypeListEdit list("poor");
  list.Load();
  const int varchar = list.Types().IndexOfListName("VARCHAR");
  struct TCase {
    const char* name;
    const char* original;
    int edited;
    TDefRec record;
    const char* message;
  };
  auto with = [](TDefRec record, auto change) {
    change(record);
    return record;
  };
  const TDefRec ok = TypeRecord("MYTYPE", "String", "VARCHAR(%L)");
  const TCase cases[] = {
      {"new name", "", -1, ok, ""},
      {"another type's name in other case", "", -1, TypeRecord("varchar", "String", "X"), "List name: is not unique."},
      {"renamed onto another type", "NUMBER", 0, TypeRecord("Varchar", "String", "X"), "List name: is not unique."},
      {"own name in other case", "VARCHAR", varchar, TypeRecord("varchar", "String", "X"), ""},
      {"no group before no name", "", -1, TypeRecord("", "", ""), "Type group: is required."},
      {"blank name", "", -1, TypeRecord("  ", "String", "X"), "List name: is required."},
      {"blank base template", "", -1, TypeRecord("T", "String", " "), "Base template: is required."},
      {"negative length", "", -1, with(ok, [](TDefRec& r) { r.DefLength = -1; }),
       "Default length: may not be less than zero."},
      {"negative precision", "", -1, with(ok, [](TDefRec& r) { r.DefPrecision = -1; }),
       "Default precision: may not be less than zero."},
      {"negative max. length", "", -1, with(ok, [](TDefRec& r) { r.MaxLength = -5; }),
       "Max. length: may not be less than zero."},
      {"separator in a template", "", -1, with(ok, [](TDefRec& r) { r.PhysExtra = "[ %UNSIGNED];"; }),
       "Additional properties template: may not contain \";\" or a line break."},
      {"line break in the FK type", "", -1, with(ok, [](TDefRec& r) { r.FKPhysName = "INT\nX"; }),
       "Data type for FK column: may not contain \";\" or a line break."},
      {"separator in the synonyms", "", -1, with(ok, [](TDefRec& r) { r.Synonyms = "A;B"; }),
       "Synonyms (separate synonyms with , ): may not contain \";\" or a line break."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckDataTypeDefinition(c.record, c.original, c.edited, list.Types()), c.message);
  }
}

TEST(DataTypePreview, TemplatesFilledWithTheExampleValues) {
  struct TCase {
    const char* base;
    const char* extra;
    const char* autoNumber;
    const char* preview;
  };
  const TCase cases[] = {
      {"VARCHAR(%L)", "", "", "VARCHAR(6)"},
      {"VARCHAR(%L)", "  ", "", "VARCHAR(6)"},
      {"NUMBER[(%L[,%P])]", "[ %UNSIGNED][ %ZEROFILL]", " IDENTITY[(%S,%I)]", "NUMBER(6,2) UNSIGNED ZEROFILL IDENTITY(1,1)"},
      {"ENUM(%ITEMS)", " %CHARACTERSET %COLLATION", "", "ENUM(Item1,Item2) CHARACTER SET MyCharacterSet COLLATE MyCollation"},
      {"AS (%EXPRESSION)", "", "", "AS (MyExpression)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DataTypePreview(c.base, c.extra, c.autoNumber), c.preview) << c.base;
}

TEST(DataTypeAutoNumbering, EnablingExcludesTheAutoNumberTypeAndItsFKType) {
  struct TCase {
    bool enable, isAuto;
    TDTAutoNumberState state;  // checked, enabled, autonumber template editable, FK type editable
  };
  const TCase cases[] = {
      {true, true, {false, false, true, false}},
      {true, false, {false, false, true, false}},
      {false, true, {true, true, false, true}},
      {false, false, {false, true, false, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enable << c.isAuto);
    const TDTAutoNumberState state = AutoNumberRules(c.enable, c.isAuto);
    EXPECT_EQ(state.IsAutoNumberChecked, c.state.IsAutoNumberChecked);
    EXPECT_EQ(state.IsAutoNumberEnabled, c.state.IsAutoNumberEnabled);
    EXPECT_EQ(state.AutoNumberTemplateEditable, c.state.AutoNumberTemplateEditable);
    EXPECT_EQ(state.FKTypeEditable, c.state.FKTypeEditable);
  }
}

TEST_F(DefinitionDialogsTest, TheTypeListFindsAddedAndRenamedTypesAtOnceAndSavesOnlyWithADefault) {
  const std::string before = FileText("poor.typ");
  TDataTypeListEdit list("poor");
  list.Load();
  EXPECT_EQ(list.DefaultName(), "VARCHAR");
  const int added = list.Add(TypeRecord("MYTYPE", "String", "VARCHAR(%L)"));
  EXPECT_EQ(list.Types().IndexOfListName("mytype"), added);
  list.Replace(added, TypeRecord("OTHER", "Binary", "RAW"));
  EXPECT_EQ(list.Types().IndexOfListName("MYTYPE"), -1);
  EXPECT_EQ(list.Types().IndexOfListName("other"), added);
  list.Delete(list.Types().IndexOfListName("DATE"));
  EXPECT_EQ(list.ListNames(), (TStringList{"NUMBER", "VARCHAR", "MEMO", "LOGICAL", "OTHER"}));
  EXPECT_EQ(FileText("poor.typ"), before);

  try {
    list.Save("");
    FAIL() << "saved without a default";
  } catch (const EVELError& e) {
    EXPECT_STREQ(e.what(), "No default data type available.");
  }
  EXPECT_EQ(FileText("poor.typ"), before);

  list.Save("other");
  TDataTypeListEdit again("poor");
  again.Load();
  EXPECT_EQ(again.ListNames(), (TStringList{"NUMBER", "VARCHAR", "MEMO", "LOGICAL", "OTHER"}));
  EXPECT_EQ(again.DefaultName(), "OTHER");
  EXPECT_EQ(FileText("poor.typ").rfind(TSLDatatypes::kHeaderLine, 0), 0u);
}

TEST(ConversionRuleChecks, TheFirstFailingTestOfTheFirstFailingRuleIsReported) {
  auto rule = [](const char* type, const char* from, const char* to, const char* dest, const char* length = "") {
    TDCRLine line;
    line.SourceDBID = "poor";
    line.SourceDataType = type;
    line.SourceLengthRangeFrom = from;
    line.SourceLengthRangeTo = to;
    line.DestinationDataType = dest;
    line.DestinationLengthConversion = length;
    return line;
  };
  struct TCase {
    const char* name;
    std::vector<TDCRLine> rules;
    int failing;
    const char* message;
  };
  const TCase cases[] = {
      {"adjacent ranges", {rule("V", "1", "10", "T"), rule("V", "11", "20", "T")}, -1, ""},
      {"equal bounds", {rule("A", "", "", "T"), rule("V", "1", "10", "T"), rule("V", "1", "10", "U")}, 1,
       "Duplicate source data type part found."},
      {"no source type", {rule("", "", "", "T")}, 0, "\"Source data type\" must be specified."},
      {"no destination type", {rule("V", "", "", "")}, 0, "\"Destination data type\" must be specified."},
      {"text lower bound alone", {rule("V", "x", "", "T")}, -1, ""},
      {"text lower bound with upper", {rule("V", "x", "5", "T")}, 0,
       "\"Length range from\" filled with non-numeric, then \"Length range to\" must be blank."},
      {"bounds reversed", {rule("V", "10", "5", "T")}, 0,
       "\"Length range from\" may not be larger than \"Length range to\"."},
      {"separator in a conversion", {rule("V", "", "", "T", "+1;2")}, 0,
       "\"Length conversion\" may not contain \";\" or a line break."},
      {"line break in a type", {rule("V", "", "", "T\r\nX")}, 0,
       "\"Full data type\" may not contain \";\" or a line break."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const TDCRLine*> rules;
    for (const TDCRLine& r : c.rules) rules.push_back(&r);
    std::string message = "stale";
    EXPECT_EQ(CheckDCRRules(rules, "Poor", "Full", message), c.failing);
    EXPECT_EQ(message, c.message);
  }
}
