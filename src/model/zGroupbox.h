#pragma once
// A captioned frame around a region of one diagram.
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"

class TVELGroupbox : public TVELDatabaseObject {
public:
  std::string Caption;

  explicit TVELGroupbox(TVELObject* owner);
  std::string ClassName() const override { return "TVELGroupbox"; }

  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;
};
