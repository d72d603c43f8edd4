// A block's final terminator, where the target ends blocks with a line of
// their own (SQL*Plus's "/"), stays in the block's code: PL/SQL needs the
// semicolon after END. Elsewhere the terminator goes with the statement, as
// the create template writes it back.
#include <gtest/gtest.h>

#include <string>

#include "zScriptFidelity.h"

TEST(BlockEnds, KeepTheTerminatorOnlyWhereTheTargetEndsBlocksByALine) {
  const TScriptCase oracle[] = {
      {"procedure",
       "CREATE TABLE T (A NUMBER(10));\nCREATE OR REPLACE PROCEDURE p AS\nBEGIN\n  DELETE FROM T;\nEND;\n/\n",
       {"  DELETE FROM T;\r\nEND;\r\n/\r\n"},
       {},
       {"END\r\n/"}},
      {"function named at its end",
       "CREATE OR REPLACE FUNCTION f RETURN NUMBER IS\nBEGIN\n  RETURN 1;\nEND f;\n/\n",
       {"RETURN 1;\r\nEND f;\r\n/"},
       {},
       {"END f\r\n/"}},
      {"trigger",
       "CREATE TABLE T (A NUMBER(10), B DATE);\nCREATE OR REPLACE TRIGGER t_b BEFORE INSERT ON T FOR EACH ROW\n"
       "BEGIN\n  :NEW.B := SYSDATE;\nEND;\n/\n",
       {":NEW.B := SYSDATE;\r\nEND;\r\n/"},
       {},
       {"END\r\n/"}},
      {"package and its body",
       "CREATE OR REPLACE PACKAGE pk AS\n  PROCEDURE p;\nEND pk;\n/\n"
       "CREATE OR REPLACE PACKAGE BODY pk AS\n  PROCEDURE p IS\n  BEGIN\n    NULL;\n  END;\nEND pk;\n/\n",
       {"END pk;\r\n/\r\nCREATE OR REPLACE PACKAGE BODY", "  END;\r\nEND pk;\r\n/"},
       {},
       {"END pk\r\n/"}},
      // A view is a plain statement: its terminator is the template's.
      {"view", "CREATE TABLE T (A NUMBER(10));\nCREATE VIEW V AS SELECT A FROM T;\n",
       {"SELECT A FROM T;"},
       {},
       {"FROM T;;"}},
  };
  for (const TScriptCase& c : oracle) ExpectScriptCase("oracle11", c);
  // Targets whose template writes the terminator after the code.
  ExpectScriptCase("postgresql9",
                   {"function",
                    "CREATE FUNCTION f() RETURNS integer AS $$ SELECT 1 $$ LANGUAGE sql;\n",
                    {"LANGUAGE sql;"},
                    {},
                    {"LANGUAGE sql;;"}});
  ExpectScriptCase("mysql8",
                   {"procedure",
                    "DELIMITER //\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND//\nDELIMITER ;\n",
                    {"  SELECT 1;\r\nEND\r\n//"},
                    {},
                    {"END;"}});
}
