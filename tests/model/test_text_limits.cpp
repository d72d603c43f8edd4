// Names at their target's limits and text laid out in widths, in any script:
// lengths count the target's unit, and no cut leaves a broken UTF-8 sequence.
#include <gtest/gtest.h>

#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zNameLength.h"
#include "targets/zTargetDatabases.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

// "63 bytes" where the target counts bytes; the bare number where it counts
// characters, as the message always read.
std::string LimitText(int32_t limit, TNameLengthUnit unit) {
  switch (unit) {
    case TNameLengthUnit::Bytes: return std::to_string(limit) + " bytes";
    case TNameLengthUnit::Utf16Units: return std::to_string(limit) + " UTF-16 code units";
    case TNameLengthUnit::Characters: break;
  }
  return std::to_string(limit);
}

std::vector<std::string> TooLong(const TMessageCollector& collected) {
  std::vector<std::string> found;
  for (const std::string& text : collected.Texts())
    if (text.find("is too long") != std::string::npos) found.push_back(text);
  return found;
}

}  // namespace

TEST(TextLimits, UniqueNamesGiveUpWholeCharactersInTheUnit) {
  TVELNamedObjectsList list;
  struct Case {
    std::string base;
    int maxLength;
    TNameLengthUnit unit;
    std::string expected;
  } cases[] = {
      {"Größe", 4, TNameLengthUnit::Characters, "Grö1"},
      {"Größe", 4, TNameLengthUnit::Bytes, "Gr1"},
      {"Größe", 6, TNameLengthUnit::Bytes, "Grö1"},
      {"名前", 5, TNameLengthUnit::Bytes, "名1"},
      {"名前", 3, TNameLengthUnit::Characters, "名前1"},
      {"x🚀", 3, TNameLengthUnit::Utf16Units, "x1"},
      {"x🚀", 4, TNameLengthUnit::Utf16Units, "x🚀1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.GetUniqueNameMaxLength(c.base, c.maxLength, nullptr, true, c.unit), c.expected)
        << c.base << " " << c.maxLength << " " << NameLengthUnitName(c.unit);
}

// On every shipped target: the longest table and column names its limits
// take in letters of several scripts pass the check, one letter more is
// reported in the target's unit, and a trigger named after such a table is
// cut to the trigger limit on a character boundary.
TEST(TextLimits, EveryShippedTargetChecksAndCutsNamesAtItsLimits) {
  TShippedTargetsScope scope;
  TTargetDatabases catalogue;
  int targets = 0;
  for (const std::string& line : catalogue.Entries) {
    const std::string id = catalogue.DecodeEntry(line).Id;
    if (id == kBuiltinRepositoryId) continue;
    SCOPED_TRACE(id);
    ++targets;
    TVELDataDictionary model;
    model.SetTargetDBMS(id);
    const TVELDatabaseSettings& s = *model.DatabaseSettings;
    const TNameLengthUnit unit = s.namelengthunit;
    for (const std::string letter : {"ß", "Ж", "名", "🚀"}) {
      SCOPED_TRACE(letter);
      const auto fitting = [&](int32_t limit) {
        return std::string(NameHead(RepeatString(letter, limit + 1), static_cast<std::size_t>(limit), unit));
      };

      const std::string tableName = fitting(s.maxtablenamelength);
      TVELEntity* table = AddNamedEntity(model, tableName);
      TMessageCollector fits;
      table->Check(false, fits.Event());
      EXPECT_TRUE(TooLong(fits).empty());
      table->Name = tableName + letter;
      TMessageCollector over;
      table->Check(false, over.Event());
      EXPECT_EQ(TooLong(over), std::vector<std::string>{"Entity name \"" + tableName + letter +
                                                        "\" is too long. Max length is " +
                                                        LimitText(s.maxtablenamelength, unit) + "."});
      table->Name = tableName;

      const std::string columnName = fitting(s.maxcolumnnamelength);
      TVELAttribute* column = table->AddChild<TVELAttribute>(false);
      EXPECT_EQ(ErrorOf([&] { column->ValidatePropertyValue("ObjectName", columnName); }), "(no error)");
      EXPECT_EQ(ErrorOf([&] { column->ValidatePropertyValue("ObjectName", columnName + letter); }),
                "Attribute name \"" + columnName + letter + "\" is too long. Max length is " +
                    LimitText(s.maxcolumnnamelength, unit) + ".");

      // "Trg_" and the table's name, given up from the end for the counter.
      const std::string trigger = table->AddChild<TVELTrigger>(true)->GetName();
      EXPECT_TRUE(IsValidUtf8(trigger)) << trigger;
      EXPECT_LE(NameLength(trigger, unit), static_cast<std::size_t>(s.maxtriggernamelength)) << trigger;
      EXPECT_TRUE(trigger.starts_with("Trg_")) << trigger;
      EXPECT_TRUE(trigger.ends_with("1")) << trigger;
    }
  }
  EXPECT_GT(targets, 20);
}

TEST(TextLimits, ViewCodeSplitsLinesLongerThanEightyCharactersNotBytes) {
  // 44 Cyrillic letters: 88 bytes on a line of 77 characters.
  const std::string name = RepeatString("Ж", 44);
  const std::string shortLine = "x where " + name + " = 1 and y = 2 and z = 3";
  ASSERT_LT(Utf8Length(shortLine), 80u);
  ASSERT_GT(shortLine.size(), 80u);
  EXPECT_EQ(FormatSQLText(shortLine), "x\r\nWHERE " + name + " = 1 and y = 2 and z = 3 ");

  const std::string longName = name + RepeatString("Ж", 20);
  EXPECT_EQ(FormatSQLText("x where " + longName + " = 1 and y = 2"),
            "x\r\nWHERE " + longName + " = 1\r\n AND y = 2 ");
}
