#include "model/zDataDictionary.h"

#include "model/zEntity.h"

#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"

TVELDataDictionary::TVELDataDictionary()
    : DatabaseSettings(std::make_unique<TVELDatabaseSettings>()), DataTypes(std::make_unique<TSLDatatypes>()) {}

TVELDataDictionary::~TVELDataDictionary() {
  // The target objects go first, then the objects from the last to the first:
  // an object freed later may still ask for its target while it goes.
  DatabaseSettings.reset();
  DataTypes.reset();
  FreeAll();
}

void TVELDataDictionary::SetTargetDBMS(std::string_view id) {
  DatabaseSettings->DBID = std::string(id);
  if (!id.empty()) DatabaseSettings->LoadDefinition();
  DataTypes->LoadForTarget(id);
}

std::string TVELDataDictionary::GetTargetDBMSId() const { return DatabaseSettings->DBID; }

void TVELDataDictionary::GetAllAttributes(TVELNamedObjectsList& result) const {
  for (const TVELNamedObject* object : *this)
    if (const auto* entity = dynamic_cast<const TVELEntity*>(object))
      for (TVELNamedObject* attribute : entity->Attributes) result.Add(attribute);
}
