#pragma once
// What the cascade delete and the collectors need to know of a connection (a
// relationship or a sub-category connection): the identifiers of the objects
// it joins. The connection class implements it beside its named-object base
// and answers TVELNamedObject::AsConnectionLink with itself, so lists find
// connections without knowing that class.
// The holding list indexes the ends: an implementer keeps them in
// TVELIndexedID fields (of the ParentEnd and ChildEnd kinds).
#include <cstdint>

class TVELConnectionLink {
public:
  virtual int32_t GetParentObjectID() const = 0;
  virtual int32_t GetChildObjectID() const = 0;

protected:
  ~TVELConnectionLink() = default;
};
