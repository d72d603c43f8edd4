/*
 * Pins down how the tokenizer cuts text into tokens with a kind, and how options and changed
 * character states alter the result. The array, stream and reader entry points are all exercised;
 * the last test holds the reader against the array result over a grid of texts and options.
 * Character states, symbols and word characters belong to a tokenizer object and last from call to
 * call, so tests that change them create their own.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sqltext/zParseScript.h"
#include "utils/zError.h"

namespace {

std::string Show(const TVELTokenDynArray& tokens) {
  std::string s;
  for (const auto& t : tokens) {
    std::string text;
    for (char c : t.Text) text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    // The kind is printed as its number, so the literal strings compared below depend on the
    // values of the kind constants, such as 9 for a word and 6 for a symbol.
    s += "(" + text + "," + std::to_string(t.Kind) + ")";
  }
  return s;
}

struct TokenCase {
  const char* text;
  TVELTokenizerOptions options;
  TVELTokenDynArray expected;
};

}  // namespace

TEST(Tokenizer, CutsTextIntoKindedTokens) {
  // Digits followed directly by letters form one word, but a float ends before them: "12abc" is
  // one token, "1.5abc" two. Skipping whitespace comes before that joining, so "12 abc" also
  // becomes the word "12abc", while toNumbersAsOne keeps number and word apart. A doubled quote
  // splits a literal into two quoted tokens, and a literal that is never closed gets its closing
  // quote added, so a token can be longer than its source. Skipping comments alone leaves the
  // whitespace on both sides as separate tokens.
  const TokenCase cases[] = {
      {"a<>b", 0, {{"a", tkWord}, {"<>", tkSymbol}, {"b", tkWord}, {"", tkEnd}}},
      {"a<b", 0, {{"a", tkWord}, {"<", tkSymbol}, {"b", tkWord}, {"", tkEnd}}},
      {"a>=b", 0, {{"a", tkWord}, {">=", tkSymbol}, {"b", tkWord}, {"", tkEnd}}},
      {"a!=b", 0, {{"a", tkWord}, {"!", tkSymbol}, {"=", tkSymbol}, {"b", tkWord}, {"", tkEnd}}},
      {"12abc", 0, {{"12abc", tkWord}, {"", tkEnd}}},
      {"1.5abc", 0, {{"1.5", tkFloat}, {"abc", tkWord}, {"", tkEnd}}},
      {"1. .5", 0, {{"1.", tkFloat}, {" ", tkWhitespace}, {".5", tkFloat}, {"", tkEnd}}},
      {"_a", 0, {{"_", tkSymbol}, {"a", tkWord}, {"", tkEnd}}},
      {"x-1", 0, {{"x-1", tkWord}, {"", tkEnd}}},
      {"-5", 0, {{"-5", tkInteger}, {"", tkEnd}}},
      {"--", 0, {{"-", tkSymbol}, {"-", tkSymbol}, {"", tkEnd}}},
      {"-.x", 0, {{"-", tkSymbol}, {".", tkSymbol}, {"x", tkWord}, {"", tkEnd}}},
      {"a.b", 0, {{"a", tkWord}, {".", tkSymbol}, {"b", tkWord}, {"", tkEnd}}},
      {"N'abc'", 0, {{"N'abc'", tkWord}, {"", tkEnd}}},
      {"'abc", 0, {{"'abc'", tkQuoted}, {"", tkEnd}}},
      {"'", 0, {{"''", tkQuoted}, {"", tkEnd}}},
      {"'it''s'", 0, {{"'it'", tkQuoted}, {"'s'", tkQuoted}, {"", tkEnd}}},
      {"\"a b\"", 0, {{"\"a b\"", tkQuoted}, {"", tkEnd}}},
      {"a / b",
       0,
       {{"a", tkWord}, {" ", tkWhitespace}, {"/", tkSymbol}, {" ", tkWhitespace}, {"b", tkWord}, {"", tkEnd}}},
      {"/", 0, {{"/", tkSymbol}, {"", tkEnd}}},
      {"/* x", 0, {{"/* x", tkComment}, {"", tkEnd}}},
      {"/*/ x */y", 0, {{"/*/ x */", tkComment}, {"y", tkWord}, {"", tkEnd}}},
      {"//x\r\ny", 0, {{"//x\r\n", tkComment}, {"y", tkWord}, {"", tkEnd}}},
      {"//x\n\ny", 0, {{"//x\n\n", tkComment}, {"y", tkWord}, {"", tkEnd}}},
      {"//x", 0, {{"//x", tkComment}, {"", tkEnd}}},
      {" \t\r\n x", 0, {{" \t\r\n ", tkWhitespace}, {"x", tkWord}, {"", tkEnd}}},
      {"", 0, {{"", tkEnd}}},
      {"", toNoEndToken, {}},
      {"12 abc", toSkipWhitespace, {{"12abc", tkWord}, {"", tkEnd}}},
      {"a /*c*/ b", toSkipComments | toNoEndToken, {{"a", tkWord}, {" ", tkWhitespace}, {" ", tkWhitespace}, {"b", tkWord}}},
      {"a \r\n /*c*/ \t b",
       toSkipComments | toCollapseWhitespace | toNoEndToken,
       {{"a", tkWord}, {" ", tkWhitespace}, {"b", tkWord}}},
      {"1 2.5 12abc", toNumbersAsOne | toSkipWhitespace | toNoEndToken,
       {{"1", tkNumber}, {"2.5", tkNumber}, {"12", tkNumber}, {"abc", tkWord}}},
      {"'ab' \"c\" x", toUnquote | toNoEndToken,
       {{"ab", tkQuoted}, {" ", tkWhitespace}, {"c", tkQuoted}, {" ", tkWhitespace}, {"x", tkWord}}},
      // Every byte of a character beyond ASCII belongs to a word: names in any script.
      {"Ärger ÿ", 0, {{"Ärger", tkWord}, {" ", tkWhitespace}, {"ÿ", tkWord}, {"", tkEnd}}},
      {"Заказы(Größe,名前)", toNoEndToken,
       {{"Заказы", tkWord}, {"(", tkSymbol}, {"Größe", tkWord}, {",", tkSymbol}, {"名前", tkWord}, {")", tkSymbol}}},
  };
  // One tokenizer serves all rows, so the test also relies on TokenizeText carrying nothing over
  // from the text before.
  TVELTokenizer tokenizer;
  for (const auto& c : cases)
    EXPECT_EQ(Show(tokenizer.TokenizeText(c.text, c.options)), Show(c.expected)) << c.text;
}

TEST(Tokenizer, ClientsChangeStatesThroughTheInterface) {
  std::shared_ptr<IVELTokenizer> tokenizer = std::make_shared<TVELTokenizer>();
  // "!=" is no symbol by default and is cut into two tokens until it is added here. The additions
  // last for the later calls in this test.
  tokenizer->SymbolState().AddSymbol("!=");
  tokenizer->SymbolState().AddSymbol("<=>");
  // The change makes "$" part of words, which is why "a$1" comes back as one token.
  tokenizer->WordState().SetWordChars('$', '$', true);
  EXPECT_EQ(Show(tokenizer->TokenizeText("a!=b<=>c<=d<>e a$1", toSkipWhitespace | toNoEndToken)),
            "(a,9)(!=,6)(b,9)(<=>,6)(c,9)(<=,6)(d,9)(<>,6)(e,9)(a$1,9)");
  // A partly matched longer symbol falls back to its registered prefix.
  EXPECT_EQ(Show(tokenizer->TokenizeText("<=x", toNoEndToken)), "(<=,6)(x,9)");

  std::istringstream in("SELECT 1;");
  TVELTokenDynArray tokens;
  // Reading from a stream has to give the same kinds as reading from a string, including the end
  // token, since toNoEndToken is not set.
  tokenizer->TokenizeStreamToArray(in, toSkipWhitespace, tokens);
  EXPECT_EQ(Show(tokens), "(SELECT,9)(1,3)(;,6)(,1)");

  EXPECT_EQ(tokenizer->QuoteState().Quote("a", '"'), "\"a\"");
  EXPECT_EQ(tokenizer->QuoteState().Unquote("'a'", '\''), "a");
  // Unquote takes off a pair only when both ends carry the given quote. A single character cannot
  // be both ends, so it comes back unchanged, as does text closed by a different quote.
  EXPECT_EQ(tokenizer->QuoteState().Unquote("'", '\''), "'");
  EXPECT_EQ(tokenizer->QuoteState().Unquote("\"a'", '"'), "\"a'");
}

TEST(Tokenizer, ClearedTableEntriesGiveUnknownTokens) {
  TVELTokenizer tokenizer;
  // A null state takes the character out of the table, and it then comes out as a token of kind 0.
  tokenizer.SetCharacterState('#', '#', nullptr);
  tokenizer.SetCharacterState(300, 400, nullptr);  // clipped to nothing
  // The unknown character is not glued to the word that follows it.
  EXPECT_EQ(Show(tokenizer.TokenizeText("12#abc", toNoEndToken)), "(12,3)(#,0)(abc,9)");
  // Once the unknown character is skipped, the digits and the letters around it join into one
  // word, just as they do over skipped whitespace.
  EXPECT_EQ(Show(tokenizer.TokenizeText("12#abc", toSkipUnknown | toNoEndToken)), "(12abc,9)");
}

TEST(Tokenizer, CloningIsRefused) {
  TVELTokenizer tokenizer;
  try {
    tokenizer.Clone();
    // Reached only if Clone returns without throwing, so a silent copy fails the test.
    FAIL() << "Clone returned";
  } catch (const EVELError& e) {
    EXPECT_STREQ(e.what(), "Clonning is not supported by this class");
  }
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the string open.
  EXPECT_EQ(tokenizer.ToString().rfind("TVELTokenizer <", 0), 0u);
  EXPECT_TRUE(tokenizer.Equals(&tokenizer));
}

// The reader that leaves plain slices without texts must give the same tokens
// as the whole-array tokenizer once each text is taken from where it points.
TEST(Tokenizer, ReaderWithoutSliceTextsGivesTheArrayTokens) {
  // Some texts give tokens that are no stretch of the source: with whitespace skipped "12 abc"
  // becomes "12abc", and with no options an open literal gains a quote. For those the reader has
  // to supply the text itself.
  const char* texts[] = {
      "SELECT a, 'b''c' FROM t -- note\r\nWHERE x >= -1.5;",
      "12abc 12 abc 12/*c*/abc 12?abc",
      "'unterminated",
      "a <> b <= c /* open comment",
      "\"q\" // line\r\n- . -. 5. x-1 N'abc'",
      "",
  };
  const TVELTokenizerOptions optionSets[] = {0,
                                             toSkipComments,
                                             toSkipWhitespace | toSkipComments,
                                             toCollapseWhitespace | toUnquote,
                                             toNumbersAsOne | toNoEndToken,
                                             toSkipUnknown};
  for (const char* text : texts)
    for (const TVELTokenizerOptions options : optionSets) {
      TVELTokenizer tokenizer;
      // Clearing "?" makes "12?abc" hold an unknown character, which gives toSkipUnknown something
      // to skip.
      tokenizer.SetCharacterState('?', '?', nullptr);
      const TVELTokenDynArray expected = tokenizer.TokenizeText(text, options);
      // The last argument asks the reader not to fill in texts that can be taken straight from the
      // source.
      const std::unique_ptr<TVELTokenReader> reader = tokenizer.ReadTokens(text, options, false);
      TVELTokenDynArray got;
      TVELToken token;
      while (reader->Next(token)) {
        const std::string_view source(text);
        // The bounds describe the token just read, begin included and end excluded, so they are
        // used before the next call to Next. If the token is no slice, its own text counts.
        TVELToken taken{reader->LastIsSlice()
                            ? std::string(source.substr(reader->LastBegin(), reader->LastEnd() - reader->LastBegin()))
                            : token.Text,
                        token.Kind};
        got.push_back(taken);
      }
      EXPECT_EQ(got, expected) << text << " / options " << options;
    }
}
