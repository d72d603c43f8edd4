#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/xbase/zDBFFile.h"
#include "drivers/xbase/zFileCodePage.h"
#include "utils/zError.h"
#include "zTestHelpers.h"

TEST(FileCodePages, NamesGoIntoEachCodePageAndComeBackAsTheyWere) {
  struct TCase {
    int CodePage;
    std::string Text, Bytes;
  };
  // The bytes as the code pages' published tables give them.
  const std::vector<TCase> cases = {
      {437, "Größe", "Gr\x94\xE1"
                     "e"},
      {850, "Größe", "Gr\x94\xE1"
                     "e"},
      {852, "Łódź", "\x9D\xA2"
                    "d\xAB"},
      {866, "Имя", "\x88\xAC\xEF"},
      {1250, "Łódź", "\xA3\xF3"
                     "d\x9F"},
      {1251, "Имя", "\xC8\xEC\xFF"},
      {1252, "€uro Größe", "\x80uro Gr\xF6\xDF"
                           "e"},
      {1253, "Όνομα", "\xBC\xED\xEF\xEC\xE1"},
      {857, "İsim", "\x98sim"},
      {932, "名前", "\x96\xBC\x91\x4F"},
      {1251, "PLAIN_ascii", "PLAIN_ascii"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.CodePage) + " " + c.Text);
    const TFileCodePage page(c.CodePage);
    EXPECT_EQ(page.ToBytes(c.Text, "Column \"X\""), c.Bytes);
    EXPECT_EQ(page.ToText(c.Bytes), c.Text);
  }
  // Windows-1252 keeps every byte, as files were always read; elsewhere a
  // byte the code page leaves undefined, or a double-byte character cut
  // short, reads as U+FFFD.
  EXPECT_EQ(TFileCodePage().ToText("\x81\x8D"), "\xC2\x81\xC2\x8D");
  EXPECT_EQ(TFileCodePage(1251).ToText("A\x98" "B"), "A\xEF\xBF\xBD" "B");
  EXPECT_EQ(TFileCodePage(932).ToText("A\x96"), "A\xEF\xBF\xBD");
}

TEST(FileCodePages, ACharacterTheCodePageLacksIsAnErrorNamingTheObject) {
  struct TCase {
    int CodePage;
    std::string Text, Error;
  };
  const std::vector<TCase> cases = {
      {1252, "Заказы", "Column \"Заказы\" holds \"З\", which code page 1252 has no character for."},
      {1251, "Größe", "Column \"Größe\" holds \"ö\", which code page 1251 has no character for."},
      {866, "€uro", "Column \"€uro\" holds \"€\", which code page 866 has no character for."},
      {437, "Łódź", "Column \"Łódź\" holds \"Ł\", which code page 437 has no character for."},
      {1252, "rocket 🚀", "Column \"rocket 🚀\" holds \"🚀\", which code page 1252 has no character for."},
      // No near match stands in: iconv would write "ae" only when asked to transliterate.
      {1250, "Ærø", "Column \"Ærø\" holds \"Æ\", which code page 1250 has no character for."},
      // A byte that is no UTF-8 is no character at all.
      {1252, "A\xFF", "Column \"A\xFF\" holds \"\xEF\xBF\xBD\", which code page 1252 has no character for."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string object = "Column \"" + c.Text + "\"";
    EXPECT_EQ(ErrorOf([&] { TFileCodePage(c.CodePage).ToBytes(c.Text, object); }), c.Error);
    EXPECT_EQ(ErrorOf([&] { TFileCodePage(c.CodePage).FittingHead(c.Text, 40, object); }), c.Error);
  }
}

TEST(FileCodePages, CutsEndOnACharacterOfTheEncodedName) {
  struct TCase {
    int CodePage;
    std::string Text, Head;
  };
  const std::vector<TCase> cases = {
      {1251, "КоличествоТоваров", "Количество"},  // one byte each: ten characters
      {1252, "CUSTOMER_NUMBER", "CUSTOMER_N"},
      {932, "名前名前名前", "名前名前名"},    // two bytes each: five characters
      {932, "a名前名前名前", "a名前名前"},  // nine bytes: the tenth would halve a character
      {932, "ｱｲｳｴｵｶｷｸｹｺｻ", "ｱｲｳｴｵｶｷｸｹｺ"},  // half-width kana take one byte
      {1251, "Имя", "Имя"},
      // What the cut drops is never written, so it may be anything.
      {1252, "ABCDEFGHIJЖ", "ABCDEFGHIJ"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TFileCodePage page(c.CodePage);
    const std::string head = page.FittingHead(c.Text, 10, "Column");
    EXPECT_EQ(head, c.Head);
    EXPECT_LE(page.ToBytes(head, "Column").size(), 10u);
  }
}

TEST(FileCodePages, SettingsAndLanguageDriversNameTheCodePages) {
  EXPECT_EQ(CodePageOfSetting(""), 0);
  EXPECT_EQ(CodePageOfSetting("  "), 0);
  EXPECT_EQ(CodePageOfSetting("1251"), 1251);
  EXPECT_EQ(CodePageOfSetting(" cp866 "), 866);
  EXPECT_EQ(CodePageOfSetting("CP1250"), 1250);
  for (const char* wrong : {"utf-8", "65001", "1251x", "-1251", "CP", "99999999999"})
    EXPECT_EQ(ErrorOf([&] { CodePageOfSetting(wrong); }),
              "Code page \"" + std::string(wrong) + "\" is not one a table file can be written in; these are: " +
                  SupportedCodePagesText() + ".")
        << wrong;
  EXPECT_EQ(ErrorOf([] { TFileCodePage(65001); }).substr(0, 48), "Code page 65001 is not one a table file can be w");

  // The language driver bytes new tables get, and what they read as.
  const std::vector<std::pair<int, int>> written = {{437, 0x01}, {850, 0x02}, {1252, 0x03}, {852, 0x64}, {866, 0x65},
                                                    {1250, 0xC8}, {1251, 0xC9}, {1253, 0xCB}, {932, 0x7B}};
  for (const auto& [codePage, driver] : written) {
    EXPECT_EQ(DBFLanguageDriverOfCodePage(codePage), driver) << codePage;
    EXPECT_EQ(DBFCodePageOfLanguageDriver(static_cast<uint8_t>(driver)), codePage) << codePage;
  }
  // Language variants of a code page read in it; none, and bytes unknown here, read as 0 (Windows-1252).
  const std::vector<std::pair<int, int>> read = {{0x26, 866}, {0x57, 1252}, {0x1B, 437}, {0x1F, 852},
                                                 {0x00, 0},   {0xF0, 0},    {0x68, 0}};
  for (const auto& [driver, codePage] : read)
    EXPECT_EQ(DBFCodePageOfLanguageDriver(static_cast<uint8_t>(driver)), codePage) << driver;
}
