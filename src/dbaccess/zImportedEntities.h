#pragma once
// The entities of a model being imported, found by "SCHEMA.TABLE" (or the
// table alone when there is no schema) and by plain name (the first of that
// name), without regard to case: catalogue rows name their table by text.
#include <string>
#include <unordered_map>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "utils/zCaseFold.h"

class TImportedEntityIndex {
public:
  explicit TImportedEntityIndex(const TVELDataDictionary& model) {
    TVELObjectRefs entities;
    model.GetEntities(entities);
    for (TVELNamedObject* object : entities) {
      auto* entity = static_cast<TVELEntity*>(object);
      byQualified_.try_emplace(Key(entity->Schema, entity->GetName()), entity);
      byName_.try_emplace(UpperCase(entity->GetName()), entity);
    }
  }
  TVELEntity* ByQualified(const std::string& schema, const std::string& table) const {
    const auto it = byQualified_.find(Key(schema, table));
    return it == byQualified_.end() ? nullptr : it->second;
  }
  TVELEntity* ByName(const std::string& table) const {
    const auto it = byName_.find(UpperCase(table));
    return it == byName_.end() ? nullptr : it->second;
  }

private:
  static std::string Key(const std::string& schema, const std::string& table) {
    return UpperCase(schema.empty() ? table : schema + "." + table);
  }
  std::unordered_map<std::string, TVELEntity*> byQualified_, byName_;
};
