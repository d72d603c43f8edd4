#include "ui/dialogs/zDCREditing.h"

#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

bool WholeNumber(std::string_view text, int32_t& value) { return TryStrToInt(TrimView(text), value); }

// The fields are written joined by ";", one rule a line: either would shift
// the rule's fields on the next read.
bool BreaksRuleLine(std::string_view text) { return text.find_first_of(";\r\n") != std::string_view::npos; }

}  // namespace

TDCRRuleObject::TDCRRuleObject(TDCRLine rule) : TVELNamedObject(nullptr), Rule(std::move(rule)) {}

std::string TDCRRuleObject::GetPropertyValue(std::string_view name) const { return Rule.GetPropertyValue(name); }

void TDCRRuleObject::SetPropertyValue(std::string_view name, std::string_view value) {
  Rule.SetPropertyValue(name, value);
}

TVELPropertyState TDCRRuleObject::GetPropertyState(std::string_view name) const {
  return Rule.GetPropertyState(name);
}

std::vector<std::string> DCRRowCaptions(std::string_view sourceName, std::string_view destinationName) {
  return {std::string(sourceName) + " data type",      "Length range from", "Length range to",
          std::string(destinationName) + " data type", "Length conversion", "Precision conversion"};
}

namespace {

// The first refusal of one rule, empty when it passes; next is the rule after
// it in sorted order, none for the last.
std::string DCRRuleRefusal(const TDCRLine& rule, const TDCRLine* next, const std::vector<std::string>& captions) {
  if (next != nullptr && next->SourceDataType == rule.SourceDataType &&
      next->SourceLengthRangeFrom == rule.SourceLengthRangeFrom && next->SourceLengthRangeTo == rule.SourceLengthRangeTo)
    return "Duplicate source data type part found.";
  if (rule.SourceDataType.empty()) return "\"Source data type\" must be specified.";
  if (rule.DestinationDataType.empty()) return "\"Destination data type\" must be specified.";
  int32_t lower = 0, upper = 0;
  const bool lowerNumber = WholeNumber(rule.SourceLengthRangeFrom, lower);
  const bool upperNumber = WholeNumber(rule.SourceLengthRangeTo, upper);
  if (lowerNumber && upperNumber && upper < lower)
    return "\"Length range from\" may not be larger than \"Length range to\".";
  if (!IsBlankText(rule.SourceLengthRangeFrom) && !lowerNumber && !IsBlankText(rule.SourceLengthRangeTo))
    return "\"Length range from\" filled with non-numeric, then \"Length range to\" must be blank.";
  const std::string* fields[] = {&rule.SourceDataType,          &rule.SourceLengthRangeFrom,
                                 &rule.SourceLengthRangeTo,     &rule.DestinationDataType,
                                 &rule.DestinationLengthConversion, &rule.DestinationPrecisionConversion};
  for (std::size_t f = 0; f < 6; ++f)
    if (BreaksRuleLine(*fields[f])) return "\"" + captions[f] + "\" may not contain \";\" or a line break.";
  return {};
}

}  // namespace

int CheckDCRRules(const std::vector<const TDCRLine*>& rules, std::string_view sourceName,
                  std::string_view destinationName, std::string& message) {
  const std::vector<std::string> captions = DCRRowCaptions(sourceName, destinationName);
  message.clear();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    message = DCRRuleRefusal(*rules[i], i + 1 < rules.size() ? rules[i + 1] : nullptr, captions);
    if (!message.empty()) return static_cast<int>(i);
  }
  return -1;
}
