#include "drivers/zServerTextsFor.h"

#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/interbase/zInterBaseServerTexts.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/mysql/zMySQLServerTexts.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/postgresql/zPostgreSQLServerTexts.h"

std::unique_ptr<TVELServerTexts> CreateServerTexts(TDBConnection& connection) {
  if (dynamic_cast<TPostgreSQLConnection*>(&connection) != nullptr)
    return std::make_unique<TPostgreSQLServerTexts>(connection);
  if (dynamic_cast<TMySQLConnection*>(&connection) != nullptr)
    return std::make_unique<TMySQLServerTexts>(connection);
  if (dynamic_cast<TInterBaseConnection*>(&connection) != nullptr)
    return std::make_unique<TInterBaseServerTexts>(connection);
  return nullptr;
}
