// Search, splitting, cleaning, name case, Booleans, numbers, dates, similarity.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "utils/zDateUtils.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "utils/zTextSimilarity.h"

// Checks the text helpers against literal inputs and expected results, which fixes their edge
// cases: what counts as a match, which characters go, what unusable input turns into. Many tests
// loop over a local table and put the input in a SCOPED_TRACE, so a failure names its row. Where a
// helper fills an argument, the test may give it an old value first, to show whether that is
// replaced or added to. Positions found in a string count from 1, with 0 for not found.
TEST(SearchReplace, PlainSearch) {
  struct Case {
    const char* text;
    const char* search;
    bool replace, wholeWord, matchCase;
    const char* expected;
    int count;
  };
  // In plain search the count tells that the text changed, not how often: "cat catalog (cat),cat"
  // has three words replaced and still counts 1.
  const Case cases[] = {
      {"a cat. Cat", "cat", true, false, false, "a dog. dog", 1},
      {"a cat. Cat", "cat", true, false, true, "a dog. Cat", 1},
      {"Cat", "cat", false, false, false, "<BOLD>cat</BOLD>", 1},  // highlight shows the search as typed
      {"cat catalog (cat),cat", "cat", true, true, false, "dog catalog (dog),dog", 1},
      {"bobcat", "cat", true, true, false, "bobcat", 0},
      {"caté é" "cat", "cat", true, true, false, "caté é" "cat", 0},  // accented letters are letters
      {"Ärger", "äR", true, false, false, "dogger", 1},
      {"none", "cat", true, false, false, "none", 0},
      {"dog", "dog", true, false, true, "dog", 0},  // no change, no count
      {"text", "", true, false, false, "text", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.search);
    // The fourth argument selects plain search. The replacement is passed for highlighting too,
    // where it plays no part in the result.
    auto r = SearchReplaceText(c.text, c.search, "dog", false, c.replace, c.wholeWord, c.matchCase);
    EXPECT_EQ(r.Text, c.expected);
    EXPECT_EQ(r.Count, c.count);
  }
}

TEST(SearchReplace, RegularExpressionCountsMatches) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    bool replace, matchCase;
    const char* expected;
    int count;
  };
  // "x*" matches the empty string before a, b and c and at the end, hence four dashes. The class
  // [Ÿ] takes ÿ as one character, not two bytes, so a single Y results.
  const Case cases[] = {
      {"a1 b22 c333", "\\d+", "#", true, false, "a# b# c#", 3},
      {"ab AB", "ab", "", false, false, "<BOLD>ab</BOLD> <BOLD>AB</BOLD>", 2},
      {"ab AB", "ab", "", false, true, "<BOLD>ab</BOLD> AB", 1},
      {"x\ny\nx", "^x$", "Z", true, false, "Z\ny\nZ", 2},          // anchors match at every line
      {"abc", "(b)", "$1\\1", true, false, "a$1\\1c", 1},           // replacement taken literally
      {"aaa", "a", "aa", true, false, "aaaaaa", 3},                  // matches found before any replacement
      {"abc", "x*", "-", true, false, "-a-b-c-", 4},                 // empty matches make progress
      {"Ärger", "är", "", false, false, "<BOLD>Är</BOLD>ger", 1},  // engine case fold
      {"ÿ", "[Ÿ]", "Y", true, false, "Y", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    // Whole word is on here, yet "b" is found inside "abc": the setting does not restrict a
    // regular expression.
    auto r = SearchReplaceText(c.text, c.pattern, c.replacement, true, c.replace, true, c.matchCase);
    EXPECT_EQ(r.Text, c.expected);
    EXPECT_EQ(r.Count, c.count);
  }
}

TEST(Search, InvalidPatternIsReportedNotTakenAsNoMatch) {
  try {
    SearchReplaceText("abc", "(", "x", true, true, false, false);
    FAIL() << "an invalid pattern must raise";
  } catch (const EVELError& e) {
    // Searching backwards from 0 can match at the first character alone, so this tests how the
    // message begins. The wording after the colon is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Invalid regular expression at position 2: ", 0), 0u) << e.what();
  }
}

TEST(Search, OneCaseFoldForEveryComparisonIgnoringCase) {
  // ß stays as it is in upper case. The capitals in the last pair are not 32 below their small
  // letters, as À is below à, so a fold by fixed distance would miss them.
  const std::pair<const char*, const char*> pairs[] = {
      {"straß" "e", "STRAß" "E"}, {"àþ", "ÀÞ"}, {"šœžÿ", "ŠŒŽŸ"}};
  for (const auto& [lower, upper] : pairs) {
    SCOPED_TRACE(lower);
    // The text sought comes first, then the text to search and the start position. The two dashes
    // put the match at 3.
    EXPECT_EQ(FindTextFrom(upper, std::string("--") + lower, 1), 3u);
    EXPECT_TRUE(StartsWithText(lower, upper));
    EXPECT_TRUE(EndsWithText(upper, lower));
    EXPECT_EQ(SearchReplaceText(lower, upper, "", false, false, false, false).Count, 1);
    EXPECT_EQ(SearchReplaceText(lower, upper, "", true, false, false, false).Count, 1);
    EXPECT_EQ(FormatNameCase(tfUpperCase, lower), upper);
  }
  // The multiplication and division signs are no letters.
  EXPECT_EQ(FindTextFrom("×", "÷", 1), 0u);
}

TEST(Search, WordsPositionsAndCounts) {
  std::string word = "stale";
  // The keyword with its blank takes 12 characters, so the word starts at 13. Letter case is
  // ignored in the search but kept in the word.
  EXPECT_EQ(GetWordAfterKeyword("CREATE VIEW SALES", "CREATE VIEW ", word), 13u);
  EXPECT_EQ(word, "SALES");
  EXPECT_EQ(GetWordAfterKeyword("create view Sales AS x", "CREATE VIEW ", word), 13u);
  EXPECT_EQ(word, "Sales");
  // The position after the keyword is returned even if a line break or a further blank ends the
  // word at once. A nonzero result therefore does not promise a word.
  EXPECT_EQ(GetWordAfterKeyword("KEY\r\nx", "key", word), 4u);
  EXPECT_EQ(word, "");
  EXPECT_EQ(GetWordAfterKeyword("KEY  x", "KEY", word), 4u);
  EXPECT_EQ(word, "");
  EXPECT_EQ(GetWordAfterKeyword("nothing", "KEY", word), 0u);
  EXPECT_EQ(word, "");

  // Matches may overlap: "aa" begins at 1 and 2 in "aaa", and at 1, 2 and 3 in "aaaa". Letter case
  // counts.
  EXPECT_EQ(CountOccurrences("aaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("aaaa", "aa"), 3);
  EXPECT_EQ(CountOccurrences("AAA", "a"), 0);
  EXPECT_EQ(CountOccurrences("aaa", ""), 0);

  // The limit applies to the end of the match, not its start: "ab" at 4 covers 4 and 5, so 5
  // admits it and 4 does not. A limit past the text acts like its end.
  EXPECT_EQ(LastPosBefore("ab", "abxab", 5), 4u);
  EXPECT_EQ(LastPosBefore("ab", "abxab", 4), 1u);  // the second lies only partly within
  EXPECT_EQ(LastPosBefore("ab", "abxab", 0), 0u);
  EXPECT_EQ(LastPosBefore("AB", "abab", 4), 0u);
  EXPECT_EQ(LastPosBefore("ab", "ab", 99), 1u);
}

TEST(Splitting, ItemsBetweenSeparators) {
  struct Case {
    const char* text;
    const char* separator;
    TStringList expected;
  };
  // Text with n separators gives n + 1 items, so a separator at either end yields an empty item.
  // Empty text is the exception and gives none.
  const Case cases[] = {
      {"a;", ";", {"a", ""}},
      {"a;b;", ";", {"a", "b", ""}},
      {";a", ";", {"", "a"}},
      {"", ";", {}},
      {"a", ";", {"a"}},
      {"a::b:c", "::", {"a", "b:c"}},
      {"a;;b", ";", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The old item must vanish: both ways of splitting replace what the list held.
    TStringList list = {"old"};
    SplitString(c.text, list, c.separator);
    EXPECT_EQ(list, c.expected);
    TStringList fields = {"old"};
    SplitFields(fields, c.text, c.separator);
    EXPECT_EQ(fields, c.expected);
    if (!c.expected.empty()) {
      // Joining with the same separator restores the input, which works because empty items are
      // kept.
      EXPECT_EQ(JoinStrings(c.expected, c.separator), c.text);
    }
  }
  EXPECT_EQ(JoinStrings({}, ";"), "");

  std::string text = "a,b,c";
  // The field is returned and the text keeps what follows the separator. Without a separator the
  // whole text is the field and nothing remains.
  EXPECT_EQ(CutFirstField(text, ","), "a");
  EXPECT_EQ(text, "b,c");
  text = "abc";
  EXPECT_EQ(CutFirstField(text, ","), "abc");
  EXPECT_EQ(text, "");

  EXPECT_EQ(RepeatString("ab", 3), "ababab");
  EXPECT_EQ(RepeatString("ab", 0), "");
  EXPECT_EQ(RepeatString("ab", -2), "");

  TStringList list = {"A", "b", "a", "c"};
  // One entry goes per item given, the first that matches ignoring case: "a" takes "A" and leaves
  // the later "a", "C" takes "c", and "x" is passed over.
  RemoveListItems(list, {"a", "x", "C"});
  EXPECT_EQ(list, (TStringList{"b", "a"}));
}

TEST(Splitting, DelimiterList) {
  // The order matters: the last entry gets special treatment in SplitByDelimiterList, so moving
  // "-" would change the results.
  const TStringList delimiters = {" ", "(", ")", "-"};
  TStringList results = {"kept"};
  // Results are added after "kept". Nothing stands between "(" and ")", and no empty item is
  // listed for it.
  SplitByDelimiterList("GETDATE()-1", results, delimiters);
  // The last delimiter is reported as "**" and consumes two characters.
  EXPECT_EQ(results, (TStringList{"kept", "GETDATE", "(", ")", "**", ""}));

  // The call appends, so the earlier results would otherwise still be in front.
  results.clear();
  SplitByDelimiterList("abc", results, delimiters);
  EXPECT_EQ(results, (TStringList{"abc", "", ""}));

  // A delimiter later in the list wins when it lies before the one found so far.
  std::string text = "a(b c";
  std::string before;
  // The blank comes first in the list but stands at 4 in the text, while "(" stands at 2 and wins.
  // The text keeps what follows the delimiter.
  EXPECT_EQ(SplitAtFirstDelimiter(text, delimiters, before), "(");
  EXPECT_EQ(before, "a");
  EXPECT_EQ(text, "b c");
  text = "(x";
  EXPECT_EQ(SplitAtFirstDelimiter(text, delimiters, before), "(");
  EXPECT_EQ(before, "");
  EXPECT_EQ(text, "x");
  text = "nothing";
  // An empty result means that no delimiter was found; the whole text has then moved to the other
  // argument.
  EXPECT_EQ(SplitAtFirstDelimiter(text, delimiters, before), "");
  EXPECT_EQ(before, "nothing");
  EXPECT_EQ(text, "");
}

TEST(Cleaning, QuoteCharsAreExactlyTheFiveDelimiters) {
  // Every byte, alone and between other text: only [ ] " ' ` go.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool quote = c == '[' || c == ']' || c == '"' || c == '\'' || c == '`';
    // Built by length, the string holds a zero byte as well. Bytes from 128 up are not valid UTF-8
    // on their own and must still pass unchanged.
    const std::string alone(1, c);
    EXPECT_EQ(StripQuoteChars(alone), quote ? "" : alone) << b;
    const std::string inside = "ab" + alone + "cd" + alone;
    EXPECT_EQ(StripQuoteChars(inside), quote ? "abcd" : inside) << b;
  }
  struct Case {
    const char* text;
    const char* stripped;
  };
  for (const Case& c : {Case{"", ""}, Case{"plain", "plain"}, Case{"[]\"'`", ""}, Case{"[a", "a"}, Case{"a]", "a"},
                        Case{"a very long name without any quote", "a very long name without any quote"},
                        Case{"a very long name with a `quote` far in", "a very long name with a quote far in"}})
    EXPECT_EQ(StripQuoteChars(c.text), c.stripped) << c.text;
  // The shared remover: nothing to remove, removals from the first character on.
  EXPECT_EQ(RemoveInvalidFileNameChars("report.txt"), "report.txt");
  EXPECT_EQ(RemoveInvalidFileNameChars("|a|"), "a");
  EXPECT_EQ(RemoveInvalidFileNameChars("::"), "");
}

TEST(Cleaning, LinesQuotesAndPaths) {
  EXPECT_EQ(StripQuoteChars("[dbo].\"x\"'s`y`"), "dbo.xsy");
  // Each end loses at most one quote, whether or not the other end has one, so three quotes leave
  // the middle one.
  EXPECT_EQ(RemoveSurroundingQuotes("'a'", '\''), "a");
  EXPECT_EQ(RemoveSurroundingQuotes("'a", '\''), "a");
  EXPECT_EQ(RemoveSurroundingQuotes("a'", '\''), "a");
  EXPECT_EQ(RemoveSurroundingQuotes("'", '\''), "");
  EXPECT_EQ(RemoveSurroundingQuotes("", '\''), "");
  EXPECT_EQ(RemoveSurroundingQuotes("'''", '\''), "'");

  // Only the pair CR LF is removed; a single CR or LF stays, and so does LF CR.
  EXPECT_EQ(RemoveLineBreaks("a\r\nb\rc\nd\n\r"), "ab\rc\nd\n\r");
  // One tab goes per line, and line breaks come out as CR LF. A last line without a break gets
  // none.
  EXPECT_EQ(RemoveLeadingTabs("\t\ta\n\tb"), "\ta\r\nb");
  EXPECT_EQ(RemoveLeadingTabs("\ta\r\n"), "a\r\n");
  EXPECT_EQ(RemoveLeadingTabs(""), "");
  // A single CR ends a line here too. Control characters such as \x01 are trimmed like blanks, and
  // empty lines stay.
  EXPECT_EQ(TrimLinesRight("a \t\rb\x01  \r\n\r\nc"), "a\r\nb\r\n\r\nc");
  EXPECT_EQ(TrimLinesRight("a \n"), "a\r\n");
  // Lines holding nothing but blanks go; the others keep their indent and trailing blanks.
  EXPECT_EQ(RemoveBlankLines("a\r\n  \r\n\tb \n\n"), "a\r\n\tb \r\n");
  EXPECT_EQ(RemoveBlankLines(" \r\n"), "");

  EXPECT_EQ(RemoveInvalidFileNameChars("a\\b/c:d*e?f\"g<h>i|j.txt"), "abcdefghij.txt");
  EXPECT_EQ(DropLastChar("ab"), "a");
  EXPECT_EQ(DropLastChar(""), "");
  // An empty path stays empty, as a separator alone would name the root. The one added is "/", and
  // a final slash of either kind is left alone.
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("/tmp"), "/tmp/");
  EXPECT_EQ(AddTrailingBackslash("/tmp/"), "/tmp/");
  EXPECT_EQ(AddTrailingBackslash("C:\\data\\"), "C:\\data\\");
  // The number is the total width. Longer text is not cut, and a negative width changes nothing.
  EXPECT_EQ(PadLeft("7", '0', 3), "007");
  EXPECT_EQ(PadRight("ab", '.', 4), "ab..");
  EXPECT_EQ(PadRight("abcde", '.', 4), "abcde");
  EXPECT_EQ(PadLeft("ab", ' ', -1), "ab");

  // Blanks go, letters become capitals and one empty pair of brackets is dropped from the end, so
  // "f()[]" keeps its "()".
  EXPECT_EQ(NormalizeFunctionName(" getdate ( ) "), "GETDATE");
  EXPECT_EQ(NormalizeFunctionName("arr[ ]"), "ARR");
  EXPECT_EQ(NormalizeFunctionName("f()[]"), "F()");
  EXPECT_EQ(NormalizeFunctionName("sysdate"), "SYSDATE");
}

TEST(NameCase, FormatsAndTheirNames) {
  struct Case {
    TVELTextFormat format;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {tfMixedCase, "Order_Line_ID", "Order_Line_ID"},
      {tfUpperCase, "order_line_ä", "ORDER_LINE_Ä"},
      {tfLowerCase, "ORDER_LINE_Ä", "order_line_ä"},
      {tfFirstCharUpper, "ORDER_LINE_ID", "Order_line_id"},
      {tfFirstCharAfterUnderscoreUpper, "ORDER_LINE_ID", "Order_Line_Id"},
      {tfFirstCharAfterUnderscoreUpper, "_a__b_", "_A__B_"},
      {tfFirstCharUpper, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatNameCase(c.format, c.text), c.expected);
  }
  EXPECT_EQ(CapitalizeFirst("étÉ"), "Été");

  // Entry f of the name table belongs to the format with value f, so table and enumeration must
  // keep the same order.
  for (int f = 0; f < 5; ++f) EXPECT_EQ(TextFormatFromName(kTextFormatNames[f]), f);
  EXPECT_EQ(TextFormatFromName("First char after \"_\" upper case"), tfFirstCharAfterUnderscoreUpper);
  EXPECT_EQ(TextFormatFromName("upper case"), tfMixedCase);  // letter case counts
  EXPECT_EQ(TextFormatFromName(""), tfMixedCase);
}

TEST(BooleansAndNumbers, TextForms) {
  EXPECT_EQ(BoolToDigit(true) + BoolToDigit(false), "10");
  EXPECT_EQ(BoolToTrueFalse(true) + BoolToTrueFalse(false), "TRUEFALSE");
  EXPECT_EQ(BoolToYesNo(true) + BoolToYesNo(false), "YesNo");

  struct Case {
    const char* text;
    bool yes, toBool, affirmative, integer, digitsOnly, numeric;
    int32_t orZero;
  };
  // The three yes tests accept different words: "yes" passes them all, "1" the last two, "true"
  // and "y" the third alone. IsIntegerText judges the form, not the range: 2147483648 passes but
  // exceeds 32 bits and converts to 0, while -2147483648 just fits.
  const Case cases[] = {
      {"1", false, true, true, true, true, true, 1},
      {"yEs", true, true, true, false, false, false, 0},
      {"true", false, false, true, false, false, false, 0},
      {"y", false, false, true, false, false, false, 0},
      {"", false, false, false, false, false, true, 0},
      {"-", false, false, false, true, false, false, 0},
      {"-42", false, false, false, true, false, false, -42},
      {"007", false, false, false, true, true, true, 7},
      {"+1", false, false, false, false, false, false, 0},
      {"1a", false, false, false, false, false, false, 0},
      {"$ff", false, false, false, false, false, false, 0},
      {"2147483648", false, false, false, true, true, true, 0},
      {"-2147483648", false, false, false, true, false, false, INT32_MIN},
      {" 1", false, false, false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsYesText(c.text), c.yes);
    EXPECT_EQ(TextToBool(c.text), c.toBool);
    EXPECT_EQ(IsAffirmativeText(c.text), c.affirmative);
    EXPECT_EQ(IsIntegerText(c.text), c.integer);
    EXPECT_EQ(IsDigitsOnly(c.text), c.digitsOnly);
    EXPECT_EQ(IsNumericString(c.text), c.numeric);
    // Zero is also the answer for unusable text, so it cannot be told from a real 0. Even "-",
    // which passes IsIntegerText, ends here as 0.
    EXPECT_EQ(StrToIntOrZero(c.text), c.orZero);
  }
}

TEST(BooleansAndNumbers, FloatWithEitherSeparator) {
  const std::pair<const char*, double> good[] = {
      {"1.5", 1.5}, {"1,5", 1.5}, {"-2", -2}, {"+0,25", 0.25}, {"1e3", 1000}, {" 3.5 ", 3.5}, {",5", 0.5}};
  for (const auto& [text, value] : good) EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(text), value) << text;

  // A second separator is refused, whichever kind it is. So are inf, nan and hexadecimal, which
  // the C function strtod would accept.
  for (const char* bad : {"", "abc", "1.2.3", "1,2.3", "inf", "nan", "0x10", "1e", "--1", "-", "1 2"}) {
    SCOPED_TRACE(bad);
    try {
      StrToFloatAnySeparator(bad);
      // Unlike FAIL, this does not leave the test, so the remaining texts are still tried.
      ADD_FAILURE() << "no error";
    } catch (const EVELConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid floating point value");
    }
  }
}

TEST(Dates, PartsAndDefaults) {
  struct Case {
    const char* text;
    TVELDateTime expected;
  };
  // An impossible or incomplete date gives 1 January 1980. 1900 was no leap year, being divisible
  // by 100 but not by 400. Text after a third dash is ignored.
  const Case dates[] = {
      {"2019-02-03", {2019, 2, 3, 0, 0, 0}},
      {"2020-02-29", {2020, 2, 29, 0, 0, 0}},
      {"2019-02-03-extra", {2019, 2, 3, 0, 0, 0}},
      {"2019-02-30", {1980, 1, 1, 0, 0, 0}},
      {"1900-02-29", {1980, 1, 1, 0, 0, 0}},
      {"2019-13-01", {1980, 1, 1, 0, 0, 0}},
      {"2019-02", {1980, 1, 1, 0, 0, 0}},
      {"2019-xx-03", {1980, 1, 1, 0, 0, 0}},
      {"", {1980, 1, 1, 0, 0, 0}},
  };
  for (const auto& c : dates) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDateText(c.text), c.expected);
  }

  // Date and time fall back separately: 25:00 becomes midnight on the given day, and 30 February
  // becomes 1980-01-01 with its 23:59 kept. Seconds are dropped.
  const Case dateTimes[] = {
      {"2019-02-03 10:30", {2019, 2, 3, 10, 30, 0}},
      {"2019-02-03 10:30:45", {2019, 2, 3, 10, 30, 0}},
      {"2019-02-03 25:00", {2019, 2, 3, 0, 0, 0}},
      {"2019-02-03 10:60", {2019, 2, 3, 0, 0, 0}},
      {"2019-02-30 23:59", {1980, 1, 1, 23, 59, 0}},
      {"2019-02-03 ", {2019, 2, 3, 0, 0, 0}},
  };
  for (const auto& c : dateTimes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDateTimeText(c.text), c.expected);
  }

  // Any other shape gives the current local date and time.
  for (const char* text : {"2019-02-03  10:30", "2019-02-03", "", "a b c"}) {
    SCOPED_TRACE(text);
    // The clock is read on both sides of the call, because the second may change in between; the
    // result must equal one of the readings.
    const TVELDateTime before = NowLocal();
    const TVELDateTime parsed = ParseDateTimeText(text);
    const TVELDateTime after = NowLocal();
    EXPECT_TRUE(parsed == before || parsed == after);
  }
  EXPECT_EQ(FormatDateTimeText({2019, 2, 3, 4, 5, 6}), "2019-02-03 04:05:06");
}

TEST(Similarity, EqualCharactersWithinTheWindow) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // The score is the number of matched characters as a percentage of the longer text, rounded
  // down: "Customer" and "Customers" share 8 of 9, which is 88.8 and gives 88.
  const Case cases[] = {
      {"abc", "abc", 100}, {"abcd", "abd", 75},   {"Customer", "Customers", 88}, {"Customers", "Customer", 88},
      {"ab", "ba", 0},     {"", "abc", 0},        {"abc", "", 0},                {"abcdef", "fedcba", 16},
      {"abc", "ABC", 0},   {"xyz", "abc", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(TextSimilarityPercent(c.a, c.b), c.expected);
  }
}

TEST(Similarity, LongTextsStayInBounds) {
  // A fixed seed repeats the same letters on each run.
  std::mt19937 rng(1160);
  std::string a(1000, ' ');
  for (char& c : a) c = static_cast<char>('a' + rng() % 26);
  std::string b = a;
  // This changes 100 of 1000 characters to one that does not occur in the other text, so exactly
  // 90 percent can match.
  for (int i = 0; i < 1000; i += 10) b[i] = '#';

  EXPECT_EQ(TextSimilarityPercent(a, a), 100);
  EXPECT_EQ(TextSimilarityPercent(a, b), 90);
  // The order std::shuffle produces may differ between standard libraries, so the score is checked
  // against bounds, not a fixed value.
  const int shuffled = [&] {
    std::string s = a;
    std::shuffle(s.begin(), s.end(), rng);
    return TextSimilarityPercent(a, s);
  }();
  EXPECT_GE(shuffled, 0);
  EXPECT_LT(shuffled, 100);
  EXPECT_EQ(TextSimilarityPercent(std::string(1000, 'a'), std::string(999, 'a') + "b"), 99);
  EXPECT_EQ(TextSimilarityPercent(std::string(1000, 'a'), std::string(300, 'a')), 30);
}

TEST(Unscramble, FixedSubstitutionLosesNothing) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string plain = UnscrambleText(all);
  std::string sorted = plain;
  // Where char is signed, a plain sort would put bytes from 128 up first, and the result could not
  // equal the ascending list.
  std::sort(sorted.begin(), sorted.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
  EXPECT_EQ(sorted, all);  // a permutation: every scrambled text has one plain form
  EXPECT_NE(plain, all);
  EXPECT_EQ(UnscrambleText(" .;_\r\n\xE4\x80"), " .;_\r\n\xE4\x80");  // only letters and digits move
  EXPECT_EQ(UnscrambleText(""), "");
}
