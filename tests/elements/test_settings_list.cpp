/*
 * Checks an ordered list of key/value settings whose keys match without regard to case, while
 * values compare with case. Pairs flattens a list into comparable pairs, and TEventCounter hooks
 * the change callback so that tests can tell silent operations from those that notify. The tests
 * cover the XML form, the one-line "A=1;B=2" form, merging and assigning. The last one compares
 * lookups in a long list with a plain scan after each kind of edit, because a stale lookup
 * structure would show up there.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "elements/zSettingsList.h"
#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

TPairs Pairs(const TVELSettingsList& list) {
  TPairs out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Names()[i], list.Values()[i]);
  return out;
}

// Counts the change events of a list.
struct TEventCounter {
  // The handler captures this counter and the list by address, so the counter must stay in place
  // and outlive any change made to the list.
  explicit TEventCounter(TVELSettingsList& list) {
    list.OnChange = [this, &list](TVELSettingsList* sender) {
      EXPECT_EQ(sender, &list);
      ++count;
    };
  }
  int count = 0;
};

}  // namespace

TEST(SettingsList, EventsFireOnlyForNewKeysAndRealChanges) {
  TVELSettingsList list;
  TEventCounter events(list);
  list.SetValue("Key", "x");
  EXPECT_EQ(events.count, 1);
  list.SetValue("KEY", "x");
  EXPECT_EQ(events.count, 1);
  EXPECT_EQ(list.GetName(0), "Key");
  list.AddOrReplace("key", "X");  // values compare with case
  EXPECT_EQ(events.count, 2);
  EXPECT_EQ(Pairs(list), (TPairs{{"Key", "X"}}));

  // A new key fires even with an empty value, though GetValue answers the same for a missing key;
  // IndexOf tells the two apart.
  list.SetValue("Empty", "");
  EXPECT_EQ(list.GetValue("EMPTY"), "");
  EXPECT_EQ(list.GetValue("missing"), "");
  EXPECT_EQ(list.IndexOf("empty"), 1);
  EXPECT_EQ(list.GetName(2), "");
  EXPECT_EQ(list.GetName(-1), "");
  EXPECT_EQ(events.count, 3);

  // The silent operations.
  list.SetNameAt(1, "Other");
  list.Move(1, 0);
  EXPECT_EQ(Pairs(list), (TPairs{{"Other", ""}, {"Key", "X"}}));
  EXPECT_THROW(list.Move(0, 2), EVELListIndexError);
  EXPECT_THROW(list.SetNameAt(2, "k"), EVELListIndexError);
  // Delete returns the index the pair had, here 1 after the move, or -1 when the key is not held.
  EXPECT_EQ(list.Delete("KEY"), 1);
  EXPECT_EQ(list.Delete("KEY"), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(events.count, 3);
}

TEST(SettingsList, ElementFormRoundTrips) {
  TVELSettingsList list;
  list.SetValue("Key", "a<b");
  const std::string xml = list.SaveToXML("G");
  // Keys are written as upper-case tags, so the original spelling "Key" comes back as "KEY" when
  // loaded into an empty list.
  EXPECT_EQ(xml, "\r\n<G>\r\n<KEY>a&lt;b</KEY>\r\n</G>");

  long long pos = 0;
  const std::string body = GetElementFromXML("G", pos, xml, "");
  TVELSettingsList back;
  back.LoadFromXML(body);
  EXPECT_EQ(Pairs(back), (TPairs{{"KEY", "a<b"}}));

  TVELSettingsList none;
  EXPECT_EQ(none.SaveToXML("ImpDB_DBParams"), "\r\n<ImpDB_DBParams>\r\n</ImpDB_DBParams>");

  // Odd keys and values survive: the empty key, line breaks inside, markup.
  TVELSettingsList odd;
  odd.SetValue("", "no key");
  odd.SetValue("Text", "line1\r\nline2 & \"q\"");
  TVELSettingsList oddBack;
  // The earlier read moved pos past its element, so it is reset before another text is searched.
  pos = 0;
  oddBack.LoadFromXML(GetElementFromXML("G", pos, odd.SaveToXML("G"), ""));
  EXPECT_EQ(Pairs(oddBack), (TPairs{{"", "no key"}, {"TEXT", "line1\r\nline2 & \"q\""}}));
}

TEST(SettingsList, LoadKeepsExistingPairsAndTheFirstOfTwoElements) {
  TVELSettingsList list;
  list.SetValue("Host", "old");
  list.SetValue("Port", "1");
  TEventCounter events(list);
  list.LoadFromXML("\r\n<HOST>new</HOST>\r\n<USER>u</USER>\r\n<USER>second</USER>\r\n<G>\r\n<X>1</X>\r\n</G>");
  // HOST updates the pair in place and keeps the spelling "Host". G is stored with its inner
  // markup, and the X inside it is then loaded as a key of its own. The second USER is ignored,
  // which leaves four events: Host, USER, G and X.
  EXPECT_EQ(Pairs(list), (TPairs{{"Host", "new"}, {"Port", "1"}, {"USER", "u"}, {"G", "<X>1</X>"}, {"X", "1"}}));
  EXPECT_EQ(events.count, 4);
}

TEST(SettingsList, OneLineForm) {
  TVELSettingsList list;
  EXPECT_EQ(list.GetAsText(), "");
  list.SetValue("A", "1");
  list.SetValue("B", "2");
  EXPECT_EQ(list.GetAsText(), "A=1;B=2");

  struct Case { const char* text; TPairs pairs; };
  // The first of two equal keys wins, and the first "=" splits key from value. A piece without "="
  // becomes the empty key with an empty value. So a trailing ";" adds such a pair, and in
  // "flag;=v" the piece "flag" takes the empty key before "=v" can.
  const Case cases[] = {
      {"", {}},
      {"A=1;", {{"A", "1"}, {"", ""}}},
      {"A=1;A=2", {{"A", "1"}}},
      {"A=1;a=2;B=x=y", {{"A", "1"}, {"B", "x=y"}}},
      {"flag;=v", {{"", ""}}},
  };
  for (const auto& c : cases) {
    TVELSettingsList target;
    target.AddText(c.text);
    EXPECT_EQ(Pairs(target), c.pairs) << c.text;
  }

  TVELSettingsList kept;
  kept.SetValue("Z", "0");
  kept.AddText("A=1");
  EXPECT_EQ(Pairs(kept), (TPairs{{"Z", "0"}, {"A", "1"}}));
}

TEST(SettingsList, MergeAndAssign) {
  TVELSettingsList target, other;
  target.SetValue("Own", "1");
  target.SetValue("Both", "old");
  other.SetValue("New2", "b");
  other.SetValue("BOTH", "new");
  other.SetValue("New1", "a");
  target.Merge(other);
  // Keys already held are updated where they stand, keeping their spelling; new ones are appended
  // in the order of the other list.
  EXPECT_EQ(Pairs(target), (TPairs{{"Own", "1"}, {"Both", "new"}, {"New2", "b"}, {"New1", "a"}}));

  TVELSettingsList copy;
  TEventCounter events(copy);
  copy.SetValue("Gone", "x");
  copy.Assign(other);
  EXPECT_EQ(Pairs(copy), Pairs(other));
  EXPECT_EQ(events.count, 1);  // only the SetValue above

  copy.Assign(TStringList{"A=1"});
  EXPECT_EQ(Pairs(copy), (TPairs{{"A", "1"}}));
  // Assigning lines drops the old pairs silently, then fires once for the new key A.
  EXPECT_EQ(events.count, 2);

  copy.Assign(copy);  // to itself: unchanged
  EXPECT_EQ(Pairs(copy), (TPairs{{"A", "1"}}));
  copy.Assign(copy.Names());  // lines that are its own keys: one key, no value
  EXPECT_EQ(Pairs(copy), (TPairs{{"", ""}}));
}

// Lists long enough to be looked up through a hash must answer every key
// exactly as a first-match scan without regard to case does, through
// renames to a key already held, deletions, moves and growth.
TEST(SettingsList, LongListsAnswerAsAScanWould) {
  TVELSettingsList list;
  TEventCounter events(list);
  // The reference answer: a linear first-match search that does not go through IndexOf, so it
  // cannot share a lookup error with it.
  auto scan = [&](std::string_view key) {
    for (int i = 0; i < list.Count(); ++i)
      if (SameText(list.Names()[i], key)) return i;
    return -1;
  };
  // Besides the held keys, the probes include the empty key, near misses such as "KEY_", and a
  // non-ASCII key in both cases.
  std::vector<std::string> probes = {"", "k", "KEY_", "àgal", "ÀGAL", "missing", "key_1", "Key_40"};
  for (int i = 0; i < 40; ++i) probes.push_back("Key_" + std::to_string(i));
  auto expectScan = [&](const char* step) {
    for (const std::string& key : probes) {
      const int at = scan(key);
      EXPECT_EQ(list.IndexOf(key), at) << step << ": " << key;
      EXPECT_EQ(list.GetValue(key), at < 0 ? "" : list.Values()[at]) << step << ": " << key;
    }
  };

  for (int i = 0; i < 30; ++i) list.SetValue("key_" + std::to_string(i), std::to_string(i));
  list.SetValue("àgal", "accented");
  expectScan("filled");
  EXPECT_EQ(list.IndexOf("ÀGAL"), 30);
  EXPECT_EQ(events.count, 31);

  list.SetValue("KEY_7", "seven");  // replaces, keeps the first spelling
  EXPECT_EQ(list.GetName(7), "key_7");
  EXPECT_EQ(list.GetValue("Key_7"), "seven");
  EXPECT_EQ(events.count, 32);

  list.SetNameAt(3, "KEY_20");  // the key is now held twice: the first answers
  EXPECT_EQ(list.IndexOf("key_20"), 3);
  EXPECT_EQ(list.IndexOf("key_3"), -1);
  expectScan("renamed");
  list.Move(3, 25);  // the later one now comes first
  // Moving entry 3 to 25 shifts entries 4 to 25 down by one, so the original key_20 goes from 20
  // to 19 and is now the first match.
  EXPECT_EQ(list.IndexOf("key_20"), 19);
  expectScan("moved");
  EXPECT_EQ(list.Delete("Key_20"), 19);
  // With entry 19 gone, the renamed duplicate slides from 25 to 24 and must now be found.
  EXPECT_EQ(list.IndexOf("key_20"), 24);
  expectScan("deleted");

  for (int i = 30; i < 40; ++i) list.SetValue("Key_" + std::to_string(i), "late");
  expectScan("grown");
  while (list.Count() > 5) list.Delete(list.GetName(0));
  expectScan("shrunk");

  TVELSettingsList copy;
  copy.Assign(list);
  for (int i = 0; i < 20; ++i) copy.SetValue("extra" + std::to_string(i), "x");
  // Five copied pairs come first, so extra19 lands at 5 + 19 = 24; the copy has to answer for both
  // the copied and the added keys.
  EXPECT_EQ(copy.IndexOf("EXTRA19"), 24);
  EXPECT_EQ(copy.IndexOf(list.GetName(4)), 4);
  copy.Clear();
  EXPECT_EQ(copy.IndexOf("extra1"), -1);
}
