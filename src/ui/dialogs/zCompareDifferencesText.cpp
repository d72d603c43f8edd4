#include "ui/dialogs/zCompareDifferencesText.h"

#include "elements/zXMLUtils.h"
#include "utils/zStringUtils.h"

std::string DifferencesCopyText(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return ReplaceAllIgnoringCase(ReplaceAllIgnoringCase(text, "<BOLD>", ""), "</BOLD>", "");
}

std::string DifferencesTextAfterTitle(std::string_view source, std::string_view destination, std::string_view date) {
  return "<BR><B>Source:</B> " + EscapeXML(source) + "<BR><B>Destination:</B> " + EscapeXML(destination) +
         "<BR><B>Date:</B> " + std::string(date);
}
