/*
 * Checks two containers: a list of 32-bit integers and a list of left/right string pairs. The
 * integer list is driven through its comma text, its XML element form and its index operations,
 * with Of building a list and Items copying it out for comparison. The pair list is checked for
 * lookups, copying, deletion and parsing from lines of text. Expected results are literals, so
 * exact text, order and error wording are pinned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "elements/zIntegersList.h"
#include "elements/zStringMappingList.h"
#include "elements/zXMLUtils.h"
#include "utils/zError.h"

namespace {
std::vector<int32_t> Items(const TIntegersList& list) { return {list.begin(), list.end()}; }

TIntegersList Of(std::initializer_list<int32_t> values) {
  TIntegersList list;
  for (int32_t v : values) list.Add(v);
  return list;
}
}  // namespace

TEST(IntegersList, CommaTextBothWays) {
  EXPECT_EQ(Of({3, -1, 20}).GetCommaText(), "3,-1,20");
  EXPECT_EQ(Of({}).GetCommaText(), "");

  struct Case { const char* text; std::vector<int32_t> items; };
  // Blanks, tabs and commas separate items, and an item that is no int32 is dropped without an
  // error: 2147483648 is one above INT32_MAX, while -2147483648 just fits. A leading $ marks hex,
  // so $1F is 16 + 15 = 31.
  const Case cases[] = {
      {"5, x, 7", {5, 7}},
      {"$1F", {31}},
      {"", {}},
      {"1 2\t3", {1, 2, 3}},
      {"\"4\",,5", {4, 5}},
      {"2147483648,-2147483648", {INT32_MIN}},
      {" 1.5, 8 ", {8}},
  };
  for (const auto& c : cases) {
    TIntegersList list = Of({99});  // cleared first
    list.SetCommaText(c.text);
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
}

TEST(IntegersList, ElementFormReadsBack) {
  const std::string xml = Of({1, 2}).SaveToXML("IDS");
  EXPECT_EQ(xml, "\r\n<IDS>1,2\r\n</IDS>");
  long long pos = 0;
  TIntegersList back;
  back.SetCommaText(GetElementFromXML("IDS", pos, xml, ""));
  EXPECT_EQ(Items(back), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Of({}).SaveToXML("Ids"), "\r\n<Ids>\r\n</Ids>");
}

TEST(IntegersList, IndexesAndOrder) {
  TIntegersList list;
  EXPECT_EQ(list.IndexOf(7), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);

  EXPECT_EQ(list.Add(5), 0);
  EXPECT_EQ(list.Add(-3), 1);
  EXPECT_EQ(list.Add(5), 2);
  EXPECT_EQ(list.IndexOf(5), 0);
  list.Put(1, 9);
  EXPECT_EQ(list.Get(1), 9);
  list.Sort();
  EXPECT_EQ(Items(list), (std::vector<int32_t>{5, 5, 9}));

  try {
    list.Get(3);
    FAIL() << "no error for an index past the end";
  } catch (const EVELListIndexError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3).");
  }
  EXPECT_THROW(list.Get(-1), EVELListIndexError);
  EXPECT_THROW(list.Put(3, 0), EVELListIndexError);
  EXPECT_THROW(list.Delete(3), EVELListIndexError);
  EXPECT_THROW(list.Insert(4, 0), EVELListIndexError);
  // Insert accepts an index equal to the count and appends there: 5,5,9 becomes 5,5,9,1, and
  // deleting index 0 leaves 5,9,1.
  list.Insert(3, 1);
  list.Delete(0);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{5, 9, 1}));

  EXPECT_EQ(CompareIntegers(INT32_MIN, INT32_MAX), -1);  // no overflow from subtracting
  EXPECT_EQ(CompareIntegers(INT32_MAX, INT32_MIN), 1);
  EXPECT_EQ(CompareIntegers(4, 4), 0);
}

TEST(StringMappingList, LookupsAnswerTheLastMatch) {
  TVELStringMappingList map;
  map.Add("A", "B");
  map.Add("A", "C");
  EXPECT_EQ(map.GetRight("A"), "C");
  EXPECT_EQ(map.GetRight("a"), "");
  EXPECT_EQ(map.GetRightIgnoreCase("a"), "C");
  EXPECT_EQ(map.GetLeft("B"), "A");
  EXPECT_EQ(map.GetLeft("X"), "");

  TVELStringMappingList copy;
  copy.Add("old", "pair");
  copy.Assign(map);
  EXPECT_EQ(copy.Lefts(), (TStringList{"A", "A"}));
  EXPECT_EQ(copy.Rights(), (TStringList{"B", "C"}));

  copy.Delete(5);  // outside: nothing
  copy.Delete(-1);
  // Removes the A/C pair, so the earlier A/B becomes the last match.
  copy.Delete(1);
  EXPECT_EQ(copy.GetRight("A"), "B");
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
}

TEST(StringMappingList, ParsesOnePairPerLine) {
  TVELStringMappingList map;
  map.Add("kept", "1");
  // CR LF, LF and CR each end a line. A lone "=" and a line without "=" add nothing, but one empty
  // side is accepted. The first "=" splits, so "y==2" gives "=2".
  ParseStringMappings("x=1\r\n=\r\nabc\ny==2\rz=\n=w\r\n", map);
  EXPECT_EQ(map.Lefts(), (TStringList{"kept", "x", "y", "z", ""}));
  EXPECT_EQ(map.Rights(), (TStringList{"1", "1", "=2", "", "w"}));
}
