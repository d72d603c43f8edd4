/*
 * Runs whole create and drop roads over small models and checks which statements come out, in what
 * order, and what is logged. A script run collects its output in Script, from which Statements()
 * takes the statements without titles and empty entries; a live run sends them to a recording
 * connection, whose Received and Events lists are then read. Templates decide which statements
 * exist at all, so each test sets the ones it needs before the run. Tests that make several runs
 * mostly take a new generator for each and clear log_ where earlier messages would blur the
 * result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "utils/zError.h"
#include "utils/zStringUtils.h"
#include "zGeneratorTestSupport.h"

namespace {

using Roads = GeneratorTest;

// The delete rule sits in an optional group together with its leading blank, so a key without a
// rule leaves no stray blank before the terminator.
const char* const kAddFK =
    "ALTER TABLE %tablename% ADD CONSTRAINT %constraintname% FOREIGN KEY (%constraintcolumns%) REFERENCES "
    "%parenttablename% (%parentcolumns%){ %deleterule%}%terminator%";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts its CreateDatabase calls and answers as told.
class TCreateDatabaseProbe : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;
  // Counted before the probe raises or answers, so a call that throws is counted too.
  int Calls = 0;
  bool Answer = true;
  // When set, it wins over Answer: CreateDatabase throws an EVELError with this text and returns
  // nothing.
  const char* Raise = nullptr;
  bool CreateDatabase() override {
    ++Calls;
    if (Raise != nullptr) throw EVELError(Raise);
    return Answer;
  }
};

}  // namespace

TEST_F(Roads, CreateScriptOfTheSmallModel) {
  BuildSmallModel();
  Target().SQLAddFKConstraint = kAddFK;
  // With header and comments off, the script holds only statements and their empty entries, which
  // makes the size check below exact.
  gen_->IncludeHeader = false;
  gen_->IncludeComments = false;
  EXPECT_TRUE(gen_->GenerateCreateScript(model_.get(), true));

  const std::vector<std::string> statements = Statements(gen_->Script);
  // Stops the test here on a wrong count, because the lines below index the list directly. The
  // order is sequence, domain, parent table, child table, foreign key, view: the key can only be
  // added once both of its tables exist.
  ASSERT_EQ(statements.size(), 6u) << JoinLines(gen_->Script, false);
  EXPECT_TRUE(Contains(statements[0], "S1")) << statements[0];
  EXPECT_TRUE(Contains(statements[1], "D1")) << statements[1];
  EXPECT_TRUE(StartsWithText(statements[2], "CREATE TABLE \"PARENT\"")) << statements[2];
  EXPECT_TRUE(StartsWithText(statements[3], "CREATE TABLE \"CHILD\"")) << statements[3];
  EXPECT_EQ(statements[4],
            "ALTER TABLE \"CHILD\" ADD CONSTRAINT \"FK_CHILD\" FOREIGN KEY (\"PARENT_ID\") REFERENCES \"PARENT\" "
            "(\"ID\") ON DELETE CASCADE;");
  EXPECT_TRUE(Contains(statements[5], "V1")) << statements[5];
  // Nothing but statements and the empty entries before them.
  EXPECT_EQ(gen_->Script.size(), 12u);

  EXPECT_TRUE(Logged("Generate a Test SQL 1 database."));
  EXPECT_TRUE(Logged("Date/time: 2026-03-09 14:07"));
  EXPECT_TRUE(Logged("Add tables"));
  EXPECT_TRUE(Logged("Table \"PARENT\" added."));
  EXPECT_TRUE(Logged("Constraint \"CHILD.FK_CHILD\" added."));
  EXPECT_EQ(ErrorLines(), 0);
  // An added object ends at state 2. The drop tests here expect 1, and a table whose live creation
  // failed stays at 0.
  EXPECT_EQ(fk_->FKConstraint->GenerationState, 2);
  // A script run leaves the connection alone.
  EXPECT_TRUE(connection_->Events.empty());
  EXPECT_TRUE(connection_->Received.empty());
}

TEST_F(Roads, DropScriptOfTheSmallModel) {
  BuildSmallModel();
  Target().SQLDropView = "DROP VIEW %viewname%%terminator%";
  Target().SQLDropFKConstraint = "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%";
  Target().SQLDropDomain = "DROP DOMAIN %domainname%%terminator%";
  Target().SQLDropSequence = "DROP SEQUENCE %seqname%%terminator%";
  gen_->IncludeHeader = false;
  gen_->IncludeComments = false;
  // The run must start by emptying the script; otherwise this entry would make thirteen instead of
  // the twelve checked below.
  gen_->Script = {"left over"};
  EXPECT_TRUE(gen_->GenerateDropScript(model_.get()));

  const std::vector<std::string> statements = Statements(gen_->Script);
  ASSERT_EQ(statements.size(), 6u) << JoinLines(gen_->Script, false);
  // The exact reverse of the create order: the view goes before the tables, the key before both
  // tables it joins, and the domain and sequence last, when no table uses them any more.
  EXPECT_EQ(statements, (std::vector<std::string>{
                            "DROP VIEW \"V1\";",
                            "ALTER TABLE \"CHILD\" DROP CONSTRAINT \"FK_CHILD\";",
                            "DROP TABLE \"CHILD\";",
                            "DROP TABLE \"PARENT\";",
                            "DROP DOMAIN \"D1\";",
                            "DROP SEQUENCE \"S1\";",
                        }));
  EXPECT_EQ(gen_->Script.size(), 12u);
  EXPECT_TRUE(Logged("Table \"CHILD\" dropped."));
  EXPECT_EQ(child_->GenerationState, 1);
}

TEST_F(Roads, ScriptTitlesAndHeader) {
  BuildSmallModel();
  Target().SQLAddFKConstraint = kAddFK;
  gen_->SectionTemplates.SetValue("BEGINDATABASESCRIPT", "-- begin");
  gen_->SectionTemplates.SetValue("ENDDATABASESCRIPT", "-- end");
  EXPECT_TRUE(gen_->GenerateCreateScript(model_.get(), true));
  const TStringList& s = gen_->Script;
  ASSERT_GT(s.size(), 12u);
  // Entries 0 to 9 are the header, with the script type at 6 and the closing empty entry at 9.
  // Entry 10 is the empty one that comes before the section text at 11, and the first step title
  // follows at 12.
  EXPECT_TRUE(Contains(s[6], "Database creation script"));
  EXPECT_EQ(s[9], "");
  EXPECT_EQ(s[10], "");
  EXPECT_EQ(s[11], "-- begin");
  EXPECT_TRUE(Contains(s[12], "Add sequences"));
  EXPECT_EQ(s.back(), "-- end");
  const auto title = std::find_if(s.begin(), s.end(), [](const std::string& e) { return Contains(e, "Add table \"CHILD\""); });
  ASSERT_NE(title, s.end());
  // Two entries on from the title: the one between them is the empty entry that precedes a
  // statement.
  EXPECT_TRUE(StartsWithText(*(title + 2), "CREATE TABLE \"CHILD\""));
}

TEST_F(Roads, ModelWithoutTables) {
  AddTop<TVELSequence>("S1");
  // The create road writes the tables title even when there is nothing to put under it. The drop
  // road, checked below, stays silent about tables and foreign keys in the same model.
  EXPECT_TRUE(gen_->GenerateCreateScript(model_.get(), true));
  EXPECT_TRUE(Logged("Add tables"));
  EXPECT_TRUE(std::any_of(gen_->Script.begin(), gen_->Script.end(),
                          [](const std::string& e) { return Contains(e, "Add tables"); }));

  auto drop = NewGenerator();
  log_.clear();
  EXPECT_TRUE(drop->GenerateDropScript(model_.get()));
  EXPECT_TRUE(Logged("Drop sequences"));
  // The prefix covers both the step title for all tables and the captions for single ones.
  for (const std::string& text : LogTexts()) EXPECT_FALSE(StartsWithText(text, "Drop table")) << text;
  EXPECT_FALSE(Logged("Drop foreign key constraints"));
}

TEST_F(Roads, DroppedTableLosesConstraintsThenIndexesThenCommentsThenItself) {
  ModelTarget().enablechecktableconstraintnames = true;
  auto* t = AddTable("T");
  auto* id = AddColumn(t, "ID", true);
  id->Comment = "key";
  t->Comment = "table";
  auto* check = AddCheck(t, "CK_T", "ID > 0");
  AddIndex(t, "IX_T", id);
  Target().SQLDropCheckConstraint = "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%";
  Target().SQLDropIndex = "DROP INDEX %indexname%%terminator%";
  Target().SQLDropColumnComment = "COMMENT ON COLUMN %tablename%.%columnname% IS NULL%terminator%";
  Target().SQLDropTableComment = "COMMENT ON TABLE %tablename% IS NULL%terminator%";
  Target().SQLDropTable = "DROP TABLE %tablename%%terminator%";
  // The table has a primary key, but an empty template means no statement for it; the key goes
  // with the table.
  Target().SQLDropPKConstraint = "";
  gen_->IncludeHeader = false;
  gen_->IncludeComments = false;
  EXPECT_TRUE(gen_->GenerateDropScript(model_.get()));
  // The column's comment is removed before the table's, and both before the table, since neither
  // statement could run once the table is gone.
  EXPECT_EQ(Statements(gen_->Script), (std::vector<std::string>{
                                          "ALTER TABLE \"T\" DROP CONSTRAINT \"CK_T\";",
                                          "DROP INDEX \"IX_T\";",
                                          "COMMENT ON COLUMN \"T\".\"ID\" IS NULL;",
                                          "COMMENT ON TABLE \"T\" IS NULL;",
                                          "DROP TABLE \"T\";",
                                      }));
  EXPECT_EQ(t->CommentState, 1);
  EXPECT_EQ(check->GenerationState, 1);
}

TEST_F(Roads, PrimaryKeyInsideOrAfterTheCreateStatementAndCommentsOnce) {
  auto* t = AddTable("T");
  auto* id = AddColumn(t, "ID", true);
  id->Comment = "key";
  AddIndex(t, "IX_T", id);
  Target().SQLCreateIndex = "CREATE INDEX %indexname% ON %tablename%%terminator%";
  // Two forms of the same key: this one is text placed inside CREATE TABLE, the one below a
  // separate statement. The create template decides which is used.
  Target().SQLCreatePKConstraint = "PRIMARY KEY (%constraintcolumns%)";
  Target().SQLAddPKConstraint = "ALTER TABLE %tablename% ADD PRIMARY KEY (%constraintcolumns%)%terminator%";
  Target().SQLAddColumnComment = "COMMENT ON COLUMN %tablename%.%columnname% IS %columncomment%%terminator%";
  struct Case {
    const char* createTable;
    const char* createColumn;
    std::vector<std::string> statements;
  };
  // The first pair of templates has no place for the key or the comment, so each becomes a
  // statement of its own, the key after the index. The second pair takes both in, and neither may
  // be written a second time.
  const Case cases[] = {
      {"CREATE TABLE %tablename% (%tablecolumns%)%terminator%", "%columnname% INTEGER",
       {"CREATE TABLE \"T\" (\"ID\" INTEGER);", "CREATE INDEX \"IX_T\" ON \"T\";",
        "ALTER TABLE \"T\" ADD PRIMARY KEY (\"ID\");", "COMMENT ON COLUMN \"T\".\"ID\" IS 'key';"}},
      {"CREATE TABLE %tablename% (%tablecolumns%{, %pkconstraint%})%terminator%",
       "%columnname% INTEGER{ COMMENT %columncomment%}",
       {"CREATE TABLE \"T\" (\"ID\" INTEGER COMMENT 'key', PRIMARY KEY (\"ID\"));",
        "CREATE INDEX \"IX_T\" ON \"T\";"}},
  };
  for (const Case& c : cases) {
    Target().SQLCreateTable = c.createTable;
    Target().SQLCreateColumn = c.createColumn;
    auto gen = NewGenerator();
    // Titles stay on here, as the comparison below looks only at statements.
    gen->IncludeHeader = false;
    EXPECT_TRUE(gen->GenerateCreateScript(model_.get(), true));
    EXPECT_EQ(Statements(gen->Script), c.statements) << c.createTable;
  }
}

TEST_F(Roads, OnlySelectedSkipsUnselectedTablesWithTheirPartsAndKeysByTheirOwnFlag) {
  auto* a = AddTable("A");
  auto* aID = AddColumn(a, "ID", true);
  auto* b = AddTable("B");
  AddColumn(b, "ID", true);
  auto* bA = AddColumn(b, "A_ID");
  AddIndex(b, "IX_B", bA);
  auto* trigger = b->AddChild<TVELTrigger>(false);
  trigger->Name = "TR_B";
  trigger->Code = "CREATE TRIGGER TR_B";
  b->Comment = "b";
  auto* rel = AddRelationship(a, b, aID, bA, "FK_B");
  Target().SQLAddFKConstraint = kAddFK;
  Target().SQLCreateIndex = "CREATE INDEX %indexname% ON %tablename%%terminator%";
  Target().SQLCreateTrigger = "%triggercode%%terminator%";
  Target().SQLAddTableComment = "COMMENT ON TABLE %tablename% IS %tablecomment%%terminator%";

  struct Case {
    bool bSelected, fkSelected;
    int statements;
  };
  // A alone; A and its key; everything (A, B, its index, comment, trigger, key).
  for (const Case c : {Case{false, false, 1}, Case{false, true, 2}, Case{true, true, 6}}) {
    a->Selected = true;
    b->Selected = c.bSelected;
    // The key is chosen by its own flag, not by that of its table: in the second case B is left
    // out, yet the key that alters B is still written.
    rel->FKConstraint->Selected = c.fkSelected;
    auto gen = NewGenerator();
    gen->IncludeHeader = false;
    gen->OnlySelected = true;
    EXPECT_TRUE(gen->GenerateCreateScript(model_.get(), true));
    const std::vector<std::string> statements = Statements(gen->Script);
    EXPECT_EQ(static_cast<int>(statements.size()), c.statements) << JoinLines(gen->Script, false);
    // The trigger's code does not quote the table name, so it is searched for by its own name.
    const bool hasB = std::any_of(statements.begin(), statements.end(),
                                  [](const std::string& s) { return Contains(s, "\"B\"") || Contains(s, "TR_B"); });
    // The key's statement names B as the table it alters, so B appears in the script even when
    // only the key is selected.
    EXPECT_EQ(hasB, c.bSelected || c.fkSelected);
  }
}

TEST_F(Roads, LiveStatementsAreLoggedAndFailuresGoOn) {
  BuildSmallModel();
  Target().SQLAddFKConstraint = kAddFK;
  // A script run supplies the exact statements that the live run is expected to send. They are
  // then recorded one by one, because a strict connection raises on any statement it does not
  // know.
  auto script = NewGenerator();
  script->IncludeHeader = false;
  script->IncludeComments = false;
  ASSERT_TRUE(script->GenerateCreateScript(model_.get(), true));
  const std::vector<std::string> statements = Statements(script->Script);
  ASSERT_EQ(statements.size(), 6u);

  connection_->Strict = true;
  for (const std::string& s : statements) connection_->Record(s, {});
  connection_->FailOn(statements[3], "table exists");  // CREATE TABLE "CHILD"
  // Removes the messages of the script run; its line about CHILD being added would otherwise break
  // the check below.
  log_.clear();
  EXPECT_FALSE(gen_->GenerateCreateScript(model_.get(), false));

  // All six statements are sent in script order, including the foreign key on CHILD, although
  // creating CHILD failed. One failure does not hold back the statements that depend on it.
  EXPECT_EQ(connection_->ReceivedTexts(), TStringList(statements.begin(), statements.end()));
  EXPECT_TRUE(Logged("SQL executed: \r\n" + statements[2]));
  EXPECT_TRUE(Logged("table exists\r\n" + statements[3]));
  // The closing message comes even after a failure. The false result and the single error line are
  // what tell the caller that something went wrong.
  EXPECT_TRUE(Logged("Database created."));
  EXPECT_FALSE(Logged("Table \"CHILD\" added."));
  EXPECT_TRUE(Logged("Table \"PARENT\" added."));
  EXPECT_EQ(child_->GenerationState, 0);
  EXPECT_EQ(ErrorLines(), 1);
  // Title entries reach the script in live mode too, statements do not.
  EXPECT_FALSE(gen_->Script.empty());
  EXPECT_TRUE(Statements(gen_->Script).empty());
  // The create road disconnects first, then connects for its statements and disconnects at the
  // end.
  EXPECT_EQ(connection_->Events, (std::vector<std::string>{"disconnect", "connect", "disconnect"}));
}

TEST_F(Roads, FirstLiveErrorEndsTheRoadWithoutContinueOnError) {
  BuildSmallModel();
  connection_->Strict = true;  // the first statement is unknown and raises
  connection_->Events.clear();
  gen_->ContinueOnError = false;
  EXPECT_THROW(gen_->GenerateCreateScript(model_.get(), false), EVELError);
  // Only the sequence statement went out; nothing is tried after the first error.
  EXPECT_EQ(connection_->Received.size(), 1u);
  // The catching step logged once more before the error went on.
  EXPECT_EQ(ErrorLines(), 2);
  // Reading the last log entry needs a log that is not empty, so the test stops here if it is.
  ASSERT_FALSE(log_.empty());
  EXPECT_TRUE(StartsWithText(log_.back().Text, "Problem adding sequence/generator \"S1\". \r\n")) << log_.back().Text;
  // The road's exception does not leave the connection open.
  EXPECT_EQ(connection_->Events, (std::vector<std::string>{"disconnect", "connect", "disconnect"}));
}

TEST_F(Roads, CreateDatabaseOnlyInLiveMode) {
  BuildSmallModel();
  TCreateDatabaseProbe script(connection_.get());
  // Set to false on purpose: the script run must succeed anyway, because it never asks.
  script.Answer = false;
  EXPECT_TRUE(script.GenerateCreateScript(model_.get(), true));
  EXPECT_EQ(script.Calls, 0);

  struct Case {
    bool answer;
    const char* raise;
    const char* logged;
  };
  // A refusal and an exception are reported under the same message, with the exception's text
  // added on a second line. Either way the road returns false rather than letting the error out.
  const Case cases[] = {
      {false, nullptr, "Problem creating database."},
      {true, "no such folder", "Problem creating database.\r\nno such folder"},
  };
  for (const Case& c : cases) {
    TCreateDatabaseProbe live(connection_.get());
    live.Answer = c.answer;
    live.Raise = c.raise;
    // The probes are built here rather than by NewGenerator, so this handler fills log_, which the
    // checks below read. The cast gives null for a subject that is not a named object.
    live.OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject* object, const std::string& text) {
      log_.push_back({kind, dynamic_cast<TVELNamedObject*>(object), text});
    };
    connection_->Received.clear();
    log_.clear();
    EXPECT_FALSE(live.GenerateCreateScript(model_.get(), false));
    EXPECT_EQ(live.Calls, 1);
    EXPECT_TRUE(Logged(c.logged));
    EXPECT_EQ(ErrorLines(), 1);
    // No model statement may be sent when there is no database to receive it.
    EXPECT_TRUE(connection_->Received.empty());
  }
}

// An object that is written under its name but has none is refused with an
// Error that tells it by kind, identifier and table, and the run fails; a
// constraint may go without a name, its templates keep the name optional.
TEST_F(Roads, ObjectsWithoutANameAreErrorsNotStatements) {
  BuildSmallModel();
  gen_->IncludeHeader = false;
  gen_->IncludeComments = false;
  TVELIndex* index = AddIndex(child_, "", childParentID_);
  // A fixed identifier, because the message has only this and the table name to tell the nameless
  // index by.
  index->ID = 4;
  AddCheck(parent_, "", "\"ID\" > 0");
  EXPECT_FALSE(gen_->GenerateCreateScript(model_.get(), true));
  const std::string script = JoinLines(gen_->Script, false);
  // An empty name put into the template would leave two blanks in a row; both spellings are
  // checked so that tidied blanks do not hide such a statement.
  EXPECT_FALSE(Contains(script, "INDEX  ON")) << script;
  EXPECT_FALSE(Contains(script, "INDEX ON")) << script;
  EXPECT_TRUE(Logged("Index with identifier 4 of table \"CHILD\" has no name; no statement is written for it."));
  // Just the index counts as an error. The nameless check constraint is written, as the last check
  // of this part shows.
  EXPECT_EQ(ErrorLines(), 1);
  // The rest of the model is written.
  EXPECT_TRUE(Contains(script, "CREATE TABLE \"CHILD\"")) << script;
  EXPECT_TRUE(Contains(script, "CHECK")) << script;

  // A nameless column keeps its table out, and a nameless table itself.
  log_.clear();
  auto gen = NewGenerator();
  gen->IncludeHeader = false;
  // The index now has a name, so what keeps it out of the second script is its nameless table
  // alone.
  index->Name = "IX_CHILD";
  // A name made of a blank counts as no name. Here the fault in one column keeps out the whole
  // table, since the create statement lists all columns.
  AddColumn(parent_, " ")->ID = 9;
  child_->Name = "";
  EXPECT_FALSE(gen->GenerateCreateScript(model_.get(), true));
  const std::string second = JoinLines(gen->Script, false);
  EXPECT_FALSE(Contains(second, "CREATE TABLE \"PARENT\"")) << second;
  EXPECT_FALSE(Contains(second, "CREATE TABLE  (")) << second;
  EXPECT_TRUE(Logged("Column with identifier 9 of table \"PARENT\" has no name; no statement is written for table "
                     "\"PARENT\"."));
  EXPECT_TRUE(Logged("Table with identifier " + std::to_string(child_->ID) +
                     " has no name; no statement is written for it."));
  // Nor is anything written on the nameless table: its index, its key.
  EXPECT_TRUE(Logged("Table with identifier " + std::to_string(child_->ID) +
                     " has no name; no statement is written for index \"IX_CHILD\"."))
      << JoinLines(LogTexts(), false);
  EXPECT_FALSE(Contains(second, "IX_CHILD")) << second;
  // The key belongs to the nameless CHILD, so it is left out along with the table's index.
  EXPECT_FALSE(Contains(second, "FK_CHILD")) << second;

  // The drop road refuses it the same way.
  log_.clear();
  auto dropper = NewGenerator();
  // The model still has its nameless table, so dropping fails too, with the same message as the
  // create road.
  EXPECT_FALSE(dropper->GenerateDropScript(model_.get()));
  EXPECT_TRUE(Logged("Table with identifier " + std::to_string(child_->ID) +
                     " has no name; no statement is written for it."));
}
