#include "model/zTextArea.h"

#include "model/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

std::string Leaf(std::string_view tag, std::string_view text) {
  long long position = 0;
  return GetValueFromXML(tag, position, text, "");
}

}  // namespace

// ---------------------------------------------------------------- TVELTextArea

TVELTextArea::TVELTextArea(TVELObject* owner) : TVELDatabaseObject(owner) {
  ObjectType = TVELObjectType::TextArea;
  MultiDiagram = false;
}

std::string TVELTextArea::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "Text")) return Text;
  return TVELDatabaseObject::GetPropertyValue(name);
}

void TVELTextArea::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "Text"))
    Text = std::string(value);
  else
    TVELDatabaseObject::SetPropertyValue(name, value);
}

void TVELTextArea::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  if (const auto* src = dynamic_cast<const TVELTextArea*>(source); src != nullptr && src != this) Text = src->Text;
}

std::string TVELTextArea::WriteXMLBody() const { return TVELDatabaseObject::WriteXMLBody() + ValueToXML("TEXT", Text); }

bool TVELTextArea::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  Text = Leaf("TEXT", text);
  return result;
}

// ---------------------------------------------------------------- TVELStamp

TVELStamp::TVELStamp(TVELObject* owner) : TVELDatabaseObject(owner) {
  ObjectType = TVELObjectType::Stamp;
  MultiDiagram = false;
}

void TVELStamp::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELStamp*>(source);
  if (src == nullptr || src == this) return;
  ProjectName = src->ProjectName;
  Created = src->Created;
  Modified = src->Modified;
  Author = src->Author;
  Copyright = src->Copyright;
  DBMSName = src->DBMSName;
  Properties = src->Properties;
}

std::string TVELStamp::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  out += ValueToXML("PROPERTIES", JoinStrings(Properties, ";"));
  out += ValueToXML("PROJECTNAME", ProjectName);
  out += ValueToXML("CREATED", Created);
  out += ValueToXML("MODIFIED", Modified);
  out += ValueToXML("AUTHOR", Author);
  out += ValueToXML("COPYRIGHT", Copyright);
  out += ValueToXML("DBMSNAME", DBMSName);
  return out;
}

bool TVELStamp::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  Properties.clear();
  SplitString(Leaf("PROPERTIES", text), Properties, ";");
  ProjectName = Leaf("PROJECTNAME", text);
  Created = Leaf("CREATED", text);
  Modified = Leaf("MODIFIED", text);
  Author = Leaf("AUTHOR", text);
  Copyright = Leaf("COPYRIGHT", text);
  DBMSName = Leaf("DBMSNAME", text);
  return result;
}
