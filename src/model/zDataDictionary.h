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
  // Told of each object a relationship announces before key synchronisation
  // or the deletion of a relationship changes it.
  TVELNotifyEvent OnRelationshipChange;

  TVELDataDictionary();
  ~TVELDataDictionary() override;
  std::string ClassName() const override { return "TVELDataDictionary"; }

  // Loads the definition of the id (raises when its file is missing) and, when
  // the target has one, its data-type list; an empty id loads nothing.
  void SetTargetDBMS(std::string_view id);
  std::string GetTargetDBMSId() const;

  // A deleted relationship takes along the foreign-key attributes that only
  // it used (when the settings allow), except while preparing a generation.
  void DoListChange(TVELNamedObject* object) override;
  // Deletes relationships whose ends do not resolve to entities, then runs
  // key synchronisation in passes until a pass changes nothing.
  void RepairRelationships();
  // Appends the attributes of every entity, entities in list order.
  void GetAllAttributes(TVELNamedObjectsList& result) const;
  // ApplyMandatoryParent on every relationship, then RepairRelationships.
  void RefreshRelationships();
};
