// The sweep's single changes run live on SQLite, PostgreSQL, MariaDB and
// Firebird (its own target and InterBase's) with rows in every table: each
// change is made or refused in words, every row stays, and the catalogue is
// the one a database created from the changed model has.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "utils/zError.h"
#include "zAlterSweep.h"
#include "zCorpusSources.h"
#include "zFbTestServer.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

struct TLiveSystem {
  const char* Name;
  const char* Target;
  const char* ColumnsSQL;  // one "%s" table name
};

const char* const kFirebirdColumns =
    "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%s' ORDER BY RDB$FIELD_POSITION";

const TLiveSystem kLiveSystems[] = {
    {"SQLite", "sqlite3", "SELECT name FROM pragma_table_info('%s')"},
    {"PostgreSQL", "postgresql9",
     "SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' AND table_name = '%s' "
     "ORDER BY ordinal_position"},
    {"Firebird", "firebird3", kFirebirdColumns},
    {"InterBaseTargetOnFirebird", "interbase2020", kFirebirdColumns},
    {"MariaDB", "mysql8",
     "SELECT column_name FROM information_schema.columns WHERE table_schema = DATABASE() AND table_name = '%s' "
     "ORDER BY ordinal_position"},
};

// One row a statement: Firebird 3 knows no multi-row VALUES.
const char* const kRows[] = {
    "INSERT INTO \"customer\" (\"id\", \"name\", \"note\") VALUES (1, 'Ann', NULL)",
    "INSERT INTO \"customer\" (\"id\", \"name\", \"note\") VALUES (2, 'Bob', 'n')",
    "INSERT INTO \"tag\" (\"id\", \"name\") VALUES (1, 'red')",
    "INSERT INTO \"tag\" (\"id\", \"name\") VALUES (2, 'blue')",
    "INSERT INTO \"item\" (\"id\", \"customer_id\", \"tag_id\", \"qty\", \"price\", \"label\") "
    "VALUES (1, 1, NULL, 5, 2.5, 'a')",
    "INSERT INTO \"item\" (\"id\", \"customer_id\", \"tag_id\", \"qty\", \"price\", \"label\") "
    "VALUES (2, 2, NULL, 0, 1, 'b')",
    "INSERT INTO \"item\" (\"id\", \"customer_id\", \"tag_id\", \"qty\", \"price\", \"label\") "
    "VALUES (3, 1, 2, 7, 3, 'c')",
};

class AlterSweepLive : public ::testing::TestWithParam<TLiveSystem> {
protected:
  void SetUp() override {
    const bool found = IsPostgreSQL() ? FindPgTestServer(server_)
                       : IsFirebird() ? FindFbTestServer(fb_)
                       : IsMariaDB()  ? FindMyTestServer(my_)
                                      : true;
    if (!found) {
      const char* reason = "no database test server (./test.sh starts them through tests/with-db-servers.sh)";
      if (RunningInCI()) FAIL() << reason;
      GTEST_SKIP() << reason;
    }
  }
  void TearDown() override {
    if (Connection) Connection->Disconnect();
    Connection.reset();
    scratch_.reset();
    fbScratch_.reset();
    myScratch_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  bool IsPostgreSQL() const { return std::string(GetParam().Target) == "postgresql9"; }
  bool IsMariaDB() const { return std::string(GetParam().Target) == "mysql8"; }
  // The statement with the system's name quotes.
  std::string Sql(std::string text) const {
    if (IsMariaDB())
      for (char& c : text)
        if (c == '"') c = '`';
    return text;
  }
  bool IsFirebird() const { return std::string(GetParam().Name).find("Firebird") != std::string::npos; }

  // A fresh, empty database for one cell.
  void FreshDatabase(const std::string& cell) {
    if (Connection) Connection->Disconnect();
    Connection.reset();
    scratch_.reset();
    fbScratch_.reset();
    myScratch_.reset();
    if (IsMariaDB()) {
      myScratch_ = std::make_unique<TMyScratchDatabase>(my_, "sweep_" + std::to_string(++cells_));
      auto my = std::make_unique<TMySQLConnection>();
      my->SetDBID(GetParam().Target);
      my->Parameters.SetValue("Host", my_.Host);
      my->Parameters.SetValue("Port", my_.Port);
      my->Parameters.SetValue("DatabaseName", myScratch_->Name());
      my->Parameters.SetValue("UserName", my_.User);
      my->Parameters.SetValue("Password", my_.Password);
      Connection = std::move(my);
    } else if (IsFirebird()) {
      std::string name = std::string(GetParam().Name) + "_" + std::to_string(++cells_);
      fbScratch_ = std::make_unique<TFbScratchDatabase>(fb_, name);
      auto fb = std::make_unique<TInterBaseConnection>();
      fb->SetDBID(GetParam().Target);
      fb->Parameters.SetValue("DatabaseName", fbScratch_->Name());
      fb->Parameters.SetValue("UserName", fb_.User);
      fb->Parameters.SetValue("Password", fb_.Password);
      Connection = std::move(fb);
    } else if (IsPostgreSQL()) {
      std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      name = name.substr(0, name.find('/')) + "_" + std::to_string(++cells_);
      scratch_ = std::make_unique<TPgScratchDatabase>(server_, name);
      auto pg = std::make_unique<TPostgreSQLConnection>();
      pg->SetDBID(GetParam().Target);
      pg->Parameters.SetValue("Host", server_.Host);
      pg->Parameters.SetValue("Port", server_.Port);
      pg->Parameters.SetValue("DatabaseName", scratch_->Name());
      pg->Parameters.SetValue("UserName", server_.User);
      pg->Parameters.SetValue("Password", server_.Password);
      Connection = std::move(pg);
    } else {
      if (folder_.empty()) folder_ = MakeTestTempDir();
      const std::string file = folder_ + "/" + std::to_string(++cells_) + ".db";
      std::ofstream(file).close();
      auto sqlite = std::make_unique<TSQLiteConnection>();
      sqlite->SetDBID(GetParam().Target);
      sqlite->Parameters.SetValue("databasefile", file);
      Connection = std::move(sqlite);
    }
    (void)cell;
    Connection->Connect();
  }

  std::unique_ptr<TDBRestructure> Engine() {
    std::unique_ptr<TDBRestructure> engine;
    if (IsMariaDB())
      engine = std::make_unique<TMySQLRestructure>(Connection.get());
    else if (IsFirebird())
      engine = std::make_unique<TInterBaseRestructure>(Connection.get());
    else if (IsPostgreSQL())
      engine = std::make_unique<TPostgreSQLRestructure>(Connection.get());
    else
      engine = std::make_unique<TSQLiteRestructure>(static_cast<TSQLiteConnection*>(Connection.get()));
    engine->OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error || kind == TVELMessageKind::Warning)
        Said.push_back(MessageKindName(kind) + ": " + text);
    };
    return engine;
  }

  void Reconnect() {
    if (!Connection->IsConnected()) Connection->Connect();
  }

  std::string Rows(const std::string& sql) {
    Reconnect();
    return FirstColumnOf(*Connection, Sql(sql));
  }
  std::string Columns(const std::string& table) {
    std::string sql = GetParam().ColumnsSQL;
    sql.replace(sql.find("%s"), 2, table);
    return Rows(sql);
  }
  // The first column of each row, sorted here (Firebird does not sort a
  // UNION by its first column), one line each.
  std::string SortedRows(const std::string& sql) {
    Reconnect();
    Connection->ExecSQL(sql);
    TDBQuery& q = *Connection->Query;
    std::vector<std::string> rows;
    for (q.First(); !q.Eof(); q.Next()) rows.push_back(q.FieldAsString(q.Fields()[0].get()));
    q.Close();
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
  }
  // What the server holds of the user's tables: columns with their types,
  // nullability and defaults, constraints, indexes and views, one sorted line
  // each. Equal before and after, nothing was changed.
  std::string Catalogue() {
    if (IsPostgreSQL())
      return SortedRows(
          "SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable || ' ' || "
          "coalesce(column_default, '') FROM information_schema.columns WHERE table_schema = 'public' "
          "UNION ALL SELECT conrelid::regclass::text || ' ' || conname || ' ' || pg_get_constraintdef(oid) "
          "FROM pg_constraint WHERE connamespace = 'public'::regnamespace "
          "UNION ALL SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' "
          "UNION ALL SELECT table_name || ' ' || view_definition FROM information_schema.views "
          "WHERE table_schema = 'public' ORDER BY 1");
    if (IsFirebird())
      return SortedRows(
          "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ' ' || RDB$FIELD_POSITION || ' ' || "
          "COALESCE(RDB$NULL_FLAG, 0) || ' ' || TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS "
          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
          "UNION ALL SELECT TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$CONSTRAINT_NAME) || ' ' || "
          "TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
          "UNION ALL SELECT TRIM(RDB$RELATION_NAME) || ' ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    if (IsMariaDB())
      return SortedRows(
          "SELECT CONCAT_WS(' ', table_name, column_name, ordinal_position, column_type, is_nullable, "
          "IFNULL(column_default, '')) FROM information_schema.columns WHERE table_schema = DATABASE() "
          "UNION ALL SELECT CONCAT_WS(' ', table_name, constraint_name, constraint_type) "
          "FROM information_schema.table_constraints WHERE table_schema = DATABASE() "
          "UNION ALL SELECT CONCAT_WS(' ', table_name, index_name, column_name) FROM information_schema.statistics "
          "WHERE table_schema = DATABASE() ORDER BY 1");
    return SortedRows("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY 1");
  }
  // The catalogue without the names a server makes up (keys, checks, the
  // indexes behind keys) and without column positions: what a database
  // altered to a model must share with one created from it.
  std::string Shape() {
    if (IsPostgreSQL())
      return SortedRows(
          "SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || coalesce(character_maximum_length, "
          "numeric_precision, 0) || ' ' || is_nullable || ' ' || coalesce(column_default, '') "
          "FROM information_schema.columns WHERE table_schema = 'public' "
          "UNION ALL SELECT conrelid::regclass::text || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
          "WHERE connamespace = 'public'::regnamespace "
          "UNION ALL SELECT tablename || ' ' || regexp_replace(indexdef, '^.* USING ', '') FROM pg_indexes "
          "WHERE schemaname = 'public' ORDER BY 1");
    if (IsFirebird())
      return SortedRows(
          "SELECT TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE || ' ' || "
          "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_PRECISION, 0) || ' ' || COALESCE(f.RDB$FIELD_SCALE, 0) || ' ' || "
          "COALESCE(rf.RDB$NULL_FLAG, 0) || ' ' || "
          "COALESCE(CAST(SUBSTRING(rf.RDB$DEFAULT_SOURCE FROM 1 FOR 100) AS VARCHAR(100)), '') "
          "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
          "WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 "
          "UNION ALL SELECT TRIM(rc.RDB$RELATION_NAME) || ' ' || TRIM(rc.RDB$CONSTRAINT_TYPE) || ' ' || "
          "COALESCE((SELECT LIST(TRIM(s.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS s "
          "WHERE s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME), '') FROM RDB$RELATION_CONSTRAINTS rc "
          "WHERE rc.RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND rc.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
          "UNION ALL SELECT TRIM(i.RDB$RELATION_NAME) || ' index ' || TRIM(i.RDB$INDEX_NAME) FROM RDB$INDICES i "
          "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS rc "
          "WHERE rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME) ORDER BY 1");
    if (IsMariaDB())
      return SortedRows(
          "SELECT CONCAT_WS(' ', table_name, column_name, column_type, is_nullable, IFNULL(column_default, '')) "
          "FROM information_schema.columns WHERE table_schema = DATABASE() "
          "UNION ALL SELECT CONCAT_WS(' ', table_name, constraint_name, constraint_type) "
          "FROM information_schema.table_constraints WHERE table_schema = DATABASE() "
          "UNION ALL SELECT CONCAT_WS(' ', table_name, constraint_name, check_clause) "
          "FROM information_schema.check_constraints WHERE constraint_schema = DATABASE() "
          "UNION ALL SELECT CONCAT_WS(' ', table_name, index_name, seq_in_index, column_name, non_unique) "
          "FROM information_schema.statistics WHERE table_schema = DATABASE() ORDER BY 1");
    return SortedRows(
        "SELECT m.name || '.' || p.name || ' ' || p.type || ' ' || p.\"notnull\" || ' ' || coalesce(p.dflt_value, '') || "
        "' ' || p.pk FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' "
        "UNION ALL SELECT m.name || ' index ' || il.\"unique\" || ' ' || il.origin || ' ' || "
        "(SELECT group_concat(ii.name) FROM pragma_index_info(il.name) ii) "
        "FROM sqlite_master m, pragma_index_list(m.name) il WHERE m.type = 'table' "
        "UNION ALL SELECT m.name || ' references ' || f.\"table\" || ' ' || f.\"from\" || ' ' || f.\"to\" "
        "FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table' ORDER BY 1");
  }
  static std::string ModelColumns(TVELEntity& table) {
    std::string out;
    for (int i = 0; i < table.Attributes.Count(); ++i) out += (i ? "," : "") + table.GetAttribute(i)->GetName();
    return out;
  }
  std::string Said_() const {
    std::string out;
    for (const std::string& line : Said) out += line + "\n";
    return out;
  }

  TShippedTargetsScope Targets;
  std::unique_ptr<TDBConnection> Connection;
  std::vector<std::string> Said;

private:
  TPgTestServer server_;
  TFbTestServer fb_;
  TMyTestServer my_;
  std::unique_ptr<TMyScratchDatabase> myScratch_;
  std::unique_ptr<TPgScratchDatabase> scratch_;
  std::unique_ptr<TFbScratchDatabase> fbScratch_;
  std::string folder_;
  int cells_ = 0;
};

// The text cut after each separator, the separator kept but for the last.
std::vector<std::string> SplitStatements(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(text.substr(from));
  return parts;
}

std::string SystemName(const ::testing::TestParamInfo<TLiveSystem>& info) { return info.param.Name; }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, AlterSweepLive, ::testing::ValuesIn(kLiveSystems), SystemName);

TEST_P(AlterSweepLive, EveryChangeKeepsEveryRowAndGivesTheChangedColumns) {
  for (const TSweepChange& change : SweepChanges()) {
    SCOPED_TRACE(change.Name);
    FreshDatabase(change.Name);
    Said.clear();
    auto base = BuildSweepModel(GetParam().Target, nullptr);
    ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
    Reconnect();
    for (const char* sql : kRows) Connection->ExecSQL(Sql(sql));

    auto before = BuildSweepModel(GetParam().Target, nullptr);
    auto now = BuildSweepModel(GetParam().Target, &change);
    const bool done = Engine()->GenerateAlterScript(now.get(), before.get(), nullptr, false);
    // A change refused before the first statement leaves every table as it was.
    const bool refused = !done && Said_().find("The alteration was not started") != std::string::npos;
    EXPECT_TRUE(done || refused) << Said_();
    if (refused) now = BuildSweepModel(GetParam().Target, nullptr);

    TVELObjectRefs tables;
    now->GetEntities(tables);
    for (TVELNamedObject* object : tables) {
      auto* table = static_cast<TVELEntity*>(object);
      EXPECT_EQ(Columns(table->GetName()), ModelColumns(*table)) << table->GetName() << "\n" << Said_();
      const auto* old = dynamic_cast<TVELEntity*>(before->FindMatching(table));
      const std::string expected = old == nullptr ? "0" : old->GetName() == "item" ? "3" : "2";
      EXPECT_EQ(Rows("SELECT count(*) FROM \"" + table->GetName() + "\""), expected) << table->GetName();
    }
    // A renamed table keeps its key as well as its rows.
    if (std::string(change.Name) == "rename table") {
      Reconnect();
      EXPECT_THROW(Connection->ExecSQL(Sql("INSERT INTO \"tag_list\" (\"id\", \"name\") VALUES (1, 'again')")), EVELError);
    }
    // The catalogue is the one the changed model creates, or the old one
    // where the road said the target cannot make the change.
    const bool warned = Said_().find("must be made by hand") != std::string::npos;
    const std::string altered = Shape();
    const auto shapeCreatedFrom = [&](const TSweepChange* made) {
      FreshDatabase(std::string(change.Name) + " created");
      auto created = BuildSweepModel(GetParam().Target, made);
      EXPECT_TRUE(Engine()->GenerateCreateScript(created.get(), false)) << Said_();
      return Shape();
    };
    const std::string changed = shapeCreatedFrom(refused ? nullptr : &change);
    if (altered != changed && warned && !refused) {
      EXPECT_EQ(altered, shapeCreatedFrom(nullptr)) << "neither the changed nor the old catalogue";
    } else {
      EXPECT_EQ(altered, changed);
    }
  }
}

// The third change cannot be made (NULLs refuse NOT NULL): PostgreSQL and
// SQLite roll the first two back, Firebird and MariaDB, which commit each DDL
// statement, find the NULL rows before the first statement and change
// nothing. Either way the log says why, and the database is as it was.
TEST_P(AlterSweepLive, FailingStatementLeavesTheDatabaseAsItWas) {
  FreshDatabase("fail");
  auto base = BuildSweepModel(GetParam().Target, nullptr);
  ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
  Reconnect();
  for (const char* sql : kRows) Connection->ExecSQL(Sql(sql));
  auto before = BuildSweepModel(GetParam().Target, nullptr);
  auto now = BuildSweepModel(GetParam().Target, nullptr);
  FindColumn(*now, "customer", "name")->SetNotNull(false);
  FindColumn(*now, "customer", "note")->Name = "remark";
  FindColumn(*now, "item", "tag_id")->SetNotNull(true);  // rows hold NULL
  const std::string catalogue = Catalogue();
  ASSERT_NE(catalogue.find("customer"), std::string::npos) << catalogue;
  Said.clear();
  auto engine = Engine();
  std::vector<std::string> ran;
  const auto forward = engine->OnLog;
  engine->OnLog = [&](TVELLogger* logger, TVELMessageKind kind, TVELLogSubject* subject, const std::string& text) {
    if (text.rfind("SQL executed", 0) == 0) ran.push_back(text);
    forward(logger, kind, subject, text);
  };
  EXPECT_FALSE(engine->GenerateAlterScript(now.get(), before.get(), nullptr, false));
  const std::string said = Said_();
  if (IsPostgreSQL()) {
    // The first two statements ran; the third is logged with the server's words.
    EXPECT_EQ(ran.size(), 2u) << said;
    EXPECT_NE(said.find("ALTER TABLE \"item\" ALTER COLUMN \"tag_id\" SET NOT NULL"), std::string::npos) << said;
    EXPECT_NE(said.find("null value"), std::string::npos) << said;
  }
  if (IsFirebird() || IsMariaDB()) {
    EXPECT_NE(said.find("Column \"item.tag_id\" cannot become NOT NULL: 2 row(s) of the table hold NULL in it"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("not started"), std::string::npos) << said;
  } else {
    EXPECT_NE(said.find("rolled back"), std::string::npos) << said;
  }
  EXPECT_EQ(Columns("customer"), "id,name,note");
  EXPECT_EQ(Catalogue(), catalogue);
  Reconnect();
  EXPECT_THROW(Connection->ExecSQL(Sql("INSERT INTO \"customer\" (\"id\", \"name\") VALUES (5, NULL)")), EVELError);
  EXPECT_EQ(Rows("SELECT count(*) FROM \"customer\""), "2");
  EXPECT_EQ(Rows("SELECT count(*) FROM \"item\" WHERE \"tag_id\" IS NULL"), "2");
}

// A failure none of the checks before the first statement foresees: a new
// unique constraint over rows that repeat the value, between a change before
// it and a foreign key after it. PostgreSQL, SQLite and Firebird (where the
// server checks the rows only at the commit) roll the whole alter back;
// MariaDB, which commits each statement, stops at the failure and lists what
// ran, what failed and what was not run, and its catalogue shows exactly that.
TEST_P(AlterSweepLive, FailureMidwayRollsBackOrListsWhatRanAndWhatDidNot) {
  FreshDatabase("midway");
  auto base = BuildSweepModel(GetParam().Target, nullptr);
  ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
  Reconnect();
  for (const char* sql : kRows) Connection->ExecSQL(Sql(sql));
  Connection->ExecSQL(Sql("INSERT INTO \"tag\" (\"id\", \"name\") VALUES (3, 'red')"));
  auto before = BuildSweepModel(GetParam().Target, nullptr);
  auto now = BuildSweepModel(GetParam().Target, nullptr);
  FindColumn(*now, "customer", "name")->SetNotNull(false);
  for (const char* name : {"add unique", "add foreign key"})
    for (const TSweepChange& change : SweepChanges())
      if (std::string(change.Name) == name) change.Apply(*now, SweepQuoted(GetParam().Target, "").substr(0, 1),
                                                          SweepQuoted(GetParam().Target, "").substr(1));
  now->SelectAllObjects();
  const std::string catalogue = Catalogue();
  Said.clear();
  EXPECT_FALSE(Engine()->GenerateAlterScript(now.get(), before.get(), nullptr, false));
  const std::string said = Said_();
  if (IsMariaDB()) {
    const std::size_t stopped = said.find("The alteration stopped at its first failing statement.");
    ASSERT_NE(stopped, std::string::npos) << said;
    const std::string report = said.substr(stopped);
    const std::size_t ran = report.find("\r\nRan:"), failed = report.find("\r\nFailed:"),
                      notRun = report.find("\r\nNot run:");
    ASSERT_TRUE(ran < failed && failed < notRun && notRun != std::string::npos) << report;
    EXPECT_NE(report.substr(ran, failed - ran).find("`customer`"), std::string::npos) << report;
    EXPECT_NE(report.substr(failed, notRun - failed).find("UQ_tag_name"), std::string::npos) << report;
    EXPECT_NE(report.substr(notRun).find("FK_item_tag"), std::string::npos) << report;
    // What ran stays, and nothing else changed.
    const std::string after = Catalogue();
    EXPECT_NE(after, catalogue);
    EXPECT_NE(after.find("customer name 2 varchar(40) YES"), std::string::npos) << after;
    EXPECT_EQ(after.find("UQ_tag_name"), std::string::npos) << after;
    EXPECT_EQ(after.find("FK_item_tag"), std::string::npos) << after;
  } else {
    EXPECT_NE(said.find("rolled back"), std::string::npos) << said;
    EXPECT_EQ(Catalogue(), catalogue);
  }
  EXPECT_EQ(Rows("SELECT count(*) FROM \"tag\""), "3");
  EXPECT_EQ(Rows("SELECT count(*) FROM \"item\""), "3");
}

// The faults the alter road had, each with the change that showed it, run
// live with rows on every engine: the change is made (or refused in words
// before the first statement), every row stays, and the catalogue is the one
// a fresh create of the changed model has.
TEST_P(AlterSweepLive, FormerFaultsOfTheAlterRoadKeepRowsAndMatchAFreshCreate) {
  const std::string target = GetParam().Target;
  struct TCase {
    const char* Name;
    void (*Base)(TVELDataDictionary&);    // both versions, before the change
    void (*Change)(TVELDataDictionary&);  // the new version
  };
  const auto noBase = [](TVELDataDictionary&) {};
  const auto customerIndex = [](TVELDataDictionary& m) {
    auto* index = m.FindEntity("item")->AddChild<TVELIndex>(false);
    index->Name = "IX_item_customer";
    index->UseNameTemplate = false;
    index->AddColumn(FindColumn(m, "item", "customer_id"), "");
  };
  const TCase cases[] = {
      // Firebird refuses to rename a column a key's index holds.
      {"rename a key column the foreign key refers to", noBase,
       [](TVELDataDictionary& m) { FindColumn(m, "customer", "id")->Name = "customer_no"; }},
      {"rename a foreign key column", noBase,
       [](TVELDataDictionary& m) { FindColumn(m, "item", "customer_id")->Name = "buyer_id"; }},
      // MariaDB refuses to drop the index its foreign key uses.
      {"drop the index a foreign key uses", customerIndex,
       [](TVELDataDictionary& m) {
         TVELEntity* item = m.FindEntity("item");
         item->Indexes.DeleteObject(item->Indexes.FindByName("IX_item_customer"));
       }},
      {"rename the index a foreign key uses", customerIndex,
       [](TVELDataDictionary& m) { m.FindEntity("item")->Indexes.FindByName("IX_item_customer")->Name = "IX_item_buyer"; }},
      // The order of the columns changes: a statement or a Warning.
      {"move a column", noBase,
       [](TVELDataDictionary& m) {
         TVELEntity* item = m.FindEntity("item");
         item->Attributes.Move(item->Attributes.IndexOf(FindColumn(m, "item", "label")), 1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // SQLite rebuilds the parent under the new column name, and its children
    // still name the old one: that road is refused and rolled back whole,
    // which the failure tests cover.
    if (std::string(GetParam().Name) == "SQLite" && std::string(c.Name).find("refers to") != std::string::npos)
      continue;
    const auto build = [&](bool changed) {
      auto model = BuildSweepModel(target, nullptr);
      c.Base(*model);
      if (changed) c.Change(*model);
      model->SelectAllObjects();
      return model;
    };
    FreshDatabase(c.Name);
    Said.clear();
    auto base = build(false);
    ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
    Reconnect();
    for (const char* sql : kRows) Connection->ExecSQL(Sql(sql));
    auto before = build(false);
    auto now = build(true);
    const bool done = Engine()->GenerateAlterScript(now.get(), before.get(), nullptr, false);
    EXPECT_TRUE(done) << Said_();
    EXPECT_EQ(Rows("SELECT count(*) FROM \"item\""), "3");
    EXPECT_EQ(Rows("SELECT count(*) FROM \"customer\""), "2");
    const bool warned = Said_().find("must be made by hand") != std::string::npos;
    if (std::string(c.Name) == "move a column" && !warned)
      EXPECT_EQ(Columns("item"), ModelColumns(*now->FindEntity("item")));
    const std::string altered = Shape();
    FreshDatabase(std::string(c.Name) + " created");
    auto created = build(true);
    EXPECT_TRUE(Engine()->GenerateCreateScript(created.get(), false)) << Said_();
    EXPECT_EQ(altered, Shape());
  }
}

// Objects the model does not hold still read what a change drops: a foreign
// key of a table made by hand into tag, and (on Firebird) a view made by hand
// on customer.note. Firebird and MariaDB name them before the first
// statement; PostgreSQL's refusal rolls the whole alter back. Nothing changes.
TEST_P(AlterSweepLive, ObjectsOutsideTheModelThatReadWhatGoesStopTheRoad) {
  if (std::string(GetParam().Name) == "SQLite") GTEST_SKIP() << "SQLite refuses neither change";
  FreshDatabase("outside");
  auto base = BuildSweepModel(GetParam().Target, nullptr);
  ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
  Reconnect();
  for (const char* sql : kRows) Connection->ExecSQL(Sql(sql));
  Connection->ExecSQL(Sql("CREATE TABLE \"extra\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"tag_ref\" INTEGER, "
                          "CONSTRAINT \"FK_extra_tag\" FOREIGN KEY (\"tag_ref\") REFERENCES \"tag\" (\"id\"))"));
  Connection->ExecSQL(Sql("CREATE VIEW \"notes\" AS SELECT \"note\" FROM \"customer\""));
  auto before = BuildSweepModel(GetParam().Target, nullptr);
  auto now = BuildSweepModel(GetParam().Target, nullptr);
  now->DeleteObject(now->FindEntity("tag"));
  now->FindEntity("customer")->Attributes.DeleteObject(FindColumn(*now, "customer", "note"));
  const std::string catalogue = Catalogue();
  Said.clear();
  EXPECT_FALSE(Engine()->GenerateAlterScript(now.get(), before.get(), nullptr, false));
  const std::string said = Said_();
  if (IsFirebird() || IsMariaDB()) {
    EXPECT_NE(said.find("Table \"tag\" cannot be dropped: foreign key \"FK_extra_tag\" of table \"extra\" refers to it"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("not started"), std::string::npos) << said;
  }
  if (IsFirebird() || IsMariaDB()) {
    EXPECT_NE(said.find("Column \"customer.note\" cannot be dropped: view \"notes\" reads it"), std::string::npos)
        << said;
  }
  EXPECT_EQ(Rows("SELECT count(*) FROM \"tag\""), "2");
  EXPECT_EQ(Catalogue(), catalogue);
  EXPECT_EQ(Rows("SELECT count(*) FROM \"notes\""), "2");
}

// A column check the model holds without a name, removed: the server's own
// name for it is found, and the row it forbade goes in afterwards.
TEST_P(AlterSweepLive, RemovedUnnamedColumnCheckAcceptsTheRowItForbade) {
  FreshDatabase("check");
  auto base = BuildSweepModel(GetParam().Target, nullptr);
  ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
  Reconnect();
  const std::string forbidden = "INSERT INTO \"item\" (\"id\", \"qty\") VALUES (9, -1)";
  EXPECT_THROW(Connection->ExecSQL(Sql(forbidden)), EVELError);
  auto before = BuildSweepModel(GetParam().Target, nullptr);
  auto now = BuildSweepModel(GetParam().Target, nullptr);
  FindColumn(*now, "item", "qty")->SetCheckConstraint("");
  Said.clear();
  EXPECT_TRUE(Engine()->GenerateAlterScript(now.get(), before.get(), nullptr, false)) << Said_();
  Reconnect();
  EXPECT_EQ(Said_(), "");
  EXPECT_NO_THROW(Connection->ExecSQL(Sql(forbidden)));
  EXPECT_EQ(Rows("SELECT count(*) FROM \"item\""), "1");
}

// The script's own catalogue look-ups, run as a user runs the script: the
// column check and the primary key the server named itself are found and
// dropped, the key comes back over its new columns, and every row stays.
// MariaDB keeps a column check in the column, which the script writes again
// without it; a check named as MySQL 8 names one (made here by hand) is
// found and dropped by its name.
TEST_P(AlterSweepLive, ScriptLookUpsDropWhatTheServerNamed) {
  if (!IsFirebird() && !IsMariaDB()) GTEST_SKIP() << "the script's look-ups run here on Firebird and MariaDB";
  if (std::string(GetParam().Target) == "interbase2020") GTEST_SKIP() << "InterBase's target has no look-up block";
  struct TCase {
    const char* Change;
    std::vector<std::string> Before;  // made by hand before the script
    const char* Refused;              // before the script
    const char* Accepted;             // after it
  };
  const std::string negativeQty = "INSERT INTO \"item\" (\"id\", \"qty\") VALUES (9, -1)";
  std::vector<TCase> cases = {
      {"drop column check", {}, negativeQty.c_str(), negativeQty.c_str()},
      {"change primary key", {}, "INSERT INTO \"tag\" (\"id\", \"name\") VALUES (1, 'red')",
       "INSERT INTO \"tag\" (\"id\", \"name\") VALUES (1, 'green')"},
  };
  if (IsMariaDB())
    cases.push_back({"drop column check",
                     {"ALTER TABLE `item` MODIFY COLUMN `qty` INT", "ALTER TABLE `item` ADD CONSTRAINT `item_chk_1` CHECK (`qty` >= 0)"},
                     negativeQty.c_str(), negativeQty.c_str()});
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Change) + (c.Before.empty() ? "" : ", checked as MySQL 8 names it"));
    const TSweepChange* change = nullptr;
    for (const TSweepChange& s : SweepChanges())
      if (std::string(s.Name) == c.Change) change = &s;
    ASSERT_NE(change, nullptr);
    FreshDatabase(c.Change);
    auto base = BuildSweepModel(GetParam().Target, nullptr);
    ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
    Reconnect();
    for (const char* sql : kRows) Connection->ExecSQL(Sql(sql));
    for (const std::string& sql : c.Before) Connection->ExecSQL(sql);
    EXPECT_THROW(Connection->ExecSQL(Sql(c.Refused)), EVELError);

    const TSweepCell cell = RunSweepCell(GetParam().Target, *change);
    ASSERT_TRUE(cell.Succeeded && cell.LogLines.empty()) << cell.Text();
    for (const std::string& entry : cell.Statements) {
      // The client sends what ends at each terminator on its own; Firebird's
      // driver reads SET TERM itself.
      std::vector<std::string> statements{entry};
      if (IsMariaDB()) statements = SplitStatements(entry, ";\r\n");
      for (const std::string& statement : statements) {
        // isql's words for the script's one transaction; the driver commits each statement.
        if (statement.rfind("COMMIT", 0) == 0 || statement.rfind("SET AUTODDL", 0) == 0) continue;
        EXPECT_NO_THROW(Connection->ExecSQL(statement)) << statement;
      }
    }
    Reconnect();
    EXPECT_NO_THROW(Connection->ExecSQL(Sql(c.Accepted)));
    EXPECT_THROW(Connection->ExecSQL(Sql(c.Accepted)), EVELError) << "the new key holds";
    const bool check = std::string(c.Change) == "drop column check";
    EXPECT_EQ(Rows("SELECT count(*) FROM \"item\""), check ? "4" : "3");
    EXPECT_EQ(Rows("SELECT count(*) FROM \"tag\""), check ? "2" : "3");
    // The column written again keeps what the model gives it.
    if (check) EXPECT_EQ(Columns("item"), "id,customer_id,tag_id,qty,price,label");
  }
}

// Views on item's label and on that view. A dropped column the view still
// reads stops the road before it starts, with the view named; a type change
// of the column (which PostgreSQL refuses while a view reads it) takes the
// views down first and brings them back, reading every row.
TEST_P(AlterSweepLive, ViewsAroundAChangeComeBackOrStopTheRoadBeforeItStarts) {
  const std::string target = GetParam().Target;
  const auto build = [&](void (*change)(TVELDataDictionary&)) {
    auto model = BuildSweepModel(target, nullptr);
    AddSweepView(*model, target, "item_label", "item", {"id", "label"});
    AddSweepView(*model, target, "label_ids", "item_label", {"id"});
    if (change != nullptr) change(*model);
    model->SelectAllObjects();
    return model;
  };
  FreshDatabase("views");
  auto base = build(nullptr);
  ASSERT_TRUE(Engine()->GenerateCreateScript(base.get(), false)) << Said_();
  Reconnect();
  for (const char* sql : kRows) Connection->ExecSQL(Sql(sql));

  auto before = build(nullptr);
  auto dropped = build([](TVELDataDictionary& m) {
    m.FindEntity("item")->Attributes.DeleteObject(FindColumn(m, "item", "label"));
  });
  Said.clear();
  EXPECT_FALSE(Engine()->GenerateAlterScript(dropped.get(), before.get(), nullptr, false));
  EXPECT_NE(Said_().find("View \"item_label\" reads column \"item.label\""), std::string::npos) << Said_();
  EXPECT_EQ(Columns("item"), "id,customer_id,tag_id,qty,price,label");
  EXPECT_EQ(Rows("SELECT count(*) FROM \"label_ids\""), "3");

  auto retyped = build([](TVELDataDictionary& m) { FindColumn(m, "item", "label")->DataType->SetLength("40"); });
  before = build(nullptr);
  Said.clear();
  EXPECT_TRUE(Engine()->GenerateAlterScript(retyped.get(), before.get(), nullptr, false)) << Said_();
  EXPECT_EQ(Rows("SELECT count(*) FROM \"label_ids\""), "3");
  EXPECT_EQ(Rows("SELECT count(*) FROM \"item_label\" WHERE \"label\" = 'c'"), "1");
  EXPECT_EQ(Rows("SELECT count(*) FROM \"item\""), "3");
}

// The alter script run by isql itself, stopping at its first error: with a
// rebuild it commits part-way, and the look-up blocks that drop what the
// server named are committed around (isql deadlocked on them); without one
// it is one transaction that a failure leaves undone.
TEST(AlterScriptOnFirebird, IsqlRunsTheLookUpBlocksAndOneTransactionIsUndoneWhole) {
  TFbTestServer server;
  if (!FindFbTestServer(server)) {
    if (RunningInCI()) FAIL() << "no Firebird test server";
    GTEST_SKIP() << "no Firebird test server (./test.sh starts one through tests/with-db-servers.sh)";
  }
  TShippedTargetsScope targets;
  const std::string work = MakeTestTempDir();
  struct TCase {
    const char* Name;
    void (*Change)(TVELDataDictionary&);
    bool Fails;  // a row breaks the new unique constraint
  };
  const TCase cases[] = {
      {"rebuild, column check and primary key",
       [](TVELDataDictionary& m) {
         m.FindEntity("customer")->Name = "client";
         FindColumn(m, "item", "qty")->SetCheckConstraint("");
         FindColumn(m, "tag", "name")->SetPrimaryKey(true);
       },
       false},
      {"column check and a unique constraint the rows break",
       [](TVELDataDictionary& m) {
         FindColumn(m, "item", "qty")->SetCheckConstraint("");
         FindColumn(m, "customer", "name")->SetNotNull(false);
         auto* unique = m.FindEntity("tag")->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
         unique->Name = "UQ_tag_name";
         unique->UseNameTemplate = false;
         unique->AttributeIDs.AddAttribute(*FindColumn(m, "tag", "name"));
       },
       true},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFbScratchDatabase scratch(server, "isql_alter_" + std::to_string(++n));
    TInterBaseConnection connection;
    connection.SetDBID("firebird3");
    connection.Parameters.SetValue("DatabaseName", scratch.Name());
    connection.Parameters.SetValue("UserName", server.User);
    connection.Parameters.SetValue("Password", server.Password);
    auto base = BuildSweepModel("firebird3", nullptr);
    ASSERT_TRUE(connection.Restructure->GenerateCreateScript(base.get(), false));
    connection.Connect();
    for (const char* sql : kRows) connection.ExecSQL(sql);
    connection.ExecSQL("INSERT INTO \"tag\" (\"id\", \"name\") VALUES (3, 'red')");
    const auto catalogue = [&] {
      return FirstColumnOf(connection, "SELECT LIST(TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$CONSTRAINT_NAME), ',') "
                                       "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL'") +
             FirstColumnOf(connection, "SELECT LIST(TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || "
                                       "COALESCE(RDB$NULL_FLAG, 0), ',') FROM RDB$RELATION_FIELDS "
                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    };
    const std::string before = catalogue();
    connection.Disconnect();

    auto old = BuildSweepModel("firebird3", nullptr);
    auto now = BuildSweepModel("firebird3", nullptr);
    c.Change(*now);
    now->SelectAllObjects();
    TInterBaseConnection scriptOnly;
    scriptOnly.SetDBID("firebird3");
    ASSERT_TRUE(scriptOnly.Restructure->GenerateAlterScript(now.get(), old.get(), nullptr, true));
    const std::filesystem::path file = work + "/" + std::to_string(n) + ".sql";
    SaveScriptToFile(scriptOnly.Restructure->Script, file);
    const TClientRun run = RunIsql(server, scratch.Name(), {file}, true, work);
    connection.Connect();
    if (c.Fails) {
      EXPECT_FALSE(run.Ran) << run.Output;
      EXPECT_NE(run.Output.find("UQ_tag_name"), std::string::npos) << run.Output;
      EXPECT_EQ(catalogue(), before);
      EXPECT_THROW(connection.ExecSQL("INSERT INTO \"item\" (\"id\", \"qty\") VALUES (9, -1)"), EVELError);
    } else {
      EXPECT_TRUE(run.Ran) << run.Output;
      EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM \"client\""), "2");
      EXPECT_NO_THROW(connection.ExecSQL("INSERT INTO \"item\" (\"id\", \"qty\") VALUES (9, -1)"));
      EXPECT_NO_THROW(connection.ExecSQL("INSERT INTO \"tag\" (\"id\", \"name\") VALUES (1, 'green')"));
    }
    connection.Disconnect();
  }
  std::filesystem::remove_all(work);
}

// Chinook's create script, read from its PostgreSQL form and moved to the
// firebird3 target, runs whole on Firebird 3.
TEST(ChinookOnFirebird, CreateScriptRunsLive) {
  REQUIRE_SQL_CORPUS();
  TFbTestServer server;
  if (!FindFbTestServer(server)) {
    if (RunningInCI()) FAIL() << "no Firebird test server";
    GTEST_SKIP() << "no Firebird test server (./test.sh starts one through tests/with-db-servers.sh)";
  }
  TShippedTargetsScope targets;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  TStringList messages;
  ImportSQLFile(*model, nullptr, CorpusSqlDir() + "/chinook/Chinook_PostgreSql.sql", nullptr, &messages);
  TVELObjectRefs tables;
  model->GetEntities(tables);
  ASSERT_EQ(tables.Count(), 11);
  model->SetTargetDBMS("firebird3");
  model->ChangeTargetDBMS("postgresql9");
  model->SelectAllObjects();

  TFbScratchDatabase scratch(server, "chinook");
  TInterBaseConnection connection;
  connection.SetDBID("firebird3");
  connection.Parameters.SetValue("DatabaseName", scratch.Name());
  connection.Parameters.SetValue("UserName", server.User);
  connection.Parameters.SetValue("Password", server.Password);
  TInterBaseRestructure engine(&connection);
  std::string said;
  engine.OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
    if (kind == TVELMessageKind::Error) said += text + "\n";
  };
  EXPECT_TRUE(engine.GenerateCreateScript(model.get(), false)) << said;
  connection.Connect();
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
                                      "RDB$VIEW_BLR IS NULL"),
            "11");
  EXPECT_EQ(FirstColumnOf(connection, "SELECT count(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                      "RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"),
            "11");
  connection.Disconnect();
}
