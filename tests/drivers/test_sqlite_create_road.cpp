/*
 * Takes models through GenerateCreateScript of the SQLite driver and checks what comes out. In
 * live mode the road replaces the database file, runs the statements and closes its connection; in
 * script mode it only fills Script and leaves the file alone. The fixture records the log of the
 * engine, and the tests compare it with the catalogue read back from the file. The last test
 * stands outside the fixture and uses the shipped target with the sample model.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zLogger.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// One recorded message. Object is a borrowed pointer into the model, and it is null when the
// subject of the message is not a TVELNamedObject.
struct TLogLine {
  TVELMessageKind Kind;
  TVELNamedObject* Object;
  std::string Text;
};

// The create road of the SQLite driver on a file in a private folder: the
// model PARENT(ID key, NAME not null, indexed), CHILD(ID key, PARENT_ID),
// view V_PARENT and trigger TR_CHILD, all selected.
class SQLiteCreateRoad : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = MakeTestTempDir();
    file_ = dir_ + "/create.db";
    connection_ = CreateDBConnection("sqlite");
    connection_->SetDBID("sqlitelive");
    connection_->Parameters.SetValue("databasefile", file_);
    // The connection owns the engine, so gen_ is valid only as long as connection_ is.
    gen_ = connection_->Restructure;
    gen_->OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject* object, const std::string& text) {
      log_.push_back({kind, dynamic_cast<TVELNamedObject*>(object), text});
    };

    model_ = std::make_unique<TVELDataDictionary>();
    model_->SetTargetDBMS("sqlitelive");
    TVELEntity* parent = AddNamedEntity(*model_, "PARENT");
    AddTypedAttribute(*parent, "ID", "INTEGER")->SetPrimaryKey(true);
    TVELAttribute* name = AddTypedAttribute(*parent, "NAME", "VARCHAR");
    name->SetNotNull(true);
    auto* index = parent->AddChild<TVELIndex>(false);
    index->Name = "IX_PARENT_NAME";
    // With the template off the index keeps the name given here, which the catalogue checks
    // expect.
    index->UseNameTemplate = false;
    index->AddColumn(name, "");
    TVELEntity* child = AddNamedEntity(*model_, "CHILD");
    AddTypedAttribute(*child, "ID", "INTEGER")->SetPrimaryKey(true);
    AddTypedAttribute(*child, "PARENT_ID", "INTEGER");
    // The body writes a row to PARENT from the new CHILD row, so a test can tell that the trigger
    // runs and not just that it exists. It also has a semicolon inside, at which the statement
    // must not be cut.
    auto* trigger = child->AddChild<TVELTrigger>(false);
    trigger->Name = "TR_CHILD";
    trigger->Code =
        "CREATE TRIGGER TR_CHILD AFTER INSERT ON CHILD\r\n"
        "BEGIN\r\n"
        "  INSERT INTO PARENT (ID, NAME) VALUES (NEW.PARENT_ID, 'made');\r\n"
        "END";
    AddView("V_PARENT", "CREATE VIEW V_PARENT AS SELECT ID, NAME FROM PARENT");
  }
  void TearDown() override {
    // Destroying the connection lets go of the file before the folder is removed.
    connection_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The model owns the view after Add, and the returned pointer is only for looking at it later.
  TVELView* AddView(const std::string& name, const std::string& code) {
    auto view = std::make_unique<TVELView>(model_.get());
    view->Name = name;
    view->ID = model_->NewID();
    view->Code = code;
    return model_->Add(std::move(view));
  }

  // Selects anew on each call, so that views added after SetUp are generated too.
  bool Generate(bool scriptMode) {
    model_->SelectAllObjects();
    return gen_->GenerateCreateScript(model_.get(), scriptMode);
  }

  // The file's catalogue as "type name" lines in name order, read on a
  // connection of its own.
  std::string Catalogue() {
    std::unique_ptr<TDBConnection> reader = CreateDBConnection("sqlite");
    reader->Parameters.SetValue("databasefile", file_);
    reader->Connect();
    // In LIKE an underscore matches any character, so it is escaped to leave out only names that
    // really begin with "sqlite_".
    reader->ExecSQL("select type || ' ' || name from sqlite_master where name not like 'sqlite\\_%' escape '\\' "
                    "order by name");
    std::string out;
    TDBQuery& q = *reader->Query;
    // ExecSQL leaves the rows of a select in Query, which is then read from its first row on.
    for (q.First(); !q.Eof(); q.Next()) out += q.FieldAsString(q.Fields()[0].get()) + "\n";
    return out;
  }

  // The pointers lead into log_ and become invalid when another message makes the vector grow, so
  // call this again after a further run.
  std::vector<const TLogLine*> Errors() const {
    std::vector<const TLogLine*> out;
    for (const TLogLine& line : log_)
      if (line.Kind == TVELMessageKind::Error) out.push_back(&line);
    return out;
  }
  // Index of the first line starting with text, or -1.
  int LogIndex(const std::string& text) const {
    // The search with position 0 matches only at the start of a line. As -1 is smaller than every
    // index, a check that one line comes before another also has to know that the first one
    // exists.
    for (std::size_t i = 0; i < log_.size(); ++i)
      if (log_[i].Text.rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
  }

  // Declared first and so destroyed last: the fixture targets outlive the model and the connection
  // that use them.
  TFixtureTargetsScope targets_;
  std::string dir_, file_;
  std::unique_ptr<TDBConnection> connection_;
  TDBRestructure* gen_ = nullptr;
  std::unique_ptr<TVELDataDictionary> model_;
  std::vector<TLogLine> log_;
};

}  // namespace

TEST_F(SQLiteCreateRoad, LiveCreateReplacesTheFileAndBuildsTheModel) {
  {
    // An older database at the path, with a table the model does not have.
    ASSERT_TRUE(connection_->Restructure->CreateDatabase());
    connection_->Connect();
    connection_->ExecSQL("create table OLD_TABLE (a integer)");
    // Left connected in the middle of a write: the road still starts afresh.
    connection_->StartTransaction();
    connection_->ExecSQL("insert into OLD_TABLE values (1)");
  }
  ASSERT_TRUE(Generate(false)) << (Errors().empty() ? "" : Errors().front()->Text);
  EXPECT_TRUE(Errors().empty());

  const int created = LogIndex("Database created.");
  ASSERT_GE(created, 0);
  EXPECT_EQ(log_[static_cast<std::size_t>(created)].Kind, TVELMessageKind::Info);
  // The file must be new before the first statement runs. A missing SQL line would give -1 and
  // fail here as well.
  EXPECT_LT(created, LogIndex("SQL executed: "));
  EXPECT_GE(LogIndex("Table \"PARENT\" added."), 0);
  EXPECT_GE(LogIndex("View \"V_PARENT\" added."), 0);
  // The road closes the connection it opened.
  EXPECT_FALSE(connection_->IsConnected());

  // The list is complete, so OLD_TABLE being absent shows that the file was replaced and not added
  // to.
  EXPECT_EQ(Catalogue(),
            "table CHILD\n"
            "index IX_PARENT_NAME\n"
            "table PARENT\n"
            "trigger TR_CHILD\n"
            "view V_PARENT\n");

  // The statements carried the keys, the not-null column and the trigger body.
  connection_->Connect();
  // Each column reads name, position in the primary key, not-null flag: "ID:1:0" is the first key
  // column and "NAME:0:1" a required column outside the key. The word notnull is quoted because it
  // is an SQL keyword in SQLite.
  connection_->ExecSQL("select group_concat(name || ':' || pk || ':' || \"notnull\", ',') as c "
                       "from pragma_table_info('PARENT')");
  EXPECT_EQ(connection_->Query->FieldAsStringByName("c"), "ID:1:0,NAME:0:1");
  // One insert tests three objects: the row in CHILD fires the trigger, the trigger adds ID 7 with
  // NAME 'made' to PARENT, and the view returns it.
  connection_->ExecSQL("insert into CHILD (ID, PARENT_ID) values (1, 7)");
  connection_->ExecSQL("select NAME from V_PARENT where ID = 7");
  EXPECT_EQ(connection_->Query->FieldAsStringByName("NAME"), "made");
}

TEST_F(SQLiteCreateRoad, FailingViewIsAnErrorAndTheRoadGoesOn) {
  // The broken view comes before V_LATER; that view and the trigger step
  // after the views must still be made.
  TVELView* bad = AddView("V_BAD", "SELEC 1");
  AddView("V_LATER", "CREATE VIEW V_LATER AS SELECT ID FROM CHILD");

  // The result is false as soon as one object fails, even though the others are made.
  EXPECT_FALSE(Generate(false));
  const std::vector<const TLogLine*> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->Text.rfind("near \"SELEC\": syntax error", 0), 0u) << errors[0]->Text;
  // The error carries the view that failed, so a caller can tell which object the message belongs
  // to.
  EXPECT_EQ(errors[0]->Object, bad);
  EXPECT_EQ(LogIndex("View \"V_BAD\" added."), -1);
  EXPECT_NE(bad->GenerationState, 2);
  EXPECT_LT(LogIndex("near \"SELEC\""), LogIndex("View \"V_LATER\" added."));
  EXPECT_FALSE(connection_->IsConnected());

  // V_LATER and the trigger are there, and only V_BAD is missing.
  EXPECT_EQ(Catalogue(),
            "table CHILD\n"
            "index IX_PARENT_NAME\n"
            "table PARENT\n"
            "trigger TR_CHILD\n"
            "view V_LATER\n"
            "view V_PARENT\n");
}

TEST_F(SQLiteCreateRoad, ScriptModeLeavesTheDatabaseFileAlone) {
  struct TCase {
    const char* Name;
    bool FileExists;
  };
  for (const TCase c : {TCase{"existing file", true}, TCase{"no file", false}}) {
    SCOPED_TRACE(c.Name);
    std::error_code ec;
    // Both cases use the same path, and the first one leaves its file behind, so the second needs
    // it removed.
    fs::remove(file_, ec);
    std::string before;
    if (c.FileExists) {
      ASSERT_TRUE(connection_->Restructure->CreateDatabase());
      connection_->Connect();
      connection_->ExecSQL("create table KEPT (a integer); insert into KEPT values (1)");
      // Disconnects before the bytes are read, so that they are those of a closed database.
      connection_->Disconnect();
      before = ReadBytes(file_);
      ASSERT_FALSE(before.empty());
    }
    // A fresh engine per run, as the callers make one.
    std::unique_ptr<TDBConnection> scripting = CreateDBConnection("sqlite");
    scripting->SetDBID("sqlitelive");
    scripting->Parameters.SetValue("databasefile", file_);
    TDBRestructure& gen = *scripting->Restructure;
    model_->SelectAllObjects();
    ASSERT_TRUE(gen.GenerateCreateScript(model_.get(), true));

    std::string script;
    for (const std::string& entry : gen.Script) script += entry + "\n";
    EXPECT_NE(script.find("CREATE TABLE \"PARENT\""), std::string::npos) << script;
    EXPECT_NE(script.find("CREATE VIEW V_PARENT"), std::string::npos);
    EXPECT_FALSE(scripting->IsConnected());
    // Opening a missing SQLite file for writing can create it, so the case without a file checks
    // that none has appeared.
    EXPECT_EQ(fs::exists(file_), c.FileExists);
    if (c.FileExists) {
      EXPECT_EQ(ReadBytes(file_), before);
    }
    EXPECT_FALSE(fs::exists(file_ + "-journal"));
  }
}

TEST_F(SQLiteCreateRoad, UnpreparedDatabaseEndsTheLiveRoadWithAnError) {
  // A folder where the file should be cannot be replaced.
  fs::create_directory(file_);
  EXPECT_FALSE(Generate(false));
  const std::vector<const TLogLine*> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  // Only the fixed first line is compared; the text after the line break is left open.
  EXPECT_EQ(errors[0]->Text.rfind("Problem creating database.\r\n", 0), 0u) << errors[0]->Text;
  // Without a prepared database no statement may be tried.
  EXPECT_EQ(LogIndex("SQL executed: "), -1);
  EXPECT_TRUE(fs::is_directory(file_));
}

// The shipped target's templates put the keys, checks and rules inside each
// CREATE TABLE; run one by one through the driver, they must all be accepted,
// and the model's Windows-1252 names reach the file as UTF-8.
TEST(SQLiteCreateRoadShipped, LiveCreateOfTheSampleModel) {
  const std::string dir = MakeTestTempDir();
  auto model = SampleModel("sqlite3");
  TShippedTargetsScope scope;
  {
    // The block ends the life of the connection before the folder is removed below.
    std::unique_ptr<TDBConnection> connection = CreateDBConnection("sqlite");
    connection->SetDBID("sqlite3");
    connection->Parameters.SetValue("databasefile", dir + "/sample.db");
    std::vector<std::string> errors;
    connection->Restructure->OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*,
                                         const std::string& text) {
      if (kind == TVELMessageKind::Error) errors.push_back(text);
    };
    EXPECT_TRUE(connection->Restructure->GenerateCreateScript(model.get(), false));
    // Comparing with an empty list, and not just its size, prints the messages when the test
    // fails.
    EXPECT_EQ(errors, std::vector<std::string>{});

    connection->Connect();
    auto& sqlite = dynamic_cast<TSQLiteConnection&>(*connection);
    // With this off, text is read back as the UTF-8 bytes that the check of the column name
    // compares.
    sqlite.SQLiteComponent().UseUnicode = false;
    // Puts a bar after each value, the last one included, so two rows give "a|b|" and no rows give
    // an empty string.
    const auto column0 = [&](const std::string& sql) {
      connection->ExecSQL(sql);
      std::string out;
      TDBQuery& q = *connection->Query;
      for (q.First(); !q.Eof(); q.Next()) out += q.FieldAsString(q.Fields()[0].get()) + "|";
      return out;
    };
    // SQLite sorts by byte value here, which puts upper-case names before "order".
    EXPECT_EQ(column0("select name from sqlite_master where type = 'table' and name not like 'sqlite%' order by name"),
              "Line Item|MixedCase|order|");
    EXPECT_EQ(column0("select type from sqlite_master where type in ('view', 'trigger') order by type"),
              "trigger|view|");
    // The column numbers start at 0, so cid 3 is the fourth column. The literal is split before
    // "e" because that letter is a hex digit and would be taken into the \x9F escape.
    EXPECT_EQ(column0("select name from pragma_table_info('order') where cid = 3"), "Gr\xC3\xB6\xC3\x9F" "e|");
    EXPECT_EQ(column0("select on_delete from pragma_foreign_key_list('Line Item')"), "CASCADE|CASCADE|");
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
