#pragma once
// The project's diagram list as the DIAGRAMS part of a version record.
#include <string>
#include <string_view>

#include "diagram/zDiagrams.h"
#include "project/zVersions.h"

class TVELProjectDiagrams : public TVELVersionDiagrams {
public:
  explicit TVELProjectDiagrams(TVELDiagrams& diagrams) : diagrams_(diagrams) {}
  std::string SaveToText() const override { return diagrams_.SaveToText(); }
  void Clear() override { diagrams_.Clear(); }
  void LoadFromText(std::string_view text) override { diagrams_.LoadFromText(text); }

private:
  TVELDiagrams& diagrams_;
};
