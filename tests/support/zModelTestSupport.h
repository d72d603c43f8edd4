#pragma once
// Models on the fixture targets: the data-folder resolver points at
// tests/fixtures while the scope lives, and messages of checks are collected.
#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zNamedObject.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zTestPaths.h"

class TFixtureTargetsScope {
public:
  TFixtureTargetsScope() { AppContext().SetDataRootOverride(FixturesDir() + "/"); }
  ~TFixtureTargetsScope() { AppContext().SetDataRootOverride(""); }
  TFixtureTargetsScope(const TFixtureTargetsScope&) = delete;
  TFixtureTargetsScope& operator=(const TFixtureTargetsScope&) = delete;
};

// A model container on one of the fixture targets ("full", "poor", ...).
inline std::unique_ptr<TVELDataDictionary> NewModel(const std::string& target) {
  TFixtureTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  return model;
}

// An entity of the name in the model, numbered like a new top-level object.
inline TVELEntity* AddNamedEntity(TVELDataDictionary& model, const std::string& name) {
  auto entity = std::make_unique<TVELEntity>(&model);
  entity->Name = name;
  entity->ID = model.NewID();
  return model.Add(std::move(entity));
}

// An attribute of the name and data type appended to the entity, without a name template.
inline TVELAttribute* AddTypedAttribute(TVELEntity& entity, const std::string& name, const std::string& type) {
  TVELAttribute* a = entity.AddChild<TVELAttribute>(false);
  a->Name = name;
  a->DataType->SetPropertyValue("DataType", type);
  return a;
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
template <class F>
std::string RaisedMessage(F&& f) {
  try {
    f();
  } catch (const EVELError& e) {
    return e.what();
  }
  return "(no error)";
}
