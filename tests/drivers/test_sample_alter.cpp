// The alter road live on SQLite and PostgreSQL: a database built from an old
// model is brought in line with a new one, keeping its rows. Every case runs
// on both systems through one fixture; what differs between them is a row of
// kSystems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "generation/zModelScripts.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace {

// What a case needs to know about the system it runs on.
struct TSystem {
  const char* Name;
  const char* Target;
  // The column names of a table in their order, for one "%s" table name.
  const char* ColumnsSQL;
  // The user tables, by name.
  const char* TablesSQL;
  bool HasComments;
  // Whether a table a view reads can be dropped (and so rebuilt).
  bool DropsTablesViewsRead;
};

const TSystem kSystems[] = {
    {"SQLite", "sqlite3", "SELECT name FROM pragma_table_info('%s')",
     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
     false, true},
    {"PostgreSQL", "postgresql9",
     "SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' AND table_name = '%s' "
     "ORDER BY ordinal_position",
     "SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename", true, false},
};

std::string TestName() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return name.substr(0, name.find('/'));
}

// The small table the column cases change: T (id auto-numbered key, a, b).
// Two models built by the same steps number their objects alike, so the
// objects of the old one match those of the new one.
struct TSmallModel {
  std::unique_ptr<TVELDataDictionary> Model = std::make_unique<TVELDataDictionary>();
  TVELEntity* Table = nullptr;

  explicit TSmallModel(const std::string& target) {
    Model->SetTargetDBMS(target);
    Table = AddNamedEntity(*Model, "T");
    TVELAttribute* id = AddTypedAttribute(*Table, "id", "INTEGER");
    id->SetPrimaryKey(true);
    id->DataType->AutoNumber = true;
    Column("a", "VARCHAR")->DataType->SetLength("20");
    Column("b", "INTEGER");
  }
  TVELAttribute* Column(const std::string& name, const std::string& type) {
    return AddTypedAttribute(*Table, name, type);
  }
  TVELAttribute* At(const std::string& name) const {
    return static_cast<TVELAttribute*>(Table->Attributes.FindByName(name));
  }
  // The new column, moved to sit before the column of the name.
  TVELAttribute* Insert(const std::string& name, const std::string& type, const std::string& before) {
    TVELAttribute* column = Column(name, type);
    Table->Attributes.Move(Table->Attributes.Count() - 1, Table->Attributes.IndexOf(At(before)));
    return column;
  }
  TVELDataDictionary& Ready() {
    Model->SelectAllObjects();
    return *Model;
  }
};

class SampleAlter : public ::testing::TestWithParam<TSystem> {
protected:
  void SetUp() override {
    if (IsPostgreSQL()) {
      TPgTestServer server;
      if (!FindPgTestServer(server)) {
        const char* reason = "no PostgreSQL test server (./test.sh starts one through tests/with-db-servers.sh)";
        if (RunningInCI()) FAIL() << reason;
        GTEST_SKIP() << reason;
      }
      Scratch = std::make_unique<TPgScratchDatabase>(server, TestName());
      auto pg = std::make_unique<TPostgreSQLConnection>();
      pg->SetDBID(System().Target);
      pg->Parameters.SetValue("Host", server.Host);
      pg->Parameters.SetValue("Port", server.Port);
      pg->Parameters.SetValue("DatabaseName", Scratch->Name());
      pg->Parameters.SetValue("UserName", server.User);
      pg->Parameters.SetValue("Password", server.Password);
      Connection = std::move(pg);
    } else {
      Folder = MakeTestTempDir();
      auto sqlite = std::make_unique<TSQLiteConnection>();
      sqlite->SetDBID(System().Target);
      sqlite->Parameters.SetValue("databasefile", Folder + "/alter.db");
      std::ofstream(Folder + "/alter.db").close();
      Connection = std::move(sqlite);
    }
    Connection->Connect();
  }

  void TearDown() override {
    if (Connection) Connection->Disconnect();
    Connection.reset();
    Scratch.reset();
    if (!Folder.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(Folder, ec);
    }
  }

  const TSystem& System() const { return GetParam(); }
  bool IsPostgreSQL() const { return std::string(System().Target) == "postgresql9"; }

  // A fresh engine of the system's driver for one run, logging into Log and Errors.
  std::unique_ptr<TDBRestructure> Engine() {
    std::unique_ptr<TDBRestructure> engine;
    if (IsPostgreSQL())
      engine = std::make_unique<TPostgreSQLRestructure>(Connection.get());
    else
      engine = std::make_unique<TSQLiteRestructure>(static_cast<TSQLiteConnection*>(Connection.get()));
    engine->OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      Log.push_back(text);
      if (kind == TVELMessageKind::Error) Errors.push_back(text);
    };
    return engine;
  }

  // The model built live. The live roads connect and disconnect by
  // themselves; the test's own statements then need the connection again.
  void Create(TVELDataDictionary& model) {
    ASSERT_TRUE(Engine()->GenerateCreateScript(&model, false)) << AllErrors();
    Reconnect();
    Log.clear();
  }

  bool Alter(TVELDataDictionary& now, TVELDataDictionary& before) {
    const bool done = Engine()->GenerateAlterScript(&now, &before, nullptr, false);
    Reconnect();
    return done;
  }

  void Reconnect() {
    if (!Connection->IsConnected()) Connection->Connect();
  }

  void Run(const std::string& sql) { Connection->ExecSQL(sql); }
  bool Fails(const std::string& sql) {
    return ErrorOf([&] { Run(sql); }) != "(no error)";
  }

  // The first field of every row, joined by ",".
  std::string Rows(const std::string& sql) {
    Connection->OpenSQL(sql);
    TDBQuery& q = *Connection->Query;
    std::string out;
    for (; !q.Eof(); q.Next()) out += (out.empty() ? "" : ",") + q.FieldAsString(q.Fields()[0].get());
    q.Close();
    return out;
  }
  std::string Columns(const std::string& table) {
    std::string sql = System().ColumnsSQL;
    sql.replace(sql.find("%s"), 2, table);
    return Rows(sql);
  }
  std::string Tables() { return Rows(System().TablesSQL); }

  // The statements the last runs executed, each on its own line.
  std::string Executed() const {
    std::string out;
    for (const std::string& line : Log)
      if (line.rfind("SQL executed:", 0) == 0) out += line.substr(line.find('\n') + 1) + "\n";
    return out;
  }
  std::string AllErrors() const {
    std::string out;
    for (const std::string& e : Errors) out += e + "\n";
    return out;
  }

  // T with three rows whose keys are far from where a new numbering starts.
  void CreateSmallTable(TSmallModel& before) {
    Create(before.Ready());
    Run("INSERT INTO \"T\" (\"id\", \"a\", \"b\") VALUES (10, 'x', 1), (20, 'y', 2), (30, 'z', 3)");
  }
  std::string SmallRows(const std::string& a = "a", const std::string& b = "b") {
    return Rows("SELECT \"id\" || ':' || \"" + a + "\" || ':' || \"" + b + "\" FROM \"T\" ORDER BY \"id\"");
  }

  TShippedTargetsScope Targets;
  std::string Folder;
  std::unique_ptr<TPgScratchDatabase> Scratch;
  std::unique_ptr<TDBConnection> Connection;
  std::vector<std::string> Log, Errors;
};

void PrintTo(const TSystem& system, std::ostream* out) { *out << system.Name; }

std::string SystemName(const ::testing::TestParamInfo<TSystem>& info) { return info.param.Name; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothSystems, SampleAlter, ::testing::ValuesIn(kSystems), SystemName);

TEST_P(SampleAlter, ColumnAddedLastIsOnlyTheAdd) {
  TSmallModel before(System().Target), now(System().Target);
  CreateSmallTable(before);
  now.Column("c", "INTEGER");
  ASSERT_TRUE(Alter(now.Ready(), before.Ready())) << AllErrors();
  const std::string executed = Executed();
  EXPECT_EQ(executed, "ALTER TABLE \"T\" ADD COLUMN \"c\" INTEGER;\n") << executed;
  EXPECT_EQ(Columns("T"), "id,a,b,c");
  EXPECT_EQ(SmallRows(), "10:x:1,20:y:2,30:z:3");
}

TEST_P(SampleAlter, ColumnInsertedBetweenKeptOnesRebuildsTheTableWithItsRows) {
  TSmallModel before(System().Target), now(System().Target);
  for (TSmallModel* m : {&before, &now}) {
    m->Table->Comment = "Small things";
    m->At("a")->Comment = "A label";
  }
  CreateSmallTable(before);
  now.Insert("c", "INTEGER", "b")->Comment = "Inserted";
  ASSERT_TRUE(Alter(now.Ready(), before.Ready())) << AllErrors();
  EXPECT_NE(Executed().find("T_TMP"), std::string::npos) << Executed();
  EXPECT_EQ(Columns("T"), "id,a,c,b");
  EXPECT_EQ(Tables(), "T");
  EXPECT_EQ(SmallRows(), "10:x:1,20:y:2,30:z:3");
  // Copied rows keep their numbers; the numbering goes on after them.
  Run("INSERT INTO \"T\" (\"a\", \"b\") VALUES ('n', 4)");
  EXPECT_EQ(Rows("SELECT \"id\" FROM \"T\" WHERE \"a\" = 'n'"), "31");
  EXPECT_TRUE(Fails("INSERT INTO \"T\" (\"id\", \"a\") VALUES (10, 'again')")) << "the key was not rebuilt";
  if (System().HasComments) {
    EXPECT_EQ(Rows("SELECT obj_description('\"T\"'::regclass, 'pg_class')"), "Small things");
    EXPECT_EQ(Rows("SELECT col_description('\"T\"'::regclass, 2) || '/' || col_description('\"T\"'::regclass, 3)"),
              "A label/Inserted");
  }
}

TEST_P(SampleAlter, TypeDefaultNullabilityAndRenameChangesRunClean) {
  struct Case {
    const char* What;
    std::function<void(TSmallModel&)> Before, After;
    const char* Statement;  // run after the alter
    bool StatementFails;
    const char* Query;  // on the row of key 40 when the statement ran, else on key 10
    const char* Expected;
  };
  const auto none = [](TSmallModel&) {};
  const Case cases[] = {
      {"rename", none, [](TSmallModel& m) { m.At("a")->Name = "label"; }, "", false,
       "SELECT \"label\" FROM \"T\" WHERE \"id\" = 10", "x"},
      {"retype", none, [](TSmallModel& m) { m.At("b")->DataType->SetPropertyValue("DataType", "BIGINT"); },
       "INSERT INTO \"T\" (\"id\", \"a\", \"b\") VALUES (40, 'w', 5000000000)", false,
       "SELECT \"b\" FROM \"T\" WHERE \"id\" = 40", "5000000000"},
      {"default set", none, [](TSmallModel& m) { m.At("b")->SetDefaultValue("7"); },
       "INSERT INTO \"T\" (\"id\", \"a\") VALUES (40, 'w')", false, "SELECT \"b\" FROM \"T\" WHERE \"id\" = 40", "7"},
      {"default dropped", [](TSmallModel& m) { m.At("b")->SetDefaultValue("7"); },
       [](TSmallModel& m) { m.At("b")->SetDefaultValue(""); },
       "INSERT INTO \"T\" (\"id\", \"a\") VALUES (40, 'w')", false,
       "SELECT COALESCE(\"b\", -1) FROM \"T\" WHERE \"id\" = 40", "-1"},
      {"not null set", none, [](TSmallModel& m) { m.At("a")->SetNotNull(true); },
       "INSERT INTO \"T\" (\"id\", \"a\", \"b\") VALUES (40, NULL, 4)", true,
       "SELECT \"a\" FROM \"T\" WHERE \"id\" = 10", "x"},
      {"not null dropped", [](TSmallModel& m) { m.At("a")->SetNotNull(true); },
       [](TSmallModel& m) { m.At("a")->SetNotNull(false); },
       "INSERT INTO \"T\" (\"id\", \"a\", \"b\") VALUES (40, NULL, 4)", false,
       "SELECT COALESCE(\"a\", '-') FROM \"T\" WHERE \"id\" = 40", "-"},
      {"everything at once",
       [](TSmallModel& m) { m.At("b")->SetDefaultValue("7"); },
       [](TSmallModel& m) {
         m.At("a")->Name = "label";
         m.At("label")->SetNotNull(true);
         m.At("b")->DataType->SetPropertyValue("DataType", "BIGINT");
         m.At("b")->SetDefaultValue("5000000000");
       },
       "INSERT INTO \"T\" (\"id\", \"label\") VALUES (40, 'w')", false, "SELECT \"b\" FROM \"T\" WHERE \"id\" = 40",
       "5000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Run("DROP TABLE IF EXISTS \"T\"");
    Reconnect();
    TSmallModel before(System().Target), now(System().Target);
    c.Before(before);
    c.Before(now);
    c.After(now);
    CreateSmallTable(before);
    Errors.clear();
    EXPECT_TRUE(Alter(now.Ready(), before.Ready())) << AllErrors();
    EXPECT_EQ(Rows("SELECT count(*) FROM \"T\""), "3");
    if (*c.Statement != 0) {
      EXPECT_EQ(Fails(c.Statement), c.StatementFails) << c.Statement;
    }
    EXPECT_EQ(Rows(c.Query), c.Expected);
    Log.clear();
  }
}

TEST_P(SampleAlter, CopyThatCannotSucceedLeavesTheOldTableAndItsRows) {
  TSmallModel before(System().Target), now(System().Target);
  CreateSmallTable(before);
  // Rows exist, so a new NOT NULL column without a default cannot be filled.
  now.Insert("c", "INTEGER", "b")->SetNotNull(true);
  EXPECT_FALSE(Alter(now.Ready(), before.Ready()));
  ASSERT_FALSE(Errors.empty());
  EXPECT_NE(AllErrors().find("Problem recreating table \"T\"."), std::string::npos) << AllErrors();
  EXPECT_EQ(Tables(), "T");
  EXPECT_EQ(Columns("T"), "id,a,b");
  EXPECT_EQ(SmallRows(), "10:x:1,20:y:2,30:z:3");
  // What the rebuild dropped before the copy failed is back as well.
  EXPECT_TRUE(Fails("INSERT INTO \"T\" (\"id\", \"a\") VALUES (10, 'again')")) << "the key is gone";
  EXPECT_EQ(now.Table->GetName(), "T");
}

// The marks decide: two kept columns that change places are found moved,
// the driver asks for a rebuild, and the rebuild puts every value under
// its own column.
TEST_P(SampleAlter, TwoSwappedColumnsAreMarkedMovedAndRebuiltWithTheirRows) {
  TSmallModel before(System().Target), now(System().Target);
  CreateSmallTable(before);
  now.Table->Attributes.Move(now.Table->Attributes.IndexOf(now.At("b")), now.Table->Attributes.IndexOf(now.At("a")));
  {
    std::unique_ptr<TDBRestructure> engine = Engine();
    engine->Model = &now.Ready();
    engine->OldModel = &before.Ready();
    MarkDifferences(*now.Model, *before.Model, now.Model->DatabaseSettings.get());
    engine->MarkMovedColumns();
    EXPECT_TRUE(now.Table->Changed);
    EXPECT_TRUE(now.At("a")->Moved);
    EXPECT_TRUE(now.At("b")->Moved);
    EXPECT_FALSE(now.At("id")->Moved);
    EXPECT_TRUE(engine->MustRecreateTable(*now.Table, *before.Table));
  }
  ASSERT_TRUE(Alter(now.Ready(), before.Ready())) << AllErrors();
  EXPECT_EQ(Columns("T"), "id,b,a");
  EXPECT_EQ(SmallRows(), "10:x:1,20:y:2,30:z:3");
}

// PostgreSQL refuses to drop a table a view reads, and the alter road drops
// only the views that changed: the rebuild fails and rolls back. SQLite
// drops the table and the view reads the rebuilt one.
TEST_P(SampleAlter, RebuildOfATableAViewReads) {
  TSmallModel before(System().Target), now(System().Target);
  CreateSmallTable(before);
  Run("CREATE VIEW \"V\" AS SELECT \"id\", \"a\" FROM \"T\"");
  now.Insert("c", "INTEGER", "b");
  EXPECT_EQ(Alter(now.Ready(), before.Ready()), System().DropsTablesViewsRead) << AllErrors();
  EXPECT_EQ(Columns("T"), System().DropsTablesViewsRead ? "id,a,c,b" : "id,a,b");
  EXPECT_EQ(Rows("SELECT \"a\" FROM \"V\" ORDER BY \"id\""), "x,y,z");
  EXPECT_EQ(Tables(), "T");
}

// The sample built live, filled, and altered to its changed copy: columns
// inserted, added, renamed, retyped, with new defaults, nullability and
// comments, across foreign keys, a trigger and a view.
TEST_P(SampleAlter, SampleAlteredToItsChangedCopyKeepsItsRows) {
  if (IsPostgreSQL()) Run("CREATE SCHEMA sales");  // no statement of ours creates a schema
  // The database is built from one copy and altered from another, as an
  // archived version is: a create run may write into its model (a
  // sequence's minimum on PostgreSQL).
  Create(*SampleModel(System().Target));
  auto before = SampleModel(System().Target);
  auto now = SampleModel(System().Target);
  ChangeSample(*now);
  Run("INSERT INTO \"MixedCase\" (\"id\", \"title\", \"mentor_id\") VALUES (5, 'Ann', NULL), (7, 'Bob', 5)");
  Run("INSERT INTO \"order\" (\"order_no\", \"region\", \"customer\", \"Größe\", \"owner_id\") "
      "VALUES (1, 'N', 'c1', 1.5, 5), (2, 'S', 'c2', 2.5, 7)");
  Run("INSERT INTO \"Line Item\" (\"order_no\", \"region\", \"line_no\", \"quantity\", \"sku\") "
      "VALUES (1, 'N', 1, 2, 'k1'), (1, 'N', 2, 3, 'k2'), (2, 'S', 1, 1, 'k3')");

  ASSERT_TRUE(Alter(*now, *before)) << AllErrors();
  EXPECT_EQ(Errors, std::vector<std::string>{});
  EXPECT_EQ(Columns("MixedCase"), "id,title,nickname,changed_at,mentor_id");
  EXPECT_EQ(Columns("order"), "order_no,region,customer,Größe,owner_id,note");
  EXPECT_EQ(Columns("Line Item"), "order_no,region,line_no,quantity,article");
  EXPECT_EQ(Rows("SELECT \"title\" || ':' || COALESCE(\"mentor_id\", 0) FROM \"MixedCase\" ORDER BY \"id\""),
            "Ann:0,Bob:5");
  EXPECT_EQ(Rows("SELECT \"customer\" || ':' || \"owner_id\" || ':' || \"note\" FROM \"order\" ORDER BY 1"),
            "c1:5:none,c2:7:none");
  EXPECT_EQ(Rows("SELECT \"article\" FROM \"Line Item\" ORDER BY 1"), "k1,k2,k3");
  EXPECT_EQ(Rows("SELECT \"lines\" FROM \"order_lines\" ORDER BY \"order_no\""), "2,1");

  // The rebuilt table numbers on after its rows; its key, checks, unique
  // constraint and foreign keys are back, and so is its trigger.
  Run("INSERT INTO \"MixedCase\" (\"title\", \"nickname\") VALUES ('Cy', 'C')");
  EXPECT_EQ(Rows("SELECT \"id\" FROM \"MixedCase\" WHERE \"title\" = 'Cy'"), "8");
  EXPECT_TRUE(Fails("INSERT INTO \"MixedCase\" (\"title\") VALUES ('Ann')"));
  EXPECT_TRUE(Fails("INSERT INTO \"MixedCase\" (\"title\") VALUES ('')"));
  EXPECT_TRUE(Fails("INSERT INTO \"Line Item\" (\"order_no\", \"region\", \"line_no\", \"quantity\", \"article\") "
                    "VALUES (1, 'N', 3, 1, NULL)"));
  Run("INSERT INTO \"Line Item\" (\"order_no\", \"region\", \"line_no\", \"article\") VALUES (2, 'S', 2, 'k4')");
  EXPECT_EQ(Rows("SELECT \"quantity\" FROM \"Line Item\" WHERE \"article\" = 'k4'"), "1");
  if (!IsPostgreSQL()) Run("PRAGMA foreign_keys = ON");
  Run("DELETE FROM \"MixedCase\" WHERE \"id\" = 5");
  EXPECT_EQ(Rows("SELECT COALESCE(\"mentor_id\", 0) FROM \"MixedCase\" WHERE \"id\" = 7"), "0");
  EXPECT_EQ(Rows("SELECT COALESCE(\"owner_id\", 0) FROM \"order\" WHERE \"order_no\" = 1"), "0");
  Run("DELETE FROM \"order\" WHERE \"order_no\" = 1");
  EXPECT_EQ(Rows("SELECT count(*) FROM \"Line Item\""), "2");
  Run("UPDATE \"MixedCase\" SET \"changed_at\" = NULL, \"title\" = 'Bo' WHERE \"id\" = 7");
  EXPECT_EQ(Rows("SELECT count(*) FROM \"MixedCase\" WHERE \"changed_at\" IS NOT NULL AND \"id\" = 7"), "1")
      << "the trigger was not restored";

  if (System().HasComments) {
    EXPECT_EQ(Rows("SELECT obj_description('\"MixedCase\"'::regclass, 'pg_class')"),
              "People, each with an optional mentor and a nickname");
    EXPECT_EQ(Rows("SELECT col_description('\"MixedCase\"'::regclass, 2) || '/' || "
                   "col_description('\"MixedCase\"'::regclass, 3)"),
              "Shown as typed, never blank/What friends say");
    EXPECT_EQ(Rows("SELECT obj_description('\"Line Item\"'::regclass, 'pg_class')"), "One article of an order");
    EXPECT_EQ(Rows("SELECT obj_description('\"order\"'::regclass, 'pg_class')"), "Orders by region and customer");
  }
}

// The same alter written as a script and run later by the database's own
// client: a rebuilt table that refers to itself and one a view reads come
// out as they do live.
TEST_P(SampleAlter, SampleAlterScriptRunsLikeTheLiveAlter) {
  if (IsPostgreSQL()) Run("CREATE SCHEMA sales");
  Create(*SampleModel(System().Target));
  auto before = SampleModel(System().Target);
  auto now = SampleModel(System().Target);
  ChangeSample(*now);
  Run("INSERT INTO \"MixedCase\" (\"id\", \"title\", \"mentor_id\") VALUES (5, 'Ann', NULL), (7, 'Bob', 5)");

  std::unique_ptr<TDBRestructure> engine = Engine();
  ASSERT_TRUE(engine->GenerateAlterScript(now.get(), before.get(), nullptr, true)) << AllErrors();
  Reconnect();
  std::string script;
  for (const std::string& line : engine->Script) script += line + "\r\n";
  EXPECT_EQ(Columns("MixedCase"), "id,title,changed_at,mentor_id");  // nothing ran yet
  Connection->ExecSQL(script);

  EXPECT_EQ(Columns("MixedCase"), "id,title,nickname,changed_at,mentor_id");
  EXPECT_EQ(Rows("SELECT \"title\" || ':' || COALESCE(\"mentor_id\", 0) FROM \"MixedCase\" ORDER BY \"id\""),
            "Ann:0,Bob:5");
  if (!IsPostgreSQL()) {
    EXPECT_EQ(Rows("SELECT \"table\" FROM pragma_foreign_key_list('MixedCase')"), "MixedCase");
    EXPECT_EQ(Rows("PRAGMA legacy_alter_table"), "0");
    Run("PRAGMA foreign_keys = ON");
  }
  Run("INSERT INTO \"MixedCase\" (\"id\", \"title\", \"nickname\", \"mentor_id\") VALUES (9, 'Cy', 'C', 7)");
  EXPECT_TRUE(Fails("INSERT INTO \"MixedCase\" (\"id\", \"title\", \"nickname\", \"mentor_id\") "
                    "VALUES (11, 'Di', 'D', 99)"));
}

// A model read back from its element text has nothing selected (the
// selection is not stored). Its tables are still created and rebuilt with
// every key, check and unique constraint.
TEST_P(SampleAlter, SampleReadFromItsElementTextKeepsItsKeysAndChecks) {
  // PostgreSQL adds keys and checks by statements of their own, which never
  // looked at the selection; and the sample's hand-set constraint names are
  // no name templates, which the element text keeps.
  if (IsPostgreSQL()) GTEST_SKIP() << "SQLite writes its keys and checks inside CREATE TABLE";
  const auto reread = [&](bool changed) {
    auto source = SampleModel(System().Target);
    if (changed) ChangeSample(*source);
    auto model = std::make_unique<TVELDataDictionary>();
    model->LoadFromXML(source->SaveToXML());
    return model;
  };
  auto before = reread(false);
  auto now = reread(true);
  ASSERT_FALSE(before->FindEntity("MixedCase")->Selected);
  const auto keysHold = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Rows("SELECT \"table\" FROM pragma_foreign_key_list('MixedCase')"), "MixedCase");
    EXPECT_EQ(Rows("SELECT \"table\" FROM pragma_foreign_key_list('order')"), "MixedCase");
    EXPECT_EQ(Rows("SELECT \"table\" FROM pragma_foreign_key_list('Line Item') GROUP BY \"id\""), "order");
    Run("PRAGMA foreign_keys = ON");
    Run("INSERT INTO \"MixedCase\" (\"id\", \"title\", \"mentor_id\") VALUES (93, 'Zoe', 5)");
    Run("DELETE FROM \"MixedCase\" WHERE \"id\" = 93");
    EXPECT_TRUE(Fails("INSERT INTO \"MixedCase\" (\"id\", \"title\") VALUES (90, 'Ann')")) << "unique";
    EXPECT_TRUE(Fails("INSERT INTO \"MixedCase\" (\"id\", \"title\") VALUES (91, '')")) << "check";
    EXPECT_TRUE(Fails("INSERT INTO \"MixedCase\" (\"id\", \"title\", \"mentor_id\") VALUES (92, 'Zed', 99)"))
        << "foreign key";
    Run("PRAGMA foreign_keys = OFF");
  };
  // The database is built from a copy of its own: a create run may write
  // into its model.
  Create(*reread(false));
  Run("INSERT INTO \"MixedCase\" (\"id\", \"title\", \"mentor_id\") VALUES (5, 'Ann', NULL), (7, 'Bob', 5)");
  keysHold("created");
  ASSERT_TRUE(Alter(*now, *before)) << AllErrors();
  keysHold("altered");
}

// A column check changed, kept through a rebuild, then removed: each step
// reaches the table, and the check keeps the name the server gives it.
TEST_P(SampleAlter, ColumnCheckChangesReachTheTable) {
  const auto version = [&](const char* check, bool withC) {
    auto m = std::make_unique<TSmallModel>(System().Target);
    if (withC) m->Insert("c", "INTEGER", "b");
    m->At("b")->SetCheckConstraint(check);
    return m;
  };
  const auto checkNames = [&] {
    return Rows("SELECT conname FROM pg_constraint WHERE conrelid = '\"T\"'::regclass AND contype = 'c' "
                "ORDER BY conname");
  };
  auto wide = version("\"b\" < 100", false);
  auto narrow = version("\"b\" < 10", false);
  auto rebuilt = version("\"b\" < 10", true);
  auto none = version("", true);
  CreateSmallTable(*wide);
  if (IsPostgreSQL()) {
    EXPECT_EQ(checkNames(), "T_b_check");
  }

  ASSERT_TRUE(Alter(narrow->Ready(), wide->Ready())) << AllErrors();
  EXPECT_TRUE(Fails("INSERT INTO \"T\" (\"id\", \"a\", \"b\") VALUES (40, 'w', 50)")) << Executed();
  Log.clear();

  ASSERT_TRUE(Alter(rebuilt->Ready(), narrow->Ready())) << AllErrors();
  EXPECT_EQ(Columns("T"), "id,a,c,b");
  EXPECT_TRUE(Fails("INSERT INTO \"T\" (\"id\", \"a\", \"b\") VALUES (40, 'w', 50)"));
  if (IsPostgreSQL()) {
    EXPECT_EQ(checkNames(), "T_b_check") << Executed();
  }
  Log.clear();

  ASSERT_TRUE(Alter(none->Ready(), rebuilt->Ready())) << AllErrors();
  EXPECT_FALSE(Fails("INSERT INTO \"T\" (\"id\", \"a\", \"b\") VALUES (40, 'w', 50)")) << Executed();
  if (IsPostgreSQL()) {
    EXPECT_EQ(checkNames(), "");
  }
  EXPECT_EQ(SmallRows(), "10:x:1,20:y:2,30:z:3,40:w:50");
}

// The server keeps a check's name when its table is renamed; the alter road
// renames the check with the table, so a later change still finds it.
TEST_P(SampleAlter, RenamedTableKeepsItsColumnCheckWithinReach) {
  TSmallModel before(System().Target), renamed(System().Target), unchecked(System().Target);
  for (TSmallModel* m : {&before, &renamed}) m->At("b")->SetCheckConstraint("\"b\" < 10");
  renamed.Table->Name = unchecked.Table->Name = "U";
  CreateSmallTable(before);
  ASSERT_TRUE(Alter(renamed.Ready(), before.Ready())) << AllErrors();
  EXPECT_EQ(Tables(), "U");
  EXPECT_TRUE(Fails("INSERT INTO \"U\" (\"id\", \"a\", \"b\") VALUES (40, 'w', 50)"));
  if (IsPostgreSQL()) {
    EXPECT_EQ(Rows("SELECT conname FROM pg_constraint WHERE conrelid = '\"U\"'::regclass AND contype = 'c'"),
              "U_b_check")
        << Executed();
  }
  ASSERT_TRUE(Alter(unchecked.Ready(), renamed.Ready())) << AllErrors();
  EXPECT_FALSE(Fails("INSERT INTO \"U\" (\"id\", \"a\", \"b\") VALUES (40, 'w', 50)")) << Executed();
}

// A new foreign key that the table's rows break: PostgreSQL refuses the key,
// SQLite's rebuild finds the broken references before its commit. Either
// way the run fails and the table keeps its rows and its old form.
TEST_P(SampleAlter, NewForeignKeyTheRowsBreakFailsAndLeavesTheTable) {
  struct TKeyed {
    TSmallModel Small;
    TVELEntity* Parent;
    explicit TKeyed(const std::string& target) : Small(target) {
      Parent = AddNamedEntity(*Small.Model, "P");
      AddTypedAttribute(*Parent, "id", "INTEGER")->SetPrimaryKey(true);
    }
    void Key() {
      TVELRelationship* key = AddRelationshipBetween(*Small.Model, Parent, Small.Table, std::nullopt, "FK_T_P");
      key->AddPair(static_cast<TVELAttribute*>(Parent->Attributes.FindByName("id"))->ID, Small.At("b")->ID);
    }
  };
  TKeyed before(System().Target), now(System().Target);
  now.Key();
  CreateSmallTable(before.Small);
  Run("INSERT INTO \"P\" (\"id\") VALUES (1)");  // the rows of T refer to 1, 2 and 3
  EXPECT_FALSE(Alter(now.Small.Ready(), before.Small.Ready()));
  EXPECT_FALSE(Errors.empty());
  if (!IsPostgreSQL()) {
    EXPECT_NE(AllErrors().find("foreign key"), std::string::npos) << AllErrors();
    EXPECT_EQ(Rows("SELECT count(*) FROM pragma_foreign_key_list('T')"), "0");
    EXPECT_EQ(Rows("PRAGMA foreign_keys"), "0");
  }
  EXPECT_EQ(Tables(), "P,T");
  EXPECT_EQ(SmallRows(), "10:x:1,20:y:2,30:z:3");
}
