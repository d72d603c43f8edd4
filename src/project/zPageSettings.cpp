#include "project/zPageSettings.h"

#include <algorithm>

#include "model/zERDUtils.h"
#include "project/zProject.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"

namespace {

int32_t PaperNumberOr1(const std::string& text) {
  int32_t value = 1;
  if (!TryStrToInt(text, value)) value = 1;
  return value;
}

}  // namespace

TVELPageSettings ReadPageSettings(const TVELSettingsList& preferences) {
  TVELPageSettings settings;
  settings.Landscape = IsLandscape(preferences.GetValue("PAPERORIENTATION"));
  settings.PaperSize = PaperSizeFromName(preferences.GetValue("PAPERSIZE"));
  settings.CustomWidth = std::to_string(std::max(100, PaperNumberOr1(preferences.GetValue("CUSTOMPAPERWIDTH"))));
  settings.CustomHeight = std::to_string(std::max(100, PaperNumberOr1(preferences.GetValue("CUSTOMPAPERHEIGHT"))));
  return settings;
}

void CheckPageSettings(const TVELPageSettings& settings) {
  if (settings.PaperSize != kCustomPaperSize) return;
  if (PaperNumberOr1(settings.CustomWidth) < 100) throw EVELError("Width may not be less than 100.");
  if (PaperNumberOr1(settings.CustomHeight) < 100) throw EVELError("Height may not be less than 100.");
}

void WritePageSettings(TVELProject& project, const TVELPageSettings& settings) {
  CheckPageSettings(settings);
  TVELSettingsList& preferences = project.Diagrams.DisplayPreferences;
  preferences.SetValue("PAPERORIENTATION", OrientationToText(settings.Landscape ? 1 : 0));
  preferences.SetValue("PAPERSIZE", PaperSizeName(settings.PaperSize));
  preferences.SetValue("CUSTOMPAPERWIDTH", settings.CustomWidth);
  preferences.SetValue("CUSTOMPAPERHEIGHT", settings.CustomHeight);
  project.Diagrams.ApplyDisplayPreferences();
}
