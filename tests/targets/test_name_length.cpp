// Name lengths in the unit each target counts, and cuts to a limit that never
// split a character.
#include <gtest/gtest.h>

#include <map>

#include "targets/zDatabaseSettings.h"
#include "targets/zNameLength.h"
#include "targets/zTargetDatabases.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"
#include "zSampleScripts.h"

namespace {

constexpr TNameLengthUnit kUnits[] = {TNameLengthUnit::Characters, TNameLengthUnit::Bytes,
                                      TNameLengthUnit::Utf16Units};

// Letters of one to four bytes of UTF-8; the last two lie beyond U+FFFF.
const std::vector<std::string> kLetters = {"a", "ä", "Ж", "ج", "名", "𝔸", "🚀"};

}  // namespace

TEST(NameLength, CountsEachUnit) {
  struct Case {
    std::string name;
    std::size_t characters, bytes, utf16;
  } cases[] = {
      {"", 0, 0, 0},
      {"Orders", 6, 6, 6},
      {"Größe", 5, 7, 5},
      {"Заказы", 6, 12, 6},
      {"名前", 2, 6, 2},
      {"€uro", 4, 6, 4},
      {"𝔸x🚀", 3, 9, 5},
      // Bytes that are no UTF-8 count one each, whatever the unit.
      {"a\xFF" "b", 3, 3, 3},
      {"\xE5\x90", 2, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameLength(c.name, TNameLengthUnit::Characters), c.characters) << c.name;
    EXPECT_EQ(NameLength(c.name, TNameLengthUnit::Bytes), c.bytes) << c.name;
    EXPECT_EQ(NameLength(c.name, TNameLengthUnit::Utf16Units), c.utf16) << c.name;
  }
}

TEST(NameLength, HeadsEndOnACharacterBoundary) {
  struct Case {
    std::string name;
    std::size_t limit;
    TNameLengthUnit unit;
    std::string head;
  } cases[] = {
      {"Größe", 3, TNameLengthUnit::Characters, "Grö"},
      {"Größe", 3, TNameLengthUnit::Bytes, "Gr"},
      {"Größe", 4, TNameLengthUnit::Bytes, "Grö"},
      {"名前表", 4, TNameLengthUnit::Bytes, "名"},
      {"名前表", 2, TNameLengthUnit::Bytes, ""},
      {"x🚀y", 2, TNameLengthUnit::Utf16Units, "x"},
      {"x🚀y", 3, TNameLengthUnit::Utf16Units, "x🚀"},
      {"x🚀y", 2, TNameLengthUnit::Characters, "x🚀"},
      {"abc", 0, TNameLengthUnit::Characters, ""},
      {"abc", 9, TNameLengthUnit::Bytes, "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameHead(c.name, c.limit, c.unit), c.head) << c.name << " " << c.limit << " " << NameLengthUnitName(c.unit);

  // Every limit on mixed scripts: the head is the longest valid one.
  const std::string mixed = "aäЖج名𝔸🚀_Größe";
  for (TNameLengthUnit unit : kUnits)
    for (std::size_t limit = 0; limit <= mixed.size() + 1; ++limit) {
      const std::string_view head = NameHead(mixed, limit, unit);
      SCOPED_TRACE(std::string(NameLengthUnitName(unit)) + " " + std::to_string(limit));
      EXPECT_TRUE(IsValidUtf8(head));
      EXPECT_TRUE(mixed.starts_with(head));
      EXPECT_LE(NameLength(head, unit), limit);
      if (head.size() < mixed.size()) {
        char32_t cp;
        const std::size_t next = NextChar(mixed, head.size(), cp);
        EXPECT_GT(NameLength(mixed.substr(0, head.size() + next), unit), limit);
      }
    }
}

TEST(NameLength, UnitNamesReadBack) {
  for (TNameLengthUnit unit : kUnits) EXPECT_EQ(NameLengthUnitFromName(NameLengthUnitName(unit)), unit);
  EXPECT_EQ(NameLengthUnitFromName("BYTES"), TNameLengthUnit::Bytes);
  EXPECT_EQ(NameLengthUnitFromName("octets"), TNameLengthUnit::Characters);
  EXPECT_EQ(NameLengthUnitCaption(TNameLengthUnit::Characters), "");
}

// The unit of every shipped target, as data/definitions/README gives it: a
// target added to the catalogue must say how it counts.
TEST(NameLength, EveryShippedTargetCutsNamesAtItsLimitsInItsUnit) {
  const std::map<std::string, TNameLengthUnit> expected = {
      {"clipper5", TNameLengthUnit::Characters},       {"db2luw11", TNameLengthUnit::Bytes},
      {"dbase4", TNameLengthUnit::Characters},         {"dbindependent", TNameLengthUnit::Characters},
      {"dbisam4", TNameLengthUnit::Characters},        {"firebird3", TNameLengthUnit::Bytes},
      {"foxpro2", TNameLengthUnit::Characters},        {"interbase2020", TNameLengthUnit::Bytes},
      {"msaccess2000", TNameLengthUnit::Utf16Units},   {"msaccess2003", TNameLengthUnit::Utf16Units},
      {"msaccess2007", TNameLengthUnit::Utf16Units},   {"msaccess97", TNameLengthUnit::Characters},
      {"mssqlserver2005", TNameLengthUnit::Utf16Units}, {"mssqlserver2016", TNameLengthUnit::Utf16Units},
      {"mysql8", TNameLengthUnit::Characters},         {"oracle10", TNameLengthUnit::Bytes},
      {"oracle11", TNameLengthUnit::Bytes},            {"oracle9", TNameLengthUnit::Bytes},
      {"paradox7", TNameLengthUnit::Characters},       {"postgresql9", TNameLengthUnit::Bytes},
      {"sqlite3", TNameLengthUnit::Characters},
  };
  TShippedTargetsScope scope;
  TTargetDatabases catalogue;
  std::size_t seen = 0;
  for (const std::string& line : catalogue.Entries) {
    const std::string id = catalogue.DecodeEntry(line).Id;
    if (id == kBuiltinRepositoryId) continue;
    SCOPED_TRACE(id);
    ++seen;
    TVELDatabaseSettings s;
    s.DBID = id;
    s.LoadDefinition();
    ASSERT_TRUE(expected.contains(id)) << "say how the target counts its names";
    const TNameLengthUnit unit = expected.at(id);
    EXPECT_EQ(s.namelengthunit, unit);

    for (int32_t limit : {s.maxtablenamelength, s.maxcolumnnamelength, s.maxindexnamelength, s.maxdomainnamelength,
                          s.maxtriggernamelength, s.maxsequencenamelength, s.maxprocedurenamelength,
                          s.maxviewnamelength, s.maxconstraintnamelength}) {
      ASSERT_GT(limit, 0);
      const auto max = static_cast<std::size_t>(limit);
      for (const std::string& letter : kLetters) {
        SCOPED_TRACE(letter + " at " + std::to_string(limit));
        // An ASCII prefix shifts the letters against the limit's boundary.
        for (const std::string prefix : {"", "T_", "T__"}) {
          const std::string name = prefix + RepeatString(letter, limit + 1);
          const std::string_view head = NameHead(name, max, unit);
          ASSERT_TRUE(IsValidUtf8(head));
          EXPECT_LE(NameLength(head, unit), max);
          // Nothing is given up that would still fit: one letter more is over.
          EXPECT_GT(NameLength(std::string(head) + letter, unit), max);
        }
      }
    }
  }
  EXPECT_EQ(seen, expected.size());
}
