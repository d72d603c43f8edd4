#pragma once
// The named object that belongs to a database model: entities, attributes,
// indexes, constraints, relationships, domains, sequences, code objects, data
// types ... It adds the object's kind, schema, comment and note, the marks that
// one generation run or one comparison leaves on it, and the way to the target
// of the model that holds it.
#include <cstdint>
#include <string>

#include "model/zNamedObject.h"
#include "model/zObjectTypes.h"

class TVELDatabaseSettings;
class TSLDatatypes;

class TVELDatabaseObject : public TVELNamedObject {
public:
  // Every model class's constructor sets its own kind.
  TVELObjectType ObjectType = TVELObjectType::None;
  std::string Schema;
  std::string Comment;
  // 0 untouched, 1 dropped, 2 emitted within the current generation run, so
  // that a comment is handled once; cleared before every run, never saved.
  uint8_t CommentState = 0;
  std::string Note;
  // 0 untouched, 1 dropped, 2 created within the current generation run, so
  // that nothing is written twice; cleared before every run, never saved.
  uint8_t GenerationState = 0;
  // Comparison marks, cleared before every comparison and never saved.
  bool Changed = false;
  bool Removed = false;
  bool Added = false;
  bool Moved = false;
  bool Shifted = false;
  // Read and written back as it stands; nothing here sets it.
  std::string DateModified;

  explicit TVELDatabaseObject(TVELObject* owner);
  std::string ClassName() const override { return "TVELDatabaseObject"; }

  // The target definition and data-type list of the model container at the end
  // of the owner chain; none for an object outside a model. Package items and
  // package data types answer their package's instead.
  virtual TVELDatabaseSettings* GetDatabaseSettings() const;
  virtual TSLDatatypes* GetDataTypes() const;

  void AssignFrom(const TVELObject* source, bool copyShapes) override;
};
