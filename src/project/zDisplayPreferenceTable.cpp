/*
 * Ties each stored display preference to its dialog control and reads it in a form the dialog can
 * show. Number forms pass through one strict parser and fall back to the key's default, then to
 * zero. The same reading yields a set of default colours; two such sets, taken before and after an
 * edit, let RecolourDefaultShapes move shapes from the old defaults to the new ones.
 */
#include "project/zDisplayPreferenceTable.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>

#include "diagram/dgConnectors.h"
#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "utils/zCaseFold.h"

namespace {

using F = TVELPreferenceForm;

// Accepts a decimal number with blanks around it and a plus sign in front: " +12 " gives 12, while
// "", "12px" and "3000000000" give nothing.
std::optional<int32_t> WholeNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars does not take a leading plus sign, so it is stepped over here.
  auto [ptr, ec] = std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), end, value);
  // Parsing must reach the end of the text, which rejects trailing characters. The range is tested
  // on the 64-bit value, so the cast below loses nothing.
  if (ec != std::errc() || ptr != end || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Empty when the defaults do not hold the key; the caller has to cope with that.
std::string DefaultOf(std::string_view key) {
  for (const auto& [k, v] : TVELDisplayPreferences::Defaults())
    if (SameText(k, key)) return v;
  return {};
}

TColor ColourOf(const TVELSettingsList& preferences, const char* key) {
  const TVELPreferenceRow* row = FindPreferenceRow(key);
  return row != nullptr ? static_cast<TColor>(PreferenceNumberForDialog(preferences, *row)) : 0;
}

// Changes nothing when the default itself stayed the same, so unchanged preferences mark no shape
// as touched. The flag is only ever set, never cleared, which lets the fill and the line of a
// shape share it.
void Follow(TColor& colour, TColor before, TColor after, bool& touched) {
  if (colour == before && before != after) {
    colour = after;
    touched = true;
  }
}

}  // namespace

const std::vector<TVELPreferenceRow>& DisplayPreferenceTable() {
  // Built once and kept for the program's life, so the row pointers handed out by
  // FindPreferenceRow stay valid.
  static const std::vector<TVELPreferenceRow> table = {
      {"EntNameFont", "eEntNameFont", F::Font},
      {"EntAttrFont", "eAttrFont", F::Font},
      {"EntPKFont", "ePKFont", F::Font},
      {"EntFKFont", "eFKFont", F::Font},
      {"DefEntLineColor", "eEntLineColor", F::Colour},
      {"DefEntColor", "eEntColor", F::Colour},
      {"IndicatorPosition", "rgIndicatorPos", F::Index},
      {"UseIndicatorLine", "chIndicatorLine", F::Boolean},
      {"PKIndicator", "ePKIndicator", F::Text},
      {"FKIndicator", "eFKIndicator", F::Text},
      {"PFIndicator", "ePFIndicator", F::Text},
      {"IndicatorBitmaps", "rgIndicatorStyle", F::Index},
      {"ViewNameFont", "eViewNameFont", F::Font},
      {"ViewCodeFont", "eViewCodeFont", F::Font},
      {"DefViewLineColor", "eViewLineColor", F::Colour},
      {"DefViewColor", "eViewColor", F::Colour},
      {"TextAreaFont", "eTextAreaFont", F::Font},
      {"DefTextAreaLineColor", "eTextAreaLineColor", F::Colour},
      {"DefTextAreaColor", "eTextAreaColor", F::Colour},
      {"DefTextAreaLineWidth", "cbTextAreaLineWidth", F::Index},
      {"DefTextAreaLineStyle", "cbTextAreaLineStyle", F::Index},
      {"DefTextAreaTransparent", "chTextAreaTransparent", F::Boolean},
      {"StampFont", "eStampFont", F::Font},
      {"DefStampLineColor", "eStampLineColor", F::Colour},
      {"DefStampColor", "eStampColor", F::Colour},
      {"DefStampLineWidth", "cbStampLineWidth", F::Index},
      {"DefStampLineStyle", "cbStampLineStyle", F::Index},
      {"DefStampTransparent", "chStampTransparent", F::Boolean},
      {"CaptionFont", "eCaptionFont", F::Font},
      {"DefConLineColor", "eConLineColor", F::Colour},
      {"DefSubCatLineColor", "eSubCatLineColor", F::Colour},
      {"GroupBoxFont", "eGroupBoxFont", F::Font},
      {"DefGroupBoxLineColor", "eGroupBoxLineColor", F::Colour},
      {"DefGroupBoxColor", "eGroupBoxColor", F::Colour},
      {"DefGroupBoxLineWidth", "cbGroupBoxLineWidth", F::Index},
      {"DefGroupBoxLineStyle", "cbGroupboxLineStyle", F::Index},
      {"UseGradient", "cbUseGradient", F::Boolean},
  };
  return table;
}

const TVELPreferenceRow* FindPreferenceRow(std::string_view key) {
  for (const TVELPreferenceRow& row : DisplayPreferenceTable())
    if (SameText(row.Key, key)) return &row;
  return nullptr;
}

std::string PreferenceValueForDialog(const TVELSettingsList& preferences, const TVELPreferenceRow& row) {
  std::string value = preferences.GetValue(row.Key);
  // Fonts, booleans and texts are returned as stored, even when empty; only colours and indexes
  // are checked.
  if ((row.Form == F::Colour || row.Form == F::Index) && !WholeNumber(value)) {
    value = DefaultOf(row.Key);
    // The default may be missing or no number either. With "0" as the last resort, a colour or
    // index row always yields a number.
    if (!WholeNumber(value)) value = "0";
  }
  return value;
}

int32_t PreferenceNumberForDialog(const TVELSettingsList& preferences, const TVELPreferenceRow& row) {
  // The fallback to 0 matters for the forms that are not checked above, such as a font row, whose
  // text need not be a number.
  return WholeNumber(PreferenceValueForDialog(preferences, row)).value_or(0);
}

// Call it once with the old preferences and once with the new ones; the pair is what
// RecolourDefaultShapes compares.
TVELDefaultColours DefaultColoursOf(const TVELSettingsList& preferences) {
  TVELDefaultColours c;
  c.EntityLine = ColourOf(preferences, "DefEntLineColor");
  c.EntityFill = ColourOf(preferences, "DefEntColor");
  c.ConnectorLine = ColourOf(preferences, "DefConLineColor");
  c.TextAreaLine = ColourOf(preferences, "DefTextAreaLineColor");
  c.TextAreaFill = ColourOf(preferences, "DefTextAreaColor");
  c.GroupBoxLine = ColourOf(preferences, "DefGroupBoxLineColor");
  c.GroupBoxFill = ColourOf(preferences, "DefGroupBoxColor");
  c.StampLine = ColourOf(preferences, "DefStampLineColor");
  c.StampFill = ColourOf(preferences, "DefStampColor");
  return c;
}

// Shapes are matched by colour value alone. With a default going from 255 to 128, a line of 255
// becomes 128 and a line of 7 stays. A colour picked by hand that equals the old default follows
// too, since nothing tells the two apart.
void RecolourDefaultShapes(TVELDiagrams& diagrams, const TVELDefaultColours& before,
                           const TVELDefaultColours& after) {
  for (int i = 0; i < diagrams.Count(); ++i) {
    TVELDiagram* diagram = diagrams.Get(i);
    for (TDGControl* control : diagram->Controls()) {
      bool touched = false;
      // Consulted for text areas and group boxes only; their outline follows the default even when
      // the fill is clear.
      const bool transparent = control->Brush.Style == bsClear;
      if (dynamic_cast<TDGEntityControl*>(control) != nullptr) {
        Follow(control->Brush.Color, before.EntityFill, after.EntityFill, touched);
        Follow(control->Pen.Color, before.EntityLine, after.EntityLine, touched);
      } else if (dynamic_cast<TDGTextAreaControl*>(control) != nullptr) {
        if (!transparent) Follow(control->Brush.Color, before.TextAreaFill, after.TextAreaFill, touched);
        Follow(control->Pen.Color, before.TextAreaLine, after.TextAreaLine, touched);
      } else if (dynamic_cast<TDGGroupBoxControl*>(control) != nullptr) {
        if (!transparent) Follow(control->Brush.Color, before.GroupBoxFill, after.GroupBoxFill, touched);
        Follow(control->Pen.Color, before.GroupBoxLine, after.GroupBoxLine, touched);
      } else if (dynamic_cast<TDGStampControl*>(control) != nullptr) {
        Follow(control->Brush.Color, before.StampFill, after.StampFill, touched);
        Follow(control->Pen.Color, before.StampLine, after.StampLine, touched);
      }
      // Called once after both colours are settled, so a shape whose fill and line both changed
      // recomputes once.
      if (touched) control->Changed();
    }
    for (TDGConnector* connector : diagram->Connectors()) {
      bool touched = false;
      // Connectors have no fill here, and all of them are compared with the one connector line
      // colour.
      Follow(connector->Pen.Color, before.ConnectorLine, after.ConnectorLine, touched);
      if (touched) connector->Changed();
    }
  }
}
