/*
 * Pins down how the editor's options and highlight styles pass between their stored key=value text
 * and the values the editor uses. Completed loads a stored text into a settings list, lets
 * CompleteEditorOptions fill it from a look, and returns the list as text. ReadEditorOptions goes
 * the other way, and CompleteSyntaxStyles does both at once for the styles. The find text and back
 * indent tests call plain functions, so nothing here opens a window.
 */
#include <gtest/gtest.h>

#include "elements/zSettingsList.h"
#include "ui/editors/zEditorSettings.h"

namespace {

std::string Completed(const std::string& stored, const TVELEditorLook& look = {}) {
  TVELSettingsList options;
  options.AddText(stored);
  CompleteEditorOptions(options, look);
  return options.GetAsText();
}

TEST(EditorSettings, EmptyOptionsTakeTheLookInKeyOrder) {
  TVELEditorLook look;
  look.Font = {"Courier New", 9, 0, fpDefault, clWindowText};
  EXPECT_EQ(Completed("", look),
            "BKColor=clWindow;AutoIndent=1;BackIndent=1;WordWrap=1;LeftMargin=8;RightMargin=8;TabStops=4;"
            "Editorfont=Courier New,9,,0,clWindowText,0;EndOfTextIndicatorColor=clRed;EndOfTextIndicatorWidth=1");
}

TEST(EditorSettings, CompletionRefillsOnlyValuesThatCannotBeApplied) {
  struct Case {
    const char* Stored;
    const char* Key;
    const char* Expected;
  } cases[] = {
      {"TabStops=", "TabStops", "4"},
      {"LeftMargin=x", "LeftMargin", "x"},  // numbers have a fallback: kept
      {"BKColor=nonsense", "BKColor", "clWindow"},
      {"BKColor=$00FF0000", "BKColor", "$00FF0000"},
      {"bkcolor=clRed", "BKColor", "clRed"},  // keys ignore case
      {"EndOfTextIndicatorColor=12x", "EndOfTextIndicatorColor", "clRed"},
      {"Editorfont=Arial,10,,0,12x,0", "Editorfont", "Courier New,10,,0,clWindowText,0"},
      {"WordWrap=0", "WordWrap", "0"},
  };
  for (const Case& c : cases) {
    TVELSettingsList options;
    options.AddText(c.Stored);
    CompleteEditorOptions(options, TVELEditorLook{});
    // One bad part costs the whole value: Arial,10 with the colour 12x comes back as the complete
    // default font, not as Arial with a default colour.
    EXPECT_EQ(options.GetValue(c.Key), c.Expected) << c.Stored;
    // The one stored key plus nine filled in make ten; bkcolor counts as BKColor, so it adds no
    // eleventh.
    EXPECT_EQ(options.Count(), 10) << c.Stored;
  }
}

TEST(EditorSettings, ReadingFallsBackForNumbersThatAreNone) {
  TVELSettingsList options;
  options.AddText("BKColor=$00FF0000;AutoIndent=yes;BackIndent=0;WordWrap=0;LeftMargin=x;RightMargin=;"
                  "TabStops=four;Editorfont=Arial,12,B,0,clBlack,0;EndOfTextIndicatorColor=clLime;"
                  "EndOfTextIndicatorWidth=-");
  const TVELEditorLook look = ReadEditorOptions(options, TVELEditorLook{});
  // The hex digits run blue, green, red, so $00FF0000 is blue.
  EXPECT_EQ(look.Background, clBlue);
  EXPECT_TRUE(look.AutoIndent);
  EXPECT_FALSE(look.BackIndent);
  EXPECT_FALSE(look.WordWrap);
  // An unreadable margin reads as 0, not as the look's own 8, while TabStops falls back to 4 and
  // the indicator width to 1.
  EXPECT_EQ(look.LeftMargin, 0);
  EXPECT_EQ(look.RightMargin, 0);
  EXPECT_EQ(look.TabStops, 4);
  EXPECT_EQ(look.Font, (TFont{"Arial", 12, fsBold, fpDefault, clBlack}));
  EXPECT_EQ(look.EndOfTextColor, clLime);
  EXPECT_EQ(look.EndOfTextWidth, 1);
}

TEST(EditorSettings, StylesKeepTheirTextFormAndRefillWhatDoesNotRead) {
  TVELHighlightStyles looks = DefaultHighlightStyles();
  TVELSettingsList styles;
  CompleteSyntaxStyles(styles, looks);
  EXPECT_EQ(styles.GetAsText(),
            "Comments=clBlue+$FFFFFFFF+0+1+0;Keywords=$FFFFFFFF+$FFFFFFFF+1+0+0;Numbers=clRed+$FFFFFFFF+0+0+0;"
            "Strings=clBlack+clSilver+0+0+0;Operators=clRed+$FFFFFFFF+1+0+0");

  styles.Clear();
  // Strings has two of the five parts and Keywords an unreadable colour, so both are replaced
  // whole, while Comments reads and is carried into looks.
  styles.AddText("Numbers=   ;Strings=clRed+clBlue;Comments=clGreen+clYellow+1+0+1;Keywords=bad+clRed+1+1+1");
  looks = DefaultHighlightStyles();
  CompleteSyntaxStyles(styles, looks);
  EXPECT_EQ(styles.GetValue("Numbers"), "clRed+$FFFFFFFF+0+0+0");
  EXPECT_EQ(styles.GetValue("Strings"), "clBlack+clSilver+0+0+0");
  EXPECT_EQ(styles.GetValue("Keywords"), "$FFFFFFFF+$FFFFFFFF+1+0+0");
  EXPECT_EQ(looks[static_cast<int>(TVELSyntaxElement::Comments)],
            (TVELHighlightStyle{clGreen, clYellow, true, false, true}));
  EXPECT_EQ(styles.GetValue("Operators"), "clRed+$FFFFFFFF+1+0+0");
}

TEST(EditorSettings, FindTextFromTheSelection) {
  const std::string of63(63, 'x');
  const std::string of64(64, 'x');
  // 63 characters of two bytes each are still fewer than 64 characters.
  std::string wide63;
  for (int i = 0; i < 63; ++i) wide63 += "\xC3\xA4";
  // The limit counts characters: 63 pass, 64 fall back to the previous text.
  EXPECT_EQ(ChooseFindText(true, of63, "word", "old"), of63);
  EXPECT_EQ(ChooseFindText(true, of64, "word", "old"), "old");
  EXPECT_EQ(ChooseFindText(true, wide63, "word", "old"), wide63);
  EXPECT_EQ(ChooseFindText(false, "", "word", "old"), "word");
}

TEST(EditorSettings, BackIndentStops) {
  struct Case {
    std::vector<int32_t> Above;
    int32_t Column;
    int32_t Expected;
  } cases[] = {
      {{4, 2, 0}, 6, 4},  // the nearest line indented less
      {{6, 2}, 6, 2},     // a line indented as much is passed over
      {{8}, 6, 2},        // none less: one tab width back
      {{}, 3, 0},         // never below the margin
  };
  // The first smaller indent wins, so {4, 2, 0} gives 4. With none, 6 - 4 gives 2, and 3 - 4 is
  // raised to 0.
  for (const Case& c : cases) EXPECT_EQ(BackIndentStop(c.Above, c.Column, 4), c.Expected) << c.Column;
}

}  // namespace
