#include "zAccessRecordedSource.h"

#include <utility>

#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zStringUtils.h"

void TAccessRecordedSource::Set(TAccessSchema schema, TAccessRowset rowset) {
  Rowsets[static_cast<int>(schema)] = std::move(rowset);
  Present[static_cast<int>(schema)] = true;
}

TAccessRowset TAccessRecordedSource::OpenSchema(TAccessSchema schema, std::string_view tableName) {
  if (!Present[static_cast<int>(schema)]) throw EVELError("The provider does not support this schema rowset.");
  TAccessRowset rowset = Rowsets[static_cast<int>(schema)];
  if (schema == TAccessSchema::Columns && !tableName.empty()) {
    const int column = rowset.ColumnIndex("TABLE_NAME");
    std::erase_if(rowset.Rows, [&](const TDBRow& row) {
      return column >= 0 && !SameText(row[static_cast<std::size_t>(column)].AsString(), tableName);
    });
  }
  return rowset;
}

std::vector<std::string> TAccessRecordedSource::AutoIncrementFields(std::string_view tableName) {
  std::vector<std::string> names;
  const std::string prefix = std::string(tableName) + ".";
  for (const std::string& field : AutoIncrement)
    if (StartsWithText(field, prefix)) names.push_back(field.substr(prefix.size()));
  return names;
}
