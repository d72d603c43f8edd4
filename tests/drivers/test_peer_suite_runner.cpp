// How the peer-suite runner splits a regression file as the engine's own
// client does: what it sends, one statement at a time, and what it leaves out.
#include <gtest/gtest.h>

#include "zPeerSuiteRunner.h"

namespace {

// One input file with the split it must give. What is a sentence for the failure message and is
// never compared with the result.
struct TSplitCase {
  const char* What;
  const char* File;
  // Compared as whole strings in file order, so each entry must match to the last character,
  // trailing spaces included.
  std::vector<std::string> Sent;
  // Counts what is left out, not lines: a COPY FROM stdin with its data rows and the closing \. is
  // 1. Plain comments add nothing.
  int Skipped;
};

// Keeps the text alone, so a case can state its result as a list of strings. Line and Reconnect
// are dropped here, which is why the psql test checks them apart from its table.
std::vector<std::string> Texts(const TPeerSplit& split) {
  std::vector<std::string> out;
  for (const TPeerStatement& s : split.Statements) out.push_back(s.Text);
  return out;
}

}  // namespace

TEST(PeerSuiteRunner, SplitsAsPsqlDoes) {
  // The closing semicolon stays part of a sent text. A buffer sent by \g has none, so "SELECT 1
  // \g" gives "SELECT 1 " with its trailing space, and \g itself is not counted: of that case's
  // three meta-commands only \set and \d+ make up the 2. With \gset or \gexec the query and its
  // command count as one.
  const TSplitCase cases[] = {
      {"semicolons end statements; comments before one are not sent", "-- note\nCREATE TABLE t (a int);\nSELECT 1;",
       {"CREATE TABLE t (a int);", "SELECT 1;"}, 0},
      {"quotes, quoted names and E'' escapes hold semicolons",
       "SELECT 'a;b', \"c;d\", E'e\\';f';\nSELECT 2;", {"SELECT 'a;b', \"c;d\", E'e\\';f';", "SELECT 2;"}, 0},
      {"dollar quotes hold semicolons; $1 is no quote",
       "CREATE FUNCTION f(int) RETURNS int AS $x$ BEGIN RETURN $1; END; $x$ LANGUAGE plpgsql;\nSELECT $$a;$$;",
       {"CREATE FUNCTION f(int) RETURNS int AS $x$ BEGIN RETURN $1; END; $x$ LANGUAGE plpgsql;", "SELECT $$a;$$;"}, 0},
      {"parentheses hold semicolons (a rule's actions)",
       "CREATE RULE r AS ON INSERT TO t DO (INSERT INTO u VALUES (1); INSERT INTO u VALUES (2));",
       {"CREATE RULE r AS ON INSERT TO t DO (INSERT INTO u VALUES (1); INSERT INTO u VALUES (2));"}, 0},
      {"nested block comments", "/* a /* b; */ c; */ SELECT 1;", {"SELECT 1;"}, 0},
      {"meta-commands are left out, and \\g sends the buffer",
       "\\set VERBOSITY terse\nSELECT 1 \\g\n\\d+ t\nSELECT 2;", {"SELECT 1 ", "SELECT 2;"}, 2},
      {"a query sent by \\gset or \\gexec is left out",
       "SELECT 1 AS x \\gset\nSELECT 'CREATE TABLE z ()' \\gexec\nSELECT 3;", {"SELECT 3;"}, 2},
      {"COPY FROM stdin and its data up to \\. are left out",
       "COPY t FROM stdin;\n1\t;x\n\\.\nSELECT 1;", {"SELECT 1;"}, 1},
      {"statements using psql variables are left out; casts and slices are not variables",
       "SELECT :'f';\nCREATE TABLE :name (a int);\nSELECT a::text, b[1:2] FROM t;",
       {"SELECT a::text, b[1:2] FROM t;"}, 2},
      {"what the server takes for the whole cluster is never sent",
       "ALTER SYSTEM SET work_mem = '1MB';\nCREATE DATABASE x;\nCOPY t TO '/tmp/f';\nSELECT 1;", {"SELECT 1;"}, 3},
      {"the session's own role keeps its password", "ALTER ROLE CURRENT_USER PASSWORD 'x';\nALTER ROLE r NOLOGIN;",
       {"ALTER ROLE r NOLOGIN;"}, 1},
      {"the buffer left at the end of the file is sent", "SELECT 1;\nSELECT 2", {"SELECT 1;", "SELECT 2"}, 0},
  };
  for (const TSplitCase& c : cases) {
    // Adds the case's sentence to a failure below, since the checks share the same lines for every
    // case. The trace ends with each turn of the loop.
    SCOPED_TRACE(c.What);
    const TPeerSplit split = SplitPsqlFile(c.File);
    EXPECT_EQ(Texts(split), c.Sent);
    // Only the number is checked, so a wrong item left out in place of the right one shows in Sent
    // instead. The cast avoids comparing signed with unsigned.
    EXPECT_EQ(static_cast<int>(split.Skipped.size()), c.Skipped);
  }
  // \c is not sent as a statement. It leaves its mark on the one that follows, so the runner can
  // know where a new connection is due.
  const TPeerSplit reconnect = SplitPsqlFile("SELECT 1;\n\\c -\nSELECT 2;");
  // An ASSERT, because the checks below index both statements and would read past the end of a
  // shorter list.
  ASSERT_EQ(reconnect.Statements.size(), 2u);
  EXPECT_FALSE(reconnect.Statements[0].Reconnect);
  EXPECT_TRUE(reconnect.Statements[1].Reconnect);
  // Lines count from 1 and include those of commands: SELECT 2 is on the third line of the file,
  // though it is the second statement.
  EXPECT_EQ(reconnect.Statements[1].Line, 3);
  // Two lines are left out, but only CREATE TABLE would have defined something, so \set does not
  // count here.
  EXPECT_EQ(SplitPsqlFile("\\set x 1\nCREATE TABLE :x (a int);").SkippedDefinitions, 1);
}

TEST(PeerSuiteRunner, SplitsAsMysqltestDoes) {
  // Unlike the psql cases, the sent text ends before its delimiter, whether that is ; or | or //.
  // Delimiter changes count as nothing left out. An error command and the statement it covers
  // count as one, so two such pairs give 2, and a block counts once with the blocks nested in it.
  const TSplitCase cases[] = {
      {"statements end at the delimiter; # lines are comments",
       "# a comment; with a semicolon\nCREATE TABLE t1 (a int);\nDROP TABLE t1;",
       {"CREATE TABLE t1 (a int)", "DROP TABLE t1"}, 0},
      {"quotes and comments hold the delimiter",
       "INSERT INTO t VALUES ('a;b', \"c;d\", 'e\\';f');\nSELECT /* ; */ 1;",
       {"INSERT INTO t VALUES ('a;b', \"c;d\", 'e\\';f')", "SELECT /* ; */ 1"}, 0},
      {"delimiter changes, in both forms",
       "delimiter |;\nCREATE PROCEDURE p() BEGIN SELECT 1; END|\ndelimiter ;|\n--delimiter //\nSELECT 2//",
       {"CREATE PROCEDURE p() BEGIN SELECT 1; END", "SELECT 2"}, 0},
      {"a statement the file expects to fail is left out",
       "--error ER_TABLE_EXISTS_ERROR\nCREATE TABLE t1 (a int);\nerror 1050;\nCREATE TABLE t1 (a int);\nSELECT 1;",
       {"SELECT 1"}, 2},
      {"commands are left out: source, let, eval with variables, display switches",
       "--source include/have_innodb.inc\nlet $x = 1;\neval CREATE TABLE t$x (a int);\n--disable_warnings\n"
       "--replace_result 1 X\nSELECT 1;",
       {"SELECT 1"}, 5},
      {"eval without variables, query and send run their statement",
       "eval CREATE TABLE t (a int);\n--query SELECT 1\nsend SELECT 2;\nreap;",
       {"CREATE TABLE t (a int)", "SELECT 1", "SELECT 2"}, 1},
      {"if and while blocks are left out whole",
       "if ($x)\n{\n  CREATE TABLE t (a int);\n  while ($y) {\n    DROP TABLE t;\n  }\n}\nSELECT 1;",
       {"SELECT 1"}, 1},
      {"perl and write_file texts run to their terminator",
       "--perl\nprint \"x;\";\nEOF\n--write_file $f END\nCREATE TABLE q;\nEND\nSELECT 1;", {"SELECT 1"}, 2},
      {"the session stays on the test's database", "USE test;\nSELECT 1;", {"SELECT 1"}, 1},
      {"the server's accounts are never changed, not even inside a routine",
       "SET PASSWORD = PASSWORD('x');\nGRANT ALL ON *.* TO u;\nCREATE PROCEDURE p() SET PASSWORD FOR u = 'y';\nSELECT 1;",
       {"SELECT 1"}, 3},
  };
  for (const TSplitCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TPeerSplit split = SplitMysqltestFile(c.File);
    EXPECT_EQ(Texts(split), c.Sent);
    EXPECT_EQ(static_cast<int>(split.Skipped.size()), c.Skipped);
  }
  // The eval is left out although the file itself sets $e just before: variables are not filled
  // in. The let defines nothing in the database, so the count is 1.
  EXPECT_EQ(SplitMysqltestFile("let $e = InnoDB;\neval CREATE TABLE t (a int) ENGINE=$e;").SkippedDefinitions, 1);
}
