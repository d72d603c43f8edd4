#include "drivers/sql/zSQLDriver.h"

#include "generation/zDBRestructure.h"

TSQLConnection::TSQLConnection() : restructure_(std::make_unique<TDBRestructure>(this)) {
  Restructure = restructure_.get();
}

TSQLConnection::~TSQLConnection() { Restructure = nullptr; }

void TSQLConnection::BeforeInsertData(std::string_view) { throw NoLiveDatabaseError(); }

void TSQLConnection::AfterInsertData(std::string_view) { throw NoLiveDatabaseError(); }
