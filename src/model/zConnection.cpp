/*
 * Resolves the two ends of a connection through the list at the root of its owner chain, and
 * carries their identifiers through copying and the XML body, in each case after the base class
 * has done its part.
 */
#include "model/zConnection.h"

#include "elements/zXMLUtils.h"
#include "model/zERDUtils.h"
#include "model/zNamedObjectsList.h"
#include "utils/zNumberText.h"

namespace {

TVELNamedObject* FindInRootList(const TVELObject* object, int32_t id) {
  const auto* list = dynamic_cast<const TVELNamedObjectsList*>(GetRootOwner(object));
  return list ? list->FindByID(id) : nullptr;
}

}  // namespace

TVELConnection::TVELConnection(TVELObject* owner) : TVELDatabaseObject(owner) {}

TVELNamedObject* TVELConnection::GetParentObject() const { return FindInRootList(this, ParentObjectID); }

TVELNamedObject* TVELConnection::GetChildObject() const { return FindInRootList(this, ChildObjectID); }

void TVELConnection::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELConnection*>(source);
  // A source of another class leaves both ends as they were, though the base part has been copied
  // by then.
  if (src == nullptr || src == this) return;
  ParentObjectID = src->ParentObjectID;
  ChildObjectID = src->ChildObjectID;
}

std::string TVELConnection::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  AppendValueToXML(out, "PARENTOBJECTID", IntToStr(ParentObjectID));
  AppendValueToXML(out, "CHILDOBJECTID", IntToStr(ChildObjectID));
  return out;
}

bool TVELConnection::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  long long position = 0;
  ParentObjectID = StrToInt(GetValueFromXML("PARENTOBJECTID", position, text, "1"));
  // Back to 0, so that the search for the second end covers the whole text again, wherever the
  // first one left the position.
  position = 0;
  ChildObjectID = StrToInt(GetValueFromXML("CHILDOBJECTID", position, text, "1"));
  return result;
}
