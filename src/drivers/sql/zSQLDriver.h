#pragma once
// The connection of targets without a live database (driver "sql"): it
// carries the target definition for splitting scripts and a plain script
// generator for writing them, and never connects anywhere.
#include <memory>

#include "dbaccess/zDBDrivers.h"

class TSQLConnection : public TDBConnection {
public:
  TSQLConnection();

  // Running statements needs a database this target does not have: these
  // raise the connection's no-live-database error instead of touching a
  // query.
  void BeforeInsertData(std::string_view tableName) override;
  void AfterInsertData(std::string_view tableName) override;
};
