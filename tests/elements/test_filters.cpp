#include <gtest/gtest.h>

#include "elements/zFilterUtils.h"
#include "utils/zError.h"

TEST(WildcardMask, MatchesLikeFileNameMasksIgnoringCase) {
  struct Case { const char* name; const char* mask; bool expected; };
  const Case cases[] = {
      {"ORDERS", "ord*", true},   {"ORDERS", "*ERS", true},   {"ORDERS", "ORD", false},
      {"ab", "a?", true},         {"a", "a?", false},         {"", "*", true},
      {"abcbc", "*bc", true},     {"abcbd", "*bc", false},    {"aXbYc", "a*b*c", true},
      {"b1", "[a-c]1", true},     {"B1", "[a-c]1", true},     {"d1", "[a-c]1", false},
      {"d1", "[!a-c]1", true},    {"A1", "[!a-c]1", false},   {"x-", "x[-]", true},
      {"ab", "[xa]b", true},      {"ärger", "ÄR*", true},  // accented letters fold too
      {" abc", " a*", true},      {"abc", " a*", false},      {"a.b", "*.*", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.expected) << c.name << " / " << c.mask;
}

TEST(WildcardMask, UnclosedSetRaisesItsMessageThroughEveryRoutine) {
  try {
    MatchesMask("x", "[abc");
    FAIL() << "no error";
  } catch (const EVELError& e) {
    EXPECT_EQ(e.Message(), "'[abc' is an invalid mask at (5)");
  }
  EXPECT_THROW(MatchWildcardMasks("x", "a*;[b"), EVELError);
  EXPECT_THROW(IsNameIncluded("x", "", "*_TMP;[x"), EVELError);
  TStringList list{"a", "b"};
  EXPECT_THROW(ApplyFilterText(list, "[a"), EVELError);
  // Pieces are tried in order: a match before the bad piece ends the search.
  EXPECT_EQ(MatchWildcardMasks("abc", "a*;[b"), 1);
}

// A filter text is checked whole, whatever names it would meet: every piece,
// one that excludes too, and none of the label form, which reads no mask.
TEST(FilterText, CheckReadsEveryMaskOfEveryPiece) {
  const struct {
    const char* filter;
    const char* error;
  } cases[] = {
      {"", "(no error)"},
      {" ; ;", "(no error)"},
      {"a*;-b?;[!x-z]*", "(no error)"},
      {"[LABEL:Sales:[x]", "(no error)"},
      {"-", "(no error)"},
      {"[a", "'[a' is an invalid mask at (3)"},
      {"zzz;  -[x ", "'[x' is an invalid mask at (3)"},
      {"a*;- [b", "' [b' is an invalid mask at (4)"},
  };
  for (const auto& c : cases) {
    std::string error = "(no error)";
    try {
      CheckFilterText(c.filter);
    } catch (const EVELError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.filter;
  }
}

TEST(WildcardMasks, ListResults) {
  struct Case { const char* name; const char* masks; int expected; };
  const Case cases[] = {
      {"ORDERS", "", 0},           {"ORDERS", "  \t ", 0},      {"ORDERS", ";;", -1},
      {"", ";;", -1},              {"ORDERS", "CUST*;ORD*", 1}, {"ITEMS", "CUST*;ORD*", -1},
      {"ORDERS", "CUST*; ;ORD*", 1}, {"ORDERS", "CUST*; ORD*", -1},  // a piece keeps its blanks
      {" ORDERS", "CUST*; ORD*", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcardMasks(c.name, c.masks), c.expected) << "'" << c.name << "' / '" << c.masks << "'";
}

TEST(NameMasks, LabelFormSelectsByLabel) {
  const TStringList sales{"Other", "Sales"};
  struct Case { const char* name; const char* masks; const TStringList* labels; int expected; };
  const Case cases[] = {
      {"CUSTOMER", "[label:sales]", &sales, 1},
      {"ORDERS", "[LABEL:sales:ord]", &sales, 1},
      {"CUSTOMER", "[LABEL:sales:ord]", &sales, -1},
      {"ORDERS", "[LABEL:Sales]", &sales, 1},
      {"ORDERS", "[LABEL:sales]", nullptr, -1},  // no labels given
      {"ORDERS", "[LABEL:finance]", &sales, -1},
      {"ORDERS", "ORD*", nullptr, 1},            // not the label form
      {"ORDERS", "xLABEL:sales|ord|", &sales, 1},  // any first, separator and closing character
  };
  for (const auto& c : cases) EXPECT_EQ(MatchNameMasks(c.name, c.masks, c.labels), c.expected) << c.masks;

  // A label that is a prefix of the one in the mask is taken first, and then
  // the fragment is cut after it: "sal" leaves "es:ord" to match.
  const TStringList prefixFirst{"sal", "sales"};
  EXPECT_EQ(MatchNameMasks("ORDERS", "[LABEL:sales:ord]", &prefixFirst), -1);
  EXPECT_EQ(MatchNameMasks("XES:ORDY", "[LABEL:sales:ord]", &prefixFirst), 1);
}

TEST(NameIncluded, IncludeAndExcludeLists) {
  struct Case { const char* name; const char* include; const char* exclude; bool expected; };
  const Case cases[] = {
      {"ORDERS", "ORD*", "*_TMP", true},  {"ORD_TMP", "ORD*", "*_TMP", false},
      {"CUSTOMER", "ORD*", "*_TMP", false}, {"CUSTOMER", "", "*_TMP", true},
      {"CUST_TMP", "", "*_TMP", false},   {"ANY", "", "", true},
      {"ORDERS", "[LABEL:sales]", "", false},  // label form includes nothing here
      {"ORDERS", "", "[LABEL:sales]", true},   // ... and excludes nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsNameIncluded(c.name, c.include, c.exclude), c.expected) << c.name << " " << c.include << " " << c.exclude;
}

TEST(FilterList, ByMaskAndByFilterText) {
  const TStringList names{"ORDERS", "ORDERS_OLD", "ITEMS", "ab", "axb", "ba", "CUSTOMER"};
  struct Case { const char* filter; TStringList expected; };
  const Case cases[] = {
      {"-*_OLD", {"ORDERS", "ITEMS", "ab", "axb", "ba", "CUSTOMER"}},
      {"   ", names},
      {"a*;*b", {"ab", "axb"}},          // inclusions narrow one after the other
      {"a*;b*", {}},
      {" ORD* ; -*_old ;", {"ORDERS"}},  // pieces are trimmed, empty ones skipped
      {"- *", names},                    // the rest after "-" is not trimmed again
      {"[LABEL:sales]", {}},             // no labels: every item fails an inclusion
      {"-[LABEL:sales]", names},
  };
  for (const auto& c : cases) {
    TStringList list = names;
    ApplyFilterText(list, c.filter);
    EXPECT_EQ(list, c.expected) << "'" << c.filter << "'";
  }

  TStringList list = names;
  FilterListByMask(list, "ORD*", true);
  EXPECT_EQ(list, (TStringList{"ITEMS", "ab", "axb", "ba", "CUSTOMER"}));
  FilterListByMask(list, "*a*", false);
  EXPECT_EQ(list, (TStringList{"ab", "axb", "ba"}));
  FilterListByMask(list, " ", false);
  EXPECT_EQ(list.size(), 3u);
}
