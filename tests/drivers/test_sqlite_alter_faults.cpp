// The live alter road on SQLite failing at each of its statements in turn:
// whatever fails, every table keeps its rows, a rebuilt table stands either
// in its old or in its new shape, no copy is left behind, the models keep
// their names, the error is logged, the road answers false and the
// connection is left disconnected.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"

namespace {

// The SQLite connection with the recorded driver's fault mode: the statements
// after the first FailAfter raise, or with FailOnce only the next one.
class TFaultySQLiteConnection : public TSQLiteConnection {
public:
  int FailAfter = -1;
  bool FailOnce = false;
  int Statements = 0;

  void ExecSQL(std::string_view statement) override {
    const int number = ++Statements;
    if (FailAfter >= 0 && number > FailAfter && (!FailOnce || number == FailAfter + 1))
      throw EVELError(Fmt("Statement %d failed on purpose.", number));
    TSQLiteConnection::ExecSQL(statement);
  }
};

// T1(A key, B) with an index on B, and T2(X). The changed model inserts C
// between A and B, which rebuilds T1, and appends Y to T2, which is one
// ADD COLUMN. Both models are built by the same steps and so match. Needs
// the fixture targets.
std::unique_ptr<TVELDataDictionary> FaultModel(bool changed) {
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("sqlitelive");
  TVELEntity* t1 = AddNamedEntity(*model, "T1");
  AddTypedAttribute(*t1, "A", "INTEGER")->SetPrimaryKey(true);
  TVELAttribute* b = AddTypedAttribute(*t1, "B", "INTEGER");
  auto* index = t1->AddChild<TVELIndex>(false);
  index->Name = "IX_B";
  index->UseNameTemplate = false;
  index->AddColumn(b, "");
  TVELEntity* t2 = AddNamedEntity(*model, "T2");
  AddTypedAttribute(*t2, "X", "INTEGER");
  if (changed) {
    AddTypedAttribute(*t1, "C", "INTEGER");
    t1->Attributes.Move(2, 1);
    AddTypedAttribute(*t2, "Y", "INTEGER");
  }
  model->SelectAllObjects();
  return model;
}

std::vector<std::string> ModelNames(const TVELDataDictionary& model) {
  std::vector<std::string> out;
  for (const char* name : {"T1", "T2"}) {
    const TVELEntity* table = model.FindEntity(name);
    if (table == nullptr) {
      out.push_back(std::string("missing ") + name);
      continue;
    }
    std::string line = table->Schema + "." + table->Name + ":";
    for (int i = 0; i < table->Attributes.Count(); ++i) line += " " + table->GetAttribute(i)->Name;
    out.push_back(line);
  }
  return out;
}

class SQLiteAlterFaults : public ::testing::Test {
protected:
  void TearDown() override {
    connection_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // A new database holding the old model's tables with rows, a view on T1
  // and a child whose rows cascade from T1.
  void FreshDatabase() {
    connection_.reset();
    if (dir_.empty()) dir_ = MakeTestTempDir();
    connection_ = std::make_unique<TFaultySQLiteConnection>();
    connection_->SetDBID("sqlitelive");
    connection_->Parameters.SetValue("databasefile", dir_ + "/faults.db");
    ASSERT_TRUE(connection_->Restructure->CreateDatabase());
    connection_->Connect();
    for (const char* sql : {"CREATE TABLE \"T1\" (\"A\" INTEGER PRIMARY KEY, \"B\" INTEGER)",
                            "CREATE INDEX \"IX_B\" ON \"T1\" (\"B\")", "INSERT INTO T1 VALUES (1, 10), (2, 20), (3, 30)",
                            "CREATE VIEW V AS SELECT A, B FROM T1",
                            "CREATE TABLE CH (ID INTEGER, A INTEGER REFERENCES T1(A) ON DELETE CASCADE)",
                            "INSERT INTO CH VALUES (1, 1), (2, 2)", "CREATE TABLE \"T2\" (\"X\" INTEGER)",
                            "INSERT INTO T2 VALUES (7)"})
      connection_->ExecSQL(sql);
    connection_->Statements = 0;
  }

  std::string Column0(const std::string& sql) { return FirstColumnOf(*connection_, sql); }

  TFixtureTargetsScope targets_;
  std::string dir_;
  std::unique_ptr<TFaultySQLiteConnection> connection_;
};

}  // namespace

TEST_F(SQLiteAlterFaults, EveryFailureLeavesTheTablesWithTheirRows) {
  std::unique_ptr<TVELDataDictionary> before = FaultModel(false), now = FaultModel(true);
  const std::vector<std::string> beforeNames = ModelNames(*before), nowNames = ModelNames(*now);

  FreshDatabase();
  ASSERT_TRUE(connection_->Restructure->GenerateAlterScript(now.get(), before.get(), nullptr, false))
      << JoinLines(connection_->Restructure->Lines, false);
  const int statements = connection_->Statements;
  connection_->Connect();
  ASSERT_EQ(Column0("select name from pragma_table_info('T1')"), "A,C,B");
  ASSERT_EQ(Column0("select name from pragma_table_info('T2')"), "X,Y");
  ASSERT_GE(statements, 4);

  for (bool once : {true, false}) {
    for (int n = 0; n < statements; ++n) {
      SCOPED_TRACE(std::string(once ? "only statement " : "every statement from ") + std::to_string(n + 1));
      FreshDatabase();
      connection_->FailAfter = n;
      connection_->FailOnce = once;
      TDBRestructure& engine = *connection_->Restructure;
      EXPECT_FALSE(engine.GenerateAlterScript(now.get(), before.get(), nullptr, false));
      EXPECT_GT(engine.ErrorCount, 0);
      const std::string failure = "Statement " + std::to_string(n + 1) + " failed on purpose.";
      EXPECT_NE(JoinLines(engine.Lines, false).find(failure), std::string::npos) << JoinLines(engine.Lines, false);
      EXPECT_FALSE(connection_->IsConnected());
      EXPECT_EQ(ModelNames(*before), beforeNames);
      EXPECT_EQ(ModelNames(*now), nowNames);

      connection_->FailAfter = -1;
      connection_->Connect();
      const std::string t1 = Column0("select name from pragma_table_info('T1')");
      EXPECT_TRUE(t1 == "A,B" || t1 == "A,C,B") << t1;
      EXPECT_EQ(Column0("select A || ':' || B from T1 order by A"), "1:10,2:20,3:30");
      EXPECT_EQ(Column0("select B from V order by A"), "10,20,30");
      EXPECT_EQ(Column0("select count(*) from CH"), "2");
      const std::string t2 = Column0("select name from pragma_table_info('T2')");
      EXPECT_TRUE(t2 == "X" || t2 == "X,Y") << t2;
      EXPECT_EQ(Column0("select X from T2"), "7");
      EXPECT_EQ(Column0("select name from sqlite_master where type = 'table' order by name"), "CH,T1,T2");
      EXPECT_EQ(Column0("PRAGMA legacy_alter_table"), "0");
    }
  }
}
