#pragma once
// A named, reusable column type of the model: a data type with an optional
// check expression, default value and collation. Attributes linked to a domain
// take its type, check and default over.
#include <memory>
#include <string>
#include <string_view>

#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zDatabaseObject.h"

class TVELDomain : public TVELDatabaseObject {
public:
  std::unique_ptr<TVELDataType> DataType;
  // Their values are the check expression and the default value.
  std::unique_ptr<TVELConstraint> CheckCon;
  std::unique_ptr<TVELConstraint> DefaultCon;
  std::string Collate;

  explicit TVELDomain(TVELObject* owner);
  std::string ClassName() const override { return "TVELDomain"; }

  // The setters store the text as given and fire no event.
  std::string GetDefaultValue() const { return DefaultCon->Value; }
  void SetDefaultValue(std::string_view value) { DefaultCon->Value = std::string(value); }
  std::string GetCheckConstraint() const { return CheckCon->Value; }
  void SetCheckConstraint(std::string_view value) { CheckCon->Value = std::string(value); }
  // The target creates the domain's type as a type rather than a domain.
  bool IsCreatedAsType() const;
  // The data type's names are answered when the domain's own give nothing.
  std::string GetPropertyValue(std::string_view name) const override;
  // Every name also reaches the data type, which ignores those it lacks.
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Does not run the inherited check.
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  // Refuses while any attribute of the model uses the domain.
  bool CanDelete() const override;
  std::string WriteXMLBody() const override;
  // The result is the data type's.
  bool ReadXMLBody(std::string_view text) override;
};
