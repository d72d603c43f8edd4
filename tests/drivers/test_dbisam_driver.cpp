/*
 * Runs the DBISAM driver over temporary folders of table files, with one of two engines behind the
 * connection. The recording engine answers from prepared tables, results and failures and lists
 * the calls it gets, which shows how parameters, imports and structure changes reach an engine.
 * The file engine reads real headers, so DBISAMTableFile builds table files byte by byte, whole or
 * spoilt, for the import and the parser to read. The structure tests take two models from
 * TableModel as the old and new state, and check that script mode only writes statements while
 * live mode calls the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/dbisam/zDBIsam4Driver.h"
#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "utils/zEncoding.h"
#include "utils/zByteOrder.h"
#include "utils/zError.h"
#include "zFolderDriverFixture.h"
#include "zDBISAMRecordedEngine.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

// With recorded true the connection's engine is replaced by the recording one; with false it keeps
// its own and Engine stays null, so such a test must not touch Engine.
struct TDBISAMFixture : TFolderDriverFixture<TDBISAM4Connection> {
  TDBISAMRecordedEngine* Engine = nullptr;

  explicit TDBISAMFixture(bool recorded = true) : TFolderDriverFixture("DBISAM4Driver.DLL", "dbisamtest") {
    if (!recorded) return;
    auto engine = std::make_unique<TDBISAMRecordedEngine>();
    // The address is taken before the move, which empties the local pointer. The connection owns
    // the engine from then on, so Engine is valid only while the connection keeps it.
    Engine = engine.get();
    Connection->SetEngine(std::move(engine));
  }
};

}  // namespace

TEST(DBISAMDriver, TypeNamesOfTheEngineFieldTypes) {
  // Several field types share one name, such as ftString and ftWideString with VARCHAR, so a name
  // cannot be turned back into its field type.
  const std::vector<std::pair<TFieldType, std::string>> cases = {
      {TFieldType::ftString, "VARCHAR"},   {TFieldType::ftWord, "WORD"},       {TFieldType::ftCurrency, "MONEY"},
      {TFieldType::ftBCD, "DECIMAL"},      {TFieldType::ftDateTime, "TIMESTAMP"}, {TFieldType::ftAutoInc, "AUTOINC"},
      {TFieldType::ftFixedChar, "CHAR"},   {TFieldType::ftGuid, "GUID"},       {TFieldType::ftWideString, "VARCHAR"},
      // Bytes of varying length keep a byte type of their own.
      {TFieldType::ftVarBytes, "VARBYTES"},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(DBISAMTypeName(type), name);
}

TEST(DBISAMDriver, EmptyTextsTravelAsTheSentinelAndReadBackEmpty) {
  TDBISAMFixture f;
  TDBQuery& query = *f.Connection->Query;
  query.GetSQL()->assign({"INSERT INTO \"T\" (\"Note\") VALUES (:Note)"});
  TDBParam* param = query.FindParam("Note");
  ASSERT_NE(param, nullptr);
  // The swap happens when the value is set, so the parameter itself already holds the sentinel.
  // GetParamValue undoes it, and callers see the empty text they gave.
  query.SetParamValue(param, TDBValue(std::string()));
  EXPECT_EQ(param->Value.AsString(), "`~~`");
  TDBValue back;
  query.GetParamValue(param, back);
  EXPECT_TRUE(back.IsText());
  EXPECT_EQ(back.AsString(), "");
  query.ExecSQL();
  EXPECT_EQ(f.Engine->Calls.back(), "run INSERT INTO \"T\" (\"Note\") VALUES (:Note) Note=`~~`");

  // The result is stored under the exact statement text. Its two rows hold the sentinel and a
  // null, the two cases that must not be confused on reading.
  f.Engine->Results["SELECT \"Note\" FROM \"T\""] = {{{"Note", TDBFieldType::String}}, {{TDBValue("`~~`")}, {TDBValue()}}, 0};
  query.GetSQL()->assign({"SELECT \"Note\" FROM \"T\""});
  query.Open();
  TDBField* note = query.FieldByName("Note");
  TDBValue value;
  query.GetFieldValue(note, value);
  EXPECT_TRUE(value.IsText());
  EXPECT_EQ(value.AsString(), "");
  // An empty text is a value. If the sentinel were read as null, the difference between the two
  // rows would be lost.
  EXPECT_FALSE(query.IsFieldNull(note));
  query.Next();
  EXPECT_TRUE(query.IsFieldNull(note));
}

TEST(DBISAMDriver, RecordedTablesImportKeysAndIndexes) {
  TDBISAMFixture f;
  for (const char* name : {"keyed.dat", "Loose.DAT", "notes.txt"}) WriteBytes(f.Dir + "/" + name, "x");
  // A recorded field is name, type, length and required flag. A recorded index is its name, its
  // fields joined by semicolons and four flags: the first marks the primary index, and the other
  // three, all set on BYNAME, show up below as UNIQUE, DESC and NOCASE.
  f.Engine->Tables["keyed"] = {"Keyed rows",
                               {{"ID", TFieldType::ftAutoInc, 0, true}, {"NAME", TFieldType::ftString, 30, false}},
                               {{"PK", "ID", true, true, false, false},
                                {"BYNAME", "NAME;GHOST", false, true, true, true}}};
  // The primary index stands second here on purpose, since only a primary index in first place is
  // taken as the key. The table name is the file name without its extension, in the file's own
  // case.
  f.Engine->Tables["Loose"] = {"",
                               {{"A", TFieldType::ftInteger, 0, false}, {"B", TFieldType::ftMemo, 0, false}},
                               {{"FIRST", "A", false, false, false, false}, {"PKLATER", "B", true, true, false, false}}};
  EXPECT_TRUE(f.Connection->IsConnected());
  auto model = f.Import();
  EXPECT_TRUE(f.Errors().empty()) << JoinLines(f.Errors(), false);

  TVELEntity* keyed = model->FindEntity("keyed");
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->Comment, "Keyed rows");
  EXPECT_TRUE(FindColumn(*model, "keyed", "ID")->IsPrimaryKey());
  EXPECT_TRUE(FindColumn(*model, "keyed", "ID")->IsNotNull());
  EXPECT_EQ(FindColumn(*model, "keyed", "NAME")->DataType->GetPropertyValue("DataType"), "VARCHAR");
  EXPECT_EQ(FindColumn(*model, "keyed", "NAME")->DataType->Length, "30");
  // The primary first index is the key only; an index field the table lacks
  // is left out.
  ASSERT_EQ(keyed->Indexes.Count(), 1);
  TVELIndex* byName = keyed->GetIndex(0);
  EXPECT_EQ(byName->GetName(), "BYNAME");
  EXPECT_EQ(byName->IndexType, "UNIQUE");
  EXPECT_EQ(byName->IndexSortOption, "DESC");
  EXPECT_EQ(byName->CaseOption, "NOCASE");
  EXPECT_EQ(byName->Columns.Count(), 1);

  // A first index that is not primary gives no key and stays an index.
  TVELEntity* loose = model->FindEntity("Loose");
  ASSERT_NE(loose, nullptr);
  EXPECT_FALSE(FindColumn(*model, "Loose", "A")->IsPrimaryKey());
  EXPECT_FALSE(FindColumn(*model, "Loose", "B")->IsPrimaryKey());
  // PKLATER is marked primary but comes in as an ordinary index, and B does not become a key
  // column.
  EXPECT_EQ(Names(loose->Indexes), (std::vector<std::string>{"FIRST", "PKLATER"}));
  EXPECT_EQ(loose->GetIndex(0)->IndexSortOption, "ASC");
}

namespace {

// One column as DBISAMTableFile writes it. Name holds the bytes of the file, not UTF-8, and Code
// goes in unchecked, so a test can write a type the reader does not know.
struct TDBISAMColumnSpec {
  std::string Name;
  uint16_t Code;
  uint16_t Length;  // declared length, where the type has one
};


// A DBISAM 4 table file as public notes on the format describe it: a 512-byte
// header, a 768-byte block per column, then rows (here none but filler).
std::string DBISAMTableFile(const std::string& description, const std::vector<TDBISAMColumnSpec>& columns,
                            bool encrypted = false) {
  // Everything starts as zero bytes at its final size, so the writes below only overwrite and no
  // offset moves. Two columns need 512 + 2 * 768 = 2048 bytes.
  std::string bytes(0x200 + columns.size() * 0x300, '\0');
  uint16_t offset = 25;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::size_t block = 0x200 + i * 0x300;
    SetLE16(bytes, block, static_cast<uint16_t>(i + 1));
    // The length byte comes first and the name starts right after it. The name may take at most
    // 161 bytes before it would run into the type code at 0xA4.
    bytes[block + 2] = static_cast<char>(columns[i].Name.size());
    bytes.replace(block + 3, columns[i].Name.size(), columns[i].Name);
    SetLE16(bytes, block + 0xA4, columns[i].Code);
    SetLE16(bytes, block + 0xA6, columns[i].Length);
    SetLE16(bytes, block + 0xAC, offset);
    // Each column takes one byte more than its length, and at least nine. With lengths 10 and 0
    // the columns start at 25 and 36, and the offset ends at 45.
    offset = static_cast<uint16_t>(offset + 1 + std::max<uint16_t>(columns[i].Length, 8));
  }
  // After the loop the offset is the end of the last column, so this line has to stay behind it.
  SetLE16(bytes, 0x2D, offset);
  SetLE16(bytes, 0x2F, static_cast<uint16_t>(columns.size()));
  // The description is stored like a name, length byte first. It has 100 bytes of room before the
  // encryption flag at 0xAC, which is written after it and would overwrite a longer text.
  bytes[0x47] = static_cast<char>(description.size());
  bytes.replace(0x48, description.size(), description);
  bytes[0xAC] = encrypted ? 1 : 0;
  return bytes + std::string(64, 'r');
}

}  // namespace

// The engine on this platform reads each table's description and columns
// from its file's header: every type code of the format, with its length
// where it has one; a damaged or encrypted file is refused by name and the
// other tables come in; statements and changes stay refused.
TEST(DBISAMDriver, ARealFolderReadsItsTablesFromTheirHeaders) {
  // Before any table file is written the folder does not count as connected; once the files below
  // are there, it does.
  TDBISAMFixture f(false);
  EXPECT_FALSE(f.Connection->IsConnected());
  // Each expected text is type name/length, compared with the field definitions further down.
  // Types without a declared length must report 0.
  const std::vector<std::pair<TDBISAMColumnSpec, std::string>> columns = {
      {{"Name", 0x0001, 30}, "VARCHAR/30"},     {{"Born", 0x0002, 0}, "DATE/0"},
      {{"Photo", 0x0003, 0}, "BLOB/0"},         {{"Notes", 0x1603, 0}, "MEMO/0"},
      {{"Logo", 0x1A03, 0}, "GRAPHIC/0"},       {{"Active", 0x0004, 0}, "BOOLEAN/0"},
      {{"Small", 0x0005, 0}, "SMALLINT/0"},     {{"Count", 0x0006, 0}, "INTEGER/0"},
      {{"Big", 0x0012, 0}, "LARGEINT/0"},       {{"Ratio", 0x0007, 0}, "FLOAT/0"},
      {{"Price", 0x1507, 0}, "MONEY/0"},        {{"Exact", 0x0008, 4}, "DECIMAL/4"},
      {{"Raw", 0x0009, 16}, "BYTES/16"},        {{"VarRaw", 0x000F, 12}, "VARBYTES/12"},
      {{"At", 0x000A, 0}, "TIME/0"},            {{"Stamp", 0x000B, 0}, "TIMESTAMP/0"},
      {{"Word", 0x000C, 0}, "WORD/0"},          {{"Id", 0x1D06, 0}, "AUTOINC/0"},
      {{"Code", 0x1F01, 3}, "CHAR/3"},          {{"Guid", 0x3201, 38}, "GUID/38"},
      {{"Größe", 0x0006, 0}, "INTEGER/0"},
  };
  std::vector<TDBISAMColumnSpec> specs;
  for (const auto& [spec, expected] : columns) specs.push_back(spec);
  // Names and descriptions are Windows-1252 in the file.
  specs.back().Name = "Gr\xF6\xDF" "e";
  WriteBytes(f.Dir + "/People.dat", DBISAMTableFile("Everybody we know", specs));
  std::string cut = DBISAMTableFile("", {{"A", 0x0006, 0}, {"B", 0x0006, 0}});
  // The cut falls ten bytes into the second column's block, so the header promises two columns and
  // only the first is complete.
  WriteBytes(f.Dir + "/Cut.dat", cut.substr(0, 0x200 + 0x300 + 10));
  WriteBytes(f.Dir + "/Secret.dat", DBISAMTableFile("", {{"A", 0x0006, 0}}, true));
  // 0x7777 is 30583 in decimal, the number the expected message names.
  WriteBytes(f.Dir + "/Odd.dat", DBISAMTableFile("", {{"A", 0x7777, 0}}));
  // At eleven bytes the file is shorter than the fixed header, so it is reported as no table at
  // all, not as a damaged one like Cut.dat.
  WriteBytes(f.Dir + "/Tiny.dat", "not a table");
  EXPECT_TRUE(f.Connection->IsConnected());

  // The engine's field definitions give the type names and lengths.
  TDBISAMFileEngine engine;
  // The name is given in small letters and still finds People.dat.
  const TDBISAMTableDef def = engine.OpenTable(f.Dir, "people");
  EXPECT_EQ(def.Description, "Everybody we know");
  ASSERT_EQ(def.Fields.size(), columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i)
    EXPECT_EQ(DBISAMTypeName(def.Fields[i].DataType) + "/" + std::to_string(def.Fields[i].Size), columns[i].second)
        << columns[i].first.Name;
  // The file has one byte each for ö and ß, F6 and DF; the engine hands the name on as UTF-8.
  EXPECT_EQ(def.Fields.back().Name, "Größe");

  auto model = f.Import();
  TVELEntity* people = model->FindEntity("People");
  ASSERT_NE(people, nullptr);
  EXPECT_EQ(people->Comment, "Everybody we know");
  ASSERT_EQ(people->Attributes.Count(), static_cast<int>(columns.size()));
  EXPECT_EQ(people->GetAttribute(0)->DataType->GetPropertyValue("DataType"), "VARCHAR");
  EXPECT_EQ(people->GetAttribute(0)->DataType->Length, "30");
  // Builds the path the way the messages write it, so the expected texts hold for whatever folder
  // the test gets.
  const auto named = [&](const std::string& file) { return PathForMessage(fs::path(f.Dir + "/" + file)); };
  std::vector<std::string> errors = f.Errors();
  // Sorted so that the order in which the folder's tables are visited does not matter.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Error while retrieving table \"Cut\".The DBISAM table file \"" + named("Cut.dat") +
                            "\" is damaged: its header does not fit the file.",
                        "Error while retrieving table \"Odd\".Column \"A\" of DBISAM table file \"" + named("Odd.dat") +
                            "\" has a type this program does not know (30583).",
                        "Error while retrieving table \"Secret\".The DBISAM table file \"" + named("Secret.dat") +
                            "\" is encrypted: its columns cannot be read.",
                        "Error while retrieving table \"Tiny\".File \"" + named("Tiny.dat") + "\" is no DBISAM table.",
                    }));
  // Unread indexes are reported as information, not as an error, since the table itself did come
  // in.
  const std::vector<std::string> infos = f.Messages(TVELMessageKind::Info);
  EXPECT_NE(std::find(infos.begin(), infos.end(),
                      "The indexes of table \"People\" are not read: the layout of DBISAM index files (\".idx\") is "
                      "not publicly described."),
            infos.end());
  // Statements and changes keep their refusal; the files stay as they were.
  EXPECT_EQ(ErrorOf([&] { f.Connection->ExecSQL("DROP TABLE \"People\""); }), kDBISAMUnsupportedText);
  EXPECT_EQ(ReadBytes(f.Dir + "/Tiny.dat"), "not a table");
}

// Every cut of a table file is refused with a message, never read past its end.
TEST(DBISAMDriver, EveryCutOfATableFileIsRefused) {
  const std::string whole = DBISAMTableFile("d", {{"A", 0x0001, 10}, {"B", 0x0006, 0}});
  // The cut's own size is passed as the file size, so header and file disagree as they would on
  // disk. The loop ends below 2048, where the column blocks end; after that only filler rows are
  // missing. A step of 37 divides neither 512 nor 768, so the cuts fall at changing places within
  // the blocks.
  for (std::size_t size = 0; size < 0x200 + 2 * 0x300; size += 37)
    EXPECT_THROW(ParseDBISAMTableHeader(std::string_view(whole).substr(0, size), size, "T.dat"), EVELError) << size;
  EXPECT_EQ(ParseDBISAMTableHeader(whole, whole.size(), "T.dat").Fields.size(), 2u);
}

namespace {

// T(A key, B) with an index on B; the same steps give matching identifiers.
std::unique_ptr<TVELDataDictionary> TableModel(const std::string& name, bool withC) {
  auto model = NewModel("dbisamtest");
  TVELEntity* table = AddNamedEntity(*model, name);
  TVELAttribute* a = AddTypedAttribute(*table, "A", "INTEGER");
  a->SetPrimaryKey(true);
  TVELAttribute* b = AddTypedAttribute(*table, "B", "INTEGER");
  TVELIndex* index = table->AddChild<TVELIndex>(false);
  index->Name = "IX_B";
  // Keeps the name set above, which the failure message for B.IX_B relies on.
  index->UseNameTemplate = false;
  index->AddColumn(b, {});
  // C is added last so that it does not shift the identifiers of the table, its first two columns
  // and the index, by which the two models are matched.
  if (withC) AddTypedAttribute(*table, "C", "INTEGER");
  model->SelectAllObjects();
  return model;
}

}  // namespace

TEST(DBISAMDriver, ScriptModeWritesStatementsAndTouchesNoFile) {
  TDBISAMFixture f;
  WriteBytes(f.Dir + "/A.dat", "table file");
  // Between the two models the table is renamed from A to B and gains column C.
  auto before = TableModel("A", false);
  auto now = TableModel("B", true);
  EXPECT_TRUE(f.Connection->Restructure->GenerateAlterScript(now.get(), before.get(), nullptr, true))
      << JoinLines(f.Errors(), false);
  const std::string script = Joined(f.Connection->Restructure->Script);
  EXPECT_NE(script.find("ALTER TABLE \"A\" RENAME TO \"B\";"), std::string::npos) << script;
  // The new column is added under the new table name, so this statement only works after the
  // rename.
  EXPECT_NE(script.find("ALTER TABLE \"B\" ADD COLUMN \"C\" INTEGER;"), std::string::npos) << script;
  // Calls that only read are allowed; a run, alter or rename would mean the script had already
  // been carried out.
  for (const std::string& call : f.Engine->Calls) EXPECT_EQ(call.rfind("run ", 0), std::string::npos) << call;
  EXPECT_TRUE(std::none_of(f.Engine->Calls.begin(), f.Engine->Calls.end(),
                           [](const std::string& c) { return c.rfind("alter", 0) == 0 || c.rfind("rename", 0) == 0; }));
  EXPECT_EQ(ReadBytes(f.Dir + "/A.dat"), "table file");
}

TEST(DBISAMDriver, LiveChangesGoThroughTheEngineAndAFailedRenameIsAnError) {
  TDBISAMFixture f;
  auto before = TableModel("A", false);
  auto now = TableModel("B", true);
  TDBRestructure& gen = *f.Connection->Restructure;
  gen.Model = now.get();
  gen.OldModel = before.get();
  gen.GenerateAlterScript(now.get(), before.get(), nullptr, true);  // prepares the filler for the models
  // Switched off only after the script call; from here on each change goes to the engine and not
  // into Script.
  gen.ScriptMode = false;
  gen.Filler->OldModel = before.get();

  TVELEntity* table = now->FindEntity("B");
  EXPECT_TRUE(gen.RenameTable(*table));
  EXPECT_EQ(f.Engine->Calls.back(), "rename A B");
  EXPECT_TRUE(gen.AddColumn(*FindColumn(*now, "B", "C")));
  // Only the start of the call is compared; the column details after it are not fixed here.
  EXPECT_EQ(f.Engine->Calls.back().rfind("alter B add column C", 0), 0u) << f.Engine->Calls.back();

  // A prepared failure is given by the beginning of the call it should hit, so "rename" catches
  // "rename A B".
  f.Engine->Failures["rename"] = "file is locked";
  EXPECT_FALSE(gen.RenameTable(*table));
  f.Engine->Failures["alter B drop index"] = "no such index";
  EXPECT_FALSE(gen.DropIndex(*table->GetIndex(0)));
  // The engine's own text follows the driver's sentence directly, without a blank. Both failures
  // came back as false and as one message each, not as an exception.
  EXPECT_EQ(f.Errors(), (std::vector<std::string>{"Error while renaming table from \"A\" to \"B\".file is locked",
                                                  "Error while dropping index \"B.IX_B\".no such index"}));
  // Without a partner in the old model nothing is renamed.
  auto other = NewModel("dbisamtest");
  TVELEntity* stranger = AddNamedEntity(*other, "Z");
  stranger->ID = 9999;
  // The prepared rename failure is still set, so a result of false alone would prove nothing. The
  // unchanged number of calls shows that the engine was not even asked.
  const std::size_t calls = f.Engine->Calls.size();
  EXPECT_FALSE(gen.RenameTable(*stranger));
  EXPECT_EQ(f.Engine->Calls.size(), calls);
}
