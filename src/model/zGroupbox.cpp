#include "model/zGroupbox.h"

#include "elements/zXMLUtils.h"

TVELGroupbox::TVELGroupbox(TVELObject* owner) : TVELDatabaseObject(owner) {
  ObjectType = TVELObjectType::Groupbox;
  MultiDiagram = false;
}

void TVELGroupbox::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  if (const auto* src = dynamic_cast<const TVELGroupbox*>(source); src != nullptr && src != this)
    Caption = src->Caption;
}

std::string TVELGroupbox::WriteXMLBody() const {
  return TVELDatabaseObject::WriteXMLBody() + ValueToXML("OBJECTCAPTION", Caption);
}

bool TVELGroupbox::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  long long position = 0;
  Caption = GetValueFromXML("OBJECTCAPTION", position, text, "");
  return result;
}
