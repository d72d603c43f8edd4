#pragma once
// Notes and title blocks of diagrams. They belong to the diagrams they are
// drawn on, so neither is put on the main diagram as a matter of course, and
// the script generator never emits them.
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"

class TVELTextArea : public TVELDatabaseObject {
public:
  std::string Text;

  explicit TVELTextArea(TVELObject* owner);
  std::string ClassName() const override { return "TVELTextArea"; }

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  std::string WriteXMLBody() const override;
  // Like every element value, the text loses line breaks at its ends.
  bool ReadXMLBody(std::string_view text) override;
};

// The project's data shown in a block; the project fills the texts whenever
// its common settings change.
class TVELStamp : public TVELDatabaseObject {
public:
  std::string ProjectName;
  std::string Created;
  std::string Modified;
  std::string Author;
  std::string Copyright;
  std::string DBMSName;
  // The names of the items shown, in display order.
  TStringList Properties;

  explicit TVELStamp(TVELObject* owner);
  std::string ClassName() const override { return "TVELStamp"; }

  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;
};
