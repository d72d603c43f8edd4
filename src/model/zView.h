#pragma once
// A view of the model: a code object holding the view's whole create
// statement, and the layout the generation option for views applies to it.
#include <memory>
#include <string>
#include <string_view>

#include "elements/zIntegersList.h"
#include "model/zDatabaseObject.h"

class TVELView : public TVELCodeObject {
public:
  // Kept empty: nothing fills or stores it yet.
  std::unique_ptr<TIntegersList> Items = std::make_unique<TIntegersList>();

  explicit TVELView(TVELObject* owner);
  std::string ClassName() const override { return "TVELView"; }

  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  bool Check(bool fix, const TVELMessageEvent& callback) override;
};

// Lays out SQL code one clause per line: comments dropped, a new line before
// each comma and each main clause keyword, and lines over 80 characters split
// before AND and OR. String literals and quoted names come back as written.
std::string FormatSQLText(std::string_view text);
