// One engine serves run after run: each road starts from a state of its own,
// a live road needs its connection and leaves it disconnected however it
// ends, a run judges changes with the templates it writes them with, and a
// live alter that fails at any statement leaves each rebuilt table whole:
// either the rebuild stands completely or nothing of it does.
#include <algorithm>
#include <stdexcept>

#include "utils/zError.h"
#include "zGeneratorTestSupport.h"
#include "zTestHelpers.h"

namespace {

using Runs = GeneratorTest;

// A driver whose table and column statements crash with an exception that is
// not the engine's own, so nothing on the road catches it.
class TCrashingDriver : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;
  bool CreateTable(TVELEntity&) override { throw std::runtime_error("driver crashed"); }
  bool AddColumn(TVELAttribute&) override { throw std::runtime_error("driver crashed"); }
};

// Schema, name and column names of every table, and the names of its indexes.
std::vector<std::string> TableNames(const TVELDataDictionary& model) {
  std::vector<std::string> out;
  TVELObjectRefs tables;
  model.GetEntities(tables);
  for (TVELNamedObject* object : tables) {
    auto* table = static_cast<TVELEntity*>(object);
    std::string line = table->Schema + "." + table->Name + ":";
    for (int i = 0; i < table->Attributes.Count(); ++i) line += " " + table->GetAttribute(i)->Name;
    for (int i = 0; i < table->Indexes.Count(); ++i) line += " " + table->GetIndex(i)->Name;
    out.push_back(line);
  }
  return out;
}

bool AnyStartsWith(const std::vector<std::string>& statements, const std::string& start) {
  return std::any_of(statements.begin(), statements.end(),
                     [&](const std::string& s) { return s.rfind(start, 0) == 0; });
}

}  // namespace

class RunState : public GeneratorTest {
protected:
  // The old model: a copy of the new one as built so far.
  std::unique_ptr<TVELDataDictionary> CopyOfModel() {
    TFixtureTargetsScope targets;
    auto old = std::make_unique<TVELDataDictionary>();
    old->SetTargetDBMS("t1");
    old->Assign(*model_);
    return old;
  }
};

TEST_F(RunState, EveryRoadStartsAfreshOnTheSameEngine) {
  BuildSmallModel();
  std::unique_ptr<TVELDataDictionary> old = CopyOfModel();
  AddColumn(child_, "QTY");
  Target().SQLAddColumn = "ALTER TABLE %tablename% ADD %columnname% %datatype%%terminator%";

  ASSERT_TRUE(gen_->GenerateCreateScript(model_.get(), true));
  const TStringList create = gen_->Script;
  const TStringList createLog = gen_->Lines;
  ASSERT_TRUE(gen_->GenerateAlterScript(model_.get(), old.get(), nullptr, true));
  const TStringList alter = gen_->Script;
  ASSERT_TRUE(gen_->GenerateDropScript(model_.get()));
  ASSERT_TRUE(gen_->GenerateCreateScript(model_.get(), true));
  EXPECT_EQ(gen_->Script, create);
  EXPECT_EQ(gen_->Lines, createLog);
  ASSERT_TRUE(gen_->GenerateAlterScript(model_.get(), old.get(), nullptr, true));
  EXPECT_EQ(gen_->Script, alter);
  EXPECT_EQ(std::count(alter.begin(), alter.end(), alter.front()), 2) << "one header: its two rules";

  // A failed live run does not fail the next one.
  connection_->FailAfter = 0;
  EXPECT_FALSE(gen_->GenerateCreateScript(model_.get(), false));
  EXPECT_GT(gen_->ErrorCount, 0);
  EXPECT_TRUE(gen_->GenerateCreateScript(model_.get(), true));
  EXPECT_EQ(gen_->ErrorCount, 0);
  EXPECT_EQ(gen_->Script, create);
}

TEST_F(RunState, LiveRoadsWithoutAConnectionRaiseBeforeWritingAnything) {
  BuildSmallModel();
  std::unique_ptr<TVELDataDictionary> old = CopyOfModel();
  TDBRestructure engine(nullptr);
  EXPECT_EQ(ErrorOf([&] { engine.GenerateCreateScript(model_.get(), false); }),
            "The script generator has no connection.");
  EXPECT_EQ(ErrorOf([&] { engine.GenerateAlterScript(model_.get(), old.get(), nullptr, false); }),
            "The script generator has no connection.");
  EXPECT_TRUE(engine.Script.empty());
  EXPECT_TRUE(engine.Lines.empty());
  // A script needs no connection: without one every template is empty.
  engine.IncludeHeader = false;
  engine.IncludeComments = false;
  EXPECT_TRUE(engine.GenerateCreateScript(model_.get(), true));
  for (const std::string& s : Statements(engine.Script)) ADD_FAILURE() << s;
}

TEST_F(RunState, AnExceptionOnALiveRoadLeavesTheConnectionDisconnected) {
  BuildSmallModel();
  std::unique_ptr<TVELDataDictionary> old = CopyOfModel();
  AddColumn(child_, "QTY");
  Target().SQLAddColumn = "ALTER TABLE %tablename% ADD %columnname% %datatype%%terminator%";
  TCrashingDriver crashing(connection_.get());

  connection_->Events.clear();
  EXPECT_THROW(crashing.GenerateCreateScript(model_.get(), false), std::runtime_error);
  EXPECT_EQ(connection_->Events, (std::vector<std::string>{"disconnect", "connect", "disconnect"}));

  connection_->Events.clear();
  EXPECT_THROW(crashing.GenerateAlterScript(model_.get(), old.get(), nullptr, false), std::runtime_error);
  EXPECT_EQ(connection_->Events, (std::vector<std::string>{"connect", "disconnect"}));
}

// The models' own definitions leave the default out of the column text; the
// connection's, which writes the statements, has it, so the changed default
// is a change.
TEST_F(RunState, ChangesAreJudgedWithTheTemplatesTheyAreWrittenWith) {
  TVELEntity* table = AddTable("T");
  AddColumn(table, "ID", true);
  TVELAttribute* column = AddColumn(table, "A");
  std::unique_ptr<TVELDataDictionary> old = CopyOfModel();
  column->SetDefaultValue("5");
  for (TVELDataDictionary* model : {model_.get(), old.get()})
    model->DatabaseSettings->SQLCreateColumn = "#13#10  %columnname% %datatype%";
  Target().SQLModifyColumnSetDefault =
      "ALTER TABLE %tablename% ALTER %constraintcolumns% SET DEFAULT %defaultvalue%%terminator%";
  gen_->IncludeHeader = false;
  gen_->IncludeComments = false;
  ASSERT_TRUE(gen_->GenerateAlterScript(model_.get(), old.get(), nullptr, true));
  EXPECT_EQ(Statements(gen_->Script), std::vector<std::string>{"ALTER TABLE \"T\" ALTER \"A\" SET DEFAULT 5;"});
}

// ORDERS is rebuilt (a column moved), ITEMS, its child, gets a column at its
// end; the foreign key between them is dropped before and added after. The
// recorded driver fails the road at every one of its statements in turn,
// once or from there on.
TEST_F(RunState, LiveAlterFailingAtAnyStatementKeepsEveryRebuildWhole) {
  TVELEntity* orders = AddTable("ORDERS");
  TVELAttribute* id = AddColumn(orders, "ID", true);
  AddColumn(orders, "NAME");
  AddIndex(orders, "IX_NAME", orders->GetAttribute(1));
  orders->Comment = "kept";
  TVELEntity* items = AddTable("ITEMS");
  AddColumn(items, "ID", true);
  TVELAttribute* orderID = AddColumn(items, "ORDER_ID");
  AddRelationship(orders, items, id, orderID, "FK_ITEMS");
  std::unique_ptr<TVELDataDictionary> old = CopyOfModel();
  orders->Attributes.Move(1, 0);
  AddColumn(items, "QTY");
  const std::vector<std::string> newNames = TableNames(*model_), oldNames = TableNames(*old);

  const auto templates = [](TVELDatabaseSettings& t) {
    t.SQLAddColumn = "ALTER TABLE %tablename% ADD %columnname% %datatype%%terminator%";
    t.SQLDropIndex = "DROP INDEX %indexname%%terminator%";
    t.SQLDropFKConstraint = "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%";
    t.SQLCreateTempTable = "CREATE TABLE %tablename% (%tablecolumns%)%terminator%";
    t.SQLCopyData = "INSERT INTO %tablename% (%intofields%) SELECT %selectfields% FROM %oldtablename%%terminator%";
    t.SQLRenameTable = "ALTER TABLE %oldtablename% RENAME TO %tablename%%terminator%";
  };
  const std::string copyMade = "CREATE TABLE \"ORDERS_TMP\"", rowsCopied = "INSERT INTO \"ORDERS_TMP\"",
                    dropped = "DROP TABLE \"ORDERS\"", renamed = "ALTER TABLE \"ORDERS_TMP\" RENAME TO \"ORDERS\"";

  // One run: a fresh connection failing as told and a fresh engine on it.
  struct TRun {
    std::unique_ptr<TCountingConnection> Connection = std::make_unique<TCountingConnection>();
    std::unique_ptr<TRebuildingMovedColumns> Engine;
    bool Result = false;
  };
  const auto run = [&](int failAfter, bool once) {
    TRun r;
    {
      TFixtureTargetsScope targets;
      r.Connection->SetDBID("t1");
    }
    templates(r.Connection->Settings);
    r.Connection->FailAfter = failAfter;
    r.Connection->FailOnce = once;
    r.Engine = std::make_unique<TRebuildingMovedColumns>(r.Connection.get());
    r.Result = r.Engine->GenerateAlterScript(model_.get(), old.get(), nullptr, false);
    return r;
  };

  const TRun clean = run(-1, false);
  ASSERT_TRUE(clean.Result) << JoinLines(clean.Engine->Lines, false);
  const std::vector<std::string>& all = clean.Connection->Standing;
  for (const std::string& start : {copyMade, rowsCopied, dropped, renamed, std::string("ALTER TABLE \"ITEMS\" ADD")})
    EXPECT_TRUE(AnyStartsWith(all, start)) << start;
  const int statements = static_cast<int>(clean.Connection->Received.size());
  // Where the rebuild creates its copy and where it fills it.
  int createAt = -1, copyAt = -1;
  for (int i = 0; i < statements; ++i) {
    const std::string& text = clean.Connection->Received[static_cast<std::size_t>(i)].Text;
    if (createAt < 0 && text.rfind(copyMade, 0) == 0) createAt = i;
    if (copyAt < 0 && text.rfind(rowsCopied, 0) == 0) copyAt = i;
  }
  ASSERT_GE(createAt, 0);
  ASSERT_LT(createAt, copyAt);

  for (bool once : {true, false}) {
    for (int n = 0; n < statements; ++n) {
      SCOPED_TRACE(std::string(once ? "only statement " : "every statement from ") + std::to_string(n + 1));
      const TRun r = run(n, once);
      EXPECT_FALSE(r.Result);
      const TStringList& lines = r.Engine->Lines;
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("Statement " + std::to_string(n + 1) + " failed on purpose.") != std::string::npos;
      }));
      EXPECT_EQ(r.Connection->Events.back(), "disconnect");
      EXPECT_EQ(TableNames(*model_), newNames);
      EXPECT_EQ(TableNames(*old), oldNames);
      const std::vector<std::string>& standing = r.Connection->Standing;
      const bool rebuilt = AnyStartsWith(standing, dropped);
      EXPECT_EQ(AnyStartsWith(standing, copyMade), rebuilt);
      EXPECT_EQ(AnyStartsWith(standing, rowsCopied), rebuilt);
      EXPECT_EQ(AnyStartsWith(standing, renamed), rebuilt);
      // A copy that was not made or not filled is dropped by its own name:
      // a server that commits each DDL would lose the table to its own.
      if (n >= createAt && n <= copyAt) {
        std::vector<std::string> sent;
        for (const TReceivedStatement& statement : r.Connection->Received) sent.push_back(statement.Text);
        EXPECT_FALSE(AnyStartsWith(sent, dropped));
      }
    }
  }
}
