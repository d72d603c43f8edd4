#include "reports/zReportFileNames.h"

#include "elements/zSettingsList.h"
#include "reports/zReportGeneratorConst.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

using namespace ReportKeys;

bool IsReportFileNameKey(std::string_view key) {
  return SameText(key, CSSFILENAMETOUSE) || SameText(key, ERFILEDIAGRAM) ||
         (key.size() > 4 && SameText(key.substr(0, 4), "FILE"));
}

bool IsBareReportFileName(std::string_view name) {
  if (name == "." || name == "..") return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

void CheckReportFileNames(const TVELSettingsList& documentSettings) {
  for (int i = 0; i < documentSettings.Count(); ++i) {
    const std::string key = documentSettings.GetName(i);
    if (!IsReportFileNameKey(key)) continue;
    const std::string& value = documentSettings.Values()[static_cast<std::size_t>(i)];
    if (!IsBareReportFileName(value))
      throw EVELError(Fmt("The report template is refused: \"%s\" names \"%s\", which is not a bare file name in "
                          "the output folder.",
                          key, value));
  }
}

void CutReportStyleValues(TVELSettingsList& documentSettings) {
  for (int i = 0; i < documentSettings.Count(); ++i) {
    const std::string key = documentSettings.GetName(i);
    if (key.size() < 3 || !SameText(std::string_view(key).substr(0, 3), "CSS")) continue;
    const std::string& value = documentSettings.Values()[static_cast<std::size_t>(i)];
    const std::size_t end = value.find_first_of("\r\n");
    if (end != std::string::npos) documentSettings.SetValue(key, value.substr(0, end));
  }
}
