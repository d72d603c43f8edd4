/*
 * Runs the SQLite table rebuild against a real database file and checks what happens to rows,
 * views, child tables, indexes and connection settings. A test describes the same table twice, as
 * an old and a new model, and hands both to the generator, which judges whether a rebuild is
 * needed, performs it live or writes it as a script. The live and script tests then query the
 * database and read the logged statements or errors. The model pair must be built by the same
 * steps in the same order, because columns are matched by identifier and not by name. The fixture
 * owns one connection, and the generator under test belongs to that connection.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// Two models built by the same steps get the same identifiers, so the
// objects of the old one match those of the new one.
struct TTableModel {
  // Held by pointer so that a TTableModel can be moved, as when a lambda returns one, without the
  // dictionary changing address; Table points into it.
  std::unique_ptr<TVELDataDictionary> Model = std::make_unique<TVELDataDictionary>();
  // Borrowed from Model, which owns the entity and must outlive this pointer.
  TVELEntity* Table = nullptr;

  // The table takes its identifier before any column is made, so two calls with equal column lists
  // number their objects alike.
  TTableModel(const std::string& table, const std::vector<std::string>& columns) {
    Model->SetTargetDBMS("t1");
    auto entity = std::make_unique<TVELEntity>(Model.get());
    entity->Name = table;
    entity->ID = Model->NewID();
    Table = Model->Add(std::move(entity));
    for (const std::string& name : columns) Column(name);
  }
  // Appends an INTEGER column at the end. Tests that want it elsewhere move it afterwards, which
  // keeps the identifiers of the earlier columns equal in both models.
  TVELAttribute* Column(const std::string& name) {
    TVELAttribute* a = Table->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->DataType->SetPropertyValue("DataType", "INTEGER");
    return a;
  }
  // Takes the current position, counted from 0, so the same index can name another column after a
  // Move.
  TVELAttribute* At(int i) const { return Table->GetAttribute(i); }
};

class SQLiteRestructure : public ::testing::Test {
protected:
  // The database file has to exist before Connect, so the generator creates it first. A failed
  // creation ends the set-up through ASSERT_TRUE.
  void SetUp() override {
    dir_ = MakeTestTempDir();
    connection_ = CreateDBConnection("sqlite");
    connection_->SetDBID("sqlitelive");
    connection_->Parameters.SetValue("databasefile", dir_ + "/alter.db");
    ASSERT_TRUE(connection_->Restructure->CreateDatabase());
    connection_->Connect();
    // The connection owns the generator; this is a shortcut that dies with it.
    gen_ = connection_->Restructure;
    // An error is stored in both lists: log_ keeps the full sequence of messages, errors_ just the
    // failures, so an empty errors_ means the generator reported none.
    gen_->OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      log_.push_back(text);
      if (kind == TVELMessageKind::Error) errors_.push_back(text);
    };
  }
  // The connection goes first so that the database file is closed before its directory is removed.
  // The error_code overload keeps a failed removal from throwing out of the tear-down.
  void TearDown() override {
    connection_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Run(const std::string& sql) { connection_->ExecSQL(sql); }
  // The first column of every row, joined by ",".
  std::string Column0(const std::string& sql) { return FirstColumnOf(*connection_, sql); }
  std::string Tables() { return Column0("select name from sqlite_master where type='table' order by name"); }
  std::string Columns(const std::string& table) { return Column0("select name from pragma_table_info('" + table + "')"); }

  // T1(A key, B) with three rows, a view V reading it and a child CH whose
  // two rows cascade from it.
  void CreateT1WithViewAndChild() {
    // INTEGER PRIMARY KEY makes A an alias of the rowid, so SQLite creates no separate index for
    // the key.
    Run("CREATE TABLE \"T1\" (\"A\" INTEGER PRIMARY KEY, \"B\" INTEGER)");
    Run("INSERT INTO T1 VALUES (1, 10), (2, 20), (3, 30)");
    Run("CREATE VIEW V AS SELECT A, B FROM T1");
    // The cascade is what makes lost rows visible: with foreign keys enforced, dropping T1 first
    // deletes its rows, and that would delete the matching rows here.
    Run("CREATE TABLE CH (ID INTEGER, A INTEGER REFERENCES T1(A) ON DELETE CASCADE)");
    Run("INSERT INTO CH VALUES (1, 1), (2, 2)");
  }
  // A stays the key on both sides (the child's key needs it); the new model
  // gets C between A and B.
  static void KeyAAndInsertC(TTableModel& before, TTableModel& now) {
    before.At(0)->SetPrimaryKey(true);
    now.At(0)->SetPrimaryKey(true);
    now.Model->SelectAllObjects();
    now.Column("C");
    // Positions count from 0: A, B, C becomes A, C, B. C was still created last, so A and B keep
    // the identifiers they have in the old model.
    now.Table->Attributes.Move(2, 1);
  }

  // Takes the new model first, as RecreateTable does. The old model is set on the generator and
  // again on its template filler, since each holds its own pointer. Returns false when the rebuild
  // fails or is refused.
  bool Recreate(TTableModel& now, TTableModel& before) {
    gen_->Model = now.Model.get();
    gen_->OldModel = before.Model.get();
    gen_->Filler->OldModel = before.Model.get();
    return gen_->RecreateTable(*now.Table, *before.Table);
  }

  // Declared before the connection, so it is set up earlier and torn down later than the
  // connection that is created under it.
  TFixtureTargetsScope targets_;
  std::string dir_;
  std::unique_ptr<TDBConnection> connection_;
  TDBRestructure* gen_ = nullptr;
  std::vector<std::string> log_, errors_;
};

}  // namespace

TEST_F(SQLiteRestructure, GeneratorIsTheDriversOwn) {
  EXPECT_NE(dynamic_cast<TSQLiteRestructure*>(connection_->Restructure), nullptr);
}

TEST_F(SQLiteRestructure, InsertedColumnRebuildsTheTableKeepingRowsViewsAndChildren) {
  CreateT1WithViewAndChild();
  TTableModel before("T1", {"A", "B"});
  TTableModel now("T1", {"A", "B"});
  KeyAAndInsertC(before, now);
  // Position 1 is C after the move. The flag is set by hand because MustRecreateTable is called
  // here directly, without the alter road around it.
  now.At(1)->Shifted = true;

  EXPECT_TRUE(gen_->MustRecreateTable(*now.Table, *before.Table));
  ASSERT_TRUE(Recreate(now, before)) << (errors_.empty() ? "" : errors_.front());
  EXPECT_TRUE(errors_.empty());

  std::string statements;
  for (const std::string& line : log_) statements += line + "\n";
  // Gives the offset of the first match in the joined log, so comparing two offsets compares the
  // order in which the statements were logged.
  const auto at = [&](const std::string& text) { return statements.find(text); };
  // Presence is asserted before order: a missing text yields npos, the largest value, and would
  // pass as the right-hand side of a less-than check.
  ASSERT_NE(at("CREATE TABLE \"T1_TMP\""), std::string::npos) << statements;
  // C is left out of both column lists because the old table has nothing to copy into it; the
  // copied rows get its default, here NULL.
  ASSERT_NE(at("INSERT INTO \"T1_TMP\" (\"A\",\"B\") SELECT \"A\",\"B\" FROM \"T1\""), std::string::npos);
  ASSERT_NE(at("DROP TABLE \"T1\""), std::string::npos);
  ASSERT_NE(at("ALTER TABLE \"T1_TMP\" RENAME TO \"T1\""), std::string::npos);
  EXPECT_LT(at("CREATE TABLE \"T1_TMP\""), at("INSERT INTO"));
  EXPECT_LT(at("INSERT INTO"), at("DROP TABLE \"T1\""));
  EXPECT_LT(at("DROP TABLE \"T1\""), at("ALTER TABLE"));

  // The copy was built as T1_TMP, so both models are checked to carry the real name once the
  // rebuild is over.
  EXPECT_EQ(now.Table->GetName(), "T1");
  EXPECT_EQ(before.Table->GetName(), "T1");
  EXPECT_EQ(Columns("T1"), "A,C,B");
  EXPECT_EQ(Column0("select count(*) from T1"), "3");
  EXPECT_EQ(Column0("select B from V order by A"), "10,20,30");
  EXPECT_EQ(Column0("select count(*) from CH"), "2");
  EXPECT_EQ(Tables(), "CH,T1");
  // The rebuild leaves the connection as it found it.
  EXPECT_EQ(Column0("PRAGMA foreign_keys"), "0");
  // The rebuild needs the old rename rules while a view reads T1; left on, the setting would
  // change how later renames in this session behave.
  EXPECT_EQ(Column0("PRAGMA legacy_alter_table"), "0");
  // The child's key still names the rebuilt table and still cascades.
  EXPECT_EQ(Column0("select \"table\" from pragma_foreign_key_list('CH')"), "T1");
  // Enforcement is switched on just now, to test the child's key after the rebuild.
  // foreign_key_check returns one row per violation, so an empty result means each child row found
  // its parent.
  Run("PRAGMA foreign_keys=ON");
  EXPECT_EQ(Column0("PRAGMA foreign_key_check"), "");
  // CH held (1, 1) and (2, 2); deleting key 1 cascades to the first, which leaves ID 2.
  Run("DELETE FROM T1 WHERE A = 1");
  EXPECT_EQ(Column0("select ID from CH"), "2");
}

TEST_F(SQLiteRestructure, FailedCopyKeepsTheOldTableAndItsRows) {
  CreateT1WithViewAndChild();
  TTableModel before("T1", {"A", "B"});
  TTableModel now("T1", {"A", "B"});
  // NOT NULL without a default makes the copy fail: the INSERT names A and B, C would become NULL,
  // and T1 has three rows to trip over it.
  now.Column("C")->SetNotNull(true);
  now.Table->Attributes.Move(2, 1);

  EXPECT_FALSE(Recreate(now, before));
  ASSERT_FALSE(errors_.empty());
  // rfind from position 0 is a prefix test. The summary comes last; the engine's own message is
  // looked for among all the errors below.
  EXPECT_EQ(errors_.back().rfind("Problem recreating table \"T1\".", 0), 0u) << errors_.back();
  bool copyFailed = false;
  for (const std::string& e : errors_) copyFailed |= e.find("NOT NULL constraint failed") != std::string::npos;
  EXPECT_TRUE(copyFailed);
  EXPECT_EQ(Tables(), "CH,T1");
  EXPECT_EQ(Columns("T1"), "A,B");
  EXPECT_EQ(Column0("select count(*) from T1"), "3");
  EXPECT_EQ(Column0("select B from V order by A"), "10,20,30");
  EXPECT_EQ(Column0("select count(*) from CH"), "2");
  // The failure path has to restore the setting too, not just the successful one.
  EXPECT_EQ(Column0("PRAGMA legacy_alter_table"), "0");
  EXPECT_EQ(now.Table->GetName(), "T1");
  EXPECT_EQ(before.Table->GetName(), "T1");

  // The whole alter road, on an engine of its own, reports the run as failed.
  auto road = std::make_unique<TSQLiteRestructure>(static_cast<TSQLiteConnection*>(connection_.get()));
  // Shares the fixture's log handler, so errors of this second engine land in the same lists;
  // errors_ is emptied so that it holds this run's errors alone.
  road->OnLog = gen_->OnLog;
  errors_.clear();
  EXPECT_FALSE(road->GenerateAlterScript(now.Model.get(), before.Model.get(), nullptr, false));
  // Guards the index size() - 2 below. The expected order is the table's failure first, then the
  // message that the whole run was rolled back.
  ASSERT_GE(errors_.size(), 2u);
  EXPECT_EQ(errors_[errors_.size() - 2].rfind("Problem recreating table \"T1\".", 0), 0u) << errors_[errors_.size() - 2];
  EXPECT_NE(errors_.back().find("rolled back"), std::string::npos) << errors_.back();
  connection_->Connect();
  EXPECT_EQ(Tables(), "CH,T1");
  EXPECT_EQ(Columns("T1"), "A,B");
  EXPECT_EQ(Column0("select count(*) from T1"), "3");
}

TEST_F(SQLiteRestructure, RebuildWithForeignKeysOnKeepsChildRowsAndGivesTheSettingBack) {
  Run("PRAGMA foreign_keys=ON");
  CreateT1WithViewAndChild();
  TTableModel before("T1", {"A", "B"});
  TTableModel now("T1", {"A", "B"});
  KeyAAndInsertC(before, now);
  ASSERT_TRUE(Recreate(now, before)) << (errors_.empty() ? "" : errors_.front());
  EXPECT_EQ(Columns("T1"), "A,C,B");
  // Both child rows refer to keys in T1, so a drop under enforcement would have left 0 here.
  EXPECT_EQ(Column0("select count(*) from CH"), "2");
  EXPECT_EQ(Column0("PRAGMA foreign_keys"), "1");
}

// SQLite checks every view when a table is renamed: once the old T1 is
// dropped, renaming the copy fails while a view still reads T1, unless the
// script itself asks for the old rename rules.
TEST_F(SQLiteRestructure, ScriptedRebuildRunsWhileAViewReadsTheTable) {
  Run("CREATE TABLE \"T1\" (\"A\" INTEGER, \"B\" INTEGER)");
  Run("INSERT INTO T1 VALUES (1, 10), (2, 20)");
  Run("CREATE VIEW V AS SELECT A, B FROM T1");
  TTableModel before("T1", {"A", "B"});
  TTableModel now("T1", {"A", "B"});
  now.Column("C");
  now.Table->Attributes.Move(2, 1);
  // From here RecreateTable collects its statements in Script instead of running them.
  gen_->ScriptMode = true;
  ASSERT_TRUE(Recreate(now, before));
  EXPECT_EQ(Columns("T1"), "A,B");  // a script touches nothing

  const std::string script = Joined(gen_->Script);
  connection_->ExecSQL(script);
  EXPECT_EQ(Columns("T1"), "A,C,B");
  EXPECT_EQ(Column0("select B from V order by A"), "10,20");
  EXPECT_EQ(Column0("PRAGMA legacy_alter_table"), "0");
}

// A script read by a session that enforces foreign keys runs whole: the
// rebuild turns them off before its transaction, so dropping T1 deletes no
// row of its cascading child.
TEST_F(SQLiteRestructure, ScriptedRebuildRunsWholeWithForeignKeysOn) {
  CreateT1WithViewAndChild();
  TTableModel before("T1", {"A", "B"});
  TTableModel now("T1", {"A", "B"});
  KeyAAndInsertC(before, now);
  gen_->ScriptMode = true;
  ASSERT_TRUE(Recreate(now, before));
  const std::string script = Joined(gen_->Script);
  // Turned on after the script was generated, so the script cannot depend on the setting seen at
  // generation time and has to switch enforcement off itself.
  Run("PRAGMA foreign_keys=ON");
  connection_->ExecSQL(script);
  EXPECT_EQ(Tables(), "CH,T1");
  EXPECT_EQ(Columns("T1"), "A,C,B");
  EXPECT_EQ(Column0("select A from CH order by ID"), "1,2");
  EXPECT_EQ(Column0("select B from V order by A"), "10,20,30");
}

// A script that stops inside the rebuild leaves its transaction open; when
// the reader's session ends it is rolled back and nothing has changed, no
// copy is left behind.
TEST_F(SQLiteRestructure, ScriptedRebuildThatStopsChangesNothing) {
  CreateT1WithViewAndChild();
  TTableModel before("T1", {"A", "B"});
  TTableModel now("T1", {"A", "B"});
  now.Column("C")->SetNotNull(true);  // rows exist: the copy cannot fill it
  now.Table->Attributes.Move(2, 1);
  gen_->ScriptMode = true;
  ASSERT_TRUE(Recreate(now, before));
  const std::string script = Joined(gen_->Script);
  // ErrorOf gives "(no error)" when nothing was thrown, so any other text shows that the script
  // stopped.
  EXPECT_NE(ErrorOf([&] { connection_->ExecSQL(script); }), "(no error)");
  // Stands in for the end of the reader's session: it discards the transaction the stopped script
  // left open.
  connection_->Rollback();
  EXPECT_EQ(Tables(), "CH,T1");
  EXPECT_EQ(Columns("T1"), "A,B");
  EXPECT_EQ(Column0("select count(*) from T1"), "3");
  EXPECT_EQ(Column0("select count(*) from CH"), "2");
}

TEST_F(SQLiteRestructure, WithoutCopyTemplateNothingIsDroppedInEitherMode) {
  // Without this template no statement can carry the rows over, so the rebuild must refuse before
  // it reaches the drop.
  connection_->Settings.SQLCopyData.clear();
  Run("CREATE TABLE \"T1\" (\"A\" INTEGER, \"B\" INTEGER)");
  Run("INSERT INTO T1 VALUES (1, 10)");
  TTableModel before("T1", {"A", "B"});
  // Losing B is a change that needs a rebuild, so the refusal comes from the missing template and
  // not from there being nothing to do.
  TTableModel now("T1", {"A"});
  EXPECT_FALSE(Recreate(now, before));
  EXPECT_EQ(Columns("T1"), "A,B");
  gen_->ScriptMode = true;
  EXPECT_FALSE(Recreate(now, before));
  for (const std::string& line : gen_->Script) EXPECT_EQ(line.find("DROP TABLE"), std::string::npos) << line;
}

TEST_F(SQLiteRestructure, RenamedTableIsCreatedUnderItsNewNameAndRecreatesItsIndexes) {
  Run("CREATE TABLE \"OLDT\" (\"A\" INTEGER, \"B\" INTEGER)");
  Run("INSERT INTO OLDT VALUES (1, 10), (2, 20)");
  TTableModel before("OLDT", {"A", "B"});
  TTableModel now("NEWT", {"A", "B"});
  auto* index = now.Table->AddChild<TVELIndex>(false);
  index->Name = "IX_NEWT";
  // Makes the index use the literal name given above, which the catalogue query at the end
  // expects.
  index->UseNameTemplate = false;
  index->AddColumn(now.At(1), "");
  ASSERT_TRUE(Recreate(now, before)) << (errors_.empty() ? "" : errors_.front());
  EXPECT_EQ(Tables(), "NEWT");
  EXPECT_EQ(Column0("select B from NEWT order by A"), "10,20");
  // The table has no key or unique constraint, so SQLite adds no automatic index and the model's
  // index is the single row.
  EXPECT_EQ(Column0("select name from sqlite_master where type='index'"), "IX_NEWT");
}

// One change per row on T(A, B, C) with a check; the first column is the case.
TEST_F(SQLiteRestructure, MustRecreateTableOnlyBeyondColumnsAddedAtTheEnd) {
  struct TCase {
    const char* Name;
    bool Expected;
    // Applied to the new model alone; the old one stays as built.
    std::function<void(TTableModel&)> Change;
  };
  const std::vector<TCase> cases = {
      {"unchanged", false, [](TTableModel&) {}},
      {"column at the end", false, [](TTableModel& m) { m.Column("D"); }},
      {"renamed", true, [](TTableModel& m) { m.At(1)->Name = "BB"; }},
      {"retyped", true, [](TTableModel& m) { m.At(1)->DataType->SetPropertyValue("DataType", "DATE"); }},
      {"dropped", true, [](TTableModel& m) { m.Table->Attributes.DeleteObject(m.At(2)); }},
      {"moved", true, [](TTableModel& m) { m.At(0)->Moved = true; }},
      {"inserted", true, [](TTableModel& m) { m.Column("D")->Shifted = true; }},
      // ADD COLUMN takes a VIRTUAL generated column, not a STORED one.
      {"generated column at the end", false,
       [](TTableModel& m) {
         TVELAttribute* d = m.Column("D");
         d->ExtraProps.SetValue("ep_generated", "A + 1");
         d->ExtraProps.SetValue("ep_generatedkind", "VIRTUAL");
       }},
      {"stored generated column at the end", true,
       [](TTableModel& m) {
         TVELAttribute* d = m.Column("D");
         d->ExtraProps.SetValue("ep_generated", "A + 1");
         d->ExtraProps.SetValue("ep_generatedkind", "STORED");
       }},
      {"made generated", true, [](TTableModel& m) { m.At(2)->ExtraProps.SetValue("ep_generated", "A * 2"); }},
      {"not null", true, [](TTableModel& m) { m.At(1)->SetNotNull(true); }},
      {"default", true, [](TTableModel& m) { m.At(1)->SetDefaultValue("0"); }},
      {"table check changed", true,
       [](TTableModel& m) { m.Table->TableConstraints.GetItem(0)->Value = "A > 1"; }},
      {"index only", false,
       [](TTableModel& m) {
         // An index is a statement of its own in SQLite, so it can be added without touching the
         // table. The trigger case below rests on the same ground.
         auto* index = m.Table->AddChild<TVELIndex>(false);
         index->Name = "IX";
         index->AddColumn(m.At(0), "");
       }},
      {"trigger only", false,
       [](TTableModel& m) {
         auto* trigger = m.Table->AddChild<TVELTrigger>(false);
         trigger->Name = "TR";
         trigger->Code = "CREATE TRIGGER TR AFTER INSERT ON T BEGIN SELECT 1; END";
       }},
      {"comment only", false,
       [](TTableModel& m) {
         // SQLite has no statement that stores a comment on a table or column, so a changed
         // comment gives the database nothing to rebuild.
         m.Table->Comment = "new";
         m.At(1)->Comment = "new";
       }},
  };
  for (const TCase& c : cases) {
    // Run twice per row, so each case starts from two equal models with matching identifiers and
    // no change leaks into the next case.
    auto build = [] {
      TTableModel m("T", {"A", "B", "C"});
      auto* check = m.Table->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
      check->Name = "CK";
      check->UseNameTemplate = false;
      check->Value = "A > 0";
      return m;
    };
    TTableModel before = build();
    TTableModel now = build();
    c.Change(now);
    EXPECT_EQ(gen_->MustRecreateTable(*now.Table, *before.Table), c.Expected) << c.Name;
  }
}

// T(A, B, C) whose C refers to P(ID); the first column is the case.
TEST_F(SQLiteRestructure, MustRecreateTableForAChangedForeignKey) {
  // Parent and Key point into Child's dictionary. Key stays null when the model is built without
  // the foreign key, so a Change that uses it needs KeyNow to be true.
  struct TKeyedModel {
    TTableModel Child{"T", {"A", "B", "C"}};
    TVELEntity* Parent = nullptr;
    TVELRelationship* Key = nullptr;
  };
  const auto build = [](bool withKey) {
    auto m = std::make_unique<TKeyedModel>();
    TVELDataDictionary& model = *m->Child.Model;
    // The parent is added in both variants, with or without the key, so that the foreign key is
    // the sole difference in the added and dropped cases.
    m->Parent = AddNamedEntity(model, "P");
    TVELAttribute* id = AddTypedAttribute(*m->Parent, "ID", "INTEGER");
    id->SetPrimaryKey(true);
    if (withKey) {
      auto key = std::make_unique<TVELRelationship>(&model);
      key->Name = "R_T";
      key->ID = model.NewID();
      // The relationship names its two tables and the column pair by identifier, so all of them
      // must exist before it is filled in.
      key->ParentObjectID = m->Parent->ID;
      key->ChildObjectID = m->Child.Table->ID;
      key->AddPair(id->ID, m->Child.At(2)->ID);
      // The starting rule is Cascade, which makes Restrict in the delete rule case a real change.
      key->DeleteRule = TVELReferentialAction::Cascade;
      m->Key = model.Add(std::move(key));
    }
    return m;
  };
  struct TCase {
    const char* Name;
    bool KeyBefore, KeyNow;
    bool Expected;
    std::function<void(TKeyedModel&)> Change;
  };
  const std::vector<TCase> cases = {
      {"unchanged", true, true, false, [](TKeyedModel&) {}},
      {"key added", false, true, true, [](TKeyedModel&) {}},
      {"key dropped", true, false, true, [](TKeyedModel&) {}},
      {"parent renamed", true, true, true, [](TKeyedModel& m) { m.Parent->Name = "P2"; }},
      {"parent column renamed", true, true, true, [](TKeyedModel& m) { m.Parent->GetAttribute(0)->Name = "PID"; }},
      // SQLite keeps the rules in the table's own text: no other statement changes them.
      {"delete rule", true, true, true, [](TKeyedModel& m) { m.Key->DeleteRule = TVELReferentialAction::Restrict; }},
      {"update rule", true, true, true, [](TKeyedModel& m) { m.Key->UpdateRule = TVELReferentialAction::Cascade; }},
  };
  for (const TCase& c : cases) {
    auto before = build(c.KeyBefore);
    auto now = build(c.KeyNow);
    c.Change(*now);
    EXPECT_EQ(gen_->MustRecreateTable(*now->Child.Table, *before->Child.Table), c.Expected) << c.Name;
  }
}

TEST_F(SQLiteRestructure, LiveAlterRoadAddsAtTheEndAndRebuildsForAnInsertedColumn) {
  Run("CREATE TABLE \"T1\" (\"A\" INTEGER, \"B\" INTEGER)");
  Run("INSERT INTO T1 VALUES (1, 10), (2, 20), (3, 30)");
  {
    TTableModel before("T1", {"A", "B"});
    // D comes last and is absent from the old model, which is the shape ADD COLUMN can handle
    // without a rebuild.
    TTableModel now("T1", {"A", "B", "D"});
    EXPECT_FALSE(gen_->MustRecreateTable(*now.Table, *before.Table));
    ASSERT_TRUE(gen_->GenerateAlterScript(now.Model.get(), before.Model.get(), nullptr, false))
        << (errors_.empty() ? "" : errors_.front());
    connection_->Connect();
    EXPECT_EQ(Columns("T1"), "A,B,D");
    // The statement has to appear at least once in the log, while a single mention of T1_TMP would
    // betray a rebuild.
    bool added = false;
    for (const std::string& line : log_) {
      added |= line.find("ALTER TABLE \"T1\" ADD COLUMN \"D\" INTEGER") != std::string::npos;
      EXPECT_EQ(line.find("T1_TMP"), std::string::npos) << line;
    }
    EXPECT_TRUE(added);
  }
  // The old model now includes D, matching what the first alter left in the database.
  TTableModel before("T1", {"A", "B", "D"});
  TTableModel now("T1", {"A", "B", "D"});
  now.Column("C");
  // C was added behind D at position 3; moving it to 1 gives A, C, B, D. No Shifted flag is set by
  // hand, so the alter road has to recognise the insertion from the two models.
  now.Table->Attributes.Move(3, 1);
  // A separate engine for the second run, on the same connection; the cast relies on the fixture
  // having created an SQLite connection.
  auto fresh = std::make_unique<TSQLiteRestructure>(static_cast<TSQLiteConnection*>(connection_.get()));
  fresh->OnLog = gen_->OnLog;
  ASSERT_TRUE(fresh->GenerateAlterScript(now.Model.get(), before.Model.get(), nullptr, false))
      << (errors_.empty() ? "" : errors_.front());
  connection_->Connect();
  EXPECT_EQ(Columns("T1"), "A,C,B,D");
  EXPECT_EQ(Column0("select count(*) from T1"), "3");
}
