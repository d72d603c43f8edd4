// The script import end to end: a script file on a fixture target becomes a
// model, with the run's message lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zSQLParser.h"
#include "model/zConstraint.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "sqltext/zSQLTextUtils.h"
#include "zModelTestSupport.h"
#include "zSqlImportTest.h"
#include "zTestHelpers.h"

// Feeds SQL scripts to the import and checks the tables, keys, relationships, defaults and
// messages that come out. Most tests hand script text to Import and then look objects up by name
// through Entity, Column and Relationship, which read the fixture's current model. Tests that need
// objects or settings in place first build a model with NewModel and call RunImport; they move it
// into model_ before using those lookups. Messages are checked as the whole list in messages_ or
// as the shorter list from ParserLines. The last test calls two text helpers directly and needs no
// fixture.
TEST_F(SqlImport, TablesAndAForeignKeyToALaterTable) {
  TVELDataDictionary& model =
      Import("CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, cust_id INT, CONSTRAINT fk_cust FOREIGN KEY(cust_id) "
             "REFERENCES customer (id));\n"
             "CREATE TABLE customer (id INT NOT NULL, name VARCHAR(40), PRIMARY KEY (id));\n");
  // The whole message list is compared in order, so a progress line that is added or moved breaks
  // this check even when the tables are right.
  TStringList expected = kProgressLines;
  expected.insert(expected.end(), {"orders : Adding table \"orders\".", "customer : Adding table \"customer\"."});
  EXPECT_EQ(messages_, expected);
  // The relationship comes last although its clause stands in the first statement: its parent,
  // customer, exists only once the second statement has been read.
  EXPECT_EQ(added_, (TStringList{"orders", "customer", "fk_cust"}));

  TVELRelationship* fk = Relationship("fk_cust");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->GetParentEntity()->GetName(), "customer");
  EXPECT_EQ(fk->GetChildEntity()->GetName(), "orders");
  // A pair names the parent column first and the child column second, so customer.id and
  // orders.cust_id give {"id", "cust_id"}.
  EXPECT_EQ(PairNames(*fk), (std::vector<std::pair<std::string, std::string>>{{"id", "cust_id"}}));
  // Without ON UPDATE or ON DELETE this target leaves both rules at None; the MySQL target tested
  // further down turns the same silence into Restrict.
  EXPECT_EQ(fk->UpdateRule, TVELReferentialAction::None);
  EXPECT_EQ(fk->DeleteRule, TVELReferentialAction::None);
  EXPECT_TRUE(Column("customer", "id")->IsPrimaryKey());
  EXPECT_EQ(Column("customer", "name")->DataType->Length, "40");

  // The import already rebuilt the model from its text, target included:
  // another round changes nothing.
  EXPECT_EQ(model.GetTargetDBMSId(), "sqlscript");
  // The script itself uses no NVARCHAR, so finding it in the list shows that the data types belong
  // to the target and were not gathered from the columns.
  EXPECT_EQ(model.DataTypes->IndexOfListName("NVARCHAR") >= 0, true);
  EXPECT_EQ(ReloadedText(model), model.SaveToXML());
}

TEST_F(SqlImport, ForeignKeys) {
  // The order of the tables matters: city and later stand behind the tables that refer to them,
  // while p stands before its children. Both the immediate and the postponed way of making a
  // relationship are therefore used.
  Import("CREATE TABLE address (address_id INT NOT NULL, city_id INT NOT NULL, PRIMARY KEY (address_id),\n"
         "  CONSTRAINT fk_address_city FOREIGN KEY (city_id) REFERENCES city (city_id) ON DELETE RESTRICT ON UPDATE "
         "CASCADE);\n"
         "CREATE TABLE p (id INT NOT NULL PRIMARY KEY, x INT);\n"
         "CREATE TABLE c (a INT, b INT, CONSTRAINT fk_count FOREIGN KEY (a, b) REFERENCES p (x));\n"
         "CREATE TABLE inl (c INT REFERENCES later (id), d INT CONSTRAINT fk_d REFERENCES p);\n"
         "CREATE TABLE later (id INT NOT NULL PRIMARY KEY);\n"
         "CREATE TABLE city (city_id INT NOT NULL PRIMARY KEY);\n");
  TVELRelationship* city = Relationship("fk_address_city");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->DeleteRule, TVELReferentialAction::Restrict);
  EXPECT_EQ(city->UpdateRule, TVELReferentialAction::Cascade);
  EXPECT_EQ(PairNames(*city), (std::vector<std::pair<std::string, std::string>>{{"city_id", "city_id"}}));

  // fk_count sets two child columns (a, b) against one parent column (x). The relationship is
  // refused with an error, but tables p and c both stay.
  EXPECT_EQ(Relationship("fk_count"), nullptr);
  // The error stands right after the line for c, not at the end, because p is already known when c
  // is read and the column counts can be compared at once.
  EXPECT_EQ(ParserLines(), (TStringList{"address : Adding table \"address\".", "p : Adding table \"p\".",
                                        "c : Adding table \"c\".",
                                        "Error : Invalid relationship \"fk_count\" between \"p\" and \"c\". Number of "
                                        "parent columns and child columns differ.",
                                        "inl : Adding table \"inl\".", "later : Adding table \"later\".",
                                        "city : Adding table \"city\"."}));

  // An inline REFERENCES keeps its column when its parent comes later; one
  // without a column list pairs with the parent's key.
  TVELObjectRefs relationships;
  model_->GetRelationships(relationships);
  std::vector<std::vector<std::pair<std::string, std::string>>> inlinePairs;
  for (TVELNamedObject* object : relationships) {
    // The list holds base pointers and static_cast checks nothing, so this relies on
    // GetRelationships delivering relationships alone.
    auto* relationship = static_cast<TVELRelationship*>(object);
    // Selecting by child table avoids a lookup by name: the REFERENCES on column c gives its
    // constraint no name to search for.
    if (relationship->GetChildEntity()->GetName() == "inl") inlinePairs.push_back(PairNames(*relationship));
  }
  // The order is d before c, the reverse of the script. The parent of d, p, is already there,
  // while c has to wait for the table later. The "id" paired with d is p's primary key, since that
  // clause lists no column.
  EXPECT_EQ(inlinePairs, (std::vector<std::vector<std::pair<std::string, std::string>>>{{{"id", "d"}}, {{"id", "c"}}}));
}

TEST_F(SqlImport, ForeignKeyRulesAndMissingParents) {
  Import("CREATE TABLE address (city_id INT, CONSTRAINT fk_address_city FOREIGN KEY (city_id) REFERENCES city "
         "(city_id));\n");
  // city never appears in the script, so the foreign key fails with an error, yet address itself
  // has already been added and is reported as usual.
  EXPECT_EQ(ParserLines(), (TStringList{"address : Adding table \"address\".",
                                        "Error : Invalid relationship \"fk_address_city\". Parent entity (\"city\") not "
                                        "found."}));

  // On MySQL targets a foreign key without rules restricts both ways.
  Import("CREATE TABLE p (id INT NOT NULL PRIMARY KEY);\n"
         "CREATE TABLE c (p_id INT, CONSTRAINT fk_c FOREIGN KEY (p_id) REFERENCES p (id));\n",
         "sqlscriptmysql");
  // The lines below dereference the result without a check, so a missing relationship has to end
  // the test here.
  ASSERT_NE(Relationship("fk_c"), nullptr);
  EXPECT_EQ(Relationship("fk_c")->UpdateRule, TVELReferentialAction::Restrict);
  EXPECT_EQ(Relationship("fk_c")->DeleteRule, TVELReferentialAction::Restrict);
}

TEST_F(SqlImport, ForeignKeysInTheKeySettleInOneLoad) {
  // Columns that refuse NULL make the parent mandatory, so a key column's
  // relationship is identifying already after the import's own rebuild.
  TVELDataDictionary& model =
      Import("CREATE TABLE p (id INT NOT NULL PRIMARY KEY);\n"
             "CREATE TABLE c (p_id INT NOT NULL, n INT NOT NULL, o INT, PRIMARY KEY (p_id, n),\n"
             "  CONSTRAINT fk_key FOREIGN KEY (p_id) REFERENCES p (id),\n"
             "  CONSTRAINT fk_o FOREIGN KEY (o) REFERENCES p);\n");
  // p_id is NOT NULL and part of c's primary key, which makes the relationship both mandatory and
  // identifying.
  ASSERT_NE(Relationship("fk_key"), nullptr);
  EXPECT_TRUE(Relationship("fk_key")->MandatoryParent);
  EXPECT_EQ(Relationship("fk_key")->RelationshipType, TVELRelationshipType::Identifying);
  // Column o accepts NULL and lies outside the key, so its parent stays optional and the
  // relationship non-identifying.
  EXPECT_FALSE(Relationship("fk_o")->MandatoryParent);
  EXPECT_EQ(Relationship("fk_o")->RelationshipType, TVELRelationshipType::NonIdentifying);
  // Saving and loading once more must give the same text. If the relationship type settled only on
  // a second load, the two texts would differ here.
  EXPECT_EQ(ReloadedText(model), model.SaveToXML());
}

TEST_F(SqlImport, ColumnClauses) {
  // A row's position becomes its table name, so the first row is t0 and the row with nn_a is t11.
  // The checks after the loop use these numbers: add new rows at the end, or renumber those
  // checks.
  struct Case {
    const char* definition;
    bool notNull;
    const char* defaultValue;
  };
  // Expected defaults differ in small ways: a bare DEFAULT reads as two quotes, DEFAULT NULL as no
  // text at all, and 'NULL' in quotes stays a string. Parentheses around a plain value all go, so
  // (((0))) gives 0. In (1) + (2) the first parenthesis closes before the end, so no pair encloses
  // the whole and the text is kept.
  const Case cases[] = {
      {"a INT NOT NULL", true, ""},
      {"a INT NOT  NULL", false, ""},  // two blanks: no NOT two places before NULL
      // The NOT NULL after the default's NULL is the column's.
      {"a INT DEFAULT NULL NOT NULL", true, ""},
      {"a INT DEFAULT 0 NOT NULL", true, "0"},
      {"a INT DEFAULT 0 PRIMARY KEY", false, "0"},
      {"a INT DEFAULT", false, "''"},
      {"a INT DEFAULT ((0))", false, "0"},
      {"a INT DEFAULT (((0)))", false, "0"},
      {"a INT DEFAULT (1) + (2)", false, "(1) + (2)"},
      {"a INT DEFAULT NULL", false, ""},
      {"a VARCHAR(9) DEFAULT 'NULL'", false, "'NULL'"},
      {"a INT CONSTRAINT nn_a NOT NULL", true, ""},
      {"fulltext TEXT NOT NULL", true, ""},
      {"a INT NOT NULL GENERATED BY DEFAULT AS IDENTITY", true, ""},
      {"a TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP", true,
       "CURRENT_TIMESTAMP"},
      {"a INT CONSTRAINT df_a DEFAULT 5 COLLATE x", false, "5"},
      // An expression keeps the one pair MySQL and SQLite need around it.
      {"a INT DEFAULT ((1 + 2))", false, "(1 + 2)"},
      {"a TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6)", true,
       "CURRENT_TIMESTAMP(6)"},
  };
  std::string script;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    script += "CREATE TABLE t" + std::to_string(i) + " (" + cases[i].definition + ");\n";
  Import(script);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string table = "t" + std::to_string(i);
    TVELEntity* entity = Entity(table);
    ASSERT_NE(entity, nullptr) << cases[i].definition;
    // Exactly one attribute is expected, which catches a clause word such as CONSTRAINT or COLLATE
    // being taken for a further column.
    ASSERT_EQ(entity->Attributes.Count(), 1) << cases[i].definition;
    const TVELAttribute* column = entity->GetAttribute(0);
    EXPECT_EQ(column->IsNotNull(), cases[i].notNull) << cases[i].definition;
    EXPECT_EQ(column->GetDefaultValue(), cases[i].defaultValue) << cases[i].definition;
  }
  EXPECT_EQ(Entity("t12")->GetAttribute(0)->GetName(), "fulltext");
  // The row for t4 expects IsNotNull to be false although the column is the primary key: an inline
  // PRIMARY KEY does not count as a written NOT NULL.
  EXPECT_TRUE(Column("t4", "a")->IsPrimaryKey());
  // A name given after CONSTRAINT goes to the clause that follows it: nn_a to the NOT NULL here,
  // df_a to the default of t15.
  EXPECT_EQ(Column("t11", "a")->NotNullConstraint->NameTemplate, "nn_a");
  EXPECT_TRUE(Column("t13", "a")->DataType->AutoNumber);
  // The ON UPDATE part is cut from the default and kept as an option, so the default of t14 reads
  // CURRENT_TIMESTAMP alone.
  EXPECT_EQ(Column("t14", "a")->GetAttributeOptions(), "ON UPDATE CURRENT_TIMESTAMP");
  // The fractional seconds of the clause stay with it.
  EXPECT_EQ(Column("t17", "a")->GetAttributeOptions(), "ON UPDATE CURRENT_TIMESTAMP(6)");
  EXPECT_EQ(Column("t15", "a")->DefaultConstraint->NameTemplate, "df_a");
  EXPECT_EQ(Column("t15", "a")->Collate, "x");
}

// An identity numbered ALWAYS keeps that kind; a generated column, written
// with the same first words, is no identity.
TEST_F(SqlImport, AnIdentityKeepsItsKind) {
  // An empty kind stands both for an identity BY DEFAULT and for a column that is no identity, so
  // autoNumber is needed to tell the two apart.
  struct Case {
    const char* definition;
    bool autoNumber;
    const char* kind;
  };
  const Case cases[] = {
      {"a INT GENERATED ALWAYS AS IDENTITY", true, "ALWAYS"},
      {"a int NOT NULL generated always as identity (START WITH 5 INCREMENT BY 2) PRIMARY KEY", true, "ALWAYS"},
      {"a INT GENERATED BY DEFAULT AS IDENTITY", true, ""},
      {"a NUMERIC GENERATED ALWAYS AS (b / 2) STORED, b INT", false, ""},
  };
  std::string script;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    script += "CREATE TABLE t" + std::to_string(i) + " (" + cases[i].definition + ");\n";
  // The import rebuilds the model from its text: what is read here came
  // through it.
  Import(script);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Columns are looked up by name because the last row also creates a column b, which the
    // computed column a refers to.
    const TVELAttribute* column = Column("t" + std::to_string(i), "a");
    ASSERT_NE(column, nullptr) << cases[i].definition;
    EXPECT_EQ(column->DataType->AutoNumber, cases[i].autoNumber) << cases[i].definition;
    EXPECT_EQ(column->ExtraProps.GetValue("ep_identitykind"), cases[i].kind) << cases[i].definition;
  }
}

TEST_F(SqlImport, NextvalDefaultsLinkTheirSequence) {
  // The sequence has to be in the model before the script runs, so the model is built by hand here
  // instead of by Import.
  auto model = NewModel("sqlscript");
  TVELSequence* sequence = AddTopObject<TVELSequence>(*model, "s");
  // The ID is copied before the run because the import rebuilds the model from its text; the
  // pointer to the sequence need not outlive that, but the ID does.
  const int32_t sequenceID = sequence->ID;
  RunImport(*model, WriteScript("CREATE TABLE t (a INT DEFAULT nextval('s'::regclass), b INT DEFAULT "
                                "nextval('nosuch'));\n"));
  // The move has to follow RunImport, which still works on the local pointer, and precede the
  // lookups, which read model_.
  model_ = std::move(model);
  EXPECT_EQ(ParserLines(),
            (TStringList{"t : Adding table \"t\".", "Sequence \"s\" associated with attribute \"a\"."}));
  EXPECT_EQ(Column("t", "a")->SequenceID, sequenceID);
  EXPECT_TRUE(Column("t", "a")->AutoNum);
  // The target numbers a linked column through its default.
  EXPECT_EQ(Column("t", "a")->GetDefaultValue(), "nextval('\"s\"')");
  // -1 means no linked sequence. The unknown name nosuch produces no message either, as the exact
  // list above shows.
  EXPECT_EQ(Column("t", "b")->SequenceID, -1);
}

TEST_F(SqlImport, NextvalFindsItsSequenceByQualifiedNameAsTheModelDoes) {
  // Any case, with or without quotes; the first object of a qualified name
  // decides, so a sequence after a view of its name is not linked.
  auto model = NewModel("sqlscript");
  const int32_t sequenceID = AddTopObject<TVELSequence>(*model, "Seq", "app")->ID;
  // The view is added before the sequence of the same name on purpose: the order of these two
  // lines decides the result for column d.
  AddTopObject<TVELView>(*model, "shadow");
  AddTopObject<TVELSequence>(*model, "shadow");
  RunImport(*model, WriteScript("CREATE TABLE t (a INT DEFAULT nextval('app.seq'), b INT DEFAULT "
                                "nextval('\"APP\".\"SEQ\"'), c INT DEFAULT nextval('seq'), d INT DEFAULT "
                                "nextval('shadow'));\n"));
  model_ = std::move(model);
  EXPECT_EQ(Column("t", "a")->SequenceID, sequenceID);
  EXPECT_EQ(Column("t", "b")->SequenceID, sequenceID);
  // Column c asks for seq without its schema. The sequence is app.Seq, so the qualified names
  // differ and no link is made.
  EXPECT_EQ(Column("t", "c")->SequenceID, -1);
  EXPECT_EQ(Column("t", "d")->SequenceID, -1);
}

TEST_F(SqlImport, TableStatements) {
  Import("CREATE TABLE IF NOT EXISTS s.t1 (a INT);\n"
         "CREATE TABLE t2 AS SELECT 1 FROM x;\n"
         "CREATE TABLE t3 (a INT) ENGINE=InnoDB DEFAULT CHARSET=utf8;\n"
         "CREATE TABLE t4 (a INT) COMMENT='Orders' ENGINE=InnoDB;\n"
         "CREATE TABLE t5 (a INT) COMMENT = 'Orders' ENGINE=InnoDB;\n"
         "CREATE TABLE t6 (id INT, a INT UNIQUE, b INT, UNIQUE KEY uk (b), PRIMARY KEY CLUSTERED (id ASC));\n"
         "CREATE TABLE t7 (a INT, x INT, CONSTRAINT uq UNIQUE (a, x), CHECK (a > 0), PRIMARY KEY);\n"
         "CREATE TABLE t8 (a TEXT PRIMARY KEY)   WITHOUT ROWID  ;\n"
         "ALTER TABLE t7 WITH CHECK ADD CONSTRAINT ck CHECK ((a>0));\n"
         "ALTER TABLE t7 CHECK CONSTRAINT ck;\n"
         "ALTER TABLE t7 ADD CONSTRAINT df DEFAULT ((0)) FOR x;\n"
         "ALTER TABLE ONLY t7 ADD CONSTRAINT t7_pk PRIMARY KEY (x);\n"
         "ALTER TABLE nosuch ADD CONSTRAINT ck2 CHECK (a > 1);\n");
  // The lookup takes the qualified name, while the schema is also kept on its own in the entity.
  ASSERT_NE(Entity("s.t1"), nullptr);
  EXPECT_EQ(Entity("s.t1")->Schema, "s");
  // A table made from a query has no columns to read: no table, a Warning.
  EXPECT_EQ(Entity("t2"), nullptr);
  EXPECT_TRUE(std::count(messages_.begin(), messages_.end(),
                         "not imported: CREATE TABLE \"t2\" AS SELECT: its columns come from a query, which the "
                         "import does not run.") == 1);
  // The blanks around the options are the statement's layout: the template
  // writes its own, and a database made from the script reads back the same.
  EXPECT_EQ(Entity("t3")->TableOptions, "ENGINE=InnoDB DEFAULT CHARSET=utf8");
  // The table comment is lifted out of the options, so ENGINE=InnoDB is left by itself.
  EXPECT_EQ(Entity("t4")->Comment, "Orders");
  EXPECT_EQ(Entity("t4")->TableOptions, "ENGINE=InnoDB");
  // The options after a comment written with blanks around "=" are kept.
  EXPECT_EQ(Entity("t5")->Comment, "Orders");
  EXPECT_EQ(Entity("t5")->TableOptions, "ENGINE=InnoDB");
  EXPECT_EQ(Entity("t8")->TableOptions, "WITHOUT ROWID");

  TVELEntity* t6 = Entity("t6");
  EXPECT_TRUE(Column("t6", "id")->IsPrimaryKey());
  // CLUSTERED stands between PRIMARY KEY and the column list. It is kept on the key constraint,
  // and the ASC after id does not hinder finding the column.
  EXPECT_EQ(t6->PKConstraint->PKClustering, "CLUSTERED");
  ASSERT_EQ(t6->TableConstraints.Count(), 1);  // UNIQUE KEY is an index
  EXPECT_EQ(t6->GetTableConstraint(0)->Kind, TVELConstraintKind::Unique);
  // The inline UNIQUE on column a becomes a table constraint over that one column, just like one
  // written at table level.
  EXPECT_EQ(t6->GetTableConstraint(0)->GetAttributeIDs().GetNamesText(), "a");

  TVELEntity* t7 = Entity("t7");
  TStringList constraints;
  for (TVELNamedObject* object : t7->TableConstraints) {
    auto* constraint = static_cast<TVELConstraint*>(object);
    // Each constraint is flattened to kind, name and detail, where the detail is the condition of
    // a check or the column list of the others. An unnamed check therefore shows two blanks in a
    // row, as in "Check  a > 0".
    constraints.push_back(ConstraintKindName(constraint->Kind) + " " + constraint->NameTemplate + " " +
                          (constraint->Kind == TVELConstraintKind::Check
                               ? constraint->Value
                               : constraint->GetAttributeIDs().GetNamesText()));
  }
  // The constraint ck loses its outer parentheses, from ((a>0)) to a>0. It appears once, so the
  // later ALTER TABLE t7 CHECK CONSTRAINT ck adds nothing.
  EXPECT_EQ(constraints, (TStringList{"Unique uq a, x", "Check  a > 0", "Check ck a>0"}));
  EXPECT_EQ(Column("t7", "x")->GetDefaultValue(), "0");
  EXPECT_EQ(Column("t7", "x")->DefaultConstraint->NameTemplate, "df");
  // The PRIMARY KEY without columns inside CREATE TABLE gives only the error checked below; the
  // key on x comes from the later ALTER TABLE ONLY statement, which also brings the name t7_pk.
  EXPECT_TRUE(Column("t7", "x")->IsPrimaryKey());
  EXPECT_EQ(t7->PKConstraint->NameTemplate, "t7_pk");
  const TStringList lines = ParserLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Error : Primary Key columns not found for Primary Key constraint \"\"."),
            lines.end());
  // The statement for nosuch is the last of the script, so its error has to be the last line.
  EXPECT_EQ(lines.back(),
            "Error : Unable to add constraint defined in alter table statement because table \"nosuch\" can't be "
            "found.");
}

TEST_F(SqlImport, FileNamesAndFailures) {
  const std::string file = WriteScript("CREATE TABLE t (a INT);\n");
  auto model = NewModel("sqlscript");
  // Blanks around the file name are dropped before the file is opened; the error text further down
  // shows the path without them too.
  RunImport(*model, "  " + file + " ");
  EXPECT_NE(model->FindEntity("t"), nullptr);

  // Comparing the object's address, not its name, shows that a missing file stops the import
  // before it rebuilds anything.
  const TVELNamedObject* kept = model->GetObject(0);
  EXPECT_EQ(ErrorOf([&] { RunImport(*model, " /tmp/none.sql "); }),
            "Database structure dump file (sql file) \"/tmp/none.sql\" does not exist.");
  EXPECT_EQ(model->GetObject(0), kept);

  // A driver that is not there ends the statement pass; the rebuild still runs.
  model->DatabaseSettings->drivername = "x";
  RunImport(*model, file);
  // This is the complete list: the progress lines of a normal run are absent, and nothing is left
  // over from the earlier runs.
  EXPECT_EQ(messages_, TStringList{"Error : General error: Invalid database driver. Database driver \"x\" not found."});
  // The single table t was made by the first run. Reading the same script again without a driver
  // neither adds a second one nor removes it.
  ASSERT_EQ(model->Count(), 1);
  EXPECT_EQ(model->GetObject(0)->GetName(), "t");
}

TEST_F(SqlImport, StatementsThatMakeNothing) {
  // Long statements are part of the test: an INSERT with a value of 5000 digits must pass without
  // effect, and a CREATE TABLE with 2100 blanks inside must still give its table.
  const std::string values(5000, '1');
  const std::string longTable = "CREATE TABLE long_t (a INT" + std::string(2100, ' ') + ");\n";
  Import("GRANT CREATE TABLE TO x;\n"
         "REVOKE ALTER TABLE t FROM x;\n"
         "INSERT INTO t VALUES (" + values + ");\n" + longTable + "COMMIT;\n");
  // GRANT and REVOKE contain the words CREATE TABLE and ALTER TABLE but do not begin with them, so
  // long_t is the one object made.
  ASSERT_EQ(model_->Count(), 1);
  EXPECT_EQ(model_->GetObject(0)->GetName(), "long_t");
  EXPECT_EQ(Entity("long_t")->Attributes.Count(), 1);
}

TEST_F(SqlImport, EncodingsAndLineBreaksGiveTheSameModel) {
  // "é" in a comment: UTF-8, UTF-16 either way, or one Windows-1252 byte in the file.
  const std::string utf8 = "CREATE TABLE t (\r\n  a INT COMMENT 'caf\xC3\xA9',\r\n  b VARCHAR(5)\r\n);\r\n";
  // This result is the reference for all later encodings; comparing whole saved models catches a
  // difference in any part, not just in the comment.
  const std::string crlf = Import(utf8).SaveToXML();
  EXPECT_EQ(Column("t", "a")->Comment, "café");

  auto lfOnly = utf8;
  // Removing the carriage returns leaves bare line feeds, so the first entry of the list below
  // tests line breaks and not encoding.
  std::erase(lfOnly, '\r');
  // Both strings start with their byte order mark: FF FE for little endian, FE FF for big endian.
  std::string utf16 = "\xFF\xFE", utf16be = "\xFE\xFF";
  const std::string engine = "CREATE TABLE t (\r\n  a INT COMMENT 'caf\xE9',\r\n  b VARCHAR(5)\r\n);\r\n";
  // A zero byte beside each character is enough to make UTF-16 here, since the text is ASCII apart
  // from é, whose Windows-1252 byte E9 equals its code point U+00E9. The letter a becomes 61 00 or
  // 00 61.
  for (char c : engine) {
    utf16 += {c, '\0'};
    utf16be += {'\0', c};
  }
  for (const std::string& bytes : {lfOnly, utf16, utf16be, "\xEF\xBB\xBF" + utf8, engine})
    EXPECT_EQ(Import(bytes).SaveToXML(), crlf);
}

TEST_F(SqlImport, MySqlLiterals) {
  TVELDataDictionary& model =
      Import("CREATE TABLE t (a VARCHAR(9) DEFAULT 'it''s', b VARCHAR(9) DEFAULT _utf8'');\n", "sqlscriptmysql");
  // A default is read as written: no backslash for the doubled quote.
  EXPECT_EQ(Column("t", "a")->GetDefaultValue(), "'it''s'");
  // The character set prefix belongs to the literal and stays in front of the empty string.
  EXPECT_EQ(Column("t", "b")->GetDefaultValue(), "_utf8''");

  TVELSQLParser parser;
  parser.Model = &model;
  // The entries keep their quotes, and a reference names one by its position counted from zero:
  // %s0% stands for 'it'.
  parser.StringsTable = {"'it'", "'s'", "''", "'50%Sale%'"};
  // References that touch are the pieces of one literal with a doubled quote. 'it' and 's' are
  // joined, and the quote between them is written as \'.
  EXPECT_EQ(parser.ExpandStringRefs("x = %s0%%s1%"), "x = 'it\\'s'");
  EXPECT_EQ(parser.ExpandStringRefs("_utf8%s2%"), "_utf8''");
  // Three empty pieces meet at two joints, and each joint gives one \'. With the outer quotes that
  // makes '\'\''.
  EXPECT_EQ(parser.ExpandStringRefs("%s2%%s2%%s2%"), "'\\'\\''");
  // The S may be a capital, and a position beyond the table gives no text. The expanded literal is
  // not searched again, so its own %Sale% stays as it is.
  EXPECT_EQ(parser.ExpandStringRefs("%S3% %s9%."), "'50%Sale%' .");
}

TEST_F(SqlImport, RoutineBodiesAndDataStatementsSplit) {
  // The semicolon after SET x = 1 lies inside the trigger body and must not end the statement;
  // table u behind it shows that reading picks up again after END.
  Import("CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1);\nCOMMIT;\n"
         "CREATE TRIGGER trg AFTER INSERT ON t FOR EACH ROW BEGIN SET x = 1; END;\n"
         "CREATE TABLE u (b INT);\n");
  // Empty options show that the statements after each table were split off and not taken for text
  // behind its closing parenthesis.
  EXPECT_EQ(Entity("t")->TableOptions, "");
  EXPECT_EQ(Entity("u")->TableOptions, "");
}

TEST(SqlImportNames, UnquoteIdentifierAndClassify) {
  struct Case {
    const char* text;
    const char* name;
  };
  // A doubled quote inside is one quote of the name.
  for (const Case& c : {Case{"\"s\".\"t\"", "s.t"}, Case{"'x'", "x"}, Case{"`a``b`", "a`b"}, Case{"[dbo].[t]", "dbo.t"},
                        Case{"\"", "\""}, Case{"plain", "plain"}, Case{"\"a\"\"b\"", "a\"b"}, Case{"'it''s'", "it's"},
                        Case{"\"s\".\"\"\"t\"", "s.\"t"}, Case{"\"a  b\"", "a  b"}})
    EXPECT_EQ(UnquoteIdentifier(c.text), c.name) << c.text;

  struct Kind {
    const char* text;
    TVELObjectType type;
  };
  // None does not mean that the import ignores a statement: ALTER TABLE gets None here, yet the
  // table test above reads constraints from such statements. Only the leading words count, so
  // GRANT CREATE TABLE is no table.
  for (const Kind& k : {Kind{"CREATE TABLE t (a INT)", TVELObjectType::Entity},
                        Kind{"RECREATE TABLE t (a INT)", TVELObjectType::Entity},
                        Kind{"create unique index i on t (a)", TVELObjectType::None},
                        Kind{"CREATE INDEX i ON t (a)", TVELObjectType::Index},
                        Kind{"CREATE OR REPLACE VIEW v AS SELECT 1", TVELObjectType::None},
                        Kind{"CREATE FUNCTION f()", TVELObjectType::Procedure},
                        Kind{"GRANT CREATE TABLE TO chinook", TVELObjectType::None},
                        Kind{"ALTER TABLE t ADD x INT", TVELObjectType::None}}) {
    // The list is declared inside the loop, so each statement starts with no tokens left from the
    // one before.
    TStringList tokens;
    SplitTokens(k.text, tokens);
    EXPECT_EQ(ClassifyStatement(tokens), k.type) << k.text;
  }
}
