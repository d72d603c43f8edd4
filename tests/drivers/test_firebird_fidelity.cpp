// What real Firebird schemas use comes back from the catalogue as the server
// holds it, or the import log says what it could not keep: each case is
// loaded into the scratch database of the live server and imported.
#include <gtest/gtest.h>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "zCorpusSources.h"
#include "zFbTestServer.h"
#include "zModelTestSupport.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

class FirebirdFidelity : public TFbScratchTest {
protected:
  void Import(const std::vector<const char*>& statements) {
    for (const char* statement : statements) Connection.ExecSQL(statement);
    TShippedTargetsScope scope;
    Model.SetTargetDBMS("firebird3");
    TVELSettingsList parameters;
    parameters.Assign(Connection.Parameters);
    const TStringList tables = {"T"};
    ImportDatabase(Model, parameters, nullptr, nullptr, &tables, &Messages);
  }
  std::size_t LinesWith(std::string_view part) const {
    std::size_t n = 0;
    for (const std::string& line : Messages) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  TVELDataDictionary Model;
  TStringList Messages;
};

}  // namespace

TEST_F(FirebirdFidelity, DefaultsTypesDomainsAndArrays) {
  Import({"CREATE DOMAIN D_ID AS INTEGER NOT NULL",
          "CREATE DOMAIN D_OPT AS INTEGER",
          "CREATE TABLE T (ID D_ID, OPT D_OPT, STAMP TIMESTAMP DEFAULT 'NOW', NAME VARCHAR(10) DEFAULT 'it''s', "
          "N INTEGER DEFAULT 0, D92 DECIMAL(9,2), D31 DECIMAL(3,1), D184 DECIMAL(18,4), N92 NUMERIC(9,2), "
          "N31 NUMERIC(3,1), GRID INTEGER[1:3, 0:1], PRIMARY KEY (ID))"});
  const std::string log = JoinLines(Messages, false);
  ASSERT_NE(Model.FindEntity("T"), nullptr) << log;
  EXPECT_EQ(LinesWith("Error"), 0u) << log;

  struct TDefault {
    const char* Column;
    const char* Default;
  };
  for (const TDefault& c : {TDefault{"STAMP", "'NOW'"}, TDefault{"NAME", "'it''s'"}, TDefault{"N", "0"}})
    EXPECT_EQ(FindColumn(Model, "T", c.Column)->GetDefaultValue(), c.Default) << c.Column;

  struct TType {
    const char* Column;
    const char* Type;
    const char* Length;
    int32_t Scale;
  };
  // DECIMAL and NUMERIC differ on Firebird (DECIMAL may hold more digits than
  // declared): each comes back as declared, with its length and scale.
  for (const TType& c : {TType{"D92", "DECIMAL", "9", 2}, TType{"D31", "DECIMAL", "3", 1},
                         TType{"D184", "DECIMAL", "18", 4}, TType{"N92", "NUMERIC", "9", 2},
                         TType{"N31", "NUMERIC", "3", 1}}) {
    SCOPED_TRACE(c.Column);
    TVELAttribute* column = FindColumn(Model, "T", c.Column);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->DataType->DataType, c.Type);
    EXPECT_EQ(column->DataType->Length, c.Length);
    EXPECT_EQ(column->DataType->Precision, c.Scale);
  }
  {
    const TScripts scripts = GenerateScripts(Model, "firebird3");
    const std::string create = Joined(scripts.Create);
    EXPECT_EQ(scripts.CreateErrors, 0) << create;
    for (const char* written : {"\"D92\" DECIMAL(9,2)", "\"D184\" DECIMAL(18,4)", "\"N92\" NUMERIC(9,2)"})
      EXPECT_NE(create.find(written), std::string::npos) << written << "\n" << create;
  }

  // A NOT NULL domain keeps its NOT NULL, which the create script writes;
  // its columns refuse NULL through it, not by a NOT NULL of their own.
  ASSERT_NE(Model.FindDomain("D_ID"), nullptr);
  EXPECT_EQ(Model.FindDomain("D_ID")->ExtraProps.GetValue("ep_notnull"), "1");
  EXPECT_EQ(Model.FindDomain("D_OPT")->ExtraProps.GetValue("ep_notnull"), "");
  EXPECT_FALSE(FindColumn(Model, "T", "OPT")->IsNotNull());
  EXPECT_NE(Joined(GenerateScripts(Model, "firebird3").Create).find("CREATE DOMAIN \"D_ID\" AS INTEGER NOT NULL"),
            std::string::npos);

  // An array column keeps its bounds, and the create script writes them.
  EXPECT_EQ(FindColumn(Model, "T", "GRID")->DataType->DataType, "INTEGER");
  EXPECT_EQ(FindColumn(Model, "T", "GRID")->DataType->ArrayOptions, "[1:3, 0:1]");
  EXPECT_EQ(LinesWith("GRID"), LinesWith("Adding column \"T.GRID\"")) << log;
  EXPECT_NE(Joined(GenerateScripts(Model, "firebird3").Create).find("\"GRID\" INTEGER[1:3, 0:1]"), std::string::npos);
}

namespace {

// Each column of T with its type, character set and collation, one a line.
std::string CharacterSetsOf(TVELDataDictionary& model) {
  std::string text;
  if (TVELEntity* table = model.FindEntity("T"))
    for (TVELAttribute* column : table->Attributes)
      text += column->GetName() + " " + column->GetScriptDataType() + " set=" + column->DataType->CharacterSet +
              " collate=" + column->Collate + "\n";
  return text;
}

}  // namespace

// The create script makes each column in the character set and collation
// it was read with, so a second import reads the same.
TEST_F(FirebirdFidelity, ColumnsKeepTheirCharacterSetAndCollation) {
  Import({"CREATE DOMAIN D_NAME AS VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI",
          "CREATE TABLE T (A VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI, B VARCHAR(10) CHARACTER SET NONE, "
          "C CHAR(16) CHARACTER SET OCTETS, D VARCHAR(5), E BLOB SUB_TYPE TEXT CHARACTER SET ASCII, "
          "F CHAR(2) CHARACTER SET UTF8 COLLATE UNICODE, G D_NAME, H D_NAME COLLATE UNICODE)"});
  ASSERT_EQ(LinesWith("Error"), 0u) << JoinLines(Messages, false);
  const std::string before = CharacterSetsOf(Model);
  EXPECT_NE(before.find("A VARCHAR(10) CHARACTER SET UTF8 set=UTF8 collate=UNICODE_CI"), std::string::npos) << before;
  // A column's own collation wins over its domain's.
  EXPECT_NE(before.find("H \"D_NAME\" set=UTF8 collate=UNICODE\n"), std::string::npos) << before;

  const TScripts scripts = GenerateScripts(Model, "firebird3");
  ASSERT_EQ(scripts.CreateErrors, 0) << Joined(scripts.Create);
  const std::filesystem::path work = MakeTestTempDir();
  WriteBytes(work / "create.sql", Joined(scripts.Create));
  TFbScratchDatabase copy(Server, "charset_copy");
  const TClientRun run = ::RunIsql(Server, copy.Name(), {work / "create.sql"}, true, work);
  ASSERT_TRUE(run.Ran) << run.Output << Joined(scripts.Create);

  TVELDataDictionary again;
  {
    TShippedTargetsScope scope;
    again.SetTargetDBMS("firebird3");
    TVELSettingsList parameters;
    parameters.SetValue("DatabaseName", copy.Name());
    parameters.SetValue("UserName", Server.User);
    parameters.SetValue("Password", Server.Password);
    const TStringList tables = {"T"};
    TStringList messages;
    ImportDatabase(again, parameters, nullptr, nullptr, &tables, &messages);
  }
  EXPECT_EQ(CharacterSetsOf(again), before) << Joined(scripts.Create);
}

// The model has no exceptions: each is kept as a routine whose code makes
// it, which the create script writes before the procedures and triggers that
// raise it, and an Info line names those.
TEST_F(FirebirdFidelity, ExceptionsAreKeptAsRoutinesMadeBeforeTheirRaisers) {
  Import({"CREATE EXCEPTION E_GONE 'it''s gone'", "CREATE EXCEPTION \"e_Low\" 'low'",
          "CREATE EXCEPTION E_FREE 'free'", "CREATE TABLE T (ID INTEGER)",
          "CREATE PROCEDURE P_RAISE AS BEGIN EXCEPTION E_GONE; END",
          "CREATE PROCEDURE P_BOTH AS BEGIN IF (1 = 0) THEN EXCEPTION \"e_Low\"; EXCEPTION E_GONE; END",
          "CREATE TRIGGER T_RAISE FOR T BEFORE INSERT AS BEGIN IF (NEW.ID < 0) THEN EXCEPTION \"e_Low\"; END"});
  const std::string log = JoinLines(Messages, false);
  EXPECT_EQ(LinesWith("Error"), 0u) << log;
  EXPECT_EQ(LinesWith("Warning"), 0u) << log;
  for (const char* line :
       {"Exception \"E_GONE\" is kept as a routine whose code makes it; \"P_BOTH\", \"P_RAISE\" raise it",
        "Exception \"e_Low\" is kept as a routine whose code makes it; \"P_BOTH\", \"T_RAISE\" raise it",
        "Exception \"E_FREE\" is kept as a routine whose code makes it; nothing here raises it"})
    EXPECT_EQ(LinesWith(line), 1u) << line << "\n" << log;

  const TScripts scripts = GenerateScripts(Model, "firebird3");
  const std::string create = Joined(scripts.Create);
  const std::string drop = Joined(scripts.Drop);
  EXPECT_NE(drop.find("DROP EXCEPTION \"E_GONE\""), std::string::npos) << drop;
  EXPECT_EQ(drop.find("DROP PROCEDURE \"E_GONE\""), std::string::npos) << drop;
  const std::size_t gone = create.find("CREATE EXCEPTION E_GONE 'it''s gone'");
  const std::size_t low = create.find("CREATE EXCEPTION \"e_Low\" 'low'");
  ASSERT_NE(gone, std::string::npos) << create;
  ASSERT_NE(low, std::string::npos) << create;
  EXPECT_LT(gone, create.find("P_RAISE")) << create;
  EXPECT_LT(std::max(gone, low), create.find("P_BOTH")) << create;
  EXPECT_LT(low, create.find("T_RAISE")) << create;
}

// Columns of the server's own domains (RDB$EDIT_STRING records no length in
// characters) come back with their length, character set and nullability,
// each in a domain of its own rather than the server's.
TEST_F(FirebirdFidelity, ColumnsOfTheServersOwnDomainsKeepTheirLength) {
  const std::filesystem::path work = MakeTestTempDir();
  TFbRoundTrip engine(Server, "system_domains", work);
  WriteBytes(work / "script.sql",
             "CREATE TABLE T (N RDB$FIELD_NAME, E RDB$EDIT_STRING, D RDB$DESCRIPTION, F RDB$SYSTEM_FLAG, "
             "G RDB$GENERATOR_NAME);\n");
  const TClientRun load = ::RunIsql(Server, engine.DatabaseA(), {work / "script.sql"}, true, work);
  ASSERT_TRUE(load.Ran) << load.Output;
  const TRoundTripOutcome outcome = RunRoundTrip(engine, work);
  for (const char* column : {"\"N\" CHAR(31) CHARACTER SET UNICODE_FSS,", "\"E\" VARCHAR(127) CHARACTER SET NONE,",
                             "\"D\" BLOB SUB_TYPE TEXT CHARACTER SET UNICODE_FSS,", "\"F\" SMALLINT NOT NULL,"})
    EXPECT_NE(outcome.Script.find(column), std::string::npos) << column << "\n" << outcome.Script;
  JudgeOutcome("firebird/system-domains", outcome, ExpectedDifferencesFile(), OpenFaultsFile());
}
