/*
 * Copies, saves and loads the notes and title blocks of diagrams. Each override runs the base
 * class's version first and then handles its own fields, so the shared part comes first in the XML
 * body. A field that is to survive both a copy and a save must be handled in AssignFrom,
 * WriteXMLBody and ReadXMLBody alike, under the same tag in the last two.
 */
#include "model/zTextArea.h"

#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

// ---------------------------------------------------------------- TVELTextArea

TVELTextArea::TVELTextArea(TVELObject* owner) : TVELDatabaseObject(owner) {
  ObjectType = TVELObjectType::TextArea;
  MultiDiagram = false;
}

std::string TVELTextArea::GetPropertyValue(std::string_view name) const {
  // The name is matched without regard to case; any other name falls through to the base class.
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
  // The cast gives null for a null source or one of another type, and Text then stays as it was.
  if (const auto* src = dynamic_cast<const TVELTextArea*>(source); src != nullptr && src != this) Text = src->Text;
}

std::string TVELTextArea::WriteXMLBody() const { return TVELDatabaseObject::WriteXMLBody() + ValueToXML("TEXT", Text); }

bool TVELTextArea::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  // Text is replaced even when the base class's read returned false; the result tells of that read
  // alone.
  Text = ReadLeafFromXML("TEXT", text);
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
  // The list is saved as one value, so two names "A" and "B" become "A;B". The separator must stay
  // the one ReadXMLBody splits at, and the order is kept because it is the display order.
  AppendValueToXML(out, "PROPERTIES", JoinStrings(Properties, ";"));
  AppendValueToXML(out, "PROJECTNAME", ProjectName);
  AppendValueToXML(out, "CREATED", Created);
  AppendValueToXML(out, "MODIFIED", Modified);
  AppendValueToXML(out, "AUTHOR", Author);
  AppendValueToXML(out, "COPYRIGHT", Copyright);
  AppendValueToXML(out, "DBMSNAME", DBMSName);
  return out;
}

bool TVELStamp::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  // Emptied first so that no name held before the load can stay among those read.
  Properties.clear();
  SplitString(ReadLeafFromXML("PROPERTIES", text), Properties, ";");
  ProjectName = ReadLeafFromXML("PROJECTNAME", text);
  Created = ReadLeafFromXML("CREATED", text);
  Modified = ReadLeafFromXML("MODIFIED", text);
  Author = ReadLeafFromXML("AUTHOR", text);
  Copyright = ReadLeafFromXML("COPYRIGHT", text);
  DBMSName = ReadLeafFromXML("DBMSNAME", text);
  return result;
}
