// The SQL Server table rebuild: when a change needs it, which columns the
// copy carries, the identity-insert statements around it, and a failing
// copy that leaves the old table alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/mssqlserver/zSQLServerDriver.h"
#include "drivers/mssqlserver/zSQLServerRestructure.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "zModelTestSupport.h"
#include "zRecordedBackend.h"
#include "zSQLServerTestSupport.h"
#include "zTestHelpers.h"

namespace {

// One table T in a model of its own. Two models built by the same steps
// give their objects the same identifiers, so the old one's columns match.
struct TSqlServerTableModel {
  std::unique_ptr<TVELDataDictionary> Model = std::make_unique<TVELDataDictionary>();
  // Points to the entity inside Model, so it is valid only as long as this object is.
  TVELEntity* Table = nullptr;

  // The target is set before the table and its columns are added, so the types are set on a model
  // that already knows its DBMS.
  explicit TSqlServerTableModel(const std::vector<std::string>& columns) {
    Model->SetTargetDBMS("mssqlserver2012");
    Table = AddNamedEntity(*Model, "T");
    for (const std::string& column : columns) Column(column);
  }
  // "name" an INT, "name+" an INT identity, "name:TYPE" of that type.
  TVELAttribute* Column(const std::string& spec) {
    std::string name = spec, type = "INT";
    bool identity = false;
    // The colon is looked for first, so a plus sign counts only without a type: "Id+" gives an INT
    // identity named Id, and "RowVer:TIMESTAMP" a column RowVer of type TIMESTAMP.
    if (const std::size_t colon = spec.find(':'); colon != std::string::npos) {
      name = spec.substr(0, colon);
      type = spec.substr(colon + 1);
    } else if (spec.ends_with("+")) {
      name.pop_back();
      identity = true;
    }
    TVELAttribute* column = Table->AddChild<TVELAttribute>(false);
    column->Name = name;
    column->DataType->SetDataType(type);
    column->DataType->AutoNumber = identity;
    return column;
  }
  // Counts from zero in the present order, so the index of a column changes after a move or a
  // deletion.
  TVELAttribute* At(int i) const { return Table->GetAttribute(i); }
};

class SQLServerRestructure : public ::testing::Test {
protected:
  SQLServerRestructure() {
    Connection.SetDBID("mssqlserver2012");
    Gen = dynamic_cast<TSQLServerRestructure*>(Connection.Restructure);
    // Keeps errors only; notes and warnings from the rebuild do not reach the list the tests
    // compare.
    Gen->OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error) Errors.push_back(text);
    };
  }
  // With scriptMode the statements are collected in Gen->Script; without it they go to the
  // backend. The script is cleared first, so that each call leaves only its own statements.
  bool Recreate(TSqlServerTableModel& now, TSqlServerTableModel& before, bool scriptMode) {
    Gen->ScriptMode = scriptMode;
    Gen->Script.clear();
    Gen->Model = now.Model.get();
    Gen->OldModel = before.Model.get();
    // The filler holds its own pointer to the old model, so it has to be set together with the
    // generator's.
    Gen->Filler->OldModel = before.Model.get();
    return Gen->RecreateTable(*now.Table, *before.Table);
  }
  // The statements of the script, without blank lines and comments.
  TStringList ScriptStatements() const {
    // The tests address statements by position, so entries that are not statements must not count.
    TStringList out;
    for (const std::string& entry : Gen->Script)
      if (!TrimView(entry).empty() && !entry.starts_with("--")) out.push_back(entry);
    return out;
  }

  TSQLServerTargetsScope targets_;
  std::shared_ptr<TRecordedBackend> Backend = std::make_shared<TRecordedBackend>();
  TSQLServerConnection Connection{Backend};
  // Not owned: it is the connection's own restructure object, seen as its SQL Server type.
  TSQLServerRestructure* Gen = nullptr;
  TStringList Errors;
};

// Adding a plain column at the end or dropping one needs no rebuild. A column in any earlier place
// does, because ALTER TABLE can only append, and so does any gain or loss of an identity. Moved
// set on a column is enough by itself, even with the order unchanged.
TEST_F(SQLServerRestructure, WhenATableMustBeRebuilt) {
  ASSERT_NE(Gen, nullptr);
  const struct {
    const char* Name;
    std::vector<std::string> Before;
    std::function<void(TSqlServerTableModel&)> Change;
    bool Rebuild;
  } cases[] = {
      {"nothing changed", {"A", "B"}, [](TSqlServerTableModel&) {}, false},
      {"a column added at the end", {"A", "B"}, [](TSqlServerTableModel& m) { m.Column("C"); }, false},
      {"a column dropped", {"A", "B"}, [](TSqlServerTableModel& m) { m.Table->Attributes.DeleteObject(m.At(1)); }, false},
      {"a column added between kept ones", {"A", "B"},
       [](TSqlServerTableModel& m) {
         // C is appended at index 2 and then moved to 1, which gives A, C, B.
         m.Column("C");
         m.Table->Attributes.Move(2, 1);
       },
       true},
      {"a column added first", {"A"},
       [](TSqlServerTableModel& m) {
         m.Column("C");
         m.Table->Attributes.Move(1, 0);
       },
       true},
      {"an identity added at the end", {"A", "B"}, [](TSqlServerTableModel& m) { m.Column("C+"); }, true},
      {"a column turned identity", {"A", "B"}, [](TSqlServerTableModel& m) { m.At(0)->DataType->AutoNumber = true; },
       true},
      {"an identity dropped from its column", {"A+", "B"},
       [](TSqlServerTableModel& m) { m.At(0)->DataType->AutoNumber = false; }, true},
      {"an identity column dropped", {"A+", "B"}, [](TSqlServerTableModel& m) { m.Table->Attributes.DeleteObject(m.At(0)); },
       true},
      {"a kept identity", {"A+", "B"}, [](TSqlServerTableModel& m) { m.Column("C"); }, false},
      {"a moved column", {"A", "B"}, [](TSqlServerTableModel& m) { m.At(1)->Moved = true; }, true},
      {"a new schema", {"A"}, [](TSqlServerTableModel& m) { m.Table->Schema = "sales"; }, true},
  };
  for (const auto& c : cases) {
    // Both start from the same list, so their columns match by identifier; only then is one of
    // them changed.
    TSqlServerTableModel before(c.Before), now(c.Before);
    c.Change(now);
    EXPECT_EQ(Gen->MustRecreateTable(*now.Table, *before.Table), c.Rebuild) << c.Name;
  }
  // Without schemas on the target, a new schema is no reason.
  Connection.Settings.enableschemas = false;
  TSqlServerTableModel before({"A"}), now({"A"});
  now.Table->Schema = "sales";
  EXPECT_FALSE(Gen->MustRecreateTable(*now.Table, *before.Table));
}

TEST_F(SQLServerRestructure, TheCopyLeavesTimestampOutAndWrapsAKeptIdentity) {
  TSqlServerTableModel before({"Id+", "Name", "RowVer:TIMESTAMP"}), now({"Id+", "Name", "RowVer:TIMESTAMP"});
  // Extra is appended at index 3 and moved to 1. The order Id, Extra, Name, RowVer is what forces
  // the rebuild.
  now.Column("Extra");
  now.Table->Attributes.Move(3, 1);
  ASSERT_TRUE(Gen->MustRecreateTable(*now.Table, *before.Table));
  ASSERT_TRUE(Recreate(now, before, true));
  EXPECT_EQ(Errors, TStringList{});
  const TStringList statements = ScriptStatements();
  // Stops the test here if statements are missing, since the lines below index up to 4.
  ASSERT_GE(statements.size(), 5u) << JoinStrings(statements, "\n");
  EXPECT_TRUE(statements[0].starts_with("CREATE TABLE [T_TMP] (")) << statements[0];
  // The old Id values are copied as they are, and SQL Server accepts explicit values for an
  // identity column only while this is on.
  EXPECT_EQ(statements[1], "SET IDENTITY_INSERT [T_TMP] ON;");
  // Extra is absent because the old table has no such column, and RowVer because the server fills
  // a timestamp itself and refuses an inserted value.
  EXPECT_EQ(statements[2], "INSERT INTO [T_TMP] ([Id],[Name]) SELECT [Id],[Name] FROM [T];");
  EXPECT_EQ(statements[3], "SET IDENTITY_INSERT [T_TMP] OFF;");
  // The old table may go only after the copy has been made.
  EXPECT_EQ(statements[4], "DROP TABLE [T];");
}

TEST_F(SQLServerRestructure, NoIdentityInsertForANewOrAbsentIdentity) {
  const struct {
    const char* Name;
    std::vector<std::string> Before, Now;
  } cases[] = {
      {"identity added", {"A", "B"}, {"A", "B", "Id+"}},
      {"no identity", {"A", "B"}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    TSqlServerTableModel before(c.Before), now(c.Now);
    // Brings the new column to the front: Id, A, B in the first case and C, A, B in the second.
    now.Table->Attributes.Move(2, 0);
    ASSERT_TRUE(Recreate(now, before, true)) << c.Name;
    const TStringList statements = ScriptStatements();
    for (const std::string& statement : statements)
      EXPECT_FALSE(statement.starts_with("SET IDENTITY_INSERT")) << c.Name << ": " << statement;
    ASSERT_GE(statements.size(), 2u);
    // With no identity statement in between, the copy directly follows the CREATE TABLE. A new Id
    // is not in the list, so the server numbers the copied rows.
    EXPECT_EQ(statements[1], "INSERT INTO [T_TMP] ([A],[B]) SELECT [A],[B] FROM [T];") << c.Name;
  }
  EXPECT_EQ(Errors, TStringList{});
}

TEST_F(SQLServerRestructure, AFailingCopyKeepsTheOldTable) {
  TSqlServerTableModel before({"Id+", "Name"}), now({"Id+", "Name"});
  now.Column("Extra");
  now.Table->Attributes.Move(2, 0);
  // The text must match the copy statement exactly, otherwise nothing fails and the test loses its
  // point.
  Backend->FailOn("INSERT INTO [T_TMP] ([Id],[Name]) SELECT [Id],[Name] FROM [T];", "Arithmetic overflow.");
  // Runs against the backend and not as a script, because only an executed copy can fail.
  EXPECT_FALSE(Recreate(now, before, false));
  const TStringList received = Backend->ReceivedTexts();
  for (const std::string& statement : received) EXPECT_NE(statement, "DROP TABLE [T];") << JoinStrings(received, "\n");
  // The half-made table is removed, and only once.
  EXPECT_EQ(std::count(received.begin(), received.end(), "DROP TABLE [T_TMP];"), 1) << JoinStrings(Errors, "\n");
  ASSERT_FALSE(Errors.empty());
  EXPECT_EQ(Errors.back(), "Problem recreating table \"T\". \r\nThe data was not copied; the table is left as it was.");
  // The rebuild runs in one transaction, and after the failure no commit may follow.
  EXPECT_EQ(Backend->TransactionCalls, (TStringList{"begin", "rollback"}));
  // The new table is created as T_TMP, and that temporary name must not stay on the model's entity
  // after a failure.
  EXPECT_EQ(now.Table->GetName(), "T");
}

}  // namespace
