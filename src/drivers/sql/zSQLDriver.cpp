/*
 * Attaches a restructure object to a connection without a database; both insert hooks throw.
 */
#include "drivers/sql/zSQLDriver.h"

#include "generation/zDBRestructure.h"

TSQLConnection::TSQLConnection() { AttachRestructure(std::make_unique<TDBRestructure>(this)); }

// Throws whatever the table name, even an empty one.
void TSQLConnection::BeforeInsertData(std::string_view) { throw NoLiveDatabaseError(); }

void TSQLConnection::AfterInsertData(std::string_view) { throw NoLiveDatabaseError(); }
