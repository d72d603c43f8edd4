#pragma once
// Models on the fixture targets: the data-folder resolver points at
// tests/fixtures while the scope lives, and messages of checks are collected.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zNamedObject.h"
#include "model/zRelationship.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zTestPaths.h"

// Scopes nest: each gives back the data root it found.
class TFixtureTargetsScope {
public:
  TFixtureTargetsScope() : previous_(AppContext().DataRootOverride()) {
    AppContext().SetDataRootOverride(FixturesDir() + "/");
  }
  ~TFixtureTargetsScope() { AppContext().SetDataRootOverride(previous_); }
  TFixtureTargetsScope(const TFixtureTargetsScope&) = delete;
  TFixtureTargetsScope& operator=(const TFixtureTargetsScope&) = delete;

private:
  std::filesystem::path previous_;
};

// A model container on one of the fixture targets ("full", "poor", ...).
inline std::unique_ptr<TVELDataDictionary> NewModel(const std::string& target) {
  TFixtureTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  return model;
}

// A top-level object of the kind and name in the model, numbered like a new
// one; kinds that live in a schema get the schema.
template <class T>
T* AddTopObject(TVELDataDictionary& model, const std::string& name, const std::string& schema = "") {
  auto object = std::make_unique<T>(&model);
  object->Name = name;
  if constexpr (requires { object->Schema; }) object->Schema = schema;
  object->ID = model.NewID();
  return model.Add(std::move(object));
}

// An entity of the name in the model, numbered like a new top-level object.
inline TVELEntity* AddNamedEntity(TVELDataDictionary& model, const std::string& name) {
  return AddTopObject<TVELEntity>(model, name);
}

// A relationship from parent to child, numbered like a new top-level object;
// without a type it keeps the one a new relationship has.
inline TVELRelationship* AddRelationshipBetween(TVELDataDictionary& model, const TVELNamedObject* parent,
                                                const TVELNamedObject* child,
                                                std::optional<TVELRelationshipType> type = std::nullopt,
                                                const std::string& name = "") {
  auto rel = std::make_unique<TVELRelationship>(&model);
  rel->ID = model.NewID();
  rel->Name = name;
  rel->ParentObjectID = parent->ID;
  rel->ChildObjectID = child->ID;
  if (type) rel->RelationshipType = *type;
  return model.Add(std::move(rel));
}

// An attribute of the name and data type appended to the entity, without a name template.
inline TVELAttribute* AddTypedAttribute(TVELEntity& entity, const std::string& name, const std::string& type) {
  TVELAttribute* a = entity.AddChild<TVELAttribute>(false);
  a->Name = name;
  a->DataType->SetPropertyValue("DataType", type);
  return a;
}

// An attribute appended the way the editor adds one: the name template on,
// then the name set through SetName.
inline TVELAttribute* Attr(TVELEntity* entity, const std::string& name, const std::string& type = "INTEGER") {
  auto* a = entity->AddChild<TVELAttribute>(true);
  a->SetName(name);
  a->DataType->SetPropertyValue("DataType", type);
  return a;
}

// The column of the table; none when either is missing.
inline TVELAttribute* FindColumn(const TVELDataDictionary& model, const std::string& table, const std::string& column) {
  TVELEntity* entity = model.FindEntity(table);
  return entity ? dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(column)) : nullptr;
}

inline std::vector<std::string> Names(const TVELNamedObjectsBase& list) {
  std::vector<std::string> names;
  for (const TVELNamedObject* o : list) names.push_back(o->GetName());
  return names;
}

inline std::vector<int32_t> IDs(const TVELNamedObjectsBase& list) {
  std::vector<int32_t> ids;
  for (const TVELNamedObject* o : list) ids.push_back(o->ID);
  return ids;
}

struct TCollectedMessage {
  TVELMessageKind kind;
  std::string text;
  TVELNamedObject* object;
};

class TMessageCollector {
public:
  TVELMessageEvent Event() {
    return [this](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
      messages.push_back({kind, text, object});
    };
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TCollectedMessage& m : messages) out.push_back(m.text);
    return out;
  }
  std::vector<TCollectedMessage> messages;
};

// The message of the EVELError that f raises, or "(no error)".
