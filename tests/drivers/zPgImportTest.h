#pragma once
// A scratch PostgreSQL database whose schema a test writes, imported from
// the catalogue into a model of the PostgreSQL target, and that model's
// create script run into another database of the same server.
#include <gtest/gtest.h>

#include <string>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zDataDictionary.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"

class TPgImportTest : public TPgScratchTest {
protected:
  void SetUp() override {
    TPgScratchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Connection.SetDBID("postgresql9");
    Model.SetTargetDBMS("postgresql9");
  }
  void Import(const std::string& script) {
    Connection.ExecSQL(script);
    TVELSettingsList parameters;
    SetParameters(Connection, Scratch->Name());
    parameters.Assign(Connection.Parameters);
    ImportDatabase(Model, parameters, nullptr, nullptr, nullptr, &Messages);
  }
  // The model's create script run through `connection` into the server's
  // database `name`; its lines in `script` when asked for.
  void CreateInto(TPostgreSQLConnection& connection, const std::string& name, std::string* script = nullptr) {
    connection.SetDBID("postgresql9");
    SetParameters(connection, name);
    connection.Connect();
    TPostgreSQLRestructure generator(&connection);
    Model.SelectAllObjects();
    ASSERT_TRUE(generator.GenerateCreateScript(&Model, false)) << JoinLines(generator.Lines, false);
    ASSERT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
    if (script != nullptr) *script = JoinLines(generator.Lines, false);
  }
  std::string AllMessages() const { return JoinLines(Messages, false); }

  TVELDataDictionary Model;
  TStringList Messages;
};
