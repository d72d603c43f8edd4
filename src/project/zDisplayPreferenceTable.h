#pragma once
// The display preferences as the preferences dialog edits them: one row per
// stored key with the control that shows it and the form its text takes, so
// that loading, writing and their tests walk one table. Also the step that
// lets shapes still wearing an old default colour follow the new one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zGraphicUtils.h"

class TVELDiagrams;
class TVELSettingsList;

enum class TVELPreferenceForm : uint8_t {
  Font,     // the FontToText form
  Colour,   // the colour value as a decimal number
  Boolean,  // "1" or "0"
  Index,    // the item index of a list (widths, styles, positions)
  Text,
};

struct TVELPreferenceRow {
  const char* Key;
  const char* Control;
  TVELPreferenceForm Form;
};

const std::vector<TVELPreferenceRow>& DisplayPreferenceTable();
const TVELPreferenceRow* FindPreferenceRow(std::string_view key);

// The key's value as the dialog shows it. A number form whose stored text is
// not a whole number reads as the key's default (what a fresh preference list
// holds): a bad value in a project file must not lock the user out of the one
// window that can set it, and writing the shown value repairs the file.
std::string PreferenceValueForDialog(const TVELSettingsList& preferences, const TVELPreferenceRow& row);
int32_t PreferenceNumberForDialog(const TVELSettingsList& preferences, const TVELPreferenceRow& row);

// The default colours that shapes carry until someone colours them by hand.
struct TVELDefaultColours {
  TColor EntityLine = 0, EntityFill = 0;
  TColor ConnectorLine = 0;
  TColor TextAreaLine = 0, TextAreaFill = 0;
  TColor GroupBoxLine = 0, GroupBoxFill = 0;
  TColor StampLine = 0, StampFill = 0;
};
TVELDefaultColours DefaultColoursOf(const TVELSettingsList& preferences);

// Every shape of every diagram whose colour still equals an old default takes
// the new one; transparent text areas and group boxes keep their fill. Each
// shape touched recomputes its content.
void RecolourDefaultShapes(TVELDiagrams& diagrams, const TVELDefaultColours& before,
                           const TVELDefaultColours& after);
