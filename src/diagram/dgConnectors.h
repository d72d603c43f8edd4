#pragma once
// The connectors a diagram shows for the connections of the model: a
// relationship's line with the marks of its notation and its captions, and
// the plain line of a sub-category connection. The from end is always the
// parent end.
#include <string_view>

#include "diagram/dgbase.h"

class TDGRelationshipConnector : public TDGConnector {
public:
  explicit TDGRelationshipConnector(TDGPanel* panel);
  void Changed() override;
  void LoadProperties(std::string_view text) override;
};

class TDGSubCategoryConnector : public TDGConnector {
public:
  explicit TDGSubCategoryConnector(TDGPanel* panel);
  void LoadProperties(std::string_view text) override;
};
