#pragma once
// An MS Access schema source for tests: rowsets given whole, so the catalogue
// import can be tested without a file.
#include <string>
#include <string_view>
#include <vector>

#include "drivers/msaccess/zMSAccessSchema.h"

// Rowsets as a provider would hand them, given whole: what tests feed the
// import. A schema without a rowset raises, as a provider refusing it.
class TAccessRecordedSource : public IVELAccessSchemaSource {
public:
  TAccessRowset Rowsets[kAccessSchemaCount];
  bool Present[kAccessSchemaCount] = {true, true, true, true, true, true};
  // "table.column" of every auto-increment field.
  std::vector<std::string> AutoIncrement;

  void Set(TAccessSchema schema, TAccessRowset rowset);
  TAccessRowset OpenSchema(TAccessSchema schema, std::string_view tableName) override;
  std::vector<std::string> AutoIncrementFields(std::string_view tableName) override;
};
