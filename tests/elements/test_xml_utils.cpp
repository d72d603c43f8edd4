#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "utils/zTextFiles.h"
#include "zTestPaths.h"

TEST(XmlLeaf, WritesEscapedAndReadsBackInAnyTagCase) {
  const std::string leaf = ValueToXML("Name", "a<b & \"c\"");
  EXPECT_EQ(leaf, "\r\n<NAME>a&lt;b &amp; &quot;c&quot;</NAME>");
  for (const char* tag : {"NAME", "name", "nAmE"}) {
    long long pos = 0;
    EXPECT_EQ(GetValueFromXML(tag, pos, leaf, "d"), "a<b & \"c\"") << tag;
    EXPECT_EQ(pos, static_cast<long long>(leaf.size()) + 1) << tag;  // just past </NAME>
  }
  EXPECT_EQ(WrapInXMLTag("ImpDB_DBParams", leaf), "\r\n<ImpDB_DBParams>" + leaf + "\r\n</ImpDB_DBParams>");
}

TEST(XmlLeaf, EveryByteButNulRoundTrips) {
  std::string all;
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  long long pos = 0;
  EXPECT_EQ(GetValueFromXML("V", pos, ValueToXML("V", all), ""), all);
  EXPECT_EQ(EscapeXML(std::string("a\0b'", 4)), "a b'");
}

// A leaf is written as it reads back, so a value with line breaks at its
// ends is saved the same before and after a reload.
TEST(XmlLeaf, LineBreaksAtTheEndsAreNotWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"x\r\n", "x"}, {"\r\nx\r\n\r\n", "x"}, {"x\n", "x"}, {"\n\r\nx", "x"}, {"x\r", "x\r"}, {"a\r\nb\r\n", "a\r\nb"}};
  for (const auto& [value, kept] : cases) {
    const std::string leaf = ValueToXML("V", value);
    EXPECT_EQ(leaf, "\r\n<V>" + std::string(kept) + "</V>") << value;
    long long pos = 0;
    EXPECT_EQ(GetValueFromXML("V", pos, leaf, ""), kept) << value;
  }
}

TEST(XmlLeaf, SuccessiveReadsWalkTheElements) {
  const std::string text = ValueToXML("V", "one") + ValueToXML("W", "other") + ValueToXML("V", "two");
  long long pos = 0;
  EXPECT_EQ(GetValueFromXML("V", pos, text, "none"), "one");
  EXPECT_EQ(GetValueFromXML("V", pos, text, "none"), "two");
  const long long afterSecond = pos;
  EXPECT_EQ(GetValueFromXML("V", pos, text, "none"), "none");
  EXPECT_EQ(pos, afterSecond);
  pos = -4;  // counts as 1
  EXPECT_EQ(GetValueFromXML("W", pos, text, ""), "other");
}

TEST(XmlLeaf, TrimmingAndDefaults) {
  struct Case { const char* text; const char* def; const char* expected; };
  const Case cases[] = {
      {"<V>x\r\n</V>", "d", "x"},
      {"<V>x\n</V>", "d", "x"},
      {"<V>x\r</V>", "d", "x\r"},
      {"<V>\r\nx</V>", "d", "x"},
      {"<V>\r\n\r\n\nx\n\r\n</V>", "d", "x"},
      {"<V>\n\r\nx</V>", "d", "\r\nx"},  // CR LF pairs go first, then single LFs
      {"<V> x </V>", "d", " x "},
      {"<V></V>", "d", ""},
      {"<V>x", "d", ""},               // no end tag
      {"<W>x</W>", "d", "d"},          // missing
      {"<W>x</W>", "a&amp;b", "a&b"},  // the default is unescaped too
      {"<V a=\"1\">x</V>", "d", "d"},  // only the bare tag is an element
      {"<V>a<V>b</V>c</V>", "d", "a<V>b"},
  };
  for (const auto& c : cases) {
    long long pos = 0;
    EXPECT_EQ(GetValueFromXML("v", pos, c.text, c.def), c.expected) << c.text;
  }
  long long pos = 0;
  EXPECT_EQ(GetElementFromXML("V", pos, "<V>a&amp;b</V>", ""), "a&amp;b");  // raw form
  pos = 2;
  GetValueFromXML("V", pos, "<V>x", "d");
  EXPECT_EQ(pos, 2);  // unclosed element leaves the position
}

TEST(XmlLeaf, UnescapeWorksLeftToRightAndIgnoresCase) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {"&lt", "&lt"},          // three characters: unchanged
      {"&am", "&am"},
      {"&LT;", "<"},
      {"&Quot;&gT;&AMP;", "\">&"},
      {"&amp;lt;", "&lt;"},    // never rescans what it produced
      {"&amp;amp;", "&amp;"},
      {"a & b;", "a & b;"},
      {"&nbsp;&lt", "&nbsp;&lt"},
      {"x&lt;", "x<"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeXML(c.text), c.expected) << c.text;
  EXPECT_EQ(UnescapeXML(EscapeXML("&lt; <&>\"")), "&lt; <&>\"");
}

TEST(XmlLeaf, NextElementIterationStopsAtAnEmptyElement) {
  const std::string text = ValueToXML("ID", "1") + ValueToXML("ID", "") + ValueToXML("ID", "3");
  long long pos = 0;
  std::string element;
  std::vector<std::string> seen;
  while (GetNextElementFromXML("id", pos, text, element)) seen.push_back(element);
  EXPECT_EQ(seen, std::vector<std::string>{"1"});
}

TEST(XmlEdit, RemoveElementsTakesTheirLines) {
  struct Case { const char* tag; const char* text; const char* expected; };
  const Case cases[] = {
      {"PASSWORD", "\r\n<USERNAME>u</USERNAME>\r\n<PASSWORD>p</PASSWORD>\r\n<HOST>h</HOST>",
       "\r\n<USERNAME>u</USERNAME>\r\n<HOST>h</HOST>"},
      {"password", "\r\n<G>\r\n<A>a</A>\r\n<PASSWORD>p</PASSWORD>\r\n</G>", "\r\n<G>\r\n<A>a</A>\r\n</G>"},
      {"PASSWORD", "\r\n<PASSWORD>1</PASSWORD>\r\n<G>\r\n<PASSWORD>2</PASSWORD>\r\n</G>", "\r\n<G>\r\n</G>"},
      {"PASSWORD", "\r\n<A>a</A>\r\n<PASSWORD>p", "\r\n<A>a</A>\r\n<PASSWORD>p"},  // unclosed stays
      {"PASSWORD", "<PASSWORD>1</PASSWORD>\r\n<PASSWORD>open", "<PASSWORD>open"},
      {"P", "<<P>x</P>P>y</P>", ""},  // a tag joined by a cut is removed as well
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveElementsFromXML(c.tag, c.text), c.expected) << c.text;
}

TEST(XmlEdit, ReplaceValueChangesOnlyTheFirstElementFromThePosition) {
  const std::string text = "\r\n<Name>old</Name>\r\n<NAME>second</NAME>";
  long long pos = 0;
  const std::string once = ReplaceValueInXML("name", pos, text, "a<b");
  EXPECT_EQ(once, "\r\n<Name>a&lt;b</Name>\r\n<NAME>second</NAME>");
  EXPECT_EQ(pos, 19);  // past </Name> in the input text
  const std::string twice = ReplaceValueInXML("name", pos, once, "2");
  EXPECT_EQ(twice, "\r\n<Name>a&lt;b</Name>\r\n<NAME>2</NAME>");

  long long missing = 3;
  EXPECT_EQ(ReplaceValueInXML("OTHER", missing, text, "x"), text);
  EXPECT_EQ(missing, 3);
}

TEST(XmlEdit, NextTagName) {
  const std::string text = "x<A>1</A><<B>";
  long long pos = 0;
  EXPECT_EQ(GetNextTagName(text, pos), "A");
  EXPECT_EQ(pos, 4);  // the index of its ">"
  EXPECT_EQ(GetNextTagName(text, pos), "/A");
  EXPECT_EQ(GetNextTagName(text, pos), "B");  // a second "<" starts over
  const long long last = pos;
  EXPECT_EQ(GetNextTagName(text, pos), "");
  EXPECT_EQ(pos, last);
  long long open = 0;
  EXPECT_EQ(GetNextTagName("a<b", open), "");
  EXPECT_EQ(open, 0);
}

TEST(XmlEdit, TrimCRLFAndSpaces) {
  EXPECT_EQ(TrimCRLFAndSpaces(" \r\n\tx y\t \n"), "\tx y\t");
  EXPECT_EQ(TrimCRLFAndSpaces("\r \n "), "");
}

namespace {

class XmlFileSearch : public ::testing::Test {
protected:
  void SetUp() override { dir_ = MakeTestTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& content) {
    const std::string name = dir_ + "/f" + std::to_string(count_++) + ".vlz";
    std::ofstream(name, std::ios::binary) << content;
    return name;
  }

  std::string dir_;
  int count_ = 0;
};

}  // namespace

TEST_F(XmlFileSearch, FindsTheOutermostElement) {
  const std::string nested = Write("<V>a<V>b</V>c</V>");
  ASSERT_EQ(std::filesystem::file_size(nested), 17u);
  int64_t start = 0, end = 0;
  EXPECT_TRUE(FindElementInXMLFile(nested, start, end, "V"));
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 12);
  EXPECT_EQ(ReadFileRange(nested, start, end), "a<V>b</V>c");

  const std::string empty = Write("<V></V>");
  start = end = 0;
  EXPECT_TRUE(FindElementInXMLFile(empty, start, end, "V"));
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(ReadFileRange(empty, start, end), "");
}

TEST_F(XmlFileSearch, VisitsEveryElementInTurn) {
  const std::string file = Write("<PROJECT>\r\n<VERSION>one</VERSION>\r\n<VERSION>two</VERSION>"
                                 "\r\n<version>no</version>\r\n<VERSION>three</VERSION>\r\n</PROJECT>");
  int64_t start = 0, end = 0;
  std::vector<std::string> seen;
  while (FindElementInXMLFile(file, start, end, "VERSION")) seen.push_back(ReadFileRange(file, start, end));
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(XmlFileSearch, TagsAcrossBlockBoundaries) {
  // Every split of the start tag over the first block boundary, and a tag
  // ending on a block's last byte (seen again in the carried bytes); the nested
  // start tag and the closing end tag move over the boundaries of the
  // depth pass, which counts from the content's first byte.
  const std::string open = "<VERSION>", close = "</VERSION>";
  for (std::size_t pad = 2038; pad <= 2050; ++pad) {
    const std::string body = std::string(2040 - pad + 2048, 'x') + open + "in" + close + std::string(2026, 'y');
    const std::string file = Write(std::string(pad, '-') + open + body + close + "tail");
    int64_t start = 0, end = 0;
    ASSERT_TRUE(FindElementInXMLFile(file, start, end, "VERSION")) << pad;
    EXPECT_EQ(start, static_cast<int64_t>(pad + open.size())) << pad;
    EXPECT_EQ(ReadFileRange(file, start, end), body) << pad;
  }
}

TEST_F(XmlFileSearch, MissesLeaveTheOffsetsAndBadCallsRaise) {
  const std::string unclosed = Write("<V>a<V>b</V>c");
  int64_t start = 0, end = 7;
  EXPECT_FALSE(FindElementInXMLFile(unclosed, start, end, "V"));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  const std::string lower = Write("<v>a</v>");
  EXPECT_FALSE(FindElementInXMLFile(lower, start, end, "V"));  // bytes compare exactly

  const std::string missing = dir_ + "/none.vlz";
  try {
    FindElementInXMLFile(missing, start, end, "V");
    FAIL();
  } catch (const EVELError& e) {
    EXPECT_EQ(e.Message(), "File \"" + missing + "\" does not exist.");
  }
  try {
    FindElementInXMLFile(lower, start, end, "");
    FAIL();
  } catch (const EVELError& e) {
    EXPECT_EQ(e.Message(), "Tag may not be empty.");
  }
}

// A tag index answers every read from the start of its text as the search
// does: same value, same default, same position after the element.
TEST(XmlLeaf, TagIndexAnswersAsTheSearch) {
  const std::string texts[] = {
      "\r\n<NAME>a</NAME>\r\n<ID>1</ID>",
      "<ATTR><NAME>child</NAME></ATTR><NAME>own</NAME>",
      "</NAME><NAME>x</NAME>",
      "<name>lower</NAME><Id>2</iD>",
      "<NAME>no end",
      "<<NAME>>v</NAME>",
      "<NAME></NAME><NAME>second</NAME>",
      "<A<B>c</B>",
      "<DT>\r\n<LE>10</LE>\r\n</DT><LE>own</LE>",
      "",
  };
  const char* tags[] = {"NAME", "ID", "LE", "DT", "B", "A<B", "ATTR", "MISSING", "name"};
  for (const std::string& text : texts)
    for (const char* tag : tags) {
      long long searched = 0;
      const std::string bySearch = GetElementFromXML(tag, searched, text, "def");
      const TVELXMLLeaves leaves(text);
      long long indexed = 0;
      EXPECT_EQ(GetElementFromXML(tag, indexed, text, "def"), bySearch) << tag << " in " << text;
      EXPECT_EQ(indexed, searched) << tag << " in " << text;
      EXPECT_EQ(ReadLeafFromXML(tag, text, "def"), ReadLeafFromXML(tag, std::string(text), "def"));
    }
}

// Reads from any view into an indexed text, from any position, give what the
// search over that view gives, also where tags cross the view's ends.
TEST(XmlLeaf, TagIndexAnswersViewsAndPositionsAsTheSearch) {
  const std::string text =
      "<ENT>\r\n<NAME>e</NAME>\r\n<ATTRIBUTES>\r\n<ATTR>\r\n<NAME>a</NAME>\r\n<DT><LE>5</LE></DT>\r\n</ATTR>"
      "\r\n<ATTR><name>b</NAME></ATTR>\r\n</ATTRIBUTES>\r\n<ID>7</ID><NAME>tail</ENT><<X>>1</X></x>";
  const char* tags[] = {"NAME", "ATTR", "ATTRIBUTES", "DT", "LE", "ID", "X", "ENT", "MISSING", "/NAME", "A<B", ""};
  std::vector<std::pair<std::string, std::vector<std::string>>> searched;
  auto readAll = [&](std::string_view view) {
    std::vector<std::string> results;
    for (const char* tag : tags)
      for (long long start : {0LL, 2LL, 9LL, 30LL, 200LL}) {
        long long position = start;
        std::string value;
        try {
          value = GetElementFromXML(tag, position, view, "def");
        } catch (const EVELError& e) {
          value = e.what();
        }
        results.push_back(value + "@" + std::to_string(position));
      }
    return results;
  };
  std::vector<std::vector<std::string>> bySearch;
  for (std::size_t from = 0; from < text.size(); from += 7)
    for (std::size_t length : {std::size_t{0}, std::size_t{12}, std::size_t{40}, text.size()}) {
      const std::string_view view = std::string_view(text).substr(from, length);
      bySearch.push_back(readAll(view));
    }
  const TVELXMLLeaves leaves(text);
  std::size_t at = 0;
  for (std::size_t from = 0; from < text.size(); from += 7)
    for (std::size_t length : {std::size_t{0}, std::size_t{12}, std::size_t{40}, text.size()}) {
      const std::string_view view = std::string_view(text).substr(from, length);
      EXPECT_EQ(readAll(view), bySearch[at++]) << from << "+" << length;
    }
  // An index made on a view of the covered text answers from the outer one.
  const std::string_view inner = std::string_view(text).substr(8, 60);
  const TVELXMLLeaves innerLeaves(inner);
  EXPECT_EQ(TVELXMLLeaves::For(inner), &innerLeaves);
  EXPECT_EQ(TVELXMLLeaves::Covering(inner.substr(3, 10)), &innerLeaves);
  EXPECT_EQ(TVELXMLLeaves::Covering(text), &leaves);
}

// Cutting several kinds of element at once leaves what removing them kind by
// kind leaves, with and without an index over the text, and reads from the
// cut text give what the search over a plain copy gives.
TEST(XmlEdit, CuttingSeveralKindsMatchesRemovingThemInTurn) {
  const std::string texts[] = {
      "\r\n<NAME>a</NAME>\r\n<DT>\r\n<LE>1</LE>\r\n</DT>\r\n<NNCON>\r\n<NAME>n</NAME>\r\n</NNCON>\r\n<ID>2</ID>",
      "<DT>x</DT><DT>y</DT>\r\n<dt>z</Dt>tail",
      "<NNCON><DT>inside</DT></NNCON><DT>after</DT>",
      "<DT><NNCON>a</NNCON></DT>\r\n<NNCON>b</NNCON>",
      "<NNCON>a</DT></NNCON><DT>b",
      "x<<DT>1</DT>>y<DT\r\n<DT>2</DT>",
      "<A<DT>1</DT>DT>3</DT>",
      "<DT>open only",
      "<ID>1<DT><ID>2</ID></DT></ID><NAME>a<NNCON></NAME></NNCON></NAME><X><DT></DT></X>",
      "<NAME>x</NAME>\r\n<DT>1</DT>\r\n<NAME>y</NAME>\r\n<NNCON><LE>2</LE></NNCON><LE>3</LE>",
      "",
  };
  const char* leaves[] = {"NAME", "ID", "LE", "X", "DT", "NNCON", "MISSING"};
  auto readAll = [&](std::string_view view) {
    std::string out;
    for (const char* tag : leaves)
      for (long long start : {0LL, 3LL, 12LL}) {
        long long position = start;
        out += GetElementFromXML(tag, position, view, "def") + "@" + std::to_string(position) + "|";
      }
    return out;
  };
  for (const std::string& text : texts) {
    std::string expected = text;
    for (const char* tag : {"DT", "NNCON", "CCON"}) RemoveElementsInXML(tag, expected);
    const std::string expectedReads = readAll(expected);
    {
      const TVELOwnLevelXML own(text, {"DT", "NNCON", "CCON"});
      EXPECT_EQ(own.Text(), expected) << text;
      EXPECT_EQ(readAll(own), expectedReads) << text;
    }
    const TVELXMLLeaves indexed(text);
    {
      const TVELOwnLevelXML own(text, {"DT", "NNCON", "CCON"});
      EXPECT_EQ(own.Text(), expected) << text;
      EXPECT_EQ(readAll(own), expectedReads) << text;
      const std::string_view tail = std::string_view(own).substr(own.Text().size() / 2);
      EXPECT_EQ(readAll(tail), readAll(std::string(tail))) << text;
    }
    const std::string_view part = std::string_view(text).substr(text.size() / 3);
    std::string partExpected(part);
    for (const char* tag : {"DT", "NNCON"}) RemoveElementsInXML(tag, partExpected);
    const TVELOwnLevelXML partOwn(part, {"DT", "NNCON"});
    EXPECT_EQ(partOwn.Text(), partExpected) << text;
    EXPECT_EQ(readAll(partOwn), readAll(partExpected)) << text;
  }
}

// An index serves only the very text it was made of, and only while it lives.
TEST(XmlLeaf, TagIndexServesOnlyItsOwnText) {
  const std::string text = "<NAME>a</NAME>";
  const std::string copy = text;
  {
    const TVELXMLLeaves leaves(text);
    EXPECT_EQ(TVELXMLLeaves::For(text), &leaves);
    EXPECT_EQ(TVELXMLLeaves::For(copy), nullptr);
    EXPECT_EQ(TVELXMLLeaves::For(std::string_view(text).substr(0, 5)), nullptr);
    {
      const TVELXMLLeaves inner(copy);
      EXPECT_EQ(TVELXMLLeaves::For(text), &leaves);
      EXPECT_EQ(TVELXMLLeaves::For(copy), &inner);
    }
    EXPECT_EQ(TVELXMLLeaves::For(copy), nullptr);
  }
  EXPECT_EQ(TVELXMLLeaves::For(text), nullptr);
}

// An element read from a text under an index is walked child by child from
// the index's tags; every read from its start gives what the search over a
// plain copy gives, also where a tag hides inside an earlier child, an
// element holds one of its own name, or tags cross the element's ends.
TEST(XmlLeaf, ChildWalkAnswersAsTheSearch) {
  const std::string text =
      "<ROOT>\r\n<OBJ>\r\n<NAME>a</NAME>\r\n<DT>\r\n<LE>5</LE>\r\n</DT>\r\n<LE>own</LE>\r\n<ID>1</ID>\r\n</OBJ>"
      "\r\n<OBJ><X><NAME>hidden</NAME></X><NAME>late</NAME><name>again</NAME></OBJ>"
      "\r\n<OBJ><A><A>self</A></A><ID>2</ID></OBJ>"
      "\r\n<OBJ><NAME>&lt;v&gt;</NAME><EMPTY></EMPTY><ID>3</OBJ>\r\n<OBJ><<NAME>>w</NAME></OBJ>\r\n</ROOT>";
  const char* tags[] = {"NAME", "name", "DT", "LE", "ID", "X", "A", "EMPTY", "OBJ", "MISSING", "/NAME", "A<B"};
  auto readAll = [&](std::string_view view) {
    std::string out;
    for (const char* tag : tags) {
      long long position = 0;
      out += GetElementFromXML(tag, position, view, "def") + "@" + std::to_string(position) + "|";
      out += ReadLeafFromXML(tag, view, "def") + "|";
    }
    return out;
  };
  const TVELXMLLeaves whole(text);
  long long position = 0;
  std::string_view element;
  int objects = 0;
  while (GetNextElementFromXML("OBJ", position, text, element)) {
    ++objects;
    const std::string expected = readAll(std::string(element));
    const TVELXMLLeaves leaves(element);
    EXPECT_EQ(readAll(element), expected) << element;
    // Asked twice and out of order, the answers stay.
    EXPECT_EQ(readAll(element), expected) << element;
    const std::string_view part = element.substr(element.size() / 2);
    const TVELXMLLeaves partLeaves(part);
    EXPECT_EQ(readAll(part), readAll(std::string(part))) << part;
  }
  EXPECT_EQ(objects, 5);
}

namespace {

// Every read of each tag from the start of text, value and position, as one
// string: compared between an indexed text and a plain copy.
std::string ReadEachFromStart(std::string_view text, const std::vector<std::string>& tags) {
  std::string out;
  for (const std::string& tag : tags) {
    long long position = 0;
    out += GetElementFromXML(tag, position, text, "def") + "@" + std::to_string(position) + "|";
  }
  return out;
}

}  // namespace

// The index finds its brackets many bytes at a time: odd bracket runs give
// the search's answers wherever they fall against those blocks, also at the
// very end of the text, and names that look alike are kept apart.
TEST(XmlLeaf, TagIndexAnswersOddBracketsAtAnyOffset) {
  const std::string snippets[] = {
      "<NAME>a</NAME>",
      "<<NAME>>v</NAME></NAME>",
      "<>x</><NAME></NAME><",
      "</NAME><NAME>v</NAME>",
      "<NAME>v</NAME><",
      "<NAME>v</NAME></",
      "<NAME>v</NAME>>",
      "<NAME>v</NA<NAME>ME></NAME>",
      "<ABCD>1</ABCD><ABXD>2</ABXD><AXCD>3</AXCD><aBcD>4</AbCd>",
      "<LONGERNAMEOFTAG17>a</LONGERNAMEOFTAG17><LONGERNAMEOFTAG1X>b</LONGERNAMEOFTAG1X>",
      "<ID>1</ID><I>2</I><IDD>3</IDD><id>4</id>",
  };
  const std::vector<std::string> tags = {"NAME", "name", "ABCD", "ABXD", "AXCD", "LONGERNAMEOFTAG17",
                                         "LONGERNAMEOFTAG1X", "ID", "I", "IDD", "", "/NAME", "NA<NAME"};
  for (const std::string& snippet : snippets)
    for (std::size_t pad = 0; pad < 18; ++pad)
      for (const bool tail : {false, true}) {
        const std::string text = std::string(pad, '.') + snippet + (tail ? std::string(pad, ';') : "");
        const std::string expected = ReadEachFromStart(std::string(text), tags);
        const TVELXMLLeaves leaves(text);
        EXPECT_EQ(ReadEachFromStart(text, tags), expected) << text;
      }
}

// The walk of an element looks its children up by name: every read, in any
// order and in any letter case, gives the search's answer, with few or many
// names, and a tag asked for from a buffer that changes between reads is
// read as it reads then.
TEST(XmlLeaf, ChildWalkLooksUpNamesAsTheSearch) {
  auto element = [](int names) {
    std::string body;
    for (int i = 0; i < names; ++i) {
      const std::string name = "L" + std::to_string(i);
      body += "\r\n<" + name + ">" + std::to_string(i) + "</" + name + ">";
    }
    return "\r\n<OBJ>" + body + "\r\n<l3>again</l3>\r\n<X><L1>inner</L1></X>\r\n</OBJ>";
  };
  for (const int names : {3, 20, 60}) {
    const std::string text = "<ROOT>" + element(names) + "\r\n</ROOT>";
    std::vector<std::string> tags = {"l3", "X", "MISSING", "L99"};
    for (int i = names - 1; i >= 0; --i) tags.push_back("L" + std::to_string(i));
    for (int i = 0; i < names; i += 2) tags.push_back("l" + std::to_string(i));
    const TVELXMLLeaves whole(text);
    long long position = 0;
    std::string_view obj;
    ASSERT_TRUE(GetNextElementFromXML("OBJ", position, text, obj));
    const std::string expected = ReadEachFromStart(std::string(obj), tags);
    const TVELXMLLeaves leaves(obj);
    EXPECT_EQ(ReadEachFromStart(obj, tags), expected) << names;
    EXPECT_EQ(ReadEachFromStart(obj, tags), expected) << names;
    // One buffer, its bytes changed in place between reads.
    std::string tag = "L2";
    EXPECT_EQ(ReadLeafFromXML(tag, obj, "def"), "2");
    tag[1] = '0';
    EXPECT_EQ(ReadLeafFromXML(tag, obj, "def"), "0");
    tag[1] = '1';
    EXPECT_EQ(ReadLeafFromXML(tag, obj, "def"), "1");
    tag[0] = 'Q';
    EXPECT_EQ(ReadLeafFromXML(tag, obj, "def"), "def");
  }
}

// A long text is indexed in parts side by side: tags cut by the borders of
// the parts, stray brackets and names in other letter case are answered as
// the search answers them, from positions around any border a split into up
// to sixteen parts can have.
TEST(XmlLeaf, TagIndexOfALongTextAnswersAsTheSearch) {
  const char* pieces[] = {"<NAME>v</NAME>", "<<X>>", "a>b", "</ID>", "<A<B>c</B>", "<name>q</NAME>", "<ID>7</ID>",
                          "<>", "</>", "<", ">", "\r\n", "<DT><LE>5</LE></DT>", "text ", "<X>", "</X>"};
  std::string text;
  std::uint32_t state = 12345;
  while (text.size() < (std::size_t{3} << 19)) {
    state = state * 1103515245u + 12345u;
    text += pieces[(state >> 16) % std::size(pieces)];
    text.append((state >> 8) % 7, 'z');
  }
  const std::string copy = text;
  const TVELXMLLeaves leaves(text);
  std::vector<std::size_t> positions;
  for (std::size_t parts = 2; parts <= 16; ++parts)
    for (std::size_t i = 1; i < parts; ++i)
      for (std::size_t from = text.size() * i / parts - 40; from < text.size() * i / parts + 8; from += 3)
        positions.push_back(from);
  for (const char* tag : {"NAME", "ID", "X", "B", "LE", "DT", "name"})
    for (std::size_t from : positions) {
      long long indexed = static_cast<long long>(from);
      long long searched = indexed;
      const std::string byIndex = GetElementFromXML(tag, indexed, text, "-");
      ASSERT_EQ(byIndex, GetElementFromXML(tag, searched, copy, "-")) << tag << " from " << from;
      ASSERT_EQ(indexed, searched) << tag << " from " << from;
    }
}
