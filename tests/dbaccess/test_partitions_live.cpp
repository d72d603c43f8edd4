// Partitions survive the whole road on a live server: load, import from the
// catalogue, write the create script, run it on an emptied schema, import
// again.
#include <gtest/gtest.h>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/zRegisterDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

class PartitionsLive : public TPgScratchTest {
protected:
  void SetUp() override {
    RegisterDBDrivers();
    TPgScratchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Connection.SetDBID("postgresql9");
  }
  void Import(TVELDataDictionary& model, TStringList& messages) {
    model.SetTargetDBMS("postgresql9");
    TVELSettingsList parameters;
    SetParameters(Connection, Scratch->Name());
    parameters.Assign(Connection.Parameters);
    ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
  }
  static TStringList Partitioning(const TVELDataDictionary& model) {
    TStringList lines;
    for (const char* name : {"public.p", "public.p_2024", "public.p_rest"})
      if (const TVELEntity* table = model.FindEntity(name))
        lines.push_back(std::string(name) + " by=" + table->ExtraProps.GetValue("ep_partitionby") +
                        " of=" + table->ExtraProps.GetValue("ep_partitionof") +
                        " bound=" + table->ExtraProps.GetValue("ep_partitionbound"));
    return lines;
  }
};

TEST_F(PartitionsLive, KeptThroughTheCreateScript) {
  Connection.ExecSQL(
      "CREATE TABLE p (id int NOT NULL, d date NOT NULL, PRIMARY KEY (d, id)) PARTITION BY RANGE (d);"
      "CREATE TABLE p_2024 PARTITION OF p FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');"
      "CREATE TABLE p_rest PARTITION OF p DEFAULT;");
  TVELDataDictionary first;
  TStringList messages;
  Import(first, messages);
  const TStringList before = Partitioning(first);
  ASSERT_EQ(before.size(), 3u) << JoinLines(messages, false);

  first.SelectAllObjects();
  TShippedTargetsScope scope;
  auto engine = TargetEngine("postgresql9");
  engine->Restructure->GenerateCreateScript(&first, true);
  ASSERT_EQ(engine->Restructure->ErrorCount, 0) << JoinLines(engine->Restructure->Lines, false);
  const std::string created = Joined(engine->Restructure->Script);
  Connection.ExecSQL("DROP SCHEMA public CASCADE; CREATE SCHEMA public;");
  Connection.ExecSQL(created);

  TVELDataDictionary second;
  TStringList again;
  Import(second, again);
  EXPECT_EQ(Partitioning(second), before) << created;
}

}  // namespace
