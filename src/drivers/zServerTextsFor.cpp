#include "drivers/zServerTextsFor.h"

#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/postgresql/zPostgreSQLServerTexts.h"

std::unique_ptr<TVELServerTexts> CreateServerTexts(TDBConnection& connection) {
  if (dynamic_cast<TPostgreSQLConnection*>(&connection) != nullptr)
    return std::make_unique<TPostgreSQLServerTexts>(connection);
  return nullptr;
}
