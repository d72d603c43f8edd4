#pragma once
// A named number source of the model (the target may call it a generator).
// Attributes number themselves through it when the target numbers columns
// through sequences; the options a target lacks are cleared by its check.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"

class TVELSequence : public TVELDatabaseObject {
public:
  int32_t Increment = 1;
  // A new sequence starts at 0, while one read from a file without SEED starts at 1.
  int32_t Seed = 0;
  std::string MaxValue;
  std::string MinValue;
  std::string Cycle;
  std::string Cache;
  std::string CacheCode;
  std::string Order;
  std::string IntegerType;

  explicit TVELSequence(TVELObject* owner);
  std::string ClassName() const override { return "TVELSequence"; }

  std::string GetPropertyValue(std::string_view name) const override;
  // "Increment" raises the conversion error for a non-number; "Seed" takes 0.
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Reports what the target cannot hold and clears it; never deletes.
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  // Refuses while attributes number themselves through this sequence.
  bool CanDelete() const override;
  std::string WriteXMLBody() const override;
  // A non-numeric INCREMENT or SEED raises the conversion error.
  bool ReadXMLBody(std::string_view text) override;
};
