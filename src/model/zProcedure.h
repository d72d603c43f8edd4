#pragma once
// Procedures and rules: top-level code objects whose code is the user's own
// SQL. A rule also carries one of the target's rule types.
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"

class TVELProcedure : public TVELCodeObject {
public:
  explicit TVELProcedure(TVELObject* owner);
  std::string ClassName() const override { return "TVELProcedure"; }

  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  bool Check(bool fix, const TVELMessageEvent& callback) override;
};

class TVELRule : public TVELCodeObject {
public:
  // The first of the target's rule types when the object is made; empty
  // when the target lists none.
  std::string RuleType;

  explicit TVELRule(TVELObject* owner);
  std::string ClassName() const override { return "TVELRule"; }

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;
};
