/*
 * Exercises the Paradox driver in both directions, from a model to table files or SQL text and
 * from a folder back to a model, and then the header parser on its own. Tests that write real
 * files run them through the driver's own engine in the fixture's folder and read them back with
 * ReadParadoxHeader or Import. Tests that need links, checks or secondary indexes put a recorded
 * engine into the connection, then feed it table definitions or read the list of calls it
 * received. Errors are collected in the fixture's log, which tests clear between writing and
 * importing so that each check covers one step. The last tests damage or shorten good files and
 * vary the code page.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "drivers/paradox/zBDEDriver.h"
#include "drivers/paradox/zParadoxFile.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "targets/zSLDatatypes.h"
#include "utils/zError.h"
#include "zFolderDriverFixture.h"
#include "zParadoxRecordedEngine.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// Sets up a connection for the driver under the target "paradoxtest". Without an argument the
// driver keeps its own engine, which works on real files; with true a recorded engine takes its
// place. Engine stays null in the first case, so only tests that pass true may use it.
struct TParadoxFixture : TFolderDriverFixture<TParadoxConnection> {
  // Not owned: the connection owns the engine, and this pointer is good only while that engine
  // stays in place.
  TParadoxRecordedEngine* Engine = nullptr;

  explicit TParadoxFixture(bool recorded = false) : TFolderDriverFixture("paradox", "paradoxtest") {
    if (!recorded) return;
    auto engine = std::make_unique<TParadoxRecordedEngine>();
    // The raw pointer must be taken before the move, because the unique_ptr is empty afterwards.
    Engine = engine.get();
    Connection->SetEngine(std::move(engine));
  }
};

// One column in the shorthand of these tests. It is filled by position and trailing members may be
// left out, so {"B", "VARCHAR", "10"} is a plain column with precision 0 and no key. Length is
// text, as it is in the model's data type, and an empty text stands for no length.
struct TParadoxColumn {
  std::string Name, Type, Length;
  int Precision = 0;
  bool Key = false;
};

// Adds the columns in the order given. That order matters to callers, since the driver accepts a
// primary key only on the leading columns of a table.
TVELEntity* ParadoxTable(TVELDataDictionary& model, const std::string& name, const std::vector<TParadoxColumn>& columns) {
  TVELEntity* table = AddNamedEntity(model, name);
  for (const TParadoxColumn& c : columns) {
    TVELAttribute* a = AddTypedAttribute(*table, c.Name, c.Type);
    a->DataType->Length = c.Length;
    a->DataType->Precision = c.Precision;
    if (c.Key) a->SetPrimaryKey(true);
  }
  return table;
}

// Folds a column into one text so that a single comparison covers type, length, precision and key:
// a VARCHAR of length 12 in the key gives "VARCHAR/12/0/key". A column that is not found gives
// "missing", so the comparison fails with a readable text instead of a null access.
std::string ParadoxColumnText(const TVELDataDictionary& model, const std::string& table, const std::string& column) {
  TVELAttribute* a = FindColumn(model, table, column);
  if (a == nullptr) return "missing";
  return a->DataType->GetPropertyValue("DataType") + "/" + a->DataType->Length + "/" +
         std::to_string(a->DataType->Precision) + (a->IsPrimaryKey() ? "/key" : "");
}

}  // namespace

TEST(ParadoxDriver, TypeNamesOfTheEngineFieldTypes) {
  // Several engine types share one name, for example ftWideString and ftGuid both give VARCHAR, so
  // the engine type cannot be told from the name alone.
  const std::vector<std::pair<TFieldType, std::string>> cases = {
      {TFieldType::ftSmallint, "SMALLINT"}, {TFieldType::ftCursor, "INTEGER"},   {TFieldType::ftBoolean, "BIT"},
      {TFieldType::ftBCD, "FLOAT"},         {TFieldType::ftCurrency, "MONEY"},   {TFieldType::ftDateTime, "DATETIME"},
      {TFieldType::ftDBaseOle, "BINARY"},   {TFieldType::ftAutoInc, "AUTOINC"}, {TFieldType::ftFmtMemo, "TEXT"},
      {TFieldType::ftGraphic, "IMAGE"},     {TFieldType::ftFixedChar, "CHAR"},   {TFieldType::ftWideString, "VARCHAR"},
      {TFieldType::ftGuid, "VARCHAR"},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(ParadoxTypeName(type), name);
}

TEST(ParadoxDriver, CreateTableStatementHasALinePerColumnAndNoConstraint) {
  TParadoxFixture f;
  auto model = NewModel("paradoxtest");
  TVELEntity* t = ParadoxTable(*model, "T", {{"A", "INTEGER", "", 0, true}, {"B", "VARCHAR", "10"}});
  // The connection holds the generator by its base type; BuildParadoxCreateTable needs the cast to
  // the Paradox class.
  auto& generator = *static_cast<TParadoxRestructure*>(f.Connection->Restructure);
  // Column A is in the key, yet the text has no PRIMARY KEY line. In live mode the key is set by a
  // separate engine step after the table exists; the script mode test expects the key inside the
  // statement instead.
  EXPECT_EQ(generator.BuildParadoxCreateTable(*t), "CREATE TABLE \"T.db\" (\r\nA INTEGER,\r\nB VARCHAR(10)\r\n);\r\n");
  // The builder accepts a table without columns and writes empty parentheses. The refusal comes
  // later, when the engine runs such a statement.
  EXPECT_EQ(generator.BuildParadoxCreateTable(*AddNamedEntity(*model, "E")), "CREATE TABLE \"E.db\" (\r\n);\r\n");
}

// Every type the shipped Paradox target offers, at its default and at its
// largest length, is a field the driver's CREATE TABLE makes.
TEST(ParadoxDriver, EveryTypeOfTheShippedTargetIsAFieldTheDriverCreates) {
  TShippedTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("paradox7");
  TSLDatatypes types;
  ASSERT_TRUE(types.LoadForTarget("paradox7"));
  TVELEntity* table = AddNamedEntity(model, "T");
  for (int i = 0; i < types.Count(); ++i) {
    TDefRec rec;
    types.GetDataType(i, rec);
    // Two columns are made for each type, so a type whose default length fits but whose largest
    // length does not is caught too.
    for (const int32_t length : {rec.DefLength, rec.MaxLength}) {
      // The running count gives the names F0, F1, F2 and so on, which keeps them distinct although
      // each type appears twice.
      TVELAttribute* column = AddTypedAttribute(*table, "F" + std::to_string(table->Attributes.Count()), rec.ListName);
      column->DataType->Length = std::to_string(length);
      column->DataType->Precision = rec.DefPrecision;
      column->DataType->AutoNumber = rec.IsAutoNumber;
      const std::string type = column->GetScriptDataType();
      // The script text of the model must be one that the driver's own parser of field types
      // accepts, since live creation passes through the same kind of text.
      EXPECT_NO_THROW(ParadoxFieldOfType(column->GetName(), type)) << rec.ListName << " as " << type;
    }
  }
}

TEST(ParadoxDriver, LiveTablesAreFilesTheOwnReaderReadsBack) {
  TParadoxFixture f;
  auto model = NewModel("paradoxtest");
  ParadoxTable(*model, "ORDERS", {{"ID", "INTEGER", "", 0, true},
                                  {"CODE", "VARCHAR", "12", 0, true},
                                  {"AMOUNT", "DECIMAL", "10", 2},
                                  {"NOTE", "TEXT", "20"},
                                  {"SEEN", "DATETIME", ""},
                                  {"OK", "BIT", ""}});
  FindColumn(*model, "ORDERS", "CODE")->SetNotNull(true);
  model->SelectAllObjects();
  // With false the statements are carried out and files appear; with true, as in the script mode
  // test, they are only collected in Script.
  f.Connection->Restructure->GenerateCreateScript(model.get(), false);
  // Not null is a validity check, which the files here cannot hold.
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Error while setting not null and/or default value for column \"ORDERS.CODE\". " +
                                                  std::string(kParadoxUnsupportedText)}));
  // The key calls for the .px file and the TEXT column for the .mb file. The .db file is asserted
  // because the header reads below cannot go on without it.
  ASSERT_TRUE(fs::exists(f.Dir + "/ORDERS.db"));
  EXPECT_TRUE(fs::exists(f.Dir + "/ORDERS.px"));
  EXPECT_TRUE(fs::exists(f.Dir + "/ORDERS.mb"));

  const TParadoxHeader header = ReadParadoxHeader(f.Dir + "/ORDERS.db");
  EXPECT_EQ(header.KeyFieldCount, 2);
  EXPECT_EQ(header.CodePage, 1252);
  EXPECT_EQ(header.FileType, 0);
  // In column order: ID 4, CODE 12, AMOUNT 17, NOTE 30, SEEN 8 and OK 1, together 72 bytes.
  // DECIMAL takes 17 bytes whatever its length, and NOTE takes its 20 bytes plus 10 more for the
  // reference into the blob file.
  EXPECT_EQ(header.RecordSize, 4 + 12 + 17 + 30 + 8 + 1);
  const TParadoxHeader index = ReadParadoxHeader(f.Dir + "/ORDERS.px");
  EXPECT_EQ(index.FileType, 1);
  EXPECT_EQ(index.Fields.size(), 2u);
  // An index record holds the key fields, 4 and 12 bytes, followed by 6 bytes of its own: 22 in
  // all.
  EXPECT_EQ(index.RecordSize, 4 + 12 + 6);

  // Removes the expected not null error, so that the next check sees only what the import logs.
  f.Log.clear();
  auto imported = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
  EXPECT_EQ(ParadoxColumnText(*imported, "ORDERS", "ID"), "INTEGER/0/0/key");
  EXPECT_EQ(ParadoxColumnText(*imported, "ORDERS", "CODE"), "VARCHAR/12/0/key");
  // The length does not survive the trip: DECIMAL(10,2) is stored as a BCD field that keeps its 2
  // decimals, and the import reports it as FLOAT with length 32.
  EXPECT_EQ(ParadoxColumnText(*imported, "ORDERS", "AMOUNT"), "FLOAT/32/2");
  EXPECT_EQ(ParadoxColumnText(*imported, "ORDERS", "NOTE"), "TEXT/20/0");
  EXPECT_EQ(ParadoxColumnText(*imported, "ORDERS", "SEEN"), "DATETIME/0/0");
  EXPECT_EQ(ParadoxColumnText(*imported, "ORDERS", "OK"), "BIT/0/0");
  // The primary index is the key only.
  EXPECT_EQ(imported->FindEntity("ORDERS")->Indexes.Count(), 0);
}

TEST(ParadoxDriver, AKeyThatIsNotTheLeadingColumnsIsRefused) {
  TParadoxFixture f;
  auto model = NewModel("paradoxtest");
  ParadoxTable(*model, "T", {{"A", "INTEGER", ""}, {"B", "VARCHAR", "10", 0, true}});
  // A not null column would log the validity check error seen in the test above, and the list
  // compared below must hold the key error alone.
  FindColumn(*model, "T", "B")->SetNotNull(false);
  model->SelectAllObjects();
  f.Connection->Restructure->GenerateCreateScript(model.get(), false);
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Primary key of table \"T\" must be made of its first columns."}));
  // Refusing the key does not undo the table: T.db stays, with no key fields and therefore without
  // a .px file.
  EXPECT_EQ(ReadParadoxHeader(f.Dir + "/T.db").KeyFieldCount, 0);
  EXPECT_FALSE(fs::exists(f.Dir + "/T.px"));
}

TEST(ParadoxDriver, TheEngineRunsOnlyTheStatementsTheDriverWrites) {
  TParadoxFixture f;
  TDBConnection& c = *f.Connection;
  // Covers a quoted name with a space and a BLOB column, which is what makes the .mb file appear.
  // No connect call comes first; running the statement is enough to leave the connection
  // connected.
  c.ExecSQL("CREATE TABLE \"People.db\" (\r\nNAME VARCHAR(30),\r\n\"Born On\" DATE,\r\nPHOTO BLOB(10,5)\r\n);");
  ASSERT_TRUE(fs::exists(f.Dir + "/People.db"));
  EXPECT_TRUE(fs::exists(f.Dir + "/People.mb"));
  EXPECT_TRUE(c.IsConnected());
  // Kept to prove that the refused second CREATE TABLE leaves the existing file byte for byte as
  // it was.
  const std::string before = ReadBytes(f.Dir + "/People.db");
  // Another letter case of the file is the same table.
  EXPECT_EQ(ErrorOf([&] { c.ExecSQL("CREATE TABLE \"PEOPLE.DB\" (A INTEGER)"); }),
            "File \"" + f.Dir + "/People.db\" already exists.");
  EXPECT_EQ(ReadBytes(f.Dir + "/People.db"), before);

  // The cases go from the kind of statement to its details: unsupported statements, a wrong file
  // extension, then types, lengths and names. Column names are compared without regard to case, so
  // A and a collide, and a table name may not lead out of the folder.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"SELECT * FROM \"People.db\"", kParadoxStatementUnsupportedText},
      {"ALTER TABLE \"People.db\" ADD X INTEGER", kParadoxStatementUnsupportedText},
      {"CREATE TABLE \"T.dbf\" (A INTEGER)", kParadoxStatementUnsupportedText},
      {"CREATE TABLE \"T.db\" (A INTEGER NOT NULL)", "The type \"INTEGER NOT NULL\" of column \"A\" is no Paradox type."},
      {"CREATE TABLE \"T.db\" (A VARCHAR(300))", "Column \"A\" cannot be of type \"VARCHAR(300)\" in a Paradox table."},
      {"CREATE TABLE \"T.db\" (A INTEGER, a SMALLINT)", "Column \"a\" is in Paradox table \"T\" twice."},
      {"CREATE TABLE \"T.db\" ()", "Paradox table \"T\" needs at least one column."},
      {"CREATE TABLE \"../T.db\" (A INTEGER)", "\"../T\" is no Paradox table name."},
  };
  // The capture gives the structured binding a name of its own, since C++17 does not let a lambda
  // capture a structured binding directly.
  for (const auto& [statement, error] : refused)
    EXPECT_EQ(ErrorOf([&, &sql = statement] { c.ExecSQL(sql); }), error) << statement;
  // None of the refused statements may leave a partly made table behind.
  EXPECT_FALSE(fs::exists(f.Dir + "/T.db"));

  // A drop must take the table's companions with it, whatever the letter case, but leave files
  // with a foreign extension alone. People.db, People.mb and People.X02 go, while people.txt stays
  // although its base name is the same.
  WriteBytes(f.Dir + "/People.X02", "secondary");
  WriteBytes(f.Dir + "/people.txt", "not the table's");
  c.ExecSQL("DROP TABLE \"people.db\";");
  EXPECT_EQ(f.Files(), (std::map<std::string, std::string>{{"people.txt", "not the table's"}}));
  // Dropping the only table also leaves the connection reporting that it is not connected.
  EXPECT_FALSE(c.IsConnected());
}

TEST(ParadoxDriver, ScriptModeWritesStatementsAndLeavesTheFolderAlone) {
  TParadoxFixture f;
  auto model = NewModel("paradoxtest");
  TVELEntity* t = ParadoxTable(*model, "T", {{"A", "INTEGER", "", 0, true}, {"B", "VARCHAR", "10"}});
  TVELIndex* index = t->AddChild<TVELIndex>(false);
  index->Name = "IX_B";
  // With the name template off, the index keeps the name set here, which the script text below
  // relies on.
  index->UseNameTemplate = false;
  index->AddColumn(FindColumn(*model, "T", "B"), {});
  model->SelectAllObjects();
  // A table of the same name is already there, with companions and a stranger.
  f.Connection->ExecSQL("CREATE TABLE \"T.db\" (A INTEGER)");
  WriteBytes(f.Dir + "/T.VAL", "checks");
  WriteBytes(f.Dir + "/notes.txt", "x");
  // Names and contents of the files before any script is made. The last check compares against it
  // after the create, drop and alter scripts, so a stray write by one of them shows up.
  const auto before = f.Files();

  TDBRestructure& generator = *f.Connection->Restructure;
  EXPECT_TRUE(generator.GenerateCreateScript(model.get(), true)) << JoinLines(f.Errors(), false);
  const std::string script = Joined(generator.Script);
  for (const char* expected : {"CREATE TABLE \"T.db\" (\r\nA INTEGER,\r\nB VARCHAR(10),\r\nPRIMARY KEY (\"A\")\r\n);",
                               "CREATE INDEX \"IX_B\" ON \"T.db\" (\"B\");"})
    EXPECT_NE(script.find(expected), std::string::npos) << expected << " in " << script;
  // Local SQL gives a key only inside CREATE TABLE: it is written there once.
  EXPECT_EQ(script.find("PRIMARY KEY"), script.rfind("PRIMARY KEY")) << script;
  // Emptied before the next generation so that a statement left over from the last one cannot
  // satisfy the search.
  generator.Script.clear();
  EXPECT_TRUE(generator.GenerateDropScript(model.get()));
  EXPECT_NE(Joined(generator.Script).find("DROP TABLE \"T.db\";"), std::string::npos) << Joined(generator.Script);

  // The alter road: a new column and a new table.
  auto now = NewModel("paradoxtest");
  ParadoxTable(*now, "T", {{"A", "INTEGER", "", 0, true}, {"B", "VARCHAR", "10"}, {"C", "DATE", ""}});
  ParadoxTable(*now, "U", {{"X", "INTEGER", "", 0, true}});
  now->SelectAllObjects();
  generator.Script.clear();
  // The new model comes first and the old one second; true keeps this in script mode.
  EXPECT_TRUE(generator.GenerateAlterScript(now.get(), model.get(), nullptr, true)) << JoinLines(f.Errors(), false);
  EXPECT_NE(Joined(generator.Script).find("CREATE TABLE \"U.db\" (\r\nX INTEGER,\r\nPRIMARY KEY (\"X\")\r\n);"),
            std::string::npos)
      << Joined(generator.Script);
  EXPECT_EQ(f.Files(), before);
}

TEST(ParadoxDriver, RecordedImportReadsKeysIndexesChecksAndLinks) {
  TParadoxFixture f(true);
  // These files only make the folder list its tables; their content "x" is no table, so the
  // definitions must come from the recorded engine. No definition is given for other.dbf, and the
  // import passes it over without an error.
  for (const char* name : {"ORDERS.DB", "lines.db", "other.dbf"}) WriteBytes(f.Dir + "/" + name, "x");
  TParadoxRecordedEngine::TTable orders;
  orders.Def.Fields = {{"ID", TFieldType::ftAutoInc, 0, false, 0, 0},
                       {"CODE", TFieldType::ftString, 8, true, 8, 0},
                       {"PRICE", TFieldType::ftBCD, 0, false, 32, 2},
                       {"QTY", TFieldType::ftSmallint, 0, false, 0, 0}};
  orders.Def.KeyFieldCount = 1;
  // The second index names fields 2 and 9. ORDERS has four fields, so 9 is dropped and CODE
  // remains as the only column. The .X01 ending is cut from the name, and the flags come back as
  // UNIQUE and DESC.
  orders.Indexes = {{"ORDERS", true, true, false, {1}}, {"BYCODE.X01", false, true, true, {2, 9}}};
  // Each check starts with a field number counted from 1 and ends with default, minimum and
  // maximum. For field 3 the minimum is empty, so PRICE gets the default 0 and only "VALUE <=
  // 100"; field 4 has both limits, which are joined with AND.
  orders.Checks = {{3, false, "0", "", "100"}, {4, false, "1", "1", "9"}};
  TParadoxRecordedEngine::TTable lines;
  // Any type other than Paradox would list the primary index as an ordinary one, and this table is
  // here to show that difference.
  lines.Def.TableType = "DBASE";
  lines.Def.Fields = {{"ORDER_ID", TFieldType::ftInteger, 0, false, 0, 0}, {"NO", TFieldType::ftInteger, 0, false, 0, 0}};
  lines.Def.KeyFieldCount = 2;
  lines.Indexes = {{"LINES", true, true, false, {1, 2}}};
  // Only the first link survives, and with one pair out of its three positions: a 0 names no
  // field, and the last position repeats field 1 on one side. FK_GONE points to a table that has a
  // definition but no file in the folder, and REVERSE describes the link from the master's side.
  lines.RefInts = {{"FK_ORDER", true, "ORDERS.DB", {1, 0, 2}, {1, 0, 1}},
                   {"FK_GONE", true, "ARCHIVE.DB", {1}, {1}},
                   {"REVERSE", false, "ORDERS.DB", {1}, {1}}};
  f.Engine->Tables = {{"ORDERS", orders}, {"lines", lines}};
  f.Engine->Tables["ARCHIVE"] = orders;  // a master outside the import
  auto model = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);

  EXPECT_EQ(ParadoxColumnText(*model, "ORDERS", "ID"), "AUTOINC/0/0/key");
  // The recorded field carries 8 as its size and again in the next number, but for a string only
  // the size counts, so the precision stays 0.
  EXPECT_EQ(ParadoxColumnText(*model, "ORDERS", "CODE"), "VARCHAR/8/0");
  EXPECT_TRUE(FindColumn(*model, "ORDERS", "CODE")->IsNotNull());
  EXPECT_EQ(ParadoxColumnText(*model, "ORDERS", "PRICE"), "FLOAT/32/2");
  EXPECT_EQ(FindColumn(*model, "ORDERS", "PRICE")->GetCheckConstraint(), "VALUE <= 100");
  EXPECT_EQ(FindColumn(*model, "ORDERS", "PRICE")->GetDefaultValue(), "0");
  EXPECT_EQ(FindColumn(*model, "ORDERS", "QTY")->GetCheckConstraint(), "VALUE >= 1 AND VALUE <= 9");
  EXPECT_EQ(FindColumn(*model, "ORDERS", "ID")->GetCheckConstraint(), "");
  // A Paradox table's primary index is its key only; field numbers that name
  // no column are skipped.
  TVELEntity* entity = model->FindEntity("ORDERS");
  ASSERT_EQ(entity->Indexes.Count(), 1);
  EXPECT_EQ(entity->GetIndex(0)->GetName(), "BYCODE");
  EXPECT_EQ(entity->GetIndex(0)->IndexType, "UNIQUE");
  EXPECT_EQ(entity->GetIndex(0)->IndexSortOption, "DESC");
  EXPECT_EQ(entity->GetIndex(0)->Columns.Count(), 1);
  // Another table type lists its primary index with the others.
  EXPECT_EQ(Names(model->FindEntity("lines")->Indexes), (std::vector<std::string>{"LINES"}));

  // One link into the model; the master outside it and the master side are skipped.
  std::vector<TVELRelationship*> relationships;
  for (TVELNamedObject* object : *model)
    if (auto* r = dynamic_cast<TVELRelationship*>(object)) relationships.push_back(r);
  ASSERT_EQ(relationships.size(), 1u);
  EXPECT_EQ(relationships[0]->GetName(), "FK_ORDER");
  EXPECT_EQ(relationships[0]->GetParentEntity(), entity);
  EXPECT_EQ(relationships[0]->Pairs.Count(), 1);
}

TEST(ParadoxDriver, LiveStepsOnFilesGoThroughTheEngine) {
  TParadoxFixture f(true);
  auto model = NewModel("paradoxtest");
  TVELEntity* parent = ParadoxTable(*model, "P", {{"ID", "INTEGER", "", 0, true}});
  TVELEntity* child = ParadoxTable(*model, "C", {{"ID", "INTEGER", "", 0, true}, {"PID", "INTEGER", ""}, {"N", "VARCHAR", "5"}});
  FindColumn(*model, "C", "N")->SetDefaultValue("'x'");
  FindColumn(*model, "C", "PID")->SetNotNull(true);
  TVELIndex* index = child->AddChild<TVELIndex>(false);
  index->Name = "IX_PID";
  index->UseNameTemplate = false;
  index->IndexType = "UNIQUE";
  index->AddColumn(FindColumn(*model, "C", "PID"), {});
  TVELRelationship* link = AddRelationshipBetween(*model, parent, child, std::nullopt, "FK_P");
  link->UpdateRule = TVELReferentialAction::Restrict;
  link->AddPair(FindColumn(*model, "P", "ID")->ID, FindColumn(*model, "C", "PID")->ID);
  // The pair links the columns for the relationship, while the constraint keeps its own list of
  // column IDs, so PID is entered in both.
  link->FKConstraint->GetAttributeIDs().AddAttribute(*FindColumn(*model, "C", "PID"));
  link->FKConstraint->Name = "FK_P";
  link->FKConstraint->UseNameTemplate = false;
  // Indexing the map is enough to register a table with an empty definition. GHOST further down is
  // never registered, which is why its index is refused.
  f.Engine->Tables["P"];
  f.Engine->Tables["C"];

  TParadoxRestructure& generator = *static_cast<TParadoxRestructure*>(f.Connection->Restructure);
  // The steps are called one by one here, without a Generate call around them, so the test sets
  // the mode and the model itself.
  generator.ScriptMode = false;
  generator.Model = model.get();
  EXPECT_TRUE(generator.CreateTable(*child));
  // The result is false although the link reaches the engine and no error is logged, so here false
  // alone does not mean that the step failed.
  EXPECT_FALSE(generator.AddFKConstraint(*link->FKConstraint));
  EXPECT_TRUE(generator.CreateIndex(*index));
  // The calls show the order of the live steps: the bare table, then its column checks, then the
  // key, then the link and the index. ID has neither a default nor a not null setting and gets no
  // check call. The link already names IX_PID, which is taken from the model because the index is
  // created only afterwards.
  EXPECT_EQ(f.Engine->Calls, (std::vector<std::string>{
                                 "run CREATE TABLE \"C.db\" (\r\nID INTEGER,\r\nPID INTEGER,\r\nN VARCHAR(5)\r\n);",
                                 "check C.PID default= required=1", "check C.N default='x' required=0", "key C 1",
                                 "link C FK_P -> P.db over IX_PID restrict=1", "index C IX_PID: PID nocase=1 unique=1 desc=0"}));
  // A table without its file gets no index.
  TVELEntity* ghost = ParadoxTable(*model, "GHOST", {{"A", "INTEGER", ""}});
  TVELIndex* lost = ghost->AddChild<TVELIndex>(false);
  lost->Name = "IX_A";
  lost->UseNameTemplate = false;
  lost->AddColumn(ghost->GetAttribute(0), {});
  EXPECT_FALSE(generator.CreateIndex(*lost));
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Index \"IX_A\" is not created: table \"GHOST\" has no file."}));
}

TEST(ParadoxHeader, DamagedHeadersRaiseNamingTheFile) {
  TParadoxFixture f;
  f.Connection->ExecSQL("CREATE TABLE \"GOOD.db\" (A INTEGER, B VARCHAR(20), C BLOB(5,1))");
  // Gives the table a key, and with it the .px file that is read below.
  f.Connection->Engine().SetKeyFieldCount(f.Dir, "GOOD", 1);
  const std::string good = ReadBytes(f.Dir + "/GOOD.db");
  const std::string goodIndex = ReadBytes(f.Dir + "/GOOD.px");
  // Both undamaged files must parse first; otherwise the refusals below could have a cause other
  // than the changed byte.
  ASSERT_NO_THROW(ParseParadoxHeader(good, good.size(), "GOOD.db"));
  ASSERT_NO_THROW(ParseParadoxHeader(goodIndex, goodIndex.size(), "GOOD.px"));
  // One damaged copy: the file name it is written under, the offset of the byte to replace, its
  // new value and a part of the expected message.
  struct TCase {
    std::string name;
    std::size_t at;
    char value;
    std::string error;
  };
  const std::vector<TCase> cases = {
      {"fields.db", 0x21, 100, "does not fit the file."},
      {"nofields.db", 0x21, 0, "does not fit the file."},
      {"record.db", 0x00, 9, "does not fit the file."},
      {"header.db", 0x03, 0x7F, "does not fit the file."},
      {"blocks.db", 0x0C, 5, "does not fit the file."},
      {"rows.db", 0x06, 1, "does not fit the file."},
      {"blocksize.db", 0x05, 0, "does not fit the file."},
      {"type.db", 0x78, 0x33, "does not fit the file."},
      {"keys.db", 0x23, 9, "does not fit the file."},
      {"version.db", 0x39, 0x40, "is no Paradox table."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the good bytes again, so a copy differs from them in one byte at most.
    std::string bytes = good;
    bytes[c.at] = c.value;
    WriteBytes(f.Dir + "/" + c.name, bytes);
    const std::string error = ErrorOf([&] { ReadParadoxHeader(f.Dir + "/" + c.name); });
    EXPECT_NE(error.find(f.Dir + "/" + c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Cut after 40 bytes, the file ends before offset 0x39, the byte whose change in the last case
  // above gives the same refusal.
  WriteBytes(f.Dir + "/short.db", good.substr(0, 40));
  EXPECT_EQ(ErrorOf([&] { ReadParadoxHeader(f.Dir + "/short.db"); }),
            "File \"" + f.Dir + "/short.db\" is no Paradox table.");
}

// Every cut and many corruptions of a good header: each is read or refused
// with an error, never read past its bytes (the sanitized build watches).
TEST(ParadoxHeader, CutAndCorruptedHeadersNeverReadPastTheirBytes) {
  TParadoxFixture f;
  f.Connection->ExecSQL("CREATE TABLE \"GOOD.db\" (A INTEGER, \"B b\" VARCHAR(20), C DECIMAL(10,2), D BLOB(5,2))");
  f.Connection->Engine().SetKeyFieldCount(f.Dir, "GOOD", 2);
  for (const std::string& file : {f.Dir + "/GOOD.db", f.Dir + "/GOOD.px"}) {
    const std::string good = ReadBytes(file);
    // Tries each length below 0x200 bytes and then every 61st, which keeps the run short for the
    // rest of the file. Not one of these cuts may parse, not even one that ends in the data after
    // the header.
    for (std::size_t size = 0; size < good.size(); size += size < 0x200 ? 1 : 61) {
      const std::string cut = good.substr(0, size);
      EXPECT_THROW(ParseParadoxHeader(cut, cut.size(), "cut"), EVELError) << size;
    }
    // The fixed seed repeats the same sequence of random numbers on each run, so a failure can be
    // reproduced.
    std::mt19937 random(55);
    std::uniform_int_distribution<std::size_t> at(0, 0x1FF);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 4000; ++round) {
      std::string bytes = good;
      // Changes one to four bytes, depending on the round, all at offsets up to 0x1FF. The good
      // file must therefore be at least 0x200 bytes long, or the write would fall outside the
      // string.
      for (int flips = 1 + round % 4; flips > 0; --flips) bytes[at(random)] = static_cast<char>(byte(random));
      try {
        // A changed file may still parse, since the new bytes can form a valid header. Only an
        // EVELError counts as a refusal; an exception of another type escapes the catch and fails
        // the test.
        const TParadoxHeader header = ParseParadoxHeader(bytes, bytes.size(), "fuzz");
        EXPECT_LE(header.Fields.size(), 255u);
      } catch (const EVELError&) {
      }
    }
  }
}

// With the "CodePage" parameter a new table keeps its names in that code
// page: the header names it, and the own reader and the import give the
// Cyrillic names back. Without it a table is written in code page 1252, and a
// name that code page cannot hold fails the statement with an Error naming
// the column: no file is written.
TEST(ParadoxCodePages, NonLatinNamesRoundTripThroughTheTablesCodePage) {
  const auto orders = [](TVELDataDictionary& model) {
    ParadoxTable(model, "Заказы", {{"Номер", "INTEGER", "", 0, true}, {"Имя", "VARCHAR", "20"}});
    model.SelectAllObjects();
  };
  {
    TParadoxFixture f;
    // Has to be set before the tables are created, because the code page is used when the names
    // are written.
    f.Connection->Parameters.SetValue("CodePage", "1251");
    auto model = NewModel("paradoxtest");
    orders(*model);
    f.Connection->Restructure->GenerateCreateScript(model.get(), false);
    EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
    const TParadoxHeader header = ReadParadoxHeader(f.Dir + "/Заказы.db");
    EXPECT_EQ(header.CodePage, 1251);
    EXPECT_EQ(header.TableName, "Заказы");
    ASSERT_EQ(header.Fields.size(), 2u);
    EXPECT_EQ(header.Fields[0].Name, "Номер");
    EXPECT_EQ(header.Fields[1].Name, "Имя");
    // Looks at the raw bytes as well, since a writer and a reader that share the same mistake
    // would still agree with each other.
    const std::string bytes = ReadBytes(f.Dir + "/Заказы.db");
    // The explicit length keeps the closing zero byte in the text searched for: six letters of one
    // byte each and the zero make 7. The field names on the next line follow each other the same
    // way, 5 + 1 + 3 + 1 = 10 bytes.
    EXPECT_NE(bytes.find(std::string("\xC7\xE0\xEA\xE0\xE7\xFB\0", 7)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\xCD\xEE\xEC\xE5\xF0\0\xC8\xEC\xFF\0", 10)), std::string::npos);
    // The primary index, whose header names no code page, holds its table's name as the table does.
    EXPECT_EQ(ReadParadoxHeader(f.Dir + "/Заказы.px").TableNameBytes, "\xC7\xE0\xEA\xE0\xE7\xFB");

    f.Log.clear();
    auto imported = f.Import();
    EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);
    EXPECT_EQ(ParadoxColumnText(*imported, "Заказы", "Номер"), "INTEGER/0/0/key");
    EXPECT_EQ(ParadoxColumnText(*imported, "Заказы", "Имя"), "VARCHAR/20/0");
  }
  {
    TParadoxFixture f;
    auto model = NewModel("paradoxtest");
    orders(*model);
    f.Connection->Restructure->GenerateCreateScript(model.get(), false);
    ASSERT_FALSE(f.Errors().empty());
    const std::string expected =
        "Column \"Номер\" of Paradox table \"Заказы\" holds \"Н\", which code page 1252 has no character for.\r\n";
    // Only the start of the message is compared, because more text follows after the line break.
    // The table name does not fit code page 1252 either, but the column is the one reported.
    EXPECT_EQ(f.Errors().front().substr(0, expected.size()), expected);
    EXPECT_TRUE(fs::is_empty(f.Dir));
  }
  // A table name the code page cannot hold is refused too, naming the table.
  EXPECT_EQ(ErrorOf([] { BuildParadoxTable("Заказы", {{"ID", TParadoxFieldCode::Long, 4}}); }),
            "Paradox table \"Заказы\" holds \"З\", which code page 1252 has no character for.");
  EXPECT_EQ(ErrorOf([] { BuildParadoxTable("T", {{"名前", TParadoxFieldCode::Long, 4}}, 1251); }),
            "Column \"名前\" of Paradox table \"T\" holds \"名\", which code page 1251 has no character for.");
  // Field names take at most 25 bytes in the file: 25 Cyrillic letters are
  // 50 bytes of engine text and 25 in code page 1251.
  const std::string letters25 = "ДвадцатьПятьБуквВИмениПол";
  // ErrorOf gives the text "(no error)" when nothing is thrown, so this line checks that exactly
  // 25 letters are accepted, and the next that 26 are not.
  EXPECT_EQ(ErrorOf([&] { BuildParadoxTable("T", {{letters25, TParadoxFieldCode::Long, 4}}, 1251); }), "(no error)");
  EXPECT_EQ(ErrorOf([&] { BuildParadoxTable("T", {{letters25 + "я", TParadoxFieldCode::Long, 4}}, 1251); }),
            "Column name \"" + letters25 + "я\" does not fit a Paradox table: it takes 1 to 25 characters.");
}

// A memo table read without its .MB file comes in with its columns, and the
// log names the field kind whose values are lost.
TEST(ParadoxDriver, AMemoTableWithoutItsBlobFileIsNamed) {
  TParadoxFixture f;
  f.Connection->ExecSQL("CREATE TABLE \"FMEMO.db\" (A INTEGER, NOTE BLOB(10,1))");
  ASSERT_TRUE(fs::exists(f.Dir + "/FMEMO.mb"));
  // Counts the log lines that contain the text. Each log entry is a pair whose second part is the
  // message.
  auto count = [&](const std::string& part) {
    return std::count_if(f.Log.begin(), f.Log.end(),
                         [&](const auto& line) { return line.second.find(part) != std::string::npos; });
  };
  auto all = [&] {
    std::string text;
    for (const auto& line : f.Log) text += line.second + "\n";
    return text;
  };
  // The first import, with the .mb file still there, is the counterpart: it must not log the
  // warning, so the single warning later can only come from the removed file.
  f.Log.clear();
  auto imported = f.Import();
  EXPECT_EQ(count("no .MB file"), 0) << all();

  fs::remove(f.Dir + "/FMEMO.mb");
  f.Log.clear();
  auto again = f.Import();
  // Losing the blob file must not cost the table itself, and the entity is used on the next line,
  // so a null here stops the test.
  ASSERT_NE(again->FindEntity("FMEMO"), nullptr);
  EXPECT_EQ(Names(again->FindEntity("FMEMO")->Attributes), (std::vector<std::string>{"A", "NOTE"}));
  EXPECT_EQ(count("Table \"FMEMO\" has TEXT fields (\"NOTE\" the first) but no .MB file beside it"), 1)
      << all();
}
