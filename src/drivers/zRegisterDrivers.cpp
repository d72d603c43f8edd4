// The one place that knows every driver: the factory's table is filled from
// here, once, when it is first used.
#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sql/zSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"

void RegisterDBDrivers() {
  RegisterDBDriver("postgresql", [] { return std::make_unique<TPostgreSQLConnection>(); });
  RegisterDBDriver("sql", [] { return std::make_unique<TSQLConnection>(); });
  RegisterDBDriver("sqlite", [] { return std::make_unique<TSQLiteConnection>(); });
}
