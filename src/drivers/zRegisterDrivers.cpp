// The one place that knows every driver.
#include "drivers/zRegisterDrivers.h"

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/db2/zDB2Driver.h"
#include "drivers/dbisam/zDBIsam4Driver.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/msaccess/zMSAccessDriver.h"
#include "drivers/mssqlserver/zSQLServerDriver.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/odbc/zODBCBackend.h"
#include "drivers/oracle/zOracleServerDriver.h"
#include "drivers/paradox/zBDEDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sql/zSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "drivers/xbase/zHalcyonDriver.h"

void RegisterDBDrivers() {
  RegisterDBDriver("DBISAM4Driver.DLL", [] { return std::make_unique<TDBISAM4Connection>(); });
  RegisterDBDriver("clipper", [] { return std::make_unique<TClipperConnection>(); });
  RegisterDBDriver("db2", [] { return std::make_unique<TDB2Connection>(std::make_shared<TODBCBackend>()); });
  RegisterDBDriver("dbase", [] { return std::make_unique<TdBaseIVConnection>(); });
  RegisterDBDriver("foxpro", [] { return std::make_unique<TFoxProConnection>(); });
  RegisterDBDriver("interbase", [] { return std::make_unique<TInterBaseConnection>(); });
  RegisterDBDriver("msaccess97", [] { return std::make_unique<TMSAccessConnection97>(); });
  RegisterDBDriver("msaccess2000", [] { return std::make_unique<TMSAccessConnection2000>(); });
  RegisterDBDriver("msaccess2003", [] { return std::make_unique<TMSAccessConnection2003>(); });
  RegisterDBDriver("msaccess2007", [] { return std::make_unique<TMSAccessConnection2007>(); });
  RegisterDBDriver("mssqlserver",
                   [] { return std::make_unique<TSQLServerConnection>(std::make_shared<TODBCBackend>()); });
  RegisterDBDriver("mysql", [] { return std::make_unique<TMySQLConnection>(); });
  RegisterDBDriver("oracle", [] { return std::make_unique<TOracleConnection>(std::make_shared<TODBCBackend>()); });
  RegisterDBDriver("paradox", [] { return std::make_unique<TParadoxConnection>(); });
  RegisterDBDriver("postgresql", [] { return std::make_unique<TPostgreSQLConnection>(); });
  RegisterDBDriver("sql", [] { return std::make_unique<TSQLConnection>(); });
  RegisterDBDriver("sqlite", [] { return std::make_unique<TSQLiteConnection>(); });
}
