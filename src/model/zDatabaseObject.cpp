#include "model/zDatabaseObject.h"

TVELDatabaseObject::TVELDatabaseObject(TVELObject* owner) : TVELNamedObject(owner) {}

TVELDatabaseSettings* TVELDatabaseObject::GetDatabaseSettings() const { return nullptr; }

TSLDatatypes* TVELDatabaseObject::GetDataTypes() const { return nullptr; }

void TVELDatabaseObject::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELNamedObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELDatabaseObject*>(source);
  if (src == nullptr || src == this) return;
  Schema = src->Schema;
  ObjectType = src->ObjectType;
  GenerationState = src->GenerationState;
  Changed = src->Changed;
  Removed = src->Removed;
  Added = src->Added;
  Moved = src->Moved;
  Shifted = src->Shifted;
  Comment = src->Comment;
  CommentState = src->CommentState;
  Note = src->Note;
  DateModified = src->DateModified;
}
