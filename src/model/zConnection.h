#pragma once
// The base of the objects that join two top-level objects of the model by
// their identifiers: relationships and sub-category connections. It holds no
// pointers to its ends; they are looked up in the model at each use.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/zConnectionLink.h"
#include "model/zDatabaseObject.h"

class TVELConnection : public TVELDatabaseObject, public TVELConnectionLink {
public:
  TVELIndexedID ParentObjectID{this, TVELIndexedField::ParentEnd, -1};  // -1 none
  TVELIndexedID ChildObjectID{this, TVELIndexedField::ChildEnd, -1};

  // The object type stays None: only the subclasses have a kind.
  explicit TVELConnection(TVELObject* owner);
  std::string ClassName() const override { return "TVELConnection"; }

  const TVELConnectionLink* AsConnectionLink() const override { return this; }
  int32_t GetParentObjectID() const override { return ParentObjectID; }
  int32_t GetChildObjectID() const override { return ChildObjectID; }
  void SetParentObjectID(int32_t id) { ParentObjectID = id; }
  void SetChildObjectID(int32_t id) { ChildObjectID = id; }

  // The object of that identifier in the root list of the owner chain; none
  // outside a model or when the model holds no such object.
  virtual TVELNamedObject* GetParentObject() const;
  virtual TVELNamedObject* GetChildObject() const;

  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Writes the identifiers it holds, whether or not their objects exist.
  std::string WriteXMLBody() const override;
  // Older files may lack an end: such an end reads 1. A non-numeric end raises
  // the conversion error.
  bool ReadXMLBody(std::string_view text) override;
};
