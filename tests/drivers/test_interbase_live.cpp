// The InterBase/Firebird driver: its texts and the rebuild of a renamed
// table without a server, then on a live Firebird 3 server the sample's
// scripts through isql-fb and the driver, the catalogue import of a UTF8
// database and the rebuild road.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "dbaccess/zCreateDBConnection.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "zFbTestServer.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

// The split follows the terminator in force at each point. Once SET TERM makes it ^, the semicolon
// after "new.a = 1" is plain text and the trigger stays one statement. The SET TERM lines
// themselves are not returned, nor are the terminators, and the semicolon inside the quoted 'a;b'
// does not split.
TEST(InterBaseTexts, IsqlScriptsSplitAtTheCurrentTerminator) {
  EXPECT_EQ(SplitIsqlStatements("CREATE TABLE t (a INT);\nSET TERM ^ ;\nCREATE TRIGGER x FOR t BEFORE INSERT AS "
                                "BEGIN new.a = 1; END^\nSET TERM ; ^\nINSERT INTO t VALUES ('a;b');"),
            (std::vector<std::string>{"CREATE TABLE t (a INT)",
                                      "CREATE TRIGGER x FOR t BEFORE INSERT AS BEGIN new.a = 1; END",
                                      "INSERT INTO t VALUES ('a;b')"}));
}

TEST(InterBaseTexts, CodesAndNames) {
  EXPECT_EQ(InterBaseTypeName(23, 0), "BOOLEAN");
  EXPECT_EQ(InterBaseTypeName(17, 0), "BOOLEAN");
  // The name depends on both arguments together: a second argument of 2 gives NUMERIC with 7 but
  // DECIMAL with 16, so neither can be looked up alone.
  EXPECT_EQ(InterBaseTypeName(7, 2), "NUMERIC");
  EXPECT_EQ(InterBaseTypeName(16, 1), "NUMERIC");
  EXPECT_EQ(InterBaseTypeName(16, 2), "DECIMAL");
  EXPECT_EQ(InterBaseTypeName(37, 0), "VARCHAR");
  EXPECT_EQ(InterBaseTriggerTiming(17), "BEFORE INSERT OR UPDATE");
  EXPECT_EQ(InterBaseTriggerTiming(114), "AFTER INSERT OR UPDATE OR DELETE");
  // A code of 99 still gives a usable timing, the plain BEFORE INSERT, and not an empty text.
  EXPECT_EQ(InterBaseTriggerTiming(99), "BEFORE INSERT");
  EXPECT_TRUE(IsInterBaseSystemName("RDB$12"));
  // A dollar sign alone does not make a name the server's own. Users may write ABC$ or AB$CD, and
  // the catalogue tests below create domains with these very names and expect them back.
  EXPECT_FALSE(IsInterBaseSystemName("ABC$"));
  EXPECT_FALSE(IsInterBaseSystemName("AB$CD"));
  // Blanks around the rule are dropped and case is ignored, since the catalogue pads its texts and
  // writes them in capitals. RESTRICT is what the catalogue holds when no action was written, so
  // it maps to None.
  EXPECT_EQ(InterBaseReferentialAction(" cascade "), TVELReferentialAction::Cascade);
  EXPECT_EQ(InterBaseReferentialAction("RESTRICT"), TVELReferentialAction::None);
  // The model keeps the bare condition: the keyword goes in either case, and the outer parentheses
  // go with it where they are present.
  EXPECT_EQ(InterBaseCheckText("CHECK (VALUE > 0)"), "VALUE > 0");
  EXPECT_EQ(InterBaseCheckText("check (a > 0)"), "a > 0");
  EXPECT_EQ(InterBaseCheckText("CHECK a > 0"), "a > 0");
}

namespace {

// Builds a model of one table whose columns are all INTEGER. Everything is selected before the
// return, so callers can hand the model straight to a generator. Each call makes a separate model,
// so a test that means a rename between two differently named tables has to copy the table's ID
// itself.
std::unique_ptr<TVELDataDictionary> FbTable(const std::string& tableName, const std::vector<std::string>& columns) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("firebird3");
  TVELEntity* table = AddNamedEntity(*model, tableName);
  for (const std::string& column : columns) AddTypedAttribute(*table, column, "INTEGER");
  model->SelectAllObjects();
  return model;
}

}  // namespace

// Quoted names keep their case in Firebird, so T1 and t1 are two different tables there and the
// change of case has to go the full way of a rename: create, copy, drop.
TEST(InterBaseRestructure, ARenameRebuildsUnderTheNewNameAndARenameOfCaseCounts) {
  auto before = FbTable("T1", {"A", "B"});
  auto now = FbTable("T1", {"A", "B"});
  now->FindEntity("T1")->SetName("t1");
  const TAlterScript alter = GenerateAlterScriptFor(*now, *before, "firebird3");
  EXPECT_EQ(alter.Errors, 0);
  const std::string script = Joined(alter.Script);
  const std::size_t create = script.find("CREATE TABLE \"t1\"");
  // The column lists are written out on both sides, so the copy does not depend on the order of
  // the columns in the two tables.
  const std::size_t copy = script.find("INSERT INTO \"t1\" (\"A\",\"B\")\r\nSELECT \"A\",\"B\" FROM \"T1\"");
  const std::size_t drop = script.find("DROP TABLE \"T1\"");
  ASSERT_NE(create, std::string::npos) << script;
  ASSERT_NE(copy, std::string::npos) << script;
  ASSERT_NE(drop, std::string::npos) << script;
  // The order protects the rows: the new table must exist before the copy, and the old one may go
  // only after its rows have been copied.
  EXPECT_LT(create, copy);
  EXPECT_LT(copy, drop);
  // The new name is free on the server, so the table is made under it at once and no temporary
  // name is needed in between.
  EXPECT_EQ(script.find("_TMP"), std::string::npos) << script;
}

// ---- live

namespace {

class FirebirdLive : public TFbScratchTest {
protected:
  // Reads the first column of the first row as a number, so the query must return a row;
  // aggregates such as COUNT and MAX do so even over an empty set. The query is closed before the
  // return, so that it does not stay open when later statements or isql change the same tables.
  int64_t FbCount(const std::string& sql) {
    Connection.OpenSQL(sql);
    const int64_t n = Connection.Query->Fields()[0]->Value.AsInteger();
    Connection.Query->Close();
    return n;
  }
  // Adds up the user's relations, generators and domains, so 0 after a drop script means that none
  // of these is left. A column with a plain type gets a domain of its own from the server, named
  // RDB$ and a number, which is why names starting so are left out. RDB$DATABASE holds one row and
  // so gives the sum once. Triggers and procedures are not part of the sum.
  int64_t UserObjects() {
    return FbCount("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0) + "
                   "(SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0) + "
                   "(SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' AND "
                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0) FROM RDB$DATABASE");
  }
  std::string SaveFbScript(const TStringList& script, const std::string& name) {
    const std::string file = MakeTestTempDir() + "/" + name;
    SaveScriptToFile(script, file);
    return file;
  }
};

}  // namespace

TEST_F(FirebirdLive, IndependentSampleScriptsRunThroughIsqlAndLeaveNothing) {
  TMessageCollector messages;
  auto model = IndependentSample("firebird3", messages);
  for (const std::string& text : messages.Texts()) EXPECT_EQ(text.find("No exact match"), std::string::npos) << text;
  const TScripts scripts = GenerateScripts(*model, "firebird3");
  EXPECT_EQ(scripts.CreateErrors, 0);
  const TIsqlRun create = RunIsql(SaveFbScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  // RDB$RELATIONS lists views beside tables, so the 3 would include a view. The system flag may be
  // null, hence the COALESCE.
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), 3);
  const TIsqlRun drop = RunIsql(SaveFbScript(scripts.Drop, "drop.sql"));
  ASSERT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
  EXPECT_EQ(UserObjects(), 0);
}

// The InterBase definition keeps to DDL that Firebird 3 accepts too: the
// sample's scripts, code objects and all, run through Firebird's isql.
TEST_F(FirebirdLive, InterBaseSampleScriptsRunThroughIsqlAndLeaveNothing) {
  auto model = SampleModel("interbase2020");
  const TScripts scripts = GenerateScripts(*model, "interbase2020");
  EXPECT_EQ(scripts.CreateErrors, 0);
  const TIsqlRun create = RunIsql(SaveFbScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  // The output is searched as well as the exit status, because isql reports a failed statement
  // there.
  EXPECT_EQ(create.Output.find("Statement failed"), std::string::npos) << create.Output;
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), 4);
  // Firebird also stores check constraints as triggers, but with a system flag other than 0, so
  // the filter leaves just the triggers that the script wrote.
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), 1);
  const TIsqlRun drop = RunIsql(SaveFbScript(scripts.Drop, "drop.sql"));
  ASSERT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
  EXPECT_EQ(UserObjects(), 0);
}

// InterBase numbers a column from a generator through the trigger the column
// makes when the generator is chosen; the script makes both, and an insert
// without the column takes the generator's next value.
TEST_F(FirebirdLive, InterBaseAutoNumberByGeneratorAndTriggerRunsThroughIsql) {
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("interbase2020");
  auto* generator = AddTopObject<TVELSequence>(model, "GEN_T");
  TVELEntity* table = AddNamedEntity(model, "T");
  TVELAttribute* id = AddTypedAttribute(*table, "ID", "INTEGER");
  id->SetPrimaryKey(true);
  // This call is what gives the table its trigger; none is added by hand, and the assert on the
  // count below would stop the test if it were missing. The generator must already be in the
  // model, as the column refers to it by ID.
  id->SetSequenceID(generator->ID);
  AddTypedAttribute(*table, "NAME", "VARCHAR");
  ASSERT_EQ(table->Triggers.Count(), 1);
  model.SelectAllObjects();
  const TScripts scripts = GenerateScripts(model, "interbase2020");
  EXPECT_EQ(scripts.CreateErrors, 0);
  const TIsqlRun create = RunIsql(SaveFbScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  if (!Connection.IsConnected()) Connection.Connect();
  // ID is left out although it is the primary key and cannot be null, so the insert succeeds only
  // if the trigger fills it. The generator gives 1 for the first row and 2 for the second, hence
  // the maximum of 2.
  Connection.ExecSQL("INSERT INTO \"T\" (\"NAME\") VALUES ('a')");
  Connection.ExecSQL("INSERT INTO \"T\" (\"NAME\") VALUES ('b')");
  EXPECT_EQ(FbCount("SELECT MAX(\"ID\") FROM \"T\""), 2);
  // isql comes in through a connection of its own, and Firebird refuses to drop a table that
  // another connection still has in use, so the driver's connection is closed first.
  Connection.Disconnect();
  const TIsqlRun drop = RunIsql(SaveFbScript(scripts.Drop, "drop.sql"));
  ASSERT_EQ(drop.Status, 0) << drop.Output << Joined(scripts.Drop);
}

TEST_F(FirebirdLive, LiveCreateOnTheDriverRunsWithoutErrors) {
  TMessageCollector messages;
  auto model = IndependentSample("firebird3", messages);
  // Unlike the isql tests, this one saves no script: the generator is given the connection and
  // runs its statements there. Lines keeps its log, which is printed if the run fails.
  TInterBaseRestructure generator(&Connection);
  EXPECT_TRUE(generator.GenerateCreateScript(model.get(), false)) << JoinLines(generator.Lines, false);
  EXPECT_EQ(generator.ErrorCount, 0);
  // The connection is not taken to be still open after a live run, here and in the tests below.
  if (!Connection.IsConnected()) Connection.Connect();
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), 3);
}

// Firebird turns an unquoted name into capitals, so d_amount survives only if the script quotes it
// both where the domain is made and where the column uses it.
TEST_F(FirebirdLive, AColumnOnADomainWithSmallLettersIsCreatedByTheScript) {
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("firebird3");
  auto* domain = AddTopObject<TVELDomain>(model, "d_amount");
  domain->DataType->SetPropertyValue("DataType", "NUMERIC");
  domain->DataType->SetLength("15");
  domain->DataType->SetPrecision(2);
  TVELEntity* table = AddNamedEntity(model, "T");
  AddTypedAttribute(*table, "AMOUNT", "NUMERIC")->SetDomainByName("d_amount");
  model.SelectAllObjects();
  const TScripts scripts = GenerateScripts(model, "firebird3");
  const TIsqlRun create = RunIsql(SaveFbScript(scripts.Create, "create.sql"));
  ASSERT_EQ(create.Status, 0) << create.Output << Joined(scripts.Create);
  // RDB$FIELD_SOURCE names the domain behind a column. A count of 1 shows that the column really
  // rests on d_amount, and not on a domain the server made for a plain NUMERIC or on D_AMOUNT.
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_SOURCE = 'd_amount'"), 1);
}

TEST_F(FirebirdLive, ARenamedTableKeepsItsRowsAndAFailedCopyKeepsTheOldTable) {
  auto before = FbTable("T1", {"A", "B"});
  TInterBaseRestructure creator(&Connection);
  ASSERT_TRUE(creator.GenerateCreateScript(before.get(), false)) << JoinLines(creator.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  Connection.ExecSQL("INSERT INTO T1 (A, B) VALUES (1, 1)");
  Connection.ExecSQL("INSERT INTO T1 (A, B) VALUES (2, 2)");
  Connection.ExecSQL("INSERT INTO T1 (A, B) VALUES (3, 3)");

  auto renamed = FbTable("T2", {"A", "B"});
  // The shared ID is what makes T2 the renamed T1. Without it the two models would hold unrelated
  // tables, and the rows would have no reason to move.
  renamed->FindEntity("T2")->ID = before->FindEntity("T1")->ID;
  TInterBaseRestructure alterer(&Connection);
  // The wanted model comes first and the one that describes the database second.
  EXPECT_TRUE(alterer.GenerateAlterScript(renamed.get(), before.get(), nullptr, false))
      << JoinLines(alterer.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM T2"), 3);
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T1'"), 0);

  // A check the copied rows break: the copy fails.
  auto failing = FbTable("T3", {"A", "B"});
  // The next step starts from what the database holds now, so the ID comes from T2 and the old
  // model passed below is renamed, not before.
  failing->FindEntity("T3")->ID = renamed->FindEntity("T2")->ID;
  // The rows hold 1, 2 and 3 in B, so none meets B > 5 and the server refuses the INSERT that
  // copies them into T3.
  static_cast<TVELAttribute*>(failing->FindEntity("T3")->Attributes.FindByName("B"))->SetCheckConstraint("B > 5");
  TInterBaseRestructure third(&Connection);
  EXPECT_FALSE(third.GenerateAlterScript(failing.get(), renamed.get(), nullptr, false));
  // The copy's table was dropped again: of what ran nothing stays.
  EXPECT_NE(JoinLines(third.Lines, false).find("0 statement(s) ran and stay, 0 were not run."), std::string::npos)
      << JoinLines(third.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  // T2 still has its three rows because the drop of the old table comes after the copy and was not
  // reached.
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM T2"), 3);
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T3'"), 0);
}

// ---- the catalogue import

namespace {

// The statements run from top to bottom, so the order counts: D_POS stands before T1, which uses
// it, and P before C, which refers to it. SET TERM belongs to isql and not to the server's SQL, so
// the driver has to take it off before it sends the trigger or procedure. A long statement runs
// over several literals, and a comma ends each entry.
const char* const kFbShop[] = {
    "CREATE DOMAIN D_POS AS INTEGER CHECK (VALUE > 0)",
    "CREATE DOMAIN \"ABC$\" AS INTEGER",
    "CREATE DOMAIN \"AB$CD\" AS INTEGER",
    "CREATE SEQUENCE G1",
    "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY)",
    "CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(15,2), NAME VARCHAR(10) DEFAULT 'x', "
    "FLAG BOOLEAN, QTY D_POS)",
    "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, P_ID INTEGER, CONSTRAINT FK_C_P FOREIGN KEY (P_ID) "
    "REFERENCES P (ID))",
    "SET TERM ^ ;\nCREATE TRIGGER TRG1 FOR T1 BEFORE INSERT AS BEGIN NEW.NAME = 'y'; END^\nSET TERM ; ^",
    "SET TERM ^ ;\nCREATE TRIGGER TRG2 FOR T1 INACTIVE AFTER UPDATE AS BEGIN END^\nSET TERM ; ^",
    "SET TERM ^ ;\nCREATE PROCEDURE PR1 (A INTEGER, B VARCHAR(10)) AS BEGIN END^\nSET TERM ; ^",
    "CREATE TABLE U (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER NOT NULL, B INTEGER NOT NULL, "
    "NOTE BLOB SUB_TYPE TEXT, RAW BLOB, UP_ID INTEGER REFERENCES U (ID), UNIQUE (B, A), CHECK (A > 0), "
    "CONSTRAINT UQ_A UNIQUE (A))",
    "CREATE EXCEPTION E_OOPS 'oops'",
};

class FirebirdCatalogue : public FirebirdLive {
protected:
  void SetUp() override {
    FirebirdLive::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here; otherwise the statements would run without a server.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* statement : kFbShop) Connection.ExecSQL(statement);
    TShippedTargetsScope scope;
    Model.SetTargetDBMS("firebird3");
    TVELSettingsList parameters;
    parameters.Assign(Connection.Parameters);
    // The list limits only the tables: domains, generators, the procedure and the exception are
    // imported too. P is not in it, so the foreign key of C finds no parent in the model, which a
    // test below expects as an error message.
    const TStringList tables = {"T1", "C", "U"};
    ImportDatabase(Model, parameters, nullptr, nullptr, &tables, &Messages);
  }
  TVELDataDictionary Model;
  TStringList Messages;
};

}  // namespace

TEST_F(FirebirdCatalogue, ColumnsDomainsAndGeneratorsComeBack) {
  ASSERT_NE(Model.FindEntity("T1"), nullptr) << JoinLines(Messages, false);
  TVELAttribute* amount = FindColumn(Model, "T1", "AMOUNT");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->DataType->DataType, "NUMERIC");
  // Length holds the total number of digits, as text, and Precision those after the decimal point,
  // so NUMERIC(15,2) gives "15" and 2.
  EXPECT_EQ(amount->DataType->Length, "15");
  EXPECT_EQ(amount->DataType->Precision, 2);
  EXPECT_EQ(FindColumn(Model, "T1", "NAME")->DataType->Length, "10");
  // The import keeps a default as the SQL text the server holds, quotes
  // and all.
  EXPECT_EQ(FindColumn(Model, "T1", "NAME")->GetDefaultValue(), "'x'");
  TShippedTargetsScope scope;
  // A second reading of the same table straight through the driver, without the import's own
  // steps, must give the same default. SelectedObjects confines it to T1.
  TVELDataDictionary raw;
  raw.SetTargetDBMS("firebird3");
  Connection.SelectedObjects = {"T1"};
  Connection.RevEngTables(&raw);
  ASSERT_NE(raw.FindEntity("T1"), nullptr);
  EXPECT_EQ(static_cast<TVELAttribute*>(raw.FindEntity("T1")->Attributes.FindByName("NAME"))->GetDefaultValue(),
            "'x'");
  EXPECT_EQ(FindColumn(Model, "T1", "FLAG")->DataType->DataType, "BOOLEAN");

  ASSERT_NE(Model.FindDomain("D_POS"), nullptr);
  // The server stores the whole "CHECK (VALUE > 0)"; the model gets the condition without the
  // keyword and its parentheses.
  EXPECT_EQ(Model.FindDomain("D_POS")->GetCheckConstraint(), "VALUE > 0");
  EXPECT_NE(Model.FindDomain("ABC$"), nullptr);
  EXPECT_NE(Model.FindDomain("AB$CD"), nullptr);
  TStringList domains;
  Connection.GetDomainNames(domains, false);
  // Sorting frees the test from the order in which the names are returned. AB$CD comes before ABC$
  // because the dollar sign sorts before C. The server's own RDB$ domains, made for columns such
  // as AMOUNT, must not be in the list.
  std::sort(domains.begin(), domains.end());
  EXPECT_EQ(domains, (TStringList{"AB$CD", "ABC$", "D_POS"}));

  EXPECT_NE(std::find(Messages.begin(), Messages.end(), "Adding generator \"G1\"."), Messages.end())
      << JoinLines(Messages, false);
}

TEST_F(FirebirdCatalogue, TriggersProceduresAndKeysComeBack) {
  TVELEntity* t1 = Model.FindEntity("T1");
  ASSERT_NE(t1, nullptr);
  TVELTrigger* trg1 = nullptr;
  // T1 has two triggers, and the test does not rely on their order, so it searches by name.
  for (int i = 0; i < t1->Triggers.Count(); ++i)
    if (t1->Triggers.GetItem(i)->GetName() == "TRG1") trg1 = t1->Triggers.GetItem(i);
  ASSERT_NE(trg1, nullptr);
  // The import puts the name placeholder into the header; the reader
  // writes the name.
  EXPECT_EQ(trg1->Code, "CREATE TRIGGER %triggername% FOR T1\r\nBEFORE INSERT\r\nAS BEGIN NEW.NAME = 'y'; END");
  TShippedTargetsScope scope;
  TVELDataDictionary raw;
  raw.SetTargetDBMS("firebird3");
  Connection.SelectedObjects = {"T1"};
  Connection.RevEngTables(&raw);
  Connection.RevEngTriggers(&raw);
  // The inactive TRG2 is read as well, so the count is 2.
  ASSERT_EQ(raw.FindEntity("T1")->Triggers.Count(), 2);
  std::vector<std::string> codes;
  for (int i = 0; i < 2; ++i) codes.push_back(raw.FindEntity("T1")->Triggers.GetItem(i)->Code);
  EXPECT_NE(std::find(codes.begin(), codes.end(),
                      "CREATE TRIGGER TRG1 FOR T1\r\nBEFORE INSERT\r\nAS BEGIN NEW.NAME = 'y'; END"),
            codes.end());
  // The question whether a trigger is disabled is answered from the name alone, so a trigger
  // without a table or code is enough. TRG2 was created INACTIVE, TRG1 was not.
  TVELTrigger probe(nullptr);
  probe.Name = "TRG2";
  EXPECT_TRUE(Connection.IsTriggerDisabled(&probe));
  probe.Name = "TRG1";
  EXPECT_FALSE(Connection.IsTriggerDisabled(&probe));

  TVELProcedure* procedure = Model.FindProcedure("PR1");
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(Connection.GetProcedureHeader("PR1"), "(A INTEGER , B VARCHAR(10))\r\n\r\n");

  // The relationship is left out, not half made, when its parent table is missing from the model,
  // and the log says why.
  EXPECT_EQ(Model.FindRelationship("FK_C_P"), nullptr);
  EXPECT_NE(std::find(Messages.begin(), Messages.end(),
                      "Error : Error while retrieving relationship \"FK_C_P\".Parent table \"P\" not found."),
            Messages.end())
      << JoinLines(Messages, false);
}

// What the server names for a constraint written without a name stays
// nameless, so the script does not collide with the new database's own.
TEST_F(FirebirdCatalogue, UniqueConstraintsTextBlobsAndServerNames) {
  TVELEntity* u = Model.FindEntity("U");
  ASSERT_NE(u, nullptr) << JoinLines(Messages, false);
  // The two blobs must stay apart: only the text blob carries its sub type in the type name.
  EXPECT_EQ(FindColumn(Model, "U", "NOTE")->DataType->DataType, "BLOB SUB_TYPE TEXT");
  EXPECT_EQ(FindColumn(Model, "U", "RAW")->DataType->DataType, "BLOB");

  struct TCase {
    TVELConstraintKind Kind;
    std::string Columns;
    bool Named;
  };
  std::vector<TCase> found;
  for (TVELConstraint* constraint : u->GetAllConstraints()) {
    // The list also brings constraints of other kinds, such as the primary key, which are passed
    // over here.
    if (constraint->Kind != TVELConstraintKind::Unique && constraint->Kind != TVELConstraintKind::Check) continue;
    std::string columns;
    // The names are joined in the constraint's own order, each followed by a blank, so UNIQUE (B,
    // A) gives "B A " and a lost column order would show as "A B ". The IDs are kept as text and
    // need turning into numbers.
    for (const std::string& id : constraint->GetAttributeIDs().Items())
      columns += u->Attributes.FindByID(std::stoi(id))->GetName() + " ";
    found.push_back({constraint->Kind, columns, constraint->GetName().find("INTEG_") == std::string::npos});
    EXPECT_EQ(constraint->GetName().find("INTEG_"), std::string::npos) << constraint->GetName();
  }
  // Three are expected from the table U: UNIQUE (B, A), UQ_A and the check on A.
  ASSERT_EQ(found.size(), 3u) << JoinLines(Messages, false);
  std::vector<std::string> uniques;
  for (const TCase& c : found)
    if (c.Kind == TVELConstraintKind::Unique) uniques.push_back(c.Columns);
  // This sorts the constraints among themselves; the column order inside each text stays as it was
  // read.
  std::sort(uniques.begin(), uniques.end());
  EXPECT_EQ(uniques, (std::vector<std::string>{"A ", "B A "}));

  TVELObjectRefs relationships;
  Model.GetRelationships(relationships);
  // The reference of U to itself is the only one left, since the parent of FK_C_P was not
  // imported.
  ASSERT_EQ(relationships.Count(), 1);
  auto* self = static_cast<TVELRelationship*>(relationships.GetObject(0));
  EXPECT_EQ(self->FKConstraint->GetName().find("INTEG_"), std::string::npos) << self->FKConstraint->GetName();

  EXPECT_EQ(std::count_if(Messages.begin(), Messages.end(),
                          [](const std::string& l) {
                            return l.find("Exception \"E_OOPS\" is kept as a routine whose code makes it") !=
                                   std::string::npos;
                          }),
            1)
      << JoinLines(Messages, false);
  ASSERT_NE(Model.FindProcedure("E_OOPS"), nullptr);
  // A position of 0 means that the code begins with the CREATE EXCEPTION statement, and not merely
  // that it contains it.
  EXPECT_EQ(Model.FindProcedure("E_OOPS")->Code.find("CREATE EXCEPTION E_OOPS"), 0u);
}

// A table read from a script whose check writes its columns bare: the
// server finds the columns when the create road makes the check, and the
// check then refuses a row.
TEST_F(FirebirdLive, AChecksBareNamesReachTheColumnsTheCreateRoadMakes) {
  const std::string file = MakeTestTempDir() + "/t.sql";
  // Both the columns and the check are written without quotes, so the server reads them as LO and
  // HI. Had the create road quoted the columns in small letters, the check's bare names would not
  // find them.
  WriteBytes(file, "CREATE TABLE t (lo integer, hi integer, CHECK (lo < hi));\n");
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("firebird3");
  TStringList messages;
  ImportSQLFile(model, nullptr, file, nullptr, &messages);
  ASSERT_NE(model.FindEntity("t"), nullptr) << JoinLines(messages, false);
  model.SelectAllObjects();
  TInterBaseRestructure generator(&Connection);
  ASSERT_TRUE(generator.GenerateCreateScript(&model, false)) << JoinLines(generator.Lines, false);
  EXPECT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  // The script's bare t is the server's T, as the source script made it.
  Connection.ExecSQL("INSERT INTO t (lo, hi) VALUES (1, 2)");
  // The row (2, 1) breaks lo < hi, so the server must refuse it. The count of 1 below then shows
  // that only (1, 2) was stored.
  EXPECT_ANY_THROW(Connection.ExecSQL("INSERT INTO t (lo, hi) VALUES (2, 1)"));
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM T"), 1);
}

// A view and a trigger naming their tables and columns bare, read from a
// script: the create road makes those tables and columns bare, so the view
// and trigger are made, the view reads the table's rows and the trigger
// writes its own table's.
TEST_F(FirebirdLive, AViewAndATriggerNamingTablesBareReachWhatTheCreateRoadMakes) {
  const std::string file = MakeTestTempDir() + "/film.sql";
  WriteBytes(file,
             "CREATE TABLE film (id integer NOT NULL PRIMARY KEY, title varchar(40), rating integer);\n"
             "CREATE TABLE audit_log (film_id integer);\n"
             "CREATE VIEW film_titles AS SELECT f.id, f.title FROM film f WHERE f.rating > 0;\n");
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("firebird3");
  TStringList messages;
  ImportSQLFile(model, nullptr, file, nullptr, &messages);
  TVELEntity* film = model.FindEntity("film");
  ASSERT_NE(film, nullptr) << JoinLines(messages, false);
  // The trigger is added by hand after the import, so it has to be in place before
  // SelectAllObjects for the selection to take it in.
  auto* trigger = film->AddChild<TVELTrigger>(false);
  trigger->Name = "film_ai";
  trigger->Code =
      "CREATE TRIGGER film_ai FOR film AFTER INSERT AS\nBEGIN\n  INSERT INTO audit_log (film_id) VALUES (NEW.id);\nEND";
  model.SelectAllObjects();
  TInterBaseRestructure generator(&Connection);
  ASSERT_TRUE(generator.GenerateCreateScript(&model, false)) << JoinLines(generator.Lines, false);
  EXPECT_EQ(generator.ErrorCount, 0) << JoinLines(generator.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  // The two rows tell the view and the trigger apart: only the first has a rating above 0, so the
  // view shows 1 row, while the trigger logs both inserts and audit_log holds 2.
  Connection.ExecSQL("INSERT INTO film (id, title, rating) VALUES (1, 'Up', 5)");
  Connection.ExecSQL("INSERT INTO film (id, title, rating) VALUES (2, 'Down', 0)");
  // The view's bare name is the server's FILM_TITLES, as the source made it.
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM film_titles"), 1) << JoinLines(generator.Lines, false);
  EXPECT_EQ(FbCount("SELECT COUNT(*) FROM audit_log"), 2);
}

// The model check errs exactly where Firebird refuses the script: index
// names are the database's (two tables' "ix" clash), a BLOB text cannot be
// indexed, a name holds 31 bytes; an index on a VARCHAR(100) runs.
TEST_F(FirebirdLive, TheCheckErrsWhereTheServerRefusesTheScript) {
  // The flag error holds for both sides at once: whether the model check must report an error and
  // whether isql must fail on the script.
  struct Case {
    std::string name;
    std::function<void(TVELDataDictionary&)> build;
    bool error;
  };
  // Makes a table with a primary key on id and a second column n of the type under test. Types
  // that take no length are given "0". The model keeps the table, and the returned pointer is
  // valid only as long as the model lives.
  const auto table = [](TVELDataDictionary& model, const std::string& name, const std::string& type,
                        const std::string& length) {
    TVELEntity* entity = AddNamedEntity(model, name);
    TVELAttribute* id = AddTypedAttribute(*entity, "id", "INTEGER");
    id->SetNotNull(true);
    entity->PKConstraint->AttributeIDs.AddAttribute(*id);
    AddTypedAttribute(*entity, "n", type)->DataType->SetLength(length);
    return entity;
  };
  const auto index = [](TVELEntity& entity, const std::string& name) {
    TVELIndex* added = entity.AddChild<TVELIndex>(false);
    // With the name template on, the index would not be sure to carry the name given here, and the
    // case of the twin names depends on it.
    added->UseNameTemplate = false;
    added->SetName(name);
    added->AddColumn(dynamic_cast<TVELAttribute*>(entity.Attributes.FindByName("n")), "");
  };
  const Case cases[] = {
      {"indexed VARCHAR", [&](TVELDataDictionary& m) { index(*table(m, "f", "VARCHAR", "100"), "ix_f"); }, false},
      {"twin index names",
       [&](TVELDataDictionary& m) {
         index(*table(m, "a", "INTEGER", "0"), "ix");
         index(*table(m, "b", "INTEGER", "0"), "ix");
       },
       true},
      {"indexed BLOB text", [&](TVELDataDictionary& m) { index(*table(m, "c", "BLOB SUB_TYPE TEXT", "0"), "ix_c"); },
       true},
      {"long name", [&](TVELDataDictionary& m) { table(m, "d_" + std::string(35, 'x'), "INTEGER", "0"); }, true},
  };
  // Each case gets a fresh model, but all run against the same database and nothing is dropped in
  // between. Table and index names must therefore differ from case to case, or a leftover would
  // make a later script fail for the wrong reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShippedTargetsScope scope;
    TVELDataDictionary model;
    model.SetTargetDBMS("firebird3");
    c.build(model);
    std::string errors;
    // The handler must be set before the validation, which reports through it. Warnings and other
    // kinds are passed over, so only real errors count.
    model.OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject*) {
      if (kind == TVELMessageKind::Error) errors += text + "\n";
    };
    model.ValidateForTarget();
    // Comparing with the flag tests both directions: a missed error fails here, and so does a
    // false alarm on the indexed VARCHAR.
    EXPECT_EQ(!errors.empty(), c.error) << errors;
    model.SelectAllObjects();
    const TScripts scripts = GenerateScripts(model, "firebird3");
    const TIsqlRun create = RunIsql(SaveFbScript(scripts.Create, "create.sql"));
    EXPECT_EQ(create.Status != 0, c.error) << create.Output << Joined(scripts.Create);
  }
}

// A table made a global temporary table in the model: the comparison with
// the database's catalogue shows the change, and the live alter road makes
// the table again in its new kind. Renamed then, the rebuild under the new
// name keeps the kind and its ON COMMIT action, as the server records it.
TEST_F(FirebirdLive, AChangeOfTableKindComparesAndRebuildsAndARenamedTemporaryTableStaysOne) {
  // MAX returns a row even when no table has the name, and the COALESCE turns its null into -1. So
  // -1 means that the table does not exist, while 0 is an ordinary table.
  const auto relationType = [&](const std::string& table) {
    return FbCount("SELECT COALESCE(MAX(RDB$RELATION_TYPE), -1) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" +
                   table + "'");
  };
  constexpr int64_t kPersistent = 0, kPreserveRows = 4, kDeleteRows = 5;
  auto before = FbTable("T1", {"A", "B"});
  TInterBaseRestructure creator(&Connection);
  ASSERT_TRUE(creator.GenerateCreateScript(before.get(), false)) << JoinLines(creator.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  Connection.ExecSQL("INSERT INTO T1 (A, B) VALUES (1, 1)");
  ASSERT_EQ(relationType("T1"), kPersistent);

  TShippedTargetsScope scope;
  TVELDataDictionary database;
  database.SetTargetDBMS("firebird3");
  TVELSettingsList parameters;
  parameters.Assign(Connection.Parameters);
  TStringList messages;
  const TStringList tables = {"T1"};
  // This model is read from the catalogue, so the comparison below runs against what the server
  // recorded and not against the model that made the table.
  ImportDatabase(database, parameters, nullptr, nullptr, &tables, &messages);
  ASSERT_NE(database.FindEntity("T1"), nullptr) << JoinLines(messages, false);
  database.SelectAllObjects();

  auto now = FbTable("T1", {"A", "B"});
  TVELEntity* table = now->FindEntity("T1");
  table->ExtraProps.SetValue("ep_temporary", "GLOBAL TEMPORARY");
  table->ExtraProps.SetValue("ep_oncommit", "PRESERVE ROWS");
  // The two models were built apart, so their objects are paired first. T1 then counts as one
  // changed table, not as one dropped and another added.
  MatchDictionaryIDs(*now, database, nullptr);
  TVELDifferences differences;
  CompareDictionaries(now.get(), &database, differences, nullptr, nullptr, "", false, true, false);
  EXPECT_EQ(differences.ChangedCount, 1);

  TInterBaseRestructure alterer(&Connection);
  // Firebird cannot turn an existing table into a temporary one, so it is made anew. The row
  // inserted above is lost by this, and the log has to say so.
  EXPECT_TRUE(alterer.GenerateAlterScript(now.get(), &database, nullptr, false)) << JoinLines(alterer.Lines, false);
  EXPECT_EQ(alterer.ErrorCount, 0) << JoinLines(alterer.Lines, false);
  EXPECT_NE(JoinLines(alterer.Lines, false).find("the rows it held are not kept"), std::string::npos)
      << JoinLines(alterer.Lines, false);
  if (!Connection.IsConnected()) Connection.Connect();
  EXPECT_EQ(relationType("T1"), kPreserveRows) << JoinLines(alterer.Lines, false);

  // The rename's script, as isql runs it.
  auto renamed = FbTable("T2", {"A", "B"});
  // The script leads from now to renamed, so the ID is taken from the table in now. The ON COMMIT
  // action changes along with the name, from PRESERVE ROWS to DELETE ROWS, so the type found at
  // the end can only come from this script.
  renamed->FindEntity("T2")->ID = table->ID;
  renamed->FindEntity("T2")->ExtraProps.SetValue("ep_temporary", "GLOBAL TEMPORARY");
  renamed->FindEntity("T2")->ExtraProps.SetValue("ep_oncommit", "DELETE ROWS");
  const TAlterScript script = GenerateAlterScriptFor(*renamed, *now, "firebird3");
  EXPECT_EQ(script.Errors, 0);
  // The driver's connection is closed so that it does not hold T1 while isql drops it.
  Connection.Disconnect();
  const TIsqlRun run = RunIsql(SaveFbScript(script.Script, "alter.sql"));
  EXPECT_EQ(run.Status, 0) << run.Output;
  EXPECT_EQ(run.Output.find("Statement failed"), std::string::npos) << run.Output;
  Connection.Connect();
  EXPECT_EQ(relationType("T2"), kDeleteRows);
  EXPECT_EQ(relationType("T1"), -1);
}
