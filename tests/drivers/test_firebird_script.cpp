// Firebird scripts as isql runs them come back whole through the script
// import, through the catalogue import and through the import of the script
// isql -x extracts: each case is run by isql into one database, imported
// (from the script, from that database or from its extract), written as the
// create script and run into a second database, and the server's own
// catalogue describes both alike.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zDataDictionary.h"
#include "zCatalogueDescription.h"
#include "zCorpusSources.h"
#include "zFbTestServer.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

namespace fs = std::filesystem;

struct TFirebirdScriptCase {
  const char* Name;
  const char* Script;
  // Not by the extract road: the server keeps a generator's value as data,
  // which isql -x does not write.
  bool NotExtracted = false;
};

enum class TRoad { Script, Catalogue, Extract };

const char* RoadName(TRoad road) {
  switch (road) {
    case TRoad::Script: return "script";
    case TRoad::Catalogue: return "cat";
    case TRoad::Extract: return "extract";
  }
  return "";
}

// A case's script run by isql into a database of its own, and what the
// server's catalogue says of it: made once for every road of the case.
class TFbSource {
public:
  TFbSource(const TFbTestServer& server, const TFirebirdScriptCase& c, const std::string& label)
      : work_(MakeTestTempDir()), database_(server, label + "_a") {
    WriteBytes(work_ / "source.sql", c.Script);
    const TClientRun source = RunIsql(server, database_.Name(), {work_ / "source.sql"}, true, work_);
    EXPECT_TRUE(source.Ran) << source.Output;
    description_ = DescribeFbDatabase(server, database_.Name());
  }
  ~TFbSource() { fs::remove_all(work_); }
  TFbSource(const TFbSource&) = delete;
  TFbSource& operator=(const TFbSource&) = delete;

  fs::path Script() const { return work_ / "source.sql"; }
  const fs::path& Work() const { return work_; }
  const std::string& Name() const { return database_.Name(); }
  const TCatalogueDescription& Description() const { return description_; }

private:
  fs::path work_;
  TFbScratchDatabase database_;
  TCatalogueDescription description_;
};

class FirebirdScriptRoundTrip : public TFbServerTest {
protected:
  // The differences the server's catalogue shows between the script's
  // database and the one its imported create script made, one a line.
  std::string Differences(const TFbSource& source, const std::string& caseName, TRoad road, TVELDataDictionary& model,
                          std::string& created, TStringList& messages, const std::string& target = "firebird3") {
    const fs::path work = source.Work() / RoadName(road);
    fs::create_directories(work);
    const std::string name =
        std::string(RoadName(road)) + "_" + caseName + (target == "firebird3" ? "" : "_" + target);
    TFbScratchDatabase b(Server, name + "_b");

    RegisterDBDrivers();
    TShippedTargetsScope scope;
    model.SetTargetDBMS(target);
    if (road == TRoad::Catalogue) {
      TVELSettingsList parameters;
      parameters.SetValue("DatabaseName", source.Name());
      parameters.SetValue("UserName", Server.User);
      parameters.SetValue("Password", Server.Password);
      ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages);
    } else if (road == TRoad::Extract) {
      const TClientRun extract = ExtractWithIsql(Server, source.Name(), work);
      EXPECT_TRUE(extract.Ran) << extract.Output;
      WriteBytes(work / "extract.sql", extract.Output);
      ImportSQLFile(model, nullptr, (work / "extract.sql").string(), nullptr, &messages);
    } else {
      ImportSQLFile(model, nullptr, source.Script().string(), nullptr, &messages);
    }
    model.SelectAllObjects();
    const TScripts scripts = GenerateScripts(model, target);
    created = Joined(scripts.Create);
    EXPECT_EQ(scripts.CreateErrors, 0) << created;
    WriteBytes(work / "create.sql", created);
    const TClientRun run = RunIsql(Server, b.Name(), {work / "create.sql"}, true, work);
    EXPECT_TRUE(run.Ran) << run.Output << "\n" << created << "\nimport log:\n" << JoinLines(messages, false);

    std::string text;
    for (const TObjectDifference& d : CatalogueDifferences(source.Description(), DescribeFbDatabase(Server, b.Name())))
      text += d.Object + ": " + d.Detail + "\n";
    return text;
  }

  // Every road of one case, each road's model and create script handed to
  // check.
  template <class TCheck>
  void EveryRoad(const TFirebirdScriptCase& c, TCheck check, const std::string& target = "firebird3") {
    const TFbSource source(Server, c, c.Name + (target == "firebird3" ? "" : "_" + target));
    for (const TRoad road : {TRoad::Script, TRoad::Catalogue, TRoad::Extract}) {
      if (c.NotExtracted && road == TRoad::Extract) continue;
      SCOPED_TRACE(std::string(c.Name) + " by the " + RoadName(road) + " road");
      TVELDataDictionary model;
      std::string created;
      TStringList messages;
      EXPECT_EQ(Differences(source, c.Name, road, model, created, messages, target), "") << created;
      check(model, created);
    }
  }
};

}  // namespace

TEST_F(FirebirdScriptRoundTrip, CatalogueOfTheCreateScriptEqualsTheSources) {
  const TFirebirdScriptCase cases[] = {
      // A view's body on the line after AS.
      {"view", "CREATE TABLE T (A INTEGER, B VARCHAR(10));\nCREATE VIEW V (A, B) AS\nSELECT A, B\nFROM T;\n"},
      {"view_no_columns", "CREATE TABLE T (A INTEGER);\nCREATE VIEW V\nAS\nSELECT A FROM T WHERE A > 0;\n"},
      {"identity", "CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, N VARCHAR(5));\n"},
      {"domain_collate",
       "CREATE DOMAIN D_NAME AS VARCHAR(20) CHARACTER SET UTF8 COLLATE UNICODE_CI;\nCREATE TABLE T (N D_NAME);\n"},
      // The expression keeps exactly its own parentheses.
      {"computed", "CREATE TABLE T (A INTEGER, C COMPUTED BY ((A + 1) * 3), D COMPUTED BY (A - 1));\n"},
      // A declared type is the type of the values, not the one the server
      // would work out (BIGINT for A * 2).
      {"typed_computed",
       "CREATE TABLE T (A INTEGER, B INTEGER COMPUTED BY (A * 2), C COMPUTED BY (A + 1),\n"
       "  S VARCHAR(12) COMPUTED BY ('n' || A), N NUMERIC(9,2) COMPUTED BY (A / 3));\n"},
      {"arrays", "CREATE TABLE T (A INTEGER[3, 0:4], B VARCHAR(10)[2] CHARACTER SET UTF8, C NUMERIC(9,2)[0:5]);\n"},
      {"blob_segments",
       "CREATE TABLE T (A BLOB SUB_TYPE TEXT SEGMENT SIZE 400, B BLOB SUB_TYPE 0 SEGMENT SIZE 120,\n"
       "  C BLOB SUB_TYPE TEXT SEGMENT SIZE 1024 CHARACTER SET ASCII, D BLOB, E BLOB SUB_TYPE TEXT,\n"
       "  F BLOB SUB_TYPE BINARY SEGMENT SIZE 300, G BLOB SEGMENT SIZE 2048, H BLOB (500, 0),\n"
       "  I BLOB (200, 1), J BLOB (60));\n"},
      // Written without quotes, the names are the server's upper-case ones,
      // which the bodies' bare references find; procedures that call each
      // other, and the exception one raises, are made before they are used.
      {"bare_routine_names",
       "CREATE SEQUENCE gen_t;\nCREATE EXCEPTION e_bad 'bad thing';\nCREATE TABLE t (id INTEGER, n INTEGER);\n"
       "SET TERM ^ ;\n"
       "CREATE PROCEDURE p_one (x INTEGER) RETURNS (y INTEGER) AS\nBEGIN\n  y = x + GEN_ID(gen_t, 1);\n"
       "  IF (y < 0) THEN EXCEPTION e_bad;\n  SUSPEND;\nEND^\n"
       "CREATE PROCEDURE p_two RETURNS (z INTEGER) AS\nBEGIN\n  SELECT y FROM p_one(1) INTO :z;\n  SUSPEND;\nEND^\n"
       "CREATE TRIGGER t_bi FOR t BEFORE INSERT AS\nBEGIN\n  NEW.id = NEXT VALUE FOR gen_t;\n"
       "  EXECUTE PROCEDURE p_one(NEW.n) RETURNING_VALUES NEW.n;\nEND^\n"
       "SET TERM ; ^\n"},
      {"generator_value",
       "CREATE GENERATOR G_ONE;\nSET GENERATOR G_ONE TO 42;\nCREATE SEQUENCE S_TWO;\n"
       "CREATE SEQUENCE S_THREE START WITH 7;\nCREATE GENERATOR \"g low\";\nSET GENERATOR \"g low\" TO -3;\n",
       true},
      // Bare names in any case are the server's upper-case ones, which the
      // computed column, the check and the view find by their bare names;
      // quoted ones keep their case.
      {"bare_mixed_case_names",
       "CREATE DOMAIN d_Name AS VARCHAR(10);\n"
       "CREATE TABLE Employee (emp_No INTEGER NOT NULL, First_Name d_name, Last_Name VARCHAR(10),\n"
       "  Full_Name COMPUTED BY (first_name || ' ' || last_name), CONSTRAINT pk_Emp PRIMARY KEY (emp_no),\n"
       "  CONSTRAINT ck_No CHECK (Emp_no > 0));\n"
       "CREATE INDEX ix_Last ON employee (last_name);\n"
       "CREATE TABLE \"Quoted\" (\"lower\" INTEGER, Plain INTEGER REFERENCES employee (emp_no));\n"
       "CREATE VIEW emp_View (Num, Name) AS SELECT emp_no, full_name FROM employee;\n"},
      // A domain's NOT NULL and collation stay the domain's.
      {"domain_not_null",
       "CREATE DOMAIN D_CODE AS VARCHAR(10) NOT NULL;\n"
       "CREATE DOMAIN D_CI AS VARCHAR(20) CHARACTER SET UTF8 DEFAULT 'x' NOT NULL CHECK (VALUE <> '') COLLATE UNICODE_CI;\n"
       "CREATE DOMAIN D_NUM AS INTEGER NOT NULL CHECK (VALUE > 0);\n"
       "CREATE TABLE T (A D_CODE, B D_CI, C D_CI NOT NULL, D D_NUM, E VARCHAR(5));\n"},
      {"descending_indexes",
       "CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER);\nCREATE DESCENDING INDEX IX_A ON T (A);\n"
       "CREATE UNIQUE DESCENDING INDEX IX_B ON T (B);\nCREATE ASCENDING INDEX IX_AC ON T (A, C);\n"
       "CREATE DESC INDEX IX_C ON T (C);\n"},
      // The server keeps a body's comments in the source it records; those
      // outside bodies are no part of any object.
      {"body_comments",
       "/* the table */\nCREATE TABLE T (ID INTEGER, N INTEGER); -- its columns\n"
       "SET TERM ^ ;\n"
       "CREATE PROCEDURE P_NEXT (X INTEGER) RETURNS (Y INTEGER)\n-- before the body\nAS\n"
       "  /* a block comment's 'quote' */\n  DECLARE VARIABLE Z INTEGER; -- a variable\n"
       "BEGIN\n  -- a line comment with END; inside\n  Z = X + 1; /* inline */\n"
       "  Y = CASE WHEN Z > 0 THEN Z ELSE 0 END; -- after a CASE\n  SUSPEND;\nEND^\n"
       "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nBEGIN\n  -- count it\n  NEW.N = 1; /* done */\nEND^\n"
       "SET TERM ; ^\n"
       "-- after the last body\nCREATE VIEW V AS SELECT ID FROM T;\n"},
      // A trigger of a table named in lower case, one made inactive and one
      // placed after others keep what the server keeps for them.
      {"trigger_options",
       "CREATE TABLE \"low\" (A INTEGER);\nSET TERM ^ ;\n"
       "CREATE TRIGGER \"low_bi\" FOR \"low\" INACTIVE BEFORE INSERT POSITION 5 AS\nBEGIN\n  NEW.A = 1;\nEND^\n"
       "CREATE TRIGGER LOW_AU FOR \"low\" ACTIVE AFTER UPDATE OR DELETE AS\nBEGIN\nEND^\nSET TERM ; ^\n"},
      // RECREATE makes its object as CREATE does.
      {"recreate",
       "RECREATE TABLE T (A INTEGER);\nRECREATE VIEW V AS SELECT A FROM T;\n"
       "RECREATE EXCEPTION E_GONE 'gone';\n"
       "SET TERM ^ ;\nRECREATE PROCEDURE P RETURNS (X INTEGER) AS\nBEGIN\n  X = 1;\n  SUSPEND;\nEND^\n"
       "RECREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nBEGIN\n  NEW.A = 2;\nEND^\nSET TERM ; ^\n"},
      // A body's tabs and blanks at line ends are part of the source the
      // server records.
      {"body_tabs_and_line_end_blanks",
       "CREATE TABLE T (A INTEGER, B VARCHAR(10));\nSET TERM !! ;\n"
       "CREATE PROCEDURE P (X INTEGER)  AS\nBEGIN\n\tINSERT INTO T (A) VALUES (:X);   \n"
       "\tIF (X > 1) THEN  /* big\tone */\n\t\tEXIT;\t\nEND !!\n"
       "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS\nBEGIN\n\tIF (NEW.B IS NULL) THEN \n"
       "\t\tNEW.B = 'a;\tb';\nEND !!\nSET TERM ; !!\n"},
      {"global_temporary_tables",
       "CREATE GLOBAL TEMPORARY TABLE KEPT (LINE_NUM INT, CONTENT VARCHAR(20)) ON COMMIT PRESERVE ROWS;\n"
       "CREATE GLOBAL TEMPORARY TABLE SCRATCH (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER) ON COMMIT DELETE ROWS;\n"
       "CREATE GLOBAL TEMPORARY TABLE PLAIN (ID INTEGER);\nCREATE TABLE T (ID INTEGER);\n"},
      // A package and its body; its procedures are the package's, none of
      // them one of its own.
      {"package_and_body",
       "create sequence fb$out_seq;\ncreate domain fb$out_type as varchar(100) character set utf8 not null;\n"
       "create global temporary table fb$out_table (line_num int, content fb$out_type) on commit preserve rows;\n"
       "set term !;\ncreate or alter package fb$out\nas\nbegin\n\tprocedure enable;\n"
       "\tprocedure put_line (line fb$out_type);\nend!\n"
       "recreate package body fb$out\nas\nbegin\n\tprocedure enable\n\tas\n\tbegin\n"
       "\t\trdb$set_context('USER_SESSION', 'fb$out.enabled', '1');  \n\tend\n\n"
       "\tprocedure put_line (line fb$out_type)\n\tas\n\tbegin\n\t\tin autonomous transaction do\n"
       "\t\t\tinsert into fb$out_table (line_num, content) values (next value for fb$out_seq, :line);\n\tend\nend!\n"
       "create package only_header as begin function one returns int; end!\n"
       "set term ;!\n"},
  };
  for (const TFirebirdScriptCase& c : cases)
    EveryRoad(c, [&](TVELDataDictionary& model, const std::string& created) {
      // Each source object is one object of the model: isql -x makes a
      // procedure with an empty body first and alters it later.
      if (std::string(c.Name) == "bare_routine_names") {
        TVELObjectRefs routines;
        model.GetObjectsOfType(TVELObjectType::Procedure, routines);
        EXPECT_EQ(routines.Count(), 3) << created;
        EXPECT_EQ(created.find("SUSPEND; END"), std::string::npos) << created;
      }
    });
}

// The create script holds a view's body apart from its AS on every road, so
// no view comes out as ASSELECT: the text of each is read back as written.
TEST_F(FirebirdScriptRoundTrip, ViewBodiesStandApartFromTheirAs) {
  const TFirebirdScriptCase view{"as_apart", "CREATE TABLE T (A INTEGER);\nCREATE VIEW V AS SELECT A FROM T;\n"
                                             "CREATE VIEW W (B)\nAS\nSELECT A FROM T;\n"
                                             "CREATE VIEW X AS\nSELECT A FROM T WHERE A > 0;\n"};
  EveryRoad(view, [](TVELDataDictionary&, const std::string& created) {
    EXPECT_EQ(UpperCase(created).find("ASSELECT"), std::string::npos) << created;
  });
}

// The InterBase target writes what InterBase's grammar takes: SUB_TYPE,
// SEGMENT SIZE, CHARACTER SET in that order; a binary BLOB keeps its segment
// size without a character set, and Firebird, which reads the same grammar,
// judges it.
TEST_F(FirebirdScriptRoundTrip, InterBaseTargetKeepsBlobSegmentSizes) {
  const TFirebirdScriptCase blobs{
      "ib_blobs",
      "CREATE TABLE T (A BLOB SUB_TYPE TEXT SEGMENT SIZE 400, B BLOB SUB_TYPE 0 SEGMENT SIZE 120,\n"
      "  C BLOB SUB_TYPE TEXT SEGMENT SIZE 1024 CHARACTER SET ASCII, D BLOB, E BLOB SUB_TYPE TEXT,\n"
      "  F BLOB SUB_TYPE BINARY SEGMENT SIZE 300, G BLOB SEGMENT SIZE 2048, H BLOB (500, 0));\n"};
  EveryRoad(
      blobs,
      [](TVELDataDictionary&, const std::string& created) {
        EXPECT_NE(created.find("BLOB SEGMENT SIZE 2048"), std::string::npos) << created;
      },
      "interbase2020");
}
