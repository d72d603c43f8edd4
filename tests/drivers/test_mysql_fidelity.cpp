// MariaDB schemas made again from their import: a schema loaded by the
// mariadb client into one database, read back from its catalogue, written
// as the create script and run into a second database; the server describes
// both alike.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "zCatalogueDescription.h"
#include "zCorpusSources.h"
#include "zModelTestSupport.h"
#include "zMyTestServer.h"
#include "zRoundTripEngines.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// One schema for the catalogue round trip. Script is run by the mariadb client into a source
// database, so it may use anything the server accepts, and its statements must stand in an order
// the server can run, with a referenced table before the one that refers to it.
struct TMyCatalogueCase {
  // Goes into the scratch database names (case "partitions" gives the tags "mycat_partitions_a"
  // and "mycat_partitions_b") and is also the test's name suffix. GoogleTest accepts letters,
  // digits and underscores there and refuses duplicates, so a new case needs a unique name without
  // spaces.
  const char* Name;
  const char* Script;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as the raw bytes of two pointers instead of its
// name.
void PrintTo(const TMyCatalogueCase& c, std::ostream* out) { *out << c.Name; }

// Serves both the parameterised test and the plain TEST_F ones below. GoogleTest builds a new
// fixture for each test, so Model and Messages start empty each time. A TEST_F body must not call
// GetParam(), since no parameter is set for it.
class MySQLCatalogueRoundTrip : public TMyServerTest, public ::testing::WithParamInterface<TMyCatalogueCase> {
protected:
  // The database's schema as the import reads it.
  void Import(const std::string& database) {
    // This object is not connected here. It is the holder of the driver's parameters, filled from
    // the test server's settings and then copied into the plain settings list that the import
    // takes.
    TMySQLConnection connection;
    connection.Parameters.SetValue("Host", Server.Host);
    connection.Parameters.SetValue("Port", Server.Port);
    connection.Parameters.SetValue("DatabaseName", database);
    connection.Parameters.SetValue("UserName", Server.User);
    connection.Parameters.SetValue("Password", Server.Password);
    TVELSettingsList parameters;
    parameters.Assign(connection.Parameters);
    // The target is set before the import, and it has the same name as the one the tests later
    // pass to GenerateScripts, so reading and writing work with one set of data types.
    Model.SetTargetDBMS("mysql8");
    // The fifth argument is the place where a caller can name the tables to read. It is null here,
    // and the tests expect the whole schema back, sequences and routines included. Whatever the
    // import reports ends up in Messages.
    ImportDatabase(Model, parameters, nullptr, nullptr, nullptr, &Messages);
  }
  // Joins what the import reported, for use in failure messages, where it helps to tell an object
  // that was never read from one that was read wrongly.
  std::string Log() const { return JoinLines(Messages, false); }

  // Declared before Model, so it is constructed first and destroyed last. Import's SetTargetDBMS
  // call and the later script generation both run while it is in force.
  TShippedTargetsScope Targets;
  TVELDataDictionary Model;
  TStringList Messages;
};

}  // namespace

// The path is script, source database, model, create script, copy database. The two ends are
// compared through the server's own description and not through the two scripts, so the generated
// script may spell a statement differently as long as the server ends up with the same schema.
TEST_P(MySQLCatalogueRoundTrip, TheServerHoldsTheSameSchemaAgain) {
  const fs::path work = MakeTestTempDir();
  const std::string tag = std::string("mycat_") + GetParam().Name;
  // Two databases with separate names, because source must still hold the original schema when
  // copy is described at the end.
  TMyScratchDatabase source(Server, tag + "_a");
  TMyScratchDatabase copy(Server, tag + "_b");
  WriteBytes(work / "source.sql", GetParam().Script);
  const TClientRun loaded = RunMariadb(Server, source.Name(), {work / "source.sql"}, true, work);
  // Fatal, because a script the server did not take leaves nothing meaningful to import. A failure
  // here points at the case's own SQL and not at the import.
  ASSERT_TRUE(loaded.Ran) << loaded.Output;
  Import(source.Name());
  // Lines that start with "Error" fail the test even if the schemas later agree. Other lines, such
  // as notes about what was imported, are allowed.
  for (const std::string& line : Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  // Has to follow the import, because before it the model holds no objects that could be selected
  // for the script.
  Model.SelectAllObjects();
  const std::string create = Joined(GenerateScripts(Model, "mysql8").Create);
  WriteBytes(work / "create.sql", create);
  const TClientRun created = RunMariadb(Server, copy.Name(), {work / "create.sql"}, true, work);
  // The generated script is printed with the client's output, since the server's complaint is hard
  // to place without the text it refers to.
  ASSERT_TRUE(created.Ran) << created.Output << "\n" << create;
  // Both sides are turned into one text each, so a mismatch shows up as a difference between two
  // readable descriptions. The script and the import log follow it, to show at which of the two
  // steps something was lost.
  EXPECT_EQ(CatalogueText(DescribeMyDatabase(Server, copy.Name())),
            CatalogueText(DescribeMyDatabase(Server, source.Name())))
      << create << "\n" << Log();
  // Reached when no ASSERT has failed, because a failing ASSERT returns from the test at once. In
  // that case source.sql, and create.sql if it was written, stay on disk for a look.
  fs::remove_all(work);
}

// The last argument takes the suffix from the case, which gives names such as
// Faults/MySQLCatalogueRoundTrip.TheServerHoldsTheSameSchemaAgain/partitions. The scripts favour
// spots where text is easily cut wrongly: the list partition has the values 'a,' and 'b)', a comma
// and a bracket inside literals, and a generated column has 'x, y' inside concat. Splitting such
// text at commas or brackets without regard to quotes would break the create script.
INSTANTIATE_TEST_SUITE_P(
    Faults, MySQLCatalogueRoundTrip,
    ::testing::Values(
        TMyCatalogueCase{"column_and_table_checks",
                         "CREATE TABLE t (a INT CHECK (a > 0), b VARCHAR(5) CHECK (b IN ('x', 'y')), c INT,\n"
                         "  CONSTRAINT ab CHECK (a < c), CHECK (c <> 3));\n"
                         "CREATE TABLE u (j JSON, k INT CHECK (k BETWEEN 1 AND 9));\n"},
        TMyCatalogueCase{"widths_keys_rules",
                         "CREATE TABLE p (id INT(10) UNSIGNED NOT NULL PRIMARY KEY, t TINYINT(1) UNSIGNED, s SMALLINT(3),\n"
                         "  b BIGINT(21), f FLOAT(7,4), n INT, name VARCHAR(100), at INT,\n"
                         "  KEY k_name (name(32)), KEY k_at (n, at DESC)) ROW_FORMAT=DYNAMIC;\n"
                         "CREATE TABLE c (id INT, p_id INT(10) UNSIGNED, CONSTRAINT fk_p FOREIGN KEY (p_id) REFERENCES p (id)\n"
                         "  ON DELETE NO ACTION ON UPDATE NO ACTION);\n"},
        TMyCatalogueCase{"partitions",
                         "CREATE TABLE ph (id INT) PARTITION BY HASH (id) PARTITIONS 4;\n"
                         "CREATE TABLE pr (id INT NOT NULL, y INT NOT NULL, PRIMARY KEY (id, y)) COMMENT 'by year'\n"
                         "  PARTITION BY RANGE (y) (PARTITION p0 VALUES LESS THAN (2000),\n"
                         "  PARTITION p1 VALUES LESS THAN MAXVALUE);\n"
                         "CREATE TABLE pl (c CHAR(2)) PARTITION BY LIST COLUMNS (c) (PARTITION pa VALUES IN ('a,', 'b)'));\n"},
        TMyCatalogueCase{"routines_without_parameters",
                         "CREATE TABLE t (id INT);\n"
                         "CREATE PROCEDURE pr() SELECT COUNT(*) FROM t;\n"
                         "CREATE FUNCTION fn() RETURNS INT DETERMINISTIC RETURN 1;\n"},
        TMyCatalogueCase{"spatial_types_and_keys",
                         "CREATE TABLE s (id INT PRIMARY KEY, p POINT NOT NULL, l LINESTRING, pg POLYGON,\n"
                         "  mp MULTIPOINT, ml MULTILINESTRING, mpg MULTIPOLYGON, gc GEOMETRYCOLLECTION,\n"
                         "  g GEOMETRY NOT NULL, SPATIAL KEY sp_p (p), SPATIAL INDEX (g)) ENGINE=InnoDB;\n"},
        TMyCatalogueCase{"generated_columns",
                         "CREATE TABLE g (a INT, b INT AS (a * 2) VIRTUAL, c VARCHAR(30) AS (concat('x, y', a)) PERSISTENT,\n"
                         "  d INT GENERATED ALWAYS AS (a + 1) STORED, e DATE AS (curdate() + interval a day),\n"
                         "  KEY kd (d));\n"}),
    [](const ::testing::TestParamInfo<TMyCatalogueCase>& info) { return std::string(info.param.Name); });

// What the import reads of each kind of check: a column's own check stays
// the column's, a table's keeps its name.
TEST_F(MySQLCatalogueRoundTrip, ChecksComeBackOnTheirColumnOrTable) {
  const fs::path work = MakeTestTempDir();
  TMyScratchDatabase source(Server, "mycat_checks");
  // The table has one check of each kind: an unnamed one written on column a, and one named ab
  // that compares two columns and therefore belongs to the table.
  WriteBytes(work / "source.sql",
             "CREATE TABLE t (a INT CHECK (a > 0), c INT, CONSTRAINT ab CHECK (a < c));\n");
  const TClientRun loaded = RunMariadb(Server, source.Name(), {work / "source.sql"}, true, work);
  ASSERT_TRUE(loaded.Ran) << loaded.Output;
  Import(source.Name());
  TVELAttribute* a = FindColumn(Model, "t", "a");
  // Fatal, because the next line reads through the pointer. The log is printed because a missing
  // column usually means the import stopped or skipped the table.
  ASSERT_NE(a, nullptr) << Log();
  // The expected text is the server's spelling and not the script's: a > 0 was written and comes
  // back with the name in backticks. It is the bare condition, without the word CHECK or the outer
  // brackets.
  EXPECT_EQ(a->GetCheckConstraint(), "`a` > 0");
  TVELEntity* t = Model.FindEntity("t");
  ASSERT_NE(t, nullptr);
  // Counting matters because the expectations inside the loop would pass unnoticed if the table
  // had no check at all.
  int checks = 0;
  for (int i = 0; i < t->TableConstraints.Count(); ++i) {
    TVELConstraint* check = t->GetTableConstraint(i);
    // The list can hold constraints of other kinds too, so those are passed over before the name
    // and the condition are compared.
    if (check->Kind != TVELConstraintKind::Check) continue;
    ++checks;
    EXPECT_EQ(check->GetName(), "ab");
    EXPECT_EQ(check->Value, "`a` < `c`");
  }
  // Exactly one. With 0 the named check was lost, and with 2 the check of column a would have been
  // read a second time as a check of the table.
  EXPECT_EQ(checks, 1) << Log();
  fs::remove_all(work);
}

// MariaDB's sequences come back with their settings, and the create script
// makes them again, before the tables whose defaults read them.
TEST_F(MySQLCatalogueRoundTrip, SequencesComeBackAndAreMadeAgain) {
  const fs::path work = MakeTestTempDir();
  TMyScratchDatabase source(Server, "mycat_seq_a");
  TMyScratchDatabase copy(Server, "mycat_seq_b");
  // Sequence s sets its options explicitly, d counts downwards and leaves its limits to the
  // server, and n spells out its options with an upper limit of 2^63 - 2 and a table engine. The
  // sequences come first because the default of t.id names s, which must exist when the table is
  // created.
  WriteBytes(work / "source.sql",
             "CREATE SEQUENCE s START WITH 5 INCREMENT BY 2 MAXVALUE 1000 CACHE 10 CYCLE;\n"
             "CREATE SEQUENCE d INCREMENT BY -1;\n"
             "CREATE SEQUENCE n START WITH 1 MINVALUE 1 MAXVALUE 9223372036854775806 INCREMENT BY 1 NOCACHE NOCYCLE "
             "ENGINE=InnoDB;\n"
             "CREATE TABLE t (id INT DEFAULT NEXT VALUE FOR s);\n");
  const TClientRun loaded = RunMariadb(Server, source.Name(), {work / "source.sql"}, true, work);
  ASSERT_TRUE(loaded.Ran) << loaded.Output;
  Import(source.Name());
  // FindByName looks for a name and not for a kind, so the cast checks the kind as well. The
  // pointer is null both when nothing is called s and when the object found is no sequence.
  const auto* s = dynamic_cast<const TVELSequence*>(Model.FindByName("s"));
  ASSERT_NE(s, nullptr) << Log();
  // Start and step are compared as numbers, while the upper limit, the cache size and the cycle
  // setting are texts. Cycle holds the SQL keyword itself and not a flag.
  EXPECT_EQ(s->Seed, 5);
  EXPECT_EQ(s->Increment, 2);
  EXPECT_EQ(s->MaxValue, "1000");
  EXPECT_EQ(s->Cache, "10");
  EXPECT_EQ(s->Cycle, "CYCLE");
  // From here on the test follows the same road as the parameterised one. The copy can only be
  // made if the script creates s before table t, so a wrong order fails at the client run and not
  // in the comparison.
  Model.SelectAllObjects();
  const std::string created = Joined(GenerateScripts(Model, "mysql8").Create);
  WriteBytes(work / "create.sql", created);
  const TClientRun run = RunMariadb(Server, copy.Name(), {work / "create.sql"}, true, work);
  ASSERT_TRUE(run.Ran) << run.Output << "\n" << created;
  // This comparison also covers d and n, whose settings are not checked one by one above.
  EXPECT_EQ(CatalogueText(DescribeMyDatabase(Server, copy.Name())),
            CatalogueText(DescribeMyDatabase(Server, source.Name())))
      << created << "\n" << Log();
  fs::remove_all(work);
}

// ---- scripts in: what a dump or a person writes comes back as written

namespace {

// The cases fill this struct by position, and many stop after LogHolds and take the defaults for
// the rest. A new field therefore belongs at the end with a default value, or existing lists would
// shift into the wrong members.
struct TMyScriptCase {
  // Used as trace text in failures and nothing else, so it may hold spaces and punctuation, unlike
  // the names of the catalogue cases.
  std::string Name;
  std::string Script;
  TStringList CreateHolds;  // texts the create script must hold
  TStringList LogHolds;     // texts some line of the log must hold
  bool Live = true;         // the model keeps all of it: the server holds the same again
  TStringList CreateLacks;  // texts the create script must not hold
};

// The result of one script import: the model, what the import reported, and the create script
// generated from the model. The model is held by unique_ptr, so the struct can be returned and
// moved but not copied.
struct TMyScriptImport {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Messages;
  std::string Create;
};

// Takes a script through file, import, model and back to a create script without touching a
// server. It checks nothing itself, so callers must look at Messages for errors. It also sets up
// no TShippedTargetsScope of its own, and both callers hold one around the call.
TMyScriptImport ImportMyScript(const std::string& script) {
  const std::string dir = MakeTestTempDir();
  WriteBytes(dir + "/script.sql", script);
  TMyScriptImport run;
  run.Model = std::make_unique<TVELDataDictionary>();
  run.Model->SetTargetDBMS("mysql8");
  ImportSQLFile(*run.Model, nullptr, dir + "/script.sql", nullptr, &run.Messages);
  // The import has read the file by the time it returns, so the directory can go before the script
  // is generated from the model.
  fs::remove_all(dir);
  run.Model->SelectAllObjects();
  run.Create = Joined(GenerateScripts(*run.Model, "mysql8").Create);
  return run;
}

// The table of cases that the offline test and the live test share. It is built on the first call
// and handed out by reference afterwards. Being local to a function, it is not constructed during
// static initialisation, before main has started.
const std::vector<TMyScriptCase>& MyScriptCases() {
  // Line ends in routine bodies are expected as \r\n although the scripts have \n. In comments the
  // escapes are decoded first: \n inside the literal comes back as a real line feed, while \%
  // keeps its backslash, so '50\% off' is written as '50\\% off'. Unnamed BINARY cases resolve
  // through the table: CHAR(3) BINARY under latin1 becomes COLLATE latin1_bin. An entry with false
  // in fifth place is left out of the live test and checked on its text alone.
  static const std::vector<TMyScriptCase> cases = {
      {"a dump's views in versioned comments",
       "/*!40101 SET NAMES utf8mb4 */;\n"
       "CREATE TABLE t (a INT, b VARCHAR(10));\n"
       "/*!50001 DROP VIEW IF EXISTS `v`*/;\n"
       "/*!50001 CREATE VIEW `v` AS SELECT 1 AS `a` */;\n"
       "/*!50001 DROP VIEW IF EXISTS `v`*/;\n"
       "/*!50001 CREATE ALGORITHM=UNDEFINED */\n"
       "/*!50013 DEFINER=CURRENT_USER SQL SECURITY DEFINER */\n"
       "/*!50001 VIEW `v` AS select `t`.`a` AS `a` from `t` */;\n"
       "/*M!999999\\- enable the sandbox mode */\n",
       {"`t`.`a` AS `a` from `t`"},
       {}},
      {"routines and triggers with a definer keep their whole body",
       "CREATE TABLE t (a INT);\n"
       "DELIMITER ;;\n"
       "CREATE DEFINER=CURRENT_USER PROCEDURE p()\n"
       "BEGIN\n"
       "  CREATE TEMPORARY TABLE tmp (x INT);\n"
       "  DROP TEMPORARY TABLE tmp;\n"
       "END ;;\n"
       "/*!50003 CREATE*/ /*!50017 DEFINER=CURRENT_USER*/ /*!50003 TRIGGER t_ai AFTER INSERT ON t FOR EACH ROW\n"
       "BEGIN\n"
       "  INSERT INTO t (a) SELECT 1 FROM DUAL WHERE 1 = 0;\n"
       "END */;;\n"
       "DELIMITER ;\n",
       {"  CREATE TEMPORARY TABLE tmp (x INT);\r\n  DROP TEMPORARY TABLE tmp;\r\nEND",
        "INSERT INTO t (a) SELECT 1 FROM DUAL WHERE 1 = 0;"},
       {}},
      // The server keeps a body as the statement gave it; a literal inside
      // keeps its tab too, and a label before BEGIN is part of the body.
      {"routine and trigger bodies keep their tabs and the blanks that end their lines",
       "CREATE TABLE t (a INT, b VARCHAR(20));\n"
       "DELIMITER //\n"
       "CREATE PROCEDURE p(IN x INT)\nBEGIN\n\tINSERT INTO t (a, b) VALUES (x, 'a\tb');   \n\tSELECT a FROM t;\t\nEND //\n"
       "CREATE FUNCTION f(x INT) RETURNS INT DETERMINISTIC\nmain: BEGIN\n\tRETURN x + 1;  \nEND main //\n"
       "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n\tIF NEW.a IS NULL THEN  \n\t\tSET NEW.a = 0;\n"
       "\tEND IF;\nEND //\n"
       "DELIMITER ;\n",
       {"BEGIN\r\n\tINSERT INTO t (a, b) VALUES (x, 'a\tb');   \r\n\tSELECT a FROM t;\t\r\nEND",
        "main: BEGIN\r\n\tRETURN x + 1;  \r\nEND main",
        "\tIF NEW.a IS NULL THEN  \r\n\t\tSET NEW.a = 0;\r\n\tEND IF;\r\nEND"},
       {}},
      {"display widths, float precision and prefix keys",
       "CREATE TABLE w (a INT(5), b INT(10) UNSIGNED, c TINYINT(1) UNSIGNED, d FLOAT(7,4), e SMALLINT(3) ZEROFILL,\n"
       "  f BIGINT, g DOUBLE(10,2), name VARCHAR(100), KEY k_name (name(10)), KEY k_two (a, name(20) DESC));\n",
       {"`a` INT(5)", "`b` INT(10) UNSIGNED", "`c` TINYINT(1) UNSIGNED", "`d` FLOAT(7,4)", "`e` SMALLINT(3) ZEROFILL",
        "`f` BIGINT", "`g` DOUBLE(10,2)", "(`name` (10))", "(`a`,`name` (20) DESC)"},
       {}},
      {"generated columns",
       "CREATE TABLE g (a INT, b INT AS (a * 2) VIRTUAL, c INT GENERATED ALWAYS AS (a + 1) STORED);\n",
       {"AS (a * 2) VIRTUAL", "AS (a + 1) STORED"},
       {}},
      {"foreign keys with NO ACTION",
       "CREATE TABLE p (id INT PRIMARY KEY);\n"
       "CREATE TABLE c (id INT, p_id INT, CONSTRAINT fk_p FOREIGN KEY (p_id) REFERENCES p (id) ON DELETE NO ACTION ON "
       "UPDATE CASCADE);\n",
       {"ON DELETE NO ACTION", "ON UPDATE CASCADE"},
       {}},
      {"partitioned tables keep their partitioning",
       "CREATE TABLE pt (id INT) PARTITION BY HASH (id) PARTITIONS 4;\n"
       "CREATE TABLE pr (id INT NOT NULL, y INT NOT NULL, PRIMARY KEY (id, y)) ENGINE=InnoDB\n"
       "  PARTITION BY RANGE (y) (PARTITION p0 VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN MAXVALUE);\n",
       {"PARTITION BY HASH (id) PARTITIONS 4;", "PARTITION BY RANGE (y) (PARTITION p0 VALUES LESS THAN (2000)"},
       {}},
      {"BINARY is the binary collation of the column's or the table's character set",
       "CREATE TABLE b (a VARCHAR(10) BINARY NOT NULL, b VARCHAR(10) CHARACTER SET latin1 BINARY, c BINARY(4),\n"
       "  d TEXT BINARY, e VARCHAR(5) CHARACTER SET binary, f CHAR(2) BINARY COLLATE utf8mb4_general_ci)\n"
       "  ROW_FORMAT=DYNAMIC ENGINE=InnoDB CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;\n"
       "CREATE TABLE b2 (a CHAR(3) BINARY) DEFAULT CHARSET=latin1;\n"
       "CREATE TABLE b3 (a INT);\n"
       "ALTER TABLE b3 ADD COLUMN b VARCHAR(4) BINARY;\n"
       "CREATE TABLE b4 (a CHAR(4) BINARY) COLLATE = latin1_german1_ci;\n"
       "CREATE TABLE b5 (a CHAR(5) BINARY) ENGINE=InnoDB DEFAULT CHARACTER SET = 'utf8';\n",
       {"`a` VARCHAR(10) COLLATE utf8mb4_bin NOT NULL", "`d` TEXT COLLATE utf8mb4_bin",
        "`f` CHAR(2) COLLATE utf8mb4_general_ci", "`a` CHAR(3) COLLATE latin1_bin", "`a` CHAR(4) COLLATE latin1_bin",
        "`a` CHAR(5) COLLATE utf8_bin"},
       {"Column \"b3.b\" is declared BINARY"},
       false},
      {"BINARY where the table names its character set",
       "CREATE TABLE b (a VARCHAR(10) BINARY NOT NULL, b VARCHAR(10) CHARACTER SET latin1 BINARY, c BINARY(4),\n"
       "  d TEXT BINARY)\n"
       "  ENGINE=InnoDB CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;\n"
       "CREATE TABLE b2 (a CHAR(3) BINARY) DEFAULT CHARSET=latin1;\n"
       "ALTER TABLE b2 ADD COLUMN b VARCHAR(4) BINARY;\n"
       "CREATE TABLE b4 (a CHAR(4) BINARY) COLLATE = latin1_german1_ci;\n"
       "CREATE TABLE b5 (a CHAR(5) BINARY) ENGINE=InnoDB DEFAULT CHARACTER SET = utf8;\n",
       {},
       {}},
      {"a later MODIFY or CHANGE redefines the column in place",
       "CREATE TABLE m (id INT NOT NULL, d DATETIME, n VARCHAR(10) DEFAULT 'x', o INT, PRIMARY KEY (id),\n"
       "  KEY k_d (d)) CHARACTER SET utf8mb4;\n"
       "ALTER TABLE m MODIFY COLUMN d DATETIME(3) NOT NULL;\n"
       "ALTER TABLE m CHANGE n name VARCHAR(20) BINARY COMMENT 'renamed' AFTER id, MODIFY o BIGINT FIRST;\n"
       "ALTER TABLE m MODIFY IF EXISTS nosuch INT;\n",
       {"`d` DATETIME(3) NOT NULL", "`name` VARCHAR(20) COLLATE utf8mb4_bin COMMENT 'renamed'", "(`d`)"},
       {}},
      {"sequences and the defaults that read them",
       "CREATE SEQUENCE s START WITH 10 INCREMENT BY 5 NOCACHE;\n"
       "CREATE SEQUENCE c MINVALUE 0 MAXVALUE 9 CYCLE;\n"
       "CREATE TABLE u (id INT DEFAULT nextval(s), v BIGINT DEFAULT NEXT VALUE FOR c);\n",
       {"CREATE SEQUENCE `s` START WITH 10", "DEFAULT nextval(s)"},
       {}},
      {"indexes and partitioning given by ALTER TABLE after the table",
       "CREATE TABLE a (id INT NOT NULL, n VARCHAR(20), y INT NOT NULL, PRIMARY KEY (id, y));\n"
       "ALTER TABLE a ADD INDEX ix_n (n), ADD UNIQUE KEY uk_ny (n, y), ADD KEY (y);\n"
       "ALTER TABLE a ENGINE=InnoDB PARTITION BY RANGE (y) (PARTITION p0 VALUES LESS THAN (2000),\n"
       "  PARTITION p1 VALUES LESS THAN MAXVALUE);\n"
       "CREATE TABLE b (id INT PRIMARY KEY, t TEXT, g GEOMETRY NOT NULL) ENGINE=InnoDB;\n"
       "ALTER TABLE b ADD FULLTEXT INDEX ft_t (t);\n"
       "ALTER TABLE b ADD SPATIAL INDEX sp_g (g);\n",
       {"PARTITION BY RANGE (y) (PARTITION p0 VALUES LESS THAN (2000)"},
       {"Index \"ix_n\" successfully imported.", "Index \"uk_ny\" successfully imported.",
        "Index \"sp_g\" successfully imported.", "Table \"a\" takes the partitioning"}},
      {"spatial keys and types",
       "CREATE TABLE s (id INT PRIMARY KEY, p POINT NOT NULL, l LINESTRING, pg POLYGON, mp MULTIPOINT,\n"
       "  ml MULTILINESTRING, mpg MULTIPOLYGON, gc GEOMETRYCOLLECTION, g GEOMETRY NOT NULL,\n"
       "  SPATIAL KEY sp_p (p), SPATIAL INDEX (g)) ENGINE=InnoDB;\n",
       {"`p` POINT NOT NULL", "`l` LINESTRING", "`pg` POLYGON", "`mp` MULTIPOINT", "`ml` MULTILINESTRING",
        "`mpg` MULTIPOLYGON", "`gc` GEOMETRYCOLLECTION", "`g` GEOMETRY NOT NULL", "SPATIAL INDEX `sp_p`"},
       {"Index \"sp_p\" successfully imported."}},
      {"unnamed foreign keys are numbered in the order they are written",
       "SET FOREIGN_KEY_CHECKS=0;\n"
       "CREATE TABLE g (id INT PRIMARY KEY);\n"
       "CREATE TABLE rgp (id INT PRIMARY KEY, r INT, FOREIGN KEY (r) REFERENCES later (id) ON DELETE CASCADE,\n"
       "  g INT, FOREIGN KEY (g) REFERENCES g (id));\n"
       "CREATE TABLE later (id INT PRIMARY KEY);\n",
       {},
       {}},
      {"comments hold what the server reads",
       "CREATE TABLE note (a int COMMENT 'it''s', b int COMMENT 'it\\'s \\\\ one', c int COMMENT \"dq \"\"x\"\" it's\",\n"
       "  d int COMMENT 'line\\nbreak', e int COMMENT '50\\% off') COMMENT='Bob''s';\n",
       {"`a` INT COMMENT 'it''s'", "`b` INT COMMENT 'it''s \\\\ one'", "`c` INT COMMENT 'dq \"x\" it''s'",
        "`d` INT COMMENT 'line\nbreak'", "`e` INT COMMENT '50\\\\% off'", "COMMENT = 'Bob''s'"},
       {},
       true,
       {}},
      // MySQL 8 keeps the check unenforced; MariaDB enforces it, and refuses
      // NOT ENFORCED written bare, so the case runs on no server here.
      {"NOT ENFORCED checks of table, column and ALTER TABLE",
       "CREATE TABLE t (id int PRIMARY KEY, a int CHECK (a <> 5) NOT ENFORCED, b int,\n"
       "  CONSTRAINT b_chk CHECK (b > 0) NOT ENFORCED, CONSTRAINT e_chk CHECK (b < 9) ENFORCED);\n"
       "ALTER TABLE t ADD CONSTRAINT a_chk CHECK (a < 100) NOT ENFORCED;\n",
       {"CONSTRAINT `b_chk` CHECK (b > 0) /*!80016 NOT ENFORCED */", "CHECK (a <> 5) /*!80016 NOT ENFORCED */",
        "CONSTRAINT `a_chk` CHECK (a < 100) /*!80016 NOT ENFORCED */", "CONSTRAINT `e_chk` CHECK (b < 9);"},
       {"Check constraint \"b_chk\" of table \"t\" is NOT ENFORCED",
        "Check constraint \"a_chk\" of table \"t\" is NOT ENFORCED",
        "Check constraint (unnamed) of table \"t\" is NOT ENFORCED"},
       false,
       {"`a` INT CHECK"}},
      {"a routine body changes no table",
       "CREATE TABLE c (pid int);\n"
       "CREATE PROCEDURE widen() ALTER TABLE c ADD COLUMN extra int;\n"
       "CREATE DEFINER=CURRENT_USER EVENT ev ON SCHEDULE EVERY 1 DAY DO ALTER TABLE c ADD COLUMN other int;\n"
       "CREATE EVENT ev2 ON SCHEDULE EVERY 1 DAY DO CREATE INDEX ev_ix ON c (pid);\n",
       {"ALTER TABLE c ADD COLUMN extra int"},
       {"CREATE EVENT"},
       false,
       {"`extra` INT", "`other` INT", "ev_ix ON"}},
      {"renames name what they rename, and what they miss",
       "CREATE TABLE a (x int, KEY ix (x));\n"
       "ALTER TABLE a RENAME INDEX nosuch TO other;\nRENAME TABLE gone TO here;\n",
       {"INDEX `ix` ON `a`"},
       {"ALTER TABLE \"a\" RENAME: no index \"nosuch\" to rename to \"other\".",
        "RENAME TABLE: no table \"gone\" to rename to \"here\"."},
       false,
       {}},
  };
  return cases;
}

// A fixture of its own, since GoogleTest does not let TEST and TEST_F share a suite name. The text
// checks in MySQLScriptImport can so run where there is no server, while this suite needs one.
class MySQLScriptLive : public TMyServerTest {};

}  // namespace

// Runs all cases, including those with Live set to false. The checks are EXPECTs inside one loop,
// so a failing case does not keep the later ones from being checked, and the trace tells which
// case a failure belongs to.
TEST(MySQLScriptImport, ScriptsComeBackAsWritten) {
  TShippedTargetsScope targets;
  for (const TMyScriptCase& c : MyScriptCases()) {
    SCOPED_TRACE(c.Name);
    const TMyScriptImport run = ImportMyScript(c.Script);
    // The messages are joined into one text, so an expected piece only has to occur somewhere in
    // the log and need not be a whole line.
    const std::string log = JoinLines(run.Messages, false);
    // A plain search for a substring. Spacing, letter case and line ends count, but the order of
    // the pieces in the script does not.
    for (const std::string& text : c.CreateHolds)
      EXPECT_NE(run.Create.find(text), std::string::npos) << text << "\ncreate:\n" << run.Create << "\nlog:\n" << log;
    // Catches what the first loop cannot. In the routine case the script must hold the procedure's
    // ALTER TABLE c ADD COLUMN extra int but not `extra` INT, which would mean that loading the
    // body had already added the column to table c.
    for (const std::string& text : c.CreateLacks)
      EXPECT_EQ(run.Create.find(text), std::string::npos) << text << "\ncreate:\n" << run.Create;
    for (const std::string& text : c.LogHolds)
      EXPECT_NE(log.find(text), std::string::npos) << text << "\nlog:\n" << log;
    // Applies to cases that expect complaints too: the renames case asks for two lines about
    // missing names, and these must not be reported as errors.
    for (const std::string& line : run.Messages) EXPECT_FALSE(line.starts_with("Error")) << line;
  }
}

// Each script run by the mariadb client into one database and the create
// script its import gives into another: the server describes both alike.
TEST_F(MySQLScriptLive, TheServerHoldsTheSameSchemaAgain) {
  TShippedTargetsScope targets;
  const fs::path work = MakeTestTempDir();
  // Numbers the live cases alone, since it is raised after the skip. The first one uses the tags
  // myscript1_a and myscript1_b. Case names hold spaces and commas, which makes them a poor fit
  // for database and file names.
  int n = 0;
  for (const TMyScriptCase& c : MyScriptCases()) {
    // These cases hold something the server refuses or the model does not carry over, so the two
    // descriptions could not agree.
    if (!c.Live) continue;
    SCOPED_TRACE(c.Name);
    const std::string tag = "myscript" + std::to_string(++n);
    // Both databases are local to the loop body, so each case starts with its own pair.
    TMyScratchDatabase source(Server, tag + "_a");
    TMyScratchDatabase copy(Server, tag + "_b");
    WriteBytes(work / (tag + "_a.sql"), c.Script);
    const TClientRun loaded = RunMariadb(Server, source.Name(), {work / (tag + "_a.sql")}, true, work);
    // Fatal for the whole test and not just for this case, because the loop is inside one test
    // body. The cases after a failing one are then not run.
    ASSERT_TRUE(loaded.Ran) << loaded.Output;
    // The import reads the script's text and not the database just loaded. The source database is
    // there to show what the server itself makes of the same text.
    const TMyScriptImport run = ImportMyScript(c.Script);
    WriteBytes(work / (tag + "_b.sql"), run.Create);
    const TClientRun created = RunMariadb(Server, copy.Name(), {work / (tag + "_b.sql")}, true, work);
    ASSERT_TRUE(created.Ran) << created.Output << "\n" << run.Create;
    // Covers what the text checks leave open. A case with empty expectation lists, such as the one
    // about the numbering of unnamed foreign keys, is judged mainly here.
    EXPECT_EQ(CatalogueText(DescribeMyDatabase(Server, copy.Name())),
              CatalogueText(DescribeMyDatabase(Server, source.Name())))
        << run.Create;
  }
  fs::remove_all(work);
}

// ---- what real schemas showed lost or changed, on both roads: the script
// loaded by the mariadb client into A; our import of the script, and our
// import of A's catalogue, each written as the create script and run into
// B; the server's catalogues of A and B agree.

namespace {

// One schema that is taken down both import roads. What becomes part of a round trip name, such as
// "rs_invisible_columns", so it has to read like an identifier.
struct TMyRoadCase {
  const char* What;
  const char* Script;
};

// The renames case is the one to trace by hand. Table a becomes b, c and then d, and its column y
// becomes z and then w, so the foreign key of child must find d. The chain s1 to tmp, s2 to s1,
// tmp to s2 swaps two tables: afterwards s1 has the column two and s2 has the column one. Renames
// applied out of order, or all at once against the old names, would give a different result.
const TMyRoadCase kMyRoadCases[] = {
    // A quote written doubled or after a backslash, a backslash, a tab, a
    // double-quoted literal and quotes at the text's ends are the comment's
    // own; a dump writes them doubled ('' and \\).
    {"comment_quotes_and_backslashes",
     "CREATE TABLE note (a int COMMENT 'it''s mine', b int COMMENT 'it\\'s a back\\\\slash',\n"
     "  c int COMMENT \"say \\\"hi\\\", it's\", d int COMMENT '''draft''', e int COMMENT 'tab\\there \\\\\\\\ two'\n"
     ") COMMENT='Ann''s table \\\\ done';\n"
     "CREATE TABLE dumped (x int COMMENT 'Bob''s \\\\n is no line break') COMMENT 'as a dump writes it';\n"},
    {"invisible_columns",
     "CREATE TABLE inv (id int PRIMARY KEY, secret varchar(20) INVISIBLE,\n"
     "  stamp timestamp NULL ON UPDATE current_timestamp() INVISIBLE, n int INVISIBLE DEFAULT 3 COMMENT 'hidden');\n"
     "ALTER TABLE inv ADD COLUMN later int INVISIBLE;\n"},
    {"renamed_tables_columns_and_indexes",
     "CREATE TABLE a (x int PRIMARY KEY, y int, v int, KEY old_ix (y), UNIQUE KEY old_uk (v));\n"
     "ALTER TABLE a RENAME INDEX old_ix TO new_ix, RENAME KEY old_uk TO new_uk, RENAME COLUMN y TO z;\n"
     "RENAME TABLE a TO b;\n"
     "ALTER TABLE b RENAME TO c;\n"
     "ALTER TABLE c RENAME AS d, CHANGE COLUMN z w bigint;\n"
     "ALTER TABLE d MODIFY w int NOT NULL;\n"
     "CREATE TABLE s1 (one int);\nCREATE TABLE s2 (two int);\n"
     "RENAME TABLE s1 TO tmp, s2 TO s1, tmp TO s2;\n"
     "CREATE TABLE child (dx int, FOREIGN KEY (dx) REFERENCES d (x));\n"},
    // The body runs when the routine is called; loading the script changes
    // no table.
    {"statements_inside_routine_bodies",
     "CREATE TABLE p (id int PRIMARY KEY);\nCREATE TABLE c (pid int);\n"
     "DELIMITER $$\n"
     "CREATE PROCEDURE add_keys() BEGIN ALTER TABLE c ADD CONSTRAINT c_p FOREIGN KEY (pid) REFERENCES p (id); "
     "CREATE INDEX c_ix ON c (pid); END\n$$\n"
     "CREATE TRIGGER c_bi BEFORE INSERT ON c FOR EACH ROW BEGIN\n  IF NEW.pid IS NULL THEN SET NEW.pid = 0; END IF;\nEND$$\n"
     "DELIMITER ;\n"
     "CREATE PROCEDURE widen() ALTER TABLE c ADD COLUMN extra int;\n"
     "CREATE FUNCTION f() RETURNS int DETERMINISTIC RETURN 1;\n"},
    // FOREIGN KEY index_name (...): the server names its index so, and on
    // MariaDB the key too where the script gives it no name.
    {"foreign_key_index_names",
     "CREATE TABLE p (id int PRIMARY KEY);\n"
     "CREATE TABLE c (pid int, qid int, FOREIGN KEY fk_ix (pid) REFERENCES p (id),\n"
     "  CONSTRAINT c_q FOREIGN KEY q_ix (qid) REFERENCES p (id) ON DELETE CASCADE);\n"
     "CREATE TABLE d (pid int, KEY k (pid), FOREIGN KEY `d ix` (pid) REFERENCES p (id));\n"
     "ALTER TABLE d ADD FOREIGN KEY d_ix2 (pid) REFERENCES p (id);\n"},
    // The server refuses a numbered column that leads no key at CREATE TABLE.
    {"auto_increment_keyed_apart_from_the_primary_key",
     "CREATE TABLE ai (id int AUTO_INCREMENT, x int, PRIMARY KEY (x), KEY k_id (id));\n"
     "CREATE TABLE au (id int AUTO_INCREMENT, name varchar(10), UNIQUE KEY u_id (id, name));\n"
     "CREATE TABLE au2 (id int AUTO_INCREMENT UNIQUE, v int);\n"
     "CREATE TABLE au3 (id bigint NOT NULL AUTO_INCREMENT, v int, KEY by_id (id DESC)) ENGINE=InnoDB;\n"},
    // The form a MySQL 8 dump writes, which MariaDB reads as an enforced
    // check: the script keeps it for MySQL 8.
    {"not_enforced_check_in_a_dump",
     "CREATE TABLE t (id int PRIMARY KEY, a int, b int, CONSTRAINT b_chk CHECK ((b > 0)) /*!80016 NOT ENFORCED */);\n"},
};

using MySQLImportRoads = TMyServerTest;

}  // namespace

// Each case runs twice, with a fresh directory and a fresh round trip object each time. The two
// runs differ in where the model comes from: the script's text or the catalogue of database A.
TEST_F(MySQLImportRoads, BothRoadsKeepWhatTheServerKeeps) {
  for (const TMyRoadCase& c : kMyRoadCases) {
    for (const bool script : {true, false}) {
      SCOPED_TRACE(std::string(c.What) + (script ? " (script import)" : " (catalogue import)"));
      const fs::path work = MakeTestTempDir();
      // The prefix rs_ or rc_ keeps the names of the two roads of one case apart.
      TMyRoundTrip engine(Server, std::string(script ? "rs_" : "rc_") + c.What, work);
      WriteBytes(work / "script.sql", c.Script);
      const std::vector<fs::path> files = {work / "script.sql"};
      // Database A is filled by the client on both roads. The catalogue road reads its model from
      // A, and on the script road A is what the result is compared with.
      const TClientRun load = RunMariadb(Server, engine.DatabaseA(), files, true, work);
      ASSERT_TRUE(load.Ran) << load.Output;
      // The pointer chooses the road: with the list of files the script is imported, with null the
      // catalogue of A is. The list is a local of this loop body and outlives the call.
      const TRoundTripOutcome outcome = RunRoundTrip(engine, work, script ? &files : nullptr);
      // Errors and differences are reported one by one without ending the test, so a single run
      // shows all that a case lost, and the remaining cases still run.
      for (const std::string& error : outcome.Errors) ADD_FAILURE() << error << "\n" << outcome.Script;
      for (const TObjectDifference& d : outcome.Differences)
        ADD_FAILURE() << d.Object << ": " << d.Detail << "\n" << outcome.Script;
      // Two empty catalogues would agree as well. This makes sure that there was something in A to
      // compare.
      EXPECT_GT(outcome.CatalogueObjectsA, 0);
      fs::remove_all(work);
    }
  }
}
