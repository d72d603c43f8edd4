#pragma once
// The model container of one project: a flat list of every top-level model
// object, with the target definition and data-type list of the model's target
// database system. Children of entities (attributes, indexes, triggers, table
// constraints) live in their entity, not here.
#include <memory>
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"

class TVELDatabaseSettings;
class TSLDatatypes;

class TVELDataDictionary : public TVELDatabaseObjectsList {
public:
  bool Preparing = false;
  std::unique_ptr<TVELDatabaseSettings> DatabaseSettings;
  std::unique_ptr<TSLDatatypes> DataTypes;
  bool Loading = false;

  TVELDataDictionary();
  ~TVELDataDictionary() override;
  std::string ClassName() const override { return "TVELDataDictionary"; }

  // Loads the definition of the id (raises when its file is missing) and, when
  // the target has one, its data-type list; an empty id loads nothing.
  void SetTargetDBMS(std::string_view id);
  std::string GetTargetDBMSId() const;

  // Appends the attributes of every entity, entities in list order.
  void GetAllAttributes(TVELNamedObjectsList& result) const;
};
