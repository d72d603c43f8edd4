#pragma once
// What the conversion rules window decides without a widget: a rule dressed
// as a named object for the grid and the property panel, and the checks the
// sorted rules pass before the file is written.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zNamedObject.h"
#include "targets/zDCR.h"

// The grid and the panel read and write rows by property name; the rule
// itself stays the targets' plain object.
class TDCRRuleObject : public TVELNamedObject {
public:
  explicit TDCRRuleObject(TDCRLine rule);
  TDCRLine Rule;

  std::string ClassName() const override { return "TDCRRuleObject"; }
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
};

// The captions of the panel's six rows, in row order; the two type rows are
// "<target name> data type".
std::vector<std::string> DCRRowCaptions(std::string_view sourceName, std::string_view destinationName);

// The index of the first rule (in the order given, which the caller has
// sorted) that fails, with its message; -1 when every rule passes.
int CheckDCRRules(const std::vector<const TDCRLine*>& rules, std::string_view sourceName,
                  std::string_view destinationName, std::string& message);
